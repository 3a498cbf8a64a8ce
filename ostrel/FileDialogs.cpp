// FileDialogs: FLTK's native file chooser, and the scripted chooser used by tests.
#include "FileDialogs.h"

#include <FL/Fl_Native_File_Chooser.H>

#include <fstream>

#include "FileNames.h"

namespace ostrel {
namespace {

// Asks for a file path in one of two ways behind the same interface: a native dialog, or lines
// read from a text file. MakeFileDialogs picks the way once from the environment, and callers then
// see no difference. Both ways pass the chosen name through WithDefaultExtension and leave path
// untouched when they return false.
class NativeFileDialogs : public FileDialogs
{
public:
    bool Choose(const FileDialogRequest& request, std::string* path) override
    {
        Fl_Native_File_Chooser chooser;
        chooser.title(request.title.c_str());
        chooser.filter(request.filter.c_str());
        chooser.filter_value(0);
        chooser.directory(request.folder.c_str());
        chooser.type(request.save ? Fl_Native_File_Chooser::BROWSE_SAVE_FILE : Fl_Native_File_Chooser::BROWSE_FILE);
        chooser.options(request.save ? Fl_Native_File_Chooser::SAVEAS_CONFIRM : Fl_Native_File_Chooser::NO_OPTIONS);
        // show() gives 0 only for a pick; 1 is a cancel and -1 an error, and both count as
        // cancelled here.
        if (chooser.show() != 0 || !chooser.filename() || !chooser.filename()[0])
            return false;
        *path = WithDefaultExtension(chooser.filename(), request.defaultExtension);
        return true;
    }
};

class ScriptedFileDialogs : public FileDialogs
{
public:
    explicit ScriptedFileDialogs(const std::string& answers) : answers_(answers) {}

    bool Choose(const FileDialogRequest& request, std::string* path) override
    {
        std::string line;
        // The stream stays open between calls, so each dialog uses up one line, even an empty one.
        // A file that cannot be opened fails the read and so cancels every dialog.
        if (!std::getline(answers_, line) || line.empty())
            return false;
        *path = WithDefaultExtension(line, request.defaultExtension);
        return true;
    }

private:
    std::ifstream answers_;
};

}  // namespace

std::string WithDefaultExtension(const std::string& path, const std::string& extension)
{
    // A name ending in a period, such as "report.", already counts as having an extension and
    // stays as it is.
    if (extension.empty() || !ExtractFileExt(path).empty())
        return path;
    return path + "." + extension;
}

std::unique_ptr<FileDialogs> MakeFileDialogs()
{
    const char* answers = getenv("OSTREL_FILE_ANSWERS");
    if (answers && answers[0])
        return std::make_unique<ScriptedFileDialogs>(answers);
    return std::make_unique<NativeFileDialogs>();
}

}  // namespace ostrel
