// Stand-ins for the interactive classes that are not built yet: additional
// actions, 3D external data, actions, and the sound, movie and 3D
// dictionaries that annotations type. Each make step answers "not
// recognised" (null: the value stays as read) until the issue that builds its
// class replaces it here.
#pragma once

#include <memory>

class CPDFArray;
class CPDFDict;
class CPDFDoc;
class CPDFObject;

namespace InteractiveStandIns {

// CPDFAddActDict constructed and loaded; null: AA stays as read.
std::unique_ptr<CPDFObject> LoadAddActDict(CPDFDoc* doc, CPDFDict& parsed);
// CPDFMarkup3DExData::IsMarkup3DExData, then loaded; null: not typed.
std::unique_ptr<CPDFObject> LoadMarkup3DExData(CPDFDoc* doc, CPDFDict& parsed);

// Make steps over a parsed value (see CPDFTyping::TypeKey); null: not typed.
// CPDFAction::CreateAction with every kind allowed (A and PA of a link, A of a screen).
std::unique_ptr<CPDFObject> LoadAction(CPDFDoc* doc, CPDFObject& parsed);
// CPDFSound::IsSound, then CPDFSound::Load (Sound of a sound annotation).
std::unique_ptr<CPDFObject> LoadSound(CPDFDoc* doc, CPDFObject& parsed);
// CPDFMovie::IsMovie, then CPDFMovie::Load (Movie of a movie annotation).
std::unique_ptr<CPDFObject> LoadMovie(CPDFDoc* doc, CPDFObject& parsed);
// CPDFMovieActiv::Load (A of a movie annotation).
std::unique_ptr<CPDFObject> LoadMovieActiv(CPDFDoc* doc, CPDFObject& parsed);
// CPDF3DStream::Is3DStream, then CPDF3DStream::Load (3DD of a 3D annotation).
std::unique_ptr<CPDFObject> Load3DStream(CPDFDoc* doc, CPDFObject& parsed);
// CPDF3DView::Is3DView, then CPDF3DView::Load (3DV).
std::unique_ptr<CPDFObject> Load3DView(CPDFDoc* doc, CPDFObject& parsed);
// CPDF3DActivation adopting the entries (3DA).
std::unique_ptr<CPDFObject> Load3DActivation(CPDFDoc* doc, CPDFObject& parsed);

// CPDFGoToAct::Get_D of action when it is a go-to action: the explicit
// destination array, null for a name, another action or none.
CPDFArray* GetGoToDestArray(CPDFDoc* doc, CPDFObject* action);

} // namespace InteractiveStandIns
