// External data dictionaries of markup annotations.
#include "CPDFExData.h"

#include "interactive/InteractiveStandIns.h"
#include "object/CPDFName.h"

CPDFExData::CPDFExData(uint32_t kind, const char* subtypeName)
    : CPDFDocStruct(kStructId), kind_(kind), subtypeName_(subtypeName)
{
}

CPDFExData::~CPDFExData() = default;

std::unique_ptr<CPDFObject> CPDFExData::CreateExData(CPDFDoc* doc, CPDFDict& parsed)
{
    if (!IsExData(doc, parsed))
        return nullptr;
    return InteractiveStandIns::LoadMarkup3DExData(doc, parsed);
}

bool CPDFExData::IsExData(CPDFDoc* doc, const CPDFDict& dict)
{
    CPDFObject* type = dict.GetObj(doc, "Type");
    if (!type)
        return true;
    auto* name = ObjectCast<CPDFName>(type, kName);
    return name && name->Is("ExData");
}
