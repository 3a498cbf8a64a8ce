// Choice fields.
#include "CPDFChField.h"

#include <string>

#include "interactive/InteractiveTyping.h"
#include "object/CPDFArray.h"
#include "object/CPDFString.h"

// Types, searches, merges and copies the fields whose FT is Ch. Loading types the strings and
// numbers of Opt, V, DV and TI in the field's dictionary, and the getters then find each entry in
// the field itself or in an ancestor. FindOption compares against the Opt entry that Get_Opt finds
// this way.
CPDFChField::CPDFChField() : CPDFField(kChoiceField) {}

CPDFChField::~CPDFChField() = default;

bool CPDFChField::IsChField(const CPDFDict& dict, CPDFDoc* doc)
{
    return IsWidgetOfType(doc, dict, "Ch");
}

bool CPDFChField::Load(CPDFDoc* doc, CPDFDict& field)
{
    return LoadNode(doc, field, 0);
}

bool CPDFChField::LoadNode(CPDFDoc* doc, CPDFDict& node, int depth)
{
    // LoadNode hands itself on, so that a parent node is typed by the same rules.
    LoadParent(doc, node, depth, LoadNode);
    if (!LoadFieldKeys(node, doc))
        return false;
    if (auto* options = ObjectCast<CPDFArray>(node.GetObj(doc, "Opt"), kArray))
        TypeStringElements(doc, *options, true);
    TypeValue(doc, node, "V");
    TypeValue(doc, node, "DV");
    CPDFTyping::TypeKey(node, doc, "TI", kNumber | kInteger | kReal, CPDFTyping::IntFromNumber);
    return true;
}

void CPDFChField::TypeValue(CPDFDoc* doc, CPDFDict& node, const char* key)
{
    // An array of selected values is typed element by element, without descending into inner
    // arrays.
    if (auto* values = ObjectCast<CPDFArray>(node.GetObj(doc, key), kArray)) {
        TypeStringElements(doc, *values, false);
        return;
    }
    CPDFTyping::TypeKey(node, doc, key, kString, CPDFTyping::TextFromString);
}

std::unique_ptr<CPDFObject> CPDFChField::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return DuplicateAs<CPDFChField>({"Opt", "V", "DV", "TI"}, target, source);
}

bool CPDFChField::MergeIntoParent()
{
    // The common entries go first: if they are refused, parent is null and none of these is tried.
    // Opt and TI need a parent without the entry, V and DV also accept one with the same text.
    CPDFDict* parent = CPDFField::MergeIntoParent() ? Get_Parent() : nullptr;
    return parent && MoveUp(*parent, "Opt", Absent) && MoveUp(*parent, "V", AbsentOrSameText) &&
           MoveUp(*parent, "DV", AbsentOrSameText) && MoveUp(*parent, "TI", Absent);
}

const char* CPDFChField::GetTypeName() const
{
    // Ff 0x60000 has the 0x20000 bit and gives Combo Box; 0x40000 alone, or no number, gives List
    // Box.
    auto* flags = ObjectCast<CPDFNumber>(Get_Ff(), kNumber | kInteger | kReal);
    return flags && (static_cast<uint32_t>(flags->GetInt()) & kCombo) ? "Combo Box" : "List Box";
}

long CPDFChField::FindOption(const CPDFString& value, CPDFString* option) const
{
    CPDFDoc* doc = GetOwner();
    auto* options = ObjectCast<CPDFArray>(Get_Opt(), kArray);
    std::string key;
    if (!options || !HostTextOf(&value, key))
        return -1;
    for (int index = 0; index < options->GetCount(); ++index) {
        CPDFObject* element = options->GetObj(doc, index);
        // A pair is matched by its first element: in [(a) [(b) (Bee)]] the value b returns 1, and
        // Bee returns -1.
        if (auto* pair = ObjectCast<CPDFArray>(element, kArray))
            element = pair->GetObj(doc, 0);
        auto* text = ObjectCast<CPDFString>(element, kString | kText);
        std::string candidate;
        if (!text || !HostTextOf(text, candidate) || candidate != key)
            continue;
        if (option)
            option->AssignString(*text);
        return index;
    }
    return -1;
}

CPDFObject* CPDFChField::Get_Opt(CPDFObjRef* reference) const
{
    return GetInherited("Opt", reference);
}

CPDFObject* CPDFChField::Get_V(CPDFObjRef* reference) const
{
    return GetInherited("V", reference);
}

CPDFObject* CPDFChField::Get_DV(CPDFObjRef* reference) const
{
    return GetInherited("DV", reference);
}

CPDFObject* CPDFChField::Get_TI(CPDFObjRef* reference) const
{
    return GetInherited("TI", reference);
}
