// Stand-ins for the interactive classes not built yet; see the header.
#include "InteractiveStandIns.h"

#include "object/CPDFArray.h"
#include "object/CPDFDict.h"
#include "object/CPDFName.h"

namespace InteractiveStandIns {

std::unique_ptr<CPDFObject> LoadAddActDict(CPDFDoc*, CPDFDict&)
{
    return nullptr;
}

std::unique_ptr<CPDFObject> LoadMarkup3DExData(CPDFDoc*, CPDFDict&)
{
    return nullptr;
}

std::unique_ptr<CPDFObject> LoadAction(CPDFDoc*, CPDFObject&)
{
    return nullptr;
}

std::unique_ptr<CPDFObject> LoadSound(CPDFDoc*, CPDFObject&)
{
    return nullptr;
}

std::unique_ptr<CPDFObject> LoadMovie(CPDFDoc*, CPDFObject&)
{
    return nullptr;
}

std::unique_ptr<CPDFObject> LoadMovieActiv(CPDFDoc*, CPDFObject&)
{
    return nullptr;
}

std::unique_ptr<CPDFObject> Load3DStream(CPDFDoc*, CPDFObject&)
{
    return nullptr;
}

std::unique_ptr<CPDFObject> Load3DView(CPDFDoc*, CPDFObject&)
{
    return nullptr;
}

std::unique_ptr<CPDFObject> Load3DActivation(CPDFDoc*, CPDFObject&)
{
    return nullptr;
}

CPDFArray* GetGoToDestArray(CPDFDoc* doc, CPDFObject* action)
{
    auto* dict = ObjectCast<CPDFDict>(action, CPDFObject::kDictionary);
    auto* kind = dict ? ObjectCast<CPDFName>(dict->GetObj(doc, "S"), CPDFObject::kName) : nullptr;
    if (!kind || !kind->Is("GoTo"))
        return nullptr;
    return ObjectCast<CPDFArray>(dict->GetObj(doc, "D"), CPDFObject::kArray);
}

} // namespace InteractiveStandIns
