// The element-stack checks of the Begin and End calls.
#include "XMLFile.h"

#include "Exception.h"

namespace XMLFile {

static void Fail(const TempString& message)
{
    throw Exception("XMLFile", "CheckBeginTag", kInvalidFormat, message.GetText());
}

void ContentHandler::CheckBeginTag(const char* parent, const char* name)
{
    if (parent) {
        if (stack_.empty())
            Fail(FormatText("Parent Element not found: %s", parent));
        const TempString& innermost = stack_.back();
        if (TempString::NotEqualsCStr(innermost, parent))
            Fail(FormatText("invalid Parent Element: %s (%s)", innermost.GetText(), parent));
    } else if (!stack_.empty()) {
        Fail(TempString::CreateFromCStr("Root Element already exist"));
    }
    stack_.emplace_back();
    stack_.back().AssignCStr(name);
}

void ContentHandler::CheckEndTag(const char* name)
{
    if (stack_.empty())
        Fail(FormatText("Element not found: %s", name ? name : "(null)"));
    const TempString& innermost = stack_.back();
    if (name && TempString::NotEqualsCStr(innermost, name))
        Fail(FormatText("invalid Element: %s (%s)", innermost.GetText(), name));
    stack_.pop_back();
}

void ContentHandler::PopTag(const char* name)
{
    if (stack_.empty())
        return;
    if (name && TempString::NotEqualsCStr(stack_.back(), name))
        return;
    stack_.pop_back();
}

}  // namespace XMLFile
