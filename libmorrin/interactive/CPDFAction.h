// CPDFAction, the base of action dictionaries with the action factory, and
// the sixteen action classes. The base and the factory are in
// CPDFAction.cpp, the navigation and script actions in
// CPDFActionNavigate.cpp, the form and media actions in CPDFActionForm.cpp, the
// copy of Next chains and the walk of a page's actions in CPDFActionChain.cpp,
// the field names in the scripts of a page's copy in CPDFActionScripts.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/BoundedWalk.h"
#include "object/CPDFDict.h"
#include "object/CPDFDocHost.h"
#include "object/CPDFDocStruct.h"
#include "object/FoundObject.h"

class CPDFArray;
class CPDFDestination;
class CPDFRendition;
class CPDFSound;
class CPDFString;
class CPDFWinLaunch;

// An action is at the same time its dictionary. Its class fixes a kind bit
// (one per S value) and the S name; a dictionary whose S no class accepts
// stays a plain dictionary.
class CPDFAction : public CPDFDocStruct, public CPDFDict
{
public:
    static constexpr int kStructId = 18;
    static constexpr uint32_t kAllKinds = 0xFFFFFFFF;

    ~CPDFAction() override = 0;

    uint32_t GetKind() const { return kind_; }
    const char* GetSName() const { return sName_; }

    // The typed action for a dictionary parsed from doc, of the first class
    // (in kind order) within mask that accepts it; it takes over the entries.
    // Null when none accepts, when the load fails (parsed then keeps its
    // entries) or when actions nest deeper than Limits::kActionNesting through
    // entries other than Next (a Next chain of any length is typed).
    static std::unique_ptr<CPDFAction> CreateAction(CPDFDoc* doc, CPDFDict& parsed, uint32_t mask = kAllKinds);
    // The make step of an entry that holds an action: a dictionary through
    // the factory with every kind allowed; null keeps the value as read.
    static std::unique_ptr<CPDFObject> FromParsed(CPDFDoc* doc, CPDFObject& parsed);
    // Type absent or the name Action.
    static bool IsAction(CPDFDoc* doc, const CPDFDict& dict);
    // Inside a page copy of source: whether dict, an action that no class typed (one in the
    // Next of another left as read, a go-to by name, a hide of an annotation), is copied as
    // the action classes copy theirs for a page; copy then holds it (the null object for an
    // action the copy leaves out), or null when the copy failed. False to copy it as any
    // dictionary.
    static bool CopyUntypedForPage(const CPDFDict& dict, CPDFDoc* target, CPDFDoc* source,
                                   std::unique_ptr<CPDFObject>& copy);
    // The copy that stands for action where the copy leaves action out (a go-to to a page
    // it does not hold, a hide of nothing it holds): the first action of its Next chain that
    // is carried, copied as an action of its own, whose Next runs what followed it, so the
    // chain loses that one action only; the null object when none is carried, null when
    // the copy failed.
    static std::unique_ptr<CPDFObject> CopyInPlaceOf(const CPDFDict& action, CPDFDoc* target, CPDFDoc* source);

    // Names the field node whose actions are typed or copied while it lives, so that a
    // chain beyond its budget fails naming it by its full name ("the action chain of
    // field amount holds more than N actions"); field must outlive it.
    class ChainOwner
    {
    public:
        ChainOwner(CPDFDoc* doc, const CPDFDict& field);
        ~ChainOwner();
        ChainOwner(const ChainOwner&) = delete;
        ChainOwner& operator=(const ChainOwner&) = delete;

