// Fuzzes the typing of a whole catalog: the input is opened as a PDF or FDF
// file (which types the catalog and everything it leads to), then the typed
// trees are walked, the catalog written out and its children copied, and
// the first page's additional actions copied.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "base/Load.h"
#include "base/Store.h"
#include "document/CPDFCatalog.h"
#include "document/CPDFNameDict.h"
#include "document/CPDFNameTreeNode.h"
#include "document/CPDFPage.h"
#include "pdfdoc/CPDFDoc.h"

namespace {

void WalkTree(CPDFTreeNode* root, CPDFDoc& doc)
{
    if (root)
        root->EnumerateNodes([](CPDFTreeNode& node, CPDFDoc*) { return node.GetPairs() || true; }, &doc);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto input = std::make_unique<StrLoad>();
    if (!input->Open(data, static_cast<int64_t>(size)))
        return 0;
    CPDFDoc doc;
    if (!doc.OpenFrom("", nullptr, std::move(input))) {
        if (doc.GetError().code == 0)
            abort();
        return 0;
    }
    auto* catalog = TypedCast<CPDFCatalog>(doc.GetTrailer()->Get_Root());
    if (!catalog)
        return 0;
    WalkTree(catalog->Get_PageLabels(), doc);
    if (CPDFNameDict* names = catalog->Get_Names()) {
        WalkTree(names->Get_Dests(), doc);
        WalkTree(names->Get_EmbeddedFiles(), doc);
        WalkTree(names->Get_JavaScript(), doc);
        WalkTree(names->Get_Renditions(), doc);
    }
    StrStore out;
    out.Open();
    try {
        catalog->Serialize(out);
    } catch (...) {
    }
    CPDFDoc target;
    if (!target.Create(nullptr, 1, 7))
        return 0;
    // A copy fails by throwing when the file cannot give what it names or a chain is
    // over its budget, as in a page merge, which the library's calls catch.
    try {
        for (const auto& entry : catalog->GetEntries()) {
            CPDFObject* value = catalog->GetObj(&doc, entry.first);
            if (value)
                value->Duplicate(&target, &doc);
        }
        // The first page's additional actions, typed when the page loads.
        CPDFPage* page = doc.GetPageCount() > 0 ? doc.GetPage(0) : nullptr;
        if (CPDFObject* actions = page ? page->GetObj(&doc, "AA") : nullptr)
            actions->Duplicate(&target, &doc);
    } catch (const CPDFException&) {
    }
    return 0;
}
