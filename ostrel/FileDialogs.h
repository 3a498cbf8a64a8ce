// FileDialogs: the open and save dialogs of the window behind a small interface, so that a
// scripted chooser can answer them in tests.
#pragma once

#include <memory>
#include <string>

namespace ostrel {

struct FileDialogRequest
{
    std::string title;
    std::string filter;  // "description\tpattern" entries separated by "\n"
    std::string folder;  // initial folder
    std::string defaultExtension;  // without the period; added when the name has none
    bool save = false;  // a save dialog that asks before replacing a file
};

class FileDialogs
{
public:
    virtual ~FileDialogs() = default;
    // The chosen path, or false when the user cancelled.
    virtual bool Choose(const FileDialogRequest& request, std::string* path) = 0;
};

// The toolkit's native chooser; with $OSTREL_FILE_ANSWERS set, a scripted chooser that
// answers each dialog with the next line of that file (an empty line or the end of the
// file: cancelled).
std::unique_ptr<FileDialogs> MakeFileDialogs();

// path with "." and extension appended when its file name has no extension.
std::string WithDefaultExtension(const std::string& path, const std::string& extension);

}  // namespace ostrel
