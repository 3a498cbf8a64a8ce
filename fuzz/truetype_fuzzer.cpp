// Fuzzes the TrueType reader: the input is read as a font file, or as a
// collection when it begins with "ttcf"; every member's parsed tables are
// read, used, written back, and the whole font is written to memory.
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "base/Load.h"
#include "base/Store.h"
#include "fontfile/TTFFile.h"
#include "fontfile/TTFFile_cmap.h"
#include "fontfile/TTFFile_glyf.h"
#include "fontfile/TTFFile_name.h"

namespace {

// Tags are four bytes long, hence the trailing space in "CFF ".
constexpr const char* kTags[] = {"head", "hhea", "maxp", "hmtx", "post", "OS/2", "loca", "glyf", "cmap", "name", "CFF "};
// Samples the 16-bit codes: 0, 97, 194 and so on up to 65475, 676 lookups per encoding instead of
// 65536.
constexpr uint32_t kCodeStep = 97;

void UseTables(TTFFile* font)
{
    for (const char* text : kTags) {
        uint32_t tag = TTFFile::TagOf(text);
        TTFFile::Table* table = font->GetTable(tag);
        if (!table)
            continue;
        if (auto* cmap = dynamic_cast<TTFFile::Table_cmap*>(table)) {
            for (auto& encoding : cmap->encodingTables) {
                uint16_t glyph = 0;
                // The counter is 32 bits wide so that it can pass 0xFFFF; a 16-bit one would wrap
                // and the loop would not end.
                for (uint32_t code = 0; code <= 0xFFFF; code += kCodeStep)
                    encoding->GetGlyphID(static_cast<uint16_t>(code), &glyph);
            }
            // The count is taken from the encodings actually held, before the offsets are updated.
            cmap->numTables = static_cast<uint16_t>(cmap->encodingTables.size());
            cmap->UpdateOffsets();
        } else if (auto* glyf = dynamic_cast<TTFFile::Table_glyf*>(table)) {
            TTFFile::Table_glyf::Glyph* glyph = nullptr;
            for (size_t i = 0; i < glyf->glyphs.size(); ++i)
                glyf->GetGlyph(static_cast<uint16_t>(i), &glyph);
        } else if (auto* name = dynamic_cast<TTFFile::Table_name*>(table)) {
            for (auto& record : name->records)
                record->GetString();
            name->UpdateOffsets();
        }
        // Runs for every table found, also those such as head or OS/2 that have no branch above.
        font->ApplyTable(tag);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    bool collection = size >= 4 && memcmp(data, "ttcf", 4) == 0;
    std::unique_ptr<TTFFile> font = collection ? std::make_unique<TTCFile>() : std::make_unique<TTFFile>();
    auto input = std::make_unique<StrLoad>();
    if (!input->Open(data, static_cast<int64_t>(size)))
        return 0;
    font->AttachLoad(input.release(), true);
    try {
        // Handlers are tried in order, so bad_alloc must come first: it leaves the function, while
        // any other exception counts as refused input and ends the run quietly.
        font->Serialize_Load();
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        return 0;
    }
    if (collection) {
        // The cast holds because the same flag chose TTCFile above.
        auto* members = static_cast<TTCFile*>(font.get());
        for (int i = 0; i < members->GetMemberCount(); ++i)
            UseTables(members->GetMember(i));
    } else {
        UseTables(font.get());
    }
    StrStore store;
    // Saving comes last, after UseTables has applied the tables.
    if (store.Open())
        font->SaveToStore(&store, nullptr);
    return 0;
}
