// The filter chain of streams: recording applied filters in Filter and
// DecodeParms, the encoders and decoders over the filter engines, and the
// image entries that the DCT and CCITTFax filters read and change.
#include <climits>
#include <cstring>
#include <new>

#include "CPDFASCIIFilter.h"
#include "CPDFArray.h"
#include "CPDFCCITTFaxFilter.h"
#include "CPDFDCTFilter.h"
#include "CPDFException.h"
#include "CPDFFlateFilter.h"
#include "CPDFName.h"
#include "CPDFStream.h"
#include "base/Limits.h"
#include "base/ScopedValue.h"
#include "base/TempHugeString.h"
#include "object/CPDFDocHost.h"

namespace {

using DecodeProc = bool (CPDFStream::*)(const CPDFObject*, bool, CPDFException*, FilterProgressProc,
                                        FilterCancelProc, const FilterRange*);

// The names a decoder accepts: the full name for streams, the abbreviation for in-line data.
struct FilterEntry
{
    const char* fullName;
    const char* inlineName;
    // DecodeFilter calls this through a member pointer, which is why all decoders share one
    // signature and leave the arguments they don't need unnamed.
    DecodeProc decode;
};

// The enumerators are row numbers of kFilterTable, so both lists must keep the same order.
// FilterName(kFlate, true) reads row 3 and gives "Fl"; a row inserted in the table alone would
// make the encoders record wrong names.
enum FilterIndex { kASCIIHex, kASCII85, kLZW, kFlate, kRunLength, kCCITTFax, kDCT };

// The table serves both directions: DecodeFilter searches it by name, and the encoders read a row
// by its index. Crypt has no row because DecodeFilter answers it before the search.
const FilterEntry kFilterTable[] = {
    {"ASCIIHexDecode", "AHx", &CPDFStream::DecodeASCIIHex},
    {"ASCII85Decode", "A85", &CPDFStream::DecodeASCII85},
    {"LZWDecode", "LZW", &CPDFStream::DecodeLZW},
    {"FlateDecode", "Fl", &CPDFStream::DecodeFlate},
    {"RunLengthDecode", "RL", &CPDFStream::DecodeRunLength},
    {"CCITTFaxDecode", "CCF", &CPDFStream::DecodeCCITTFax},
    {"DCTDecode", "DCT", &CPDFStream::DecodeDCT},
};

// The index is used unchecked, so it must come from FilterIndex. The result points to a string
// literal and stays valid.
const char* FilterName(FilterIndex index, bool isInline)
{
    return isInline ? kFilterTable[index].inlineName : kFilterTable[index].fullName;
}

// In a stream dictionary the key "F" means a file specification, so isInline must be right, or the
// wrong entry would be read and replaced.
const char* FilterKey(bool isInline)
{
    return isInline ? "F" : "Filter";
}

const char* ParmsKey(bool isInline)
{
    return isInline ? "DP" : "DecodeParms";
}

// Image entries and their keys in in-line image data.
const struct
{
    const char* fullKey;
    const char* inlineKey;
} kImageKeys[] = {
    {"Width", "W"}, {"Height", "H"}, {"BitsPerComponent", "BPC"}, {"ColorSpace", "CS"}, {"ImageMask", "IM"},
    {"Decode", "D"},
};

const char kFaxClass[] = "CPDFCCITTFaxFilter";
// Lets one IsA test accept a number object of whichever of the three types. The casts to
// CPDFNumber below rely on that test having passed.
const uint32_t kNumberMask = CPDFObject::kNumber | CPDFObject::kInteger | CPDFObject::kReal;

// Gathers the arguments of one filter run. Without a range the frame keeps its default one.
// Encoders leave maxOutput at 0, while decoders pass decodeBound_.
FilterFrame MakeFrame(CPDFException* error, FilterProgressProc progress, FilterCancelProc cancel,
                      const FilterRange* range, int64_t maxOutput = 0)
{
    FilterFrame frame;
    frame.error = error;
    frame.progress = progress;
    frame.cancel = cancel;
    if (range)
        frame.range = *range;
    frame.maxOutput = maxOutput;
    return frame;
}

// Runs body for a filter-chain operation, which never lets an error out: a
// CPDFException is copied into the caller's record, anything else but an
// allocation failure sets its code to 0.
template <class Body>
bool Guard(CPDFException* error, Body body)
{
    // Guards nest: EncodeBytes guards a call of EncodeFilter, which has its own. The inner one
    // fills the error record and returns false, and the outer one passes that false on without
    // touching the record again.
    try {
        return body();
    } catch (const std::bad_alloc&) {
        // This handler must come before the catch-all, which would otherwise turn an allocation
        // failure into a plain false.
        throw;
    } catch (const CPDFException& failure) {
        if (error)
            error->Assign(failure);
        return false;
    } catch (...) {
        // Just the code is set here; the other fields of the record keep what they held before the
        // call.
        if (error)
            error->code = 0;
        return false;
    }
}

// Null objects count as no parameters.
const CPDFObject* ParamsOrNone(const CPDFObject* params)
{
    return params && !params->IsA(CPDFObject::kNull) ? params : nullptr;
}

// The fallback covers both a missing entry and one that is not a number, so a malformed value
// behaves like an absent one.
int IntegerOf(const CPDFObject* number, int fallback)
{
    return number && number->IsA(kNumberMask) ? static_cast<const CPDFNumber*>(number)->GetInt() : fallback;
}

// Predictor parameters count whatever number object holds them.
FlateParams ReadFlateParams(const CPDFDict& params, CPDFDoc* doc)
{
    // The members' default values double as fallbacks: an entry that is missing or not a number
    // leaves its member as constructed.
    FlateParams flate;
    flate.predictor = IntegerOf(params.GetObj(doc, "Predictor"), flate.predictor);
    flate.colors = IntegerOf(params.GetObj(doc, "Colors"), flate.colors);
    flate.bitsPerComponent = IntegerOf(params.GetObj(doc, "BitsPerComponent"), flate.bitsPerComponent);
    flate.columns = IntegerOf(params.GetObj(doc, "Columns"), flate.columns);
    return flate;
}

// ---- colour spaces of image data

// The kind bits of colour-space families.
const struct
{
    const char* name;
    int bit;
    // Marks a family that counts only as the first element of an array. A bare name "ICCBased" is
    // not recognised, while "DeviceRGB" is accepted both bare and inside an array.
    bool arrayOnly;
} kColorFamilies[] = {
    {"DeviceGray", 1, false}, {"DeviceRGB", 2, false}, {"DeviceCMYK", 4, false},   {"CalGray", 8, true},
    {"CalRGB", 16, true},     {"Lab", 32, true},       {"ICCBased", 64, true},     {"Separation", 128, true},
    {"DeviceN", 256, true},   {"Indexed", 512, true},  {"Pattern", 1024, false},
};
// Must stay equal to the bit in the ICCBased row above, as GetColorFamily compares the result of
// KindOf with it.
const int kICCBased = 64;
const int kMaxAlternates = Limits::kColorSpaceAlternates;

struct ColorKind
{
    // A bit of 0 with a null name means that the colour space was not recognised, so callers have
    // to test the name before printing it.
    int bit = 0;
    const char* name = nullptr;
};

// The kind bit and family name of a colour-space value: a device or Pattern
// name, or an array named by its first element.
ColorKind KindOf(const CPDFObject* space, CPDFDoc* doc)
{
    ColorKind kind;
    if (!space)
        return kind;
    bool isArray = space->IsA(CPDFObject::kArray);
    const CPDFObject* family = isArray ? static_cast<const CPDFArray*>(space)->GetObj(doc, 0) : space;
    // A missing family or one that is not a name gives the unrecognised kind instead of an error;
    // the callers decide whether that is a failure.
    if (!family || !family->IsA(CPDFObject::kName))
        return kind;
    const auto& name = static_cast<const CPDFName&>(*family);
    if (!isArray && name.IsEmpty())
        return {512, ""};
    for (const auto& entry : kColorFamilies) {
        // An array [/DeviceRGB] and the bare name both give bit 2. A bare /Lab matches its row but
        // is turned down by arrayOnly, and the search ends with bit 0.
        if (name.Is(entry.name) && (isArray || !entry.arrayOnly))
            return {entry.bit, entry.name};
    }
    return kind;
}

// The temporary directory of fax coding: the library context's, else the system's.
const char* FaxTempDirectory(const CPDFDoc* doc)
{
    return doc ? HostOf(doc)->GetTempDir() : "";
}

// Builds the one- or two-element arrays of Filter and DecodeParms. The newer entry is passed
// first, because DecodeLastFilter takes its filter from index 0; without a second atom the array
// has one element.
std::unique_ptr<CPDFArray> ArrayOf(std::unique_ptr<CPDFAtom> first, std::unique_ptr<CPDFAtom> second = nullptr)
{
    auto array = std::make_unique<CPDFArray>();
    if (!array->PushAtom(std::move(first)) || (second && !array->PushAtom(std::move(second))))
        throw CPDFException("CPDFStream", "EncodeFilter", kInternalError, "CPDFArray::Push_Back()");
    return array;
}

// A null object holds the place of a filter without parameters, so that entry i of DecodeParms
// keeps belonging to entry i of Filter.
std::unique_ptr<CPDFAtom> ParamsOrNull(std::unique_ptr<CPDFObject> params)
{
    if (params)
        return params;
    return std::make_unique<CPDFNull>();
}

} // namespace

