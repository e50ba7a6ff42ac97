# annotationReport() and enrichmentMapWidget() opened in Debian's headless
# chromium from disk, every request off the disk refused (see
# helper-browser.R): what the page shows is checked through its own state
# queries (window.velloriaReport) against the R object. These tests run R
# and a browser only, no compiled code of the package beyond the clustering.

go_clusters <- function(...) {
  annotationClusters(readEnrichment(goEnrichment, id = "id", description = "name",
                                    pValue = "pValue", genes = goGenes), ...)
}

# The values of a JSON array as a character vector (an empty array too).
ids_of <- function(x) as.character(unlist(x))

test_that("the report draws every term, link and cluster, and lights up a cluster's terms or a gene's", {
  skip_without_browser()
  ac <- clusterStability(go_clusters(), resamples = 5, seed = 1)
  page <- report_file(ac, title = "GO example", unclustered = TRUE)
  frequent <- names(sort(table(unlist(ac$terms$genes)), decreasing = TRUE))[1:2]
  queries <- c(frequent[[1]], tolower(frequent[[2]]), "NOT-A-GENE")
  seen <- in_browser(page, sprintf('
    const r = window.velloriaReport;
    const counts = r.counts();
    const clusters = [];
    for (let k = 1; k <= counts.clusters; k++) {
      r.selectCluster(k);
      clusters.push(r.litTermIds());
    }
    const genes = [];
    for (const g of %s) genes.push({ found: r.searchGene(g), lit: r.litTermIds() });
    r.clearSelection();
    const cleared = r.litTermIds();
    r.selectCluster(2);
    return { counts, clusters, genes, cleared, title: document.title,
             labels: r.labels(), boxes: r.labelBoxes(), positions: r.positions(), fills: r.fills(),
             hulls: r.hulls(),
             heading: document.querySelector("h1").textContent };',
    jsonlite::toJSON(queries)), shot = "go-report-cluster-2")
  expect_clean_page(seen)
  expect_true(is.numeric(seen$readyTime) && seen$readyTime > 0)
  counts <- seen$result$counts
  expect_identical(c(counts$nodes, counts$edges, counts$clusters, counts$tableRows),
                   c(nrow(ac$terms), nrow(ac$links), length(ac$clusters), length(ac$clusters)))
  expect_identical(counts$unclustered, nrow(unclusteredTerms(ac)))
  expect_identical(seen$result$title, "GO example")
  expect_identical(seen$result$heading, "GO example")
  # cluster k lights up exactly its terms
  for (k in seq_along(ac$clusters)) {
    expect_setequal(ids_of(seen$result$clusters[[k]]), ac$terms$id[ac$clusters[[k]]])
  }
  # a gene, in any case, lights up exactly the terms that hold it
  for (i in seq_along(queries)) {
    holding <- vapply(ac$terms$genes, function(g) toupper(queries[[i]]) %in% toupper(g), TRUE)
    expect_identical(ids_of(seen$result$genes[[i]]$found), ac$terms$id[holding], info = queries[[i]])
    expect_setequal(ids_of(seen$result$genes[[i]]$lit), ac$terms$id[holding])
  }
  expect_length(seen$result$cleared, 0L)
  # the map is plotEnrichmentMap()'s: its layout and colours, the first 12
  # representatives labelled (with their stability)
  drawn <- plotEnrichmentMap(ac, unclustered = TRUE)$data
  xy <- do.call(rbind, seen$result$positions)
  expect_equal(xy[, 1L] / 1000, drawn$x, tolerance = 1e-4)
  expect_equal(-xy[, 2L] / 1000, drawn$y, tolerance = 1e-4)
  expect_identical(seen$result$fills, velloria:::hex_colours(drawn$fill))
  shown <- 1:12
  expect_setequal(ids_of(seen$result$labels),
                  sprintf("%d  %s [stability %.2f]", shown,
                          velloria:::shorten(ac$terms$description[ac$representative[shown]], 40L),
                          ac$stability[shown]))
  # the coloured clusters are drawn as groups in their colours; with
  # cluster 2 selected, the others are dimmed
  hulls <- do.call(rbind, lapply(seen$result$hulls, as.data.frame))
  expect_identical(hulls$cluster, 1:12)
  expect_identical(hulls$colour, velloria:::hex_colours(velloria:::cluster_colours(12)))
  expect_identical(hulls$dim, hulls$cluster != 2L)
  # the labels shown stay apart and within the map
  boxes <- do.call(rbind, lapply(seen$result$boxes, function(b) as.data.frame(b[c("x", "y", "w", "h")])))
  expect_gte(nrow(boxes), 10L)
  apart <- outer(seq_len(nrow(boxes)), seq_len(nrow(boxes)), function(i, j) {
    i == j | abs(boxes$x[i] - boxes$x[j]) * 2 >= boxes$w[i] + boxes$w[j] - 1e-6 |
      abs(boxes$y[i] - boxes$y[j]) * 2 >= boxes$h[i] + boxes$h[j] - 1e-6
  })
  expect_true(all(apart))
  expect_true(all(boxes$x - boxes$w / 2 >= 0 & boxes$y - boxes$h / 2 >= 0))
})

