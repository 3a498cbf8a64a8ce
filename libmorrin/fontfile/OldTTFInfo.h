// OldTTFInfo: one installed font face as the barcode engine needs it (found by
// the key of its family name among the installed outline fonts, measured at an
// em of 1000 units), and the rule that turns a font name into a lookup key.
#pragma once

#include <cstdint>
#include <memory>

#include "base/TempString.h"

class OldTTFInfo
{
public:
    // The file of the face; stays empty here, as the face is found by family.
    class FileInfo
    {
    public:
        virtual ~FileInfo() = default;
        TempString path;
        int32_t collectionIndex = -1;
    };

    // The outline metrics the barcode engine reads, in thousandths of an em.
    // size is 0 until they were read.
    struct OutlineTextMetrics
    {
        uint32_t otmSize = 0;
        uint32_t otmEMSquare = 0;
        int32_t otmAscent = 0;
        int32_t otmDescent = 0;
        int32_t otmMacAscent = 0;
        int32_t otmMacDescent = 0;
    };

    static constexpr int32_t kEmHeight = 1000;

    OldTTFInfo() = default;
    virtual ~OldTTFInfo() = default;

    // The lookup key of a font name: the text before the first comma with
    // every blank (0x20) removed; other bytes are kept.
    static TempString NormalizeFontName(const char* name);
    // The installed outline face whose family name has the key of name (host
    // text); the first face found of a family wins. With a font folder, the
    // fonts of that folder stand for the installed ones; without, fontconfig's.
    // Null when none has the key. The caller owns the result.
    static std::unique_ptr<OldTTFInfo> DefineByName(const char* fontFolder, const char* name);
    // The face's metrics at an em of 1000 units, read on the first call that
    // succeeds; all zero when the face cannot be read.
    const OutlineTextMetrics* GetOutlineTextMetrics();

    FileInfo file;
    // The face as the enumeration reported it: family name (host text), its file and member.
    TempString faceName;
    TempString facePath;
    int32_t faceIndex = -1;
    OutlineTextMetrics outlineMetrics;
};
