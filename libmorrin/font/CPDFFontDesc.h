// CPDFFontDesc: the typed FontDescriptor dictionary, made from built-in
// descriptors or AFM metrics, or typed from a file.
#pragma once

#include <memory>

#include "object/CPDFDocStruct.h"
#include "object/CPDFDict.h"

class AFMFile;
class CPDFFontFile;
class CPDFName;
class CPDFNumber;
class CPDFRect;
class CPDFString;
class FontDesc;
class TTFInfo;

class CPDFFontDesc : public CPDFDataStruct, public CPDFDict
{
public:
    static constexpr int kStructId = 17;

    // Flag bits of a descriptor.
    enum Flags : int32_t {
        kFixedPitch = 1,
        kSerif = 2,
        kSymbolic = 4,
        kScript = 8,
        kNonsymbolic = 32,
        kItalic = 64,
    };

    CPDFFontDesc();
    ~CPDFFontDesc() override;

    // Type FontDescriptor; Ascent, CapHeight, Descent, Flags, ItalicAngle and
    // StemV numbers as read; FontBBox an array; FontName a name.
    static bool IsFontDescriptor(const CPDFDict& dict, CPDFDoc* doc);

    // Writes Type and the eight required entries (numbers as integer objects).
    bool Create(CPDFDoc* doc, const CPDFNumber& ascent, const CPDFNumber& capHeight, const CPDFNumber& descent,
                const CPDFNumber& flags, const CPDFRect& fontBBox, const CPDFName& fontName,
                const CPDFNumber& italicAngle, const CPDFNumber& stemV);
    // A new descriptor of built-in values; null on failure.
    static std::unique_ptr<CPDFFontDesc> CreateFromFontDesc(CPDFDoc* doc, const FontDesc* desc);
    // The built-in descriptor of the name when there is one, else one from the metrics; null on failure.
    static std::unique_ptr<CPDFFontDesc> CreateFromAFM(CPDFDoc* doc, const CPDFName& fontName, const AFMFile* afm);
    // The built-in descriptor of the name when there is one, else one from the
    // TrueType information scaled to 1000 units; null on failure.
    static std::unique_ptr<CPDFFontDesc> CreateFromTTFInfo(CPDFDoc* doc, const CPDFName& fontName,
                                                           const TTFInfo* info);

