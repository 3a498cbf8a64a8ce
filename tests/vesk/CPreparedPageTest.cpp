// Prepared pages: copies of a kept template page written from prepared text make the
// same document, object for object, as copies merged as objects; judged on templates
// that other programs wrote, with values of every kind, empty values, FATTR rows, rows
// that name no field and rows that draw fonts, labels and placed pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>

#include "../TestSupport.h"
#include "../object/ObjectTestUtil.h"
#include "base/CodePage.h"
#include "base/Log.h"
#include "document/CPDFPage.h"
#include "pdfdoc/CPDFDoc.h"
#include "file/CPDFFileStruct.h"
#include "pdfdoc/CPDFLib.h"
#include "interactive/CPDFField.h"
#include "object/CPDFArray.h"
#include "object/CPDFDict.h"
#include "object/CPDFName.h"
#include "object/CPDFStream.h"
#include "vesk/CField.h"
#include "vesk/CMyPDFDriver.h"

namespace {

// The fixture's name with every character but letters and digits as '_'.
std::string SafeName(const std::string& fixture)
{
    std::string name;
    for (char c : fixture)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

std::string PreparedOutputPath(const std::string& name)
{
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder ? folder : "/tmp") + "/vesk-prepared-" + name;
}

class OpenedFile
{
public:
    explicit OpenedFile(const std::string& path)
    {
        Exception error;
        lib_ = CPDFLib::Create(nullptr, nullptr, nullptr, nullptr, nullptr, -1);
        doc_ = lib_->OpenDoc(path.c_str(), &error);
        if (!doc_)
            ADD_FAILURE() << path << ": " << testsupport::ErrorText(error);
    }
    ~OpenedFile()
    {
        if (doc_)
            lib_->CloseDoc(std::move(doc_));
    }
    CPDFDoc* GetDoc() const { return doc_.get(); }

private:
    std::unique_ptr<CPDFLib> lib_;
    std::unique_ptr<CPDFDoc> doc_;
};

// A document as text, reached from its catalog: each object once, in the order it is
// first named, references written as that order. Two documents that differ only in
// their object numbers give the same text.
class Canonical
{
public:
    explicit Canonical(CPDFDoc& doc) : doc_(doc) {}

    std::string Text()
    {
        CPDFObjRef root;
        doc_.GetTrailer()->Get_Root(&root);
        Name(root);
        for (size_t i = 0; i < queue_.size(); ++i) {
            text_ += "\n" + std::to_string(i) + ": ";
            CPDFObject* object = doc_.GetObj(queue_[i]);
            if (object)
                Value(*object);
            else
                text_ += "(missing)";
        }
        return text_;
    }

private:
    void Name(const CPDFObjRef& reference)
    {
        auto [found, added] = order_.emplace(reference.objNum, order_.size());
        if (added)
            queue_.push_back(reference);
        text_ += "@" + std::to_string(found->second);
    }
    void Atom(CPDFAtom* atom)
    {
        if (!atom)
            return;
        if (atom->IsRef())
            Name(*static_cast<CPDFObjRef*>(atom));
        else
            Value(*static_cast<CPDFObject*>(atom));
    }
    void Value(CPDFObject& object)
    {
        if (auto* array = dynamic_cast<CPDFArray*>(&object)) {
            text_ += "[";
            for (int i = 0; i < array->GetCount(); ++i) {
                text_ += " ";
                Atom(array->GetAtom(i));
            }
            text_ += " ]";
            return;
        }
        if (auto* dict = dynamic_cast<CPDFDict*>(&object)) {
            text_ += "<<";
            for (const CPDFDict::Entries::Entry& entry : dict->GetEntries()) {
                text_ += " /" + entry.first.ToString() + " ";
                Atom(entry.second);
            }
            text_ += " >>";
            if (auto* stream = dynamic_cast<CPDFStream*>(&object)) {
                EXPECT_TRUE(stream->LoadData());
                text_ += " stream " + std::string(stream->GetData() ? stream->GetData() : "",
                                                  static_cast<size_t>(stream->GetDataLength()));
            }
            return;
        }
        text_ += objtest::Write(object);
    }

