// Renders page 1 of a PDF to a PNG with pdf.js (pdfjs-dist) on a @napi-rs/canvas canvas, with the
// form's values drawn into the page as pdf.js draws them when printing.
// Usage: node viewer-table-pdfjs.mjs MODULES_DIR INPUT.pdf OUTPUT.png DPI
import { createRequire } from "node:module";
import { readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";

const [modules, input, output, dpi] = process.argv.slice(2);
const require = createRequire(path.join(modules, "node_modules", "x.js"));
const pdfjsPath = require.resolve("pdfjs-dist/legacy/build/pdf.mjs");
const pdfjs = await import(pathToFileURL(pdfjsPath).href);
const { createCanvas } = require("@napi-rs/canvas");
const distFolder = path.dirname(path.dirname(path.dirname(pdfjsPath)));

const document = await pdfjs.getDocument({
    data: new Uint8Array(readFileSync(input)),
    cMapUrl: path.join(distFolder, "cmaps") + "/",
    cMapPacked: true,
    standardFontDataUrl: path.join(distFolder, "standard_fonts") + "/",
}).promise;
const page = await document.getPage(1);
const viewport = page.getViewport({ scale: Number(dpi) / 72 });
const canvas = createCanvas(Math.ceil(viewport.width), Math.ceil(viewport.height));
const context = canvas.getContext("2d");
context.fillStyle = "white";
context.fillRect(0, 0, canvas.width, canvas.height);
await page.render({
    canvasContext: context,
    canvas,
    viewport,
    annotationMode: pdfjs.AnnotationMode.ENABLE_STORAGE,
}).promise;
writeFileSync(output, canvas.toBuffer("image/png"));
