// contentcheck: the content check. Parses every content stream of every page
// of FILE and of every form XObject the pages reach, writes each back with the
// library's writer and prints one line per page and form, "ok N ops" or the
// error. With REWRITTEN, the written text replaces each stream and the
// document is saved there, so that its rendering can be compared with FILE's.
// Exits non-zero when any stream failed.
#include <cstdio>
#include <exception>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "ReaderCheck.h"
#include "content/CPDFGraphObj.h"
#include "document/CPDFPage.h"
#include "pdfdoc/CPDFDoc.h"
#include "object/CPDFArray.h"
#include "object/CPDFName.h"
#include "object/CPDFStream.h"

namespace {

// How many Parent links a page's inherited Resources are searched through.
constexpr int kMaxInheritance = 64;

struct Checker
{
    Checker(CPDFDoc& doc, bool rewrite) : doc(doc), rewrite(rewrite) {}

    CPDFDoc& doc;
    bool rewrite;
    bool failed = false;
    // Form XObjects already checked, by object number.
    std::set<int32_t> seenForms;

    // Parses stream and writes it back; the element count, or throws.
    int CheckStream(CPDFStream& stream, const CPDFObjRef& reference)
    {
        CPDFGraphObjs list;
        list.ParseContents(stream);
        CPDFStream written;
        CPDFException error;
        if (!list.UpdateContents(&error, written))
            throw error;
        if (rewrite) {
            if (!list.UpdateContents(&error, stream))
                throw error;
            if (reference.IsValid() && !doc.UpdateObj(reference))
                throw CPDFException("contentcheck", "UpdateObj", kInternalError, "cannot mark the stream changed");
        }
        return list.GetCount();
    }

    // The streams of a page's Contents: one stream or an array of them.
    int CheckContents(CPDFDict& page)
    {
        CPDFObjRef reference;
        CPDFObject* contents = page.GetObj(&doc, "Contents", &reference);
        if (auto* stream = ObjectCast<CPDFStream>(contents, CPDFObject::kStream))
            return CheckStream(*stream, reference);
        int count = 0;
        auto* array = ObjectCast<CPDFArray>(contents, CPDFObject::kArray);
        for (int i = 0; array && i < array->GetCount(); ++i) {
            CPDFObjRef elementRef;
            auto* stream = ObjectCast<CPDFStream>(array->GetObj(&doc, i, &elementRef), CPDFObject::kStream);
            if (stream)
                count += CheckStream(*stream, elementRef);
        }
        return count;
    }

    void Report(const std::string& what, int count)
    {
        printf("%s: ok %d ops\n", what.c_str(), count);
    }

    void ReportError(const std::string& what, const ErrorRecord& error)
    {
        printf("%s: error %s\n", what.c_str(), readercheck::Describe(error).c_str());
        failed = true;
    }

    // Every form XObject among the resources, and the forms their own resources name.
    void CheckForms(CPDFDict* resources, int depth)
    {
        auto* xobjects = resources ? ObjectCast<CPDFDict>(resources->GetObj(&doc, "XObject"), CPDFObject::kDictionary)
                                   : nullptr;
        if (!xobjects || depth > CPDFObject::kMaxNesting)
            return;
        std::vector<CPDFName> names;
        for (const auto& entry : xobjects->GetEntries())
            names.push_back(entry.first);
        for (const CPDFName& name : names) {
            CPDFObjRef reference;
            auto* form = ObjectCast<CPDFStream>(xobjects->GetObj(&doc, name, &reference), CPDFObject::kStream);
            auto* subtype = form ? ObjectCast<CPDFName>(form->GetObj(&doc, "Subtype"), CPDFObject::kName) : nullptr;
            if (!subtype || !subtype->Is("Form") || !reference.IsValid() || !seenForms.insert(reference.objNum).second)
                continue;
            std::string what = "form " + std::to_string(reference.objNum) + " " + std::to_string(reference.genNum);
            try {
                Report(what, CheckStream(*form, reference));
            } catch (const ErrorRecord& error) {
                ReportError(what, error);
                continue;
            }
            CheckForms(ObjectCast<CPDFDict>(form->GetObj(&doc, "Resources"), CPDFObject::kDictionary), depth + 1);
        }
    }

    // The page's Resources, inherited from the page tree when it has none.
    CPDFDict* PageResources(CPDFDict& page)
    {
        CPDFDict* node = &page;
        for (int level = 0; node && level < kMaxInheritance; ++level) {
            if (auto* resources = ObjectCast<CPDFDict>(node->GetObj(&doc, "Resources"), CPDFObject::kDictionary))
                return resources;
            node = ObjectCast<CPDFDict>(node->GetObj(&doc, "Parent"), CPDFObject::kDictionary);
        }
        return nullptr;
    }

    void CheckPage(int32_t position)
    {
        std::string what = "page " + std::to_string(position + 1);
        CPDFPage* page = doc.GetPage(position);
        if (!page) {
            ReportError(what, doc.GetError());
            return;
        }
        try {
            Report(what, CheckContents(*page));
        } catch (const ErrorRecord& error) {
            ReportError(what, error);
        }
        CheckForms(PageResources(*page), 0);
    }
};

// Empty on success, else the error that stopped the check.
std::string Check(const char* path, const char* rewritten, bool& failed)
{
    CPDFDoc doc;
    if (!doc.Open(nullptr, nullptr, path))
        return readercheck::Describe(doc.GetError());
    int32_t pages = doc.GetPageCount();
    if (pages < 0)
        return readercheck::Describe(doc.GetError());
    Checker checker(doc, rewritten != nullptr);
    for (int32_t position = 0; position < pages; ++position)
        checker.CheckPage(position);
    failed = checker.failed;
    if (rewritten && (!doc.Save(rewritten) || !doc.Flush()))
        return readercheck::Describe(doc.GetError());
    return "";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        fprintf(stderr, "usage: contentcheck FILE [REWRITTEN]\n");
        return 2;
    }
    bool failed = false;
    std::string message;
    try {
        message = Check(argv[1], argc > 2 ? argv[2] : nullptr, failed);
    } catch (const std::bad_alloc&) {
        message = "out of memory";
    } catch (const std::exception& error) {
        message = std::string("unexpected failure: ") + error.what();
    }
    if (!message.empty()) {
        printf("error %s: %s\n", argv[1], message.c_str());
        return 1;
    }
    return failed ? 1 : 0;
}
