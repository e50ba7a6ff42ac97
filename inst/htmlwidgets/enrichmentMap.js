// The enrichment map widget of enrichmentMapWidget(): the view of the report
// (the scripts of lib/velloria-report/, VelloriaReport.render() in
// velloria-report.js), in the widget's element. The data come as one JSON
// string, written by R as for the report.
HTMLWidgets.widget({
  name: 'enrichmentMap',
  type: 'output',
  factory: function (el) {
    var view = null;
    return {
      renderValue: function (x) {
        view = VelloriaReport.render(el, JSON.parse(x.data), { page: false });
      },
      resize: function () {
        if (view) view.resize();
      }
    };
  }
});