// ---- running a filter on the data

template <class Filter>
bool CPDFStream::RunFilter(const char* className, const char* methodName, Filter filter)
{
    // Data that cannot be read is a failure, never an empty success.
    if (!LoadData())
        throw CPDFException(className, methodName, kInternalError, "CPDFStream::LoadData()");
    // Empty data counts as success without calling the filter. The encoders therefore still record
    // their filter for an empty stream, and the decoders still let its entry be removed.
    if (data_->GetLength() == 0)
        return true;
    // The filter writes to a separate buffer, and data_ is replaced only once it has succeeded. A
    // filter that fails or is cancelled thus leaves the stream's data as it was.
    std::unique_ptr<TempHugeString> out = NewDataBuffer();
    const auto* data = reinterpret_cast<const uint8_t*>(data_->GetText());
    if (!filter(data, data_->GetLength(), *out))
        return false;
    // The result may hold at most 2147483647 bytes. A longer one is refused before TakeData, so
    // the old data stays in place.
    if (out->GetLength() > INT32_MAX || !TakeData(std::move(out)))
        throw CPDFException(className, methodName, kInternalError, "");
    return true;
}

bool CPDFStream::RunByteFilter(ByteFilterProc proc, const char* className, const char* methodName,
                               const FilterFrame& frame)
{
    // Adapts a plain filter function to RunFilter by adding the frame. Filters that need
    // parameters or image values pass their own lambda to RunFilter instead.
    return RunFilter(className, methodName, [&](const uint8_t* data, long length, TempHugeString& out) {
        return proc(data, length, out, frame);
    });
}