    CPDFDoc& doc_;
    std::map<int32_t, size_t> order_;
    std::vector<CPDFObjRef> queue_;
    std::string text_;
};

// The form fields of a template's first page: full name, kind, a state or option to fill.
// An option as the caller passes it, in host text: a UTF-16 text string is converted,
// other bytes are taken as they are.
std::string HostTextOf(const std::string& option)
{
    if (option.size() < 2 || option[0] != '\xFE' || option[1] != '\xFF')
        return option;
    std::vector<uint16_t> units;
    for (size_t i = 2; i + 1 < option.size(); i += 2)
        units.push_back(static_cast<uint16_t>(static_cast<unsigned char>(option[i]) << 8 |
                                              static_cast<unsigned char>(option[i + 1])));
    units.push_back(0);
    return HostFromUnicode(units.data()).GetText();
}

// A state name as the caller passes it, in host text: a name of other than ASCII
// characters is read as UTF-8, as names are, when it reads so.
std::string HostTextOfName(const std::string& name)
{
    std::vector<uint16_t> units = UTF8ToUnicode(name);
    if (units.empty() || std::all_of(name.begin(), name.end(), [](char c) { return (c & 0x80) == 0; }))
        return name;
    units.push_back(0);
    return HostFromUnicode(units.data()).GetText();
}

struct TemplateField
{
    std::string name;
    uint32_t kind = 0;
    std::string choice;
};

std::vector<TemplateField> FieldsOf(const std::string& path)
{
    std::vector<TemplateField> fields;
    OpenedFile file(path);
    CPDFDoc* doc = file.GetDoc();
    CPDFPage* page = doc ? doc->GetPage(0) : nullptr;
    CPDFArray* annots = page ? page->Get_Annots() : nullptr;
    for (int i = 0; annots && i < annots->GetCount(); ++i) {
        auto* field = dynamic_cast<CPDFField*>(annots->GetObj(doc, i));
        if (!field || field->GetFullName().empty())
            continue;
        TemplateField made{field->GetFullName(), field->GetFieldKind(), ""};
        auto* appearance = dynamic_cast<CPDFDict*>(field->GetObj(doc, "AP"));
        auto* normal = appearance ? dynamic_cast<CPDFDict*>(appearance->GetObj(doc, "N")) : nullptr;
        if (normal) {
            for (const auto& entry : normal->GetEntries()) {
                if (entry.first.ToString() != "Off")
                    made.choice = HostTextOfName(entry.first.ToString());
            }
        }
        auto* options = dynamic_cast<CPDFArray*>(field->GetObj(doc, "Opt"));
        CPDFObject* first = options ? options->GetObj(doc, 0) : nullptr;
        if (auto* pair = dynamic_cast<CPDFArray*>(first))
            first = pair->GetObj(doc, 0);
        if (auto* text = dynamic_cast<CPDFString*>(first))
            made.choice = HostTextOf(std::string(text->GetText(), static_cast<size_t>(text->GetLength())));
        fields.push_back(made);
    }
    return fields;
}

// How a row of Merge ends its page.
enum class RowEnd
{
    kEndPage,
    // End PAGE with the last FIELD still open fails; the FIELD and the PAGE end after it.
    kFieldStillOpen,
    // A second Begin PAGE fails inside the page, and the next page (or End VESK) follows.
    kSecondBeginPage,
};

RowEnd EndOfRow(int row, int rows)
{
    if (row == 7)
        return RowEnd::kFieldStillOpen;
    return row == 9 || row == rows ? RowEnd::kSecondBeginPage : RowEnd::kEndPage;
}

// Draws on the page of row: rows 2 (the copy that later ones are prepared from) and 9
// (which a failing Begin PAGE leaves open) a font and a label, rows 3 and 8 a font
// (under the name F1, which templates use for their own fonts too), a label and a
// transparent placed page, row 6 a font alone and an image, row 10 (after row 9's open
// page, whose own resources must not carry over) a placed page behind the page's
// content, row 11 the image again, a barcode and a barcode refused for its data; other
// rows draw nothing.
void DrawOnRow(CMyPDFDriver& driver, int row)
{
    const std::string source = testsupport::Fixture("vesk-place-source.pdf");
    if (row == 2 || row == 3 || row == 6 || row == 8 || row == 9) {
        ASSERT_TRUE(driver.BeginFont("TYPE1", "Helvetica", "F1")) << driver.GetLastError().GetText();
        ASSERT_TRUE(driver.EndFont());
    }
    if (row == 2 || row == 3 || row == 8 || row == 9) {
        ASSERT_TRUE(driver.BeginLabel("F1", 10, 20, 20, "LEFT", "BASELINE", 30, "#FF0000", nullptr, nullptr));
        const std::string text = "row " + std::to_string(row);
        driver.Characters(text.c_str(), static_cast<long>(text.size()));
        ASSERT_TRUE(driver.EndLabel()) << driver.GetLastError().GetText();
    }
    if (row == 3 || row == 8 || row == 10) {
        ASSERT_TRUE(driver.BeginPlace(source.c_str(), 40, 40, "50%", nullptr, 90, 1, true, row == 10 ? "BG" : nullptr,
                                      40))
            << driver.GetLastError().GetText();
        ASSERT_TRUE(driver.EndPlace());
    }
    if (row == 6 || row == 11) {
        const std::string image = testsupport::Fixture("images/png-100x50-72dpi.png");
        ASSERT_TRUE(driver.BeginImage(image.c_str(), 30, 50, "50%", nullptr, 90, 1, false))
            << driver.GetLastError().GetText();
        ASSERT_TRUE(driver.EndImage());
    }
    if (row == 11) {
        ASSERT_TRUE(driver.BeginBarcode("CODE39", 60, 60, nullptr, nullptr, 0));
        driver.Characters("ROW11", 5);
        ASSERT_TRUE(driver.EndBarcode()) << driver.GetLastError().GetText();
        ASSERT_TRUE(driver.BeginBarcode("JAN", 60, 60, nullptr, nullptr, 0));
        driver.Characters("12A", 3);
        EXPECT_FALSE(driver.EndBarcode());
    }
}

// Merges rows copies of the template's first page, filling every field with values
// that vary by row: row 3 leaves some fields empty, rows 4 and 10 change two fields'
// looks, row 5 names no field at all; rows 2, 3, 6, 8, 9, 10 and 11 draw (DrawOnRow)
// and stay prepared while they do; rows 7, 9 and the last end their pages with a
// failing element (EndOfRow): the copy is then merged as objects with what it drew. How
// many copies were prepared goes to prepared.
void Merge(const std::string& templatePath, const std::string& output, bool usePrepared, int rows, int* prepared)
{
    std::vector<TemplateField> fields = FieldsOf(templatePath);
    CPDFLog log;
    std::unique_ptr<CMyPDFDriver> driver = CMyPDFDriver::Create(&log, nullptr);
    ASSERT_TRUE(driver);
    driver->SetPreparedPages(usePrepared);
    *prepared = 0;
    ASSERT_TRUE(driver->BeginVesk(output.c_str(), nullptr, false, false));
    for (int row = 1; row <= rows; ++row) {
        ASSERT_TRUE(driver->BeginPage(templatePath.c_str(), 1, 0, 0)) << driver->GetLastError().GetText();
        const bool preparedAtBegin = driver->IsPagePrepared();
        *prepared += preparedAtBegin ? 1 : 0;
        const RowEnd end = EndOfRow(row, rows);
        bool fieldOpen = false;
        for (size_t i = 0; row % 6 != 5 && i < fields.size(); ++i) {
            const TemplateField& field = fields[i];
            std::string value = "row " + std::to_string(row) + " (" + field.name + ") \\";
            if (field.kind == CPDFField::kButtonField)
                value = row % 2 ? field.choice : row % 3 ? "Off" : "NoSuchState";
            else if (field.kind == CPDFField::kChoiceField && row % 2)
                value = field.choice;
            if (row % 6 == 3 && i % 2)
                value.clear();
            if (row % 6 == 2 && i % 3 == 0) {
                // UTF-16 with Japanese text and a backslash.
                const auto digit = static_cast<uint16_t>('0' + row % 10);
                const uint16_t japanese[] = {0x65E5, 0x672C, 0x8A9E, '\\', digit, 0};
                ASSERT_TRUE(driver->BeginFieldW(field.name.c_str(), japanese)) << field.name;
            } else {
                ASSERT_TRUE(driver->BeginField(field.name.c_str(), value.c_str())) << field.name << driver->GetLastError().GetText();
            }
            if (row % 6 == 4 && i == 0) {
                ASSERT_TRUE(driver->BeginFAttr("#FF0000", "DASHED", "THICK", nullptr, "BLACK", "CENTER"));
                ASSERT_TRUE(driver->EndFAttr());
            }
            if (row % 6 == 4 && i == 1) {
                ASSERT_TRUE(driver->BeginFAttr("TRANSPARENT", "SOLID", "THIN", "#00FF00", "#0000FF", "LEFT"));
                ASSERT_TRUE(driver->EndFAttr());
            }
            fieldOpen = end == RowEnd::kFieldStillOpen && i + 1 == fields.size();
            if (!fieldOpen) {
                ASSERT_TRUE(driver->EndField());
            }
        }
        DrawOnRow(*driver, row);
        // Drawing keeps a prepared copy prepared: it is written with what the row drew.
        EXPECT_EQ(driver->IsPagePrepared(), preparedAtBegin) << "row " << row;
        if (fieldOpen) {
            EXPECT_FALSE(driver->EndPage());
            EXPECT_STREQ(driver->GetLastError().GetText(), "invalid Element: FIELD (PAGE)");
            ASSERT_TRUE(driver->EndField());
        }
        if (end == RowEnd::kSecondBeginPage) {
            EXPECT_FALSE(driver->BeginPage(templatePath.c_str(), 1, 0, 0));
            continue;
        }
        ASSERT_TRUE(driver->EndPage()) << driver->GetLastError().GetText();
    }
    ASSERT_TRUE(driver->EndVesk()) << driver->GetLastError().GetText();
}

// Merges rows copies of the template's first page, each field filled with a value of its
// row; the count of copies written from a prepared page goes to prepared.
void MergeRows(const std::string& templatePath, const std::string& output, bool usePrepared, int rows, int* prepared)
{
    const std::vector<TemplateField> fields = FieldsOf(templatePath);
    CPDFLog log;
    std::unique_ptr<CMyPDFDriver> driver = CMyPDFDriver::Create(&log, nullptr);
    ASSERT_TRUE(driver);
    driver->SetPreparedPages(usePrepared);
    *prepared = 0;
    ASSERT_TRUE(driver->BeginVesk(output.c_str(), nullptr, false, false));
    for (int row = 1; row <= rows; ++row) {
        ASSERT_TRUE(driver->BeginPage(templatePath.c_str(), 1, 0, 0)) << driver->GetLastError().GetText();
        *prepared += driver->IsPagePrepared() ? 1 : 0;
        for (const TemplateField& field : fields) {
            std::string value = "row " + std::to_string(row);
            if (field.kind == CPDFField::kButtonField || (field.kind == CPDFField::kChoiceField && row % 2))
                value = row % 2 ? field.choice : "Off";
            ASSERT_TRUE(driver->BeginField(field.name.c_str(), value.c_str())) << field.name << driver->GetLastError().GetText();
            ASSERT_TRUE(driver->EndField());
        }
        ASSERT_TRUE(driver->EndPage()) << driver->GetLastError().GetText();
    }
    ASSERT_TRUE(driver->EndVesk()) << driver->GetLastError().GetText();
}

// A merge of rows copies of a template into output, as objects or from prepared pages;
// the count of copies written from a prepared page goes to prepared.
using MergeFunction = void (*)(const std::string& templatePath, const std::string& output, bool usePrepared,
                               int rows, int* prepared);

// Merges rows copies of the template at templatePath with merge, as objects and from
// prepared pages (into files named after name), and expects the same document of both:
// rows pages (one whose End PAGE or a Begin PAGE inside it failed stays in the document),
// object for object, that qpdf finds sound. Gives the count of copies written from
// prepared pages.
int MergeBothWays(MergeFunction merge, const std::string& templatePath, const std::string& name, int rows)
{
    const std::string asObjects = PreparedOutputPath(name + "-objects.pdf");
    const std::string asText = PreparedOutputPath(name + "-prepared.pdf");
    int preparedWhenOff = 0;
    int prepared = 0;
    merge(templatePath, asObjects, false, rows, &preparedWhenOff);
    merge(templatePath, asText, true, rows, &prepared);
    EXPECT_EQ(preparedWhenOff, 0);

    OpenedFile objects(asObjects);
    OpenedFile text(asText);
    if (!objects.GetDoc() || !text.GetDoc()) {
        ADD_FAILURE() << "a merged document cannot be opened";
        return prepared;
    }
    EXPECT_EQ(objects.GetDoc()->GetPageCount(), rows);
    EXPECT_EQ(text.GetDoc()->GetPageCount(), rows);
    const std::string expected = Canonical(*objects.GetDoc()).Text();
    const std::string written = Canonical(*text.GetDoc()).Text();
    EXPECT_EQ(written, expected);
    if (testsupport::HasTool("qpdf")) {
        int status = -1;
        const std::string said = testsupport::RunCommand("qpdf --check '" + asText + "' 2>&1", &status);
        EXPECT_EQ(status, 0) << said;
        EXPECT_EQ(said.find("WARNING"), std::string::npos) << said;
    }
    return prepared;
}

struct TemplateCase
{
    const char* fixture;
    // Its copies qualify to be prepared.
    bool prepares;
};

class PreparedPages : public testing::TestWithParam<TemplateCase>
{
};

TEST_P(PreparedPages, WriteTheDocumentThatMergingAsObjectsWrites)
{
    // Enough rows that a choice field sees more distinct values than a prepared page keeps
    // worked out.
    const int rows = 40;
    const int prepared =
        MergeBothWays(Merge, testsupport::Fixture(GetParam().fixture), SafeName(GetParam().fixture), rows);
    if (GetParam().prepares)
        EXPECT_GE(prepared, rows - 4) << "copies after the first are prepared";
    else
        EXPECT_EQ(prepared, 0);
}

struct FirstCopyCase
{
    const char* fixture;
    // The copies merged as objects before the others are written from a prepared page:
    // 1 when it is prepared from the first copy, which also makes what the copies share;
    // all (6) when each copy makes the page's resources anew, a script of the page names
    // one of its fields from a stream (each copy compresses its own names), or the merge
    // joins radio widgets of the template under a new field. A script held in a string
    // names each copy's fields as an open place of the page's text, and an Annots array,
    // MK or action that one copy's page, widget or action alone names is one more object
    // of each copy.
    int merged;
};

class PreparedFromFirstCopy : public testing::TestWithParam<FirstCopyCase>
{
};

// The first copy of a template makes the objects all copies share (appearance streams,
// fonts, the page's resources, optional-content groups, scripts, the form): a page
// prepared from it leaves them out, and every later copy names them as a copy merged as
// objects does.
TEST_P(PreparedFromFirstCopy, WritesTheCopiesThatMergingAsObjectsWrites)
{
    const int rows = 6;
    const int prepared = MergeBothWays(MergeRows, testsupport::Fixture(GetParam().fixture),
                                       "first-" + SafeName(GetParam().fixture), rows);
    EXPECT_EQ(prepared, rows - GetParam().merged);
}

INSTANTIATE_TEST_SUITE_P(Templates, PreparedFromFirstCopy,
                         testing::Values(FirstCopyCase{"prepared-shared-parts.pdf", 1},
                                         FirstCopyCase{"prepared-shared-names-page.pdf", 1},
                                         FirstCopyCase{"ostrel-text-form.pdf", 1},
                                         FirstCopyCase{"form-appearance-font.pdf", 1},
                                         FirstCopyCase{"checkbox-shared-looks.pdf", 1},
                                         FirstCopyCase{"merge-form-level.pdf", 1},
                                         FirstCopyCase{"merge-doc-scripts.pdf", 6},
                                         FirstCopyCase{"merge-named-dests.pdf", 1},
                                         FirstCopyCase{"judge-scripts-a.pdf", 1},
                                         FirstCopyCase{"judge-named-dests.pdf", 1},
                                         FirstCopyCase{"judge-hide.pdf", 1},
                                         FirstCopyCase{"merge-actions-to-pages.pdf", 1},
                                         FirstCopyCase{"merge-annot-actions.pdf", 1},
                                         FirstCopyCase{"optional-content-second.pdf", 1},
                                         FirstCopyCase{"real/lo-form.pdf", 1},
                                         FirstCopyCase{"annots-repeated.pdf", 1},
                                         FirstCopyCase{"prepared-script-names.pdf", 1},
                                         FirstCopyCase{"prepared-own-objects.pdf", 1},
                                         FirstCopyCase{"generated/hyperref-form.pdf", 6},
                                         FirstCopyCase{"generated/jspdf-form.pdf", 1},
                                         FirstCopyCase{"generated/pdfkit-form.pdf", 1},
                                         FirstCopyCase{"generated/pdflib-form.pdf", 1},
                                         FirstCopyCase{"generated/reportlab-form.pdf", 1},
                                         FirstCopyCase{"generated/shape-hyperref.pdf", 1},
                                         FirstCopyCase{"merge-script-field-names.pdf", 6},
                                         FirstCopyCase{"merge-links.pdf", 1},
                                         FirstCopyCase{"annots-ghostscript.pdf", 1}),
                         [](const testing::TestParamInfo<FirstCopyCase>& info) {
                             return SafeName(info.param.fixture);
                         });

// A prepared page keeps the text of its objects in blocks of 64 KiB: many small widgets
// fill several of them, and a widget whose text is longer than a block (a long tooltip)
// takes one of its own between them; so does a value longer than a block, which a row
// that names no field writes as it was, as it writes the short values kept after it.
// Every object is written whole, in its place, with the row's looks and without.
TEST(PreparedPages, WriteObjectsLongerThanTheirTextBlocks)
{
    const int widgets = 300;
    std::vector<std::string> objects = {
        "",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        "<< /Length 11 >>\nstream\n0 0 1 1 re\nendstream",
    };
    std::string fields;
    for (int i = 0; i < widgets; ++i) {
        const int number = static_cast<int>(objects.size()) + 1;
        fields += std::to_string(number) + " 0 R ";
        const size_t tip = i == 1 ? 70000 : i == widgets / 2 ? 200000 : 100;
        objects.push_back("<< /Type /Annot /Subtype /Widget /FT /Tx /T (f" + std::to_string(i) + ") /Rect [" +
                          std::to_string(10 + i % 10 * 58) + " " + std::to_string(10 + i / 10 * 26) + " " +
                          std::to_string(60 + i % 10 * 58) + " " + std::to_string(30 + i / 10 * 26) +
                          "] /P 3 0 R /F 4 /DA (/Helv 9 Tf 0 g) /MK << /BC [0 0 1] >> /TU (" +
                          std::string(tip, 'a' + static_cast<char>(i % 26)) + ") /V (" +
                          std::string(i == 2 ? 70000 : 1 + i % 7, 'A' + static_cast<char>(i % 26)) + ") >>");
    }
    objects[0] = "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [" + fields +
                 "] /DA (/Helv 9 Tf 0 g) /DR << /Font << /Helv 4 0 R >> >> >> >>";
    objects[2] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Contents 5 0 R "
                 "/Resources << /Font << /Helv 4 0 R >> >> /Annots [" + fields + "] >>";
    const std::string templatePath = testsupport::WritePdf(PreparedOutputPath("long-objects.pdf"), objects);
    const int rows = 12;
    EXPECT_GE(MergeBothWays(Merge, templatePath, "long-objects", rows), rows - 4);
}

// The fields of a page to prepare, each "name" (a widget at the top of the form),
// "parent.kid" (a widget named kid below a field named parent) or "parent." (a widget of
// the field parent, without a name of its own).
struct NamesCase
{
    const char* label;
    std::vector<std::string> fields;
};

// Whether a page of fields is prepared, worked out as simply as it can be: no name cut
// at its last dash is another field's (each copy renames its fields so), and no field
// hangs below a field whose widgets the parent holds. Widgets of one full name are one
// field's: the merge joins them.
bool NamesQualify(const std::vector<std::string>& fields)
{
    std::vector<std::string> names;
    std::vector<std::string> holders;
    for (const std::string& field : fields) {
        const size_t dot = field.find('.');
        const bool kidless = dot != std::string::npos && dot + 1 == field.size();
        const std::string name = kidless ? field.substr(0, dot) : field;
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
        if (kidless)
            holders.push_back(name);
    }
    for (const std::string& name : names) {
        const size_t dash = name.rfind('-');
        if (dash != std::string::npos && std::find(names.begin(), names.end(), name.substr(0, dash)) != names.end())
            return false;
        for (const std::string& holder : holders) {
            if (name.compare(0, holder.size() + 1, holder + ".") == 0)
                return false;
        }
    }
    return true;
}

// A template of one page with fields, text fields all.
std::string WriteNamesTemplate(const std::string& path, const std::vector<std::string>& fields)
{
    std::vector<std::string> objects = {
        "", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", "",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"};
    std::map<std::string, int> parents;
    std::map<int, std::string> kids;
    std::string tops;
    std::string annots;
    for (size_t i = 0; i < fields.size(); ++i) {
        const size_t dot = fields[i].find('.');
        const std::string kid = dot == std::string::npos ? fields[i] : fields[i].substr(dot + 1);
        std::string widget = "<< /Type /Annot /Subtype /Widget /P 3 0 R /F 4 /Rect [10 " +
                             std::to_string(10 + 30 * i) + " 200 " + std::to_string(30 + 30 * i) + "]";
        if (!kid.empty())
            widget += " /T (" + kid + ")";
        if (dot == std::string::npos) {
            widget += " /FT /Tx /DA (/Helv 9 Tf 0 g)";
        } else {
            const std::string parent = fields[i].substr(0, dot);
            if (!parents.count(parent)) {
                objects.push_back("");
                parents[parent] = static_cast<int>(objects.size());
                tops += std::to_string(objects.size()) + " 0 R ";
            }
            widget += " /Parent " + std::to_string(parents[parent]) + " 0 R";
            kids[parents[parent]] += std::to_string(objects.size() + 1) + " 0 R ";
        }
        objects.push_back(widget + " >>");
        annots += std::to_string(objects.size()) + " 0 R ";
        if (dot == std::string::npos)
            tops += std::to_string(objects.size()) + " 0 R ";
    }
    for (const auto& [parent, number] : parents) {
        objects[static_cast<size_t>(number - 1)] = "<< /FT /Tx /T (" + parent +
                                                    ") /DA (/Helv 9 Tf 0 g) /Kids [" + kids[number] + "] >>";
    }
    objects[0] = "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [" + tops +
                 "] /DA (/Helv 9 Tf 0 g) /DR << /Font << /Helv 4 0 R >> >> >> >>";
    objects[2] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Resources << /Font << /Helv 4 0 R >> >> "
                 "/Annots [" + annots + "] >>";
    return testsupport::WritePdf(path, objects);
}

class PreparedNames : public testing::TestWithParam<NamesCase>
{
};

// A page is prepared when its fields' names allow it, as the simple reference above
// says, and its copies are those merged as objects either way.
TEST_P(PreparedNames, AreCheckedAsEveryCopyRenamesThem)
{
    const char* prepared = std::getenv("VESK_PREPARED_PAGES");
    if (prepared && std::string(prepared) == "0")
        GTEST_SKIP() << "every copy is merged as objects";
    const std::string name = std::string("names-") + GetParam().label;
    const std::string templatePath = WriteNamesTemplate(PreparedOutputPath(name + ".pdf"), GetParam().fields);
    const int rows = 3;
    const int written = MergeBothWays(MergeRows, templatePath, name, rows);
    EXPECT_EQ(written, NamesQualify(GetParam().fields) ? rows - 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, PreparedNames,
    testing::Values(NamesCase{"distinct", {"c", "a", "b", "ab"}},
                    NamesCase{"renamed", {"b", "a", "a-1"}},
                    NamesCase{"renamedFirst", {"a-1", "z", "a"}},
                    NamesCase{"dashedOnly", {"a-1", "a-2", "a-1-x"}},
                    NamesCase{"cutAtLastDash", {"b-2-3", "b"}},
                    NamesCase{"cutAtLastDashNamed", {"b-2", "b-2-3"}},
                    NamesCase{"prefixNotCut", {"a", "a1", "a-", "ab-1"}},
                    NamesCase{"twice", {"x", "y", "x", "x-1"}},
                    NamesCase{"twiceInTree", {"g.f", "g.e", "g.f"}},
                    NamesCase{"tree", {"g.f", "g.e", "h.f", "f"}},
                    NamesCase{"treeRenamed", {"g.f", "g.f-4", "h.k"}},
                    NamesCase{"kidless", {"g.", "g.", "h.k"}},
                    NamesCase{"belowAHolder", {"g.", "g.f"}},
                    NamesCase{"belowAHolderLater", {"g.f", "h.k", "g."}}),
    [](const testing::TestParamInfo<NamesCase>& info) { return std::string(info.param.label); });

// The call log says once, for each template page that cannot be prepared, why its
// copies are merged as objects; a prepared template says nothing of it.
TEST(PreparedPages, CallLogSaysOnceWhyATemplatePageIsNotPrepared)
{
    const char* prepared = std::getenv("VESK_PREPARED_PAGES");
    if (prepared && std::string(prepared) == "0")
        GTEST_SKIP() << "every copy is merged as objects";
    const std::string templatePath = testsupport::Fixture("ostrel-text-form.pdf");
    const std::vector<TemplateField> fields = FieldsOf(templatePath);
    ASSERT_FALSE(fields.empty());
    for (bool encrypted : {false, true}) {
        const std::string logPath = PreparedOutputPath(encrypted ? "log-encrypted.txt" : "log-plain.txt");
        std::remove(logPath.c_str());
        {
            CPDFLog log;
            ASSERT_TRUE(log.OpenFile(logPath.c_str()));
            std::unique_ptr<CMyPDFDriver> driver = CMyPDFDriver::Create(&log, nullptr);
            ASSERT_TRUE(driver->BeginVesk(PreparedOutputPath("log.pdf").c_str(), nullptr, false, false));
            if (encrypted) {
                ASSERT_TRUE(driver->BeginSecurity("40", "user", "owner"));
                ASSERT_TRUE(driver->EndSecurity());
            }
            for (int row = 0; row < 4; ++row) {
                ASSERT_TRUE(driver->BeginPage(templatePath.c_str(), 1, 0, 0));
                ASSERT_TRUE(driver->BeginField(fields[0].name.c_str(), "value"));
                ASSERT_TRUE(driver->EndField());
                ASSERT_TRUE(driver->EndPage()) << driver->GetLastError().GetText();
            }
            ASSERT_TRUE(driver->EndVesk());
        }
        const std::string said = testsupport::ReadFile(logPath);
        const std::string line = "POS=1 is copied as objects on every page: the output is encrypted";
        const size_t first = said.find(line);
        if (!encrypted) {
            EXPECT_EQ(said.find("is copied as objects"), std::string::npos) << said;
            continue;
        }
        ASSERT_NE(first, std::string::npos) << said;
        EXPECT_EQ(said.find(line, first + 1), std::string::npos) << said;
        EXPECT_NE(said.find("SRC=" + templatePath), std::string::npos) << said;
    }
}

// How many of the process's open files are the file at path.
int OpenCount(const std::string& path)
{
    const std::filesystem::path file = std::filesystem::canonical(path);
    int count = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        std::error_code unread;
        count += std::filesystem::read_symlink(entry.path(), unread) == file ? 1 : 0;
    }
    return count;
}

// Once a template page is prepared from its first copy, the template is let go of: the
// copies of a page of text fields are written from text alone, and their template
// holds neither its file nor its objects while the other rows are merged. A page with a
// check box reads the template again for the box's states.
TEST(PreparedPages, LetGoOfATemplateOfTextFieldsOnceTheirPageIsPrepared)
{
    const char* prepared = std::getenv("VESK_PREPARED_PAGES");
    if (prepared && std::string(prepared) == "0")
        GTEST_SKIP() << "every copy is merged as objects";
    for (const char* fixture : {"ostrel-text-form.pdf", "checkbox-siblings.pdf"}) {
        SCOPED_TRACE(fixture);
        const std::string templatePath = testsupport::Fixture(fixture);
        const std::vector<TemplateField> fields = FieldsOf(templatePath);
        ASSERT_FALSE(fields.empty());
        bool buttons = false;
        for (const TemplateField& field : fields)
            buttons = buttons || field.kind == CPDFField::kButtonField;
        std::unique_ptr<CMyPDFDriver> driver = CMyPDFDriver::Create(nullptr, nullptr);
        ASSERT_TRUE(driver->BeginVesk(PreparedOutputPath("let-go.pdf").c_str(), nullptr, false, false));
        for (int row = 0; row < 3; ++row) {
            ASSERT_TRUE(driver->BeginPage(templatePath.c_str(), 1, 0, 0));
            EXPECT_EQ(OpenCount(templatePath), row == 0 || buttons ? 1 : 0) << "row " << row;
            const TemplateField& field = fields[static_cast<size_t>(row) % fields.size()];
            const std::string value = field.kind == CPDFField::kTextField ? "row " + std::to_string(row)
                                                                          : field.choice;
            ASSERT_TRUE(driver->BeginField(field.name.c_str(), value.c_str()));
            ASSERT_TRUE(driver->EndField());
            ASSERT_TRUE(driver->EndPage()) << driver->GetLastError().GetText();
            EXPECT_EQ(OpenCount(templatePath), buttons ? 1 : 0) << "row " << row;
        }
        ASSERT_TRUE(driver->EndVesk());
    }
}

// How a test replaces a template file while a row's copy is pending.
enum class Replacement {
    kOtherFile,     // by a file of another size
    kSameInPlace,   // rewritten in place with bytes of the same size, the times put back (cp -p)
    kSameRenamedIn  // by a file of the same size and times renamed over it (rsync -t)
};

// The bytes of path with the first byte of a field name changed: the same size, another form.
std::string SameSizeOtherForm(const std::string& path)
{
    std::string bytes = testsupport::ReadFile(path);
    const size_t name = bytes.find("/T (");
    if (name == std::string::npos)
        return std::string();
    char& first = bytes[name + 4];
    first = first == 'Z' ? 'Y' : 'Z';
    return bytes;
}

// Sets the access and modification times of path to those of status.
void PutTimesBack(const std::string& path, const struct stat& status)
{
    const struct timespec times[2] = {status.st_atim, status.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// Waits until a file written now gets another change time than path has, so that a file
// rewritten in place is told by its change time, however coarse the system's clock.
void WaitForAnotherChangeTime(const std::string& path)
{
    struct stat written;
    ASSERT_EQ(stat(path.c_str(), &written), 0);
    const std::string probe = path + ".probe";
    for (;;) {
        testsupport::WriteFile(probe, "probe");
        struct stat probed;
        ASSERT_EQ(stat(probe.c_str(), &probed), 0);
        if (probed.st_ctim.tv_sec != written.st_ctim.tv_sec ||
            probed.st_ctim.tv_nsec != written.st_ctim.tv_nsec)
            break;
    }
    std::remove(probe.c_str());
}

void Replace(const std::string& path, Replacement how)
{
    if (how == Replacement::kOtherFile) {
        testsupport::WriteFile(path, testsupport::ReadFile(testsupport::Fixture("vesk-form.pdf")));
        return;
    }
    struct stat before;
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    const std::string bytes = SameSizeOtherForm(path);
    ASSERT_EQ(bytes.size(), static_cast<size_t>(before.st_size));
    if (how == Replacement::kSameInPlace) {
        WaitForAnotherChangeTime(path);
        testsupport::WriteFile(path, bytes);
        PutTimesBack(path, before);
    } else {
        const std::string staged = path + ".staged";
        testsupport::WriteFile(staged, bytes);
        PutTimesBack(staged, before);
        ASSERT_EQ(std::rename(staged.c_str(), path.c_str()), 0);
    }
    struct stat after;
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    ASSERT_EQ(after.st_size, before.st_size);
    ASSERT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

// A template let go of is read again only from the file its copies were made from: one
// replaced while a row's copy is pending fails the row that needs the template's objects,
// instead of merging the other file under the first one's copy map. A file of the same
// size and modification time is another file too, and the file is looked at again each
// time the template is opened again, not only the first time.
TEST(PreparedPages, ReadATemplateLetGoOfAgainOnlyFromItsOwnFile)
{
    const char* prepared = std::getenv("VESK_PREPARED_PAGES");
    if (prepared && std::string(prepared) == "0")
        GTEST_SKIP() << "every copy is merged as objects";
    const struct {
        const char* name;
        Replacement how;
        // The rows before the replaced one that take the object path, each opening the
        // template let go of again.
        int reopened;
    } cases[] = {
        {"another file", Replacement::kOtherFile, 0},
        {"same size and times, rewritten in place", Replacement::kSameInPlace, 0},
        {"same size and times, renamed over it", Replacement::kSameRenamedIn, 0},
        {"same size and times before the second reopening", Replacement::kSameInPlace, 1},
        {"renamed over it before the third reopening", Replacement::kSameRenamedIn, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string templatePath = PreparedOutputPath("let-go-template.pdf");
        testsupport::WriteFile(templatePath, testsupport::ReadFile(testsupport::Fixture("ostrel-text-form.pdf")));
        ASSERT_FALSE(FieldsOf(templatePath).empty());
        std::unique_ptr<CMyPDFDriver> driver = CMyPDFDriver::Create(nullptr, nullptr);
        ASSERT_TRUE(driver->BeginVesk(PreparedOutputPath("let-go-replaced.pdf").c_str(), nullptr, false, false));
        ASSERT_TRUE(driver->BeginPage(templatePath.c_str(), 1, 0, 0));
        ASSERT_TRUE(driver->EndPage()) << driver->GetLastError().GetText();
        for (int row = 0; row < c.reopened; ++row) {
            ASSERT_TRUE(driver->BeginPage(templatePath.c_str(), 1, 0, 0));
            ASSERT_TRUE(driver->BeginAA()) << driver->GetLastError().GetText();
            ASSERT_TRUE(driver->EndAA()) << driver->GetLastError().GetText();
            ASSERT_TRUE(driver->EndPage()) << driver->GetLastError().GetText();
        }
        ASSERT_TRUE(driver->BeginPage(templatePath.c_str(), 1, 0, 0));
        Replace(templatePath, c.how);
        EXPECT_FALSE(driver->BeginAA()) << "the row's copy becomes objects of the first file's template";
        EXPECT_NE(std::string(driver->GetLastError().GetText()).find("the file changed during the merge"),
                  std::string::npos)
            << driver->GetLastError().GetText();
    }
}

INSTANTIATE_TEST_SUITE_P(Templates, PreparedPages,
                         testing::Values(TemplateCase{"ostrel-text-form.pdf", true},
                                         TemplateCase{"ostrel-flat-choices.pdf", true},
                                         TemplateCase{"form-default-looks.pdf", true},
                                         TemplateCase{"form-appearance-font.pdf", true},
                                         TemplateCase{"form-pdfdoc-names.pdf", true},
                                         TemplateCase{"ostrel-choices.pdf", true},
                                         TemplateCase{"ostrel-japanese-tree.pdf", true},
                                         TemplateCase{"vesk-form.pdf", true},
                                         TemplateCase{"form-tree.pdf", true},
                                         TemplateCase{"checkbox-siblings.pdf", true},
                                         TemplateCase{"real/reportlab-form.pdf", true},
                                         TemplateCase{"real/lo-form.pdf", true},
                                         TemplateCase{"real/lo-state-names.pdf", true},
                                         TemplateCase{"real/qpdf-lo-form.pdf", true},
                                         TemplateCase{"real/pdfunite-reportlab-form.pdf", true},
                                         TemplateCase{"form-rich-text-kids.pdf", true},
                                         TemplateCase{"form-rich-text.pdf", false},
                                         TemplateCase{"merge-form-level.pdf", true},
                                         TemplateCase{"generated/pypdf-form.pdf", true},
                                         TemplateCase{"generated/libreoffice-form.pdf", true},
                                         TemplateCase{"generated/pdflib-form.pdf", true}),
                         [](const testing::TestParamInfo<TemplateCase>& info) {
                             return SafeName(info.param.fixture);
                         });

}  // namespace
