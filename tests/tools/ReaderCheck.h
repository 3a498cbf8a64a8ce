// The reader check's walk over an opened document: every object that any
// revision lists as in use is loaded. Shared by pdfcheck and the open fuzzer;
// the per-file loop of the check tools (pdfcheck, xrefcheck).
#pragma once

#include <climits>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "pdfdoc/CPDFDoc.h"
#include "file/CPDFObjStream.h"

namespace readercheck {

using Entry = CPDFXRef::CPDFXRefEntry;

// "Class::Method: message" of an error record.
inline std::string Describe(const ErrorRecord& error)
{
    return std::string(error.className.GetText()) + "::" + error.methodName.GetText() + ": " +
           error.message.GetText();
}

// The in-use entries of a section with their object numbers.
inline std::vector<std::pair<int32_t, Entry>> InUseEntries(const CPDFXRef& xref)
{
    std::vector<std::pair<int32_t, Entry>> entries;
    xref.ForEachEntry([&entries](int32_t objNum, const Entry& entry) {
        if (entry.inUse)
            entries.emplace_back(objNum, entry);
    });
    return entries;
}

// Reads the version of the object that an older revision lists, when a
// newer one holds another (GetObj serves only the newest).
inline bool LoadOwnVersion(CPDFDoc& doc, const CPDFObjRef& reference, const Entry& entry)
{
    if (entry.kind != Entry::kCompressed)
        return doc.LoadObj(reference, entry.position) != nullptr;
    auto* stream = dynamic_cast<CPDFObjStream*>(doc.GetObj(CPDFObjRef(entry.objNum, 0)));
    if (!stream || entry.position < 0 || entry.position > INT_MAX)
        return false;
    return stream->GetObj(static_cast<int>(entry.position)) != nullptr;
}

// Loads every object that the revision's section lists as in use; the
// message of the first that fails, empty when all load.
inline std::string LoadRevision(CPDFDoc& doc, int revision)
{
    for (const auto& [objNum, entry] : InUseEntries(*doc.GetXRefAt(revision))) {
        CPDFObjRef reference(objNum, entry.genNum);
        bool loaded = doc.GetObj(reference) != nullptr;
        if (loaded && !doc.GetBodyAt(revision)->GetObj(reference))
            loaded = LoadOwnVersion(doc, reference, entry);
        if (loaded)
            continue;
        if (doc.GetError().code != 0)
            return Describe(doc.GetError());
        return "object " + std::to_string(objNum) + " " + std::to_string(entry.genNum) + " not found";
    }
    return "";
}

// Every object of every revision; the message of the first failure, empty when all load.
inline std::string LoadEveryObject(CPDFDoc& doc)
{
    for (int revision = 0; revision < doc.GetRevisionCount(); ++revision) {
        std::string message = LoadRevision(doc, revision);
        if (!message.empty())
            return message;
    }
    return "";
}

// The main of a check tool: check(path) gives the message of each file given, empty
// when it passes; prints "ok FILE" or "error FILE: message" and returns 0 when all
// passed, 1 when any failed, 2 without files.
template <class Check>
int CheckFiles(int argc, char** argv, const char* tool, Check check)
{
    if (argc < 2) {
        fprintf(stderr, "usage: %s FILE...\n", tool);
        return 2;
    }
    int failed = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string message = check(argv[i]);
        if (message.empty()) {
            printf("ok %s\n", argv[i]);
        } else {
            printf("error %s: %s\n", argv[i], message.c_str());
            ++failed;
        }
    }
    return failed == 0 ? 0 : 1;
}

} // namespace readercheck
