// CPDFDoc's page operations: creating, finding, counting and releasing pages
// by position through the catalog's page tree.
#include "CPDFDoc.h"

#include "document/CPDFCatalog.h"
#include "document/CPDFPage.h"
#include "document/CPDFPages.h"

namespace {

const char kNoPageInFDF[] = "There is no CPDFPage in FDF file.";

[[noreturn]] void ThrowMissing(const char* method, const char* failedCall)
{
    ThrowInternal("CPDFDoc", method, failedCall);
}

// The root of the current revision's page tree, its reference to rootRef.
CPDFPages& PageTree(const CPDFDoc& doc, const char* method, CPDFObjRef* rootRef = nullptr)
{
    // Trailer, catalog and page tree are followed in turn, and each missing link throws under the
    // calling operation's name, so a caller gets a usable reference and needs no null check of its
    // own.
    CPDFTrailer* trailer = doc.GetTrailer();
    if (!trailer)
        ThrowMissing(method, "CPDFDoc::GetTrailer()");
    auto* catalog = TypedCast<CPDFCatalog>(trailer->Get_Root());
    if (!catalog)
        ThrowInternalBecause("CPDFDoc", method, "CPDFTrailer::Get_Root()", kRootNotCatalog);
    CPDFPages* pages = catalog->Get_Pages(rootRef);
    if (!pages)
        ThrowMissing(method, "CPDFCatalog::Get_Pages()");
    return *pages;
}

} // namespace

bool CPDFDoc::CreatePage()
{
    ClearErrorCode();
    return RunOperation("CreatePage", false, [&]() -> bool {
        if (IsFDF())
            throw CPDFException("CPDFDoc", "CreatePage", kUserError, kNoPageInFDF);
        CPDFObjRef rootRef;
        CPDFPages& root = PageTree(*this, "CreatePage", &rootRef);
        // The root's own reference is passed on to InsertPage below, so a page tree reached
        // without a valid one is refused before any page is made.
        if (!rootRef.IsValid())
            ThrowMissing("CreatePage", "CPDFCatalog::Get_Pages()");
        auto page = std::make_unique<CPDFPage>();
        // The order matters: the page is handed over to the tree only once Create has succeeded;
        // until then it is still owned here and freed on failure.
        if (!page->Create(CPDFObjRef(), this) || !root.InsertPage(-1, std::move(page), rootRef))
            throw CPDFException("CPDFDoc", "CreatePage", kInternalError, "");
        return true;
    });
}

CPDFPage* CPDFDoc::GetPage(int32_t position, CPDFObjRef* reference)
{
    ClearErrorCode();
    return RunOperation("GetPage", nullptr, [&]() -> CPDFPage* {
        if (IsFDF())
            throw CPDFException("CPDFDoc", "GetPage", kInternalError, "There is no CPDFPage for FDF file");
        CPDFObjRef pageRef;
        CPDFPage* page = PageTree(*this, "GetPage").GetPage(position, &pageRef);
        if (!page) {
            // Positions count from 0 but the message counts from 1. Widening first keeps the sum
            // from overflowing: position 2147483647 is reported as page 2147483648.
            const std::string reason = "page " + std::to_string(int64_t{position} + 1) + " is not a page of the page tree";
            ThrowInternalBecause("CPDFDoc", "GetPage", "CPDFPages::GetPage()", reason.c_str());
        }
        // Written only after the page was found, so a failed call leaves the caller's reference as
        // it was.
        if (reference)
            *reference = pageRef;
        return page;
    });
}

// Reads the root's Count entry instead of walking the tree. A failure gives -1, which keeps it
// apart from a Count of 0.
int32_t CPDFDoc::GetPageCount()
{
    ClearErrorCode();
    return RunOperation("GetPageCount", -1, [&]() -> int32_t {
        if (IsFDF())
            throw CPDFException("CPDFDoc", "GetPageCount", kUserError, kNoPageInFDF);
        CPDFNumber* count = PageTree(*this, "GetPageCount").Get_Count();
        if (!count)
            ThrowMissing("GetPageCount", "CPDFPages::Get_Count()");
        return count->GetInt();
    });
}

bool CPDFDoc::ReleasePage(int32_t position)
{
    ClearErrorCode();
    return RunOperation("ReleasePage", false, [&]() -> bool {
        if (IsFDF())
            throw CPDFException("CPDFDoc", "ReleasePage", kUserError, kNoPageInFDF);
        CPDFPages& root = PageTree(*this, "ReleasePage");
        // The count as GetPageCount gives it, without finding the tree again: none when
        // the root holds no Count.
        CPDFNumber* total = root.Get_Count();
        int32_t count = total ? total->GetInt() : -1;
        // With a count of 3, positions 0 to 2 pass; with 0 or the -1 of a missing Count, none
        // does. The subtraction is done in 64 bits, so even the lowest count cannot overflow.
        if (position < 0 || position > static_cast<int64_t>(count) - 1)
            throw CPDFException("CPDFDoc", "ReleasePage", kUserError, "Page position is out of range.");
        CPDFObjRef pageRef;
        // A position within Count for which the tree yields no page leaves nothing to release, and
        // that is reported as success.
        if (!root.GetPage(position, &pageRef))
            return true;
        // Forced, so the page goes even if its IsReleasable says no. While the document is
        // streaming, ReleaseObj writes the object to the output before dropping it; otherwise its
        // table entry is deleted.
        if (!ReleaseObj(pageRef, true))
            ThrowMissing("ReleasePage", "CPDFDoc::ReleaseObj()");
        return true;
    });
}

bool CPDFDoc::ReleaseLastPage(const CPDFObjRef& pageRef, int32_t& count)
{
    ClearErrorCode();
    // Set before anything can throw, so a failure ahead of reading Count leaves -1 with the
    // caller.
    count = -1;
    return RunOperation("ReleasePage", false, [&]() -> bool {
        if (IsFDF())
            throw CPDFException("CPDFDoc", "ReleasePage", kUserError, kNoPageInFDF);
        // As ReleasePage checks the last position: only the count is read, never the Kids.
        CPDFNumber* total = PageTree(*this, "ReleasePage").Get_Count();
        count = total ? total->GetInt() : -1;
        // A count below 1 covers both an empty tree (0) and a missing Count (-1). The caller still
        // receives the value read, even though the call fails.
        if (count < 1 || !pageRef.IsValid())
            throw CPDFException("CPDFDoc", "ReleasePage", kUserError, "Page position is out of range.");
        if (!ReleaseObj(pageRef, true))
            ThrowMissing("ReleasePage", "CPDFDoc::ReleaseObj()");
        return true;
    });
}
