// MergeRun: the name checks, the inset file and the loop over the library's exports.
#include "MergeRun.h"

#include <signal.h>

#include <csignal>
#include <iterator>
#include <memory>
#include <vector>

#include "FileNames.h"
#include "InsetFile.h"
#include "vesk.h"

namespace ostrel {
namespace {

struct HandleDeleter
{
    void operator()(VeskDriver* handle) const { VeskDelete(handle); }
};
using OwnedHandle = std::unique_ptr<VeskDriver, HandleDeleter>;

// A signal that asks the program to end during a merge: the handler only notes
// it, the row loop stops between rows, and deleting the handle removes the
// unfinished output before the signal takes its course.
const int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
volatile std::sig_atomic_t stopSignal = 0;

extern "C" void NoteStopSignal(int signal)
{
    stopSignal = signal;
}

// Catches the stop signals for the length of a merge and puts the earlier
// handlers back afterwards.
class StopSignals
{
public:
    StopSignals()
    {
        stopSignal = 0;
        struct sigaction action = {};
        action.sa_handler = NoteStopSignal;
        sigemptyset(&action.sa_mask);
        for (size_t i = 0; i < std::size(kStopSignals); ++i)
            sigaction(kStopSignals[i], &action, &earlier_[i]);
    }
    ~StopSignals()
    {
        for (size_t i = 0; i < std::size(kStopSignals); ++i)
            sigaction(kStopSignals[i], &earlier_[i], nullptr);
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
    return result;
}

MergeResult InsetFailure(const InsetFile& inset)
{
    return MergeResult{kResultInsetReadError, inset.Error()};
}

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

// The loop over the rows; the result of a run that got past the checks. The rows are
// read as they are merged, and the document is finished only once the whole inset file
// was read again and found to be the file counted before the merge.
MergeResult MergeRows(VeskHandle handle, const std::string& templatePath, const std::string& outputPath,
                      InsetFile& inset, MergeObserver* observer)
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
        if (!VeskBeginPage(handle, templatePath.c_str(), 1, 0, 0) || !SetRowFields(handle, inset, values) ||
            !VeskEndPage(handle))
            return LibraryFailure(handle);
        // A cancel that arrives once every row is written changes nothing.
        cancelled = observer && observer->RowDone(row) && row < rows;
    }
    if (!inset.Finish())
        return InsetFailure(inset);
    if (!VeskEndVesk(handle))
        return LibraryFailure(handle);
    return MergeResult{cancelled ? kResultCancelled : kResultSuccess, ""};
}

}  // namespace

MergeResult Merge(const std::string& templatePath, const std::string& outputPath, const std::string& insetPath,
                  MergeObserver* observer)
{
    const int checked = CheckFileNames(templatePath, outputPath, insetPath);
    if (checked != kResultSuccess)
        return MergeResult{checked, ""};
    InsetFile inset;
    if (!inset.Read(insetPath) || inset.RowCount() == 0)
        return InsetFailure(inset);

    ObserverScope scope(observer, inset.RowCount());
    if (!VeskInitialize())
        return LibraryFailure(nullptr);
    MergeResult result;
    {
        StopSignals stops;
        OwnedHandle handle(VeskCreate(nullptr, nullptr));
        if (!handle)
            return LibraryFailure(nullptr);
        result = MergeRows(handle.get(), templatePath, outputPath, inset, observer);
    }
    StopSignals::PassOn();
    return result;
}

}  // namespace ostrel
