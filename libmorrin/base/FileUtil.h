// File, path and system utilities: directory listing, file kinds, stream copy,
// temporary names, file status, path splitting and small helpers.
#pragma once

#include <cstdint>
#include <string>
#include <sys/stat.h>

#include "TempList.h"
#include "TempString.h"

class Load;
class Store;

// Directory listing. Each regular file that matches pattern (null: "*",
// case-insensitive wildcards) is reported as directory + "/" + name: appended
// to list when given, else passed to callback, whose false result sets *stop
// and ends the whole search.
using SearchFilesProc = bool (*)(const char* path, void* userData);
bool SearchFiles(TempList<TempString>* list, SearchFilesProc callback, const char* directory,
                 const char* pattern, bool recurse, void* userData, bool* stop);
bool ForEachFile(SearchFilesProc callback, const char* directory, const char* pattern, void* userData);

// File kinds by their first bytes; false for a missing file, a directory or a short file.
bool IsBMPFile(const char* path);
bool IsJPEGFile(const char* path);
bool IsPDFFile(const char* path);
bool IsPNGFile(const char* path);
bool IsTIFFFile(const char* path);
bool IsTTCFile(const char* path);

// Copies count bytes (-1: to the end) with the raw operations of both streams.
bool CopyStream(Store* store, Load* load, int64_t count);

// The folder of temporary files: directory when not empty, else $TMPDIR, else /tmp.
std::string GetTempDirectory(const char* directory);
// Creates a new empty file with a unique name in GetTempDirectory(directory)
// whose name starts with up to three bytes of prefix, and returns its open
// descriptor (close-on-exec), or -1 with errno set. Its path goes to out.
int OpenTempFile(const char* directory, const char* prefix, TempString* out);
// As OpenTempFile, with the file closed again.
bool MakeTempFileName(const char* directory, const char* prefix, TempString* out);
// Replaces path by a new unique name in the same directory ("./" when path has
// none) that keeps path's extension; nameTemplate's trailing "XXXXXX" is filled
// in, and nameTemplate updated. The file is created, empty, and stays: the
// caller renames over it. The current directory is never changed.
bool MakeTempPath(TempString* path, TempString* nameTemplate);

// stat of path after one trailing '/' is removed (the root "/" stays).
bool StatFile(const char* path, struct stat* status);
bool FileExists(const char* path);
// Size in bytes; -1 when it cannot be read or path names a directory.
int64_t GetFileSize(const char* path);

// Double-byte aware search: the trail byte of a Shift-JIS character is never compared.
const char* FindCharMBCS(const char* text, char c);
const char* FindLastCharMBCS(const char* text, char c);
// A name that may stand in a path as one file name: not empty, not ".", without "/",
// a backslash (Shift-JIS trail bytes aside) or "..".
bool IsBareFileName(const char* name);
// Path searches: byte-wise, for paths are UTF-8 here.
TempString* GetDirectoryPart(const char* path, TempString* out);
void SplitPath(const char* path, TempString* directory, TempString* base, TempString* extension);

// The system's text for an error number (0: the current errno), without a trailing line end.
TempString GetSystemErrorText(int errorNumber);

void NormalizeRect(float rect[4]);
bool IsASCIIText(const char* text);
uint8_t* ReverseBytes(uint8_t* bytes, int n);
const char* SkipBlanks(const char* text);

// Loads fontconfig's configuration once for the process, whatever thread asks first; false
// when it cannot be loaded. Call it before any other use of fontconfig.
bool InitFontconfig();
// The folders that hold the installed fonts (fontconfig's font directories).
bool GetFontsFolders(TempList<TempString>* out);
