// FormFieldStandIns: field and widget entries read through their dictionaries.
#include "vesk/FormFieldStandIns.h"

#include <set>

#include "object/CPDFArray.h"
#include "object/CPDFDict.h"
#include "object/CPDFName.h"
#include "object/CPDFObject.h"
#include "object/CPDFString.h"

namespace FormFieldStandIns {

namespace {

constexpr uint16_t kBackslash = 0x5C;
constexpr uint16_t kYenSign = 0xA5;

struct KindName
{
    const char* name;
    FieldKind kind;
};

constexpr KindName kKinds[] = {{"Btn", kButton}, {"Tx", kText}, {"Ch", kChoice}, {"Sig", kSignature}};

// A null object stays null through the cast, so a missing entry and one of another type both come
// back as null and callers need a single test.
template <class T>
T* Resolve(CPDFObject* object)
{
    return dynamic_cast<T*>(object);
}

// Walks the widget and its ancestors, nearest first, until visit returns true;
// returns the node it stopped at, or null.
template <class Visit>
CPDFDict* WalkUp(CPDFDoc* doc, CPDFDict& widget, Visit visit)
{
    // The nodes met serve two ends: finding a loop of parents and counting the depth.
    std::set<const CPDFDict*> met;
    CPDFDict* node = &widget;
    // The widget itself counts as one node, so the walk sees it and at most kMaxNesting ancestors.
    while (node && met.size() <= static_cast<size_t>(CPDFObject::kMaxNesting)) {
        // A failed insert means the parents lead back to a node already visited; the walk ends
        // before visit sees it twice.
        if (!met.insert(node).second)
            return nullptr;
        if (visit(*node))
            return node;
        node = GetParent(doc, *node);
    }
    return nullptr;
}

}  // namespace

bool IsWidget(CPDFDoc* doc, const CPDFDict& annot)
{
    auto* subtype = Resolve<CPDFName>(annot.GetObj(doc, "Subtype"));
    return subtype && subtype->Is("Widget");
}

CPDFDict* GetParent(CPDFDoc* doc, const CPDFDict& widget)
{
    return Resolve<CPDFDict>(widget.GetObj(doc, "Parent"));
}

CPDFDict* FindInherited(CPDFDoc* doc, CPDFDict& widget, const char* key)
{
    // Only the key's presence counts: a nearer node whose entry has the wrong type still hides a
    // good one further up, so GetKind then gives kUnknownField.
    return WalkUp(doc, widget, [&](const CPDFDict& node) { return node.HasKey(key); });
}

CPDFObject* GetInherited(CPDFDoc* doc, CPDFDict& widget, const char* key)
{
    CPDFDict* holder = FindInherited(doc, widget, key);
    return holder ? holder->GetObj(doc, key) : nullptr;
}

int GetKind(CPDFDoc* doc, CPDFDict& widget)
{
    auto* type = Resolve<CPDFName>(GetInherited(doc, widget, "FT"));
    if (!type)
        return kUnknownField;
    for (const KindName& kind : kKinds) {
        if (type->Is(kind.name))
            return kind.kind;
    }
    return kUnknownField;
}

int32_t GetFf(CPDFDoc* doc, CPDFDict& widget)
{
    auto* flags = Resolve<CPDFNumber>(GetInherited(doc, widget, "Ff"));
    return flags ? flags->GetInt() : 0;
}

bool GetHostText(const CPDFString& text, TempString* out)
{
    CPDFText converted;
    converted.AssignString(text);
    const char* host = converted.GetHostString();
    if (!host)
        return false;
    // Reached only after a successful conversion, so a failure leaves out as it was.
    out->AssignCStr(host);
    return true;
}

bool GetFullName(CPDFDoc* doc, CPDFDict& widget, TempString* out)
{
    std::vector<TempString> names;
    bool converted = true;
    // The visitor returns false on every path, so the walk runs on to the root and its null result
    // is ignored.
    WalkUp(doc, widget, [&](const CPDFDict& node) {
        auto* partial = Resolve<CPDFString>(node.GetObj(doc, "T"));
        // A node without T adds neither a name nor a full stop.
        if (!partial)
            return false;
        TempString name;
        // Once a conversion fails, converted stays false and later names are not converted; the
        // gathered list is then dropped.
        converted = converted && GetHostText(*partial, &name);
        names.push_back(name);
        return false;
    });
    if (!converted)
        return false;
    out->Clear();
    // The names were gathered from the widget upwards, so they are joined backwards: {"b", "a"}
    // becomes "a.b".
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        if (!out->IsEmpty())
            out->AppendChar('.');
        out->Append(name->GetText(), name->GetLength());
    }
    return true;
}

void RemoveAppearance(CPDFDoc* doc, CPDFDict& widget)
{
    widget.RemoveObj(doc, "AP");
}

int FindButtonOption(CPDFDoc* doc, CPDFDict& widget, const TempString& value)
{
    auto* options = Resolve<CPDFArray>(GetInherited(doc, widget, "Opt"));
    if (!options)
        return -1;
    // Entries that are no string or fail to convert are passed over but still count, so the index
    // is the position in Opt. Of equal entries the first wins.
    for (int index = 0; index < options->GetCount(); ++index) {
        auto* option = Resolve<CPDFString>(options->GetObj(doc, index));
        TempString text;
        if (option && GetHostText(*option, &text) && text == value)
            return index;
    }
    return -1;
}

CPDFString* FindChoiceOption(CPDFDoc* doc, CPDFDict& widget, const TempString& value)
{
    auto* options = Resolve<CPDFArray>(GetInherited(doc, widget, "Opt"));
    if (!options)
        return nullptr;
    for (int index = 0; index < options->GetCount(); ++index) {
        CPDFObject* entry = options->GetObj(doc, index);
        if (auto* pair = Resolve<CPDFArray>(entry))
            entry = pair->GetObj(doc, 0);
        auto* option = Resolve<CPDFString>(entry);
        TempString text;
        // The result is the string object held in Opt, not a copy of it.
        if (option && GetHostText(*option, &text) && text == value)
            return option;
    }
    return nullptr;
}

void ConvertYen(std::vector<uint16_t>& text)
{
    for (uint16_t& unit : text) {
        // Whole 16-bit units are compared, so a unit such as 0x5C0F, which merely contains the
        // byte 5C, is left alone.
        if (unit == kBackslash)
            unit = kYenSign;
    }
}

CPDFString* FindDA(CPDFDoc* doc, CPDFDict& widget, CPDFDict* acroForm)
{
    // A DA that is not a string counts as none here, and the form's DA is tried next.
    if (auto* inherited = Resolve<CPDFString>(GetInherited(doc, widget, "DA")))
        return inherited;
    return acroForm ? Resolve<CPDFString>(acroForm->GetObj(doc, "DA")) : nullptr;
}

}  // namespace FormFieldStandIns
