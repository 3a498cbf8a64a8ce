// Helpers of the file-structure tests: a document whose sections are read
// here step by step as opening a file does, and PDF files written byte by byte.
#pragma once

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "base/Load.h"
#include "base/PSLoadFacade.h"
#include "pdfdoc/CPDFDoc.h"
#include "file/CPDFXRefStream.h"

namespace filetest {

// Reads the header, the chain of sections (classic tables and cross-reference
// streams) and the XRefStm streams of hybrid files, and nothing else: no
// fresh revision, no decryption.
class HandOpenedDoc : public CPDFDoc
{
public:
    // Throws CPDFException.
    void ReadFile(const std::string& path)
    {
        auto input = std::make_unique<FileLoad>();
        if (!input->Open(path.c_str(), -1, 0))
            throw CPDFException("HandOpenedDoc", "ReadFile", kSystemError);
        SetInput(std::move(input));
        SetHeader(std::make_unique<CPDFHeader>());
        GetHeader()->Serialize_Load(this, *GetInput());
        SetHasXRef(true);
        int64_t offset = FirstSectionOffset();
        // A few sections are enough for the fixtures, and end a Prev loop.
        for (int i = 0; i < 16 && offset >= 0; ++i)
            offset = ReadSection(offset);
        for (int i = 0; i < GetRevisionCount(); ++i)
            ReadXRefStm(i);
    }

private:
    int64_t FirstSectionOffset()
    {
        int64_t at = FindStartXRef();
        Load& in = *GetInput();
        long offset = -1;
        if (at < 0 || in.Seek(at + 9) != 0 || !(in >> offset).GetCount())
            throw CPDFException("HandOpenedDoc", "ReadFile", kInvalidFormat, "startxref");
        return offset;
    }

    // Reads the section at offset; returns the offset of the previous one, -1 without.
    int64_t ReadSection(int64_t offset)
    {
        Load& in = *GetInput();
        char token[PSLoadFacade::kTokenSize] = "";
        PSLoadFacade facade(&in);
        if (in.Seek(GetHeaderOffset() + offset) != 0 || !facade.GetToken(token))
            throw CPDFException("HandOpenedDoc", "ReadFile", kInvalidFormat, "section");
        auto body = std::make_unique<CPDFBody>();
        body->SetDocument(this);
        auto xref = std::make_unique<CPDFXRef>();
        xref->SetDocument(this);
        auto trailer = std::make_unique<CPDFTrailer>();
        trailer->SetDocument(this);
        if (strcmp(token, "xref") == 0) {
            in.Seek(GetHeaderOffset() + offset);
            xref->Serialize_Load(this, in);
            trailer->Serialize_Load(this, in);
        } else {
            CPDFDict dict;
            CPDFXRefStream::ReadSection(this, LoadObjAt(offset), *xref, &dict);
            if (!trailer->Create(this, dict))
                throw CPDFException("HandOpenedDoc", "ReadFile", kInternalError, "CPDFTrailer::Create()");
            trailer->SetStartXRef(offset);
        }
        body->SetCount(xref->GetCount());
        CPDFTrailer* added = trailer.get();
        AppendRevision(std::move(body), std::move(xref), std::move(trailer));
        if (!added->Realize(this))
            throw CPDFException("HandOpenedDoc", "ReadFile", kInternalError, "CPDFTrailer::Realize()");
        CPDFNumber* prev = added->Get_Prev();
        return prev ? prev->GetInt() : -1;
    }

    void ReadXRefStm(int revision)
    {
        CPDFTrailer* trailer = GetTrailerAt(revision);
        CPDFNumber* offset = trailer->Get_XRefStm();
        if (!offset)
            return;
        CPDFXRef& xref = *GetXRefAt(revision);
        CPDFXRefStream::ReadSection(this, LoadObjAt(offset->GetInt()), xref, nullptr);
        if (xref.GetCount() > GetBodyAt(revision)->GetCount())
            GetBodyAt(revision)->SetCount(xref.GetCount());
        trailer->GetDict().RemoveObj(nullptr, "XRefStm");
    }
};

// A PDF file put together in memory: objects are framed at known offsets.
class PDFWriter
{
public:
    PDFWriter() : text_("%PDF-1.5\n") {}

    void Add(int number, const std::string& body)
    {
        offsets_[number] = static_cast<int64_t>(text_.size());
        text_ += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
    }
    static std::string Stream(const std::string& dict, const std::string& data)
    {
        return "<<" + dict + " /Length " + std::to_string(data.size()) + ">>\nstream\n" + data + "\nendstream";
    }
    int64_t OffsetOf(int number) const { return offsets_.at(number); }
    int64_t Size() const { return static_cast<int64_t>(text_.size()); }
    // Ends the file with startxref naming offset.
    std::string Finish(int64_t xrefOffset) const
    {
        return text_ + "startxref\n" + std::to_string(xrefOffset) + "\n%%EOF\n";
    }

private:
    std::string text_;
    std::map<int, int64_t> offsets_;
};

// Writes text to a new file under the test's temporary folder; returns its path.
inline std::string WriteTempFile(const std::string& name, const std::string& text)
{
    std::filesystem::path path = std::filesystem::temp_directory_path() / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
}

} // namespace filetest
