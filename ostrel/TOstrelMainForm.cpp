// TOstrelMainForm: the controls at their places, the handlers of the window and the merge
// started from the run button.
#include "TOstrelMainForm.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Progress.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <array>
#include <chrono>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "FileNames.h"
#include "GuideOpener.h"
#include "ImageButton.h"
#include "IniFile.h"
#include "TAboutForm.h"
#include "TMessageForm.h"
#include "OstrelColours.h"

namespace ostrel {
namespace {

constexpr int kClientWidth = 648;
constexpr int kClientHeight = 245;
constexpr int kMenuHeight = 25;
constexpr int kFooterHeight = 19;
const char* const kSection = "FILES";
const char* const kTemplateKey = "TEMPLATE";
const char* const kInsetKey = "INSET_CSV";
const char* const kOutputKey = "OUTPUT_DIR";
const char* const kSettingsFile = "Ostrel.ini";
constexpr int kRunShortcut = FL_CTRL + 'r';
constexpr std::chrono::milliseconds kEventCheckInterval(50);

// The most warnings of one merge that the window keeps; the rest are counted.
constexpr size_t kMaxShownWarnings = 100;

std::string FinishedWithWarningsText(size_t count)
{
    return "処理が終了しました (警告 " + std::to_string(count) + " 件)";
}

std::string MoreWarningsText(size_t count)
{
    return "ほかに " + std::to_string(count) + " 件の警告があります (省略しました)";
}

// Seconds between looks at a running opener of the user's guide.
constexpr double kFirstOpenerCheck = 0.05;
constexpr double kLastOpenerCheck = 1.0;

std::string GuideFailureText(const std::string& guide, const std::string& failure)
{
    return "ユーザーズガイドを開けません: " + guide + ": " + failure;
}

// Runs a handler; a failure inside it is shown and the window goes on.
void Guarded(Fl_Window* owner, const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& error) {
        ShowMessageForm(owner, error.what());
    }
}

// The background picture: white, with the captions of the two file boxes.
class BackGroundImage : public Fl_Box
{
public:
    BackGroundImage(int x, int y, int w, int h) : Fl_Box(x, y, w, h) {}

    void draw() override
    {
        fl_rectf(x(), y(), w(), h(), FL_WHITE);
        fl_color(kBrandColour);
        fl_font(FL_HELVETICA_BOLD, 15);
        fl_draw("テンプレートPDFファイル", x() + 36, y() + 20, 230, 20, FL_ALIGN_LEFT);
        fl_draw("差込CSVファイル", x() + 36, y() + 88, 230, 20, FL_ALIGN_LEFT);
        fl_line(x() + 36, y() + 40, x() + 628, y() + 40);
        fl_line(x() + 36, y() + 108, x() + 628, y() + 108);
    }
};

// The cancel button: Space presses it when it has the focus, as any button, and so does
// Enter, as on the image buttons; its focus shows as theirs does.
class CancelSpeedButton : public Fl_Button
{
public:
    CancelSpeedButton(int x, int y, int w, int h, const char* caption) : Fl_Button(x, y, w, h, caption) {}

    int handle(int event) override
    {
        if (event == FL_KEYBOARD && Fl::focus() == this && IsPressKeyEvent()) {
            do_callback();
            return 1;
        }
        return Fl_Button::handle(event);
    }

    // The toolkit's dotted focus on the grey face is hard to see: the program's mark too.
    void draw() override
    {
        Fl_Button::draw();
        DrawFocusMark(this, kBrandColour);
    }
};

}  // namespace

// The window: mouse movement for the looks, dropped files, and the close request.
class MainWindow : public Fl_Double_Window
{
public:
    MainWindow(TOstrelMainForm* form)
        : Fl_Double_Window(kClientWidth, kMenuHeight + kClientHeight, "Ostrel"), form_(form)
    {
    }

    int handle(int event) override
    {
        switch (event) {
        case FL_ENTER:
        case FL_MOVE:
            form_->MouseMoved(Fl::event_x(), Fl::event_y());
            return Fl_Double_Window::handle(event) | 1;
        case FL_DND_ENTER:
        case FL_DND_DRAG:
        case FL_DND_LEAVE:
        case FL_DND_RELEASE:
            return 1;
        case FL_PASTE:
            Guarded(this, [&] { form_->WMDropFiles(Fl::event_text() ? Fl::event_text() : ""); });
            return 1;
        default:
            return Fl_Double_Window::handle(event);
        }
    }

private:
    TOstrelMainForm* form_;
};