    // Takes over a parsed descriptor and types its numbers, FontBBox, font
    // files and FD. False (parsed keeps its entries) when a required entry is
    // missing or a typed value cannot be loaded.
    bool Load(CPDFDoc* doc, CPDFDict& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;

    CPDFNumber* Get_Ascent(CPDFObjRef* reference = nullptr) const { return Number("Ascent", reference); }
    CPDFNumber* Get_CapHeight(CPDFObjRef* reference = nullptr) const { return Number("CapHeight", reference); }
    CPDFNumber* Get_Descent(CPDFObjRef* reference = nullptr) const { return Number("Descent", reference); }
    CPDFNumber* Get_Flags(CPDFObjRef* reference = nullptr) const { return Number("Flags", reference); }
    CPDFNumber* Get_ItalicAngle(CPDFObjRef* reference = nullptr) const { return Number("ItalicAngle", reference); }
    CPDFNumber* Get_StemV(CPDFObjRef* reference = nullptr) const { return Number("StemV", reference); }
    CPDFNumber* Get_AvgWidth(CPDFObjRef* reference = nullptr) const { return Number("AvgWidth", reference); }
    CPDFNumber* Get_Leading(CPDFObjRef* reference = nullptr) const { return Number("Leading", reference); }
    CPDFNumber* Get_MaxWidth(CPDFObjRef* reference = nullptr) const { return Number("MaxWidth", reference); }
    CPDFNumber* Get_MissingWidth(CPDFObjRef* reference = nullptr) const { return Number("MissingWidth", reference); }
    CPDFNumber* Get_StemH(CPDFObjRef* reference = nullptr) const { return Number("StemH", reference); }
    CPDFNumber* Get_XHeight(CPDFObjRef* reference = nullptr) const { return Number("XHeight", reference); }
    CPDFRect* Get_FontBBox(CPDFObjRef* reference = nullptr) const;
    CPDFName* Get_FontName() const;
    CPDFFontFile* Get_FontFile(CPDFObjRef* reference = nullptr) const { return FontFile("FontFile", reference); }
    CPDFFontFile* Get_FontFile2(CPDFObjRef* reference = nullptr) const { return FontFile("FontFile2", reference); }
    CPDFFontFile* Get_FontFile3(CPDFObjRef* reference = nullptr) const { return FontFile("FontFile3", reference); }
    CPDFDict* Get_FD() const;

    bool Set_Type();
    // Full setters: registered as an indirect object when asked (under a valid reference, or a new number).
    bool Set_Ascent(std::unique_ptr<CPDFNumber> v, bool ind = false, CPDFObjRef* r = nullptr) { return Put("Ascent", std::move(v), ind, r); }
    bool Set_CapHeight(std::unique_ptr<CPDFNumber> v, bool ind = false, CPDFObjRef* r = nullptr) { return Put("CapHeight", std::move(v), ind, r); }
    bool Set_Descent(std::unique_ptr<CPDFNumber> v, bool ind = false, CPDFObjRef* r = nullptr) { return Put("Descent", std::move(v), ind, r); }
    bool Set_Flags(std::unique_ptr<CPDFNumber> v, bool ind = false, CPDFObjRef* r = nullptr) { return Put("Flags", std::move(v), ind, r); }
    bool Set_ItalicAngle(std::unique_ptr<CPDFNumber> v, bool ind = false, CPDFObjRef* r = nullptr) { return Put("ItalicAngle", std::move(v), ind, r); }
    bool Set_StemV(std::unique_ptr<CPDFNumber> v, bool ind = false, CPDFObjRef* r = nullptr) { return Put("StemV", std::move(v), ind, r); }
    bool Set_AvgWidth(std::unique_ptr<CPDFNumber> v, bool ind = false, CPDFObjRef* r = nullptr) { return Put("AvgWidth", std::move(v), ind, r); }
    bool Set_Leading(std::unique_ptr<CPDFNumber> v, bool ind = false, CPDFObjRef* r = nullptr) { return Put("Leading", std::move(v), ind, r); }
    bool Set_MaxWidth(std::unique_ptr<CPDFNumber> v, bool ind = false, CPDFObjRef* r = nullptr) { return Put("MaxWidth", std::move(v), ind, r); }
    bool Set_MissingWidth(std::unique_ptr<CPDFNumber> v, bool ind = false, CPDFObjRef* r = nullptr) { return Put("MissingWidth", std::move(v), ind, r); }
    bool Set_StemH(std::unique_ptr<CPDFNumber> v, bool ind = false, CPDFObjRef* r = nullptr) { return Put("StemH", std::move(v), ind, r); }
    bool Set_XHeight(std::unique_ptr<CPDFNumber> v, bool ind = false, CPDFObjRef* r = nullptr) { return Put("XHeight", std::move(v), ind, r); }
    bool Set_FontBBox(std::unique_ptr<CPDFRect> v, bool ind = false, CPDFObjRef* r = nullptr);
    bool Set_FontFile(std::unique_ptr<CPDFFontFile> v, bool ind = false, CPDFObjRef* r = nullptr);
    bool Set_FontFile2(std::unique_ptr<CPDFFontFile> v, bool ind = false, CPDFObjRef* r = nullptr);
    bool Set_FontFile3(std::unique_ptr<CPDFFontFile> v, bool ind = false, CPDFObjRef* r = nullptr);
    // Direct setters.
    bool Set_FontName(std::unique_ptr<CPDFName> value);
    bool Set_CharSet(std::unique_ptr<CPDFString> value);
    bool Set_Style(std::unique_ptr<CPDFDict> value);
    bool Set_Language(std::unique_ptr<CPDFName> value);

private:
    CPDFNumber* Number(const char* key, CPDFObjRef* reference) const;
    bool Put(const char* key, std::unique_ptr<CPDFObject> value, bool indirect, CPDFObjRef* reference);
    CPDFFontFile* FontFile(const char* key, CPDFObjRef* reference) const;
};
