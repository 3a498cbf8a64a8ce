// The interactive form dictionary: creation with the default resources,
// loading, and accessors.
#include "CPDFAcroForm.h"

#include <string_view>
#include <utility>

#include "document/CPDFCatalog.h"
#include "document/CPDFResDict.h"
#include "font/CPDFEncoding.h"
#include "font/CPDFType1Font.h"
#include "interactive/CPDFField.h"
#include "object/CPDFArray.h"
#include "object/CPDFDocHost.h"
#include "object/CPDFName.h"

namespace {

constexpr uint32_t kNumberTypes = CPDFObject::kNumber | CPDFObject::kInteger | CPDFObject::kReal;

// Keeps the object in memory until the document is finished.
void HoldBack(CPDFObject* object)
{
    // Null is let through because callers pass on what GetObj returned without testing it.
    if (object)
        object->SetReleasable(false);
}

// DR and every resource it names stay in memory with the document.
void HoldBackResources(CPDFDoc* doc, CPDFDict& resources)
{
    HoldBack(&resources);
    for (const auto& entry : resources.GetEntries()) {
        CPDFObject* category = resources.GetObj(doc, entry.first);
        // An entry of DR is either a list, whose elements are held back by index, or a dictionary
        // of named resources, held back by key; a value of any other type is passed over.
        if (auto* list = ObjectCast<CPDFArray>(category, CPDFObject::kArray)) {
            for (int i = 0; i < list->GetCount(); ++i)
                HoldBack(list->GetObj(doc, i));
        } else if (auto* dict = ObjectCast<CPDFDict>(category, CPDFObject::kDictionary)) {
            for (const auto& resource : dict->GetEntries())
                HoldBack(dict->GetObj(doc, resource.first));
        }
    }
}

} // namespace

CPDFAcroForm::CPDFAcroForm() : CPDFDocStruct(kStructId)
{
    ClearCopyAndRelease(*this, true);
}

CPDFAcroForm::~CPDFAcroForm() = default;

bool CPDFAcroForm::IsAcroForm(CPDFDoc* doc, const CPDFDict& dict)
{
    // Only the presence and type of Fields decide; its elements are not looked at, so an empty
    // array still counts as a form.
    CPDFObject* fields = dict.GetObj(doc, "Fields");
    return fields && fields->IsA(kArray);
}

bool CPDFAcroForm::Create(CPDFDoc* doc, std::unique_ptr<CPDFArray> fields)
{
    return CPDFTyping::Guard([&] {
        // The owner comes first: the setters and getters below hand GetOwner() to SetObj and
        // GetObj.
        SetOwner(doc);
        if (!Set_Fields(std::move(fields)))
            return false;
        auto resources = std::make_unique<CPDFResDict>();
        resources->SetOwner(doc);
        // DR must be in place before CreateDefaultResources, which fetches it through Get_DR and
        // fails without it.
        if (!Set_DR(std::move(resources), true))
            return false;
        HoldBack(Get_DR());
        if (!CreateDefaultResources())
            return false;
        // Set last, when the Helv that kDefaultDA selects is already among DR's fonts.
        return Set_DA(CPDFString::CreateFromText(kDefaultDA));
    });
}

bool CPDFAcroForm::CreateDefaultResources()
{
    CPDFDoc* doc = GetOwner();
    CPDFResDict* resources = Get_DR();
    if (!resources)
        return false;
    return CPDFTyping::Guard([&] {
        auto encodings = std::make_unique<CPDFDict>();
        // Taken before the move below hands the dictionary over, as PDFDocEncoding is added to it
        // afterwards.
        CPDFDict* encodingDict = encodings.get();
        if (!resources->SetObj(doc, "Encoding", std::move(encodings)))
            return false;
        std::unique_ptr<CPDFEncoding> encoding = CPDFEncoding::CreatePDFDocEncoding(doc);
        CPDFObjRef encodingRef;
        // Stored as an indirect object, so that encodingRef receives a reference that Helv can
        // share.
        if (!encoding || !encodingDict->SetObj(doc, "PDFDocEncoding", std::move(encoding), true, &encodingRef))
            return false;
        HoldBack(HostOf(doc)->GetObj(encodingRef));
        // Each pair is the resource name that a DA uses and the base font behind it: "/Helv 0 Tf"
        // finds Helvetica.
        for (const auto& [name, baseFont] : {std::pair{"Helv", "Helvetica"}, std::pair{"ZaDb", "ZapfDingbats"}}) {
            std::unique_ptr<CPDFFont> font = CPDFType1Font::CreateFont(doc, CPDFName(baseFont), CPDFName(""));
            CPDFFont* added = font.get();
            if (!font || !resources->AddResource(CPDFName(name), std::move(font)))
                return false;
            // ZaDb is left out: ZapfDingbats is a symbol font with an encoding of its own, which
            // text codes do not fit.
            if (std::string_view(name) == "Helv" && !added->Set_EncodingRef(encodingRef))
                return false;
            HoldBack(added);
        }
        return true;
    });
}

