// CPDFField: the base of the four form-field classes: the field factory, the
// common field entries with their inheritance, the fully qualified name, the
// move of field-wide entries up to a parent field, and the field copy.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "interactive/CPDFAnnotation.h"
#include "interactive/InteractiveTyping.h"

class CPDFAppearChar;
class CPDFCatalog;
class CPDFGraphObjs;
class CPDFName;
class CPDFResDict;
class CPDFString;
class CPDFText;

// A field is a widget annotation whose dictionary is also the field's. The
// field kind is one bit per class: button 1, text 2, choice 4, signature 8.
class CPDFField : public CPDFAnnotation
{
public:
    enum FieldKind : uint32_t { kButtonField = 1, kTextField = 2, kChoiceField = 4, kSignatureField = 8 };

    ~CPDFField() override;

    uint32_t GetFieldKind() const { return fieldKind_; }

    // The field of the first class (button, choice, text, signature) whose
    // type the dictionary's FT, own or inherited, names; null when none
    // does or the field cannot be loaded (parsed then keeps its entries).
    static std::unique_ptr<CPDFField> CreateField(CPDFDoc* doc, CPDFDict& parsed);
    // An annotation whose Subtype is Widget.
    static bool IsWidget(CPDFDoc* doc, const CPDFDict& dict);
    // A widget whose nearest FT along Parent is the name type.
    static bool IsWidgetOfType(CPDFDoc* doc, const CPDFDict& dict, const char* type);
    // Types T, Ff, TU, TM, DR, Q, OH and MK of a field or a field node.
    static bool LoadFieldKeys(CPDFDict& field, CPDFDoc* doc);

    // Getters resolve references and write the reference of an indirect
    // value; the inherited ones look along Parent when the field lacks the key.
    CPDFName* Get_FT() const;
    CPDFObject* Get_Ff(CPDFObjRef* reference = nullptr) const;
    bool Set_Ff(std::unique_ptr<CPDFObject> flags, bool indirect = false);
    CPDFObject* Get_TU(CPDFObjRef* reference = nullptr) const;
    bool Set_TU(std::unique_ptr<CPDFObject> text, bool indirect = false);
    CPDFObject* Get_TM(CPDFObjRef* reference = nullptr) const;
    bool Set_TM(std::unique_ptr<CPDFObject> text, bool indirect = false);
    CPDFResDict* Get_DR(CPDFObjRef* reference = nullptr) const;
    bool Set_DR(std::unique_ptr<CPDFResDict> resources, bool indirect = false);
    CPDFObject* Get_DA(CPDFObjRef* reference = nullptr) const;
    bool Set_DA(std::unique_ptr<CPDFObject> appearance, bool indirect = false);
    CPDFObject* Get_Q(CPDFObjRef* reference = nullptr) const;
    bool Set_Q(std::unique_ptr<CPDFObject> quadding, bool indirect = false);
    CPDFObject* Get_OH(CPDFObjRef* reference = nullptr) const;
    bool Set_OH(std::unique_ptr<CPDFObject> height, bool indirect = false);
    CPDFAppearChar* Get_MK(CPDFObjRef* reference = nullptr) const;
    bool Set_MK(std::unique_ptr<CPDFAppearChar> look, bool indirect = false);
    CPDFDict* Get_Parent() const;
    // The DA of the field or its nearest ancestor, else the form's; null without any.
    CPDFObject* FindDA() const;
    // The resource name of the font that FindDA sets with Tf; empty when it names none.
    std::string FindDAFontName() const;
    // The resource name of the font that the DA text da sets with Tf; empty when da is no
    // string or names none.
    static std::string DAFontName(CPDFDoc* doc, CPDFObject* da);
    // Sets each font that a DA text names by Tf to its new name under renamed (old name
    // to new); a DA that cannot be parsed, or names none of them, stays as it is. False
    // when the new text cannot be made.
    static bool RenameDAFonts(CPDFDoc* doc, CPDFString& da, const std::map<std::string, std::string>& renamed);
    // Writes operators as the text of da; false when they cannot be written.
    static bool StoreDA(CPDFGraphObjs& operators, CPDFString& da);

