// TTFFile::Save: writing a font or collection to a file through a temporary
// file in the target's folder, renamed over the target when complete.
#include "TTFFile.h"

#include <cstdio>
#include <sys/stat.h>

#include "FontFileFailure.h"
#include "base/FileUtil.h"
#include "base/Load.h"
#include "base/Store.h"

namespace {

constexpr const char* kClass = "TTFFile";
constexpr mode_t kNewFileMode = 0644;

// The folder of path for a temporary file beside it.
TempString FolderOf(const char* path)
{
    TempString folder;
    GetDirectoryPart(path, &folder);
    if (folder.IsEmpty())
        folder.AssignCStr("./");
    return folder;
}

// The written file gets the permissions of the file it replaces (new files: 0644).
void TakeMode(const char* tempPath, const char* target)
{
    struct stat status;
    mode_t mode = StatFile(target, &status) ? (status.st_mode & 07777) : kNewFileMode;
    chmod(tempPath, mode);
}

} // namespace

// The old file stays in place until the complete new one is renamed over it,
// so saving over the file the font reads from never loses the only copy.
bool TTFFile::Save(const char* path, Exception* err)
{
    if (!path || !*path)
        return false;
    TempString tempPath;
    FileStore store;
    try {
        if (!MakeTempFileName(FolderOf(path).GetText(), "", &tempPath))
            throw Exception(kClass, "Save", kSystemError);
        if (!store.Open(tempPath.GetText(), "wb", kBlockSize))
            throw Exception(kClass, "Save", kRuntimeLibraryError, store.GetErrorText());
        Serialize_Store(&store);
        store.Flush();
        if (store.HasError())
            throw Exception(kClass, "Save", kRuntimeLibraryError, store.GetErrorText());
        store.Close();
        TakeMode(tempPath.GetText(), path);
        if (rename(tempPath.GetText(), path) != 0)
            throw Exception(kClass, "Save", kRuntimeLibraryError);
        tempPath.Clear();
        AttachLoad(nullptr, false);
        fileName.AssignCStr(path);
        AttachLoad(OpenInput(path, "Save").release(), true);
        return true;
    } catch (...) {
        RecordCaughtFailure(err, kClass, "Save");
    }
    AttachLoad(nullptr, false);
    store.Close();
    if (!tempPath.IsEmpty())
        remove(tempPath.GetText());
    return false;
}

bool TTCFile::Save(const char* path, Exception* err)
{
    bool saved = TTFFile::Save(path, err);
    // On failure the collection's input is gone, and the members must not keep it.
    for (auto& member : members)
        member->AttachLoad(saved ? input : nullptr, false);
    return saved;
}