TOstrelMainForm::TOstrelMainForm(std::unique_ptr<FileDialogs> dialogs) : dialogs_(std::move(dialogs))
{
    window_ = std::make_unique<MainWindow>(this);
    window_->color(FL_WHITE);
    BuildMenu();
    BuildControls();
    window_->end();
    window_->callback(
        [](Fl_Widget*, void* data) {
            // Escape does not close the window; the close box and the menu do.
            if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape)
                return;
            static_cast<TOstrelMainForm*>(data)->FormClose();
        },
        this);
}

TOstrelMainForm::~TOstrelMainForm()
{
    Fl::remove_timeout(CheckOpeners, this);
}

void TOstrelMainForm::BuildMenu()
{
    MainMenu1 = new Fl_Menu_Bar(0, 0, kClientWidth, kMenuHeight);
    MainMenu1->box(FL_FLAT_BOX);
    // The run button's action from the keyboard too.
    MainMenu1->add("ファイル(&F)/PDF作成(&P)...", kRunShortcut, [](Fl_Widget*, void* data) {
        auto* form = static_cast<TOstrelMainForm*>(data);
        Guarded(form->window_.get(), [form] { form->PDFSaveImageClick(); });
    }, this, FL_MENU_DIVIDER);
    MainMenu1->add("ファイル(&F)/終了(&X)", 0, [](Fl_Widget*, void* data) {
        static_cast<TOstrelMainForm*>(data)->FormClose();
    }, this);
    MainMenu1->add("ヘルプ(&H)/ユーザーズガイド(&H)...", FL_F + 1, [](Fl_Widget*, void* data) {
        static_cast<TOstrelMainForm*>(data)->UsersGuideMenuClick();
    }, this);
    MainMenu1->add("ヘルプ(&H)/バージョン情報(&A)...", 0, [](Fl_Widget*, void* data) {
        static_cast<TOstrelMainForm*>(data)->VersionMenuClick();
    }, this);
}

// The controls are made in the order Tab goes through them: each file box, then its open
// button, then the run button, the cancel button (while a merge runs) and the quit button.
void TOstrelMainForm::BuildControls()
{
    const int top = kMenuHeight;
    new BackGroundImage(0, top, kClientWidth, kClientHeight - kFooterHeight);
    PDFLabel = new Fl_Box(272, top + 20, 340, 18, "    ");
    CSVLabel = new Fl_Box(272, top + 88, 340, 18, "    ");
    for (Fl_Box* label : {PDFLabel, CSVLabel}) {
        label->box(FL_NO_BOX);
        label->labelsize(15);
        label->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
    }
    PDFFileEdit = new Fl_Input(36, top + 44, 541, 23);
    PDFFileOpenImage = new ImageButton(586, top + 41, 42, 26, "開く");
    CSVFileEdit = new Fl_Input(36, top + 112, 541, 23);
    CSVFileOpenImage = new ImageButton(586, top + 109, 42, 26, "開く");
    ExecProgressBar = new Fl_Progress(36, top + 152, 541, 13);
    ExecProgressBar->selection_color(kBrandColour);
    ExecProgressBar->hide();
    PDFSaveImage = new ImageButton(360, top + 184, 105, 29, "PDF作成");
    CancelButton = new CancelSpeedButton(276, top + 168, 61, 22, "ｷｬﾝｾﾙ");
    CancelButton->labelsize(12);
    CancelButton->hide();
    QuitImage = new ImageButton(500, top + 184, 105, 29, "終了");
    MessageLabel = new Fl_Box(40, top + 188, 310, 20, "－");
    MessageLabel->box(FL_NO_BOX);
    MessageLabel->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
    auto* bottomPanel = new Fl_Box(0, top + kClientHeight - kFooterHeight, kClientWidth, kFooterHeight,
                                   "Ostrel  PDFフォーム差込");
    bottomPanel->box(FL_FLAT_BOX);
    bottomPanel->color(kBrandColour);
    bottomPanel->labelcolor(FL_WHITE);
    bottomPanel->labelsize(12);

    PDFFileOpenImage->OnClick([this] { Guarded(window_.get(), [this] { FileOpenImageClick(false); }); });
    CSVFileOpenImage->OnClick([this] { Guarded(window_.get(), [this] { FileOpenImageClick(true); }); });
    PDFSaveImage->OnClick([this] { Guarded(window_.get(), [this] { PDFSaveImageClick(); }); });
    QuitImage->OnClick([this] { QuitImageClick(); });
    CancelButton->callback([](Fl_Widget*, void* data) { static_cast<TOstrelMainForm*>(data)->CancelButtonClick(); },
                           this);
}

