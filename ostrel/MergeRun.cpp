// MergeRun: the name checks, the inset file and the loop over the library's exports.
#include "MergeRun.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <iterator>
#include <memory>
#include <new>
#include <set>
#include <vector>

#include "FileNames.h"
#include "InsetFile.h"
#include "TemplateFields.h"
#include "TextCodec.h"
#include "base/FileUtil.h"
#include "vesk.h"

namespace ostrel {
namespace {

struct HandleDeleter
{
    void operator()(VeskDriver* handle) const { VeskDelete(handle); }
};
using OwnedHandle = std::unique_ptr<VeskDriver, HandleDeleter>;

// A signal that asks the program to end during a merge ends it by the signal's default
// action once nothing of the merge is left behind. Where the output is a file without a
// name, which the system drops with the process, that is at once, whatever the merge is
// doing (one long page copy among it). Elsewhere, and for a signal that had a handler or
// was ignored before the merge, the handler only notes the signal, the row loop stops
// between rows, and deleting the handle removes the unfinished output before the signal
// goes to its earlier handler.
const int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
volatile std::sig_atomic_t stopSignal = 0;
// One bit (1 << signal) for each stop signal that ends the program at once.
volatile std::sig_atomic_t endAtOnce = 0;

extern "C" void NoteStopSignal(int signal)
{
    if ((endAtOnce & (1 << signal)) == 0) {
        stopSignal = signal;
        return;
    }
    // Only calls that are safe in a signal handler: the signal, sent again with its
    // default action, ends the program as soon as this returns.
    struct sigaction defaults = {};
    defaults.sa_handler = SIG_DFL;
    sigemptyset(&defaults.sa_mask);
    sigaction(signal, &defaults, nullptr);
    raise(signal);
}

// Whether the output beside outputPath can be written as a file without a name, as the
// library writes it where it can.
bool OutputLeavesNothing(const std::string& outputPath)
{
    const int probe = OpenUnnamedFileBeside(outputPath.c_str(), S_IRUSR | S_IWUSR);
    if (probe < 0)
        return false;
    close(probe);
    return true;
}

// Catches the stop signals for the length of a merge and puts the earlier
// handlers back afterwards.
class StopSignals
{
public:
    explicit StopSignals(bool atOnce)
    {
        stopSignal = 0;
        struct sigaction action = {};
        action.sa_handler = NoteStopSignal;
        sigemptyset(&action.sa_mask);
        for (size_t i = 0; i < std::size(kStopSignals); ++i) {
            sigaction(kStopSignals[i], nullptr, &earlier_[i]);
            if (atOnce && earlier_[i].sa_handler == SIG_DFL)
                endAtOnce = endAtOnce | (1 << kStopSignals[i]);
            sigaction(kStopSignals[i], &action, nullptr);
        }
    }
    ~StopSignals()
    {
        for (size_t i = 0; i < std::size(kStopSignals); ++i)
            sigaction(kStopSignals[i], &earlier_[i], nullptr);
        endAtOnce = 0;
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Sends a noted signal again, now to its earlier handler.
    static void PassOn()
    {
        if (const int signal = stopSignal)
            std::raise(signal);
    }

private:
    struct sigaction earlier_[std::size(kStopSignals)];
};

// Calls MergeEnded when the merge leaves, whichever way.
class ObserverScope
{
public:
    ObserverScope(MergeObserver* observer, size_t rows) : observer_(observer)
    {
        if (observer_)
            observer_->MergeStarted(rows);
    }
    ~ObserverScope()
    {
        if (observer_)
            observer_->MergeEnded();
    }
    ObserverScope(const ObserverScope&) = delete;
    ObserverScope& operator=(const ObserverScope&) = delete;

private:
    MergeObserver* observer_;
};

MergeResult LibraryFailure(VeskHandle handle)
{
    MergeResult result{kResultLibraryError, ""};
    std::vector<char> buffer(VESK_ERROR_SIZE, '\0');
    if (handle && VeskGetError(handle, buffer.data()))
        result.detail = buffer.data();
    return result.detail == VESK_OUT_OF_MEMORY ? OutOfMemoryResult() : result;
}

constexpr const char* kNoRowsText = "データ行が見つかりません (カンマのない行は読み飛ばします)";
constexpr const char* kTemplateChangedText = "処理中にテンプレートファイルが変更されたか読み込めません: ";

// A failed name check; a file that is missing is named, so the user sees which path to
// put right.
MergeResult NameCheckFailure(int code, const std::string& templatePath, const std::string& insetPath)
{
    if (code == kResultTemplateMissing)
        return MergeResult{code, templatePath};
    if (code == kResultInsetMissing)
        return MergeResult{code, insetPath};
    return MergeResult{code, ""};
}

MergeResult InsetFailure(const InsetFile& inset)
{
    return MergeResult{kResultInsetReadError, inset.Error()};
}

// What the system says of a file's identity and contents; equal only for the same file
// unchanged.
struct FileState
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    struct timespec modified = {};

