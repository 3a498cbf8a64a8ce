// Stand-ins for the factories of the resource families that are not typed
// yet (colour spaces, XObjects, graphics states, patterns, shadings):
// each answers "not recognised" until its family replaces it here.
#pragma once

#include <cstdint>
#include <memory>

class CPDFArray;
class CPDFDict;
class CPDFDoc;
class CPDFResource;
class CPDFStream;

// Every factory returns a new resource that has loaded the parsed object, or
// null when no class of its family recognises it or the chosen class cannot
// load it (the parsed object then keeps its contents). A factory may throw
// only when a recognised resource must fail the whole Resources load.
namespace ResourceFactoryStandIns {

// CPDFColorSpace::CreateColorSpace over an array, with a mask of colour-space families.
std::unique_ptr<CPDFResource> CreateColorSpace(CPDFDoc* doc, CPDFArray& parsed, uint32_t mask);
// CPDFXObject::CreateXObject: image, else form, else PostScript XObject.
std::unique_ptr<CPDFResource> CreateXObject(CPDFDoc* doc, CPDFStream& parsed, uint32_t mask);
// CPDFExtGState::IsExtGState, then the graphics state constructed and loaded.
std::unique_ptr<CPDFResource> LoadExtGState(CPDFDoc* doc, CPDFDict& parsed);
// CPDFPattern::CreatePattern over a dictionary or a stream.
std::unique_ptr<CPDFResource> CreatePattern(CPDFDoc* doc, CPDFDict& parsed);
// CPDFShading::CreateShading over a dictionary or a stream.
std::unique_ptr<CPDFResource> CreateShading(CPDFDoc* doc, CPDFDict& parsed);

} // namespace ResourceFactoryStandIns