std::string TOstrelMainForm::SettingsPath() const
{
    return GetSettingsFolder() + kSettingsFile;
}

void TOstrelMainForm::Show()
{
    window_->show();
    FormShow();
}

void TOstrelMainForm::FormShow()
{
    for (ImageButton* button : {PDFFileOpenImage, CSVFileOpenImage, PDFSaveImage, QuitImage})
        button->SetLook(kLookPlain);
    const std::string settings = SettingsPath();
    const std::string documents = GetDocumentsFolder();
    const std::string templatePath = IniFile::Read(settings, kSection, kTemplateKey, "");
    if (!templatePath.empty()) {
        SetFile(false, templatePath, true);
    } else {
        templateFolder_ = documents;
        PDFLabel->copy_label(" ");
    }
    const std::string insetPath = IniFile::Read(settings, kSection, kInsetKey, "");
    if (!insetPath.empty())
        SetFile(true, insetPath, false);
    else
        insetFolder_ = documents;
    CSVLabel->copy_label(" ");
    const std::string outputFolder = IniFile::Read(settings, kSection, kOutputKey, "");
    outputFolder_ = outputFolder.empty() ? documents : outputFolder;
    ClearMessage();
}

void TOstrelMainForm::FormClose()
{
    const std::string settings = SettingsPath();
    if (PDFFileEdit->size() > 0)
        IniFile::Write(settings, kSection, kTemplateKey, PDFFileEdit->value());
    if (CSVFileEdit->size() > 0)
        IniFile::Write(settings, kSection, kInsetKey, CSVFileEdit->value());
    window_->hide();
}

// Hovering: the button under the mouse goes from plain to hover, the others back.
void TOstrelMainForm::MouseMoved(int x, int y)
{
    for (ImageButton* button : {PDFFileOpenImage, CSVFileOpenImage, PDFSaveImage, QuitImage}) {
        const bool over = x >= button->x() && x < button->x() + button->w() && y >= button->y() &&
                          y < button->y() + button->h();
        if (over && button->Look() == kLookPlain)
            button->SetLook(kLookHover);
        else if (!over && button->Look() == kLookHover)
            button->SetLook(kLookPlain);
    }
}

void TOstrelMainForm::ClearMessage()
{
    MessageLabel->copy_label("");
}

void TOstrelMainForm::SetFile(bool csv, const std::string& path, bool showName)
{
    (csv ? insetFolder_ : templateFolder_) = ExtractFilePath(path);
    Fl_Box* label = csv ? CSVLabel : PDFLabel;
    if (showName)
        label->copy_label(ExtractFileName(path).c_str());
    (csv ? CSVFileEdit : PDFFileEdit)->value(path.c_str());
    window_->redraw();
}

void TOstrelMainForm::FileOpenImageClick(bool csv)
{
    ClearMessage();
    ImageButton* button = csv ? CSVFileOpenImage : PDFFileOpenImage;
    if (button->Look() == kLookBusy || button->Look() == kLookPressed)
        return;
    button->SetLook(kLookPressed);
    FileDialogRequest request;
    request.title = csv ? "CSV差込ファイル開く" : "PDFテンプレートファイル開く";
    request.filter = csv ? "CSVファイル(*.csv)\t*.csv\n全てのファイル(*.*)\t*" : "PDFファイル(*.pdf)\t*.pdf\n全てのファイル(*.*)\t*";
    request.folder = csv ? insetFolder_ : templateFolder_;
    request.defaultExtension = csv ? "csv" : "pdf";
    std::string path;
    if (dialogs_->Choose(request, &path))
        SetFile(csv, path, true);
    button->SetLook(kLookPlain);
}