# A clusterProfiler-style result of 487 terms (the most significant of a
# chart of the bundled gene list): dense enough that labels, the table and
# the map compete for room.
crowded_result <- function() {
  sets <- readGMT(system.file("extdata", "go_bp_human.gmt.gz", package = "velloria"))
  chart <- functionalChart(goList, sets)
  top <- utils::head(chart[order(chart$pValue), ], 487L)
  readEnrichment(data.frame(
    ID = top$id, Description = top$description, GeneRatio = paste0(top$count, "/", top$listTotal),
    BgRatio = paste0(top$popHits, "/", top$popTotal), pvalue = top$pValue, p.adjust = top$benjamini,
    qvalue = top$fdr, geneID = vapply(top$genes, paste, "", collapse = "/"), Count = top$count))
}

# In the page: the label boxes shown and, for each, the terms of coloured
# clusters it covers (from cytoscape's own rendered places), whether it lies
# within the map, and whether its term is on the screen.
label_script <- '
  const label_check = (r) => {
    const cy = r.cy();
    const data = JSON.parse(document.getElementById("velloria-data").textContent);
    const coloured = new Set();
    data.clusters.colour.forEach((c, k) => data.clusters.terms[k].forEach((t) => coloured.add(t)));
    const boxes = r.labelBoxes();
    const nodes = cy.nodes().filter((n) => n.style("display") !== "none");
    return boxes.map((b) => {
      const covered = [];
      nodes.forEach((n) => {
        const t = Number(n.id().slice(1));
        if (!coloured.has(t)) return;
        const p = n.renderedPosition();
        const radius = n.renderedWidth() / 2;
        const dx = p.x - Math.min(Math.max(p.x, b.x - b.w / 2), b.x + b.w / 2);
        const dy = p.y - Math.min(Math.max(p.y, b.y - b.h / 2), b.y + b.h / 2);
        if (dx * dx + dy * dy < radius * radius) covered.push(t);
      });
      const at = cy.getElementById("t" + data.clusters.representative[b.cluster - 1]).renderedPosition();
      return { cluster: b.cluster, x: b.x, y: b.y, w: b.w, h: b.h, covered: covered.length,
               inside: b.x - b.w / 2 >= 0 && b.y - b.h / 2 >= 0 && b.x + b.w / 2 <= cy.width() &&
                 b.y + b.h / 2 <= cy.height(),
               termShown: at.x >= 0 && at.y >= 0 && at.x <= cy.width() && at.y <= cy.height() };
    });
  };
'

boxes_apart <- function(boxes) {
  all(outer(seq_len(nrow(boxes)), seq_len(nrow(boxes)), function(i, j) {
    i == j | abs(boxes$x[i] - boxes$x[j]) * 2 >= boxes$w[i] + boxes$w[j] - 1e-6 |
      abs(boxes$y[i] - boxes$y[j]) * 2 >= boxes$h[i] + boxes$h[j] - 1e-6
  }))
}

