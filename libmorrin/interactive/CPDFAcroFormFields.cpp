// The field tree merge: FindField and AddField, which give each copied
// widget its place in the form's field tree by its dotted name.
#include "CPDFAcroForm.h"

#include <algorithm>
#include <set>
#include <string_view>
#include <vector>

#include "base/CodePage.h"
#include "interactive/CPDFField.h"
#include "interactive/InteractiveTyping.h"
#include "object/CPDFArray.h"
#include "object/CPDFDocHost.h"
#include "object/CPDFName.h"
#include "object/CPDFString.h"

namespace {

using NamePart = CPDFFieldNamePart;

// The text in UTF-8 of a T's bytes as a file means them.
std::string TextOfBytes(const std::string& bytes)
{
    return InteractiveTyping::TextBytes{bytes.data(), static_cast<long>(bytes.size())}.ToUTF8();
}

// A name component in host text as the bytes of the text string a T holds: its bytes
// when they are ASCII, else UTF-16BE behind FE FF; bytes that do not convert stay.
std::string HostPartBytes(const std::string& text)
{
    bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii) {
        CPDFText made;
        made.SetHostString(text.c_str());
        if (made.GetLength() > 0)
            return made.ToString();
    }
    return text;
}

// The first component of a dotted name, which text then leaves out (as
// CPDFField::PopNameComponent does, on a view of the name).
std::string_view PopComponent(std::string_view& text)
{
    const size_t stop = text.find('.');
    const std::string_view head = text.substr(0, stop);
    text = stop == std::string_view::npos ? std::string_view() : text.substr(stop + 1);
    return head;
}

// The components of a T. Host text is cut at its full stops and each part becomes a
// text string; a text string as a file holds it is cut at the full stops of its own
// encoding, and each part keeps its bytes.
std::vector<NamePart> SplitName(const std::string& name, bool fileText)
{
    std::vector<NamePart> parts;
    if (!fileText || name.size() < 2 || name[0] != '\xFE' || name[1] != '\xFF') {
        parts.reserve(1 + static_cast<size_t>(std::count(name.begin(), name.end(), '.')));
        std::string_view rest = name;
        while (!rest.empty()) {
            const std::string part(PopComponent(rest));
            std::string bytes = fileText ? part : HostPartBytes(part);
            parts.push_back(NamePart{TextOfBytes(bytes), bytes});
        }
        return parts;
    }
    const std::string mark = name.substr(0, 2);
    for (size_t start = 2; start + 1 < name.size();) {
        size_t stop = start;
        while (stop + 1 < name.size() && !(name[stop] == '\0' && name[stop + 1] == '.'))
            stop += 2;
        std::string bytes = mark + name.substr(start, stop - start);
        parts.push_back(NamePart{TextOfBytes(bytes), bytes});
        start = stop + 2;
    }
    return parts;
}

// The text of a dotted name: the parts' texts joined by full stops.
std::string JoinedText(const std::vector<NamePart>& parts)
{
    std::string text;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            text += '.';
        text += parts[i].text;
    }
    return text;
}

// The number of nodes with T from node up along Parent.
size_t NamedDepth(CPDFDoc* doc, const CPDFDict& node)
{
    size_t depth = node.HasKey("T") ? 1 : 0;
    InteractiveTyping::WalkParents(doc, node, [&](CPDFDict& ancestor, const CPDFObjRef&) {
        depth += ancestor.HasKey("T") ? 1 : 0;
        return false;
    });
    return depth;
}

CPDFArray* KidsOf(CPDFDoc* doc, const CPDFDict& node)
{
    return ObjectCast<CPDFArray>(node.GetObj(doc, "Kids"), CPDFObject::kArray);
}

// The dotted name of node: the T of it and of the nodes above it, in UTF-8.
std::string NameOfNode(CPDFDoc* doc, const CPDFDict& node)
{
    std::vector<std::string> names;
    auto add = [&](const CPDFDict& named) {
        if (const CPDFObject* t = named.GetObj(doc, "T"))
            names.push_back(CPDFField::NameTextOf(t));
    };
    add(node);
    InteractiveTyping::WalkParents(doc, node, [&](CPDFDict& ancestor, const CPDFObjRef&) {
        add(ancestor);
        return false;
    });
    std::string name;
    for (auto part = names.rbegin(); part != names.rend(); ++part)
        name += (name.empty() ? "" : ".") + *part;
    return name;
}

