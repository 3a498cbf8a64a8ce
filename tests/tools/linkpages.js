// linkpages: prints, as MuPDF reads them, where the links of each page go: one line
// "page N: link -> page M" per link that goes to a page of the file, "page N: link -> URI"
// for any other target. A link that goes nowhere is no link to MuPDF and prints nothing.
// Usage: mutool run linkpages.js PDF
var doc = new Document(scriptArgs[0]);
for (var i = 0; i < doc.countPages(); ++i) {
  var links = doc.loadPage(i).getLinks();
  for (var j = 0; j < links.length; ++j) {
    var target = /^#page=(\d+)/.exec(links[j].uri);
    print("page " + (i + 1) + ": link -> " + (target ? "page " + target[1] : links[j].uri));
  }
}
