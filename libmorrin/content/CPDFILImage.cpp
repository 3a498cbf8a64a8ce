// The in-line image: loading from a parsed dictionary, accessors, copying and the data length it describes.
#include "content/CPDFILImage.h"

#include "object/CPDFArray.h"
#include "object/CPDFException.h"
#include "object/CPDFName.h"

namespace {

// The mask lets IsILImage and GetNumber accept a number both before and after TypeAsInt has
// replaced it with an integer object.
constexpr uint32_t kAnyNumber = CPDFObject::kNumber | CPDFObject::kInteger | CPDFObject::kReal;

// The entry under its in-line abbreviation, else under its full key.
CPDFObject* Entry(const CPDFDict& dict, const char* shortKey, const char* fullKey)
{
    // The abbreviation wins: where a dictionary has both F and Filter, the value under Filter is
    // not looked at.
    CPDFObject* value = dict.GetObj(nullptr, shortKey);
    return value ? value : dict.GetObj(nullptr, fullKey);
}

// The number of colour components of a colour-space name; 0 when unknown.
int DeviceComponents(const CPDFName& name)
{
    // An indexed sample is one index into a colour table, so it counts as one component whatever
    // the base space has.
    static const struct { const char* name; int components; } kSpaces[] = {
        {"G", 1}, {"DeviceGray", 1}, {"RGB", 3}, {"DeviceRGB", 3}, {"CMYK", 4}, {"DeviceCMYK", 4},
        {"I", 1}, {"Indexed", 1},
    };
    for (const auto& space : kSpaces)
        if (name.Is(space.name))
            return space.components;
    // Zero makes GetExpectedLength answer -1, for example for the name of a colour space kept in
    // the page's resources.
    return 0;
}

} // namespace

CPDFILImage::CPDFILImage() = default;

CPDFILImage::~CPDFILImage() = default;

bool CPDFILImage::IsILImage(const CPDFDict& dict)
{
    // Only the short keys count, so a dictionary that spells out Width is refused. Sign and range
    // are not looked at until GetExpectedLength.
    for (const char* key : {"BPC", "H", "W"}) {
        const CPDFObject* value = dict.GetObj(nullptr, key);
        if (!value || !value->IsA(kAnyNumber))
            return false;
    }
    return true;
}

void CPDFILImage::TypeAsInt(const char* key)
{
    CPDFObject* value = GetObj(nullptr, key);
    if (!value)
        throw CPDFException();
    // Only a raw value of type kNumber is replaced; a value of another type stays as it is and is
    // no failure.
    if (!value->IsRaw() || value->GetType() != kNumber)
        return;
    auto typed = std::make_unique<CPDFInt>(*static_cast<CPDFNumber*>(value));
    if (!SetObj(nullptr, key, std::move(typed)))
        throw CPDFException();
}

void CPDFILImage::Load(CPDFStream& parsed)
{
    // Nothing swaps the contents back, so after a throw below the entries are in this object and
    // no longer in parsed.
    Swap(parsed, parsed.GetDoc());
    // Length counts the data from the start, also while there is none.
    if (!SetDoc(GetDoc()))
        throw CPDFException();
    TypeAsInt("BPC");
    TypeAsInt("H");
    TypeAsInt("W");
}

CPDFNumber* CPDFILImage::GetNumber(const char* key, CPDFObjRef* reference) const
{
    // Looks up through the image's own document, whereas IsILImage and TypeAsInt pass null.
    return ObjectCast<CPDFNumber>(GetObj(GetDoc(), key, reference), kAnyNumber);
}

CPDFNumber* CPDFILImage::Get_BPC(CPDFObjRef* reference) const
{
    return GetNumber("BPC", reference);
}

CPDFNumber* CPDFILImage::Get_H(CPDFObjRef* reference) const
{
    return GetNumber("H", reference);
}

CPDFNumber* CPDFILImage::Get_W(CPDFObjRef* reference) const
{
    return GetNumber("W", reference);
}

bool CPDFILImage::Set_BPC(std::unique_ptr<CPDFNumber> value, bool indirect)
{
    // The setters do not type the value as an integer; that step belongs to Load alone.
    return SetObj(GetDoc(), "BPC", std::move(value), indirect);
}

bool CPDFILImage::Set_H(std::unique_ptr<CPDFNumber> value, bool indirect)
{
    return SetObj(GetDoc(), "H", std::move(value), indirect);
}

bool CPDFILImage::Set_W(std::unique_ptr<CPDFNumber> value, bool indirect)
{
    return SetObj(GetDoc(), "W", std::move(value), indirect);
}

std::unique_ptr<CPDFObject> CPDFILImage::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    auto copy = std::make_unique<CPDFILImage>();
    // The copy is bound to target before entries and data follow. The first step that fails ends
    // the chain, and the partial copy is deleted with its owner.
    if (!copy->SetDoc(target) || !DuplicateTo(*copy, target, source, true) ||
        !copy->DuplicateData(*this, target, source))
        return nullptr;
    return copy;
}

int CPDFILImage::GetComponentCount() const
{
    // The mask flag is tested first because a stencil mask has one component and needs no colour
    // space.
    const auto* mask = ObjectCast<CPDFBool>(Entry(*this, "IM", "ImageMask"), kBool);
    if (mask && mask->GetValue())
        return 1;
    CPDFObject* space = Entry(*this, "CS", "ColorSpace");
    if (space && space->IsA(kName))
        return DeviceComponents(static_cast<const CPDFName&>(*space));
    // Of the array forms only the indexed family is known: [/I /RGB 1 <...>] gives 1, any other
    // family gives 0.
    const auto* array = ObjectCast<CPDFArray>(space, kArray);
    const auto* family = array ? ObjectCast<CPDFName>(array->GetAtom(0), kName) : nullptr;
    return family && (family->Is("I") || family->Is("Indexed")) ? 1 : 0;
}

int64_t CPDFILImage::GetExpectedLength(int64_t limit) const
{
    CPDFObject* filter = Entry(*this, "F", "Filter");
    const auto* filters = ObjectCast<CPDFArray>(filter, kArray);
    // Filtered data has a length the sizes cannot tell. An empty filter array counts as no filter.
    if (filter && !(filters && filters->IsEmpty()))
        return -1;
    const CPDFNumber* width = Get_W();
    const CPDFNumber* height = Get_H();
    const CPDFNumber* bits = Get_BPC();
    int components = GetComponentCount();
    if (!width || !height || !bits || components == 0)
        return -1;
    int64_t w = width->GetInt(), h = height->GetInt(), bpc = bits->GetInt();
    // Rejecting h <= 0 here also keeps the division by h below from dividing by zero.
    if (w <= 0 || h <= 0 || !(bpc == 1 || bpc == 2 || bpc == 4 || bpc == 8 || bpc == 16))
        return -1;
    // w * components * bpc stays below 2^31 * 4 * 16: no overflow in 64 bits.
    int64_t rowBytes = (w * components * bpc + 7) / 8;
    // Dividing the limit avoids overflow in rowBytes * h. Ten RGB pixels at 8 bits give (240 + 7)
    // / 8 = 30 bytes a row; with 5 rows a limit of 150 gives 30 and passes, while 149 gives 29 and
    // fails.
    if (rowBytes > limit / h)
        return -1;
    return rowBytes * h;
}
