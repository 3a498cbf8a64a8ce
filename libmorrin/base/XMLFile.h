// XMLFile::ContentHandler: the stack of open elements that checks the nesting
// of Begin and End calls.
#pragma once

#include <vector>

#include "TempString.h"

namespace XMLFile {

class ContentHandler
{
public:
    virtual ~ContentHandler() = default;

    // Pushes name when it may begin inside parent (null: the root element).
    // Throws Exception("XMLFile", "CheckBeginTag", 4, ...) and leaves the stack as it was.
    void CheckBeginTag(const char* parent, const char* name);
    // Pops the innermost element when it is name (null: whatever is innermost).
    void CheckEndTag(const char* name);
    // Pops the innermost element when it is name or name is null; reports nothing.
    void PopTag(const char* name);

    // The names of the open elements, the outermost first.
    const std::vector<TempString>& GetElementStack() const { return stack_; }

private:
    // A vector, not a list: pushing and popping the short names allocates nothing
    // once it has grown to the deepest nesting, and every call pushes and pops.
    std::vector<TempString> stack_;
};

}  // namespace XMLFile