    // The dotted name of the T of the field and its ancestors, in host text; empty
    // when a character of it has no Shift-JIS code, as no caller's title names it then.
    std::string GetFullName() const;
    // The dotted name as the file means it, in UTF-8: what tells fields apart.
    std::string GetFullText() const;
    // The dotted name as a text string: the parts' bytes joined by full stops, or all
    // of it in UTF-16BE behind FE FF when a part is written so.
    std::unique_ptr<CPDFText> GetFullNameString() const;
    // Called on a widget whose Parent is the field node it has just joined:
    // T leaves the widget and the field-wide entries move up. False when the
    // widget and the node disagree on FT or T (a widget without T agrees on it).
    virtual bool MergeIntoParent();
    virtual const char* GetTypeName() const = 0;
    // A copy of this field, a field of doc, for doc itself: of the same class and owned by
    // doc, its direct values copied each of its own class, its references kept as they
    // stand. With a valid page, the copy's P names it (in place of any P of this field).
    // Null for a signature field or when the copy cannot be made.
    std::unique_ptr<CPDFField> CloneWithin(CPDFDoc* doc, const CPDFObjRef& page = CPDFObjRef()) const;

    // The first component of name, cut off name with the full stop behind it.
    static std::string PopNameComponent(std::string& name);
    // One component of a field name as the file means it (UTF-16BE behind FE FF,
    // else PDFDocEncoding), in UTF-8; empty for a value that is no string or name.
    static std::string NameTextOf(const CPDFObject* t);

    // Host text of a name or a string: its bytes, or converted from UTF-16
    // behind FE FF; false when it is neither or cannot be converted.
    static bool HostTextOf(const CPDFObject* value, std::string& text);

protected:
    explicit CPDFField(uint32_t fieldKind);

    // Duplicate of a field class: a new Field that becomes a flat widget of target whose
    // T is the full name and whose field entries (keys besides the common ones) are this
    // field's effective values; null when the copy cannot be made.
    template <class Field>
    std::unique_ptr<CPDFObject> DuplicateAs(std::initializer_list<const char*> keys, CPDFDoc* target,
                                            CPDFDoc* sourceDoc) const;
    // Rules for MoveUp: the node holds no value yet; or none, or the same text.
    static bool Absent(CPDFObject* own, CPDFObject* theirs);
    static bool AbsentOrSameText(CPDFObject* own, CPDFObject* theirs);
    // The value under key of this field, else of its nearest ancestor.
    CPDFObject* GetInherited(const char* key, CPDFObjRef* reference = nullptr) const;

