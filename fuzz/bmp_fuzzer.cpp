// Fuzzes the BMP importer: file bytes in, an image dictionary and data out.
#include "ImageFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return imagefuzz::Run(CPDFBMPImageXObj::CreateFromBMP, data, size, 1);
}
