// Limits: the depth, size and count limits against hostile input, and the
// sizes of the library's fixed buffers, named in one place. A walk of outside
// data takes its budget from here (base/BoundedWalk.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

namespace Limits {

// ---- syntax and objects

// One token of PDF or PostScript syntax, its terminating zero included.
constexpr int kTokenSize = 256;
// How deep arrays and dictionaries may nest in anything the library reads or copies.
constexpr int kObjectNesting = 256;
// How deep Alternate colour spaces are followed.
constexpr int kColorSpaceAlternates = 8;

// ---- files and documents

// The highest object number a cross-reference table may cover.
constexpr int32_t kObjNum = 8388607;
// The header and the last "startxref" are searched for within this many bytes.
constexpr int64_t kFileSearch = 1024;
// How many loads may be under way inside one another (an object whose Length
// is indirect, an object stream, the stream it extends ...).
constexpr int kLoadDepth = 64;
// A damaged file is scanned for object headers in blocks of this many bytes.
constexpr int64_t kHeaderScanBlock = 64 * 1024;
// Of a damaged file, the last this many trailers and cross-reference streams
// that the scan finds are read when its table is rebuilt.
constexpr size_t kRebuildTrailers = 16;
constexpr size_t kRebuildXRefStreams = 1024;
// How many parsed object streams a document keeps decoded at once.
constexpr size_t kParsedObjStreams = 32;
// How many folders deep a search for files goes.
constexpr int kFolderSearchDepth = 64;

// ---- stream data

// The most bytes one filter operation writes unless the library-wide limit is
// set otherwise: a few bytes of compressed input may describe gigabytes.
constexpr int64_t kFilterOutput = int64_t(256) << 20;
// The most memory the JPEG decoder may take for one image.
constexpr long kJpegMemory = 256L * 1024 * 1024;

// ---- content streams

// Operands waiting on the stack of a content stream.
constexpr int kStackedOperands = 4096;
// How deep q/Q, BT/ET and marked content may nest.
constexpr int kBracketNesting = 1024;

// ---- document structure

// How deep an FDF file's field tree may nest. Name and number trees are typed
// and walked without recursion, bounded by kTreeNodes alone.
constexpr int kTreeDepth = 64;
// How many nodes one name or number tree may hold, how many items an outline
// and how many beads a thread: each is walked without recursion, and this
// bounds the walk's memory.
constexpr int kTreeNodes = 1 << 20;
constexpr int kOutlineItems = 1 << 20;
constexpr int kThreadBeads = 1 << 20;
// How deep the optional-content order may nest its lists, and how many lists
// it may hold.
constexpr int kOrderNesting = 64;
constexpr int kOrderLists = 1 << 16;
// How many nodes a form's field tree may hold, where a copy walks it down from the
// form's Fields or up along Parent. Its walks take no recursion, so the depth is
// bounded by the nodes alone.
constexpr int kFieldTreeDepth = std::numeric_limits<int>::max();
constexpr size_t kFieldTreeNodes = 1 << 20;
// How many Parent links a page's inherited attributes are looked up through.
constexpr int kParentChain = 256;
// How deep actions may be typed inside one another through entries other than
// Next (a hide action's annotations, their actions): deeper actions stay as
// read. A Next chain is typed without recursion, bounded by kActionChainActions.
constexpr int kActionNesting = 64;
// How many actions one action's Next chain may reach where it is typed or
// copied. The walks keep no recursion, so the chain may be as long as this.
// Walks take it from ActionChainActions() below.
constexpr int kActionChainActions = 1 << 20;
// A test-only hook: a whole number from 1 to kActionChainActions - 1 in this
// environment variable stands for kActionChainActions in the walks that begin
// while it is set, so that a test reaches the budget with a chain of a few
// dozen actions instead of a million. Anything else in it is ignored: it can
// only make the budget smaller, never larger.
constexpr const char kActionChainActionsVariable[] = "VESK_TEST_ACTION_CHAIN_ACTIONS";
// kActionChainActions, or the lower budget the variable above holds; read
// anew each time a walk begins.
int ActionChainActions();

// ---- scripts

// How many brackets open inside one another the reader of a script's field
// names tells apart (what a closing one ends decides what a slash after it
// begins); deeper ones are read as calls and groupings.
constexpr size_t kScriptNesting = 1024;
// How many bytes of script text the fill keeps read (the places of its literals) for
// the next copies of a page.
constexpr size_t kKeptScriptBytes = size_t(4) << 20;

// ---- resources

// The highest counter of a fresh resource name.
constexpr int kResourceNameCounter = 4095;
// How deep typed functions may nest (stitching functions hold functions).
constexpr int kFunctionNesting = 32;
// How deep typed colour spaces may nest (alternate, base and underlying
// spaces, DeviceN colorants).
constexpr int kColorSpaceNesting = 16;
// How deep patterns and form XObjects may nest through their Resources.
constexpr int kResourceNesting = 64;
// How deep halftones and shadings may nest (a type 5 halftone's colorants, a
// shading pattern's shading).
constexpr int kHalftoneNesting = 4;
// How deep image XObjects may nest through Mask and Alternates.
constexpr int kImageNesting = 8;

// ---- image files

// The most bytes an imported image may hold: its samples as the file's rows
// give them, or a JPEG file embedded whole. Checked before anything is
// allocated; beyond it the import fails.
constexpr int64_t kImageData = int64_t(256) << 20;
// How many images (directories) of a TIFF file are counted; a position
// beyond them is out of range.
constexpr int kTIFFDirectories = 65535;

// ---- barcodes

// The most bytes of data one barcode encodes. Far beyond any linear symbol
// (1024 characters of Code 128 are over two metres wide); longer data is
// refused as invalid before it is encoded.
constexpr long kBarcodeData = 1024;

} // namespace Limits