void TOstrelMainForm::PDFSaveImageClick()
{
    ClearMessage();
    if (PDFSaveImage->Look() == kLookBusy || PDFSaveImage->Look() == kLookPressed)
        return;
    PDFSaveImage->SetLook(kLookPressed);
    if (PDFFileEdit->size() == 0 || CSVFileEdit->size() == 0) {
        ShowMessageBox("処理を行なうファイルを指定してください");
        PDFSaveImage->SetLook(kLookPlain);
        return;
    }
    // A template or inset file that cannot be merged is said before an output is asked for.
    const MergeResult inputs = CheckInputNames(PDFFileEdit->value(), CSVFileEdit->value());
    if (inputs.code != kResultSuccess) {
        ShowMessageBox(inputs.Text());
        PDFSaveImage->SetLook(kLookPlain);
        return;
    }
    FileDialogRequest request{"PDFファイル保存", "PDFファイル(*.pdf)\t*.pdf\n全てのファイル(*.*)\t*", outputFolder_, "pdf",
                              true};
    std::string outputPath;
    if (!dialogs_->Choose(request, &outputPath)) {
        PDFSaveImage->SetLook(kLookPlain);
        return;
    }
    outputFolder_ = ExtractFilePath(outputPath);
    IniFile::Write(SettingsPath(), kSection, kOutputKey, outputFolder_);
    ShowResult(RunFromBoxes(outputPath));
    PDFSaveImage->SetLook(kLookPlain);
}

// The merge's warnings are kept and shown with its result, once it is over.
MergeResult TOstrelMainForm::RunFromBoxes(const std::string& outputPath)
{
    const std::string templatePath = PDFFileEdit->value();
    const std::string insetPath = CSVFileEdit->value();
    warnings_.clear();
    warningsLeftOut_ = 0;
    return Merge(templatePath, outputPath, insetPath, this, [this](const std::string& text) { NoteWarning(text); });
}

void TOstrelMainForm::NoteWarning(const std::string& text)
{
    if (warnings_.size() < kMaxShownWarnings)
        warnings_.push_back(text);
    else
        ++warningsLeftOut_;
}

// A merge that ran through without a warning is told on the message line alone; one with
// warnings says so there too, and its box lists them, as does the box of a failure.
void TOstrelMainForm::ShowResult(const MergeResult& result)
{
    const size_t warningCount = warnings_.size() + warningsLeftOut_;
    if (result.code == kResultSuccess && warningCount == 0) {
        MessageLabel->copy_label(result.Text().c_str());
        return;
    }
    std::vector<std::string> details = warnings_;
    if (warningsLeftOut_ > 0)
        details.push_back(MoreWarningsText(warningsLeftOut_));
    std::string text = result.Text();
    if (result.code == kResultSuccess) {
        text = FinishedWithWarningsText(warningCount);
        MessageLabel->copy_label(text.c_str());
    }
    ShowMessageForm(window_.get(), text, details);
}

void TOstrelMainForm::QuitImageClick()
{
    ClearMessage();
    if (QuitImage->Look() == kLookBusy || QuitImage->Look() == kLookPressed)
        return;
    QuitImage->SetLook(kLookPressed);
    FormClose();
}

void TOstrelMainForm::CancelButtonClick()
{
    ClearMessage();
    cancel_ = true;
}

// The viewer runs on its own: the window neither waits for it nor ends it, but looks
// now and then whether the opener has ended, and with what status.
void TOstrelMainForm::UsersGuideMenuClick()
{
    const std::string guide = GetUsersGuidePath();
    std::string failure;
    pid_t opener = 0;
    if (!OpenWithViewer(guide, &opener, &failure)) {
        ShowMessageBox(GuideFailureText(guide, failure));
        return;
    }
    openers_.push_back(opener);
    if (openers_.size() > 1)
        return;
    openerCheckDelay_ = kFirstOpenerCheck;
    Fl::add_timeout(openerCheckDelay_, CheckOpeners, this);
}

