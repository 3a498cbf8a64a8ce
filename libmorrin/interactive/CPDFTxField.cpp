// Text fields.
#include "CPDFTxField.h"

#include <cstring>

#include <vector>

#include "interactive/InteractiveTyping.h"
#include "object/CPDFString.h"

namespace {

// Loads, merges and reads text fields, and turns backslashes into yen signs in a text. LoadNode
// passes itself to LoadParent, so the node above is handled before V, DV and MaxLen of this one
// are typed, and the getters search through GetInherited. ConvertYen is no part of loading: it
// changes the text it is given in place, by UTF-16 units or by bytes, and the two byte tests let
// it step over double-byte characters.
constexpr uint16_t kBackslash = 0x5C;
constexpr uint16_t kYen = 0xA5;

// The gap from A0 to DF matters: A1 to DF are half-width katakana of one byte, so B1 stands alone.
bool IsLeadByte(unsigned char byte)
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xEF) || (byte >= 0xFA && byte <= 0xFC);
}

// 5C lies inside the first range, so a trail byte can look like a backslash: 95 5C is one
// character.
bool IsTrailByte(unsigned char byte)
{
    return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

} // namespace

CPDFTxField::CPDFTxField() : CPDFField(kTextField) {}

CPDFTxField::~CPDFTxField() = default;

bool CPDFTxField::IsTxField(const CPDFDict& dict, CPDFDoc* doc)
{
    return IsWidgetOfType(doc, dict, "Tx");
}

bool CPDFTxField::Load(CPDFDoc* doc, CPDFDict& field)
{
    return LoadNode(doc, field, 0);
}

bool CPDFTxField::LoadNode(CPDFDoc* doc, CPDFDict& node, int depth)
{
    LoadParent(doc, node, depth, LoadNode);
    if (!LoadFieldKeys(node, doc))
        return false;
    for (const char* key : {"V", "DV"})
        CPDFTyping::TypeKey(node, doc, key, kString, CPDFTyping::TextFromString);
    CPDFTyping::TypeKey(node, doc, "MaxLen", kNumber | kInteger | kReal, CPDFTyping::IntFromNumber);
    return true;
}

std::unique_ptr<CPDFObject> CPDFTxField::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return DuplicateAs<CPDFTxField>({"V", "DV", "MaxLen"}, target, source);
}

bool CPDFTxField::MergeIntoParent()
{
    CPDFDict* parent = CPDFField::MergeIntoParent() ? Get_Parent() : nullptr;
    // V and DV use a test that also accepts equal text in the parent; MaxLen uses the stricter
    // one.
    return parent && MoveUp(*parent, "V", AbsentOrSameText) && MoveUp(*parent, "DV", AbsentOrSameText) &&
           MoveUp(*parent, "MaxLen", Absent);
}

void CPDFTxField::ConvertYen(CPDFText& text)
{
    // Without a byte 0x5C no character can be a backslash.
    const char* raw = text.GetText();
    // Only a quick way out. U+5C0F also contains a byte 5C and gets past it, but the loop over
    // units leaves that character alone.
    if (text.GetLength() == 0 || !raw || !std::memchr(raw, kBackslash, static_cast<size_t>(text.GetLength())))
        return;
    if (text.IsUnicode()) {
        const uint16_t* units = text.GetUnicode();
        long length = text.GetUnicodeLength();
        if (length == 0)
            return;
        std::vector<uint16_t> converted(units, units + length);
        for (uint16_t& unit : converted) {
            if (unit == kBackslash)
                unit = kYen;
        }
        text.SetUnicode(converted.data(), length);
        return;
    }
    char* bytes = text.GetBuffer();
    long length = text.GetLength();
    for (long i = 0; i < length && bytes[i] != '\0'; ++i) {
        auto byte = static_cast<unsigned char>(bytes[i]);
        // In 95 5C 5C the first two bytes are skipped as a pair and only the last becomes A5. A
        // lead byte at the end, or before a byte that cannot follow it, counts as a single
        // character.
        if (IsLeadByte(byte) && i + 1 < length && IsTrailByte(static_cast<unsigned char>(bytes[i + 1]))) {
            ++i;
            continue;
        }
        if (byte == kBackslash)
            bytes[i] = static_cast<char>(kYen);
    }
}

CPDFObject* CPDFTxField::Get_V(CPDFObjRef* reference) const
{
    return GetInherited("V", reference);
}

CPDFObject* CPDFTxField::Get_DV(CPDFObjRef* reference) const
{
    return GetInherited("DV", reference);
}

CPDFObject* CPDFTxField::Get_MaxLen(CPDFObjRef* reference) const
{
    return GetInherited("MaxLen", reference);
}