test_that("on 487 terms at 1280x720 and 1024x768 the page fits and no label hides a coloured cluster", {
  skip_without_browser()
  ac <- annotationClusters(crowded_result())
  expect_identical(nrow(ac$terms), 487L)
  page <- report_file(ac)
  script <- paste0(label_script, '
    const r = window.velloriaReport;
    const cy = r.cy();
    const doc = document.documentElement;
    const table = document.querySelector(".vr-table-pane .vr-scroll");
    const start = { labels: label_check(r), sliders: r.sliders(), caption: r.caption(),
                    pageWidth: doc.scrollWidth, windowWidth: doc.clientWidth,
                    tableWidth: table.scrollWidth, tableRoom: table.clientWidth,
                    mapWidth: document.querySelector(".vr-map").getBoundingClientRect().width };
    // zoomed in on cluster 4: the labels whose terms are off the screen are left out
    const rep = cy.getElementById("t" + JSON.parse(document.getElementById("velloria-data").textContent)
      .clusters.representative[3]);
    cy.zoom({ level: cy.zoom() * 4, renderedPosition: rep.renderedPosition() });
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    const zoomed = label_check(r);
    // the slider moved: the caption follows
    r.setSimilarityCutoff(0.73);
    const moved = r.caption();
    // the map narrowed: it fits again, every term drawn within it
    document.querySelector(".vr-main").style.width = "70%";
    await new Promise((resolve) => setTimeout(resolve, 300));
    let outside = 0;
    cy.nodes().filter((n) => n.style("display") !== "none").forEach((n) => {
      const p = n.renderedPosition();
      if (p.x < 0 || p.y < 0 || p.x > cy.width() || p.y > cy.height()) outside++;
    });
    return { start, zoomed, moved, outside, width: cy.width(),
             container: r.cy().container().clientWidth };')
  for (size in list(c(1280, 720), c(1024, 768))) {
    label <- paste(size, collapse = "x")
    seen <- in_browser(page, script, width = size[[1]], height = size[[2]],
                       shot = paste0("report-487-terms-", label))
    expect_clean_page(seen)
    start <- seen$result$start
    boxes <- do.call(rbind, lapply(start$labels, as.data.frame))
    # most labels shown, none over a coloured cluster's term, apart, in the map
    expect_gte(nrow(boxes), 10L)
    expect_identical(sum(boxes$covered), 0L, info = label)
    expect_true(boxes_apart(boxes), info = label)
    expect_true(all(boxes$inside), info = label)
    # nothing to scroll sideways; the map keeps half of the width or more
    expect_lte(start$pageWidth, start$windowWidth)
    expect_lte(start$tableWidth, start$tableRoom)
    expect_gte(start$mapWidth, size[[1]] / 2)
    # the slider starts at the clustering's 0.50, in hundredths
    expect_identical(start$sliders$similarity[c("min", "value", "step", "shown")],
                     list(min = "0.5", value = "0.5", step = "0.01", shown = "0.50"))
    expect_match(start$caption, "edges: kappa \u2265 0.50", fixed = TRUE)
    expect_match(seen$result$moved, "edges: kappa \u2265 0.73", fixed = TRUE)
    zoomed <- do.call(rbind, lapply(seen$result$zoomed, as.data.frame))
    expect_true(all(zoomed$termShown & zoomed$inside), info = label)
    expect_lt(nrow(zoomed), nrow(boxes))
    expect_identical(sum(zoomed$covered), 0L)
    expect_identical(seen$result$outside, 0L, info = label)
    expect_identical(seen$result$width, seen$result$container)
  }
})

test_that("the map draws the terms of map_model()'s default, the others on request, all listed", {
  skip_without_browser()
  # the example with 150 terms more that share no gene with any other: more
  # terms in no cluster than in one, which the default leaves out
  extra <- data.frame(id = sprintf("X:%03d", 1:150), name = sprintf("lone term %d", 1:150),
                      pValue = 0.01)
  extra$genes <- lapply(1:150, function(i) sprintf("LONE%03d_%d", i, 1:3))
  table <- goEnrichment[c("id", "name", "pValue")]
  table$genes <- goGenes
  ac <- annotationClusters(readEnrichment(rbind(table, extra), id = "id", description = "name",
                                          pValue = "pValue", genes = "genes"))
  drawn <- velloria:::map_model(ac, 12L, "cluster", NULL, 1)$nodes
  left <- nrow(ac$terms) - length(drawn)
  expect_gt(left, 0L)
  seen <- in_browser(report_file(ac), '
    const r = window.velloriaReport;
    const before = r.counts();
    const caption = r.caption();
    const note = document.querySelector(".vr-left-out").textContent;
    const marked = document.querySelectorAll(".vr-unclustered .vr-not-drawn").length;
    const box = document.querySelector(".vr-all-terms input");
    box.click();
    const after = r.counts();
    const visible = r.visibleTermIds().length;
    const edges = r.visibleEdgeCount();
    const svg = new DOMParser().parseFromString(r.exportText("map.svg"), "image/svg+xml");
    return { before, caption, note, marked, after, visible, edges, label: box.parentNode.textContent,
             circles: svg.querySelectorAll("circle").length };',
    shot = "go-report-all-terms")
  expect_clean_page(seen)
  r <- seen$result
  expect_identical(c(r$before$nodes, r$before$drawn, r$before$terms),
                   c(length(drawn), length(drawn), nrow(ac$terms)))
  expect_match(r$caption, sprintf("%d of %d terms drawn", length(drawn), nrow(ac$terms)), fixed = TRUE)
  expect_match(r$caption, sprintf("%d other terms, not drawn, are listed under the map", left), fixed = TRUE)
  expect_match(r$note, sprintf("^%d terms are not drawn on the map", left))
  # the list of unclustered terms shows its first 100, each left out marked
  expect_identical(r$marked, min(left, 100L))
  expect_match(r$label, sprintf("also draw the %d terms left out", left), fixed = TRUE)
  expect_identical(c(r$after$nodes, r$visible, r$circles), rep(nrow(ac$terms), 3L))
  expect_identical(r$edges, nrow(ac$links))
})

test_that("term details, the table's sorting and filter, and the heat map show the R object", {
  skip_without_browser()
  ac <- go_clusters()
  page <- report_file(ac)
  linked <- which(tabulate(c(ac$links$from, ac$links$to), nrow(ac$terms)) >= 2)[[1]]
  seen <- in_browser(page, sprintf('
    const r = window.velloriaReport;
    r.selectTerm(%s);
    const details = r.details();
    const picked = r.pickedTermIds();
    const byScore = r.sortTable("score", true);
    const bySize = r.sortTable("size", false);
    const filtered = r.filterTable("VIRUS");
    r.filterTable("");
    r.sortTable("cluster", false);
    r.selectCluster(1);
    const heat = r.heatmap();
    const cells = document.querySelectorAll(".vr-heatmap-svg rect[data-on=\\"1\\"]").length;
    document.querySelector(".vr-table tbody tr:nth-child(3)").click();
    return { details, picked, byScore, bySize, filtered, heat, cells, clicked: r.litTermIds() };',
    jsonlite::toJSON(jsonlite::unbox(ac$terms$id[[linked]]))), shot = "go-report-heatmap")
  expect_clean_page(seen)
  r <- seen$result
  term <- ac$terms[linked, ]
  expect_identical(r$picked, term$id)
  # id, description, count, genes, clusters and each linked term with its kappa
  links <- ac$links[ac$links$from == linked | ac$links$to == linked, ]
  other <- ifelse(links$from == linked, links$to, links$from)
  for (text in c(term$id, term$description, term$genes[[1]], ac$terms$id[other],
                 sprintf("%.2f", links$kappa), sprintf("Count (list genes)%d", term$nGenes))) {
    expect_true(grepl(text, r$details, fixed = TRUE), info = text)
  }
  in_clusters <- which(vapply(ac$clusters, function(rows) linked %in% rows, TRUE))
  for (k in in_clusters) expect_true(grepl(sprintf("cluster %d", k), r$details, fixed = TRUE))
  table <- summary(ac)
  expect_identical(as.integer(r$byScore), order(-table$score))
  expect_identical(as.integer(r$bySize), order(table$size, seq_len(nrow(table))))
  expect_identical(as.integer(r$filtered), which(grepl("virus", table$description, ignore.case = TRUE)))
  # DAVID's heat map of cluster 1: its terms by its genes, a cell per gene held
  rows <- ac$clusters[[1]]
  expect_identical(r$heat$terms, ac$terms$id[rows])
  expect_setequal(r$heat$genes, unique(unlist(ac$terms$genes[rows])))
  expect_identical(r$heat$filled, sum(lengths(ac$terms$genes[rows])))
  expect_identical(r$cells, r$heat$filled)
  # a click on a row selects its cluster
  expect_setequal(r$clicked, ac$terms$id[ac$clusters[[3]]])
})

test_that("a term dragged on the map takes its links along", {
  skip_without_browser()
  ac <- go_clusters()
  page <- report_file(ac, unclustered = TRUE)
  moved <- ac$links$from[[1]]
  seen <- in_browser(page, sprintf('
    const r = window.velloriaReport;
    const cy = r.cy();
    const node = cy.getElementById("t%d");
    const before = r.positions()[%d];
    const at = node.renderedPosition();
    const box = cy.container().getBoundingClientRect();
    const mouse = (type, x, y, target) => target.dispatchEvent(new MouseEvent(type, {
      bubbles: true, cancelable: true, button: 0, buttons: type === "mouseup" ? 0 : 1,
      clientX: box.left + x, clientY: box.top + y }));
    const canvas = cy.container().querySelector("canvas:last-child");
    mouse("mousedown", at.x, at.y, canvas);
    for (let i = 1; i <= 5; i++) mouse("mousemove", at.x + 12 * i, at.y + 8 * i, window);
    mouse("mouseup", at.x + 60, at.y + 40, window);
    await new Promise((resolve) => requestAnimationFrame(resolve));
    const after = r.positions()[%d];
    const svg = new DOMParser().parseFromString(r.exportText("map.svg"), "image/svg+xml");
    const ends = Array.from(svg.querySelectorAll("line")).map((l) =>
      [Number(l.getAttribute("x1")), Number(l.getAttribute("y1")), Number(l.getAttribute("x2")), Number(l.getAttribute("y2"))]);
    return { before, after, zoom: cy.zoom(), ends };', moved - 1L, moved - 1L, moved - 1L))
  expect_clean_page(seen)
  r <- seen$result
  expect_equal(r$after - r$before, c(60, 40) / r$zoom, tolerance = 1e-3)
  ends <- do.call(rbind, r$ends)
  at_new <- (abs(ends[, 1] - r$after[[1]]) < 1e-6 & abs(ends[, 2] - r$after[[2]]) < 1e-6) |
    (abs(ends[, 3] - r$after[[1]]) < 1e-6 & abs(ends[, 4] - r$after[[2]]) < 1e-6)
  expect_identical(sum(at_new), sum(ac$links$from == moved | ac$links$to == moved))
})

test_that("the sliders hide the links under a kappa and the terms above a p-value", {
  skip_without_browser()
  ac <- go_clusters()
  page <- report_file(ac, unclustered = TRUE)
  seen <- in_browser(page, '
    const r = window.velloriaReport;
    const all = r.visibleEdgeCount();
    r.setKappaCutoff(0.8);
    const strong = r.visibleEdgeCount();
    r.setPCutoff(1e-10);
    const terms = r.visibleTermIds();
    const both = r.visibleEdgeCount();
    r.setKappaCutoff(0);
    r.setPCutoff(Infinity);
    return { all, strong, terms, both, back: r.visibleTermIds().length,
             backEdges: r.visibleEdgeCount() };', shot = "go-report-sliders")
  expect_clean_page(seen)
  r <- seen$result
  links <- ac$links
  p <- ac$terms$pValue
  expect_identical(r$all, nrow(links))
  # kappa compared as the clustering compares it, rounded half up to 2 decimals
  strong <- links$kappa >= velloria:::link_threshold(0.8, 2L)
  expect_gt(sum(strong), sum(links$kappa >= 0.8))
  expect_identical(r$strong, sum(strong))
  expect_identical(r$terms, ac$terms$id[p <= 1e-10])
  expect_identical(r$both, sum(strong & p[links$from] <= 1e-10 & p[links$to] <= 1e-10))
  expect_identical(c(r$back, r$backEdges), c(nrow(ac$terms), nrow(links)))
})

test_that("a map of more links than it draws draws the strongest and says so", {
  skip_without_browser()
  page <- report_file(go_clusters())
  # the example's links 130 times over, more than the 100,000 the map draws,
  # rendered anew into a second view on the same page
  seen <- in_browser(page, '
    const data = JSON.parse(document.getElementById("velloria-data").textContent);
    const links = data.links;
    const n = links.from.length;
    const copies = 130;
    const similarity = [];
    for (let c = 0; c < copies; c++) for (let e = 0; e < n; e++) similarity.push(links.similarity[e] - c / 1000);
    data.links = { from: [].concat(...Array(copies).fill(links.from)),
                   to: [].concat(...Array(copies).fill(links.to)), similarity };
    const box = document.createElement("div");
    box.style.height = "600px";
    document.body.appendChild(box);
    const view = VelloriaReport.render(box, data, { page: false });
    await new Promise((resolve) => setTimeout(resolve, 200));
    return { counts: view.counts(), total: similarity.length,
             caption: box.querySelector(".vr-caption").textContent };')
  expect_clean_page(seen)
  r <- seen$result
  expect_identical(r$counts$links, r$total)
  expect_identical(r$counts$edges, 100000L)
  expect_match(r$caption, sprintf("draws the 100,000 strongest of %s links",
                                  format(r$total, big.mark = ",")), fixed = TRUE)
})

test_that("the exports hold the R tables, the clusters' genes and the map", {
  skip_without_browser()
  ac <- clusterStability(go_clusters(), resamples = 5, seed = 1)
  page <- report_file(ac, unclustered = TRUE)
  saved <- tempfile("downloads")
  dir.create(saved)
  on.exit(unlink(saved, recursive = TRUE), add = TRUE)
  seen <- in_browser(page, downloads = saved, expect_downloads = 6L, script = '
    const r = window.velloriaReport;
    const text = {};
    for (const kind of ["clusters.csv", "terms.csv", "clusters.gmt", "map.svg"]) text[kind] = r.exportText(kind);
    const svg = new DOMParser().parseFromString(text["map.svg"], "image/svg+xml");
    const png1 = await r.exportPng(1);
    const png3 = await r.exportPng(3);
    // the PNG buttons save once their picture is drawn; the driver waits
    // until the six files are saved
    for (const button of document.querySelectorAll(".vr-exports button")) button.click();
    const frames = Array.from(svg.querySelectorAll("g.vr-label")).map((g) => {
      const rect = g.querySelector("rect");
      const box = (name) => Number(rect.getAttribute(name));
      return { x: box("x"), y: box("y"), w: box("width"), h: box("height"), stroke: rect.getAttribute("stroke"),
               text: g.querySelector("text").textContent };
    });
    return { text, png1, png3, circles: svg.querySelectorAll("circle").length,
             lines: svg.querySelectorAll("g:not(.vr-label) > line").length, frames,
             viewBox: svg.documentElement.getAttribute("viewBox").split(" ").map(Number),
             svgTexts: Array.from(svg.querySelectorAll("text")).map((t) => t.textContent),
             svgError: svg.querySelector("parsererror") !== null };')
  expect_clean_page(seen)
  expect_identical(seen$downloads, list(started = 6L, finished = 6L, canceled = 0L))
  r <- seen$result
  clusters <- utils::read.csv(text = r$text[["clusters.csv"]], check.names = FALSE,
                              stringsAsFactors = FALSE)
  expect_equal(clusters, summary(ac), tolerance = 1e-12)
  nodes <- cytoscapeTables(ac)$nodes
  terms <- utils::read.csv(text = r$text[["terms.csv"]], check.names = FALSE,
                           stringsAsFactors = FALSE,
                           colClasses = vapply(nodes, function(v) class(v)[[1]], ""))
  expect_equal(terms, nodes, tolerance = 1e-12)
  gmt <- strsplit(strsplit(r$text[["clusters.gmt"]], "\n")[[1]], "\t")
  expect_identical(vapply(gmt, `[[`, "", 1L), paste0("cluster_", seq_along(ac$clusters)))
  expect_identical(vapply(gmt, `[[`, "", 2L),
                   paste(ac$terms$id[ac$representative], ac$terms$description[ac$representative]))
  expect_identical(lapply(gmt, `[`, -(1:2)),
                   lapply(ac$clusters, function(rows) unique(unlist(ac$terms$genes[rows]))))
  # the SVG holds what the map shows; the 3x PNG is three times the 1x one
  expect_false(r$svgError)
  expect_identical(c(r$circles, r$lines), c(nrow(ac$terms), nrow(ac$links)))
  expect_length(r$svgTexts, 12L)
  # every label, in its frame of its cluster's colour, inside the picture;
  # the PNG is the same picture
  frames <- do.call(rbind, lapply(r$frames, as.data.frame))
  expect_identical(nrow(frames), 12L)
  expect_setequal(frames$stroke, velloria:::hex_colours(velloria:::cluster_colours(12)))
  box <- r$viewBox
  expect_true(all(frames$x >= box[[1]] & frames$y >= box[[2]] & frames$x + frames$w <= box[[1]] + box[[3]] &
                    frames$y + frames$h <= box[[2]] + box[[4]]))
  expect_equal(r$png1$width / r$png1$height, box[[3]] / box[[4]], tolerance = 0.01)
  expect_identical(r$png1$type, "image/png")
  expect_equal(c(r$png3$width, r$png3$height), 3 * c(r$png1$width, r$png1$height), tolerance = 0.01)
  # the buttons save the same files
  expect_setequal(list.files(saved), c("velloria-map.png", "velloria-map@3x.png", "velloria-map.svg",
                                       "velloria-clusters.csv", "velloria-terms.csv",
                                       "velloria-clusters.gmt"))
  read_saved <- function(name) {
    readChar(file.path(saved, name), file.size(file.path(saved, name)), useBytes = TRUE)
  }
  for (name in c("clusters.csv", "terms.csv", "clusters.gmt")) {
    expect_identical(read_saved(paste0("velloria-", name)), r$text[[name]], info = name)
  }
  expect_identical(readBin(file.path(saved, "velloria-map@3x.png"), "raw", 8),
                   as.raw(c(0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a)))
  expect_equal(file.size(file.path(saved, "velloria-map@3x.png")), r$png3$bytes, tolerance = 0.05)
})

test_that("several conditions, a GSEA result, no cluster, a single term and a gene list's clusters all show", {
  skip_without_browser()
  both <- annotationClusters(goConditions)
  gsea <- readEnrichment(goEnrichment, id = "id", description = "name", pValue = "pValue",
                         genes = goGenes)
  gsea$NES <- ifelse(seq_len(nrow(gsea)) %% 3 == 0, -1.8, 2.1)
  gsea <- annotationClusters(gsea)
  none <- annotationClusters(hand_result(), kappaThreshold = 1)
  single <- annotationClusters(hand_result(rows = 7))
  expect_length(none$clusters, 0L)
  # a gene list's clusters, with stability and score p-values
  sets <- readGMT(system.file("extdata", "go_bp_human.gmt.gz", package = "velloria"))
  chart <- clusterStability(annotationClusters(functionalChart(goList, sets)), resamples = 3,
                            nullLists = 20, seed = 1)
  expect_true(all(c("scoreP", "scorePAdjusted") %in% names(summary(chart))))
  script <- '
    const r = window.velloriaReport;
    const first = r.counts().clusters > 0;
    if (first) r.selectCluster(1);
    r.selectTerm(r.visibleTermIds()[0]);
    return { counts: r.counts(), fills: r.fills(), details: r.details(),
             clusters: r.exportText("clusters.csv"), terms: r.exportText("terms.csv"),
             gmt: r.exportText("clusters.gmt"),
             headers: Array.from(document.querySelectorAll(".vr-table th")).map((th) => th.textContent),
             note: document.querySelector(".vr-table-pane .vr-note").textContent,
             caption: document.querySelector(".vr-caption").textContent };'
  cases <- list(conditions = both, gsea = gsea, none = none, single = single, chart = chart)
  for (name in names(cases)) {
    x <- cases[[name]]
    seen <- in_browser(report_file(x), script, shot = paste0("report-", name))
    expect_clean_page(seen)
    r <- seen$result
    expect_identical(c(r$counts$terms, r$counts$edges, r$counts$clusters),
                     c(nrow(x$terms), nrow(x$links), length(x$clusters)), info = name)
    expect_identical(r$counts$nodes, r$counts$drawn, info = name)
    # the caption counts one term in the singular
    if (name == "single") expect_true(startsWith(r$caption, "1 term, 0 clusters; "), info = r$caption)
    nodes <- cytoscapeTables(x)$nodes
    terms <- utils::read.csv(text = r$terms, check.names = FALSE, stringsAsFactors = FALSE,
                             colClasses = vapply(nodes, function(v) class(v)[[1]], ""))
    expect_equal(terms, nodes, tolerance = 1e-12, info = name)
    if (length(x$clusters)) {
      clusters <- utils::read.csv(text = r$clusters, check.names = FALSE, stringsAsFactors = FALSE)
      expect_equal(clusters, summary(x), tolerance = 1e-12, info = name)
    } else {
      expect_identical(r$gmt, "")
      expect_identical(r$note, "No clusters: every term stands alone.")
    }
  }
  # the conditions: one score column each, and each term's p-value per condition
  seen <- in_browser(report_file(both), script)
  expect_true(all(c("Score: up", "Score: down") %in% seen$result$headers))
  expect_true(grepl("p-value, up", seen$result$details, fixed = TRUE))
  # GSEA: terms coloured by NES (as plotEnrichmentMap(colour = "direction")),
  # the table with each cluster's direction
  seen <- in_browser(report_file(gsea), script, shot = "report-gsea-nes")
  expect_identical(seen$result$fills, velloria:::hex_colours(velloria:::nes_colours(gsea$nes)$fill))
  expect_true("Direction" %in% seen$result$headers)
  expect_true(grepl("NES", seen$result$details, fixed = TRUE))
})

test_that("text from users' files shows literally and runs nothing", {
  skip_without_browser()
  hostile <- c('<img src=x onerror="window.__pwned = 1">',
               '</script><script>window.__pwned = 2</script>',
               '{{constructor.constructor("window.__pwned = 3")()}}',
               'say "hi" & \'bye\' &amp; &lt;b&gt; \u00e9',
               'line\u2028para\u2029end <!-- <script>window.__pwned = 4</script>',
               '"><svg onload="window.__pwned = 5">',
               "${window.__pwned = 6}")
  table <- hand_table()
  table$name[1:6] <- hostile[1:6]
  table$name[7] <- hostile[7]
  table$term[2] <- '<b onmouseover="window.__pwned = 7">GO:1</b>'
  table$members <- sub("CASP3", "<img src=y onerror=window.__pwned=8>", table$members, fixed = TRUE)
  x <- annotationClusters(readEnrichment(table, id = "term", description = "name", pValue = "p",
                                         genes = "members", sep = ","))
  title <- '</title><script>window.__pwned = 9</script> & "report"'
  page <- report_file(x, title = title)
  # the data element ends where the data end: its text is the whole data
  html <- paste(readLines(page, encoding = "UTF-8"), collapse = "\n")
  start <- regexpr('id="velloria-data">', html, fixed = TRUE)
  rest <- substring(html, start + attr(start, "match.length"))
  embedded <- jsonlite::fromJSON(substring(rest, 1, regexpr("</script>", rest, fixed = TRUE) - 1))
  expect_identical(embedded$terms$description, x$terms$description)
  expect_identical(embedded$genes, unique(unlist(x$terms$genes)))
  seen <- in_browser(page, sprintf('
    const r = window.velloriaReport;
    const details = [];
    for (const id of %s) { r.selectTerm(id); details.push(r.details()); }
    r.selectCluster(%d);
    const gene = r.searchGene("<img src=y onerror=window.__pwned=8>");
    const svg = new DOMParser().parseFromString(r.exportText("map.svg"), "image/svg+xml");
    await new Promise((resolve) => setTimeout(resolve, 300));
    return { pwned: typeof window.__pwned, images: document.images.length,
             foreign: document.querySelectorAll("svg:not(.vr-heatmap-svg), b, script:not([id]):not([type])").length,
             scripts: document.scripts.length, title: document.title,
             cells: Array.from(document.querySelectorAll(".vr-table td")).map((td) => td.textContent),
             details, gene, terms: r.exportText("terms.csv"),
             svgScripts: svg.querySelectorAll("script, foreignObject").length,
             svgTexts: Array.from(svg.querySelectorAll("text")).map((t) => t.textContent),
             heat: r.heatmap(),
             provenance: document.querySelector(".vr-provenance pre").textContent,
             provenanceOpen: document.querySelector(".vr-provenance").open };', jsonlite::toJSON(x$terms$id),
    which(vapply(x$clusters, function(rows) 1L %in% rows, TRUE))), shot = "report-hostile")
  expect_clean_page(seen)
  r <- seen$result
  expect_identical(r$pwned, "undefined")
  expect_identical(r$images, 0L)
  expect_identical(r$title, title)
  # the provenance as print() writes it, folded under the header
  expect_identical(r$provenance, paste(format(x$provenance), collapse = "\n"))
  expect_false(r$provenanceOpen)
  # the page's own four scripts: the data, cytoscape.js, the view, the call
  expect_identical(r$scripts, 4L)
  expect_true(all(x$terms$description[x$representative] %in% r$cells))
  for (i in seq_len(nrow(x$terms))) {
    expect_true(grepl(x$terms$id[[i]], r$details[[i]], fixed = TRUE), info = i)
    expect_true(grepl(x$terms$description[[i]], r$details[[i]], fixed = TRUE), info = i)
  }
  expect_identical(r$gene, x$terms$id[1:3])
  expect_true("<img src=y onerror=window.__pwned=8>" %in% r$heat$genes)
  terms <- utils::read.csv(text = r$terms, check.names = FALSE, stringsAsFactors = FALSE)
  expect_identical(terms$description, x$terms$description)
  expect_identical(terms$id, x$terms$id)
  expect_identical(r$svgScripts, 0L)
  svg_text <- paste(r$svgTexts, collapse = "\n")
  for (text in substr(x$terms$description[x$representative], 1, 20)) {
    expect_true(grepl(text, svg_text, fixed = TRUE), info = text)
  }
  # the names of conditions reach the table's headers and the CSV files as text
  conditions <- c('<img src=z onerror="window.__pwned = 10">', "{{x}} & \"y\"")
  results <- list(hand_result(), hand_result(rows = 1:3))
  names(results) <- conditions
  both <- annotationClusters(results)
  seen <- in_browser(report_file(both), '
    const r = window.velloriaReport;
    r.selectTerm(r.visibleTermIds()[0]);
    return { pwned: typeof window.__pwned, images: document.images.length,
             headers: Array.from(document.querySelectorAll(".vr-table th")).map((th) => th.textContent),
             details: r.details(), terms: r.exportText("terms.csv"), clusters: r.exportText("clusters.csv") };')
  expect_clean_page(seen)
  expect_identical(seen$result$pwned, "undefined")
  expect_identical(seen$result$images, 0L)
  expect_true(all(paste("Score:", conditions) %in% seen$result$headers))
  expect_true(all(vapply(conditions, grepl, TRUE, seen$result$details, fixed = TRUE)))
  expect_identical(names(utils::read.csv(text = seen$result$clusters, check.names = FALSE)),
                   names(summary(both)))
  expect_identical(names(utils::read.csv(text = seen$result$terms, check.names = FALSE)),
                   names(cytoscapeTables(both)$nodes))
})

test_that("the widget shows the same map and table with the same script", {
  skip_without_browser()
  skip_if_not_installed("htmlwidgets")
  ac <- go_clusters()
  folder <- tempfile()
  dir.create(folder)
  on.exit(unlink(folder, recursive = TRUE), add = TRUE)
  page <- file.path(folder, "widget.html")
  htmlwidgets::saveWidget(enrichmentMapWidget(ac, title = "GO widget"), page,
                          selfcontained = FALSE, libdir = "lib")
  seen <- in_browser(page, '
    const r = window.velloriaReport;
    r.selectCluster(1);
    return { counts: r.counts(), lit: r.litTermIds() };', shot = "widget")
  expect_clean_page(seen)
  expect_identical(c(seen$result$counts$terms, seen$result$counts$edges,
                     seen$result$counts$clusters),
                   c(nrow(ac$terms), nrow(ac$links), length(ac$clusters)))
  expect_setequal(seen$result$lit, ac$terms$id[ac$clusters[[1]]])
  # one script, not a copy: the widget loads the file the report puts inline
  shipped <- list.files(file.path(folder, "lib"), "velloria-report.js", recursive = TRUE,
                        full.names = TRUE)
  expect_identical(unname(tools::md5sum(shipped)),
                   unname(tools::md5sum(system.file("htmlwidgets", "lib", "velloria-report",
                                                    "velloria-report.js", package = "velloria"))))
  # and so for each part of the script, in the order the report puts them inline
  parts <- velloria:::page_assets()$scripts[["velloria-report"]]
  loaded <- sapply(parts, function(path) {
    list.files(file.path(folder, "lib"), paste0("^", basename(path), "$"), recursive = TRUE,
               full.names = TRUE)
  })
  expect_identical(unname(tools::md5sum(loaded)), unname(tools::md5sum(parts)))
  widget_page <- paste(readLines(page, encoding = "UTF-8"), collapse = "\n")
  at <- vapply(basename(parts), function(name) regexpr(paste0("/", name, "\""), widget_page, fixed = TRUE), 0L)
  expect_true(all(at > 0) && !is.unsorted(at))
})

test_that("the report works in Firefox too, where it is installed", {
  skip_without_browser()
  firefox <- Sys.which(c("firefox-esr", "firefox"))
  firefox <- firefox[nzchar(firefox)]
  if (!length(firefox)) skip("Firefox is not installed (Debian package firefox-esr)")
  ac <- go_clusters()
  gene <- ac$terms$genes[[1]][[1]]
  seen <- in_browser(report_file(ac), sprintf('
    const r = window.velloriaReport;
    r.selectCluster(1);
    const lit = r.litTermIds();
    const found = r.searchGene(%s);
    const png = await r.exportPng(1);
    return { counts: r.counts(), lit, found, png, clusters: r.exportText("clusters.csv"),
             agent: navigator.userAgent };', jsonlite::toJSON(jsonlite::unbox(gene))),
    firefox = firefox[[1]], shot = "report-firefox")
  expect_clean_page(seen)
  r <- seen$result
  expect_match(r$agent, "Firefox", fixed = TRUE)
  expect_identical(c(r$counts$terms, r$counts$edges, r$counts$clusters),
                   c(nrow(ac$terms), nrow(ac$links), length(ac$clusters)))
  expect_setequal(r$lit, ac$terms$id[ac$clusters[[1]]])
  expect_identical(r$found, ac$terms$id[vapply(ac$terms$genes, function(g) gene %in% g, TRUE)])
  expect_identical(r$png$type, "image/png")
  expect_equal(utils::read.csv(text = r$clusters, check.names = FALSE, stringsAsFactors = FALSE),
               summary(ac), tolerance = 1e-12)
})

test_that("a result clustered on another similarity names it on the page", {
  skip_without_browser()
  ac <- go_clusters(similarity = "combined")
  page <- report_file(ac)
  seen <- in_browser(page, '
    const labels = Array.from(document.querySelectorAll("label.vr-group")).map((l) => l.textContent);
    return { counts: window.velloriaReport.counts(), labels,
             caption: document.querySelector(".vr-caption").textContent };')
  expect_clean_page(seen)
  expect_identical(seen$result$counts$edges, nrow(ac$links))
  expect_true(any(grepl("^combined similarity \\(k = 0.5\\) \u2265 0.375$", seen$result$labels)))
  expect_match(seen$result$caption, "edges: combined similarity (k = 0.5) \u2265 0.375", fixed = TRUE)
})
