// CPDFPage: a page object, a leaf of the page tree or a page template.
#pragma once

#include <memory>

#include "object/CPDFDict.h"
#include "object/CPDFDocStruct.h"

class CPDFAddActDict;
class CPDFArray;
class CPDFBool;
class CPDFDate;
class CPDFNumber;
class CPDFPages;
class CPDFPieceInfoDict;
class CPDFRect;
class CPDFResDict;
class CPDFSepInfo;
class CPDFStream;
class CPDFThumbnail;
class CPDFTransition;

// Load types MediaBox, CropBox, ArtBox, TrimBox and BleedBox (arrays of four
// elements) as rectangles, Resources as a resource dictionary, Rotate as an
// integer, Thumb, Trans, PieceInfo, LastModified and SeparationInfo as their
// classes, Dur as a real and AA as additional actions (typed in the
// interactive layer); every other entry stays as read. MediaBox, Resources,
// CropBox, Rotate, Dur, Hid and Trans are inherited: their getters look
// through the Parent chain when the page lacks them.
class CPDFPage : public CPDFDocStruct, public CPDFDict
{
public:
    static constexpr int kStructId = 5;

    CPDFPage();
    ~CPDFPage() override;

    // Type /Page with a Parent dictionary and B absent or an array, or Type /Template.
    static bool IsPage(CPDFDoc* doc, const CPDFDict& dict);
    bool IsTemplate() const;

    // A new page: Type, Parent when parent is set, and a new empty resource
    // dictionary registered as the indirect Resources.
    bool Create(const CPDFObjRef& parent, CPDFDoc* doc);
    // Takes over a page as read and types its keys; false on any failure
    // (parsed then keeps what it held).
    bool Load(CPDFDoc* doc, CPDFDict& parsed);

    // The value under key in the nearest ancestor that has it; its reference
    // to reference when indirect. Null at the end of the chain, at a node
    // met before and beyond Limits::kParentChain steps.
    CPDFObject* GetInheritedObj(const char* key, CPDFObjRef* reference = nullptr) const;
    // The page's attribute under key as a copy of the page must see it: its
    // own value, else (inherited) the nearest ancestor's. Null only when no
    // node holds a value: an absent entry, a null, or a reference to an
    // object the file does not define. A value that cannot be loaded throws
    // the failure, so that it is never taken for an absent one.
    CPDFObject* FindAttr(const char* key, bool inherited, CPDFObjRef* reference = nullptr) const;
    // The visible rectangle: MediaBox, normalised, cut by CropBox when there
    // is one; false (box unchanged) without MediaBox.
    bool GetEffectiveBox(CPDFRect& box) const;
    // The corners GetEffectiveBox gives, as the rectangle would read them back, without
    // a rectangle made for them; false (coords unchanged) without MediaBox.
    bool GetEffectiveCoords(float coords[4]) const;
    // ArtBox, else CropBox, else MediaBox; null without any.
    CPDFRect* GetPlacementBox() const;
    // Rotate reduced to 0, 90, 180 or 270; 0 for no multiple of 90.
    int GetNormalizedRotate() const;
    // Marks every annotation but popups as releasable and hands Annots to
    // the document's release, which writes and frees them.
    bool ReleaseAnnots();

    // ---- content (CPDFPageMerge.cpp)

    // Draws source's content on this page, fresh from Create: source's
    // (inherited) resource entries copied into this page's resources under
    // their names, and Contents [q, copies of source's streams as stored, Q].
    // A source without Resources anywhere gives an empty resource
    // dictionary. A source value that is there but cannot be loaded fails
    // before anything is built (lost content is never a blank page); false
    // when this page lacks Resources or a step fails, and what was built
    // before stays in the document.
    bool Concatenate(const CPDFPage& source);
    // Adds a copy of stream (null: nothing) behind the content with append,
    // in front of it without.
    bool AddContents(const CPDFStream* stream, bool append);
    // Replaces output's entries and data by the decoded content: the streams
    // of a Contents array each followed by one space. On failure the
    // document's error record gets the failure unless it holds one.
    bool GetContents(CPDFStream& output);

