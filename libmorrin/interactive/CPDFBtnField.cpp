// Button fields.
#include "CPDFBtnField.h"

#include <string>

#include "interactive/InteractiveTyping.h"
#include "object/CPDFArray.h"
#include "object/CPDFName.h"

// Handles button fields, whose export values and states may sit on the field or on a node above
// it. Load types the common entries and Opt along the parent chain, and the getters look values up
// through GetInherited. FindOption and GetOption both read options through OptionOf, so they agree
// on what an option's text and state are.
CPDFBtnField::CPDFBtnField() : CPDFField(kButtonField) {}

CPDFBtnField::~CPDFBtnField() = default;

bool CPDFBtnField::IsBtnField(const CPDFDict& dict, CPDFDoc* doc)
{
    return IsWidgetOfType(doc, dict, "Btn");
}

bool CPDFBtnField::Load(CPDFDoc* doc, CPDFDict& field)
{
    return LoadNode(doc, field, 0);
}

bool CPDFBtnField::LoadNode(CPDFDoc* doc, CPDFDict& node, int depth)
{
    // LoadNode passes itself as the loader for the parent, so nodes further up get the same
    // typing; depth is 0 for the field itself.
    LoadParent(doc, node, depth, LoadNode);
    if (!LoadFieldKeys(node, doc))
        return false;
    // This looks at the node's own Opt; an inherited one belongs to the node that holds it.
    if (auto* options = ObjectCast<CPDFArray>(node.GetObj(doc, "Opt"), kArray))
        TypeStringElements(doc, *options, true);
    return true;
}

std::unique_ptr<CPDFObject> CPDFBtnField::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    return DuplicateAs<CPDFBtnField>({"Opt", "V", "DV"}, target, source);
}

bool CPDFBtnField::MergeIntoParent()
{
    // Get_Parent is asked only once the common merge has succeeded. The moves then run in order
    // and stop at the first that fails, so false can come after earlier entries have moved.
    CPDFDict* parent = CPDFField::MergeIntoParent() ? Get_Parent() : nullptr;
    return parent && MoveUp(*parent, "Opt", Absent) && MoveUp(*parent, "V", AbsentOrSameText) &&
           MoveUp(*parent, "DV", AbsentOrSameText);
}

const char* CPDFBtnField::GetTypeName() const
{
    auto* flags = ObjectCast<CPDFNumber>(Get_Ff(), kNumber | kInteger | kReal);
    uint32_t bits = flags ? static_cast<uint32_t>(flags->GetInt()) : 0;
    // Radio is tested first, so flags 0x18000 give Radio Button, 0x10000 gives Button, and missing
    // flags count as 0 and give Check Box.
    if (bits & kRadio)
        return "Radio Button";
    if (bits & kPushButton)
        return "Button";
    return "Check Box";
}

long CPDFBtnField::FindOption(const CPDFName& value, CPDFName* state) const
{
    const std::string key = value.ToString();
    // Opt read once, not once for each option.
    CPDFArray* options = ObjectCast<CPDFArray>(Get_Opt(), kArray);
    const long count = options ? options->GetCount() : 0;
    for (long index = 0; index < count; ++index) {
        std::string text;
        CPDFName optionState;
        // Unusable elements are skipped but still count, and the first match wins: for Opt [(A)
        // (B) (B)] and value B the result is 1 with state "1".
        if (!OptionOf(options, index, &text, &optionState) || text != key)
            continue;
        // A pair without a text as element 1 leaves optionState empty; the index is still
        // returned, but the caller's state keeps its old value.
        if (state && !optionState.ToString().empty())
            *state = optionState;
        return index;
    }
    return -1;
}

// Elements that name no option are counted too, so GetOption can return false for an index below
// this count.
long CPDFBtnField::GetOptionCount() const
{
    auto* options = ObjectCast<CPDFArray>(Get_Opt(), kArray);
    return options ? options->GetCount() : 0;
}

// Both text and state must be non-null, unlike state in FindOption, because OptionOf writes
// through them.
bool CPDFBtnField::GetOption(long index, std::string* text, CPDFName* state) const
{
    return OptionOf(ObjectCast<CPDFArray>(Get_Opt(), kArray), index, text, state);
}

bool CPDFBtnField::OptionOf(CPDFArray* options, long index, std::string* text, CPDFName* state) const
{
    CPDFDoc* doc = GetOwner();
    CPDFObject* option = options ? options->GetObj(doc, static_cast<int>(index)) : nullptr;
    if (auto* pair = ObjectCast<CPDFArray>(option, kArray)) {
        CPDFObject* first = pair->GetObj(doc, 0);
        if (!ObjectCast<CPDFObject>(first, kString | kText) || !HostTextOf(first, *text))
            return false;
        std::string stateName;
        CPDFObject* second = pair->GetObj(doc, 1);
        if (second && second->IsA(kString | kText) && HostTextOf(second, stateName))
            state->Assign(stateName.data(), static_cast<long>(stateName.size()));
        return true;
    }
    if (!option || !option->IsA(kString | kText) || !HostTextOf(option, *text))
        return false;
    // A plain text has no state of its own, so its position serves as one: element 2 gives "2".
    const std::string number = std::to_string(index);
    state->Assign(number.data(), static_cast<long>(number.size()));
    return true;
}

CPDFObject* CPDFBtnField::Get_Opt(CPDFObjRef* reference) const
{
    return GetInherited("Opt", reference);
}

CPDFObject* CPDFBtnField::Get_V(CPDFObjRef* reference) const
{
    return GetInherited("V", reference);
}

CPDFObject* CPDFBtnField::Get_DV(CPDFObjRef* reference) const
{
    return GetInherited("DV", reference);
}
