// CPDFFontEmbedder: the ToUnicode CMap stream written from the glyph map.
#include "CPDFFontEmbedder.h"

#include <cstdio>
#include <string>

#include "CPDFFont.h"
#include "FontTyping.h"
#include "base/Store.h"
#include "object/CPDFName.h"
#include "object/CPDFStream.h"
#include "object/CPDFString.h"

using namespace fonttyping;

namespace {

// Builds the ToUnicode CMap that lets a reader turn glyph indices back into character codes.
// CreateToUnicode drops the font's old entry, writes the CMap program as text from the glyph map
// and the registry, ordering, supplement and name fields, then stores it as an indirect stream.
// The small helpers turn codes into hex and objects into PDF syntax, so strings and names are
// written by the object classes themselves.
constexpr const char* kLineEnd = "\r\n";
// "%04x" of a 16-bit value and its zero byte.
constexpr size_t kHexSize = 8;

std::string Hex4(uint16_t value)
{
    // Four digits and the zero byte need five of the eight bytes, so no 16-bit value is cut: 0x41
    // gives "0041".
    char text[kHexSize];
    std::snprintf(text, sizeof text, "%04x", value);
    return text;
}

// The object as PDF syntax.
std::string Serialized(const CPDFObject& object)
{
    StrStore store;
    if (!store.Open())
        CPDFTyping::ThrowEmpty();
    object.Serialize(store);
    const char* bytes = store.GetBuffer();
    // The length comes from the store, so zero bytes inside the data survive; a null buffer gives
    // an empty string.
    return bytes ? std::string(bytes, static_cast<size_t>(store.GetSize())) : std::string();
}

} // namespace

void CPDFFontEmbedder::CreateToUnicode()
{
    // The old entry goes even when no new one follows, so an empty glyph map leaves the font
    // without ToUnicode.
    font_->RemoveObj(doc_, "ToUnicode");
    if (glyphMap_.empty())
        return;
    std::string text = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CIDSystemInfo <<";
    text += kLineEnd;
    text += "/Registry " + Serialized(*CPDFString::CreateFromText(toUnicodeRegistry_.GetText())) + " /Ordering " +
            Serialized(*CPDFString::CreateFromText(toUnicodeOrdering_.GetText())) + " /Supplement " +
            std::to_string(toUnicodeSupplement_) + " >> def" + kLineEnd;
    text += "/CMapName " + Serialized(CPDFName(toUnicodeName_.GetText())) + " def" + kLineEnd;
    text += std::string("/CMapType 2 def") + kLineEnd;
    // The ends of the ascending map bound the codespace: glyphs 3, 9 and 36 give <0003> <0024>.
    // The map must not be empty here.
    text += "1 begincodespacerange <" + Hex4(glyphMap_.begin()->first) + "> <" + Hex4(glyphMap_.rbegin()->first) +
            "> endcodespacerange" + kLineEnd;
    text += std::to_string(glyphMap_.size()) + " beginbfchar" + kLineEnd;
    for (const auto& [glyph, code] : glyphMap_)
        text += "<" + Hex4(glyph) + "> <" + Hex4(code) + ">" + kLineEnd;
    text += std::string("endbfchar") + kLineEnd;
    text += std::string("endcmap CMapName currentdict /CMap defineresource pop end end") + kLineEnd;
    auto stream = std::make_unique<CPDFStream>();
    // Set takes the stream over, so this plain pointer is what fills it afterwards.
    CPDFStream* kept = stream.get();
    CPDFObjRef reference;
    if (!stream->SetDoc(doc_) || !Set(*font_, doc_, "ToUnicode", std::move(stream), true, &reference) ||
        !kept->SetData(text.data(), static_cast<long>(text.size())))
        CPDFTyping::ThrowEmpty();
}
