// FieldValues: what filling writes into a form field for a FIELD element: the value by
// the field's kind, the appearance state of a button, the partial name of a page's copy.
// The walk over a page's fields and the prepared pages both use them, so that the two
// write the same objects.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "object/CPDFObject.h"

class CField;
class CPDFBtnField;
class CPDFChField;
class CPDFDict;
class CPDFDoc;
class CPDFField;
class CPDFName;
class CPDFObject;
class CPDFString;
class CPDFText;

namespace FieldValues {

// The appearance state of a button that nothing fills.
constexpr const char* kOffState = "Off";

// The new value V of widget for field, by the widget's kind; null when it gets none (an
// empty value, a push button, a signature or a field of another kind).
std::unique_ptr<CPDFObject> ValueFor(CPDFField& widget, const CField& field);
// The value ValueFor gives a text widget of field, made in text (a value the widget holds
// directly) instead of a new object: its bytes and flags replaced. False, text unchanged,
// when field gives none.
bool AssignTextValue(CPDFText& text, const CField& field);
// The appearance state AS of a button widget whose value is value (null: none): value when
// the widget's normal appearance has that state, else Off.
const char* StateFor(CPDFDoc* doc, const CPDFDict& widget, const CPDFName* value);
// Calls visit with each widget whose appearance state AS the value of button sets: the
// button alone when it has a name of its own or no parent (check boxes under one parent
// each keep their state), else every kid of its parent field (the buttons of a radio
// group follow the field's value). False when visit fails or the parent has no Kids.
bool ForEachStateWidget(CPDFDoc* doc, CPDFBtnField& button, const std::function<bool(CPDFDict& widget)>& visit);
// The values that make those widgets show a state when filled: Off, the states of their
// normal appearances and the options that name one of them (host text); empty for a push
// button, which no value fills. lentFrom: a widget whose entries button holds for now
// (one that its field's Kids alone name, seen as a widget of that field); where the Kids
// name it, button stands for it. onPage: when given, the widgets of the page that a copy
// carries; a widget of the field on another page (a radio button there) shows no state on
// the copy, so its states count only where a widget of the page has them too.
std::set<std::string> StateValues(CPDFBtnField& button, const CPDFDict* lentFrom = nullptr,
                                  const std::set<const CPDFDict*>* onPage = nullptr);

// StateValues of the widgets of one page, worked out once for each field: the widgets of a
// radio group share the values of their field, whose kids are walked once, not once for
// each of them.
class PageStates
{
public:
    // onPage: as StateValues takes it; it outlives this.
    explicit PageStates(const std::set<const CPDFDict*>& onPage) : onPage_(onPage) {}

    // StateValues(button, lentFrom, &onPage) of the page's button widget; again: whether
    // they are those of a field asked for before (a widget of the same radio group).
    const std::set<std::string>& Of(CPDFBtnField& button, const CPDFDict* lentFrom, bool* again);

private:
    // What the values of a widget whose field's kids StateValues walks depend on: the
    // field node, and the widget's own Opt where it holds one instead of the field's.
    using Key = std::pair<CPDFObjRef, CPDFObjRef>;
    // Whether the values of button are its field's, and their key when they are.
    static bool KeyOf(CPDFBtnField& button, Key* key);

    const std::set<const CPDFDict*>& onPage_;
    std::map<Key, std::set<std::string>> byField_;
    std::set<std::string> own_;
};
// What renaming a name for the page pageNumber appends to it: "-" and the number.
std::string RenameSuffix(int32_t pageNumber);
// True when no value fills widget's field: a push button or a signature field.
bool TakesNoValue(CPDFField& widget);
// The values a choice field shows as chosen (host text of its options' export values);
// none when it takes any text (a combo box that takes typed text).
std::optional<std::set<std::string>> OptionValues(CPDFChField& choice);
// Renames a partial name with suffix (RenameSuffix of the page's number): its text and
// the suffix, stored into the name object itself in the name's own encoding (UTF-16BE
// behind FE FF, else the bytes as they are), so that names the host text cannot spell
// stay apart. The new bytes are made in scratch, whose buffer the names of a page share.
void Rename(CPDFString& partialName, const std::string& suffix, std::string& scratch);

// The widget as the field class of kind, which names one class; null when it is of
// another kind.
template <class Field, class Widget>
Field* OfKind(Widget& widget, uint32_t kind)
{
    return widget.GetFieldKind() == kind ? static_cast<Field*>(&widget) : nullptr;
}

}  // namespace FieldValues