// True when the name t holds reads as text, as CPDFField::NameTextOf gives it: printable
// ASCII, which most names are, reads as its bytes and is compared without a conversion.
bool NameReads(const CPDFObject* t, std::string_view text)
{
    const auto bytes = InteractiveTyping::TextOf(t);
    if (!bytes)
        return text.empty();
    const std::string_view view(bytes->GetText(), static_cast<size_t>(std::max(bytes->GetLength(), 0L)));
    if (!view.empty() && IsPrintableASCII(view))
        return view == text;
    return CPDFField::NameTextOf(t) == text;
}

const CPDFName::Wanted kNameKey("T");
const CPDFName::Wanted kTypeKey("FT");

// The entries a field node made for two widgets of one name mostly ends with.
constexpr int kFieldNodeRoom = 10;

// The direct value that field holds under key, else what inherited() finds: a copied
// widget mostly holds its own name and type, found without a walk up its parents.
template <class Inherited>
const CPDFObject* OwnOr(const CPDFField& field, const CPDFName::Wanted& key, Inherited inherited)
{
    const CPDFAtom* own = field.GetAtom(key);
    if (own && own->IsObject())
        return static_cast<const CPDFObject*>(own);
    return inherited();
}

bool IsName(const CPDFObject* value)
{
    return value && value->IsA(CPDFObject::kName);
}

// The name under t, split into split, of a field of the type under type; false when
// AddField refuses them: no type, or no name.
bool SplitNameOf(const CPDFObject* t, const CPDFObject* type, bool fileText, CPDFFieldName& split)
{
    const auto bytes = InteractiveTyping::TextOf(t);
    if (!IsName(type) || !bytes || bytes->GetLength() == 0)
        return false;
    split.parts = SplitName(bytes->ToString(), fileText);
    if (split.parts.empty())
        return false;
    split.text = JoinedText(split.parts);
    return true;
}

// Why a name cannot be placed, as the cause its caller's failure names; null.
std::nullptr_t Refuse(const std::string& why)
{
    NoteFailure("CPDFAcroForm", "AddField", kInvalidFormat, why);
    return nullptr;
}

// A terminal field holds widgets, never other fields: a field and a name below it clash.
std::nullptr_t RefuseBelowField(const std::string& field, const std::string& below)
{
    return Refuse("the field " + field + " clashes with " + below + " below it: a field with widgets holds no fields");
}

// The text string of a T's bytes.
std::unique_ptr<CPDFText> TextOf(const std::string& bytes)
{
    auto made = std::make_unique<CPDFText>();
    made->Assign(bytes.data(), static_cast<long>(bytes.size()));
    return made;
}

// Gives widget the T of bytes; a direct text string with those bytes that it holds already
// stays (a copy holds its whole name, which mostly is a name of one part).
bool SetName(CPDFField& widget, const std::string& bytes)
{
    // The atom as held: a reference to a string is replaced, as by any new name.
    const auto* held = ObjectCast<CPDFText>(widget.GetAtom("T"), CPDFObject::kText);
    if (held && static_cast<size_t>(held->GetLength()) == bytes.size() &&
        std::equal(bytes.begin(), bytes.end(), held->GetText()))
        return true;
    return widget.Set_T(TextOf(bytes));
}

// A new chain node: T component, empty Kids, registered in doc.
CPDFDict* NewNode(CPDFDoc* doc, const NamePart& component, CPDFObjRef& reference)
{
    auto node = std::make_unique<CPDFDict>();
    CPDFDict* made = node.get();
    if (!node->SetObj(doc, "T", TextOf(component.bytes)) ||
        !node->SetObj(doc, "Kids", std::make_unique<CPDFArray>()))
        return nullptr;
    reference = CPDFObjRef();
    if (!HostOf(doc)->RegistObj(std::move(node), &reference))
        return nullptr;
    return made;
}

// Hangs child under parent: a reference in parent's Kids, Parent in child.
bool Link(CPDFDict& parent, const CPDFObjRef& parentRef, CPDFDict& child, const CPDFObjRef& childRef, CPDFDoc* doc)
{
    CPDFArray* kids = KidsOf(doc, parent);
    return kids && kids->PushRef(childRef) && child.SetRef("Parent", parentRef);
}

