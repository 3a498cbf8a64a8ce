// The element-stack checks of the Begin and End calls.
#include "XMLFile.h"

#include <cstring>

#include "Exception.h"

namespace XMLFile {

static void Fail(const TempString& message)
{
    throw Exception("XMLFile", "CheckBeginTag", kInvalidFormat, message.GetText());
}

// Element names compare byte for byte; the same pointer (a name the caller
// passes every time) needs no comparison.
static bool SameName(const char* kept, const char* name)
{
    return kept == name || std::strcmp(kept, name) == 0;
}

void ContentHandler::CheckBeginTag(const char* parent, const char* name)
{
    if (parent) {
        if (stack_.empty())
            Fail(FormatText("Parent Element not found: %s", parent));
        const char* innermost = stack_.back();
        if (!SameName(innermost, parent))
            Fail(FormatText("invalid Parent Element: %s (%s)", innermost, parent));
    } else if (!stack_.empty()) {
        Fail(TempString::CreateFromCStr("Root Element already exist"));
    }
    stack_.push_back(name ? name : "");
}

void ContentHandler::CheckEndTag(const char* name)
{
    if (stack_.empty())
        Fail(FormatText("Element not found: %s", name ? name : "(null)"));
    const char* innermost = stack_.back();
    if (name && !SameName(innermost, name))
        Fail(FormatText("invalid Element: %s (%s)", innermost, name));
    stack_.pop_back();
}

void ContentHandler::PopTag(const char* name)
{
    if (stack_.empty())
        return;
    if (name && !SameName(stack_.back(), name))
        return;
    stack_.pop_back();
}

}  // namespace XMLFile