    private:
        CPDFDoc* savedDoc_;
        const CPDFDict* savedField_;
    };
    // What a budget's failure text calls the action chain of the field node field.
    static std::string ChainOfField(CPDFDoc* doc, const CPDFDict& field);
    // The budget of a walk along Next chains; NameChainWalk names such a walk after the
    // chain's field, when known, for the failure text of a cut.
    static WalkBounds ChainWalkBounds();
    static void NameChainWalk(WalkBudget& walk);
    // Whether holder has an A or an AA entry with a value, whatever the value: the page
    // or annotation runs actions. The two keys order next to each other: one search of
    // the entries finds either.
    static bool HoldsActions(const CPDFDict& holder);
    // Calls visit with each action that page or one of its annotations runs (A, the
    // entries of AA and their Next chains), each once; false as soon as visit returns
    // false. Throws beyond the walk's budget, naming the field whose chain it was in.
    static bool ForEachActionOnPage(CPDFDoc* doc, CPDFDict& page, const std::function<bool(CPDFDict& action)>& visit);

    // Takes over parsed's entries and types the actions under Next (one, or
    // each of an array); false when an element of Next cannot be fetched or
    // a typed action cannot be stored (parsed then gets its entries back).
    bool Load(CPDFDoc* doc, CPDFDict& parsed);

    VESK_KEY_ACCESSORS(CPDFObject, Next);
    // Type := /Action; S := a copy of name.
    bool Set_Type();
    bool Set_S(const CPDFName& name);

protected:
    CPDFAction(uint32_t kind, const char* sName);

    // IsAction, and S the name sName.
    static bool IsActionOf(CPDFDoc* doc, const CPDFDict& dict, const char* sName);
    // Load's frame of every action class: the base's Next, then typeKeys.
    template <class Self, class TypeKeys>
    static bool LoadAction(Self& self, CPDFDoc* doc, CPDFDict& parsed, TypeKeys typeKeys)
    {
        return CPDFTyping::Load(self, doc, parsed, [&] {
            self.TypeNext(doc);
            typeKeys();
        });
    }
    // F, a file specification dictionary when its test accepts it; a string
    // F stays. Missing fails when required.
    void TypeFileSpec(CPDFDoc* doc, bool required);
    // Flags (or another number key) as an integer.
    void TypeInteger(CPDFDoc* doc, const char* key);
    // Types the actions of the Next chain, walked without recursion (see CPDFAction.cpp).
    void TypeNext(CPDFDoc* doc);
    // Duplicate's frame of every action class: a copy without the entries under excluded,
    // whose Next keeps only the actions that were copied. An action that cannot be made
    // valid in the target copies to the null object, and the entry or element that held
    // it is left out.
    template <class Self>
    static std::unique_ptr<CPDFObject> CopyAction(const Self& self, CPDFDoc* target, CPDFDoc* source,
                                                  std::initializer_list<const char*> excluded = {})
    {
        if (!CopyChainAhead(self, target, source))
            return nullptr;
        std::unique_ptr<CPDFObject> copy = CPDFTyping::DuplicateWithout(self, target, source, excluded);
        if (copy)
            DropNullNext(static_cast<CPDFDict&>(*copy), target);
        return copy;
    }
    static void DropNullNext(CPDFDict& copy, CPDFDoc* target);
    // Copies the indirect actions that action's Next chain reaches, walked without
    // recursion, the last first: each then finds the copies of the actions after it made
    // already, so the copy of a chain of any length nests one action deep. False when a
    // copy failed; throws beyond the walk's budget.
    static bool CopyChainAhead(const CPDFDict& action, CPDFDoc* target, CPDFDoc* source);
    // CopyAction for an action dictionary that no class typed: a plain dictionary.
    static std::unique_ptr<CPDFObject> CopyUntyped(const CPDFDict& action, CPDFDoc* target, CPDFDoc* source,
                                                   std::initializer_list<const char*> excluded);
    // CopyAction for a submit-form or reset-form action, whose Fields names the copies.
    template <class Self>
    static std::unique_ptr<CPDFObject> CopyWithFieldList(const Self& self, CPDFDoc* target, CPDFDoc* source);

private:
    // One step of TypeNext's walk: types the actions under Next, then adds them to next.
    void TypeNextActions(CPDFDoc* doc);
    void AddNextActions(BoundedWalk<CPDFAction*>::Children& next) const;

