// Signature fields.
#include "CPDFSigField.h"

#include "document/CPDFSignature.h"

namespace {

// Loads, merges and reads signature fields that may inherit their values. Load starts LoadNode at
// depth 0, and LoadNode passes itself to LoadParent, so the node above is handled the same way
// before V and DV of this one are typed. The getters then search through GetInherited. The
// function here only swaps the arguments of the signature test into the order CPDFTyping::Loaded
// takes.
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
    return DuplicateAs<CPDFSigField>({"V", "DV"}, target, source);
}

bool CPDFSigField::MergeIntoParent()
{
    CPDFDict* parent = CPDFField::MergeIntoParent() ? Get_Parent() : nullptr;
    // Neither entry moves unless the base merge succeeded, and DV is tried only after V has gone
    // up.
    return parent && MoveUp(*parent, "V", Absent) && MoveUp(*parent, "DV", Absent);
}

CPDFObject* CPDFSigField::Get_V(CPDFObjRef* reference) const
{
    return GetInherited("V", reference);
}

bool CPDFSigField::IsSigned() const
{
    return ObjectCast<CPDFDict>(Get_V(), kDictionary) != nullptr;
}

CPDFObject* CPDFSigField::Get_DV(CPDFObjRef* reference) const
{
    return GetInherited("DV", reference);
}