// ---- recording and removing filters

bool CPDFStream::EncodeFilter(const char* name, std::unique_ptr<CPDFObject> params, bool isInline,
                              CPDFException* error)
{
    return Guard(error, [&] {
        const char* filterKey = FilterKey(isInline);
        const char* parmsKey = ParmsKey(isInline);
        CPDFObject* filter = GetObj(doc_, filterKey);
        // The first filter is stored as a bare name with its parameters as a bare object. Arrays
        // come in when a second filter is added.
        if (!filter) {
            if (!SetObj(nullptr, filterKey, std::make_unique<CPDFName>(name)))
                throw CPDFException("CPDFStream", "EncodeFilter", kInternalError, "CPDFStream::Set_Filter()");
            // DecodeParms is written only if there are parameters, so a filter without them leaves
            // no null entry behind.
            if (params && !SetObj(nullptr, parmsKey, std::move(params)))
                throw CPDFException("CPDFStream", "EncodeFilter", kInternalError, "CPDFStream::Set_DecodeParms()");
            return true;
        }
        // The newest filter has to stand at index 0, since filters are undone from the front:
        // adding C to [A B] must give [C A B].
        if (filter->IsA(kArray)) {
            if (!static_cast<CPDFArray*>(filter)->PushObj(nullptr, std::make_unique<CPDFName>(name), false, nullptr,
                                                          false))
                throw CPDFException("CPDFStream", "EncodeFilter", kInternalError, "CPDFArray::Push_Back()");
            CPDFObject* parms = GetObj(doc_, parmsKey);
            if (!parms) {
                // Without earlier parameters, an array holding just the new ones is enough. Filter
                // [C A B] with DecodeParms [P] pairs P with C, and DecodeLastFilter drops the
                // array once that entry is used up.
                return !params || SetObj(nullptr, parmsKey, ArrayOf(std::move(params)));
            }
            if (parms->IsA(kArray)) {
                // An entry goes in even if the new filter has no parameters. Without the null
                // placeholder, the older parameters would line up with the wrong filters.
                if (!static_cast<CPDFArray*>(parms)->PushAtom(ParamsOrNull(std::move(params)), false))
                    throw CPDFException("CPDFStream", "EncodeFilter", kInternalError, "CPDFArray::Push_Back()");
                return true;
            }
            // A single parameter object belongs to the filter that was first until now. That
            // filter has moved to index 1, so its parameters move there too, behind the new entry
            // or its null placeholder.
            std::unique_ptr<CPDFAtom> old = TakeAtom(parmsKey);
            return SetObj(nullptr, parmsKey, ArrayOf(ParamsOrNull(std::move(params)), std::move(old)));
        }
        if (filter->IsA(kName)) {
            // The old name is taken out as an owned atom before SetObj stores the array under the
            // same key, so that it can live on as the second element. FlateDecode followed by
            // ASCIIHex encoding becomes [ASCIIHexDecode FlateDecode].
            std::unique_ptr<CPDFAtom> oldName = TakeAtom(filterKey);
            if (!SetObj(nullptr, filterKey, ArrayOf(std::make_unique<CPDFName>(name), std::move(oldName))))
                return false;
            if (HasKey(parmsKey)) {
                // Old parameters follow their filter to index 1, just as the name did above.
                std::unique_ptr<CPDFAtom> old = TakeAtom(parmsKey);
                return SetObj(nullptr, parmsKey, ArrayOf(ParamsOrNull(std::move(params)), std::move(old)));
            }
            return !params || SetObj(nullptr, parmsKey, ArrayOf(std::move(params)));
        }
        // A Filter entry that is neither a name nor an array is left alone, and the failure
        // carries code 0 instead of a message.
        if (error)
            error->code = 0;
        return false;
    });
}

bool CPDFStream::DecodeFilter(const CPDFName& name, const CPDFObject* params, bool isInline, CPDFException* error,
                              FilterProgressProc progress, FilterCancelProc cancel, const FilterRange* range)
{
    return Guard(error, [&] {
        // Crypt leaves the data untouched and reports success, so DecodeLastFilter goes on to
        // remove its entry like that of another filter.
        if (name.Is("Crypt"))
            return true;
        for (const FilterEntry& entry : kFilterTable) {
            if (name.Is(isInline ? entry.inlineName : entry.fullName))
                return (this->*entry.decode)(params, isInline, error, progress, cancel, range);
        }
        // ThrowFormat does not return, which is why no return follows. Guard turns the exception
        // into a filled error record and false.
        ThrowFormat("CPDFStream", "DecodeFilter", "unknown filter: %s", name.GetText());
    });
}

