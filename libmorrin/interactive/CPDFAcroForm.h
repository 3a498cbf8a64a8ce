// CPDFAcroForm: the interactive form of a document and its field tree
// (the tree merge lives in CPDFAcroFormFields.cpp).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "object/CPDFDocStruct.h"
#include "object/CPDFDict.h"
#include "object/CPDFString.h"

class CPDFArray;
class CPDFBool;
class CPDFCatalog;
class CPDFField;
class CPDFResDict;

// One component of a dotted field name: its text in UTF-8 and the bytes of the T that holds it.
struct CPDFFieldNamePart
{
    std::string text;
    std::string bytes;
};

// A widget's dotted name split into its components (CPDFAcroForm::SplitFieldName), kept by
// a caller that places many widgets of one name: the copies of one widget of a template.
struct CPDFFieldName
{
    std::vector<CPDFFieldNamePart> parts;
    // The parts' texts joined by full stops.
    std::string text;
    // The widget's own T is a text string of the last part's bytes already, which stays.
    bool leafHeld = false;
};

// The top-level fields placed while one page is copied, by the text in UTF-8 of
// the first component of their names: a name is looked up, not searched for.
using CPDFFieldNameSet = std::unordered_map<std::string, CPDFObjRef>;

// The font names that DA texts set with Tf (CPDFField::DAFontName), each text parsed once:
// an answer is kept by the text's bytes, of which it is a function alone.
class CPDFDAFontNames
{
public:
    // The font name the text da sets with Tf (doc parses it); empty when da is no string or
    // names none.
    std::string Of(CPDFDoc* doc, CPDFObject* da);

private:
    // Searched by a view of the DA bytes: a look-up copies nothing.
    std::map<std::string, std::string, std::less<>> names_;
};

// Fields holds references to the top-level field nodes; DR the default
// resources, which stay in memory until the document is finished.
class CPDFAcroForm : public CPDFDocStruct, public CPDFDict
{
public:
    static constexpr int kStructId = 27;
    // The default appearance of a new form.
    static constexpr const char* kDefaultDA = "/Helv 0 Tf 0 g ";

    CPDFAcroForm();
    ~CPDFAcroForm() override;

    // Fields present and an array.
    static bool IsAcroForm(CPDFDoc* doc, const CPDFDict& dict);
    // A new form of doc: fields as Fields, DR with the default fonts (an
    // indirect object, as are its fonts and encoding), DA kDefaultDA.
    bool Create(CPDFDoc* doc, std::unique_ptr<CPDFArray> fields);
    // Takes over a form as read; types SigFlags and DR and keeps DR and its
    // resources in memory. False when DR cannot be typed (parsed then keeps
    // its entries).
    bool Load(CPDFDoc* doc, CPDFDict& parsed);
    // Helv and ZaDb in DR's fonts, Helv with the PDFDocEncoding differences.
    bool CreateDefaultResources();
    // The form of catalog, a new one (Create, empty Fields, stored as an
    // indirect object) when it has none; null when that fails.
    static CPDFAcroForm* GetOrCreate(CPDFDoc* doc, CPDFCatalog& catalog);

    CPDFArray* Get_Fields(CPDFObjRef* reference = nullptr) const;
    bool Set_Fields(std::unique_ptr<CPDFArray> fields);
    // The calculation order; CalculationOrder makes it empty and direct when there is none
    // (null when that fails).
    CPDFArray* Get_CO(CPDFObjRef* reference = nullptr) const;
    CPDFArray* CalculationOrder();
    CPDFResDict* Get_DR(CPDFObjRef* reference = nullptr) const;
    bool Set_DR(std::unique_ptr<CPDFResDict> resources, bool indirect = false, CPDFObjRef* reference = nullptr);
    CPDFObject* Get_DA(CPDFObjRef* reference = nullptr) const;
    bool Set_DA(std::unique_ptr<CPDFObject> appearance);
    CPDFObject* Get_SigFlags(CPDFObjRef* reference = nullptr) const;
    bool Set_SigFlags(std::unique_ptr<CPDFObject> flags, bool indirect = false, CPDFObjRef* reference = nullptr);
    bool Set_NeedAppearances(std::unique_ptr<CPDFBool> value);

