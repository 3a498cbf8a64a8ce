// Signature fields.
#include "CPDFSigField.h"

#include "file/CPDFSignature.h"

namespace {

bool IsSignature(CPDFDoc* doc, const CPDFDict& dict)
{
    return CPDFSignature::IsSignature(dict, doc);
}

} // namespace

CPDFSigField::CPDFSigField() : CPDFField(kSignatureField) {}

CPDFSigField::~CPDFSigField() = default;

bool CPDFSigField::IsSigField(const CPDFDict& dict, CPDFDoc* doc)
{
    return IsWidgetOfType(doc, dict, "Sig");
}

bool CPDFSigField::Load(CPDFDoc* doc, CPDFDict& field)
{
    return LoadNode(doc, field, 0);
}

bool CPDFSigField::LoadNode(CPDFDoc* doc, CPDFDict& node, int depth)
{
    LoadParent(doc, node, depth, LoadNode);
    if (!LoadFieldKeys(node, doc))
        return false;
    for (const char* key : {"V", "DV"})
        CPDFTyping::TypeKey(node, doc, key, kDictionary, CPDFTyping::Loaded<CPDFSignature>(IsSignature));
    return true;
}

std::unique_ptr<CPDFObject> CPDFSigField::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    auto copy = std::make_unique<CPDFSigField>();
    bool copied = CPDFTyping::Guard([&] {
        DuplicateKeys(*copy, {"V", "DV"}, target, source);
        return DuplicateField(target, *this, *copy, source);
    });
    if (!copied)
        return nullptr;
    return copy;
}

bool CPDFSigField::MergeIntoParent()
{
    if (!CPDFField::MergeIntoParent())
        return false;
    CPDFDict* parent = Get_Parent();
    if (!parent)
        return false;
    auto absent = [](CPDFObject*, CPDFObject* theirs) { return !theirs; };
    return MoveUp(*parent, "V", absent) && MoveUp(*parent, "DV", absent);
}

CPDFObject* CPDFSigField::Get_V(CPDFObjRef* reference) const
{
    return GetInherited("V", reference);
}

CPDFObject* CPDFSigField::Get_DV(CPDFObjRef* reference) const
{
    return GetInherited("DV", reference);
}
