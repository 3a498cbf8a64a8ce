// FieldValues: the values, appearance states and new partial names that filling writes.
#include "vesk/FieldValues.h"

#include <charconv>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/CodePage.h"
#include "base/TempString.h"
#include "interactive/CPDFBtnField.h"
#include "interactive/CPDFChField.h"
#include "interactive/CPDFField.h"
#include "interactive/CPDFTxField.h"
#include "interactive/InteractiveTyping.h"
#include "object/CPDFArray.h"
#include "object/CPDFDict.h"
#include "object/CPDFName.h"
#include "object/CPDFString.h"
#include "vesk/CField.h"

namespace {

// Ff bit of a push button.
constexpr int32_t kPushButton = 0x10000;

template <class T>
T* As(CPDFObject* object)
{
    return dynamic_cast<T*>(object);
}

// A dictionary or a stream, which are the objects of the dictionary class, told by their
// type without a cast through the class tree: a page's buttons ask it of every look.
CPDFDict* AsDict(CPDFObject* object)
{
    return ObjectCast<CPDFDict>(object, CPDFObject::kDictionary | CPDFObject::kStream);
}

// The normal appearance of a button widget; null when it has none.
CPDFDict* NormalAppearance(CPDFDoc* doc, const CPDFDict* widget)
{
    static const CPDFName::Wanted kAppearance("AP");
    static const CPDFName::Wanted kNormal("N");
    CPDFDict* appearance = widget ? AsDict(widget->GetObj(doc, kAppearance)) : nullptr;
    return appearance ? AsDict(appearance->GetObj(doc, kNormal)) : nullptr;
}

// True when state is one of the normal appearances of the widgets whose state the
// button's value sets (the widget itself when its parent has no Kids).
bool IsAppearanceState(CPDFBtnField& button, const std::string& state)
{
    CPDFDoc* doc = button.GetOwner();
    auto has = [&](CPDFDict* widget) {
        CPDFDict* normal = NormalAppearance(doc, widget);
        return normal && normal->HasKey(state.c_str());
    };
    bool found = false;
    const bool walked = FieldValues::ForEachStateWidget(doc, button, [&](CPDFDict& widget) {
        found = found || has(&widget);
        return true;
    });
    return walked ? found : has(&button);
}

bool IsPushButton(CPDFBtnField& button)
{
    auto* flags = ObjectCast<CPDFNumber>(button.Get_Ff(), CPDFObject::kNumber | CPDFObject::kInteger | CPDFObject::kReal);
    return flags && (flags->GetInt() & kPushButton);
}

// The value of a button: the state its option gives, or a name of the value; null for a
// push button. The name is the value's characters in UTF-8, as word processors and viewers
// write non-ASCII state names and as PDF 2.0 reads names; only a value whose host bytes
// name a state of the button (a form that wrote its states in Shift-JIS) keeps them.
std::unique_ptr<CPDFObject> ButtonValue(CPDFBtnField& button, const CField& field)
{
    if (IsPushButton(button))
        return nullptr;
    const TempString& host = field.GetHostValue();
    auto value = std::make_unique<CPDFName>(host.GetText(), host.GetLength());
    CPDFName state;
    if (button.FindOption(*value, &state) >= 0) {
        *value = state;
        return value;
    }
    const std::string hostName(host.GetText(), static_cast<size_t>(host.GetLength()));
    const std::string utf8 = UnicodeToUTF8(field.GetUnicodeValue(), field.GetUnicodeLength());
    if (utf8 == hostName || IsAppearanceState(button, hostName))
        return value;
    return std::make_unique<CPDFName>(utf8.data(), static_cast<long>(utf8.size()));
}

// The bytes of a text field's value: UTF-16BE, a backslash written as a yen sign.
void SetTextBytes(CPDFText& text, const CField& field)
{
    text.SetUnicode(field.GetUnicodeValue(), -1);
    CPDFTxField::ConvertYen(text);
}

std::unique_ptr<CPDFObject> TextValue(const CField& field)
{
    auto text = std::make_unique<CPDFText>();
    SetTextBytes(*text, field);
    return text;
}

// The value of a choice: the host bytes when they name an option written as
// a byte string, else the Unicode value.
std::unique_ptr<CPDFObject> ChoiceValue(CPDFChField& choice, const CField& field)
{
    const TempString& host = field.GetHostValue();
    CPDFText hostText;
    hostText.Assign(host.GetText(), host.GetLength());
    CPDFText option;
    if (choice.FindOption(hostText, &option) >= 0 && !option.IsUnicode())
        return CPDFText::CreateFromText(host.GetText());
    return CPDFText::CreateFromUnicode(field.GetUnicodeValue());
}

}  // namespace

