// Helpers of the file-structure and registry tests: small PDF files written
// byte by byte with their offsets, and a document read from such bytes.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "base/Load.h"
#include "base/PSLoadFacade.h"
#include "base/Store.h"
#include "pdfdoc/CPDFDoc.h"
#include "file/CPDFFileStruct.h"

namespace structtest {

// A memory input over a copy of bytes.
inline std::unique_ptr<StrLoad> InputOf(const std::string& bytes)
{
    auto block = std::make_unique<unsigned char[]>(bytes.size() + 1);
    memcpy(block.get(), bytes.data(), bytes.size());
    auto in = std::make_unique<StrLoad>();
    in->OpenOwned(std::move(block), static_cast<int64_t>(bytes.size()));
    return in;
}

inline std::string Written(StrStore& out)
{
    return std::string(out.GetBuffer(), static_cast<size_t>(out.GetSize()));
}

struct XRefLine
{
    int64_t position;
    int genNum;
    bool inUse;
};

// Builds a file: a header (behind prefix), objects, and classic sections with
// the offsets the objects really have, all relative to the header's "%".
class FileBuilder
{
public:
    explicit FileBuilder(const std::string& prefix = "", const char* header = "%PDF-1.4")
        : bytes_(prefix + header + "\n%\xE2\xE3\xCF\xD3\n"), headerOffset_(static_cast<int64_t>(prefix.size()))
    {
    }

    int64_t Offset() const { return static_cast<int64_t>(bytes_.size()) - headerOffset_; }
    const std::string& Bytes() const { return bytes_; }

    // Appends "num gen obj", body, "endobj"; returns the frame's offset.
    int64_t Object(int num, int genNum, const std::string& body)
    {
        int64_t offset = Offset();
        bytes_ += std::to_string(num) + " " + std::to_string(genNum) + " obj\n" + body + "\nendobj\n";
        offsets_[num] = offset;
        return offset;
    }
    int64_t OffsetOf(int num) const { return offsets_.at(num); }
    void Append(const std::string& text) { bytes_ += text; }

    // Appends a table (one subsection per run of numbers, object 0 first with
    // firstFree), the trailer with trailerEntries, startxref and %%EOF; returns
    // the table's offset.
    int64_t Section(const std::map<int, XRefLine>& lines, int firstFree, const std::string& trailerEntries)
    {
        int64_t offset = Offset();
        std::map<int, XRefLine> all = lines;
        all[0] = {firstFree, 65535, false};
        bytes_ += "xref\n";
        for (auto it = all.begin(); it != all.end();) {
            auto end = it;
            int count = 0;
            while (end != all.end() && end->first == it->first + count) {
                ++end;
                ++count;
            }
            bytes_ += std::to_string(it->first) + " " + std::to_string(count) + "\n";
            for (; it != end; ++it) {
                char line[32];
                snprintf(line, sizeof line, "%010lld %05d %c\r\n", static_cast<long long>(it->second.position),
                         it->second.genNum, it->second.inUse ? 'n' : 'f');
                bytes_ += line;
            }
        }
        bytes_ += "trailer\n<< " + trailerEntries + " >>\nstartxref\n" + std::to_string(offset) + "\n%%EOF\n";
        return offset;
    }

private:
    std::string bytes_;
    int64_t headerOffset_;
    std::map<int, int64_t> offsets_;
};

// A document read from bytes the way opening reads a chain of classic
// sections, with the fresh revision on top.
class BytesDoc : public CPDFDoc
{
public:
    // Fails the test (and returns false) when any step fails.
    bool Read(const std::string& bytes)
    {
        SetInput(InputOf(bytes));
        Load& in = *GetInput();
        try {
            SetHeader(std::make_unique<CPDFHeader>());
            GetHeader()->Serialize_Load(this, in);
            SetHasXRef(true);
            int64_t startXRef = FindStartXRef();
            char token[PSLoadFacade::kTokenSize];
            if (startXRef < 0 || in.Seek(startXRef + 9) != 0 || !PSLoadFacade(&in).GetToken(token))
                return Fail("no startxref");
            for (int64_t offset = atoll(token); offset >= 0;) {
                if (in.Seek(GetHeaderOffset() + offset) != 0 || GetRevisionCount() > 16)
                    return Fail("bad section offset");
                auto body = std::make_unique<CPDFBody>();
                auto xref = std::make_unique<CPDFXRef>();
                auto trailer = std::make_unique<CPDFTrailer>();
                xref->Serialize_Load(this, in);
                trailer->Serialize_Load(this, in);
                body->SetDocument(this);
                body->SetCount(xref->GetCount());
                CPDFNumber* prev = trailer->Get_Prev();
                offset = prev ? prev->GetInt() : -1;
                AppendRevision(std::move(body), std::move(xref), std::move(trailer));
            }
            for (int i = 0; i < GetRevisionCount(); ++i) {
                if (!GetTrailerAt(i)->Realize(this))
                    return Fail("Realize");
            }
            SetWrittenObjs(std::make_unique<CPDFXRef>());
            GetWrittenObjs()->Create(this, nullptr, 0);
            CPDFNumber* size = GetTrailer()->Get_Size();
            auto body = std::make_unique<CPDFBody>();
            auto xref = std::make_unique<CPDFXRef>();
            auto trailer = std::make_unique<CPDFTrailer>();
            if (!size || !xref->Create(this, GetXRef(), size->GetInt() - 1) || !trailer->Create(this, GetTrailer()))
                return Fail("fresh revision");
            body->SetDocument(this);
            body->SetCount(xref->GetCount());
            PushCurrentRevision(std::move(body), std::move(xref), std::move(trailer));
            return true;
        } catch (const CPDFException& error) {
            return Fail(error.message.GetText());
        }
    }

private:
    static bool Fail(const char* what)
    {
        ADD_FAILURE() << "reading the test file failed: " << what;
        return false;
    }
};

// The lines of "qpdf --show-xref" as the document's sections give them: the
// newest entry of every number, a free entry hiding older ones.
inline std::string OurXRef(const CPDFDoc& doc)
{
    using Entry = CPDFXRef::CPDFXRefEntry;
    std::map<int32_t, std::string> lines;
    for (int revision = doc.GetRevisionCount() - 1; revision >= 0; --revision) {
        doc.GetXRefAt(revision)->ForEachEntry([&lines](int32_t number, const Entry& entry) {
            if (!entry.inUse) {
                lines.erase(number);
                return;
            }
            std::string line = std::to_string(number) + "/" + std::to_string(entry.genNum) + ": ";
            if (entry.kind == Entry::kCompressed)
                line += "compressed; stream = " + std::to_string(entry.objNum) +
                        ", index = " + std::to_string(entry.position);
            else
                line += "uncompressed; offset = " + std::to_string(entry.position);
            lines[number] = line;
        });
    }
    std::string text;
    for (const auto& line : lines)
        text += line.second + "\n";
    return text;
}

} // namespace structtest
