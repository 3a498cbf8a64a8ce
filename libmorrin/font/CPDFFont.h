// CPDFFont: the base of every font resource (the font dictionary itself),
// with the common entries, text measuring and the font factory; the parsed
// ToUnicode CMap and the text conversions: CPDFFontConvert.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "content/CPDFResource.h"
#include "object/CPDFDict.h"

class CMapFile;
class CPDFArray;
class FontEncoding;
class CPDFFontDesc;
class CPDFMatrix;
class CPDFName;
class CPDFNumber;
class CPDFStream;
class TempString;

class CPDFFont : public CPDFResource, public CPDFDict
{
public:
    // The font kind code of each class.
    enum FontKind : int32_t {
        kType1 = 1,
        kTrueType = 2,
        kMMType1 = 4,
        kType3 = 8,
        kType0 = 16,
        kCIDFont = 32,
    };

    ~CPDFFont() override;

    int32_t GetFontKind() const { return fontKind_; }
    const char* GetSubtypeText() const { return subtypeText_; }

    using CPDFResource::GetCategory;
    CPDFObject* GetObject() override { return this; }
    const CPDFObject* GetObject() const override { return this; }
    // A copy of the font's own class in target (a dictionary met as a plain value copies the same way).
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override = 0;

    // ---- the factory

    // The typed font of a parsed font dictionary (the first class whose
    // recogniser accepts it, loaded); null when none accepts it or the load
    // fails, the dictionary then keeping all its entries.
    static std::unique_ptr<CPDFFont> LoadFont(CPDFDoc* doc, CPDFDict& parsed);
    // A Type 1 font of AFM metrics, else a composite font of CID-keyed
    // metrics; null (document error filled) when neither can be made.
    static std::unique_ptr<CPDFFont> CreateAFMFont(CPDFDoc* doc, const CPDFName& fontName, const CPDFName& encodingName);
    // A simple TrueType font of an installed font, else a composite font with
    // a CIDFontType2 descendant; null (document error filled) when neither.
    static std::unique_ptr<CPDFFont> CreateTrueTypeFont(CPDFDoc* doc, const CPDFName& fontName,
                                                        const CPDFName& encodingName);

    // Type is the name Font and BaseFont a name.
    static bool IsFont(const CPDFDict& dict, CPDFDoc* doc);
    // Binds doc and writes Type Font and BaseFont.
    bool Create(CPDFDoc* doc, const char* baseFont);

    // ---- what every class answers

    virtual bool CreateWidths() { return false; }
    // The descriptor has FontFile, FontFile2 or FontFile3.
    virtual bool IsEmbedded() const;
    // BaseFont starts with six capitals and "+".
    virtual bool IsSubset() const;
    // [0.001 0 0 0.001 0 0].
    virtual bool GetFontMatrix(CPDFMatrix& matrix) const;
    virtual CPDFFontDesc* GetFontDescriptor(CPDFObjRef* reference = nullptr) const;
    // Sum of the first count widths in index order.
    virtual float SumWidths(const float* widths, int count) const;
    // The width of text in thousandths of text space; 0 when it cannot be measured.
    virtual float GetTextWidth(const char* text, int length, float wordSpacing, float charSpacing);
    // One width per character code into widths; the number written, or -1
    // (document error filled) when the font lacks what it needs.
    virtual int GetStringWidth(float* widths, const char* text, int length, float wordSpacing, float charSpacing);

    // The name of the encoding in force ("StandardEncoding" when none is named).
    void GetEncodingName(TempString& name) const;

    // ---- text conversions (CPDFFontConvert.cpp)
    //
    // Each writes at most capacity units (16-bit values for UTF-16 output,
    // else bytes) and returns the units written, or -1 (document error
    // filled). UTF-16 travels as counted values in host byte order, host
    // text as Shift-JIS bytes.

    virtual int ToUnicode(uint16_t* out, const char* codes, int length, int capacity);
    virtual int ToHostEncoding(char* out, const char* codes, int length, int capacity);
    virtual int FromUnicode(char* out, const uint16_t* text, int count, int capacity);
    virtual int FromHostEncoding(char* out, const char* host, int length, int capacity);