    bool operator==(const FileState& other) const
    {
        return device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
    }
};

bool ReadFileState(const std::string& path, FileState* state)
{
    struct stat status;
    if (stat(path.c_str(), &status) != 0)
        return false;
    *state = FileState{status.st_dev, status.st_ino, status.st_size, status.st_mtim};
    return true;
}

// The template the merge started with. The library takes the template by its name for
// every page, so a file replaced or rewritten under that name would give later pages of
// another form: the merge checks that the name still holds the file it started with
// before the first page, every kTemplateCheckRows pages, after a page that failed and
// before it finishes the output. Pages of a changed template may be merged in between,
// but the merge then fails and its output is never finished.
constexpr size_t kTemplateCheckRows = 64;

class TemplateGuard
{
public:
    explicit TemplateGuard(std::string path) : path_(std::move(path)) { known_ = ReadFileState(path_, &state_); }

    bool Unchanged() const
    {
        FileState now;
        return known_ && ReadFileState(path_, &now) && now == state_;
    }
    MergeResult Changed() const { return MergeResult{kResultLibraryError, kTemplateChangedText + path_}; }

private:
    std::string path_;
    FileState state_;
    bool known_ = false;
};

// The values of the row being merged; their storage is reused from row to row.
struct RowBuffers
{
    std::vector<std::string> values;  // as the file holds them
    std::vector<std::u16string> wideValues;  // of a UTF-8 file
};

// Sends the non-empty values of one data row under their titles. Values past the last
// title, or under an empty title, name no field and are not sent.
bool SetRowFields(VeskHandle handle, const InsetFile& inset, const RowBuffers& row)
{
    const std::vector<std::string>& titles = inset.Titles();
    const bool wide = inset.CodePage() == InsetCodePage::UTF8;
    const std::vector<std::string>& values = row.values;
    for (size_t column = 0; column < values.size() && column < titles.size(); ++column) {
        if (values[column].empty() || titles[column].empty())
            continue;
        const char* title = titles[column].c_str();
        const int begun =
            wide ? VeskBeginFieldW(handle, title, reinterpret_cast<const uint16_t*>(row.wideValues[column].c_str()))
                 : VeskBeginField(handle, title, values[column].c_str());
        if (!begun || !VeskEndField(handle))
            return false;
    }
    return true;
}

// Tells of the values in columns whose title names a field that does not show them: a
// check box or radio group that the value gives none of its states (it shows Off), a list
// box or combo box whose options it is none of (it shows no choice), a push button or
// signature field (no value fills it), a text field whose MaxLen the value passes (viewers
// show no more characters than that, and a comb field no more than its cells). Each column
// once, at its first such value, the first kMaxTitleWarnings columns, then how many more.
class ValueCheck
{
public:
    ValueCheck(const InsetFile& inset, const TemplateFieldValues& fields, const TitleWarningReport& report)
        : inset_(inset), report_(report)
    {
        const std::vector<std::string>& titles = inset.Titles();
        for (size_t column = 0; column < titles.size() && report; ++column) {
            const std::string& title = titles[column];
            if (auto found = fields.states.find(title); found != fields.states.end())
                columns_.push_back(Column{column, Column::kStates, &found->second});
            else if (auto listed = fields.options.find(title); listed != fields.options.end())
                columns_.push_back(Column{column, Column::kOptions, &listed->second});
            else if (fields.valueless.count(title))
                columns_.push_back(Column{column, Column::kValueless, nullptr});
            else if (auto limit = fields.maxLengths.find(title); limit != fields.maxLengths.end())
                columns_.push_back(Column{column, Column::kMaxLength, nullptr, limit->second});
        }
    }

