// XMLFile::ContentHandler: the stack of open elements that checks the nesting
// of Begin and End calls.
#pragma once

#include "TempList.h"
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

    const TempList<TempString>& GetElementStack() const { return stack_; }

private:
    TempList<TempString> stack_;
};

}  // namespace XMLFile
