# The layouts of enrichment results that readEnrichment() knows, one record
# per layout: the one list that recognition, reading, the error messages and
# the help page's layout table read. The records are tried in this order
# when the layout is recognised; "custom" comes last and is never
# recognised, it stands for a table whose columns the caller names.
#
# Fields of a record (text in markdown, as in the help page):
# - source: what the layout is, for the help table;
# - columns: the column of each role (id, description, pValue, pAdjust,
#   genes) as the tool spells it; columns are found by column_key(), so
#   spelling variants (`P-value`, `P.value`) match. A role without a column
#   is absent ("custom" has none: the caller names them);
# - alternatives: for a role, further columns read when the first is absent
#   (GOATOOLS writes `p_fdr_bh`, `p_bonferroni` or both);
# - sep: the separator of a text column of genes; NULL splits at any run of
#   spaces, commas, semicolons, slashes or bars;
# - counts: columns that count the list genes of each term, as a number
#   ("Count") or as the numerator of a ratio ("41/120", "GeneRatio"): the
#   genes read are checked against them, and they choose the separator of a
#   genes column written with another one than the layout's;
# - genes_note: how the genes column reads, for the help table, when more
#   than its separator needs saying;
# - id_rule: NULL, or the name of an entry of id_rules: how the id and the
#   description come out of one column;
# - signature: further columns that a table must have to be recognised;
# - hints: for a missing column of a role, what the error message adds;
# - queries: columns that, in a table holding several results of the tool,
#   tell the results apart (named in the error about repeated ids);
# - log10: TRUE when the p-value columns hold log10 p-values (Metascape's
#   `LogP`), read as 10^value; those columns are then kept beside the
#   standard ones, since they hold what a double may not;
# - not_terms: rows that are not terms and are left out: the `column` whose
#   value matches `pattern`, described by `what` in the message;
# - group: the tool's own clusters of the terms: the `column` whose leading
#   whole number ("3", "3_Member") becomes the integer column `name`;
# - note: the layout's item in the help page's details, or NULL.
enrichment_layouts <- list(
  velloria = list(
    source = "this function's own result",
    columns = c(id = "id", description = "description", pValue = "pValue",
                pAdjust = "pAdjust", genes = "genes"),
    sep = "/", genes_note = "list column, or `\"/\"`-separated"),
  DAVID = list(
    source = "DAVID's functional annotation chart, tab-separated file",
    columns = c(id = "Term", description = "Term", pValue = "PValue",
                pAdjust = "Benjamini", genes = "Genes"),
    sep = ", ", counts = "Count", id_rule = "tilde", signature = "Category",
    queries = "Category",
    note = paste("DAVID writes its terms as `\"GO:0006915~apoptotic process\"`:",
                 "the part before the first `~` is the id, the rest the",
                 "description. A term without `~` is both.")),
  clusterProfiler = list(
    source = "`as.data.frame()` of an `enrichResult`",
    columns = c(id = "ID", description = "Description", pValue = "pvalue",
                pAdjust = "p.adjust", genes = "geneID"),
    sep = "/", counts = c("Count", "GeneRatio"), queries = "Cluster"),
  clusterProfilerGSEA = list(
    source = "`as.data.frame()` of a `gseaResult`",
    columns = c(id = "ID", description = "Description", pValue = "pvalue",
                pAdjust = "p.adjust", genes = "core_enrichment"),
    sep = "/", genes_note = "`\"/\"`, the leading edge", queries = "Cluster"),
  gProfiler = list(
    source = "`gost(..., evcodes = TRUE)$result`",
    columns = c(id = "term_id", description = "term_name", pValue = "p_value",
                genes = "intersection"),
    sep = ",", counts = "intersection_size",
    hints = c(genes = "run gost() with evcodes = TRUE to have it"),
    queries = c("query", "source"),
    note = paste("g:Profiler reports only p-values corrected for multiple testing",
                 "(by its g:SCS method unless asked otherwise): they are read as",
                 "`pValue`, and `pAdjust` stays `NA`. Its result carries the list",
                 "genes only when `gost()` was run with `evcodes = TRUE`.")),
  Enrichr = list(
    source = "a library's result table or text download",
    columns = c(id = "Term", description = "Term", pValue = "P.value",
                pAdjust = "Adjusted.P.value", genes = "Genes"),
    sep = ";", counts = "Overlap", id_rule = "parentheses", queries = "Gene_set",
    note = paste("Enrichr writes Gene Ontology terms as",
                 "`\"apoptotic process (GO:0006915)\"`: a term that ends in an",
                 "identifier in parentheses (a prefix and digits, such as `GO:`,",
                 "`R-HSA-`, `hsa`, `WP`, `HP:` or `MP:` ids) gets that identifier as",
                 "its id and the rest as its description, so that the ids match",
                 "those of other tools; other terms, such as",
                 "`\"Cell cycle (human)\"`, are both. GSEApy's over-representation",
                 "table (`enrichr()` or `enrich()`) is read as this layout; its",
                 "`Gene_set` column names the library of each term.")),
  GSEApy = list(
    source = "GSEApy's `prerank()` or `gsea()` table (`res2d`)",
    columns = c(id = "Term", description = "Term", pValue = "NOM p-val",
                pAdjust = "FDR q-val", genes = "Lead_genes"),
    sep = ";", genes_note = "`\";\"`, the leading edge", id_rule = "parentheses",
    queries = "Name"),
  GOATOOLS = list(
    source = "GOATOOLS' `find_enrichment.py` table (TSV or XLSX)",
    columns = c(id = "# GO", description = "name", pValue = "p_uncorrected",
                pAdjust = "p_fdr_bh", genes = "study_items"),
    alternatives = list(pAdjust = "p_bonferroni"),
    sep = ", ", counts = "study_count", signature = "ratio_in_study", queries = "NS",
    note = paste("GOATOOLS heads its id column `# GO` in a TSV file and `GO` in an",
                 "XLSX file: both are read. The adjusted p-value is `p_fdr_bh`, or",
                 "`p_bonferroni` where the table has no `p_fdr_bh`.")),
  gProfilerCSV = list(
    source = "g:Profiler's web page, CSV download",
    columns = c(id = "term_id", description = "term_name", pValue = "adjusted_p_value",
                genes = "intersections"),
    sep = ",", counts = "intersection_size",
    hints = c(genes = "tick \"Include evidence codes\" before the download to have it"),
    queries = "source",
    note = paste("g:Profiler's web CSV holds only the adjusted p-values",
                 "(`adjusted_p_value`): they are read as `pValue`, and `pAdjust`",
                 "stays `NA`, as for `gost()`.")),
  fgsea = list(
    source = "the `fgsea()` result",
    columns = c(id = "pathway", description = "pathway", pValue = "pval",
                pAdjust = "padj", genes = "leadingEdge"),
    sep = NULL, genes_note = "list column",
    note = paste("fgsea's `leadingEdge` is a list column; written to a file, it",
                 "becomes text, which is split at any run of spaces, commas,",
                 "semicolons, slashes or bars.")),
  Metascape = list(
    source = "Metascape's `Enrichment_GO/_FINAL_GO.csv`",
    columns = c(id = "GO", description = "Description", pValue = "LogP",
                pAdjust = "Log(q-value)", genes = "Hits"),
    sep = "|", counts = "#GeneInGOAndHitList",
    genes_note = "`\"|\"`, the symbols; `GeneID` keeps the Entrez ids",
    log10 = TRUE, group = list(column = "GROUP_ID", name = "metascapeGroup"),
    note = paste("Metascape gives log10 p-values (`LogP`, `Log(q-value)`): the",
                 "p-value is `10^LogP`, the adjusted one `10^Log(q-value)`, and both",
                 "columns are kept as they are. A `LogP` below -307.65, beyond the",
                 "range of doubles, gives the smallest normal double (2.2e-308),",
                 "with a message: such a term is as significant as a double can say,",
                 "not a p-value of 0. Metascape's own cluster of each term",
                 "(`GROUP_ID`, or the N of `GroupID` \"N_Member\") is kept as the",
                 "integer column `metascapeGroup`. The `_FINAL_GO.csv` of an analysis",
                 "of several gene lists holds, per list, columns `_LogP_<list>`",
                 "(log10 p-values) and `_MEMBER_<list>` (1 when the term is",
                 "enriched in that list): they are kept as they are, and `LogP`, the",
                 "term's p-value over all the lists, is the `pValue`; `pValue =",
                 "\"_LogP_<list>\"` reads one list's p-values instead (a column named",
                 "in these layouts holds log10 p-values too).")),
  MetascapeXLSX = list(
    source = "the `Enrichment` sheet of Metascape's `metascape_result.xlsx`",
    columns = c(id = "Term", description = "Description", pValue = "LogP",
                pAdjust = "Log(q-value)", genes = "Symbols"),
    sep = ",", counts = "InTerm_InList",
    genes_note = "`\",\"`, the symbols; `Genes` keeps the Entrez ids",
    log10 = TRUE, group = list(column = "GroupID", name = "metascapeGroup"),
    not_terms = list(column = "GroupID", pattern = "_Summary$",
                     what = "Metascape's cluster summaries (GroupID \"N_Summary\")"),
    note = paste("In `metascape_result.xlsx`, the rows whose `GroupID` ends in",
                 "`_Summary` stand for Metascape's clusters (the best term of each",
                 "with the genes of the whole cluster), not for terms: they are left",
                 "out, with a message. Without `sheet`, a workbook that has a sheet",
                 "`Enrichment`, as this one has, is read at that sheet.")),
  EnrichmentMap = list(
    source = "EnrichmentMap's generic enrichment file, as `writeEnrichment()` writes it",
    columns = c(id = "Name", description = "Description", pValue = "p.Val",
                pAdjust = "FDR", genes = "Genes"),
    alternatives = list(id = "GO.ID"),
    sep = ",", signature = "Phenotype",
    note = paste("EnrichmentMap reads its generic file by the position of the columns",
                 "(id, description, p-value, FDR, phenotype, genes); its `Phenotype`",
                 "(1 or -1, for the first or the second phenotype compared) gives the",
                 "direction of each term, as a GSEA result's NES does.")),
  custom = list(source = "any other table", columns = character(0), sep = NULL,
                counts = c("Count", "GeneRatio"))
)

