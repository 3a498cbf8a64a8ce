// The catalog's AcroForm entry: typed and reached here, in the layer that
// knows the interactive form.
#include "document/CPDFCatalog.h"
#include "interactive/CPDFAcroForm.h"

std::unique_ptr<CPDFObject> CPDFCatalog::TypeAcroForm(CPDFDoc* doc, CPDFObject& parsed)
{
    return CPDFTyping::Loaded<CPDFAcroForm>(CPDFAcroForm::IsAcroForm)(doc, parsed);
}

CPDFAcroForm* CPDFCatalog::Get_AcroForm(CPDFObjRef* reference) const
{
    return TypedCast<CPDFAcroForm>(GetObj(GetOwner(), "AcroForm", reference));
}

bool CPDFCatalog::Set_AcroForm(std::unique_ptr<CPDFAcroForm> form, bool indirect, CPDFObjRef* reference)
{
    return SetObj(GetOwner(), "AcroForm", std::move(form), indirect, reference);
}
