// CPDFType3Font: recogniser, loading, copying and measuring (its Resources
// entry is typed and reached in document/CPDFType3FontResources.cpp).
#include "CPDFType3Font.h"

#include <algorithm>
#include <vector>

#include "CPDFEncoding.h"
#include "FontConvert.h"
#include "FontTyping.h"
#include "content/CPDFMatrix.h"
#include "object/CPDFName.h"
#include "object/CPDFRect.h"

using namespace fonttyping;

namespace {

// Recognises Type 3 font dictionaries, types their entries, measures text and converts between
// codes and text. IsType3 tests the shape of a dictionary, and Load then replaces parsed values by
// typed ones, which the getters hand out. GetStringWidth combines Widths, FirstChar and LastChar
// with a scaled copy of the font matrix. The four conversions use the base class when the font has
// a ToUnicode entry and otherwise work on the plain bytes.
constexpr const char* kClassName = "CPDFType3Font";
// Glyph-space thousandths of text space.
constexpr float kWidthScale = 1000.0f;

// Drops the document argument so that IsEncoding fits the test that Loaded takes.
bool AcceptsEncoding(CPDFDoc*, const CPDFDict& dict)
{
    return CPDFEncoding::IsEncoding(dict);
}

// Make step for FontMatrix. A value that is not an array, or an array the matrix cannot load,
// gives null instead of a half-filled matrix.
std::unique_ptr<CPDFObject> MatrixFromArray(CPDFDoc* doc, CPDFObject& parsed)
{
    auto* array = ObjectCast<CPDFArray>(&parsed, CPDFObject::kArray);
    auto matrix = std::make_unique<CPDFMatrix>();
    if (!array || !matrix->Load(doc, *array))
        return nullptr;
    return matrix;
}

} // namespace

CPDFType3Font::CPDFType3Font() : CPDFFont(kType3, "Type3") {}

CPDFType3Font::~CPDFType3Font() = default;

bool CPDFType3Font::IsType3(const CPDFDict& dict, CPDFDoc* doc)
{
    auto* type = GetOf<CPDFName>(dict, doc, "Type", kName);
    // Fetched without a type because two types are accepted: the name of an encoding or a
    // dictionary. The mask at the end of the test checks for both.
    const CPDFObject* encoding = Get(dict, doc, "Encoding");
    return type && type->Is("Font") && HasSubtype(dict, doc, "Type3") && GetNumber(dict, doc, "FirstChar") &&
           GetNumber(dict, doc, "LastChar") && GetOf<CPDFArray>(dict, doc, "Widths", kArray) &&
           GetOf<CPDFDict>(dict, doc, "CharProcs", kDictionary) && GetOf<CPDFArray>(dict, doc, "FontBBox", kArray) &&
           GetOf<CPDFArray>(dict, doc, "FontMatrix", kArray) && encoding && encoding->IsA(kName | kDictionary);
}

bool CPDFType3Font::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return CPDFTyping::Load(*this, doc, parsed, [&] {
        TypeNumberKey(*this, doc, "FirstChar", true);
        TypeNumberKey(*this, doc, "LastChar", true);
        CPDFTyping::TypeKey(*this, doc, "FontBBox", kArray, CPDFTyping::RectFromArray, true);
        CPDFTyping::TypeKey(*this, doc, "FontMatrix", kArray, MatrixFromArray, true);
        // Resources is the one key typed here without the required flag, as a Type 3 font may lack
        // it. CharProcs and Widths are not typed in this step.
        CPDFTyping::TypeKey(*this, doc, "Resources", kDictionary, TypeResources);
        CPDFTyping::TypeKey(*this, doc, "Encoding", kDictionary, CPDFTyping::Loaded<CPDFEncoding>(AcceptsEncoding),
                            true);
    });
}

std::unique_ptr<CPDFObject> CPDFType3Font::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return CPDFTyping::Duplicate(*this, target, source);
}

bool CPDFType3Font::GetFontMatrix(CPDFMatrix& matrix) const
{
    CPDFMatrix* fontMatrix = Get_FontMatrix();
    if (!fontMatrix)
        return false;
    // Hands out a copy, so a caller can change its matrix, as GetStringWidth does, without
    // touching the font.
    matrix = *fontMatrix;
    return true;
}