    void CheckRow(const std::vector<std::string>& values)
    {
        for (auto column = columns_.begin(); column != columns_.end();) {
            const bool unknown = column->column < values.size() && !Shown(values[column->column], *column);
            if (!unknown) {
                ++column;
                continue;
            }
            Tell(*column, values[column->column]);
            column = columns_.erase(column);
        }
    }

    // After the last row: how many columns were not told.
    void Finish() const
    {
        if (more_ > 0)
            report_(MoreStateWarningsText(more_));
    }

private:
    struct Column
    {
        enum Kind { kStates, kOptions, kValueless, kMaxLength };
        size_t column;
        Kind kind;
        const std::set<std::string>* values;
        size_t maxLength = 0;
    };

    // An empty value fills nothing. The fill takes a value as host text, or as UTF-8 where
    // only that names a state.
    bool Shown(const std::string& value, const Column& column) const
    {
        if (value.empty())
            return true;
        if (column.kind == Column::kValueless)
            return false;
        const bool utf8 = inset_.CodePage() == InsetCodePage::UTF8;
        if (column.kind == Column::kMaxLength)
            return CharacterCount(value, utf8) <= column.maxLength;
        if (column.values->count(value))
            return true;
        std::string other;
        const bool converted = utf8 ? UTF8ToShiftJIS(value, &other) : ShiftJISToUTF8(value, &other);
        return converted && column.values->count(other);
    }

    void Tell(const Column& column, const std::string& value)
    {
        if (told_ == kMaxTitleWarnings) {
            ++more_;
            return;
        }
        ++told_;
        const std::string& title = inset_.Titles()[column.column];
        const bool utf8 = inset_.CodePage() == InsetCodePage::UTF8;
        if (column.kind == Column::kStates)
            report_(UnknownStateText(title, value, utf8, *column.values));
        else if (column.kind == Column::kOptions)
            report_(UnknownOptionText(title, value, utf8, *column.values));
        else if (column.kind == Column::kMaxLength)
            report_(TooLongValueText(title, value, utf8, column.maxLength));
        else
            report_(ValuelessFieldText(title, value, utf8));
    }

