// FileNames: path pieces, the name checks of a merge, and the program's folders (settings,
// documents, the program's own folder).
#pragma once

#include <string>
#include <vector>

namespace ostrel {

// The extension of the file name: from its last period, or empty.
std::string ExtractFileExt(const std::string& path);
// The folder part with its trailing '/', or empty.
std::string ExtractFilePath(const std::string& path);
// The file name after the last '/'.
std::string ExtractFileName(const std::string& path);
std::string UpperCaseASCII(std::string text);

bool IsExistingFile(const std::string& path);
// True when both paths name one file: same device and inode when both exist, else the
// same resolved path.
bool IsSameFile(const std::string& first, const std::string& second);

// The name checks of the template alone (codes 1 and 2) and of the inset file alone
// (codes 4 and 5); 0 when they pass.
int CheckTemplateName(const std::string& templatePath);
int CheckInsetName(const std::string& insetPath);
// The name checks of a merge, in order; 0 when all pass, else the first failing code.
int CheckFileNames(const std::string& templatePath, const std::string& outputPath, const std::string& insetPath);

// The paths of a dropped text/uri-list ("file://" URIs, percent-escapes decoded; comment
// lines skipped), or of plain lines of paths.
std::vector<std::string> ParseDroppedPaths(const std::string& text);

// What a dropped file fills: its extension, upper-cased, begins with ".CSV" or ".PDF".
enum class DroppedFileKind { Other, CSV, PDF };
DroppedFileKind GetDroppedFileKind(const std::string& path);

// $XDG_CONFIG_HOME/Ostrel/ (default ~/.config/Ostrel/), created when missing.
std::string GetSettingsFolder();
// $XDG_DOCUMENTS_DIR, else ~/Documents when it exists, else $HOME; with a trailing '/'.
std::string GetDocumentsFolder();
// The folder of the running program with a trailing '/'.
std::string GetProgramFolder();

}  // namespace ostrel
