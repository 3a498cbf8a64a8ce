// The root a new document's trailer is given: the trailer's file layer knows
// no catalog, so the catalog's layer makes it.
#include "document/CFDFCatalog.h"
#include "document/CPDFCatalog.h"
#include "file/CPDFFileStruct.h"

std::unique_ptr<CPDFDict> CPDFTrailer::CreateRoot(CPDFDoc* doc, bool fdf)
{
    if (fdf) {
        auto root = std::make_unique<CFDFCatalog>();
        if (!root->Create(doc))
            return nullptr;
        return root;
    }
    auto catalog = std::make_unique<CPDFCatalog>();
    if (!catalog->Create(doc))
        return nullptr;
    return catalog;
}
