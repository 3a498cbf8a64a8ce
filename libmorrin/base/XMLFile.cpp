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
        if (stack_.GetCount() == 0)
            Fail(FormatText("Parent Element not found: %s", parent));
        const TempString& innermost = stack_.GetTail()->GetValue();
        if (TempString::NotEqualsCStr(innermost, parent))
            Fail(FormatText("invalid Parent Element: %s (%s)", innermost.GetText(), parent));
    } else if (stack_.GetCount() != 0) {
        Fail(TempString::CreateFromCStr("Root Element already exist"));
    }
    stack_.Push_Back(TempString::CreateFromCStr(name));
}

void ContentHandler::CheckEndTag(const char* name)
{
    if (stack_.GetCount() == 0)
        Fail(FormatText("Element not found: %s", name ? name : "(null)"));
    const TempString& innermost = stack_.GetTail()->GetValue();
    if (name && TempString::NotEqualsCStr(innermost, name))
        Fail(FormatText("invalid Element: %s (%s)", innermost.GetText(), name));
    stack_.Pop_Back();
}

void ContentHandler::PopTag(const char* name)
{
    if (stack_.GetCount() == 0)
        return;
    if (name && TempString::NotEqualsCStr(stack_.GetTail()->GetValue(), name))
        return;
    stack_.Pop_Back();
}

}  // namespace XMLFile
