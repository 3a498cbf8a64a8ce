// FileMap: creating, mapping, remapping and closing a mapped (temporary) file.
#include "FileMap.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "Exception.h"
#include "FileUtil.h"

// Gives the file real blocks between oldSize and newSize, so that a full disk
// is reported here rather than as SIGBUS on the first write into the view.
// Returns 0 or an error number.
static int SetFileSize(int file, int64_t oldSize, int64_t newSize)
{
    // Resize may pass any size; zero and negative ones end here, before a caller casts the size to
    // size_t for mmap, which cannot map zero bytes.
    if (newSize < 1)
        return EINVAL;
    // posix_fallocate refuses a length of zero, so an unchanged size takes this way as well as a
    // smaller one.
    if (newSize <= oldSize)
        return ftruncate(file, newSize) == 0 ? 0 : errno;
    // posix_fallocate returns its error number and does not set errno. Where the file system
    // cannot reserve blocks, ftruncate still sets the size.
    int result = posix_fallocate(file, oldSize, newSize - oldSize);
    if (result == EOPNOTSUPP)
        return ftruncate(file, newSize) == 0 ? 0 : errno;
    return result;
}

FileMap::FileMap() = default;

FileMap::~FileMap()
{
    Close();
}

bool FileMap::Create(const char* directory, const char* prefix, int64_t size, bool zeroFill, Exception* error)
{
    try {
        Close();
        TempString name;
        int file = OpenTempFile(directory, prefix, &name);
        if (file < 0)
            throw Exception("FileMap", "Create", kSystemError, GetSystemErrorText(errno).GetText());
        temporary_ = true;
        // From here Close knows the descriptor, so a failure in MapOpenFile closes it. The open
        // descriptor also keeps the file alive after the unlink, when path_ is only a name.
        file_ = file;
        path_ = name.GetText();
        unlink(path_.c_str());
        MapOpenFile(size, zeroFill);
        return true;
    } catch (const Exception& caught) {
        // Without an error argument the cause is still kept: constructing the Exception made it
        // the thread's innermost failure.
        if (error)
            error->Assign(caught);
        return false;
    }
}

void FileMap::DoMap(int64_t size, const char* path, bool zeroFill)
{
    // Thrown before Close, so a bad path leaves an existing map untouched.
    if (!path || !*path)
        throw Exception("FileMap", "DoMap", kUserError, "");
    Close();
    path_ = path;
    file_ = open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file_ < 0)
        ThrowAndClose("DoMap", kSystemError, errno);
    if (temporary_)
        unlink(path);
    MapOpenFile(size, zeroFill);
}

// Sizes the open file and maps it whole.
void FileMap::MapOpenFile(int64_t size, bool zeroFill)
{
    size_ = size;
    int result = SetFileSize(file_, 0, size);
    if (result != 0)
        ThrowAndClose("DoMap", kSystemError, result);
    void* view = mmap(nullptr, static_cast<size_t>(size), PROT_READ | PROT_WRITE, MAP_SHARED, file_, 0);
    if (view == MAP_FAILED)
        ThrowAndClose("DoMap", kSystemError, errno);
    view_ = view;
    if (zeroFill)
        memset(view_, 0, static_cast<size_t>(size));
}

bool FileMap::Resize(int64_t size, Exception* error)
{
    try {
        if (!view_ || file_ < 0)
            ThrowAndClose("Resize", kUserError, 0);
        munmap(view_, static_cast<size_t>(size_));
        // Cleared at once, for Close would otherwise unmap the old view a second time when a step
        // below fails. size_ keeps the old size until the new view exists, since SetFileSize grows
        // the file from there.
        view_ = nullptr;
        int result = SetFileSize(file_, size_, size);
        if (result != 0)
            ThrowAndClose("Resize", kSystemError, result);
        void* view = mmap(nullptr, static_cast<size_t>(size), PROT_READ | PROT_WRITE, MAP_SHARED, file_, 0);
        if (view == MAP_FAILED)
            ThrowAndClose("Resize", kSystemError, errno);
        view_ = view;
        size_ = size;
        return true;
    } catch (const Exception& caught) {
        if (error)
            error->Assign(caught);
        return false;
    }
}

// May be called repeatedly: a null view and a descriptor of -1 are skipped. temporary_ is kept, so
// a later DoMap on this object still unlinks its file.
void FileMap::Close()
{
    if (view_)
        munmap(view_, static_cast<size_t>(size_));
    view_ = nullptr;
    if (file_ >= 0)
        close(file_);
    file_ = -1;
    path_.clear();
    size_ = 0;
}

// Closes the map and throws its record; codes 1 and 2 carry the text of errorNumber.
void FileMap::ThrowAndClose(const char* method, int code, int errorNumber)
{
    // munmap and close can change errno, which is why callers hand over the number they saw.
    Close();
    TempString message;
    if (code == kRuntimeLibraryError || code == kSystemError)
        message = GetSystemErrorText(errorNumber);
    throw Exception("FileMap", method, code, message.GetText());
}