int CPDFType3Font::GetStringWidth(float* widths, const char* text, int length, float wordSpacing, float charSpacing)
{
    // Nothing to measure gives 0, while a failure inside Report gives -1, so callers can tell the
    // two apart.
    if (!widths || !text || length <= 0)
        return 0;
    return Report(GetOwner(), kClassName, "GetStringWidth", -1, [&] {
        CPDFArray* array = Get_Widths();
        if (!array)
            ThrowGetter(kClassName, "GetStringWidth", "Get_Widths");
        CPDFNumber* first = Get_FirstChar();
        if (!first)
            ThrowGetter(kClassName, "GetStringWidth", "Get_FirstChar");
        CPDFNumber* last = Get_LastChar();
        if (!last)
            ThrowGetter(kClassName, "GetStringWidth", "Get_LastChar");
        CPDFMatrix matrix;
        if (!GetFontMatrix(matrix))
            ThrowGetter(kClassName, "GetStringWidth", "GetFontMatrix");
        // Brings the result to thousandths of text space. With a font matrix of 0.001 0 0 0.001 0
        // 0, the scaled matrix is the identity and a Widths element of 500 stays 500; with 0.01 as
        // the scale it becomes 5000.
        matrix.Concat(kWidthScale, 0, 0, kWidthScale, 0, 0);
        auto* bytes = reinterpret_cast<const unsigned char*>(text);
        for (int i = 0; i < length; ++i) {
            float width = 0;
            // Taken in 64 bits because FirstChar comes from the file and a large negative value
            // would overflow an int. With FirstChar 32, byte 65 gives index 33.
            int64_t index = static_cast<int64_t>(bytes[i]) - first->GetInt();
            // The count is tested besides LastChar, since Widths may be shorter than the two
            // numbers promise. A code that fails any of the tests keeps the width 0.
            if (bytes[i] <= last->GetInt() && index >= 0 && index < array->GetCount()) {
                auto* number = ObjectCast<CPDFNumber>(array->GetObj(GetOwner(), static_cast<int>(index)), kNumberTypes);
                // An element inside the range that is not a number fails the whole call, after the
                // earlier widths have been written.
                if (!number)
                    ThrowGetter(kClassName, "GetStringWidth", "Get_Widths");
                // The width is mapped as a horizontal vector, and only its x part is kept.
                float x = number->GetReal();
                float y = 0;
                matrix.TransformVector(&x, &y);
                width = x;
            }
            // Spacing is added after the matrix, so it is not scaled by it. Codes without a width
            // go through this step too.
            widths[i] = AddSpacing(width, bytes[i], wordSpacing, charSpacing);
        }
        return length;
    });
}

CPDFRect* CPDFType3Font::Get_FontBBox(CPDFObjRef* reference) const
{
    return GetTyped<CPDFRect>(*this, GetOwner(), "FontBBox", reference);
}

CPDFMatrix* CPDFType3Font::Get_FontMatrix(CPDFObjRef* reference) const
{
    return GetTyped<CPDFMatrix>(*this, GetOwner(), "FontMatrix", reference);
}

bool CPDFType3Font::Set_FontBBox(std::unique_ptr<CPDFRect> rect, bool indirect, CPDFObjRef* reference)
{
    return Set(*this, GetOwner(), "FontBBox", std::move(rect), indirect, reference);
}

bool CPDFType3Font::Set_FontMatrix(std::unique_ptr<CPDFMatrix> matrix, bool indirect, CPDFObjRef* reference)
{
    return Set(*this, GetOwner(), "FontMatrix", std::move(matrix), indirect, reference);
}

int CPDFType3Font::ToUnicode(uint16_t* out, const char* codes, int length, int capacity)
{
    // Only the presence of ToUnicode is tested here; the base class does the mapping itself.
    if (Get_ToUnicode())
        return CPDFFont::ToUnicode(out, codes, length, capacity);
    if (!out || !codes || length <= 0 || capacity <= 0)
        return 0;
    // A last byte of an odd length has no partner and is dropped.
    return fontconvert::BigEndianToValues(out, capacity, reinterpret_cast<const uint8_t*>(codes), length);
}

int CPDFType3Font::ToHostEncoding(char* out, const char* codes, int length, int capacity)
{
    if (Get_ToUnicode())
        return CPDFFont::ToHostEncoding(out, codes, length, capacity);
    return fontconvert::CopyBytes(out, capacity, codes, length);
}

int CPDFType3Font::FromUnicode(char* out, const uint16_t* text, int count, int capacity)
{
    if (Get_ToUnicode())
        return CPDFFont::FromUnicode(out, text, count, capacity);
    if (!out || !text || count <= 0 || capacity <= 0)
        return 0;
    // Each value takes two bytes, so halving the capacity keeps whole pairs: a capacity of 5
    // allows 2 values, or 4 bytes.
    std::vector<uint8_t> bytes = fontconvert::ValuesToBigEndian(text, std::min(count, capacity / 2));
    return fontconvert::CopyBytes(out, capacity, reinterpret_cast<const char*>(bytes.data()),
                                  static_cast<int>(bytes.size()));
}

int CPDFType3Font::FromHostEncoding(char* out, const char* host, int length, int capacity)
{
    if (Get_ToUnicode())
        return CPDFFont::FromHostEncoding(out, host, length, capacity);
    // Without a map the host bytes are the codes, so this and ToHostEncoding undo each other as
    // long as the capacity suffices.
    return fontconvert::CopyBytes(out, capacity, host, length);
}