// The entry of a name set for the first component of a name, made when the set lacks one, so
// that a widget's name is looked up once; an entry made is taken out again unless Keep is
// called: a widget not placed leaves the set as it was.
class NameEntry
{
public:
    NameEntry(CPDFFieldNameSet* names, const std::string& first) : names_(names)
    {
        if (!names_)
            return;
        auto [entry, added] = names_->try_emplace(first);
        entry_ = entry;
        added_ = added;
    }
    ~NameEntry()
    {
        // Nothing joins the set between: the entry is where it was made.
        if (added_ && !kept_)
            names_->erase(entry_);
    }
    NameEntry(const NameEntry&) = delete;
    NameEntry& operator=(const NameEntry&) = delete;

    // The top the set held for the component; null when it held none (or no set is kept).
    const CPDFObjRef* Known() const { return names_ && !added_ ? &entry_->second : nullptr; }
    void Keep(const CPDFObjRef& top)
    {
        if (!names_)
            return;
        entry_->second = top;
        kept_ = true;
    }

private:
    CPDFFieldNameSet* names_;
    CPDFFieldNameSet::iterator entry_;
    bool added_ = false;
    bool kept_ = false;
};

} // namespace

CPDFDict* CPDFAcroForm::FindField(CPDFDict& node, const std::string& name, CPDFObjRef* reference)
{
    std::vector<uint16_t> units(name.size());
    int count = ShiftJISToUnicode(units.data(), name.data(), static_cast<int>(name.size()));
    return FindNamed(node, UnicodeToUTF8(units.data(), count > 0 ? static_cast<size_t>(count) : 0), reference);
}

// Steps down from node one name component at a time, without recursion: each step
// uses up a component, so the name's length bounds the walk however deep the tree.
CPDFDict* CPDFAcroForm::FindNamed(CPDFDict& node, const std::string& name, CPDFObjRef* reference,
                                  const std::set<std::string>* mixed)
{
    CPDFDoc* doc = GetOwner();
    if (name.empty())
        return nullptr;
    CPDFObject* t = node.GetObj(doc, "T");
    if (!t)
        return Refuse("a node of the field tree above " + name + " has no name");
    // The components not used up yet; a view, as copying the rest at each step would cost
    // a deep tree's name once for each of its levels.
    std::string_view rest = name;
    std::string_view head = PopComponent(rest);
    if (!InteractiveTyping::TextOf(t) || !NameReads(t, head)) {
        CPDFObjRef parentRef;
        CPDFDict* parent = InteractiveTyping::ParentOf(doc, node, &parentRef);
        if (!parent)
            return this;
        if (reference)
            *reference = parentRef;
        return parent;
    }
    CPDFDict* found = &node;
    // Whether the template gives found's field widgets and named kids both: then the
    // whole name may end at it and a name may go on below its widgets.
    auto holdsBoth = [&] { return mixed && !mixed->empty() && mixed->count(NameOfNode(doc, *found)) > 0; };
    for (;;) {
        const bool field = found->HasKey("FT");
        if (field && rest.empty())
            return found;
        if (field && !holdsBoth())
            return RefuseBelowField(NameOfNode(doc, *found), NameOfNode(doc, *found) + "." + std::string(rest));
        if (!field && rest.empty() && holdsBoth())
            return found;
        CPDFArray* kids = KidsOf(doc, *found);
        // A lone widget, which becomes a field node when the name is placed below it.
        if (field && !kids)
            return found;
        if (!kids || kids->IsEmpty())
            return Refuse("the node " + NameOfNode(doc, *found) + " of the field tree has no kids");
        std::string_view below = rest;
        head = PopComponent(below);
        CPDFDict* next = nullptr;
        CPDFObjRef nextRef;
        for (int i = 0; !next && i < kids->GetCount(); ++i) {
            CPDFObjRef kidRef;
            auto* kid = ObjectCast<CPDFDict>(kids->GetObj(doc, i, &kidRef), kDictionary);
            if (!kid)
                return Refuse("a kid of the node " + NameOfNode(doc, *found) + " is no field");
            // The whole name is used up at a node that holds fields.
            if (rest.empty())
                return RefuseBelowField(NameOfNode(doc, *found), NameOfNode(doc, *kid));
            CPDFObject* kidName = kid->GetObj(doc, "T");
            // A kid without a name of a field is one of its widgets.
            if (!kidName && field)
                continue;
            if (!kidName)
                return Refuse("a node of the field tree above " + std::string(rest) + " has no name");
            if (InteractiveTyping::TextOf(kidName) && NameReads(kidName, head)) {
                next = kid;
                nextRef = kidRef;
            }
        }
        if (!next)
            return found;
        found = next;
        rest = below;
        if (reference)
            *reference = nextRef;
    }
}

