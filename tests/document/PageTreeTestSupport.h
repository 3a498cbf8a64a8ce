// Helpers of the page-tree tests: documents opened from PDF bytes written
// here, with their catalog typed, and small inspection helpers.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "../file/FileStructTestSupport.h"
#include "../object/ObjectTestUtil.h"
#include "TestSupport.h"
#include "document/CPDFCatalog.h"
#include "document/CPDFPage.h"
#include "document/CPDFPages.h"
#include "pdfdoc/CPDFDoc.h"
#include "object/CPDFArray.h"

namespace pagetest {

// A PDF file of the given objects (number -> body) in one classic section,
// with Root 1 0 R.
inline std::string PdfOf(const std::map<int, std::string>& objects)
{
    structtest::FileBuilder file;
    std::map<int, structtest::XRefLine> lines;
    int highest = 0;
    for (const auto& object : objects) {
        lines[object.first] = {file.Object(object.first, 0, object.second), 0, true};
        highest = std::max(highest, object.first);
    }
    file.Section(lines, 0, "/Size " + std::to_string(highest + 1) + " /Root 1 0 R");
    return file.Bytes();
}

using testsupport::ErrorOf;

// A document opened from bytes; a Root that opening left as read is typed here.
class OpenedDoc : public CPDFDoc
{
public:
    bool OpenBytes(const std::string& bytes)
    {
        if (!OpenFrom(nullptr, nullptr, structtest::InputOf(bytes))) {
            ADD_FAILURE() << ErrorOf(*this);
            return false;
        }
        return TypeRoot();
    }
    bool OpenPath(const std::string& path)
    {
        if (!Open(nullptr, nullptr, path.c_str())) {
            ADD_FAILURE() << path << ": " << ErrorOf(*this);
            return false;
        }
        return TypeRoot();
    }
    bool TypeRoot()
    {
        return CPDFTyping::Guard([&] {
            CPDFTyping::TypeKey(GetTrailer()->GetDict(), this, "Root", CPDFObject::kDictionary,
                                CPDFTyping::Loaded<CPDFCatalog>(CPDFCatalog::IsCatalog));
            return true;
        });
    }

    CPDFCatalog* Catalog() const { return TypedCast<CPDFCatalog>(GetTrailer()->Get_Root()); }
    CPDFPages* Root(CPDFObjRef* reference = nullptr) const
    {
        CPDFCatalog* catalog = Catalog();
        return catalog ? catalog->Get_Pages(reference) : nullptr;
    }
};

// The object numbers of the references in an array (-1 for a direct element).
inline std::vector<int> Numbers(const CPDFArray* array)
{
    std::vector<int> numbers;
    for (int i = 0; array && i < array->GetCount(); ++i) {
        CPDFAtom* atom = array->GetAtom(i);
        numbers.push_back(atom && atom->IsRef() ? static_cast<CPDFObjRef*>(atom)->objNum : -1);
    }
    return numbers;
}

inline int CountOf(const CPDFDict* node, CPDFDoc* doc)
{
    auto* count = node ? ObjectCast<CPDFNumber>(node->GetObj(doc, "Count"),
                                                CPDFObject::kNumber | CPDFObject::kInteger | CPDFObject::kReal)
                       : nullptr;
    return count ? count->GetInt() : -1;
}

// A parsed object (with its parsed marks) registered in doc; its reference.
inline CPDFObjRef Register(CPDFDoc& doc, const std::string& text)
{
    CPDFObjRef reference;
    EXPECT_TRUE(doc.RegistObj(objtest::Parse(text + "\n", &doc), &reference)) << text;
    return reference;
}

// An empty page tree.
inline constexpr char kPages[] = "<< /Type /Pages /Kids [] /Count 0 >>";

// A stream object's text: dict with the Length of data, and data.
inline std::string Stream(const std::string& dict, const std::string& data)
{
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

inline std::string Ref(const CPDFObjRef& reference)
{
    return std::to_string(reference.objNum) + " " + std::to_string(reference.genNum) + " R";
}

// What the streaming writer leaves of a released object: gone from memory,
// listed among the objects written.
inline void MarkWritten(CPDFDoc& doc, const CPDFObjRef& reference)
{
    for (int i = 0; i < doc.GetRevisionCount(); ++i)
        doc.GetBodyAt(i)->RemoveObj(reference);
    CPDFXRef* written = doc.GetWrittenObjs();
    if (written->GetCount() < reference.objNum)
        written->SetCount(reference.objNum);
    written->SetEntry(reference.objNum,
                      CPDFXRef::CPDFXRefEntry(CPDFXRef::CPDFXRefEntry::kClassic, reference.objNum, reference.genNum,
                                              100, true));
}

} // namespace pagetest
