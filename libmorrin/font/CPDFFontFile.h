// CPDFFontFile and CPDFCMap: the typed font program stream of a descriptor
// and the typed CMap stream of a composite font's Encoding.
#pragma once

#include <memory>

#include "object/CPDFDocStruct.h"
#include "object/CPDFStream.h"

class CPDFCIDSysInfo;
class CPDFNumber;
class CPDFName;

// An embedded font program; its bytes are never decoded here.
class CPDFFontFile : public CPDFDataStruct, public CPDFStream
{
public:
    static constexpr int kStructId = 18;

    CPDFFontFile();
    ~CPDFFontFile() override;

    // Binds the stream to doc (adding Length 0 when it has none).
    bool Create(CPDFDoc* doc);
    // Takes over a parsed stream; Length1 to Length3 become integer objects.
    bool Load(CPDFDoc* doc, CPDFStream& parsed);
    // A copy with every entry and the data.
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;

    CPDFNumber* Get_Length1(CPDFObjRef* reference = nullptr) const;
    CPDFNumber* Get_Length2(CPDFObjRef* reference = nullptr) const;
    CPDFNumber* Get_Length3(CPDFObjRef* reference = nullptr) const;
    bool Set_Length1(std::unique_ptr<CPDFNumber> value, bool indirect = false, CPDFObjRef* reference = nullptr);
    bool Set_Length2(std::unique_ptr<CPDFNumber> value, bool indirect = false, CPDFObjRef* reference = nullptr);
    bool Set_Length3(std::unique_ptr<CPDFNumber> value, bool indirect = false, CPDFObjRef* reference = nullptr);
    bool Set_Subtype(std::unique_ptr<CPDFName> value);
};

// An embedded CMap; its program is read by the composite font that uses it.
class CPDFCMap : public CPDFDataStruct, public CPDFStream
{
public:
    static constexpr int kStructId = 16;

    CPDFCMap();
    ~CPDFCMap() override;

    // Type CMap, CMapName a name, CIDSystemInfo a dictionary or an array.
    static bool IsCMap(const CPDFDict& dict, CPDFDoc* doc);
    // Takes over a parsed stream and types CIDSystemInfo, WMode and an embedded
    // UseCMap; false (parsed keeps its contents) without CIDSystemInfo.
    bool Load(CPDFDoc* doc, CPDFStream& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;

    CPDFName* Get_CMapName() const;
    CPDFObject* Get_CIDSystemInfo(CPDFObjRef* reference = nullptr) const;
    CPDFNumber* Get_WMode(CPDFObjRef* reference = nullptr) const;
    CPDFObject* Get_UseCMap(CPDFObjRef* reference = nullptr) const;
    bool Set_CIDSystemInfo(std::unique_ptr<CPDFCIDSysInfo> sysInfo, bool indirect = false,
                           CPDFObjRef* reference = nullptr);
    bool Set_WMode(std::unique_ptr<CPDFNumber> value, bool indirect = false, CPDFObjRef* reference = nullptr);
    bool Set_UseCMap(std::unique_ptr<CPDFCMap> cmap, bool indirect = false, CPDFObjRef* reference = nullptr);
};