bool CPDFAcroForm::AddField(std::unique_ptr<CPDFField> widget, CPDFObjRef* reference, int start,
                            CPDFFieldNameSet* names, bool fileText, const std::set<std::string>* mixed,
                            const CPDFFieldName* split)
{
    CPDFDoc* doc = GetOwner();
    CPDFObjRef fieldsRef;
    CPDFArray* fields = Get_Fields(&fieldsRef);
    if (!widget || !doc || !fields)
        return false;
    if (fieldsRef.IsValid() && !HostOf(doc)->UpdateObj(fieldsRef))
        return false;
    CPDFFieldName own;
    if (!split) {
        if (!SplitNameOf(OwnOr(*widget, kNameKey, [&] { return widget->Get_T(); }),
                         OwnOr(*widget, kTypeKey, [&] { return widget->Get_FT(); }), fileText, own))
            return false;
        split = &own;
    }
    const std::vector<NamePart>& parts = split->parts;
    const std::string& name = split->text;
    NameEntry entry(names, parts.front().text);
    return CPDFTyping::Guard([&] {
        CPDFObjRef foundRef;
        CPDFDict* found = FindTopNamed(name, start, names != nullptr, entry.Known(), foundRef, mixed);
        if (!found)
            return false;
        if (found == this)
            found = nullptr;

        // A number reserved for the widget (what the copy of its page names it by) is kept.
        CPDFObjRef widgetRef = reference ? *reference : CPDFObjRef();
        CPDFField* placing = widget.get();
        bool placed = false;
        CPDFObjRef newTop;
        if (found && NamedDepth(doc, *found) == parts.size())
            placed = PlaceAtName(*found, foundRef, widget, widgetRef, parts.back());
        else if (found)
            placed = PlaceBelowName(*found, foundRef, widget, widgetRef, parts);
        else
            placed = PlaceNew(*fields, widget, widgetRef, *split, newTop);
        if (!placed)
            return false;
        if (reference)
            *reference = widgetRef;
        // The top of the widget's new branch, which a lone widget joined by another of its
        // name no longer is: a later name of that first component is placed below it.
        // A new branch is what PlaceNew put in Fields: no walk up to its top.
        if (names) {
            CPDFObjRef topRef = widgetRef;
            if (!found)
                topRef = newTop;
            else
                InteractiveTyping::WalkParents(doc, *placing, [&](CPDFDict&, const CPDFObjRef& above) {
                    topRef = above;
                    return false;
                });
            entry.Keep(topRef);
        }
        return true;
    });
}

bool CPDFAcroForm::SplitFieldName(const CPDFField& widget, bool fileText, CPDFFieldName& split)
{
    const CPDFAtom* t = widget.GetAtom(kNameKey);
    const CPDFAtom* type = widget.GetAtom(kTypeKey);
    if (!t || !t->IsObject() || !type || !type->IsObject() ||
        !SplitNameOf(static_cast<const CPDFObject*>(t), static_cast<const CPDFObject*>(type), fileText, split))
        return false;
    // As SetName finds it: a direct text string of the leaf's bytes.
    const auto* held = static_cast<const CPDFObject*>(t);
    const std::string& leaf = split.parts.back().bytes;
    split.leafHeld = held->IsA(CPDFObject::kText) &&
                     static_cast<size_t>(static_cast<const CPDFText*>(held)->GetLength()) == leaf.size() &&
                     std::equal(leaf.begin(), leaf.end(), static_cast<const CPDFText*>(held)->GetText());
    return true;
}

CPDFDict* CPDFAcroForm::FindTopNamed(const std::string& name, int start, bool byNames, const CPDFObjRef* known,
                                     CPDFObjRef& reference, const std::set<std::string>* mixed)
{
    CPDFDoc* doc = GetOwner();
    if (start == -1)
        return this;
    if (byNames) {
        if (!known)
            return this;
        reference = *known;
        auto* top = ObjectCast<CPDFDict>(HostOf(doc)->GetObj(reference), kDictionary);
        return top ? FindNamed(*top, name, &reference, mixed) : nullptr;
    }
    CPDFArray* fields = Get_Fields();
    for (int i = start, count = fields ? fields->GetCount() : 0; i < count; ++i) {
        reference = CPDFObjRef();
        auto* element = ObjectCast<CPDFDict>(fields->GetObj(doc, i, &reference), kDictionary);
        CPDFDict* found = element ? FindNamed(*element, name, &reference, mixed) : nullptr;
        if (found != this)
            return found;
    }
    return this;
}

