// TemplateFields: page 1's widgets walked in a document of the class library's own, opened
// beside the merge (the library's exports cannot list field names). Only the widgets are
// read whole and typed: the page is read once more by the merge, and may hold many other
// annotations.
#include "TemplateFields.h"

#include <algorithm>
#include <memory>
#include <numeric>
#include <optional>

#include "base/ScopeGuard.h"
#include "document/CPDFCatalog.h"
#include "document/CPDFPages.h"
#include "file/CPDFFileStruct.h"
#include "interactive/CPDFAnnotation.h"
#include "interactive/CPDFBtnField.h"
#include "interactive/CPDFChField.h"
#include "interactive/CPDFField.h"
#include "interactive/CPDFTxField.h"
#include "interactive/InteractiveTyping.h"
#include "object/CPDFArray.h"
#include "object/CPDFName.h"
#include "object/CPDFDocHost.h"
#include "object/CPDFDocStruct.h"
#include "object/CPDFString.h"
#include "pdfdoc/CPDFDoc.h"
#include "pdfdoc/CPDFLib.h"
#include "pdfdoc/CPDFWidgetFields.h"
#include "vesk/FieldValues.h"

namespace ostrel {
namespace {

// The partial name that names widget: its own T, else the nearest ancestor's; null when that
// is not a string. The end of a page renames and fills only widgets that have one.
const CPDFString* PartialNameOf(const CPDFField& widget)
{
    CPDFDoc* doc = widget.GetOwner();
    if (widget.HasKey("T"))
        return dynamic_cast<const CPDFString*>(widget.GetObj(doc, "T"));
    return dynamic_cast<const CPDFString*>(widget.FindInherited("T"));
}

// The MaxLen of a text field, its own or inherited, when it is a number of no less than 0.
std::optional<size_t> MaxLengthOf(CPDFTxField& text)
{
    const auto* limit = dynamic_cast<const CPDFNumber*>(text.Get_MaxLen());
    if (!limit || limit->GetInt() < 0)
        return std::nullopt;
    return static_cast<size_t>(limit->GetInt());
}

// Notes in values what filling the field of widget, named name, does with a value.
// lentFrom: see FieldValues::StateValues; states: the page's.
void AddFieldValues(CPDFField& widget, const CPDFDict* lentFrom, FieldValues::PageStates& states,
                    const std::string& name, TemplateFieldValues& values)
{
    if (FieldValues::TakesNoValue(widget)) {
        values.valueless.insert(name);
        return;
    }
    if (auto* button = dynamic_cast<CPDFBtnField*>(&widget)) {
        // A radio group's values are noted at its first widget: its others have the same.
        bool again = false;
        const std::set<std::string>& buttonStates = states.Of(*button, lentFrom, &again);
        if (!again)
            values.states[name].insert(buttonStates.begin(), buttonStates.end());
        return;
    }
    if (auto* text = dynamic_cast<CPDFTxField*>(&widget)) {
        if (std::optional<size_t> limit = MaxLengthOf(*text)) {
            auto [entry, added] = values.maxLengths.emplace(name, *limit);
            entry->second = added ? *limit : std::min(entry->second, *limit);
        }
        return;
    }
    auto* choice = dynamic_cast<CPDFChField*>(&widget);
    std::optional<std::set<std::string>> options = choice ? FieldValues::OptionValues(*choice) : std::nullopt;
    if (options)
        values.options[name].insert(options->begin(), options->end());
}

// The annotation of annots at index, null when it is no dictionary. An annotation the
// document does not hold was never typed, so it is no field: it is not read.
CPDFDict* HeldAnnotation(CPDFDoc* doc, const CPDFArray& annots, int index, CPDFObjRef* reference)
{
    if (annots.GetRef(index, reference) && !doc->FindObj(*reference, false))
        return nullptr;
    return ObjectCast<CPDFDict>(annots.GetObj(doc, index), CPDFObject::kDictionary);
}

// Adds the names of the field widgets of annots to names, each widget's field found as the
// page copy finds it, so that a name is told exactly when a merge fills its field.
void AddFieldNames(CPDFDoc* doc, const CPDFArray& annots, std::set<std::string>* names,
                   TemplateFieldValues* values)
{
    // onPage knows the page's annotations by address while their fields are typed: the
    // hold keeps every address it holds one object's until the names are read.
    TableHold hold(doc);
    CPDFWidgetFields widgetFields(*doc);
    const int count = annots.GetCount();
    std::set<const CPDFDict*> onPage;
    for (int index = 0; index < count; ++index) {
        CPDFObjRef reference;
        onPage.insert(HeldAnnotation(doc, annots, index, &reference));
    }
    FieldValues::PageStates states(onPage);
    for (int index = 0; index < count; ++index) {
        CPDFObjRef reference;
        CPDFDict* annot = HeldAnnotation(doc, annots, index, &reference);
        std::unique_ptr<CPDFWidgetFields::Lent> lent;
        CPDFField* widget = annot ? widgetFields.FieldOf(*annot, reference, &lent) : nullptr;
        // A widget left as read because the file cannot give its field tree: its name is
        // read again to fail as it fails, so that no title is told to name no field.
        if (!widget && annot && CPDFField::IsWidget(doc, *annot))
            InteractiveTyping::FindOwnOrInherited(doc, *annot, "T");
        if (!widget || CPDFWidgetFields::IsSigned(*widget) || !PartialNameOf(*widget))
            continue;
        // Empty for a name with a character that host text lacks: no title equals it.
        std::string name = widget->GetFullName();
        if (name.empty())
            continue;
        if (values)
            AddFieldValues(*widget, lent ? annot : nullptr, states, name, *values);
        names->insert(std::move(name));
    }
}

// Page 1 of doc as it stands, its page tree typed on the way; null when there is none.
CPDFDict* FirstPage(CPDFDoc& doc)
{
    CPDFTrailer* trailer = doc.GetTrailer();
    auto* catalog = trailer ? TypedCast<CPDFCatalog>(trailer->Get_Root()) : nullptr;
    CPDFPages* pages = catalog ? catalog->Get_Pages() : nullptr;
    return pages ? pages->GetPageAsRead(0) : nullptr;
}

// Whether an element of Annots is surely no widget, told without reading the whole
// annotation where it is still unread in the file: its Subtype alone is looked up.
bool IsNoWidget(CPDFDoc* doc, const CPDFAtom& element)
{
    if (!element.IsRef())
        return false;
    const auto& reference = static_cast<const CPDFObjRef&>(element);
    if (doc->FindObj(reference, false))
        return false;
    FoundObject<CPDFObject> subtype = doc->PeekDictEntry(reference, "Subtype");
    // One that cannot be read is read again as always, to fail as it fails.
    if (doc->GetError().code != 0)
        return false;
    const auto* name = ObjectCast<CPDFName>(subtype.get(), CPDFObject::kName);
    return !name || !name->Is("Widget");
}

// The make step of Annots for widgets alone (only a widget can be a field); any other
// annotation stays as read.
std::unique_ptr<CPDFObject> TypeWidget(CPDFDoc* doc, CPDFObject& parsed)
{
    auto& annotation = static_cast<CPDFDict&>(parsed);
    if (CPDFAnnotation::KindOf(doc, annotation) != CPDFAnnotation::kWidget)
        return nullptr;
    return CPDFAnnotation::CreateAnnotation(doc, annotation);
}

}  // namespace

bool ReadTemplateFieldNames(const std::string& path, std::set<std::string>* names, TemplateFieldValues* values,
                            bool* tableRebuilt)
{
    std::unique_ptr<CPDFLib> lib = CPDFLib::Create(nullptr, nullptr, nullptr, nullptr, nullptr, -1);
    if (!lib)
        return false;
    std::unique_ptr<CPDFDoc> doc = lib->OpenDoc(path.c_str(), nullptr);
    if (!doc)
        return false;
    ScopeGuard tellRebuilt([&] {
        if (tableRebuilt)
            *tableRebuilt = doc->WasTableRebuilt();
    });
    return CPDFTyping::Guard([&] {
        CPDFDict* page = doc->IsFDF() ? nullptr : FirstPage(*doc);
        if (!page)
            return false;
        CPDFTyping::TypeElements(*page, doc.get(), "Annots", CPDFObject::kDictionary, TypeWidget, IsNoWidget);
        if (const auto* annots = ObjectCast<CPDFArray>(page->GetObj(doc.get(), "Annots"), CPDFObject::kArray))
            AddFieldNames(doc.get(), *annots, names, values);
        return true;
    });
}

// The columns are sorted by title, so that the columns of one title stand together and
// each title is looked at once, however many columns it takes.
std::vector<TitleWarning> TitleWarnings(const std::vector<std::string>& titles, const std::set<std::string>* names,
                                        size_t maxWarnings, size_t* more)
{
    std::vector<size_t> columns(titles.size());
    std::iota(columns.begin(), columns.end(), size_t(0));
    std::stable_sort(columns.begin(), columns.end(), [&](size_t a, size_t b) { return titles[a] < titles[b]; });
    std::vector<TitleWarning> warnings;
    for (size_t first = 0, next = 0; first < columns.size(); first = next) {
        const std::string& title = titles[columns[first]];
        for (next = first + 1; next < columns.size() && titles[columns[next]] == title;)
            ++next;
        if (title.empty())
            continue;
        if (names && !names->count(title))
            warnings.push_back(TitleWarning{TitleWarning::kUnmatched, columns[first]});
        if (next - first > 1)
            warnings.push_back(TitleWarning{TitleWarning::kDuplicate, columns[first]});
    }
    const auto earlier = [](const TitleWarning& a, const TitleWarning& b) {
        return a.column != b.column ? a.column < b.column : a.kind < b.kind;
    };
    const size_t told = std::min(warnings.size(), maxWarnings);
    std::partial_sort(warnings.begin(), warnings.begin() + static_cast<std::ptrdiff_t>(told), warnings.end(), earlier);
    *more = warnings.size() - told;
    warnings.resize(told);
    return warnings;
}

}  // namespace ostrel