// Undoes the filter applied last, which is the first one listed, and then removes its entries, so
// that the dictionary describes the data that remain.
bool CPDFStream::DecodeLastFilter(bool isInline, CPDFException* error, FilterProgressProc progress,
                                  FilterCancelProc cancel, const FilterRange* range, int64_t maxOutput)
{
    // The decoders in kFilterTable have no parameter for an output limit, so it reaches them
    // through decodeBound_. The scoped value confines the limit to this call, on failure as well.
    ScopedValue<int64_t> bound(decodeBound_, maxOutput);
    return Guard(error, [&] {
        const char* filterKey = FilterKey(isInline);
        const char* parmsKey = ParmsKey(isInline);
        CPDFObject* filter = GetObj(doc_, filterKey);
        // A stream without filters is already decoded, which counts as success.
        if (!filter)
            return true;
        if (filter->IsA(kName)) {
            const CPDFObject* params = ParamsOrNone(GetObj(doc_, parmsKey));
            // The entries are removed after the decoder has succeeded. If it fails, Filter and
            // DecodeParms still match the undecoded data.
            if (!DecodeFilter(static_cast<CPDFName&>(*filter), params, isInline, error, progress, cancel, range))
                return false;
            RemoveObj(nullptr, filterKey);
            RemoveObj(nullptr, parmsKey);
            return true;
        }
        if (!filter->IsA(kArray))
            ThrowReadFault("CPDFStream", "DecodeLastFilter", ReadFault::kFilter, filter->GetTypeName());
        auto& filters = static_cast<CPDFArray&>(*filter);
        // An empty list means that no filter is applied; the useless entry is dropped and the data
        // stay as they are.
        if (filters.IsEmpty()) {
            RemoveObj(nullptr, filterKey);
            return true;
        }
        // ParamsOrNone hands back a const pointer, but the array found here loses its first
        // element below, hence the cast. A null object counts as an absent entry.
        CPDFObject* parms = const_cast<CPDFObject*>(ParamsOrNone(GetObj(doc_, parmsKey)));
        // A list of filters needs a list of parameters, because a single object could not be
        // assigned to one of the filters.
        if (parms && !parms->IsA(kArray))
            ThrowReadFault("CPDFStream", "DecodeLastFilter", ReadFault::kDecodeParmsList, parms->GetTypeName());
        auto* parmsArray = static_cast<CPDFArray*>(parms);
        CPDFObject* first = filters.GetObj(doc_, 0);
        if (!first || !first->IsA(kName))
            ThrowReadFault("CPDFStream", "DecodeLastFilter", ReadFault::kFilter, first ? first->GetTypeName() : "Null");
        // The null placeholder that EncodeFilter writes becomes a null pointer here, so decoders
        // see one form of "no parameters".
        const CPDFObject* params = parmsArray ? ParamsOrNone(parmsArray->GetObj(doc_, 0)) : nullptr;
        if (!DecodeFilter(static_cast<CPDFName&>(*first), params, isInline, error, progress, cancel, range))
            return false;
        // Both lists lose their element 0 together, which keeps the remaining names and parameters
        // paired. [C A B] with [P null Q] becomes [A B] with [null Q].
        filters.RemoveObj(nullptr, 0);
        // The key goes away with its last element, so that a fully decoded stream has no Filter
        // entry.
        if (filters.IsEmpty())
            RemoveObj(nullptr, filterKey);
        if (parmsArray) {
            parmsArray->RemoveObj(nullptr, 0);
            if (parmsArray->IsEmpty())
                RemoveObj(nullptr, parmsKey);
        }
        return true;
    });
}

bool CPDFStream::DecodeFilters(CPDFException* error, int64_t maxOutput)
{
    return Guard(error, [&] {
        CPDFObject* filter = GetObj(doc_, "Filter");
        // The count is taken before the loop because each pass removes an entry from Filter. For
        // [ASCIIHexDecode FlateDecode] it is 2: pass 0 runs with a bound of 0 and pass 1 with
        // maxOutput.
        int count = 0;
        if (filter && filter->IsA(kName))
            count = 1;
        else if (filter && filter->IsA(kArray))
            count = static_cast<CPDFArray*>(filter)->GetCount();
        // Only the last filter gives the data handed out; the ones before it
        // may legitimately write more (ASCIIHex text of Flate data, say).
        for (int i = 0; i < count; ++i) {
            // DecodeLastFilter has filled the error record by the time it returns false. Filters
            // undone by earlier passes stay undone, and their entries are gone.
            if (!DecodeLastFilter(false, error, nullptr, nullptr, nullptr, i == count - 1 ? maxOutput : 0))
                return false;
        }
        return true;
    });
}

// ---- the encoders

bool CPDFStream::EncodeBytes(ByteFilterProc proc, const char* className, const char* filterName, bool isInline,
                             CPDFException* error, FilterProgressProc progress, FilterCancelProc cancel,
                             const FilterRange* range)
{
    FilterFrame frame = MakeFrame(error, progress, cancel, range);
    return Guard(error, [&] {
        // The data are encoded first and the filter recorded afterwards. The && keeps the
        // dictionary unchanged if the filter fails or is cancelled.
        return RunByteFilter(proc, className, "Encode", frame) &&
               EncodeFilter(filterName, nullptr, isInline, error);
    });
}