    // Getters resolve references and write the reference of an indirect
    // value to reference; typed getters return null for a value of another
    // class. Setters store directly, or as a new indirect object with indirect.
    CPDFName* Get_Type() const;
    bool Set_Type();
    CPDFRect* Get_MediaBox(CPDFObjRef* reference = nullptr) const;
    bool Set_MediaBox(std::unique_ptr<CPDFRect> box, bool indirect = false);
    CPDFPages* Get_Parent() const;
    // Parent as a direct reference; false (nothing changed) for a template.
    bool Set_Parent(const CPDFObjRef& parent);
    CPDFResDict* Get_Resources(CPDFObjRef* reference = nullptr) const;
    // Always stored as a new indirect object.
    bool Set_Resources(std::unique_ptr<CPDFResDict> resources);
    // A stream or an array of streams.
    CPDFObject* Get_Contents(CPDFObjRef* reference = nullptr) const;
    // Always stored as a new indirect object.
    bool Set_Contents(std::unique_ptr<CPDFObject> contents);
    CPDFRect* Get_CropBox(CPDFObjRef* reference = nullptr) const;
    bool Set_CropBox(std::unique_ptr<CPDFRect> box, bool indirect = false);
    CPDFNumber* Get_Rotate(CPDFObjRef* reference = nullptr) const;
    bool Set_Rotate(std::unique_ptr<CPDFNumber> rotate, bool indirect = false);
    CPDFArray* Get_Annots(CPDFObjRef* reference = nullptr) const;
    bool Set_Annots(std::unique_ptr<CPDFArray> annots, bool indirect = false);
    CPDFNumber* Get_Dur(CPDFObjRef* reference = nullptr) const;
    bool Set_Dur(std::unique_ptr<CPDFNumber> duration, bool indirect = false);
    CPDFBool* Get_Hid(CPDFObjRef* reference = nullptr) const;
    bool Set_Hid(std::unique_ptr<CPDFBool> hidden, bool indirect = false);
    CPDFObject* Get_PlateColor(CPDFObjRef* reference = nullptr) const;
    bool Set_PlateColor(std::unique_ptr<CPDFObject> plateColor, bool indirect = false);
    CPDFRect* Get_ArtBox(CPDFObjRef* reference = nullptr) const;
    bool Set_ArtBox(std::unique_ptr<CPDFRect> box, bool indirect = false);
    CPDFRect* Get_TrimBox(CPDFObjRef* reference = nullptr) const;
    bool Set_TrimBox(std::unique_ptr<CPDFRect> box, bool indirect = false);
    CPDFRect* Get_BleedBox(CPDFObjRef* reference = nullptr) const;
    bool Set_BleedBox(std::unique_ptr<CPDFRect> box, bool indirect = false);
    CPDFThumbnail* Get_Thumb(CPDFObjRef* reference = nullptr) const;
    bool Set_Thumb(std::unique_ptr<CPDFThumbnail> thumbnail, bool indirect = false);
    CPDFTransition* Get_Trans(CPDFObjRef* reference = nullptr) const;
    bool Set_Trans(std::unique_ptr<CPDFTransition> transition, bool indirect = false);
    // The additional actions as stored.
    // Defined in interactive/CPDFPageActions.cpp.
    CPDFAddActDict* Get_AA(CPDFObjRef* reference = nullptr) const;
    bool Set_AA(std::unique_ptr<CPDFAddActDict> actions, bool indirect = false);
    CPDFPieceInfoDict* Get_PieceInfo(CPDFObjRef* reference = nullptr) const;
    bool Set_PieceInfo(std::unique_ptr<CPDFPieceInfoDict> pieceInfo, bool indirect = false);
    CPDFDate* Get_LastModified(CPDFObjRef* reference = nullptr) const;
    bool Set_LastModified(std::unique_ptr<CPDFDate> date, bool indirect = false);
    CPDFSepInfo* Get_SeparationInfo(CPDFObjRef* reference = nullptr) const;
    bool Set_SeparationInfo(std::unique_ptr<CPDFSepInfo> sepInfo, bool indirect = false);
    CPDFObject* Get_ID(CPDFObjRef* reference = nullptr) const;
    bool Set_ID(std::unique_ptr<CPDFObject> id, bool indirect = false);
    CPDFNumber* Get_PZ(CPDFObjRef* reference = nullptr) const;
    bool Set_PZ(std::unique_ptr<CPDFNumber> zoom, bool indirect = false);

    // Types the annotation under reference that the Annots of page, a page dictionary not
    // loaded as a page, lists, as a page's load types its annotations; the others stay as
    // they are. For a reader that needs one annotation of a big page. False on failure.
    // Defined in interactive/CPDFPageAnnots.cpp.
    static bool TypeOneAnnotation(CPDFDoc* doc, CPDFDict& page, const CPDFObjRef& reference);

private:
    // The page's own value under key, else the inherited one.
    CPDFObject* GetOwnOrInherited(const char* key, CPDFObjRef* reference) const;
    // MediaBox's corners, normalised and cut by CropBox; false without MediaBox.
    bool EffectiveCorners(float coords[4]) const;
    bool SetEntry(const char* key, std::unique_ptr<CPDFObject> value, bool indirect);
    // Defined in interactive/CPDFPageAnnots.cpp, the layer that knows annotations:
    // the make step of Annots (the annotation factory) and whether an
    // annotation is a popup (its class's kind bits, else its Subtype).
    static std::unique_ptr<CPDFObject> TypeAnnotation(CPDFDoc* doc, CPDFObject& parsed);
    static bool IsPopup(CPDFDoc* doc, CPDFObject& annotation);
    // Defined in interactive/CPDFPageActions.cpp: the make step of AA.
    static std::unique_ptr<CPDFObject> TypeAddActions(CPDFDoc* doc, CPDFObject& parsed);
};