// An opener that fails fails at once or after its viewer: the delay between looks grows
// from kFirstOpenerCheck to kLastOpenerCheck while an opener runs.
void TOstrelMainForm::CheckOpeners(void* data)
{
    auto* form = static_cast<TOstrelMainForm*>(data);
    std::vector<std::string> failures;
    std::vector<pid_t>& openers = form->openers_;
    for (auto opener = openers.begin(); opener != openers.end();) {
        std::string failure;
        const OpenerState state = CheckOpener(*opener, &failure);
        if (state == OpenerState::kRunning) {
            ++opener;
            continue;
        }
        opener = openers.erase(opener);
        if (state == OpenerState::kFailed)
            failures.push_back(failure);
    }
    if (!openers.empty()) {
        form->openerCheckDelay_ = std::min(form->openerCheckDelay_ * 2, kLastOpenerCheck);
        Fl::repeat_timeout(form->openerCheckDelay_, CheckOpeners, data);
    }
    for (const std::string& failure : failures)
        form->ShowMessageBox(GuideFailureText(GetUsersGuidePath(), failure));
}

void TOstrelMainForm::VersionMenuClick()
{
    ShowAboutForm(window_.get());
    Fl::check();
}

void TOstrelMainForm::ShowMessageBox(const std::string& text)
{
    ShowMessageForm(window_.get(), text);
}

void TOstrelMainForm::WMDropFiles(const std::string& uriList)
{
    const std::vector<std::string> paths = ParseDroppedPaths(uriList);
    if (paths.empty())
        return;
    if (merging_) {
        fl_beep(FL_BEEP_DEFAULT);
        return;
    }
    const DroppedFileKind kind = GetDroppedFileKind(paths.front());
    if (kind != DroppedFileKind::Other)
        SetFile(kind == DroppedFileKind::CSV, paths.front(), true);
    if (paths.size() != 1)
        fl_beep(FL_BEEP_DEFAULT);
}

std::array<Fl_Widget*, 4> TOstrelMainForm::PathControls() const
{
    return {PDFFileEdit, PDFFileOpenImage, CSVFileEdit, CSVFileOpenImage};
}

// The boxes, and the buttons that change them, take no input during a merge (which merges
// the paths it started with), and look it: a key typed meanwhile never changes a path.
void TOstrelMainForm::MergeStarted(size_t rows)
{
    cancel_ = false;
    merging_ = true;
    ExecProgressBar->minimum(0);
    ExecProgressBar->maximum(static_cast<float>(rows));
    ExecProgressBar->value(0);
    ExecProgressBar->show();
    CancelButton->show();
    for (Fl_Widget* control : PathControls())
        control->deactivate();
    for (ImageButton* button : {PDFFileOpenImage, CSVFileOpenImage, PDFSaveImage, QuitImage})
        button->SetLook(kLookBusy);
    // A focus that a deactivated control gave up goes to the run button, which does nothing
    // during the merge and from which Tab reaches the cancel button.
    if (!Fl::focus()) {
        Fl::focus(PDFSaveImage);
        PDFSaveImage->redraw();
    }
    Fl::check();
    lastEventCheck_ = std::chrono::steady_clock::now();
}

// The window's events are looked at once every kEventCheckInterval, not after every row:
// looking costs more than a row, and the progress and the cancel need no more. The
// interval counts from the end of a look, so a slow display still leaves the merge it.
bool TOstrelMainForm::RowDone(size_t row)
{
    if (std::chrono::steady_clock::now() - lastEventCheck_ < kEventCheckInterval)
        return cancel_;
    ExecProgressBar->value(static_cast<float>(row));
    Fl::check();
    lastEventCheck_ = std::chrono::steady_clock::now();
    return cancel_;
}

void TOstrelMainForm::MergeEnded()
{
    cancel_ = false;
    merging_ = false;
    // The keyboard's place goes back to the run button, not nowhere; given directly, as
    // the run button, pressed until the result is shown, refuses Tab's focus.
    if (Fl::focus() == CancelButton) {
        Fl::focus(PDFSaveImage);
        PDFSaveImage->redraw();
    }
    ExecProgressBar->hide();
    CancelButton->hide();
    for (Fl_Widget* control : PathControls())
        control->activate();
    for (ImageButton* button : {PDFFileOpenImage, CSVFileOpenImage, QuitImage})
        button->SetLook(kLookPlain);
    PDFSaveImage->SetLook(kLookPressed);
    Fl::check();
}

}  // namespace ostrel