// The byte encoders differ in the filter function, the class name used in errors and the name
// recorded. EncodeBytes does the rest and records no parameters for them.
bool CPDFStream::EncodeASCIIHex(bool isInline, CPDFException* error, FilterProgressProc progress,
                                FilterCancelProc cancel, const FilterRange* range)
{
    return EncodeBytes(CPDFASCIIHexFilter::Encode, "CPDFASCIIHexFilter", FilterName(kASCIIHex, isInline),
                       isInline, error, progress, cancel, range);
}

bool CPDFStream::EncodeASCII85(bool isInline, CPDFException* error, FilterProgressProc progress,
                               FilterCancelProc cancel, const FilterRange* range)
{
    return EncodeBytes(CPDFASCII85Filter::Encode, "CPDFASCII85Filter", FilterName(kASCII85, isInline),
                       isInline, error, progress, cancel, range);
}

// No DecodeParms entry is recorded, so DecodeFlate later gets null parameters and passes none on
// to the filter.
bool CPDFStream::EncodeFlate(bool isInline, CPDFException* error, FilterProgressProc progress,
                             FilterCancelProc cancel, const FilterRange* range)
{
    return EncodeBytes(CPDFFlateFilter::Encode, "CPDFFlateFilter", FilterName(kFlate, isInline),
                       isInline, error, progress, cancel, range);
}

bool CPDFStream::EncodeRunLength(bool isInline, CPDFException* error, FilterProgressProc progress,
                                 FilterCancelProc cancel, const FilterRange* range)
{
    return EncodeBytes(CPDFRunLengthFilter::Encode, "CPDFRunLengthFilter", FilterName(kRunLength, isInline),
                       isInline, error, progress, cancel, range);
}

bool CPDFStream::EncodeCCITTFax(int k, bool isInline, CPDFException* error, FilterProgressProc progress,
                                FilterCancelProc cancel, const FilterRange* range)
{
    FilterFrame frame = MakeFrame(error, progress, cancel, range);
    return Guard(error, [&] {
        // EncodeFax fills this dictionary through MakeDecodeParms before it is moved into
        // EncodeFilter. For an empty stream it returns earlier, and the dictionary is recorded
        // without entries.
        auto params = std::make_unique<CPDFDict>();
        return EncodeFax(k, isInline, *params, frame) &&
               EncodeFilter(FilterName(kCCITTFax, isInline), std::move(params), isInline, error);
    });
}

bool CPDFStream::EncodeDCT(int quality, bool isInline, CPDFException* error, FilterProgressProc progress,
                           FilterCancelProc cancel, const FilterRange* range)
{
    FilterFrame frame = MakeFrame(error, progress, cancel, range);
    return Guard(error, [&] {
        // The image entries are read by EncodeJpeg when the data are encoded, and the filter is
        // then recorded without parameters.
        return EncodeJpeg(quality, isInline, frame) &&
               EncodeFilter(FilterName(kDCT, isInline), nullptr, isInline, error);
    });
}

bool CPDFStream::EncodeCrypt(CPDFException* error, FilterProgressProc, FilterCancelProc, const FilterRange*)
{
    // Records the name alone and leaves the data as they are, matching DecodeFilter, which passes
    // over Crypt. The full key "Filter" is used, as there is no in-line form here.
    return EncodeFilter("Crypt", nullptr, false, error);
}

// ---- the decoders

bool CPDFStream::DecodeASCIIHex(const CPDFObject*, bool, CPDFException* error, FilterProgressProc progress,
                                FilterCancelProc cancel, const FilterRange* range)
{
    // decodeBound_ holds the limit that DecodeLastFilter set for the running call. The byte
    // decoders copy it into their frame.
    FilterFrame frame = MakeFrame(error, progress, cancel, range, decodeBound_);
    return Guard(error, [&] { return RunByteFilter(CPDFASCIIHexFilter::Decode, "CPDFASCIIHexFilter", "Decode", frame); });
}

bool CPDFStream::DecodeASCII85(const CPDFObject*, bool, CPDFException* error, FilterProgressProc progress,
                               FilterCancelProc cancel, const FilterRange* range)
{
    FilterFrame frame = MakeFrame(error, progress, cancel, range, decodeBound_);
    return Guard(error, [&] { return RunByteFilter(CPDFASCII85Filter::Decode, "CPDFASCII85Filter", "Decode", frame); });
}

bool CPDFStream::DecodeLZW(const CPDFObject*, bool, CPDFException* error, FilterProgressProc, FilterCancelProc,
                           const FilterRange*)
{
    // The return type must be spelled out: a lambda that only throws is deduced as void, and Guard
    // returns the value of its body. LZW has a table row, so it is reported as unsupported and not
    // as an unknown name.
    return Guard(error, [&]() -> bool {
        throw CPDFException("CPDFLZWFilter", "Decode", kUserError, "LZW Encoding is not supported");
    });
}

