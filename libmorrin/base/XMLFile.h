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
    // The name is kept by pointer, not copied: it must stay valid while its
    // element is open (the driver passes its fixed element names).
    void CheckBeginTag(const char* parent, const char* name);
    // Pops the innermost element when it is name (null: whatever is innermost).
    void CheckEndTag(const char* name);
    // Pops the innermost element when it is name or name is null; reports nothing.
    void PopTag(const char* name);

    // The names of the open elements, the outermost first.
    const std::vector<const char*>& GetElementStack() const { return stack_; }

private:
    // A vector of borrowed names: every call pushes or pops, and neither copies a
    // name nor allocates once the vector has grown to the deepest nesting.
    std::vector<const char*> stack_;
};

}  // namespace XMLFile