    uint32_t kind_;
    const char* sName_;
};

// ---- navigation and script actions

// S GoTo: D an explicit destination array (typed as a CPDFDestination when
// its test accepts it).
class CPDFGoToAct : public CPDFAction
{
public:
    static constexpr uint32_t kKind = 0x1;
    CPDFGoToAct();
    ~CPDFGoToAct() override;
    static bool IsGoToAct(CPDFDoc* doc, const CPDFDict& dict);
    bool Load(CPDFDoc* doc, CPDFDict& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
    // The explicit destination that value gives in doc: value itself, or the one a name
    // stands for (a name in the catalog's Dests, a string in the Names tree's Dests or else
    // in the catalog's Dests); null when there is none. One read apart from doc lives as
    // long as the result.
    static FoundObject<CPDFArray> ExplicitDest(CPDFDoc* doc, CPDFObject* value);
    // A copy of dest for the page copy in progress, naming the page's copy; the null
    // object when dest goes to no page the copy holds.
    static std::unique_ptr<CPDFObject> DestForPage(CPDFArray& dest, CPDFDoc* target, CPDFDoc* source,
                                                   const CPDFPageRefMap& pageMap);
    // The copy of the page dest goes to; unset when the copy holds none.
    static CPDFObjRef CopiedPageOf(const CPDFArray& dest, const CPDFPageRefMap& pageMap);
    // The page copy's copy of action, a go-to action left as read (its D no array).
    static std::unique_ptr<CPDFObject> CopyNamedForPage(const CPDFDict& action, CPDFDoc* target, CPDFDoc* source,
                                                        const CPDFPageRefMap& pageMap);
    // D as found: a CPDFDestination after loading, else what was read.
    VESK_KEY_ACCESSORS(CPDFObject, D);
};

// S GoToR: D an array, F a string or a file specification.
class CPDFGoToRAct : public CPDFAction
{
public:
    static constexpr uint32_t kKind = 0x2;
    CPDFGoToRAct();
    ~CPDFGoToRAct() override;
    static bool IsGoToRAct(CPDFDoc* doc, const CPDFDict& dict);
    bool Load(CPDFDoc* doc, CPDFDict& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
    VESK_KEY_ACCESSORS(CPDFDestination, D);
    VESK_KEY_ACCESSORS(CPDFObject, F);
};

// S Launch: F (optional) and the Windows parameters Win.
class CPDFLaunchAct : public CPDFAction
{
public:
    static constexpr uint32_t kKind = 0x4;
    CPDFLaunchAct();
    ~CPDFLaunchAct() override;
    static bool IsLaunchAct(CPDFDoc* doc, const CPDFDict& dict);
    bool Load(CPDFDoc* doc, CPDFDict& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
    VESK_KEY_ACCESSORS(CPDFObject, F);
    VESK_KEY_ACCESSORS(CPDFWinLaunch, Win);
};

// S Thread: D the thread (a dictionary, an index or a title). A copy leaves
// D and B out: the thread and its beads belong to the source document.
class CPDFThreadAct : public CPDFAction
{
public:
    static constexpr uint32_t kKind = 0x8;
    CPDFThreadAct();
    ~CPDFThreadAct() override;
    static bool IsThreadAct(CPDFDoc* doc, const CPDFDict& dict);
    bool Load(CPDFDoc* doc, CPDFDict& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
    VESK_KEY_ACCESSORS(CPDFObject, F);
};

// S URI: URI a string.
class CPDFURIAct : public CPDFAction
{
public:
    static constexpr uint32_t kKind = 0x10;
    CPDFURIAct();
    ~CPDFURIAct() override;
    static bool IsURIAct(CPDFDoc* doc, const CPDFDict& dict);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
};

// S Named: N a name.
class CPDFNamedAct : public CPDFAction
{
public:
    static constexpr uint32_t kKind = 0x200;
    CPDFNamedAct();
    ~CPDFNamedAct() override;
    static bool IsNamedAct(CPDFDoc* doc, const CPDFDict& dict);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
};

// S JavaScript: JS a string or a stream.
class CPDFJavaScriptAct : public CPDFAction
{
public:
    static constexpr uint32_t kKind = 0x4000;
    CPDFJavaScriptAct();
    ~CPDFJavaScriptAct() override;
    static bool IsJavaScriptAct(CPDFDoc* doc, const CPDFDict& dict);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
    VESK_KEY_ACCESSORS(CPDFObject, JS);
    // The page copy's copy of action, a script action typed or left as read.
    static std::unique_ptr<CPDFObject> CopyForPage(const CPDFDict& action, CPDFDoc* target, CPDFDoc* source,
                                                   const CPDFPageRefMap& pageMap);
    // The script of action as doc holds it: a string's bytes or a stream's decoded data;
    // false when it has neither or the stream does not decode.
    static bool ScriptOf(CPDFDoc* doc, const CPDFDict& action, std::string& script);
    // Calls visit with each script action that page or one of its annotations runs (A,
    // the entries of AA and their Next chains), each once; false as soon as visit returns
    // false. Throws beyond the walk's budget.
    static bool ForEachOnPage(CPDFDoc* doc, CPDFDict& page, const std::function<bool(CPDFDict& action)>& visit);
    // rename(script, renamed): script with the field names in it renamed into renamed, or
    // false when none changes (see JavaScriptNames::RenameNames).
    using ScriptRename = std::function<bool(std::string_view script, std::string& renamed)>;
    // The script of action becomes what rename makes of it, when it changes: a string's
    // bytes, or a stream's data, written Flate-compressed when it was compressed. False when
    // storing the script fails.
    static bool RenameFieldNames(CPDFDoc* doc, CPDFDict& action, const ScriptRename& rename);

private:
    // Copies the action being copied without the entries excluded.
    using CopyWithout = std::function<std::unique_ptr<CPDFObject>(std::initializer_list<const char*> excluded)>;
    static std::unique_ptr<CPDFObject> ScriptForPage(const CPDFDict& action, CPDFDoc* target, CPDFDoc* source,
                                                     const CPDFPageRefMap& pageMap, const CopyWithout& copyWithout);
};

// ---- form and media actions

// S Sound: Sound a stream (a CPDFSound when its test accepts it).
class CPDFSoundAct : public CPDFAction
{
public:
    static constexpr uint32_t kKind = 0x20;
    CPDFSoundAct();
    ~CPDFSoundAct() override;
    static bool IsSoundAct(CPDFDoc* doc, const CPDFDict& dict);
    bool Load(CPDFDoc* doc, CPDFDict& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
    VESK_KEY_ACCESSORS(CPDFSound, Sound);
};

// S Movie: T a text; a copy leaves Annot, the movie annotation, out.
class CPDFMovieAct : public CPDFAction
{
public:
    static constexpr uint32_t kKind = 0x40;
    CPDFMovieAct();
    ~CPDFMovieAct() override;
    static bool IsMovieAct(CPDFDoc* doc, const CPDFDict& dict);
    bool Load(CPDFDoc* doc, CPDFDict& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
    VESK_KEY_ACCESSORS(CPDFObject, T);
    // The page copy's copy of action, a movie action typed or left as read.
    static std::unique_ptr<CPDFObject> CopyForPage(const CPDFDict& action, CPDFDoc* target, CPDFDoc* source,
                                                   const CPDFPageRefMap& pageMap);

private:
    static bool NamesCopiedMovie(const CPDFPageRefMap& pageMap, const CPDFString& title);
};

// S SetState: T a string.
class CPDFSetStateAct : public CPDFAction
{
public:
    static constexpr uint32_t kKind = 0x80;
    CPDFSetStateAct();
    ~CPDFSetStateAct() override;
    static bool IsSetStateAct(CPDFDoc* doc, const CPDFDict& dict);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
};

// S Hide: T a string.
class CPDFHideAct : public CPDFAction
{
public:
    static constexpr uint32_t kKind = 0x100;
    CPDFHideAct();
    ~CPDFHideAct() override;
    static bool IsHideAct(CPDFDoc* doc, const CPDFDict& dict);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;