bool CPDFStream::DecodeFlate(const CPDFObject* params, bool, CPDFException* error, FilterProgressProc progress,
                             FilterCancelProc cancel, const FilterRange* range)
{
    FilterFrame frame = MakeFrame(error, progress, cancel, range, decodeBound_);
    return Guard(error, [&] {
        FlateParams flate;
        // Stays null without a DecodeParms entry, so the filter can tell missing parameters from a
        // dictionary that holds the default values.
        const FlateParams* given = nullptr;
        if (params) {
            if (!params->IsA(kDictionary))
                ThrowReadFault("CPDFStream", "FlateDecode", ReadFault::kDecodeParms, params->GetTypeName());
            flate = ReadFlateParams(static_cast<const CPDFDict&>(*params), doc_);
            // Points at the local copy, which lives until RunFilter below has returned.
            given = &flate;
        }
        return RunFilter("CPDFFlateFilter", "Decode", [&](const uint8_t* data, long length, TempHugeString& out) {
            return CPDFFlateFilter::Decode(data, length, given, out, frame);
        });
    });
}

bool CPDFStream::DecodeRunLength(const CPDFObject*, bool, CPDFException* error, FilterProgressProc progress,
                                 FilterCancelProc cancel, const FilterRange* range)
{
    FilterFrame frame = MakeFrame(error, progress, cancel, range, decodeBound_);
    return Guard(error,
                 [&] { return RunByteFilter(CPDFRunLengthFilter::Decode, "CPDFRunLengthFilter", "Decode", frame); });
}

bool CPDFStream::DecodeCCITTFax(const CPDFObject* params, bool isInline, CPDFException* error,
                                FilterProgressProc progress, FilterCancelProc cancel, const FilterRange* range)
{
    // The fax decoder needs a parameter dictionary. Without one it returns false before Guard is
    // entered, and the error record is left untouched.
    if (!params)
        return false;
    FilterFrame frame = MakeFrame(error, progress, cancel, range, decodeBound_);
    return Guard(error, [&] {
        // This test has to come before the cast to CPDFDict below, as the parameters may be an
        // object of another type.
        if (!params->IsA(kDictionary))
            ThrowReadFault("CPDFStream", "CCITTFaxDecode", ReadFault::kDecodeParms, params->GetTypeName());
        return DecodeFax(static_cast<const CPDFDict&>(*params), isInline, frame);
    });
}

bool CPDFStream::DecodeDCT(const CPDFObject*, bool isInline, CPDFException* error, FilterProgressProc progress,
                           FilterCancelProc cancel, const FilterRange* range)
{
    FilterFrame frame = MakeFrame(error, progress, cancel, range, decodeBound_);
    return Guard(error, [&] { return DecodeJpeg(isInline, frame); });
}

// ---- image data

CPDFObject* CPDFStream::GetImageEntry(const char* fullKey, bool isInline) const
{
    if (!isInline)
        return GetObj(doc_, fullKey);
    // Callers pass the full key in both cases, and in-line data are looked up under the
    // abbreviation: "BitsPerComponent" is read from "BPC".
    for (const auto& keys : kImageKeys) {
        if (strcmp(keys.fullKey, fullKey) == 0)
            return GetObj(doc_, keys.inlineKey);
    }
    // A key without a row in kImageKeys has no in-line form and counts as absent.
    return nullptr;
}

bool CPDFStream::GetImageSize(bool isInline, int* width, int* height, int* bitsPerComponent) const
{
    // All three entries are fetched and tested before the outputs are written, so on false the
    // caller's variables keep their values.
    const CPDFObject* entries[] = {GetImageEntry("Width", isInline), GetImageEntry("Height", isInline),
                                   GetImageEntry("BitsPerComponent", isInline)};
    for (const CPDFObject* entry : entries) {
        if (!entry || !entry->IsA(kNumberMask))
            return false;
    }
    *width = IntegerOf(entries[0], 0);
    *height = IntegerOf(entries[1], 0);
    *bitsPerComponent = IntegerOf(entries[2], 0);
    return true;
}

// Lets through images that can be fax-coded: DeviceGray, or no colour space and an ImageMask of
// true. It throws for everything else, so a normal return means that the image passed.
void CPDFStream::CheckFaxColorSpace(bool isInline, const char* methodName) const
{
    const CPDFObject* space = GetImageEntry("ColorSpace", isInline);
    // A ColorSpace entry settles the matter alone; ImageMask is looked at only when there is none.
    if (space) {
        if (space->IsA(kName)) {
            if (!static_cast<const CPDFName*>(space)->Is("DeviceGray"))
                ThrowFormat(kFaxClass, methodName, "invalid ColorSpace: %s",
                            static_cast<const CPDFName*>(space)->GetText());
            return;
        }
        if (!space->IsA(kArray))
            ThrowReadFault(kFaxClass, methodName, ReadFault::kColorSpace, space->GetTypeName());
        ColorKind kind = KindOf(space, doc_);
        // Bit 1 is DeviceGray, so the array [/DeviceGray] passes. An Indexed array has bit 512 and
        // is refused, even if its base is gray. An unrecognised family has a null name, which must
        // not reach the format string.
        if (kind.bit != 1)
            ThrowFormat(kFaxClass, methodName, "invalid ColorSpace: %s", kind.name ? kind.name : "");
        return;
    }
    const CPDFObject* mask = GetImageEntry("ImageMask", isInline);
    if (!mask)
        throw CPDFException(kFaxClass, methodName, kInternalError, "");
    // The message gives 0 for a mask of false and for an entry that is not a boolean alike.
    if (!mask->IsA(kBool) || !static_cast<const CPDFBool*>(mask)->GetValue())
        ThrowFormat(kFaxClass, methodName, "invalid ImageMask: %d", 0);
}

