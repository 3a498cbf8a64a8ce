// Fuzzes streams under filter chains: the input becomes a stream object
// "<< /Filter [...] /DecodeParms [...] /Length n >> stream ... endstream"
// that is read and decoded filter by filter; or, in round-trip mode, its data
// is encoded with a chain of lossless filters and must decode back unchanged.
//
// Input: a header byte (bits 0-1: chain length - 1; bit 6: in-line keys and
// names; bit 7: round trip), one byte per filter of the chain
// (0 ASCIIHex, 1 ASCII85, 2 LZW, 3 Flate, 4 RunLength, 5 CCITTFax, 6 DCT,
// 7 Crypt; in round trip ASCIIHex, ASCII85, Flate, RunLength by the low two
// bits), three parameter bytes per Flate, CCITTFax and DCT filter, then the data.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "base/Load.h"
#include "base/Store.h"
#include "object/CPDFException.h"
#include "object/CPDFObject.h"
#include "object/CPDFStream.h"

namespace {

struct Filter
{
    const char* name;
    const char* abbreviation;
};

const Filter kFilters[] = {
    {"ASCIIHexDecode", "AHx"}, {"ASCII85Decode", "A85"}, {"LZWDecode", "LZW"}, {"FlateDecode", "Fl"},
    {"RunLengthDecode", "RL"}, {"CCITTFaxDecode", "CCF"}, {"DCTDecode", "DCT"}, {"Crypt", "Crypt"},
};
enum { kFlate = 3, kCCITTFax = 5, kDCT = 6 };
const long kMaxDataToDecode = 1 << 16;

// Takes the next byte of the input; 0 when it is used up.
uint8_t Take(const uint8_t*& data, size_t& size)
{
    if (size == 0)
        return 0;
    --size;
    return *data++;
}

// The size a JPEG's frame header declares, or 0 when none is found; huge
// declared images are slow rather than wrong, so they are skipped.
uint64_t DeclaredJPEGSize(const uint8_t* data, size_t size)
{
    for (size_t i = 0; i + 9 < size; ++i) {
        if (data[i] != 0xFF || data[i + 1] < 0xC0 || data[i + 1] > 0xCF)
            continue;
        if (data[i + 1] == 0xC4 || data[i + 1] == 0xC8 || data[i + 1] == 0xCC)
            continue;
        uint64_t height = data[i + 5] * 256u + data[i + 6];
        uint64_t width = data[i + 7] * 256u + data[i + 8];
        return width * height;
    }
    return 0;
}

void RoundTrip(int chain, const uint8_t* data, size_t size)
{
    uint8_t choices[4];
    for (int i = 0; i < chain; ++i)
        choices[i] = Take(data, size) % 4;
    CPDFStream stream;
    if (!stream.SetData(data, static_cast<long>(size)))
        abort();
    CPDFException error;
    for (int i = 0; i < chain; ++i) {
        bool encoded = false;
        switch (choices[i]) {
        case 0:
            encoded = stream.EncodeASCIIHex(false, &error);
            break;
        case 1:
            encoded = stream.EncodeASCII85(false, &error);
            break;
        case 2:
            encoded = stream.EncodeFlate(false, &error);
            break;
        default:
            encoded = stream.EncodeRunLength(false, &error);
            break;
        }
        if (!encoded || stream.GetLength() != stream.GetDataLength())
            abort();
    }
    if (!stream.DecodeFilters(&error) || stream.GetAtom("Filter") || stream.GetAtom("DecodeParms"))
        abort();
    if (stream.GetDataLength() != static_cast<long>(size) || (size > 0 && memcmp(stream.GetData(), data, size) != 0))
        abort();
}

// The stream object text for the chain read from the input.
std::string StreamText(int chain, bool isInline, const uint8_t*& data, size_t& size)
{
    std::string filters;
    std::string parms;
    std::string image;
    for (int i = 0; i < chain; ++i) {
        int choice = Take(data, size) % 8;
        filters += std::string(" /") + (isInline ? kFilters[choice].abbreviation : kFilters[choice].name);
        if (choice == kFlate) {
            int predictor = Take(data, size) % 16;
            int colors = 1 + Take(data, size) % 4;
            int columns = Take(data, size);
            parms += " << /Predictor " + std::to_string(predictor) + " /Colors " + std::to_string(colors) +
                     " /BitsPerComponent " + std::to_string(1 << (columns % 5)) + " /Columns " +
                     std::to_string(columns) + " >>";
        } else if (choice == kCCITTFax || choice == kDCT) {
            int k = static_cast<int8_t>(Take(data, size));
            int width = 1 + Take(data, size);
            int height = 1 + Take(data, size);
            parms += " << /K " + std::to_string(k) + " /BlackIs1 " + (k % 2 ? "true" : "false") + " >>";
            image = " /Width " + std::to_string(width) + " /Height " + std::to_string(height);
            image += choice == kDCT ? " /BitsPerComponent 8 /ColorSpace /DeviceGray"
                                    : " /BitsPerComponent 1 /ImageMask true";
        } else {
            parms += " null";
        }
    }
    if (isInline) {
        // The image entries under their in-line keys.
        for (auto [full, abbreviation] : {std::pair<const char*, const char*>{"/Width", "/W"}, {"/Height", "/H"},
                                          {"/BitsPerComponent", "/BPC"}, {"/ColorSpace", "/CS"},
                                          {"/ImageMask", "/IM"}}) {
            size_t at = image.find(full);
            if (at != std::string::npos)
                image.replace(at, strlen(full), abbreviation);
        }
    }
    std::string filterKey = isInline ? "/F" : "/Filter";
    std::string parmsKey = isInline ? "/DP" : "/DecodeParms";
    return "<< " + filterKey + " [" + filters + " ] " + parmsKey + " [" + parms + " ]" + image + " /Length " +
           std::to_string(size) + " >>\nstream\n" + std::string(reinterpret_cast<const char*>(data), size) +
           "\nendstream\nendobj";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    uint8_t header = Take(data, size);
    int chain = 1 + header % 4;
    if (header & 0x80) {
        RoundTrip(chain, data, size);
        return 0;
    }
    if (DeclaredJPEGSize(data, size) > (1u << 22))
        return 0;
    bool isInline = (header & 0x40) != 0;
    std::string text = StreamText(chain, isInline, data, size);
    StrLoad in;
    in.Open(text.data(), static_cast<int64_t>(text.size()));
    std::unique_ptr<CPDFObject> object;
    try {
        object = CPDFObject::SerializeObject(nullptr, in);
    } catch (const CPDFException&) {
        return 0;
    }
    if (!object || !object->IsA(CPDFObject::kStream))
        abort();
    auto& stream = static_cast<CPDFStream&>(*object);
    if (stream.GetDataLength() != static_cast<long>(size))
        abort();
    CPDFException error;
    for (int i = 0; i < chain; ++i) {
        // Expanding filters in a row multiply: RunLength 64 times, Flate a
        // thousand. Big data is slow to decode further, not wrong.
        if (stream.GetDataLength() > kMaxDataToDecode || !stream.DecodeLastFilter(isInline, &error))
            break;
        if (stream.GetLength() != stream.GetDataLength())
            abort();
    }
    StrStore out;
    out.Open();
    stream.Serialize(out);
    return 0;
}