# The scores that the clustering reads from a result beside its standard
# columns, each with the columns that hold it as the tools spell them
# (found by column_key(), so `Fold Enrichment` is `foldEnrichment`), in
# tiers tried in turn: within a tier the first column found is read, and a
# tier whose column holds no number gives way to the next.
# - nes: the direction of each term of a GSEA result: the normalised
#   enrichment score (fgsea's, clusterProfiler's and GSEApy's `NES`), else
#   the raw one (`enrichmentScore`, `ES`), else EnrichmentMap's phenotype,
#   read only when it holds 1 and -1 alone (a tier marked `signs`: a
#   column of that name holding group codes or other numbers is no
#   direction);
# - foldEnrichment: the fold enrichment of an over-representation result
#   (functionalChart()'s `foldEnrichment`, DAVID's `Fold Enrichment`,
#   Metascape's `Enrichment`), on which Metascape's method breaks the ties
#   of its representatives.
score_columns <- list(
  nes = list(c("NES", "normalizedEnrichmentScore", "normalisedEnrichmentScore"),
             c("enrichmentScore", "ES"), structure("Phenotype", signs = TRUE)),
  foldEnrichment = list(c("foldEnrichment", "Fold Enrichment", "Enrichment", "foldChange"))
)

# The score `score` (a name of score_columns) of every row of `result`, as
# numbers (NA where a value is not one), or NULL when no column of the score
# holds a number.
score_values <- function(result, score) {
  stopifnot(score %in% names(score_columns))
  keys <- column_key(names(result))
  for (tier in score_columns[[score]]) {
    column <- match(column_key(tier), keys)
    column <- column[!is.na(column)]
    if (length(column)) {
      values <- suppressWarnings(as.numeric(as.character(result[[column[[1L]]]])))
      given <- values[!is.na(values)]
      if (isTRUE(attr(tier, "signs")) && !all(given %in% c(-1, 1))) next
      if (length(given)) return(values)
    }
  }
  NULL
}