// found holds the widget's whole name: a field, or a node that the template gives
// widgets as well as fields, which becomes the field of its widgets.
bool CPDFAcroForm::PlaceAtName(CPDFDict& found, const CPDFObjRef& foundRef, std::unique_ptr<CPDFField>& owned,
                               CPDFObjRef& widgetRef, const NamePart& leaf)
{
    CPDFField* widget = owned.get();
    if (!found.HasKey("FT") && !found.SetObj(GetOwner(), "FT", std::make_unique<CPDFName>(widget->Get_FT()->GetText())))
        return false;
    return PlaceUnderField(found, foundRef, widget, owned, widgetRef, leaf);
}

// found holds a leading part of the widget's name: a node, or a field that the template
// gives named kids too, first made a field node when it is a lone widget.
bool CPDFAcroForm::PlaceBelowName(CPDFDict& found, const CPDFObjRef& foundRef, std::unique_ptr<CPDFField>& owned,
                                  CPDFObjRef& widgetRef, const std::vector<NamePart>& parts)
{
    CPDFDoc* doc = GetOwner();
    if (!found.HasKey("FT") || KidsOf(doc, found))
        return PlaceUnderNode(found, foundRef, owned, widgetRef, parts);
    const auto name = InteractiveTyping::TextOf(found.GetObj(doc, "T"));
    CPDFDict* node = nullptr;
    CPDFObjRef nodeRef;
    return name && MakeFieldNode(found, foundRef, found.GetObj(doc, "FT"), name->ToString(), node, nodeRef) &&
           PlaceUnderNode(*node, nodeRef, owned, widgetRef, parts);
}

bool CPDFAcroForm::MakeFieldNode(CPDFDict& found, const CPDFObjRef& foundRef, const CPDFObject* type,
                                 const std::string& leafBytes, CPDFDict*& node, CPDFObjRef& nodeRef)
{
    CPDFDoc* doc = GetOwner();
    auto* lone = TypedCast<CPDFField>(&found);
    const auto typeName = InteractiveTyping::TextOf(type);
    CPDFObjRef parentRef;
    CPDFDict* parent = InteractiveTyping::ParentOf(doc, found, &parentRef);
    if (!lone || !typeName || !foundRef.IsValid() || (parent && (!parentRef.IsValid() || !KidsOf(doc, *parent))))
        return false;
    CPDFArray* container = parent ? KidsOf(doc, *parent) : Get_Fields();
    // From the end: found joined the container while this page was copied,
    // and a form's Fields grows with every page.
    for (int i = container->GetCount() - 1; i >= 0; --i) {
        CPDFObjRef element;
        if (container->GetRef(i, &element) && element == foundRef) {
            container->TakeAtom(i);
            break;
        }
    }
    auto fieldNode = std::make_unique<CPDFDict>();
    // Room at once for what a field node usually gets here and when the merge fills it
    // (its kids, parent, type, name, the entries its widgets hand up, a tooltip): no
    // growing step by step as each arrives.
    fieldNode->Reserve(kFieldNodeRoom);
    node = fieldNode.get();
    nodeRef = CPDFObjRef();
    if (!fieldNode->SetObj(doc, "Kids", std::make_unique<CPDFArray>()) ||
        !HostOf(doc)->RegistObj(std::move(fieldNode), &nodeRef))
        return false;
    if (!container->PushRef(nodeRef) || (parent && !node->SetRef("Parent", parentRef)))
        return false;
    // The lone widget's name is the node's now (the node's T is made of its bytes): taken
    // before the widget gains its Parent, which then fills the name's room.
    lone->TakeAtom(kNameKey);
    if (!Link(*node, nodeRef, found, foundRef, doc))
        return false;
    const std::string typeText = typeName->ToString();
    if (!node->SetObj(doc, "FT", std::make_unique<CPDFName>(typeText.c_str())) || !node->SetObj(doc, "T", TextOf(leafBytes)))
        return false;
    return lone->MergeIntoParent();
}