    // The parsed ToUnicode CMap, built once; null without ToUnicode or when it
    // does not parse (then an empty CMap on every later call).
    CMapFile* GetToUnicode();

    // ---- entries

    bool Set_Type();
    bool Set_Subtype(const char* subtype);
    CPDFName* Get_BaseFont(CPDFObjRef* reference = nullptr) const;
    bool Set_BaseFont(const char* name);
    CPDFObject* Get_Encoding(CPDFObjRef* reference = nullptr) const;
    bool Set_Encoding(const char* name);
    bool Set_EncodingRef(std::unique_ptr<CPDFObject> encoding, bool indirect, CPDFObjRef* reference);
    bool Set_EncodingRef(const CPDFObjRef& reference);
    CPDFStream* Get_ToUnicode() const;
    CPDFNumber* Get_FirstChar(CPDFObjRef* reference = nullptr) const;
    bool Set_FirstChar(int32_t value, bool indirect = false, CPDFObjRef* reference = nullptr);
    CPDFNumber* Get_LastChar(CPDFObjRef* reference = nullptr) const;
    bool Set_LastChar(int32_t value, bool indirect = false, CPDFObjRef* reference = nullptr);
    CPDFArray* Get_Widths(CPDFObjRef* reference = nullptr) const;
    // Registers the array as a new indirect object.
    bool Set_Widths(std::unique_ptr<CPDFArray> widths, CPDFObjRef* reference = nullptr);
    CPDFFontDesc* Get_FontDescriptor(CPDFObjRef* reference = nullptr) const;
    bool Set_FontDescriptor(std::unique_ptr<CPDFFontDesc> desc, bool indirect, CPDFObjRef* reference = nullptr);
    // Registers the stream as a new indirect object.
    bool Set_ToUnicode(std::unique_ptr<CPDFStream> stream);

protected:
    CPDFFont(int32_t fontKind, const char* subtypeText);

    // The Load steps of the simple fonts: FirstChar, LastChar and Widths
    // numbers, an Encoding dictionary and a FontDescriptor typed; with
    // required, a missing FirstChar, LastChar, Widths or FontDescriptor fails.
    void TypeSimpleFontKeys(CPDFDoc* doc, bool required);

    // The widths of the bytes from a Widths array over FirstChar..LastChar,
    // missingWidth outside it, plus the spacings; throws the getter's record
    // (class className, method "GetStringWidth") when an entry is missing.
    int WidthsFromArray(const char* className, float* widths, const unsigned char* text, int length,
                        float missingWidth, float wordSpacing, float charSpacing) const;

    // A CMap of the stream's decoded data, kept in slot; on failure slot
    // holds an empty CMap and a record (class "CPDFFont" or className,
    // method, code 5, failMessage) is thrown.
    CMapFile* ParseCMapStream(const CPDFStream& stream, std::unique_ptr<CMapFile>& slot, bool skipHeader,
                              const char* className, const char* method, const char* failMessage);

private:
    // The base encoding and the differences map of the Encoding in force
    // (differences null without an Encoding dictionary with Differences).
    void FindEncodings(const char* method, FontEncoding** base, FontEncoding** differences);

    int32_t fontKind_;
    const char* subtypeText_;
    std::unique_ptr<CMapFile> toUnicode_;
};

// At least 8 bytes, six capitals A to Z and then "+".
bool IsSubsetFontName(const char* name, size_t length);
// FirstChar and LastChar numbers, Widths an array and FontDescriptor a dictionary.
bool HasSimpleFontKeys(const CPDFDict& dict, CPDFDoc* doc);
// Subtype, resolved through doc, is the name subtype.
bool HasSubtype(const CPDFDict& dict, CPDFDoc* doc, const char* subtype);
// The width of one simple-font byte with its spacings.
float AddSpacing(float width, unsigned char code, float wordSpacing, float charSpacing);
