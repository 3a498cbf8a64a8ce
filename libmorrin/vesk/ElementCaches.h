// The driver's per-document caches of what the drawing elements made: fonts by
// kind and name, and objects made from files (placed pages, images) by the
// file's state, the index inside the file and the transparency flag.
#pragma once

#include <cstdint>

#include "base/Cache.h"
#include "base/TempString.h"
#include "document/CPDFDupObjHintCache.h"
#include "object/CPDFDocHost.h"

// A font kind (SUBTYPE), a base-font name and a third text always left empty.
class FontCacheKey
{
public:
    FontCacheKey() = default;
    FontCacheKey(const char* subtype, const char* baseFont);

    // Byte by byte (unsigned), the first text first.
    bool operator<(const FontCacheKey& other) const;

private:
    TempString subtype_;
    TempString baseFont_;
    TempString extra_;
};

// The font object in the output document.
using FontCacheValue = CPDFObjRef;
using FontCache = Cache<FontCacheKey, FontCacheValue>;

// One state of a source file (path as passed, size, modification time), the index of
// the page or image inside it (from 0) and whether it is drawn transparent.
class SourceCacheKey
{
public:
    SourceCacheKey() = default;
    SourceCacheKey(const CPDFDupObjHintCacheKey& file, int32_t index, bool transparent)
        : file_(file), index_(index), transparent_(transparent)
    {
    }

    bool operator<(const SourceCacheKey& other) const;

private:
    CPDFDupObjHintCacheKey file_;
    int32_t index_ = 0;
    bool transparent_ = false;
};

// A placed page: its form XObject and the form's bounding box (llx, lly, urx, ury).
struct PlaceCacheValue
{
    CPDFObjRef form;
    float box[4] = {0, 0, 0, 0};
};
using PlaceCacheKey = SourceCacheKey;
using PlaceCache = Cache<PlaceCacheKey, PlaceCacheValue>;

// An image: its image XObject and the geometry matrix (a b c d e f) of its import,
// whose a and d are its natural width and height in points.
struct ImageCacheValue
{
    CPDFObjRef image;
    float matrix[6] = {1, 0, 0, 1, 0, 0};
};
using ImageCacheKey = SourceCacheKey;
using ImageCache = Cache<ImageCacheKey, ImageCacheValue>;