    // A Parent of node still as read is loaded in place by loadNode, so the
    // chain up from a field has typed entries; the walk ends at a node met
    // before or beyond the depth cap (a failure).
    template <class LoadNode>
    static void LoadParent(CPDFDoc* doc, CPDFDict& node, int depth, LoadNode loadNode);
    // Replaces each string as read in array, and in the arrays it holds, by a
    // text string with the same bytes; an element that resolves to nothing fails.
    static void TypeStringElements(CPDFDoc* doc, CPDFArray& array, bool nested);
    // Moves key up to parent when the widget has it and keep(widgetValue,
    // parentValue or null) holds.
    template <class Keep>
    bool MoveUp(CPDFDict& parent, const char* key, Keep keep);

private:
    // The characters of the dotted name.
    std::vector<uint16_t> FullUnicode() const;
    // GetFullNameString along the field's lineage.
    static std::unique_ptr<CPDFText> FullNameString(const InteractiveTyping::Lineage& lineage);
    // The entries a copy takes before its annotation's (see CPDFField.cpp).
    class CopiedEntries;
    // The common part of each class's Duplicate: copy, empty, becomes a flat widget
    // of target holding the values of keys (own or inherited) and the common field
    // entries of source. False when it cannot be made.
    static bool DuplicateField(CPDFDoc* target, const CPDFField& source, CPDFField& copy, CPDFDoc* sourceDoc,
                               std::initializer_list<const char*> keys);
    // Copies the value of each key, own or inherited (along lineage, this field's), into
    // entries (indirect when it was); raises a failure signal when a copy or store fails.
    void DuplicateKeys(CopiedEntries& entries, std::initializer_list<const char*> keys, CPDFDoc* target,
                       CPDFDoc* sourceDoc, const InteractiveTyping::Lineage& lineage) const;
    // Stores a copy of value under key of entries (indirect when reference is valid), the
    // reference of its copy for the page being copied when value is an annotation of that
    // page, or a null placeholder when value is no value of an entry; false when it cannot
    // be stored.
    static bool CopyValue(CopiedEntries& entries, const char* key, const CPDFObject& value,
                          const CPDFObjRef& reference, CPDFDoc* target, CPDFDoc* sourceDoc);
    // DA and Q, own or inherited, else the source form's: the target's form may
    // hold other defaults, and the field keeps its look only with its own.
    void DuplicateLooks(CopiedEntries& entries, CPDFDoc* target, CPDFDoc* sourceDoc,
                        const InteractiveTyping::Lineage& lineage) const;
    // Takes every null entry out of copy: the placeholders of CopyValue.
    static void RemovePlaceholders(CPDFField& copy);
    // CopyResources' join: the fonts of resources (the source's own DR) missing in the
    // form's DR are copied into it. True when the font the source's DA names (if any, and
    // in resources) is the one the form's DR holds under that name.
    static bool JoinFonts(CPDFDoc* target, CPDFDoc* sourceDoc, const CPDFField& source, CPDFObject& resources,
                          CPDFResDict& formResources);
    // DR, own or inherited: its fonts join the form's DR (the form made when target has
    // none), and the copy refers to the form's DR when both are indirect objects or the
    // form's DR holds the font the DA names as the same font; else a copy.
    static bool CopyResources(CPDFDoc* target, CPDFCatalog& catalog, const CPDFField& source,
                              CopiedEntries& entries, CPDFDoc* sourceDoc, const InteractiveTyping::Lineage& lineage);

    uint32_t fieldKind_;
};

template <class Field>
std::unique_ptr<CPDFObject> CPDFField::DuplicateAs(std::initializer_list<const char*> keys, CPDFDoc* target,
                                                   CPDFDoc* sourceDoc) const
{
    auto copy = std::make_unique<Field>();
    if (!DuplicateField(target, *this, *copy, sourceDoc, keys))
        return nullptr;
    return copy;
}

template <class LoadNode>
void CPDFField::LoadParent(CPDFDoc* doc, CPDFDict& node, int depth, LoadNode loadNode)
{
    // The node's ancestors are loaded once, from the top down, by the walk that
    // loads the node first met: no recursion, so the tree's depth costs nothing.
    if (depth > 0)
        return;
    std::vector<CPDFDict*> chain;
    InteractiveTyping::WalkParents(doc, node, [&](CPDFDict& parent, const CPDFObjRef&) {
        if (!parent.IsRaw())
            return true;
        // Cleared first, so that a chain that comes back here stops.
        parent.SetRaw(false);
        chain.push_back(&parent);
        return false;
    });
    for (auto parent = chain.rbegin(); parent != chain.rend(); ++parent) {
        if (!loadNode(doc, **parent, depth + 1))
            CPDFTyping::ThrowEmpty();
    }
}

template <class Keep>
bool CPDFField::MoveUp(CPDFDict& parent, const char* key, Keep keep)
{
    CPDFDoc* doc = GetOwner();
    // The key made ready once for the three look-ups: comparing it with a key held
    // takes a word or two, and no name is made until the parent stores one.
    const CPDFName::Wanted wanted(key);
    CPDFObject* own = GetObj(doc, wanted);
    if (!own || !keep(own, parent.GetObj(doc, wanted)))
        return true;
    std::unique_ptr<CPDFAtom> value = TakeAtom(wanted);
    return parent.SetAtom(CPDFName(key), std::move(value));
}
