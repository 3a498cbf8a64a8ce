// fontcheck: the font check. Opens a font file or collection with the library,
// prints each member's tables ("member N", then per table its tag, checksum,
// offset, length, the checksum of its bytes and whether the library parses it)
// and, given OUTDIR, saves each member as OUTDIR/member-N.ttf (.otf for CFF
// outlines). Exits non-zero when the file cannot be opened or a member not saved.
#include <cinttypes>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/Exception.h"
#include "base/FileUtil.h"
#include "fontfile/TTFFile.h"

namespace {

constexpr uint32_t kCFFVersion = TTFFile::MakeTag("OTTO");

std::string TagText(uint32_t tag)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        char c = static_cast<char>((tag >> shift) & 0xFF);
        text += (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    return text;
}

bool HasParser(uint32_t tag)
{
    for (const char* known : {"cmap", "glyf", "loca", "head", "hhea", "hmtx", "maxp", "post", "OS/2", "name", "CFF "}) {
        if (tag == TTFFile::TagOf(known))
            return true;
    }
    return false;
}

void PrintMember(TTFFile* font, int index)
{
    printf("member %d version %08" PRIX32 " tables %d\n", index, font->offsetTable->version,
           font->offsetTable->numTables);
    // The directory as read, before parsing brings tables into memory.
    struct Row
    {
        TTFFile::TDEntry* entry;
        uint32_t tag, checkSum, offset, length;
    };
    std::vector<Row> rows;
    for (auto it = font->directory.Begin(); !it.IsEnd(); ++it) {
        TTFFile::TDEntry* entry = it.GetValue();
        rows.push_back({entry, entry->tag, entry->checkSum, entry->offset, entry->length});
    }
    for (const Row& row : rows) {
        TTFFile::TDEntry* entry = row.entry;
        uint32_t tag = row.tag, checkSum = row.checkSum, offset = row.offset, length = row.length;
        const uint8_t* bytes = nullptr;
        int64_t size = 0;
        std::string computed = "-";
        try {
            TTFFile::TDEntry::GetData(entry, &bytes, &size);
            char text[16];
            snprintf(text, sizeof text, "%08" PRIX32, TTFFile::CalcTableChecksum(bytes, size));
            computed = text;
        } catch (const Exception& error) {
            computed = std::string("unreadable(") + error.message.GetText() + ")";
        }
        const char* parsed = !HasParser(tag) ? "raw" : font->GetTable(tag) ? "parsed" : "unparsed";
        printf("  %s %08" PRIX32 " %10" PRIu32 " %10" PRIu32 " %s %s\n", TagText(tag).c_str(), checkSum, offset, length,
               computed.c_str(), parsed);
    }
}

bool SaveMember(TTFFile* font, int index, const char* folder)
{
    std::string path = std::string(folder) + "/member-" + std::to_string(index) +
                       (font->offsetTable->version == kCFFVersion ? ".otf" : ".ttf");
    Exception error;
    if (font->Save(path.c_str(), &error))
        return true;
    fprintf(stderr, "fontcheck: cannot save %s: %s\n", path.c_str(), error.message.GetText());
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        fprintf(stderr, "usage: fontcheck FONTFILE [OUTDIR]\n");
        return 2;
    }
    const char* path = argv[1];
    const char* folder = argc == 3 ? argv[2] : nullptr;
    bool collection = IsTTCFile(path);
    std::unique_ptr<TTFFile> font = collection ? std::make_unique<TTCFile>() : std::make_unique<TTFFile>();
    Exception error;
    if (!font->Open(path, &error)) {
        fprintf(stderr, "fontcheck: cannot open %s: %s\n", path, error.message.GetText());
        return 1;
    }
    int failed = 0;
    if (collection) {
        auto* ttc = static_cast<TTCFile*>(font.get());
        printf("collection %d members\n", ttc->GetMemberCount());
        for (int i = 0; i < ttc->GetMemberCount(); ++i) {
            PrintMember(ttc->GetMember(i), i);
            if (folder && !SaveMember(ttc->GetMember(i), i, folder))
                ++failed;
        }
    } else {
        PrintMember(font.get(), 0);
        if (folder && !SaveMember(font.get(), 0, folder))
            ++failed;
    }
    return failed == 0 ? 0 : 1;
}
