// Stand-in resource factories: none recognises anything yet.
#include "ResourceFactoryStandIns.h"

#include "content/CPDFResource.h"

namespace ResourceFactoryStandIns {

// Placeholder factories that give null for every input and leave the parsed object untouched, so a
// caller goes the same way as for a resource that no class of the family recognises.
std::unique_ptr<CPDFResource> CreateColorSpace(CPDFDoc*, CPDFArray&, uint32_t)
{
    return nullptr;
}

std::unique_ptr<CPDFResource> CreateXObject(CPDFDoc*, CPDFStream&, uint32_t)
{
    return nullptr;
}

std::unique_ptr<CPDFResource> LoadExtGState(CPDFDoc*, CPDFDict&)
{
    return nullptr;
}

std::unique_ptr<CPDFResource> CreatePattern(CPDFDoc*, CPDFDict&)
{
    return nullptr;
}

std::unique_ptr<CPDFResource> CreateShading(CPDFDoc*, CPDFDict&)
{
    return nullptr;
}

} // namespace ResourceFactoryStandIns
