// The field tree merge: FindField and AddField, which give each copied
// widget its place in the form's field tree by its dotted name.
#include "CPDFAcroForm.h"

#include <algorithm>
#include <vector>

#include "interactive/CPDFField.h"
#include "interactive/InteractiveTyping.h"
#include "object/CPDFArray.h"
#include "object/CPDFDocHost.h"
#include "object/CPDFName.h"

namespace {

std::vector<std::string> SplitName(std::string name)
{
    std::vector<std::string> components;
    while (!name.empty())
        components.push_back(CPDFField::PopNameComponent(name));
    return components;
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

// A name component (host text) as the text string a T holds: its bytes when
// they are ASCII, else UTF-16BE behind FE FF; bytes that do not convert stay.
std::unique_ptr<CPDFText> TextOf(const std::string& text)
{
    auto made = std::make_unique<CPDFText>();
    bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii) {
        made->SetHostString(text.c_str());
        if (made->GetLength() > 0)
            return made;
    }
    made->Assign(text.data(), static_cast<long>(text.size()));
    return made;
}

// A new chain node: T component, empty Kids, registered in doc.
CPDFDict* NewNode(CPDFDoc* doc, const std::string& component, CPDFObjRef& reference)
{
    auto node = std::make_unique<CPDFDict>();
    CPDFDict* made = node.get();
    if (!node->SetObj(doc, "T", TextOf(component)) || !node->SetObj(doc, "Kids", std::make_unique<CPDFArray>()))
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

} // namespace

CPDFDict* CPDFAcroForm::FindField(CPDFDict& node, const std::string& name, CPDFObjRef* reference, int depth)
{
    CPDFDoc* doc = GetOwner();
    CPDFObject* t = node.GetObj(doc, "T");
    if (!t || name.empty() || depth > InteractiveTyping::kMaxParentDepth)
        return nullptr;
    std::string rest = name;
    std::string head = CPDFField::PopNameComponent(rest);
    if (!InteractiveTyping::TextOf(t) || CPDFField::NamePartOf(t) != head) {
        CPDFObjRef parentRef;
        CPDFDict* parent = InteractiveTyping::ParentOf(doc, node, &parentRef);
        if (!parent)
            return this;
        if (reference)
            *reference = parentRef;
        return parent;
    }
    bool terminal = node.HasKey("FT");
    if (rest.empty())
        return terminal ? &node : nullptr;
    CPDFArray* kids = KidsOf(doc, node);
    if (terminal || !kids || kids->IsEmpty())
        return nullptr;
    for (int i = 0; i < kids->GetCount(); ++i) {
        CPDFObjRef kidRef;
        auto* kid = ObjectCast<CPDFDict>(kids->GetObj(doc, i, &kidRef), kDictionary);
        if (!kid)
            return nullptr;
        CPDFDict* found = FindField(*kid, rest, &kidRef, depth + 1);
        if (!found)
            return nullptr;
        if (found != &node) {
            if (reference)
                *reference = kidRef;
            return found;
        }
    }
    return &node;
}

bool CPDFAcroForm::AddField(std::unique_ptr<CPDFField> widget, CPDFObjRef* reference, int start,
                            CPDFFieldNameSet* names)
{
    CPDFDoc* doc = GetOwner();
    CPDFObjRef fieldsRef;
    CPDFArray* fields = Get_Fields(&fieldsRef);
    if (!widget || !doc || !fields)
        return false;
    if (fieldsRef.IsValid() && !HostOf(doc)->UpdateObj(fieldsRef))
        return false;
    const TempString* t = InteractiveTyping::TextOf(widget->Get_T());
    if (!widget->Get_FT() || !t || t->GetLength() == 0)
        return false;
    std::string name = CPDFField::NamePartOf(widget->Get_T());
    return CPDFTyping::Guard([&] {
        bool dotted = name.find('.') != std::string::npos;
        CPDFText setKey;
        setKey.Assign(name.data(), static_cast<long>(name.size()));
        CPDFDict* found = nullptr;
        CPDFObjRef foundRef;
        bool search = dotted || !names || names->Has(setKey);
        for (int i = start, count = fields->GetCount(); search && start != -1 && i < count; ++i) {
            foundRef = CPDFObjRef();
            auto* element = ObjectCast<CPDFDict>(fields->GetObj(doc, i, &foundRef), kDictionary);
            found = element ? FindField(*element, name, &foundRef) : nullptr;
            if (!found)
                return false;
            if (found != this)
                break;
        }
        // The first component of a dotted name too, so that a later lone
        // widget of that name is searched for and meets the node.
        if (names) {
            std::string first = name;
            first = CPDFField::PopNameComponent(first);
            CPDFText firstKey;
            firstKey.Assign(first.data(), static_cast<long>(first.size()));
            names->Insert(firstKey, nullptr);
        }
        if (found == this)
            found = nullptr;

        std::vector<std::string> components = SplitName(name);
        CPDFObjRef widgetRef;
        bool placed = false;
        if (found && found->HasKey("FT"))
            placed = PlaceUnderField(*found, foundRef, widget.get(), widget, widgetRef, components.back());
        else if (found)
            placed = PlaceUnderNode(*found, foundRef, widget, widgetRef, components);
        else
            placed = PlaceNew(*fields, widget, widgetRef, components);
        if (placed && reference)
            *reference = widgetRef;
        return placed;
    });
}

// found is a terminal field of the widget's whole name: the widget joins
// it, found first becoming a field node when it is a lone widget.
bool CPDFAcroForm::PlaceUnderField(CPDFDict& found, const CPDFObjRef& foundRef, CPDFField* widget,
                                   std::unique_ptr<CPDFField>& owned, CPDFObjRef& widgetRef, const std::string& leaf)
{
    CPDFDoc* doc = GetOwner();
    if (!InteractiveTyping::SameText(found.GetObj(doc, "FT"), widget->Get_FT()) || !foundRef.IsValid())
        return false;
    CPDFObject* foundName = found.GetObj(doc, "T");
    if (!InteractiveTyping::TextOf(foundName) || CPDFField::NamePartOf(foundName) != leaf)
        return false;
    CPDFDict* node = &found;
    CPDFObjRef nodeRef = foundRef;
    if (!KidsOf(doc, found)) {
        // A lone widget: it and the new one become the widgets of a new field node.
        auto* lone = TypedCast<CPDFField>(&found);
        CPDFObjRef parentRef;
        CPDFDict* parent = InteractiveTyping::ParentOf(doc, found, &parentRef);
        if (!lone || (parent && (!parentRef.IsValid() || !KidsOf(doc, *parent))))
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
        node = fieldNode.get();
        nodeRef = CPDFObjRef();
        if (!fieldNode->SetObj(doc, "Kids", std::make_unique<CPDFArray>()) ||
            !HostOf(doc)->RegistObj(std::move(fieldNode), &nodeRef))
            return false;
        if (!container->PushRef(nodeRef) || (parent && !node->SetRef("Parent", parentRef)))
            return false;
        if (!Link(*node, nodeRef, found, foundRef, doc))
            return false;
        if (!node->SetObj(doc, "FT", std::make_unique<CPDFName>(widget->Get_FT()->GetText())) ||
            !node->SetObj(doc, "T", TextOf(leaf)))
            return false;
        if (!lone->MergeIntoParent())
            return false;
    }
    widgetRef = CPDFObjRef();
    if (!HostOf(doc)->RegistObj(std::move(owned), &widgetRef) || !Link(*node, nodeRef, *widget, widgetRef, doc))
        return false;
    return widget->Set_T(TextOf(leaf)) && widget->MergeIntoParent();
}

// found is a node whose name is a leading part of the widget's: the rest of
// the path becomes chain nodes below it, the widget a terminal field there.
bool CPDFAcroForm::PlaceUnderNode(CPDFDict& found, const CPDFObjRef& foundRef, std::unique_ptr<CPDFField>& owned,
                                  CPDFObjRef& widgetRef, const std::vector<std::string>& components)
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
    widgetRef = CPDFObjRef();
    if (!HostOf(doc)->RegistObj(std::move(owned), &widgetRef) || !Link(*parent, parentRef, *widget, widgetRef, doc))
        return false;
    return widget->Set_T(TextOf(components.back()));
}

// Nothing of the name exists yet: a chain of nodes from the top, the widget last.
bool CPDFAcroForm::PlaceNew(CPDFArray& fields, std::unique_ptr<CPDFField>& owned, CPDFObjRef& widgetRef,
                            const std::vector<std::string>& components)
{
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
    widgetRef = CPDFObjRef();
    if (!HostOf(doc)->RegistObj(std::move(owned), &widgetRef) || (parent && !Link(*parent, parentRef, *widget, widgetRef, doc)))
        return false;
    return widget->Set_T(TextOf(components.back())) && fields.PushRef(parent ? topRef : widgetRef);
}