// Swaps the meaning of 0 and 1 samples through the Decode entry instead of changing the data. Two
// calls cancel out: no entry becomes [1 0], and [1 0] becomes no entry.
void CPDFStream::InvertDecode(bool isInline, const char* methodName)
{
    const char* key = isInline ? "D" : "Decode";
    CPDFObject* decode = GetObj(doc_, key);
    // A missing Decode stands for the default [0 1] of a one-bit image, so its inverse has to be
    // written out.
    if (!decode) {
        auto array = std::make_unique<CPDFArray>();
        if (!array->PushObj(nullptr, std::make_unique<CPDFInt>(1)) ||
            !array->PushObj(nullptr, std::make_unique<CPDFInt>(0)) || !SetObj(nullptr, key, std::move(array)))
            throw CPDFException(kFaxClass, methodName, kInternalError, "");
        return;
    }
    auto* values = decode->IsA(kArray) ? static_cast<CPDFArray*>(decode) : nullptr;
    // An entry that is not an array of exactly two elements leaves both pointers null and ends in
    // the same error as elements that are not numbers.
    CPDFObject* low = values && values->GetCount() == 2 ? values->GetObj(doc_, 0) : nullptr;
    CPDFObject* high = values && values->GetCount() == 2 ? values->GetObj(doc_, 1) : nullptr;
    if (!low || !high || !low->IsA(kNumberMask) || !high->IsA(kNumberMask))
        throw CPDFException(kFaxClass, methodName, kInvalidFormat, "invalid Decode Array");
    auto* lowNumber = static_cast<CPDFNumber*>(low);
    auto* highNumber = static_cast<CPDFNumber*>(high);
    // The two number objects are changed in place, [0 1] to [1 0], with their integer and real
    // readings set together so that they agree.
    if (lowNumber->GetReal() == 0.0f && highNumber->GetReal() == 1.0f) {
        lowNumber->SetReadings(1, 1.0f);
        highNumber->SetReadings(0, 0.0f);
        return;
    }
    // The inverse of [1 0] is the default, so the entry is removed and not written as [0 1].
    if (lowNumber->GetReal() == 1.0f && highNumber->GetReal() == 0.0f) {
        RemoveObj(nullptr, key);
        return;
    }
    // Other pairs, such as [0 0.5], have no simple inverse here and are refused.
    throw CPDFException(kFaxClass, methodName, kInvalidFormat, "invalid Decode Array");
}

bool CPDFStream::EncodeFax(int k, bool isInline, CPDFDict& params, const FilterFrame& frame)
{
    // LoadData must come before the first use of data_ below. RunFilter calls it again, as it also
    // serves filters that have no check of their own.
    if (!LoadData())
        throw CPDFException(kFaxClass, "Encode", kInternalError, "CPDFStream::LoadData()");
    CCITTImage image;
    // Empty data succeed before the image entries are read, so an empty stream needs neither Width
    // nor ColorSpace.
    if (data_->GetLength() == 0)
        return true;
    if (!GetImageSize(isInline, &image.width, &image.height, &image.bitsPerComponent))
        return false;
    // Fax coding knows only black and white, so one bit per pixel is required.
    if (image.bitsPerComponent != 1)
        ThrowFormat(kFaxClass, "Encode", "invalid BitsPerComponent: %d", image.bitsPerComponent);
    // The image width becomes Columns. A k outside -1 to 1 makes MakeDecodeParms fail, and that is
    // thrown here before the image's dictionary is changed.
    if (!CPDFCCITTFaxFilter::MakeDecodeParms(*this, params, k, image.width))
        throw CPDFException(kFaxClass, "Encode", kInternalError, "");
    // The check has to precede InvertDecode: an image it refuses must keep its Decode entry.
    CheckFaxColorSpace(isInline, "Encode");
    // The parameters made above have no BlackIs1 entry, so DecodeFax inverts Decode again and an
    // encoded image gets its old meaning back.
    InvertDecode(isInline, "Encode");
    image.k = k;
    return RunFilter(kFaxClass, "Encode", [&](const uint8_t* data, long length, TempHugeString& out) {
        return CPDFCCITTFaxFilter::Encode(data, length, image, FaxTempDirectory(doc_), out, frame);
    });
}

bool CPDFStream::DecodeFax(const CPDFDict& params, bool isInline, const FilterFrame& frame)
{
    if (!LoadData())
        throw CPDFException(kFaxClass, "Decode", kInternalError, "CPDFStream::LoadData()");
    CCITTImage image;
    if (data_->GetLength() == 0)
        return true;
    if (!GetImageSize(isInline, &image.width, &image.height, &image.bitsPerComponent))
        return false;
    if (image.bitsPerComponent != 1)
        ThrowFormat(kFaxClass, "Decode", "invalid BitsPerComponent: %d", image.bitsPerComponent);
    int columns = 0;
    CPDFCCITTFaxFilter::GetDecodeParms(&params, doc_, &image.k, &columns);
    const CPDFObject* blackIs1 = params.GetObj(doc_, "BlackIs1");
    // BlackIs1 counts as false when it is missing or not a boolean, which matches its default in
    // the PDF format.
    bool blackIsOne = blackIs1 && blackIs1->IsA(kBool) && static_cast<const CPDFBool*>(blackIs1)->GetValue();
    CheckFaxColorSpace(isInline, "Decode");
    // Decode is inverted only if BlackIs1 is false. With a value of true the dictionary stays as
    // it is.
    if (!blackIsOne)
        InvertDecode(isInline, "Decode");
    return RunFilter(kFaxClass, "Decode", [&](const uint8_t* data, long length, TempHugeString& out) {
        return CPDFCCITTFaxFilter::Decode(data, length, image, FaxTempDirectory(doc_), out, frame);
    });
}

