// CPDFType3Font: the Type 3 font resource, typed with its own resources, kept
// with its glyph procedures as read, copied and measured through its matrix.
#pragma once

#include <memory>

#include "CPDFFont.h"

class CPDFMatrix;
class CPDFRect;
class CPDFResDict;

class CPDFType3Font : public CPDFFont
{
public:
    CPDFType3Font();
    ~CPDFType3Font() override;

    // Type Font (no BaseFont needed), Subtype Type3, FirstChar and LastChar
    // numbers, Widths an array, CharProcs a dictionary, FontBBox and
    // FontMatrix arrays, Encoding a name or a dictionary.
    static bool IsType3(const CPDFDict& dict, CPDFDoc* doc);
    // Takes over a parsed dictionary and types FirstChar, LastChar, FontBBox,
    // FontMatrix, Resources and Encoding; false (parsed keeps its entries)
    // when a required entry is missing or a typed value cannot be loaded.
    bool Load(CPDFDoc* doc, CPDFDict& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
    const char* GetPrefix() const override { return "T"; }

    // A copy of FontMatrix; false without one.
    bool GetFontMatrix(CPDFMatrix& matrix) const override;
    // Each Widths element mapped through the font matrix (scaled by 1000);
    // 0 outside FirstChar..LastChar.
    int GetStringWidth(float* widths, const char* text, int length, float wordSpacing, float charSpacing) override;

    // With ToUnicode the conversions of every font; without, codes pair into
    // 16-bit values (high byte first) and host text is copied.
    int ToUnicode(uint16_t* out, const char* codes, int length, int capacity) override;
    int ToHostEncoding(char* out, const char* codes, int length, int capacity) override;
    int FromUnicode(char* out, const uint16_t* text, int count, int capacity) override;
    int FromHostEncoding(char* out, const char* host, int length, int capacity) override;

    CPDFRect* Get_FontBBox(CPDFObjRef* reference = nullptr) const;
    CPDFMatrix* Get_FontMatrix(CPDFObjRef* reference = nullptr) const;
    CPDFResDict* Get_Resources(CPDFObjRef* reference = nullptr) const;
    bool Set_FontBBox(std::unique_ptr<CPDFRect> rect, bool indirect = false, CPDFObjRef* reference = nullptr);
    bool Set_FontMatrix(std::unique_ptr<CPDFMatrix> matrix, bool indirect = false, CPDFObjRef* reference = nullptr);
    bool Set_Resources(std::unique_ptr<CPDFResDict> resources, bool indirect = false, CPDFObjRef* reference = nullptr);

private:
    // The make step of Resources: a dictionary becomes a CPDFResDict. This,
    // Get_Resources and Set_Resources are defined in
    // document/CPDFType3FontResources.cpp, the layer of resource dictionaries.
    static std::unique_ptr<CPDFObject> TypeResources(CPDFDoc* doc, CPDFObject& parsed);
};