namespace FieldValues {

std::unique_ptr<CPDFObject> ValueFor(CPDFField& widget, const CField& field)
{
    if (field.GetUnicodeLength() == 0)
        return nullptr;
    switch (widget.GetFieldKind()) {
    case CPDFField::kButtonField:
        return ButtonValue(static_cast<CPDFBtnField&>(widget), field);
    case CPDFField::kTextField:
        return TextValue(field);
    case CPDFField::kChoiceField:
        return ChoiceValue(static_cast<CPDFChField&>(widget), field);
    default:
        return nullptr;
    }
}

bool AssignTextValue(CPDFText& text, const CField& field)
{
    if (field.GetUnicodeLength() == 0)
        return false;
    SetTextBytes(text, field);
    // As a new object has them, so that nothing tells the two apart.
    text.SetLiteral(true);
    text.SetRaw(false);
    text.SetCopyable(true);
    text.SetReleasable(true);
    text.SetLinearizable(true);
    return true;
}

const char* StateFor(CPDFDoc* doc, const CPDFDict& widget, const CPDFName* value)
{
    CPDFDict* normal = NormalAppearance(doc, &widget);
    if (value && normal && normal->HasKey(value->GetText()))
        return value->GetText();
    return kOffState;
}

bool ForEachStateWidget(CPDFDoc* doc, CPDFBtnField& button, const std::function<bool(CPDFDict& widget)>& visit)
{
    CPDFDict* parent = button.Get_Parent();
    if (!parent || button.HasKey("T"))
        return visit(button);
    auto* kids = ObjectCast<CPDFArray>(parent->GetObj(doc, "Kids"), CPDFObject::kArray);
    if (!kids)
        return false;
    for (int index = 0; index < kids->GetCount(); ++index) {
        CPDFDict* kid = AsDict(kids->GetObj(doc, index));
        // A kid with a name of its own is a field of its own, with states of its own.
        if (kid && !kid->HasKey("T") && !visit(*kid))
            return false;
    }
    return true;
}

std::set<std::string> StateValues(CPDFBtnField& button, const CPDFDict* lentFrom,
                                  const std::set<const CPDFDict*>* onPage)
{
    std::set<std::string> states = {kOffState};
    if (IsPushButton(button))
        return {};
    CPDFDoc* doc = button.GetOwner();
    ForEachStateWidget(doc, button, [&](CPDFDict& widget) {
        if (onPage && &widget != &button && &widget != lentFrom && !onPage->count(&widget))
            return true;
        if (CPDFDict* normal = NormalAppearance(doc, &widget == lentFrom ? &button : &widget)) {
            for (const auto& entry : normal->GetEntries())
                states.insert(entry.first.ToString());
        }
        return true;
    });
    // The options that can be read, in their order; a value that an option names stands
    // for the state of the first such option, not for itself.
    std::vector<std::pair<std::string, std::string>> options;
    std::map<std::string, std::string> optionStates;
    const long optionCount = button.GetOptionCount();
    for (long index = 0; index < optionCount; ++index) {
        std::string text;
        CPDFName optionState;
        if (button.GetOption(index, &text, &optionState)) {
            options.emplace_back(text, optionState.ToString());
            optionStates.emplace(text, optionState.ToString());
        }
    }
    auto setsState = [&](const std::string& value) {
        const auto option = optionStates.find(value);
        return states.count(option == optionStates.end() ? value : option->second) > 0;
    };
    std::set<std::string> values;
    for (const std::string& state : states) {
        if (setsState(state))
            values.insert(state);
    }
    for (const auto& option : options) {
        if (setsState(option.first))
            values.insert(option.first);
    }
    return values;
}

bool PageStates::KeyOf(CPDFBtnField& button, Key* key)
{
    CPDFDoc* doc = button.GetOwner();
    if (button.HasKey("T") || !InteractiveTyping::ParentOf(doc, button, &key->first) || !key->first.IsValid())
        return false;
    // An Opt of the widget's own: the widgets that name one array share its values.
    if (button.HasKey("Opt")) {
        InteractiveTyping::ReadEntry(doc, button, "Opt", &key->second);
        return key->second.IsValid();
    }
    return true;
}

const std::set<std::string>& PageStates::Of(CPDFBtnField& button, const CPDFDict* lentFrom, bool* again)
{
    static const std::set<std::string> none;
    *again = false;
    if (IsPushButton(button))
        return none;
    Key key;
    if (!KeyOf(button, &key)) {
        own_ = StateValues(button, lentFrom, &onPage_);
        return own_;
    }
    auto found = byField_.find(key);
    *again = found != byField_.end();
    if (!*again)
        found = byField_.emplace(key, StateValues(button, lentFrom, &onPage_)).first;
    return found->second;
}

bool TakesNoValue(CPDFField& widget)
{
    auto* button = OfKind<CPDFBtnField>(widget, CPDFField::kButtonField);
    return (button && IsPushButton(*button)) || widget.GetFieldKind() == CPDFField::kSignatureField;
}

std::optional<std::set<std::string>> OptionValues(CPDFChField& choice)
{
    auto* flags = As<CPDFNumber>(choice.Get_Ff());
    const int32_t bits = flags ? flags->GetInt() : 0;
    if ((bits & CPDFChField::kCombo) && (bits & CPDFChField::kEdit))
        return std::nullopt;
    CPDFDoc* doc = choice.GetOwner();
    std::set<std::string> values;
    auto* options = As<CPDFArray>(choice.Get_Opt());
    for (int index = 0; options && index < options->GetCount(); ++index) {
        CPDFObject* element = options->GetObj(doc, index);
        if (auto* pair = As<CPDFArray>(element))
            element = pair->GetObj(doc, 0);
        std::string host;
        if (As<CPDFString>(element) && CPDFField::HostTextOf(element, host))
            values.insert(host);
    }
    return values;
}

std::string RenameSuffix(int32_t pageNumber)
{
    char number[16];
    const char* numberEnd = std::to_chars(number, number + sizeof number, pageNumber).ptr;
    std::string suffix = "-";
    suffix.append(number, static_cast<size_t>(numberEnd - number));
    return suffix;
}

void Rename(CPDFString& partialName, const std::string& suffix, std::string& scratch)
{
    const bool unicode = partialName.GetLength() >= 2 && partialName.GetText()[0] == '\xFE' &&
                         partialName.GetText()[1] == '\xFF';
    // A byte a character: the suffix goes behind the name as it is.
    if (!unicode) {
        partialName.Append(suffix.data(), static_cast<long>(suffix.size()));
        return;
    }
    scratch.assign(partialName.GetText(), static_cast<size_t>(partialName.GetLength()));
    for (char character : suffix) {
        scratch += '\0';
        scratch += character;
    }
    partialName.Assign(scratch.data(), static_cast<long>(scratch.size()));
}

}  // namespace FieldValues