    // The page copy's copy of action, a hide action typed or left as read (its T an
    // annotation or an array).
    static std::unique_ptr<CPDFObject> CopyForPage(const CPDFDict& action, CPDFDoc* target, CPDFDoc* source,
                                                   const CPDFPageRefMap& pageMap);

private:
    // Appends to list what a page copy's hide action names for hidden (found under
    // reference): nothing when the copy does not hold it; false when it cannot be stored.
    static bool PushHidden(CPDFArray& list, CPDFDoc* source, const CPDFPageRefMap& pageMap, CPDFObject* hidden,
                           const CPDFObjRef& reference);
};

// S NOP.
class CPDFNOPAct : public CPDFAction
{
public:
    static constexpr uint32_t kKind = 0x400;
    CPDFNOPAct();
    ~CPDFNOPAct() override;
    static bool IsNOPAct(CPDFDoc* doc, const CPDFDict& dict);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
};

// S SubmitForm: F a string or a file specification, Flags an integer; a
// copy leaves Fields out, so that no field of the source comes with it.
class CPDFSubmitFormAct : public CPDFAction
{
public:
    static constexpr uint32_t kKind = 0x800;
    CPDFSubmitFormAct();
    ~CPDFSubmitFormAct() override;
    static bool IsSubmitFormAct(CPDFDoc* doc, const CPDFDict& dict);
    bool Load(CPDFDoc* doc, CPDFDict& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
    VESK_KEY_ACCESSORS(CPDFObject, F);
    VESK_KEY_ACCESSORS(CPDFObject, Flags);
};

// S ResetForm: Flags an integer; a copy leaves Fields out.
class CPDFResetFormAct : public CPDFAction
{
public:
    static constexpr uint32_t kKind = 0x1000;
    CPDFResetFormAct();
    ~CPDFResetFormAct() override;
    static bool IsResetFormAct(CPDFDoc* doc, const CPDFDict& dict);
    bool Load(CPDFDoc* doc, CPDFDict& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
    VESK_KEY_ACCESSORS(CPDFObject, Flags);
};

// S ImportData: F a string or a file specification.
class CPDFImportDataAct : public CPDFAction
{
public:
    static constexpr uint32_t kKind = 0x2000;
    CPDFImportDataAct();
    ~CPDFImportDataAct() override;
    static bool IsImportDataAct(CPDFDoc* doc, const CPDFDict& dict);
    bool Load(CPDFDoc* doc, CPDFDict& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
    VESK_KEY_ACCESSORS(CPDFObject, F);
};

// S Rendition: R a rendition (typed when the rendition factory accepts
// it), OP an integer.
class CPDFRenditionAct : public CPDFAction
{
public:
    static constexpr uint32_t kKind = 0x8000;
    CPDFRenditionAct();
    ~CPDFRenditionAct() override;
    static bool IsRenditionAct(CPDFDoc* doc, const CPDFDict& dict);
    bool Load(CPDFDoc* doc, CPDFDict& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
    VESK_KEY_ACCESSORS(CPDFRendition, R);
    VESK_KEY_ACCESSORS(CPDFObject, OP);
    // The page copy's copy of action, a rendition action typed or left as read.
    static std::unique_ptr<CPDFObject> CopyForPage(const CPDFDict& action, CPDFDoc* target, CPDFDoc* source,
                                                   const CPDFPageRefMap& pageMap);
};