// found is a terminal field of the widget's whole name: the widget joins
// it, found first becoming a field node when it is a lone widget.
bool CPDFAcroForm::PlaceUnderField(CPDFDict& found, const CPDFObjRef& foundRef, CPDFField* widget,
                                   std::unique_ptr<CPDFField>& owned, CPDFObjRef& widgetRef, const NamePart& leaf)
{
    CPDFDoc* doc = GetOwner();
    if (!InteractiveTyping::SameText(found.GetObj(doc, "FT"), widget->Get_FT())) {
        Refuse("the field " + NameOfNode(doc, found) + " is of type " + CPDFField::NameTextOf(found.GetObj(doc, "FT")) +
               ", a widget of that name of type " + CPDFField::NameTextOf(widget->Get_FT()));
        return false;
    }
    if (!foundRef.IsValid())
        return false;
    CPDFObject* foundName = found.GetObj(doc, "T");
    if (!InteractiveTyping::TextOf(foundName) || !NameReads(foundName, leaf.text))
        return false;
    // The same text may be spelled in other bytes: the field's own name stays.
    const std::string leafBytes = InteractiveTyping::TextOf(foundName)->ToString();
    CPDFDict* node = &found;
    CPDFObjRef nodeRef = foundRef;
    // A lone widget: it and the new one become the widgets of a new field node.
    if (!KidsOf(doc, found) && !MakeFieldNode(found, foundRef, widget->Get_FT(), leafBytes, node, nodeRef))
        return false;
    // The widget's own name goes: it is the field's, which node holds (checked above).
    // Taken before the widget gains its Parent, which then fills the name's room.
    widget->TakeAtom(kNameKey);
    if (!HostOf(doc)->RegistObj(std::move(owned), &widgetRef) || !Link(*node, nodeRef, *widget, widgetRef, doc))
        return false;
    return widget->MergeIntoParent();
}

// found is a node whose name is a leading part of the widget's: the rest of
// the path becomes chain nodes below it, the widget a terminal field there.
bool CPDFAcroForm::PlaceUnderNode(CPDFDict& found, const CPDFObjRef& foundRef, std::unique_ptr<CPDFField>& owned,
                                  CPDFObjRef& widgetRef, const std::vector<NamePart>& components)
{
    CPDFDoc* doc = GetOwner();
    size_t known = NamedDepth(doc, found);
    if (!foundRef.IsValid() || !KidsOf(doc, found) || known >= components.size())
        return false;
    CPDFField* widget = owned.get();
    CPDFDict* parent = &found;
    CPDFObjRef parentRef = foundRef;
    for (size_t i = known; i + 1 < components.size(); ++i) {
        CPDFObjRef nodeRef;
        CPDFDict* node = NewNode(doc, components[i], nodeRef);
        if (!node || !Link(*parent, parentRef, *node, nodeRef, doc))
            return false;
        parent = node;
        parentRef = nodeRef;
    }
    if (!HostOf(doc)->RegistObj(std::move(owned), &widgetRef) || !Link(*parent, parentRef, *widget, widgetRef, doc))
        return false;
    return SetName(*widget, components.back().bytes);
}

// Nothing of the name exists yet: a chain of nodes from the top, the widget last.
bool CPDFAcroForm::PlaceNew(CPDFArray& fields, std::unique_ptr<CPDFField>& owned, CPDFObjRef& widgetRef,
                            const CPDFFieldName& name, CPDFObjRef& top)
{
    const std::vector<NamePart>& components = name.parts;
    CPDFDoc* doc = GetOwner();
    CPDFField* widget = owned.get();
    CPDFDict* parent = nullptr;
    CPDFObjRef parentRef;
    CPDFObjRef topRef;
    for (size_t i = 0; i + 1 < components.size(); ++i) {
        CPDFObjRef nodeRef;
        CPDFDict* node = NewNode(doc, components[i], nodeRef);
        if (!node || (parent && !Link(*parent, parentRef, *node, nodeRef, doc)))
            return false;
        if (!parent)
            topRef = nodeRef;
        parent = node;
        parentRef = nodeRef;
    }
    if (!HostOf(doc)->RegistObj(std::move(owned), &widgetRef) || (parent && !Link(*parent, parentRef, *widget, widgetRef, doc)))
        return false;
    top = parent ? topRef : widgetRef;
    return (name.leafHeld || SetName(*widget, components.back().bytes)) && fields.PushRef(top);
}