    // Registers widget, a flat copy whose T is its full dotted name, and
    // places it in the field tree: under a node of the same path, joined to
    // a field of the same name, or below new chain nodes. Only top-level
    // fields from index start on are searched (-1: none); with names, only the
    // one names holds for the first component (names learns each one placed).
    // Nothing changes when the name cannot be
    // placed (another FT under that name, a name continuing below a field,
    // the name of a node). reference receives the widget's reference.
    // The T is host text, whose parts become text strings, unless fileText:
    // then it is a text string as a file holds it, whose parts keep their bytes.
    // The widget is registered under reference when it is set, else under a new number.
    // mixed: the names (UTF-8) of the nodes on the widget's path whose template field holds
    // widgets and named kids both; such a field takes both here too, so neither clashes.
    // split, when given, is what SplitFieldName gave for a widget whose own T and FT are the
    // same as widget's: the name is not read and split again.
    bool AddField(std::unique_ptr<CPDFField> widget, CPDFObjRef* reference, int start, CPDFFieldNameSet* names,
                  bool fileText = false, const std::set<std::string>* mixed = nullptr,
                  const CPDFFieldName* split = nullptr);
    // The name AddField places widget by (fileText as there), split; false when widget does
    // not hold its own T and FT (a name it inherits depends on more than widget) or AddField
    // would refuse them.
    static bool SplitFieldName(const CPDFField& widget, bool fileText, CPDFFieldName& split);
    // Below the top-level node: the terminal field named name (host text), or
    // the deepest node on its path; node's Parent (the form when it has none)
    // when node's T is not name's first component; null when the search fails.
    CPDFDict* FindField(CPDFDict& node, const std::string& name, CPDFObjRef* reference);
    // The font names of the DA texts of the form's fields: they share a few texts, and every
    // copy of their page asks for them, so each is parsed once while the form is kept.
    CPDFDAFontNames& DAFontNames() { return daFontNames_; }

private:
    // FindField by the name's text in UTF-8, which the T of the nodes are compared with.
    CPDFDict* FindNamed(CPDFDict& node, const std::string& text, CPDFObjRef* reference,
                        const std::set<std::string>* mixed = nullptr);
    // Makes found, a lone widget that is a field of its own, the widget of a new field node
    // of its name and type; node and nodeRef receive the node.
    bool MakeFieldNode(CPDFDict& found, const CPDFObjRef& foundRef, const CPDFObject* type,
                       const std::string& leafBytes, CPDFDict*& node, CPDFObjRef& nodeRef);
    bool PlaceAtName(CPDFDict& found, const CPDFObjRef& foundRef, std::unique_ptr<CPDFField>& owned,
                     CPDFObjRef& widgetRef, const CPDFFieldNamePart& leaf);
    bool PlaceBelowName(CPDFDict& found, const CPDFObjRef& foundRef, std::unique_ptr<CPDFField>& owned,
                        CPDFObjRef& widgetRef, const std::vector<CPDFFieldNamePart>& parts);
    bool PlaceUnderField(CPDFDict& found, const CPDFObjRef& foundRef, CPDFField* widget,
                         std::unique_ptr<CPDFField>& owned, CPDFObjRef& widgetRef, const CPDFFieldNamePart& leaf);
    bool PlaceUnderNode(CPDFDict& found, const CPDFObjRef& foundRef, std::unique_ptr<CPDFField>& owned,
                        CPDFObjRef& widgetRef, const std::vector<CPDFFieldNamePart>& parts);
    // top receives what Fields got: the top of the new chain, or the widget.
    bool PlaceNew(CPDFArray& fields, std::unique_ptr<CPDFField>& owned, CPDFObjRef& widgetRef,
                  const CPDFFieldName& name, CPDFObjRef& top);
    // The top-level field or node that holds the name from its first component: the one at
    // known (what the name set holds for it) when byNames, else the first from index start
    // on; this when none does, null when the search fails.
    CPDFDict* FindTopNamed(const std::string& name, int start, bool byNames, const CPDFObjRef* known,
                           CPDFObjRef& reference, const std::set<std::string>* mixed);

    CPDFDAFontNames daFontNames_;
};