bool CPDFAcroForm::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return CPDFTyping::Load(*this, doc, parsed, [&] {
        CPDFTyping::TypeKey(*this, doc, "SigFlags", kNumberTypes, CPDFTyping::IntFromNumber);
        // Get_DR casts to CPDFResDict, so a DR read as a plain dictionary has to be typed here.
        CPDFTyping::TypeKey(*this, doc, "DR", kDictionary, CPDFTyping::Loaded<CPDFResDict>());
        // Runs after the typing, so that the object DR holds from now on is the one held back. A
        // form without DR skips this.
        if (auto* resources = ObjectCast<CPDFDict>(GetObj(doc, "DR"), kDictionary))
            HoldBackResources(doc, *resources);
    });
}

CPDFAcroForm* CPDFAcroForm::GetOrCreate(CPDFDoc* doc, CPDFCatalog& catalog)
{
    if (CPDFAcroForm* form = catalog.Get_AcroForm())
        return form;
    auto form = std::make_unique<CPDFAcroForm>();
    // The form is completed before the catalog sees it: when Create fails, the catalog still has
    // none and the unfinished form is dropped.
    if (!form->Create(doc, std::make_unique<CPDFArray>()))
        return nullptr;
    if (!catalog.Set_AcroForm(std::move(form), true))
        return nullptr;
    // Asked for again because the catalog took over form in the move.
    return catalog.Get_AcroForm();
}

// ---- accessors

CPDFArray* CPDFAcroForm::Get_Fields(CPDFObjRef* reference) const
{
    return ObjectCast<CPDFArray>(GetObj(GetOwner(), "Fields", reference), kArray);
}

bool CPDFAcroForm::Set_Fields(std::unique_ptr<CPDFArray> fields)
{
    return SetObj(GetOwner(), "Fields", std::move(fields));
}

CPDFArray* CPDFAcroForm::Get_CO(CPDFObjRef* reference) const
{
    return ObjectCast<CPDFArray>(GetObj(GetOwner(), "CO", reference), kArray);
}

CPDFArray* CPDFAcroForm::CalculationOrder()
{
    if (CPDFArray* order = Get_CO())
        return order;
    // The array is moved into the form, so it is read back; an existing CO is returned above and
    // never replaced.
    return SetObj(GetOwner(), "CO", std::make_unique<CPDFArray>()) ? Get_CO() : nullptr;
}

CPDFResDict* CPDFAcroForm::Get_DR(CPDFObjRef* reference) const
{
    return TypedCast<CPDFResDict>(GetObj(GetOwner(), "DR", reference));
}

bool CPDFAcroForm::Set_DR(std::unique_ptr<CPDFResDict> resources, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetOwner(), "DR", std::move(resources), indirect, reference);
}

CPDFObject* CPDFAcroForm::Get_DA(CPDFObjRef* reference) const
{
    return GetObj(GetOwner(), "DA", reference);
}

bool CPDFAcroForm::Set_DA(std::unique_ptr<CPDFObject> appearance)
{
    return SetObj(GetOwner(), "DA", std::move(appearance));
}

CPDFObject* CPDFAcroForm::Get_SigFlags(CPDFObjRef* reference) const
{
    return GetObj(GetOwner(), "SigFlags", reference);
}

bool CPDFAcroForm::Set_SigFlags(std::unique_ptr<CPDFObject> flags, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetOwner(), "SigFlags", std::move(flags), indirect, reference);
}

bool CPDFAcroForm::Set_NeedAppearances(std::unique_ptr<CPDFBool> value)
{
    return SetObj(GetOwner(), "NeedAppearances", std::move(value));
}

std::string CPDFDAFontNames::Of(CPDFDoc* doc, CPDFObject* da)
{
    // Texts beyond these (a form of ever new DA texts) are parsed each time they are asked for.
    constexpr size_t kKeptTexts = 256;
    auto* text = ObjectCast<CPDFString>(da, CPDFObject::kString);
    // Returns before the look-up, so a value that is no string takes up none of the kept entries.
    if (!text)
        return std::string();
    const std::string_view bytes(text->GetText(), static_cast<size_t>(text->GetLength()));
    // The key is the whole text, byte for byte: "/Helv 0 Tf" and "/Helv 0 Tf " are two entries
    // with the same answer.
    auto found = names_.find(bytes);
    if (found != names_.end())
        return found->second;
    std::string name = CPDFField::DAFontName(doc, da);
    // Nothing is evicted: with 256 texts kept, the 257th is parsed at each call while the first
    // 256 are still answered from the map. An empty name is kept too. The key is copied, since
    // bytes only views da's text.
    if (names_.size() < kKeptTexts)
        names_.emplace(std::string(bytes), name);
    return name;
}