    const InsetFile& inset_;
    const TitleWarningReport& report_;
    std::vector<Column> columns_;
    size_t told_ = 0;
    size_t more_ = 0;
};

// The loop over the rows; the result of a run that got past the checks. The rows are
// read as they are merged, and the document is finished only once the whole inset file
// was read again and found to be the file counted before the merge.
MergeResult MergeRows(VeskHandle handle, const std::string& templatePath, const TemplateGuard& templateFile,
                      const std::string& outputPath, InsetFile& inset, MergeObserver* observer,
                      ValueCheck& valueCheck)
{
    if (!VeskBeginVesk(handle, outputPath.c_str(), nullptr, 0, 0))
        return LibraryFailure(handle);
    const size_t rows = inset.RowCount();
    RowBuffers values;
    bool cancelled = false;
    for (size_t row = 1; row <= rows && !cancelled; ++row) {
        if (stopSignal)
            return MergeResult{kResultCancelled, ""};
        if (!inset.NextRow(&values.values, &values.wideValues))
            return InsetFailure(inset);
        valueCheck.CheckRow(values.values);
        if ((row - 1) % kTemplateCheckRows == 0 && !templateFile.Unchanged())
            return templateFile.Changed();
        if (!VeskBeginPage(handle, templatePath.c_str(), 1, 0, 0) || !SetRowFields(handle, inset, values) ||
            !VeskEndPage(handle))
            return templateFile.Unchanged() ? LibraryFailure(handle) : templateFile.Changed();
        // A cancel that arrives once every row is written changes nothing.
        cancelled = observer && observer->RowDone(row) && row < rows;
    }
    if (!inset.Finish())
        return InsetFailure(inset);
    valueCheck.Finish();
    if (!templateFile.Unchanged())
        return templateFile.Changed();
    if (!VeskEndVesk(handle))
        return LibraryFailure(handle);
    return MergeResult{cancelled ? kResultCancelled : kResultSuccess, ""};
}

// Tells report that the template was read by rebuilding its table, of the titles that
// name no field of the template's page 1 (not when the template cannot be read, which the
// merge itself then reports) and of those repeated;
// fields receives what the fields that do not show every value take.
void ReportTitleWarnings(const std::string& templatePath, const InsetFile& inset, const TitleWarningReport& report,
                         TemplateFieldValues* fields)
{
    std::set<std::string> names;
    bool tableRebuilt = false;
    const bool namesRead = ReadTemplateFieldNames(templatePath, &names, fields, &tableRebuilt);
    if (tableRebuilt)
        report(RebuiltTemplateText());
    size_t more = 0;
    bool unmatched = false;
    const std::vector<std::string>& titles = inset.Titles();
    for (const TitleWarning& warning : TitleWarnings(titles, namesRead ? &names : nullptr, kMaxTitleWarnings, &more)) {
        const std::string& title = titles[warning.column];
        unmatched = unmatched || warning.kind == TitleWarning::kUnmatched;
        report(warning.kind == TitleWarning::kUnmatched ? UnmatchedTitleText(title) : DuplicateTitleText(title));
    }
    if (more > 0)
        report(MoreTitleWarningsText(more));
    // What the titles could have named, once, to compare a title with (a word processor may
    // have written a name otherwise than it was typed).
    if (unmatched)
        report(TemplateFieldNamesText(names, kMaxFieldNamesShown));
}

// Tells report of the data lines that the first pass skipped as comments or for holding no
// comma, each rule once.
void ReportSkippedRows(const InsetFile& inset, const TitleWarningReport& report)
{
    if (const SkippedLines& comments = inset.CommentRows(); comments.count > 0)
        report(SkippedCommentRowsText(comments.count, comments.first));
    if (const SkippedLines& noComma = inset.RowsWithoutComma(); noComma.count > 0)
        report(SkippedRowsWithoutCommaText(noComma.count, noComma.first));
}

MergeResult MergeChecked(const std::string& templatePath, const std::string& outputPath,
                         const std::string& insetPath, MergeObserver* observer,
                         const TitleWarningReport& reportTitles)
{
    const int checked = CheckFileNames(templatePath, outputPath, insetPath);
    if (checked != kResultSuccess)
        return NameCheckFailure(checked, templatePath, insetPath);
    const TemplateGuard templateFile(templatePath);
    InsetFile inset;
    if (!inset.Read(insetPath))
        return InsetFailure(inset);
    if (reportTitles)
        ReportSkippedRows(inset, reportTitles);
    if (inset.RowCount() == 0)
        return MergeResult{kResultInsetReadError, kNoRowsText};
    if (reportTitles && inset.CodePageGuessed())
        reportTitles(GuessedCodePageText(inset.CodePage() == InsetCodePage::UTF8));
    TemplateFieldValues fields;
    if (reportTitles)
        ReportTitleWarnings(templatePath, inset, reportTitles, &fields);
    ValueCheck valueCheck(inset, fields, reportTitles);

    ObserverScope scope(observer, inset.RowCount());
    if (!VeskInitialize())
        return LibraryFailure(nullptr);
    MergeResult result;
    {
        StopSignals stops(OutputLeavesNothing(outputPath));
        OwnedHandle handle(VeskCreate(nullptr, nullptr));
        if (!handle)
            return LibraryFailure(nullptr);
        result = MergeRows(handle.get(), templatePath, templateFile, outputPath, inset, observer, valueCheck);
    }
    StopSignals::PassOn();
    return result;
}

}  // namespace

MergeResult CheckInputNames(const std::string& templatePath, const std::string& insetPath)
{
    int checked = CheckTemplateName(templatePath);
    if (checked == kResultSuccess)
        checked = CheckInsetName(insetPath);
    return NameCheckFailure(checked, templatePath, insetPath);
}

// Memory that runs out anywhere in the merge ends it like any failure: the handle,
// deleted on the way out, removes the unfinished output.
MergeResult Merge(const std::string& templatePath, const std::string& outputPath, const std::string& insetPath,
                  MergeObserver* observer, const TitleWarningReport& reportTitles)
{
    try {
        return MergeChecked(templatePath, outputPath, insetPath, observer, reportTitles);
    } catch (const std::bad_alloc&) {
        return OutOfMemoryResult();
    }
}

}  // namespace ostrel