# DAVID's "id~description".
split_tilde <- function(terms) {
  at <- regexpr("~", terms, fixed = TRUE)
  has <- !is.na(at) & at > 0L
  id <- terms
  description <- terms
  id[has] <- substr(terms[has], 1L, at[has] - 1L)
  description[has] <- substr(terms[has], at[has] + 1L, nchar(terms[has]))
  list(id = id, description = description)
}

# Enrichr's "description (id)", where the parentheses hold an identifier:
# letters, optionally more letters after a ":", "-" or "_", then an
# optional ":", "-" or "_" and digits ("GO:0006915", "R-HSA-109581",
# "hsa04110", "WP254", "HP:0000118"). "Cell cycle (human)" is a name.
split_parentheses <- function(terms) {
  pattern <- "^(.*\\S)\\s+\\(([A-Za-z]+([:_-][A-Za-z]+)*[:_-]?[0-9]+)\\)$"
  has <- !is.na(terms) & grepl(pattern, terms)
  id <- terms
  description <- terms
  id[has] <- sub(pattern, "\\2", terms[has])
  description[has] <- sub(pattern, "\\1", terms[has])
  list(id = id, description = description)
}

# The ways of taking the id and the description from one column: `split`
# turns the column's values into list(id, description); `id` and
# `description` say, for the help table, which part each is.
id_rules <- list(
  tilde = list(split = split_tilde,
               id = "before `~`", description = "after `~`"),
  parentheses = list(split = split_parentheses,
                     id = NULL, description = NULL)
)

