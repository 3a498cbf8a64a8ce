// Stand-ins for the interactive classes that are not built yet: the typing of
// appearance streams as form XObjects and the subtype classes of popups and links with their actions. Each
// answers "not recognised" (the value stays as read) or reads the plain
// dictionary, until the issue that builds its class replaces it here.
#pragma once

#include <cstdint>
#include <memory>

class CPDFArray;
class CPDFDict;
class CPDFDoc;
class CPDFObject;
class CPDFStream;

namespace InteractiveStandIns {

// CPDFFormXObj::IsForm and Load over an appearance stream; null: not typed.
std::unique_ptr<CPDFObject> LoadAppearanceForm(CPDFDoc* doc, CPDFStream& parsed, bool lenient);

// The kind bit that the subtype class of annot will carry (its Subtype
// through the annotation subtype table), for the callers that must tell a
// popup or a link before those classes exist.
uint32_t SubtypeKind(CPDFDoc* doc, const CPDFDict& annot);
// CPDFLinkAnnot::Get_Dest, else D of a GoTo action (CPDFGoToAct::Get_D):
// the explicit destination array, null for a name or none.
CPDFArray* GetLinkDestArray(CPDFDoc* doc, const CPDFDict& annot);

} // namespace InteractiveStandIns
