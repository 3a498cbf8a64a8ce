// CPDFFontHost: the operations of the library context that font resources
// call: the cached font data, the host code page's CMap, temporary names.
#pragma once

class AFMFile;
class CMapFile;
class CPDFDoc;
class FontDesc;
class FontEncoding;
class Sync;
class TempString;
class TTFInfo;

// Font code reaches the context of its document through FontHostOf(doc);
// CPDFLib implements these (see CPDFLib for their rules).
class CPDFFontHost
{
public:
    // The host code page's CMap without its "-H" or "-V".
    static constexpr const char* kHostCMapName = "90ms-RKSJ";

    // The cached font data of a name, built on first use; null when it
    // cannot be built. Owned by the context.
    virtual FontDesc* GetFontDesc(const char* name) = 0;
    virtual FontDesc* GetFontDesc(const TempString& name) = 0;
    virtual FontEncoding* GetFontEncoding(const char* name) = 0;
    virtual FontEncoding* GetFontEncoding(const TempString& name) = 0;
    virtual CMapFile* GetCMapFile(const char* name) = 0;
    virtual CMapFile* GetCMapFile(const TempString& name) = 0;
    virtual AFMFile* GetAFMFile(const char* name) = 0;
    virtual AFMFile* GetAFMFile(const TempString& name) = 0;
    virtual TTFInfo* GetTTFInfo(const char* name) = 0;
    virtual TTFInfo* GetTTFInfo(const TempString& name) = 0;

    virtual const TempString& GetHostCMapName() const = 0;
    // Guards the caches and the range caches of every CMap the context builds.
    virtual Sync* GetLock() const = 0;
    // Creates a new empty temporary file and writes its path to out.
    virtual bool GetTempFileName(TempString* out) = 0;

protected:
    ~CPDFFontHost() = default;
};

// The library context of doc's fonts; null for null or a document without
// one. Defined with CPDFDoc.
CPDFFontHost* FontHostOf(CPDFDoc* doc);