# The roles of the columns, in the order of the help table, with its headers.
layout_roles <- c(id = "id", description = "description", pValue = "p-value",
                  pAdjust = "adjusted", genes = "list genes")

# The valid values of readEnrichment(layout = ).
layout_choices <- function() c("auto", names(enrichment_layouts))

# The layouts that recognition tries, in order.
recognisable_layouts <- function() {
  enrichment_layouts[vapply(enrichment_layouts, function(l) length(l$columns) > 0L, TRUE)]
}

# Markdown `code` as Rd.
md_to_rd <- function(text) gsub("`([^`]*)`", "\\\\code{\\1}", text)

# The help page's table of the layouts, as Rd.
enrichment_layouts_doc <- function() {
  cell <- function(layout, role) {
    if (length(layout$columns) == 0L) {
      # "custom": the arguments that name the columns
      return(if (role == "genes") "`genes`, split at `sep`" else sprintf("`%s`", role))
    }
    column <- layout$columns[role]
    if (is.na(column)) return("(none)")
    text <- paste(sprintf("`%s`", c(column, layout$alternatives[[role]])), collapse = " or ")
    rule <- if (!is.null(layout$id_rule)) id_rules[[layout$id_rule]]
    if (role %in% c("id", "description") && !is.null(rule[[role]])) {
      text <- paste(text, rule[[role]])
    }
    if (role == "genes") {
      note <- layout$genes_note %||% sprintf("`\"%s\"`", layout$sep)
      text <- sprintf("%s (%s)", text, note)
    }
    text
  }
  rows <- vapply(names(enrichment_layouts), function(name) {
    layout <- enrichment_layouts[[name]]
    cells <- c(sprintf("`\"%s\"`: %s", name, layout$source),
               vapply(names(layout_roles), cell, "", layout = layout))
    paste(md_to_rd(cells), collapse = " \\tab ")
  }, "")
  header <- paste(c("layout", layout_roles), collapse = " \\tab ")
  paste0("\\tabular{", strrep("l", length(layout_roles) + 1L), "}{\n",
         paste0("   ", c(header, rows), " \\cr", collapse = "\n"), "\n}")
}

# The help page's items on particular layouts, as Rd items.
enrichment_layout_notes_doc <- function() {
  notes <- unlist(lapply(enrichment_layouts, `[[`, "note"), use.names = FALSE)
  paste(sprintf("\\item %s", md_to_rd(notes)), collapse = "\n")
}

# The columns that tell several results apart, for the help page.
layout_queries_doc <- function() {
  with_queries <- Filter(function(l) length(l$queries) > 0L, enrichment_layouts)
  parts <- vapply(names(with_queries), function(name) {
    sprintf("%s for %s", paste(sprintf("\\code{%s}", with_queries[[name]]$queries),
                               collapse = " or "), name)
  }, "")
  paste(parts, collapse = ", ")
}
