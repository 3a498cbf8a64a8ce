// The body the image-import fuzzers share: the input becomes a file, one
// importer makes an image of it (as it is and as a stencil mask), and the
// image's dictionary and data are written out.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

#include "base/Store.h"
#include "content/CPDFImageXObj.h"
#include "content/CPDFMatrix.h"
#include "content/ImageImport.h"
#include "object/CPDFException.h"
#include "pdfdoc/CPDFDoc.h"

namespace imagefuzz {

using Importer = std::unique_ptr<CPDFImageXObj> (*)(const char*, CPDFDoc*, long, CPDFMatrix&, bool);

// One file per process, rewritten for every input.
inline const std::string& InputPath()
{
    static const std::string path = [] {
        char name[] = "/tmp/vesk-image-fuzz-XXXXXX";
        int descriptor = mkstemp(name);
        if (descriptor < 0)
            abort();
        close(descriptor);
        return std::string(name);
    }();
    return path;
}

inline int Run(Importer import, const uint8_t* data, size_t size, long positions)
{
    const std::string& path = InputPath();
    FILE* file = fopen(path.c_str(), "wb");
    if (!file || fwrite(data, 1, size, file) != size || fclose(file) != 0)
        abort();
    for (long position = 0; position < positions; ++position) {
        for (bool mask : {false, true}) {
            CPDFDoc doc;
            if (!doc.Create(nullptr, 1, 7))
                abort();
            CPDFMatrix matrix;
            std::unique_ptr<CPDFImageXObj> image = import(path.c_str(), &doc, position, matrix, mask);
            // A failure always says why.
            if (!image && doc.GetError().code == 0)
                abort();
            if (!image)
                continue;
            StrStore out;
            out.Open();
            image->Serialize(out);
        }
    }
    return 0;
}

} // namespace imagefuzz