bool CPDFStream::EncodeJpeg(int quality, bool isInline, const FilterFrame& frame)
{
    if (!LoadData())
        throw CPDFException("CPDFDCTFilter", "Encode", kInternalError, "CPDFStream::LoadData()");
    DCTImage image;
    if (data_->GetLength() == 0)
        return true;
    const CPDFObject* space = GetImageEntry("ColorSpace", isInline);
    // An image without ColorSpace or with an incomplete size returns false without an exception,
    // so the error record stays unfilled.
    if (!space || !GetImageSize(isInline, &image.width, &image.height, &image.bitsPerComponent))
        return false;
    // The colour family is 1, 2 or 4 for gray, RGB or CMYK and 0 for others. For an ICCBased space
    // it comes from the alternate, while the name below remains that of the space itself.
    image.colorFamily = CPDFDCTFilter::GetColorFamily(space, doc_);
    const char* kindName = KindOf(space, doc_).name;
    image.colorSpaceName = kindName ? kindName : "";
    return RunFilter("CPDFDCTFilter", "Encode", [&](const uint8_t* data, long length, TempHugeString& out) {
        return CPDFDCTFilter::Encode(data, length, image, quality, out, frame);
    });
}

bool CPDFStream::DecodeJpeg(bool isInline, const FilterFrame& frame)
{
    if (!LoadData())
        throw CPDFException("CPDFDCTFilter", "Decode", kInternalError, "CPDFStream::LoadData()");
    if (data_->GetLength() == 0)
        return true;
    int width = 0, height = 0, bitsPerComponent = 0;
    // Width and Height have to be present as numbers, though only bitsPerComponent is passed on to
    // the filter.
    if (!GetImageEntry("ColorSpace", isInline) || !GetImageSize(isInline, &width, &height, &bitsPerComponent))
        return false;
    return RunFilter("CPDFDCTFilter", "Decode", [&](const uint8_t* data, long length, TempHugeString& out) {
        return CPDFDCTFilter::Decode(data, length, bitsPerComponent, out, frame);
    });
}

// ---- colour family and fax parameters

int CPDFDCTFilter::GetColorFamily(const CPDFObject* space, CPDFDoc* doc)
{
    // Looks at the space itself and then at up to kMaxAlternates alternates. The limit ends the
    // walk when profiles name each other in a circle, and the answer is then 0.
    for (int depth = 0; depth <= kMaxAlternates; ++depth) {
        ColorKind kind = KindOf(space, doc);
        // The device bits are returned as they are: 1 gray, 2 RGB, 4 CMYK, which is also 1, 3 and
        // 4 colour components in that order.
        if (kind.bit == 1 || kind.bit == 2 || kind.bit == 4)
            return kind.bit;
        if (kind.bit != kICCBased)
            return 0;
        // The cast holds because ICCBased is marked arrayOnly: KindOf gives its bit to arrays
        // alone. Element 1 is the profile stream.
        const CPDFObject* profile = static_cast<const CPDFArray*>(space)->GetObj(doc, 1);
        if (!profile || !profile->IsA(CPDFObject::kStream))
            return 0;
        // An array [/ICCBased s] whose stream s has Alternate /DeviceRGB gives 2 in the next
        // round. Without an Alternate the space becomes null, KindOf gives bit 0, and the result
        // is 0.
        space = static_cast<const CPDFStream*>(profile)->GetObj(doc, "Alternate");
    }
    return 0;
}

bool CPDFCCITTFaxFilter::GetDecodeParms(const CPDFDict* params, CPDFDoc* doc, int* k, int* columns)
{
    int kValue = params ? IntegerOf(params->GetObj(doc, "K"), 0) : 0;
    // Only the sign of K matters for the coding scheme, so 4 becomes 1 and -3 becomes -1. Either
    // output pointer may be null if the caller doesn't want the value.
    if (k)
        *k = kValue < 0 ? -1 : (kValue > 0 ? 1 : 0);
    // 1728 is the default of Columns in the PDF format; it is used for a missing dictionary, a
    // missing entry and one that is not a number.
    if (columns)
        *columns = params ? IntegerOf(params->GetObj(doc, "Columns"), 1728) : 1728;
    return true;
}

bool CPDFCCITTFaxFilter::MakeDecodeParms(const CPDFStream&, CPDFDict& params, int k, int columns)
{
    // Accepts just the three values that GetDecodeParms can return, and refuses others before
    // params is touched.
    if (k < -1 || k > 1)
        return false;
    return params.SetObj(nullptr, "K", std::make_unique<CPDFInt>(k)) &&
           params.SetObj(nullptr, "Columns", std::make_unique<CPDFInt>(columns));
}
