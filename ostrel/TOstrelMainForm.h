// TOstrelMainForm: the main window: the two file boxes with their open buttons, dropped
// files, the run and quit buttons, the progress bar with its cancel button, the message
// line and the menu; it runs the merge of the boxes and keeps the settings.
#pragma once

#include <sys/types.h>

#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "FileDialogs.h"
#include "MergeRun.h"

class Fl_Box;
class Fl_Button;
class Fl_Double_Window;
class Fl_Input;
class Fl_Menu_Bar;
class Fl_Progress;
class Fl_Widget;

namespace ostrel {

class ImageButton;
class MainWindow;

class TOstrelMainForm : public MergeObserver
{
public:
    explicit TOstrelMainForm(std::unique_ptr<FileDialogs> dialogs);
    ~TOstrelMainForm() override;
    TOstrelMainForm(const TOstrelMainForm&) = delete;
    TOstrelMainForm& operator=(const TOstrelMainForm&) = delete;

    // Restores the boxes and folders from the settings and shows the window.
    void Show();

    // The merge's view of the window.
    void MergeStarted(size_t rows) override;
    bool RowDone(size_t row) override;
    void MergeEnded() override;

private:
    friend class MainWindow;

    void BuildControls();
    void BuildMenu();
    void FormShow();
    void FormClose();
    void MouseMoved(int x, int y);
    void ClearMessage();
    void FileOpenImageClick(bool csv);
    void PDFSaveImageClick();
    void QuitImageClick();
    void CancelButtonClick();
    void UsersGuideMenuClick();
    static void CheckOpeners(void* data);
    void VersionMenuClick();
    void WMDropFiles(const std::string& uriList);
    void ShowMessageBox(const std::string& text);
    void SetFile(bool csv, const std::string& path, bool showName);
    MergeResult RunFromBoxes(const std::string& outputPath);
    void NoteWarning(const std::string& text);
    // The path boxes and their open buttons, which a merge deactivates.
    std::array<Fl_Widget*, 4> PathControls() const;
    void ShowResult(const MergeResult& result);
    std::string SettingsPath() const;

    std::unique_ptr<FileDialogs> dialogs_;
    std::unique_ptr<MainWindow> window_;
    // The controls belong to the window.
    ImageButton* PDFFileOpenImage = nullptr;
    ImageButton* CSVFileOpenImage = nullptr;
    ImageButton* PDFSaveImage = nullptr;
    ImageButton* QuitImage = nullptr;
    Fl_Box* PDFLabel = nullptr;
    Fl_Box* CSVLabel = nullptr;
    Fl_Input* PDFFileEdit = nullptr;
    Fl_Input* CSVFileEdit = nullptr;
    Fl_Progress* ExecProgressBar = nullptr;
    Fl_Button* CancelButton = nullptr;
    Fl_Box* MessageLabel = nullptr;
    Fl_Menu_Bar* MainMenu1 = nullptr;

    std::string templateFolder_;
    std::string insetFolder_;
    std::string outputFolder_;
    std::string pdfLabelText_;
    std::string csvLabelText_;
    std::string messageText_;
    bool cancel_ = false;
    // A merge runs: the boxes and their open buttons take no input.
    bool merging_ = false;
    // The openers of the user's guide still running, and the delay until the next look.
    std::vector<pid_t> openers_;
    double openerCheckDelay_ = 0;
    // The warnings of the last merge, the first kMaxShownWarnings of them, and how many more.
    std::vector<std::string> warnings_;
    size_t warningsLeftOut_ = 0;
    // When the merge last looked at the window's events.
    std::chrono::steady_clock::time_point lastEventCheck_;
};

}  // namespace ostrel
