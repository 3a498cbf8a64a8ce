// CMyPDFDriver: the page box of PAGE, character data, and field filling at
// End PAGE on widgets put on a blank page, judged on the finished file.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../TestSupport.h"
#include "../object/ObjectTestUtil.h"
#include "base/Log.h"
#include "document/CPDFCatalog.h"
#include "document/CPDFPage.h"
#include "pdfdoc/CPDFDoc.h"
#include "file/CPDFFileStruct.h"
#include "pdfdoc/CPDFLib.h"
#include "object/CPDFArray.h"
#include "object/CPDFDict.h"
#include "object/CPDFString.h"
#include "vesk/CMyPDFDriver.h"
#include "interactive/CPDFAcroForm.h"
#include "interactive/CPDFField.h"

namespace {

// getenv gives null when TMPDIR is not set, and a std::string may not be built from null.
std::string TempFolder()
{
    const char* folder = std::getenv("TMPDIR");
    return folder ? folder : "/tmp";
}

// The path depends on the name alone, so a later run writes over the file of an earlier one, and
// callers that pass the same name share one file.
std::string OutputPath(const std::string& name)
{
    return TempFolder() + "/vesk-driver-" + name;
}

// A driver without call-log output.
struct Driver
{
    // The log is declared before the driver, which is given its address: members are destroyed in
    // reverse order, so the log outlives the driver.
    CPDFLog log;
    std::unique_ptr<CMyPDFDriver> driver = CMyPDFDriver::Create(&log, nullptr);
    // Lets a test write driver->BeginPage(...) on the wrapper; where a reference is needed, it
    // takes *driver.driver.
    CMyPDFDriver* operator->() { return driver.get(); }
};

// The widgets of one page (the first unless told) of a finished file: each
// annotation dictionary, and each field by its fully qualified name.
class FinishedFile
{
public:
    // A file that does not open is recorded as a test failure and leaves both collections empty
    // and doc_ null. Entry then answers "?", while a test that uses GetDoc has to check for null
    // itself.
    explicit FinishedFile(const std::string& path, int pageIndex = 0)
    {
        Exception error;
        lib_ = CPDFLib::Create(nullptr, nullptr, nullptr, nullptr, nullptr, -1);
        doc_ = lib_->OpenDoc(path.c_str(), &error);
        if (!doc_) {
            ADD_FAILURE() << testsupport::ErrorText(error);
            return;
        }
        CPDFPage* page = doc_->GetPage(pageIndex);
        CPDFArray* annots = page ? page->Get_Annots() : nullptr;
        for (int i = 0; annots && i < annots->GetCount(); ++i) {
            auto* annot = dynamic_cast<CPDFDict*>(annots->GetObj(doc_.get(), i));
            // Annotations that are no fields, such as notes, do not enter the map. Widgets that
            // share a full name, such as the kids of one radio field, leave the last one there;
            // EntryAt reaches the others.
            if (auto* field = dynamic_cast<CPDFField*>(annot))
                widgets_[field->GetFullName()] = field;
            // Added even when the cast gave null, so that an index here stays the index in Annots.
            annotations_.push_back(annot);
        }
    }
    // The document goes back to the library that opened it. The pointers in widgets_ and
    // annotations_ were fetched from that document and may not be used afterwards.
    ~FinishedFile()
    {
        if (doc_)
            lib_->CloseDoc(std::move(doc_));
    }

    // The entry key of the named widget as PDF text (inherited when the
    // widget lacks it); "-" when absent, "?" for no such widget.
    std::string Entry(const std::string& widget, const std::string& key)
    {
        auto found = widgets_.find(widget);
        if (found == widgets_.end())
            return "?";
        // The widget's own entry comes first, then its ancestors': a radio kid has no V of its own
        // and shows that of its parent.
        CPDFObject* value = found->second->GetObj(doc_.get(), key.c_str());
        if (!value)
            value = found->second->FindInherited(key.c_str());
        return value ? Flat(objtest::Write(*value)) : "-";
    }
    // Reads by place in Annots, for annotations without a field name and for widgets that share
    // one. Unlike Entry it does not look at ancestors, and an index out of range throws.
    std::string EntryAt(int index, const std::string& key)
    {
        CPDFObject* value = annotations_.at(static_cast<size_t>(index))->GetObj(doc_.get(), key.c_str());
        return value ? Flat(objtest::Write(*value)) : "-";
    }
    CPDFDoc* GetDoc() { return doc_.get(); }

private:
    // Line ends of dictionaries as single blanks.
    static std::string Flat(std::string text)
    {
        std::string flat;
        for (char c : text) {
            // Dropping the carriage return first makes a CR LF pair one blank, not two, so
            // expected texts do not depend on the kind of line end.
            if (c == '\r')
                continue;
            flat += c == '\n' ? ' ' : c;
        }
        return flat;
    }

    // lib_ stands before doc_, so it is destroyed after it.
    std::unique_ptr<CPDFLib> lib_;
    std::unique_ptr<CPDFDoc> doc_;
    std::map<std::string, CPDFField*> widgets_;
    std::vector<CPDFDict*> annotations_;
};

// Registers the object's text with the document; its reference.
CPDFObjRef Add(CPDFDoc* doc, const std::string& text)
{
    CPDFObjRef reference;
    EXPECT_TRUE(doc->RegistObj(objtest::Parse(text, doc), &reference)) << text;
    return reference;
}

// Gives PDF syntax to paste into an object's text, such as "7 0 R" for object 7. The generation is
// fixed at 0.
std::string Ref(const CPDFObjRef& reference)
{
    return std::to_string(reference.objNum) + " 0 R";
}

// Puts the annotations (references) on the driver's current page.
void SetAnnots(CMyPDFDriver& driver, const std::vector<CPDFObjRef>& annots)
{
    // The array holds references, not the dictionaries, so the annotations must be registered with
    // the document beforehand. The page takes over the array.
    auto array = std::make_unique<CPDFArray>();
    for (const CPDFObjRef& reference : annots)
        array->PushRef(reference);
    ASSERT_TRUE(driver.GetCurrentPage()->Set_Annots(std::move(array)));
}

// Stores the interactive form of the document.
void SetAcroForm(CPDFDoc* doc, const std::string& text)
{
    auto* catalog = dynamic_cast<CPDFCatalog*>(doc->GetTrailer()->Get_Root());
    ASSERT_TRUE(catalog);
    auto parsed = objtest::ParseAs<CPDFDict>(text, CPDFObject::kDictionary, doc);
    auto form = std::make_unique<CPDFAcroForm>();
    // The test of parsed comes first, so a text that does not parse as a dictionary is reported
    // instead of dereferenced.
    ASSERT_TRUE(parsed && form->Load(doc, *parsed));
    ASSERT_TRUE(catalog->Set_AcroForm(std::move(form), true));
}

// The object of text, typed as an annotation when it is one.
std::unique_ptr<CPDFObject> Typed(CPDFDoc* doc, const std::string& text)
{
    std::unique_ptr<CPDFObject> parsed = objtest::Parse(text, doc);
    auto* dict = dynamic_cast<CPDFDict*>(parsed.get());
    // A text that is no dictionary, such as "(old)", and a dictionary that IsWidget refuses are
    // returned as they were parsed.
    if (!dict || !CPDFField::IsWidget(doc, *dict))
        return parsed;
    std::unique_ptr<CPDFAnnotation> annotation = CPDFAnnotation::CreateAnnotation(doc, *dict);
    EXPECT_TRUE(annotation) << text;
    // When no annotation could be made, the failure is already recorded; the plain object is
    // returned so that the caller still has something to register.
    return annotation ? std::move(annotation) : std::move(parsed);
}

}  // namespace

TEST(CMyPDFDriver, ReadsThePageBoxOfEveryPage)
{
    struct Case
    {
        const char* src;
        float width, height;
        float box[4];
        int rotation;
        float pageWidth, pageHeight;
    };
    std::string rotated = testsupport::Fixture("vesk-rotated-crop.pdf");
    // The blank page takes the size it is given. The template is passed 0 by 0 and brings its own
    // box, 310 - 10 = 300 wide and 420 - 20 = 400 high; the rotation by 90 degrees swaps the
    // sides, so the page measures 400 by 300.
    const Case cases[] = {
        {nullptr, 595, 842, {0, 0, 595, 842}, 0, 595, 842},
        {rotated.c_str(), 0, 0, {10, 20, 310, 420}, 90, 400, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.src ? c.src : "blank");
        Driver driver;
        ASSERT_TRUE(driver->BeginVesk(OutputPath("box.pdf").c_str(), nullptr, false, false));
        ASSERT_TRUE(driver->BeginPage(c.src, 1, c.width, c.height)) << driver->GetLastError().GetText();
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(driver->GetPageBox()[i], c.box[i]);
        EXPECT_EQ(driver->GetPageRotation(), c.rotation);
        EXPECT_FLOAT_EQ(driver->GetPageWidth(), c.pageWidth);
        EXPECT_FLOAT_EQ(driver->GetPageHeight(), c.pageHeight);
        EXPECT_TRUE(driver->EndPage());
        // The width of the page just ended may not linger once no page is open.
        EXPECT_EQ(driver->GetPageWidth(), 0);
        EXPECT_TRUE(driver->EndVesk());
    }
}

TEST(CMyPDFDriver, KeepsCharactersOnlyForTextElements)
{
    Driver driver;
    // Here not even a document is open; the second call below comes inside PAGE but outside an
    // element that takes text. Both must be accepted and leave nothing behind.
    driver->Characters("dropped", 7);
    ASSERT_TRUE(driver->BeginVesk(OutputPath("chars.pdf").c_str(), nullptr, false, false));
    ASSERT_TRUE(driver->BeginPage(nullptr, 1, 100, 100));
    driver->Characters("dropped", 7);
    EXPECT_TRUE(driver->GetCharacters().IsEmpty());
    EXPECT_TRUE(driver->EndPage());
    EXPECT_TRUE(driver->EndVesk());
}

// One FIELD (with an optional FATTR) for a page of widgets.
struct FieldCall
{
    const char* title;
    const char* value;
    std::vector<const char*> fattr;  // the six FATTR arguments, or none
};

// A blank page with the objects given by text ("%P1" stands for the
// reference of the first object, "%P2" of the second ...), the annotations
// among them, the FIELD calls, and the finished file.
class FilledPage
{
public:
    // The constructor does the whole run in the order the driver needs: objects, annotations,
    // form, FIELD calls, End PAGE. The driver is local, so it is gone and the file finished before
    // a test opens Path().
    FilledPage(const std::string& name, const std::vector<std::string>& objects, const std::vector<int>& annots,
               const std::vector<FieldCall>& calls, const char* acroForm = nullptr)
        : path_(OutputPath(name))
    {
        Driver driver;
        EXPECT_TRUE(driver->BeginVesk(path_.c_str(), nullptr, false, false));
        EXPECT_TRUE(driver->BeginPage(nullptr, 1, 595, 842));
        CPDFDoc* doc = driver->GetDoc();
        // Numbers first, so that an object may name any other.
        std::vector<CPDFObjRef> refs;
        for (size_t i = 0; i < objects.size(); ++i)
            refs.push_back(Add(doc, "null"));
        // The second registration passes the reference filled above, so the real object takes the
        // number that "null" held. A parent can thus name its kids before they are parsed.
        for (size_t n = 0; n < objects.size(); ++n) {
            std::string text = objects[n];
            // "%P1" is also the start of "%P10", so the marks work for lists of up to nine
            // objects.
            for (size_t i = 0; i < refs.size(); ++i) {
                std::string mark = "%P" + std::to_string(i + 1);
                // The search starts again from the front after each replacement; it ends because
                // the inserted reference contains no mark.
                for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark))
                    text.replace(at, mark.size(), Ref(refs[i]));
            }
            EXPECT_TRUE(doc->RegistObj(Typed(doc, text), &refs[n])) << text;
        }
        std::vector<CPDFObjRef> annotRefs;
        // These indices count from 0 while the marks count from 1: index 1 is the object called
        // %P2.
        for (int index : annots)
            annotRefs.push_back(refs.at(static_cast<size_t>(index)));
        SetAnnots(*driver.driver, annotRefs);
        // The form has to be in place before End PAGE, where the fields are filled: a widget
        // without DA of its own takes the form's.
        if (acroForm)
            SetAcroForm(doc, acroForm);
        for (const FieldCall& call : calls) {
            EXPECT_TRUE(driver->BeginField(call.title, call.value));
            // An empty list means a FIELD without FATTR. An attribute left out of a given FATTR is
            // a null among the six.
            if (call.fattr.size() == 6) {
                EXPECT_TRUE(driver->BeginFAttr(call.fattr[0], call.fattr[1], call.fattr[2], call.fattr[3],
                                               call.fattr[4], call.fattr[5]));
                EXPECT_TRUE(driver->EndFAttr());
            }
            EXPECT_TRUE(driver->EndField());
        }
        EXPECT_TRUE(driver->EndPage()) << driver->GetLastError().GetText();
        EXPECT_TRUE(driver->EndVesk()) << driver->GetLastError().GetText();
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

TEST(CMyPDFDriver, FillsTextFieldsAndRenamesEveryField)
{
    // "Name" is given twice, and "Missing" names no widget, which must not make a call fail. Every
    // full name read below has "-1" added, the number of the page.
    FilledPage page("text.pdf",
                    {"<< /Type /Annot /Subtype /Widget /Rect [0 0 10 10] /FT /Tx /T (Name) /V (old) /AP << /N << >> >> >>",
                     "<< /Type /Annot /Subtype /Widget /Rect [0 0 10 10] /FT /Tx /T (Other) /V (kept) /AP << /N << >> >> >>",
                     "<< /Type /Annot /Subtype /Widget /Rect [0 0 10 10] /FT /Btn /T (Box) /AP << /N << /Yes 1 0 R >> >> >>",
                     "<< /Type /Annot /Subtype /Text /Contents (note) >>"},
                    {0, 1, 2, 3},
                    {{"Name", "first", {}}, {"Name", "C:\\dir", {}}, {"Missing", "x", {}}});
    FinishedFile file(page.Path());
    // The second FIELD of a title wins; the backslash becomes the yen sign.
    EXPECT_EQ(file.Entry("Name-1", "V"), "<FEFF0043003A00A5006400690072>");
    // AP is what a viewer draws; one made for the old value would go on showing it.
    EXPECT_EQ(file.Entry("Name-1", "AP"), "-");
    // A field no FIELD named: renamed, appearance dropped (text), value kept.
    EXPECT_EQ(file.Entry("Other-1", "V"), "(kept)");
    EXPECT_EQ(file.Entry("Other-1", "AP"), "-");
    // Buttons keep their appearance.
    EXPECT_NE(file.Entry("Box-1", "AP"), "-");
    // The note is no field, so it is read by its place in Annots; the filling leaves its entries
    // alone.
    EXPECT_EQ(file.EntryAt(3, "Contents"), "(note)");
}

TEST(CMyPDFDriver, SetsButtonValuesAndStates)
{
    const char* radioKids = "<< /Type /Annot /Subtype /Widget /Rect [0 0 10 10] /Parent %P1 /AP << /N << /%s 1 0 R /Off 1 0 R >> >> >>";
    auto kid = [&](const char* state) {
        char text[256];
        snprintf(text, sizeof text, radioKids, state);
        return std::string(text);
    };
    // Ff 49152 is 32768 + 16384, the flags of a radio button that cannot be switched off by a
    // click; 65536 marks a push button. The parent at index 0 is no widget, so Annots starts with
    // its kids at index 1.
    FilledPage page(
        "buttons.pdf",
        {"<< /FT /Btn /Ff 49152 /T (Choice) /V /A /Kids [%P2 %P3] >>", kid("A"), kid("B"),
         "<< /Type /Annot /Subtype /Widget /Rect [0 0 10 10] /FT /Btn /T (Yes) /AS /Off /AP << /N << /Yes 1 0 R /Off 1 0 R >> >> >>",
         "<< /Type /Annot /Subtype /Widget /Rect [0 0 10 10] /FT /Btn /T (X) /AP << /N << /Yes 1 0 R /Off 1 0 R >> >> >>",
         "<< /Type /Annot /Subtype /Widget /Rect [0 0 10 10] /FT /Btn /Ff 65536 /T (Push) /V /Old /AS /On "
         "/AP << /N << /On 1 0 R >> >> >>",
         "<< /Type /Annot /Subtype /Widget /Rect [0 0 10 10] /FT /Btn /T (Opt) /Opt [(first) (second)] "
         "/AP << /N << /0 1 0 R /1 1 0 R /Off 1 0 R >> >> >>"},
        {1, 2, 3, 4, 5, 6}, {{"Choice", "B", {}}, {"Yes", "Yes", {}}, {"X", "X", {}}, {"Push", "P", {}},
                             {"Opt", "second", {}}});
    FinishedFile file(page.Path());
    // The kid whose appearance has the state B is switched on and its sibling off, while the value
    // itself moves from /A to /B at the parent they share.
    EXPECT_EQ(file.EntryAt(0, "AS"), "/Off");
    EXPECT_EQ(file.EntryAt(1, "AS"), "/B");
    EXPECT_EQ(file.Entry("Choice-1", "V"), "/B");
    // "Yes" is one of the widget's states, so value and state agree. "X" is not: V takes the name
    // as given, but AS has to be a state with an appearance and falls back to /Off.
    EXPECT_EQ(file.Entry("Yes-1", "V"), "/Yes");
    EXPECT_EQ(file.Entry("Yes-1", "AS"), "/Yes");
    EXPECT_EQ(file.Entry("X-1", "V"), "/X");
    EXPECT_EQ(file.Entry("X-1", "AS"), "/Off");
    // A push button keeps no value: its old V goes instead of being replaced by "P", and its state
    // is set to /Off.
    EXPECT_EQ(file.Entry("Push-1", "V"), "-");
    EXPECT_EQ(file.Entry("Push-1", "AS"), "/Off");
    // With an Opt array the states are named by position: "second" stands at index 1, so both V
    // and AS become /1.
    EXPECT_EQ(file.Entry("Opt-1", "V"), "/1");
    EXPECT_EQ(file.Entry("Opt-1", "AS"), "/1");
}

TEST(CMyPDFDriver, ReplacesTheOldValueHoweverTheWidgetHoldsIt)
{
    // A direct value, a value by reference, a value the row empties, a widget without
    // one: the old value goes in each, the row's stands alone.
    FilledPage page("replaced.pdf",
                    {"<< /Type /Annot /Subtype /Widget /Rect [0 0 10 10] /FT /Tx /T (Own) /V (old) >>",
                     "<< /Type /Annot /Subtype /Widget /Rect [0 0 10 10] /FT /Tx /T (Ref) /V %P5 >>",
                     "<< /Type /Annot /Subtype /Widget /Rect [0 0 10 10] /FT /Tx /T (Emptied) /V (old) >>",
                     "<< /Type /Annot /Subtype /Widget /Rect [0 0 10 10] /FT /Tx /T (None) /MaxLen 3 >>", "(old)"},
                    {0, 1, 2, 3}, {{"Own", "A", {}}, {"Ref", "B", {}}, {"Emptied", "", {}}, {"None", "C", {}}});
    FinishedFile file(page.Path());
    // Filled text is stored as UTF-16BE behind the mark FEFF, also when ASCII would do: "A"
    // becomes FEFF 0041.
    EXPECT_EQ(file.Entry("Own-1", "V"), "<FEFF0041>");
    EXPECT_EQ(file.Entry("Ref-1", "V"), "<FEFF0042>");
    // An empty value removes V altogether rather than storing an empty string.
    EXPECT_EQ(file.Entry("Emptied-1", "V"), "-");
    EXPECT_EQ(file.Entry("None-1", "V"), "<FEFF0043>");
    // Entries that have nothing to do with the value stay as they were.
    EXPECT_EQ(file.Entry("None-1", "MaxLen"), "3");
}

TEST(CMyPDFDriver, SetsChoiceValuesByTheirOptions)
{
    // Opt has one option of each form: a byte string, a pair of export value and shown text, and a
    // UTF-16 string that spells "Belu". Every widget starts with (Red) selected, so a value left
    // unfilled would show as (Red).
    const char* choice = "<< /Type /Annot /Subtype /Widget /Rect [0 0 10 10] /FT /Ch /T (%s) /V (Red) /I [0] "
                         "/Opt [(Red) [(Green) (Vert)] <FEFF00420065006C0075>] /AP << /N << >> >> >>";
    std::vector<std::string> objects;
    for (const char* name : {"Bytes", "Pair", "Unicode", "Absent", "Empty"}) {
        char text[512];
        snprintf(text, sizeof text, choice, name);
        objects.push_back(text);
    }
    FilledPage page("choice.pdf", objects, {0, 1, 2, 3, 4},
                    {{"Bytes", "Red", {}}, {"Pair", "Green", {}}, {"Unicode", "Belu", {}}, {"Absent", "Purple", {}},
                     {"Empty", "", {}}});
    FinishedFile file(page.Path());
    // A value that matches an option takes that option's own string: (Red) in bytes, (Green) as
    // the pair's export value, "Belu" in UTF-16. "Purple" matches none and is stored as UTF-16
    // text.
    EXPECT_EQ(file.Entry("Bytes-1", "V"), "(Red)");
    EXPECT_EQ(file.Entry("Pair-1", "V"), "(Green)");
    EXPECT_EQ(file.Entry("Unicode-1", "V"), "<FEFF00420065006C0075>");
    EXPECT_EQ(file.Entry("Absent-1", "V"), "<FEFF0050007500720070006C0065>");
    EXPECT_EQ(file.Entry("Empty-1", "V"), "-");
    EXPECT_EQ(file.Entry("Empty-1", "I"), "-");
    EXPECT_EQ(file.Entry("Bytes-1", "AP"), "-");
}

TEST(CMyPDFDriver, AppliesTheLooksOfFAttr)
{
    // The six arguments are border colour, border type, border width, background, text colour and
    // quadding. The form's DA serves the widgets without their own.
    FilledPage page(
        "looks.pdf",
        {"<< /Type /Annot /Subtype /Widget /Rect [0 0 10 10] /FT /Tx /T (Dashed) /MK << /BC [0 0 1] /BG [1 1 1] >> >>",
         "<< /Type /Annot /Subtype /Widget /Rect [0 0 10 10] /FT /Tx /T (Black) /Q 1 >>",
         "<< /Type /Annot /Subtype /Widget /Rect [0 0 10 10] /FT /Tx /T (Left) >>",
         "<< /Type /Annot /Subtype /Widget /Rect [0 0 10 10] /FT /Tx /T (Red) /DA (/Helv 10 Tf 0 0 1 rg 1 g) >>"},
        {0, 1, 2, 3},
        {{"Dashed", "v", {"#800000", "DASHED", "THICK", "TRANSPARENT", nullptr, nullptr}},
         {"Black", "v", {nullptr, nullptr, nullptr, nullptr, "BLACK", "RIGHT"}},
         {"Left", "v", {"red", "solid", nullptr, "GREEN", nullptr, "LEFT"}},
         {"Red", "v", {nullptr, nullptr, nullptr, nullptr, "RED", "CENTER"}}},
        "<< /Fields [] /DA (/Helv 0 Tf 0.5 g) >>");
    FinishedFile file(page.Path());
    // BC replaces the blue border, with 129 / 256 = 0.50390625 written as 0.5039. TRANSPARENT
    // takes the white BG away instead of writing a colour.
    EXPECT_EQ(file.Entry("Dashed-1", "MK"), "<< /BC [0.5039 0 0] >>");
    // DASHED gives style /D with the dash array [3], and THICK gives width 3.
    EXPECT_EQ(file.Entry("Dashed-1", "BS"), "<< /D [3] /S /D /W 3 >>");
    // The widget has no DA, so the form's is copied and its colour "0.5 g" replaced; black is
    // written in the short grey form "0 g".
    EXPECT_EQ(file.Entry("Black-1", "DA"), "(/Helv 0 Tf 0 g)");
    EXPECT_EQ(file.Entry("Black-1", "Q"), "2");
    // "red" and "solid" are lower case and count as not given, so GREEN is the one look that
    // reaches MK and no BS appears. LEFT is what a missing Q means, so none is written.
    EXPECT_EQ(file.Entry("Left-1", "MK"), "<< /BG [0 1 0] >>");
    EXPECT_EQ(file.Entry("Left-1", "BS"), "-");
    EXPECT_EQ(file.Entry("Left-1", "Q"), "-");
    // Just the last colour operator is replaced: "1 g" becomes "1 0 0 rg", while the earlier "0 0
    // 1 rg" stays where it was.
    EXPECT_EQ(file.Entry("Red-1", "DA"), "(/Helv 10 Tf 0 0 1 rg 1 0 0 rg)");
    EXPECT_EQ(file.Entry("Red-1", "Q"), "1");

    // The interactive form asks viewers to draw the fields anew.
    CPDFDict* catalog = file.GetDoc()->GetTrailer()->Get_Root();
    // The form passed in above has Fields and DA alone, so NeedAppearances can come only from the
    // filling.
    auto* form = dynamic_cast<CPDFDict*>(catalog->GetObj(file.GetDoc(), "AcroForm"));
    ASSERT_TRUE(form);
    CPDFObject* needAppearances = form->GetObj(file.GetDoc(), "NeedAppearances");
    ASSERT_TRUE(needAppearances);
    EXPECT_EQ(objtest::Write(*needAppearances), "true");
}

TEST(CMyPDFDriver, RenamesThePartialNameThatHoldsTheName)
{
    // The suffix goes to the partial name nearest the widget. For "a.b" that is the widget's own
    // T, giving "a.b-1" and not "a-1.b"; the two widgets under "c" have no T, so the parent's is
    // renamed.
    FilledPage page("names.pdf",
                    {"<< /T (a) /Kids [%P2] >>",
                     "<< /Type /Annot /Subtype /Widget /Rect [0 0 10 10] /FT /Tx /Parent %P1 /T (b) >>",
                     "<< /Type /Annot /Subtype /Widget /Rect [0 0 10 10] /FT /Tx /T <FEFF6C0F540D> >>",
                     "<< /FT /Tx /T (c) /Kids [%P5 %P6] >>",
                     "<< /Type /Annot /Subtype /Widget /Rect [0 0 10 10] /Parent %P4 >>",
                     "<< /Type /Annot /Subtype /Widget /Rect [0 0 10 10] /Parent %P4 >>"},
                    {1, 2, 4, 5}, {{"a.b", "ab", {}}, {"c", "both", {}}});
    FinishedFile file(page.Path());
    EXPECT_EQ(file.Entry("a.b-1", "V"), "<FEFF00610062>");
    // A name with characters outside ASCII is stored as UTF-16BE.
    EXPECT_EQ(file.EntryAt(1, "T"), "<FEFF6C0F540D002D0031>");
    // Two widgets of one field: the field is renamed once, its value set once.
    EXPECT_EQ(file.Entry("c-1", "V"), "<FEFF0062006F00740068>");
    // This name would turn up if the second widget renamed the shared parent again; "?" says that
    // no widget has it.
    EXPECT_EQ(file.Entry("c-1-1", "V"), "?");
}

TEST(CMyPDFDriver, CopiesOfAKeptTemplateShareItsContentAndDropTextAppearancesSoundly)
{
    if (!testsupport::HasTool("qpdf"))
        return;
    std::string output = OutputPath("kept-copies.pdf");
    {
        Driver driver;
        ASSERT_TRUE(driver->BeginVesk(output.c_str(), nullptr, false, false));
        // One template for three pages, so that the later ones can come from the kept copy. No
        // FIELD is given.
        for (int page = 0; page < 3; ++page) {
            ASSERT_TRUE(driver->BeginPage(testsupport::Fixture("vesk-form.pdf").c_str(), 1, 0, 0))
                << driver->GetLastError().GetText();
            EXPECT_TRUE(driver->EndPage());
        }
        ASSERT_TRUE(driver->EndVesk());
    }
    int status = -1;
    std::string said = testsupport::RunCommand("qpdf --check '" + output + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << said;
    // The command sends error output into the same text, so warnings are found here as well as in
    // the exit status.
    EXPECT_EQ(said.find("WARNING"), std::string::npos) << said;
    FinishedFile file(output);
    CPDFDoc* doc = file.GetDoc();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->GetPageCount(), 3);
    std::string firstContents;
    for (int index = 0; index < 3; ++index) {
        CPDFPage* page = doc->GetPage(index);
        ASSERT_NE(page, nullptr);
        std::string contents = objtest::Write(*page->GetObj(doc, "Contents"));
        if (index == 0)
            firstContents = contents;
        EXPECT_EQ(contents, firstContents) << "page " << index + 1 << " names the same streams";
        CPDFArray* annots = page->Get_Annots();
        for (int i = 0; annots && i < annots->GetCount(); ++i) {
            auto* field = dynamic_cast<CPDFField*>(annots->GetObj(doc, i));
            // Text fields lose their appearance although no FIELD filled them; other kinds are not
            // judged here.
            if (field && field->GetFieldKind() == CPDFField::kTextField) {
                EXPECT_FALSE(field->HasKey("AP")) << "page " << index + 1;
            }
        }
    }
}

// A page's FIELD and FATTR elements fill that page only: a later copy of the template
// that names a field no more shows the template's value and looks, on both merge paths.
TEST(CMyPDFDriver, EveryPageFillsOnlyTheFieldsItNames)
{
    const std::string templatePath = testsupport::Fixture("ostrel-text-form.pdf");
    struct Row
    {
        const char* name;  // the value of "name", or none
        const char* age;
        bool looks;  // a red border for "name"
    };
    // The rows fill both fields, one or none. After a filled field comes a page that leaves it
    // out, which is where a value carried over would show: "one" may not appear on page 2, nor
    // "four" or "five" on page 6.
    const Row rows[] = {{"one", "1", true}, {nullptr, "2", false}, {nullptr, nullptr, false},
                        {"four", nullptr, false}, {"five", "5", false}, {nullptr, nullptr, false}};
    const int pages = static_cast<int>(std::size(rows));
    // The same rows run through both merge paths, and both must give the same entries. The two
    // outputs have different names.
    for (bool prepared : {false, true}) {
        const std::string output = OutputPath(prepared ? "own-fields-prepared.pdf" : "own-fields-objects.pdf");
        {
            Driver driver;
            driver->SetPreparedPages(prepared);
            ASSERT_TRUE(driver->BeginVesk(output.c_str(), nullptr, false, false));
            for (const Row& row : rows) {
                ASSERT_TRUE(driver->BeginPage(templatePath.c_str(), 1, 0, 0)) << driver->GetLastError().GetText();
                if (row.name) {
                    ASSERT_TRUE(driver->BeginField("name", row.name));
                    if (row.looks) {
                        ASSERT_TRUE(driver->BeginFAttr("#FF0000", nullptr, nullptr, nullptr, nullptr, nullptr));
                        ASSERT_TRUE(driver->EndFAttr());
                    }
                    ASSERT_TRUE(driver->EndField());
                }
                if (row.age) {
                    ASSERT_TRUE(driver->BeginField("age", row.age));
                    ASSERT_TRUE(driver->EndField());
                }
                ASSERT_TRUE(driver->EndPage()) << driver->GetLastError().GetText();
            }
            ASSERT_TRUE(driver->EndVesk()) << driver->GetLastError().GetText();
        }
        // A value as the field holds it: UTF-16 in hexadecimal.
        auto held = [](const char* value) {
            std::string text = "<FEFF";
            char code[8];
            for (const char* c = value; *c; ++c) {
                // The cast keeps a byte above 7F from being widened as a negative number. Each
                // byte becomes one unit, which is right for the ASCII values used here: "one"
                // gives <FEFF006F006E0065>.
                snprintf(code, sizeof code, "%04X", static_cast<unsigned char>(*c));
                text += code;
            }
            return text + ">";
        };
        // The template's own entries are the expected values for rows that leave a field out, so
        // the test does not depend on what the fixture holds.
        FinishedFile original(templatePath);
        const std::string templateName = original.Entry("name", "V");
        const std::string templateAge = original.Entry("age", "V");
        const std::string templateLooks = original.Entry("name", "MK");
        for (int page = 0; page < pages; ++page) {
            const Row& row = rows[page];
            // Fields are renamed with the number of their page, so row 0 is read as "name-1".
            const std::string suffix = "-" + std::to_string(page + 1);
            // FinishedFile collects the widgets of one page, so the output is opened anew for
            // each.
            FinishedFile file(output, page);
            SCOPED_TRACE(std::string(prepared ? "prepared" : "objects") + ", page " + std::to_string(page + 1));
            EXPECT_EQ(file.Entry("name" + suffix, "V"), row.name ? held(row.name) : templateName);
            EXPECT_EQ(file.Entry("age" + suffix, "V"), row.age ? held(row.age) : templateAge);
            // Only page 1 asks for the red border. The other pages must show the template's MK
            // unchanged, or the look has leaked from one copy into the next.
            if (row.looks)
                EXPECT_NE(file.Entry("name" + suffix, "MK").find("/BC [1 0 0]"), std::string::npos);
            else
                EXPECT_EQ(file.Entry("name" + suffix, "MK"), templateLooks);
        }
    }
}

TEST(CMyPDFDriver, ATemplateReplacedBetweenPagesIsReadAnew)
{
    std::string templatePath = OutputPath("replaced-template.pdf");
    auto copy = [&](const char* fixture) {
        std::string command = "cp '" + testsupport::Fixture(fixture) + "' '" + templatePath + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    };
    copy("vesk-form.pdf");
    Driver driver;
    ASSERT_TRUE(driver->BeginVesk(OutputPath("replaced.pdf").c_str(), nullptr, false, false));
    // Two pages first, so that the template has been read and used again by the time the file
    // changes.
    for (int page = 0; page < 2; ++page) {
        ASSERT_TRUE(driver->BeginPage(templatePath.c_str(), 1, 0, 0)) << driver->GetLastError().GetText();
        EXPECT_EQ(driver->GetPageRotation(), 0);
        EXPECT_TRUE(driver->EndPage());
    }
    // Another file under the same path: its own page, not the one read before.
    copy("vesk-rotated-crop.pdf");
    ASSERT_TRUE(driver->BeginPage(templatePath.c_str(), 1, 0, 0)) << driver->GetLastError().GetText();
    // Values of the second fixture, as in ReadsThePageBoxOfEveryPage; the first has rotation 0, so
    // a template kept by its path alone would fail here.
    EXPECT_EQ(driver->GetPageRotation(), 90);
    EXPECT_FLOAT_EQ(driver->GetPageWidth(), 400);
    EXPECT_TRUE(driver->EndPage());
    EXPECT_TRUE(driver->EndVesk());
    // End VESK lets go of the document, so GetDoc has nothing left to give.
    EXPECT_EQ(driver->GetDoc(), nullptr);
}

TEST(CMyPDFDriver, ChecksBoxesUnderOneParentEachByItsOwnValue)
{
    // Check boxes with names of their own under one parent (gundam), and check boxes that
    // are fields with one widget kid each (opts, as pdf-lib writes them), in Annots order.
    struct Box
    {
        // The full name with its dots, as BeginField expects it.
        const char* name;
        const char* value;
    };
    // The order is that of Annots, since the check below pairs widget i with box i. Siblings get
    // different values, so a value written to the shared parent would show on the wrong box.
    const Box boxes[] = {{"gundam.exia", "Yes"},  {"gundam.kyrios", "Off"}, {"gundam.virtue", "Off"},
                         {"gundam.dynames", "Yes"}, {"opts.agree", "Yes"},  {"opts.news", "Off"}};
    const std::string output = OutputPath("checkbox-siblings.pdf");
    {
        Driver driver;
        ASSERT_TRUE(driver->BeginVesk(output.c_str(), nullptr, false, false));
        // The second copy is the one a kept template prepares.
        for (int page = 0; page < 3; ++page) {
            ASSERT_TRUE(driver->BeginPage(testsupport::Fixture("checkbox-siblings.pdf").c_str(), 1, 0, 0))
                << driver->GetLastError().GetText();
            for (const Box& box : boxes) {
                ASSERT_TRUE(driver->BeginField(box.name, box.value)) << box.name;
                ASSERT_TRUE(driver->EndField());
            }
            ASSERT_TRUE(driver->EndPage()) << driver->GetLastError().GetText();
        }
        ASSERT_TRUE(driver->EndVesk()) << driver->GetLastError().GetText();
    }
    Exception error;
    std::unique_ptr<CPDFDoc> doc = testsupport::SharedLib()->OpenDoc(output.c_str(), &error);
    ASSERT_TRUE(doc) << testsupport::ErrorText(error);
    ASSERT_EQ(doc->GetPageCount(), 3);
    for (int index = 0; index < 3; ++index) {
        CPDFArray* annots = doc->GetPage(index)->Get_Annots();
        ASSERT_TRUE(annots);
        ASSERT_EQ(annots->GetCount(), 6);
        for (int i = 0; i < 6; ++i) {
            auto* widget = dynamic_cast<CPDFField*>(annots->GetObj(doc.get(), i));
            ASSERT_TRUE(widget);
            const std::string state = "/" + std::string(boxes[i].value);
            // The page number goes at the end of the full name, such as "gundam.exia-1". For the
            // opts boxes the name belongs to the field above the widget, yet the widget must
            // report it.
            EXPECT_EQ(widget->GetFullName(), boxes[i].name + std::string("-") + std::to_string(index + 1));
            CPDFObject* value = widget->GetObj(doc.get(), "V");
            // The opts widgets are kids of their fields, so their V may stand one level up; the
            // gundam boxes are fields themselves.
            value = value ? value : widget->FindInherited("V");
            CPDFObject* shown = widget->GetObj(doc.get(), "AS");
            EXPECT_EQ(value ? objtest::Write(*value) : "-", state) << boxes[i].name;
            // V and AS are checked apart: V is the field's value, AS the appearance the viewer
            // picks for this widget.
            EXPECT_EQ(shown ? objtest::Write(*shown) : "-", state) << boxes[i].name << " shows its own state";
        }
    }
    testsupport::SharedLib()->CloseDoc(std::move(doc));
}

namespace {

// Deflated zeros that inflate to more than the library's decode limit (256 MiB).
std::string DeflatedZeros()
{
    // 257 chunks of 1 MiB make 257 MiB, just over the limit, while one chunk of zeros is all that
    // is held in memory as input.
    constexpr size_t kChunk = size_t(1) << 20;
    constexpr int kChunks = 257;
    const std::string zeros(kChunk, '\0');
    std::string packed;
    z_stream stream = {};
    EXPECT_EQ(deflateInit(&stream, Z_BEST_COMPRESSION), Z_OK);
    char out[1 << 16];
    for (int chunk = 0; chunk < kChunks; ++chunk) {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        stream.avail_in = static_cast<uInt>(zeros.size());
        // The last chunk alone carries Z_FINISH, which makes deflate write the end of the stream.
        const int flush = chunk + 1 == kChunks ? Z_FINISH : Z_NO_FLUSH;
        // A full output buffer means deflate may hold more, so it is called again until it leaves
        // room. The bytes made in a call are the buffer size less what is left of it.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(out);
            stream.avail_out = sizeof out;
            deflate(&stream, flush);
            packed.append(out, sizeof out - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return packed;
}

// A one-page template whose widgets (objects 5 on) all sit in object stream 4, whose
// data inflates past the decode limit; cross-referenced by a stream. Returns path.
std::string InflatingObjStreamTemplate(const std::string& path, int widgets)
{
    // Objects 1 to 4 are written below, so the widgets count from 5: two of them give "5 0 R 6 0 R
    // ".
    std::string refs;
    for (int i = 0; i < widgets; ++i)
        refs += std::to_string(5 + i) + " 0 R ";
    const std::string packed = DeflatedZeros();
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [" + refs + "] >> >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [" + refs + "] >>",
        "<< /Type /ObjStm /N " + std::to_string(widgets) + " /First 16 /Filter /FlateDecode /Length " +
            std::to_string(packed.size()) + " >>\nstream\n" + packed + "\nendstream"};
    std::string data = "%PDF-1.5\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, so it points at its "N 0 obj". The first is 9, the
        // length of the header line.
        offsets.push_back(data.size());
        data += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    // Entries of 1 + 4 + 2 bytes: free 0, the four objects above, the widgets, the table itself.
    const int size = 5 + widgets + 1;
    // PDF wants the fields high byte first: entry(2, 4, 3) gives 02, 00 00 00 04, 00 03, as /W [1
    // 4 2] declares.
    auto entry = [](int kind, uint32_t field2, uint16_t field3) {
        std::string bytes(1, static_cast<char>(kind));
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes += static_cast<char>((field2 >> shift) & 0xFF);
        return bytes + static_cast<char>(field3 >> 8) + static_cast<char>(field3 & 0xFF);
    };
    std::string table = entry(0, 0, 0xFFFF);
    for (size_t offset : offsets)
        table += entry(1, static_cast<uint32_t>(offset), 0);
    // Kind 2 names an object inside an object stream: stream 4, at index i.
    for (int i = 0; i < widgets; ++i)
        table += entry(2, 4, static_cast<uint16_t>(i));
    // The table lists itself too, so its offset is taken before it is written, and its entry is
    // added before /Length is computed from the table's size.
    const size_t xref = data.size();
    table += entry(1, static_cast<uint32_t>(xref), 0);
    data += std::to_string(size - 1) + " 0 obj\n<< /Type /XRef /Size " + std::to_string(size) +
            " /W [1 4 2] /Root 1 0 R /Length " + std::to_string(table.size()) + " >>\nstream\n" + table +
            "\nendstream\nendobj\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    // Binary mode keeps line ends as they are, or the offsets would be off. The temporary stream
    // closes at the end of the statement, so the file is complete on return.
    std::ofstream(path, std::ios::binary) << data;
    return path;
}

// A one-page template whose Annots names its one text field times times.
std::string RepeatedWidgetTemplate(const std::string& path, int times)
{
    // Annots repeats one reference, while Fields in the catalog below names the widget once.
    std::string refs;
    for (int i = 0; i < times; ++i)
        refs += "4 0 R ";
    return testsupport::WritePdf(
        path, {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] >> >>",
               "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [" + refs + "] >>",
               "<< /Type /Annot /Subtype /Widget /FT /Tx /T (single) /V (once) /Rect [20 200 120 220] >>"});
}

}  // namespace

TEST(CMyPDFDriver, RefusesOrMergesHostileTemplates)
{
    constexpr int kRepeatedWidget = 100000;
    struct HostileCase
    {
        const char* name;
        std::string templatePath;
        // The merge refuses the template; otherwise it copies the one widget once, and
        // Annots names that copy as often as the template's names the widget.
        bool refused;
    };
    const HostileCase cases[] = {
        // Every widget fetched would inflate the stream anew.
        {"inflating-objstm", InflatingObjStreamTemplate(OutputPath("inflating-objstm-template.pdf"), 200), true},
        {"repeated-widget", RepeatedWidgetTemplate(OutputPath("repeated-widget-template.pdf"), kRepeatedWidget),
         false},
    };
    for (const HostileCase& hostile : cases) {
        SCOPED_TRACE(hostile.name);
        const std::string output = OutputPath(std::string(hostile.name) + ".pdf");
        {
            Driver driver;
            ASSERT_TRUE(driver->BeginVesk(output.c_str(), nullptr, false, false));
            // Twice, so that the template is tried both on first sight and again afterwards.
            for (int page = 0; page < 2; ++page) {
                const bool begun = driver->BeginPage(hostile.templatePath.c_str(), 1, 0, 0);
                EXPECT_EQ(begun, !hostile.refused) << driver->GetLastError().GetText();
                if (begun) {
                    ASSERT_TRUE(driver->BeginField("single", "filled"));
                    ASSERT_TRUE(driver->EndField());
                    ASSERT_TRUE(driver->EndPage()) << driver->GetLastError().GetText();
                }
            }
            // With every page refused the document has none, and either result of End VESK is
            // accepted; with pages merged it must succeed.
            const bool finished = driver->EndVesk();
            EXPECT_TRUE(finished || hostile.refused) << driver->GetLastError().GetText();
        }
        if (hostile.refused)
            continue;
        Exception error;
        std::unique_ptr<CPDFDoc> doc = testsupport::SharedLib()->OpenDoc(output.c_str(), &error);
        ASSERT_TRUE(doc) << testsupport::ErrorText(error);
        for (int index = 0; index < 2; ++index) {
            CPDFArray* annots = doc->GetPage(index)->Get_Annots();
            ASSERT_TRUE(annots);
            // The copy keeps all 100000 places of Annots; the set below then shows that they name
            // a single object.
            EXPECT_EQ(annots->GetCount(), kRepeatedWidget);
            std::set<CPDFObjRef> named;
            for (int i = 0; i < annots->GetCount(); ++i) {
                CPDFObjRef reference;
                annots->GetRef(i, &reference);
                named.insert(reference);
            }
            EXPECT_EQ(named.size(), 1u);
        }
        testsupport::SharedLib()->CloseDoc(std::move(doc));
    }
}

TEST(CMyPDFDriver, MergesTemplatesWhoseAnnotationsAndFieldTreeDisagree)
{
    // Templates in object streams, each a shape of the annotation graph that rewriting tools
    // leave behind; every widget is named by Annots and reached from the field tree too.
    struct GraphCase
    {
        const char* fixture;
        // Annotations on each copied page.
        int annotations;
    };
    const GraphCase cases[] = {
        {"annots-lost-parent.pdf", 2},
        {"annots-foreign-kid.pdf", 3},
        {"annots-kids-are-annots.pdf", 2},
        {"annots-field-not-listed.pdf", 4},
        // Each place of Annots names the one copy: a widget three times, a note and popup twice.
        {"annots-repeated.pdf", 6},
        // Every annotation kind, with replies and popups that name each other in loops.
        {"annots-ghostscript.pdf", 18},
        {"annots-media.pdf", 17},
    };
    // Several copies, so that pages made after the first reading of the template are judged as
    // well.
    const int copies = 4;
    for (const GraphCase& graph : cases) {
        SCOPED_TRACE(graph.fixture);
        const std::string output = OutputPath(std::string("graph-") + graph.fixture);
        {
            Driver driver;
            ASSERT_TRUE(driver->BeginVesk(output.c_str(), nullptr, false, false));
            for (int page = 0; page < copies; ++page) {
                ASSERT_TRUE(driver->BeginPage(testsupport::Fixture(graph.fixture).c_str(), 1, 0, 0))
                    << driver->GetLastError().GetText();
                // Given to every fixture alike; a title that names no field is no error.
                ASSERT_TRUE(driver->BeginField("group", "filled"));
                ASSERT_TRUE(driver->EndField());
                ASSERT_TRUE(driver->EndPage()) << driver->GetLastError().GetText();
            }
            ASSERT_TRUE(driver->EndVesk()) << driver->GetLastError().GetText();
        }
        // Without qpdf this check alone falls away; the annotations are still counted below.
        if (testsupport::HasTool("qpdf")) {
            int status = -1;
            const std::string said = testsupport::RunCommand("qpdf --check '" + output + "' 2>&1", &status);
            EXPECT_EQ(status, 0) << said;
            EXPECT_EQ(said.find("WARNING"), std::string::npos) << said;
        }
        Exception error;
        std::unique_ptr<CPDFDoc> doc = testsupport::SharedLib()->OpenDoc(output.c_str(), &error);
        ASSERT_TRUE(doc) << testsupport::ErrorText(error);
        ASSERT_EQ(doc->GetPageCount(), copies);
        for (int index = 0; index < copies; ++index) {
            CPDFArray* annots = doc->GetPage(index)->Get_Annots();
            ASSERT_TRUE(annots);
            EXPECT_EQ(annots->GetCount(), graph.annotations) << "page " << index + 1;
            // Each entry must lead to an object: a reference to something that was not copied
            // would give null here.
            for (int i = 0; i < annots->GetCount(); ++i)
                EXPECT_TRUE(annots->GetObj(doc.get(), i)) << "page " << index + 1 << " annotation " << i;
        }
        testsupport::SharedLib()->CloseDoc(std::move(doc));
    }
}

// Actions that name annotations of their page and links that go by name lead every
// merged page to its own annotations and page, as page 1 of the template leads to its.
TEST(CMyPDFDriver, ActionsAndNamedLinksLeadToTheirOwnPagesCopies)
{
    // Reported as skipped rather than passed, because the judging below rests on the outside tool.
    if (!testsupport::HasTool("qpdf"))
        GTEST_SKIP() << "qpdf is missing";
    for (const char* fixture : {"merge-annot-actions.pdf", "merge-named-dests.pdf"}) {
        SCOPED_TRACE(fixture);
        const std::string output = OutputPath(std::string("targets-") + fixture);
        {
            Driver driver;
            ASSERT_TRUE(driver->BeginVesk(output.c_str(), nullptr, false, false));
            for (int page = 0; page < 3; ++page) {
                ASSERT_TRUE(driver->BeginPage(testsupport::Fixture(fixture).c_str(), 1, 0, 0))
                    << driver->GetLastError().GetText();
                ASSERT_TRUE(driver->EndPage()) << driver->GetLastError().GetText();
            }
            ASSERT_TRUE(driver->EndVesk()) << driver->GetLastError().GetText();
        }
        int status = -1;
        // The script is given both the template and the output, so it can compare where the
        // targets lead in each. It passes with exit status 0, and what it prints becomes the
        // failure message.
        const std::string said =
            testsupport::RunCommand(std::string(VESK_TEST_TOOLS_SOURCE) + "/linktargets.py '" +
                                        testsupport::Fixture(fixture) + "' '" + output + "' 2>&1",
                                    &status);
        EXPECT_EQ(status, 0) << said;
    }
}

// A merge carries what each template's form does for its fields to every page (see
// formjudge.py), and each template's document scripts once: a later template's script
// of the same name is numbered.
TEST(CMyPDFDriver, CarriesWhatEachTemplateFormDoesForItsFields)
{
    if (!testsupport::HaveTools({"qpdf", "mutool"}))
        GTEST_SKIP() << "qpdf or mutool is missing";
    const std::string output = OutputPath("form-level.pdf");
    {
        Driver driver;
        ASSERT_TRUE(driver->BeginVesk(output.c_str(), nullptr, false, false));
        // The order is part of the check: merge-form-level.pdf makes pages 1, 2 and 4, and the
        // script template comes after it on page 3 and again on page 5.
        for (const char* fixture : {"merge-form-level.pdf", "merge-form-level.pdf", "merge-doc-scripts.pdf",
                                    "merge-form-level.pdf", "merge-doc-scripts.pdf"}) {
            ASSERT_TRUE(driver->BeginPage(testsupport::Fixture(fixture).c_str(), 1, 0, 0))
                << driver->GetLastError().GetText();
            ASSERT_TRUE(driver->EndPage()) << driver->GetLastError().GetText();
        }
        ASSERT_TRUE(driver->EndVesk()) << driver->GetLastError().GetText();
    }
    int status = -1;
    std::string said = testsupport::RunCommand("qpdf --check '" + output + "' 2>&1", &status);
    // An ASSERT, because judging the form of a file whose structure is broken would say little.
    ASSERT_EQ(status, 0) << said;
    // "1,2,4" are the pages made from merge-form-level.pdf above, so a change in that order has to
    // be made here too. The names after init are the expected scripts: 'init (2)' is the second
    // template's, numbered because its name was taken.
    said = testsupport::RunCommand(std::string(VESK_TEST_TOOLS_SOURCE) + "/formjudge.py '" + output +
                                       "' 1,2,4 init 'init (2)' later 2>&1",
                                   &status);
    EXPECT_EQ(status, 0) << said;
    // grep -v takes out the progress lines and the note on ICC support, so whatever remains is a
    // complaint. The text is judged, not the exit status, which in a pipe is that of grep.
    said = testsupport::RunCommand("mutool draw -o /dev/null '" + output +
                                   "' 2>&1 | grep -v -e '^page ' -e 'ICC support'");
    EXPECT_EQ(said, "");
}

TEST(CMyPDFDriver, NamesAndPageActionsGiveEmptyDictionariesAndDropTheCallersScripts)
{
    const std::string output = OutputPath("names-aa.pdf");
    const std::string withActions = testsupport::Fixture("actions-pdfmark.pdf");
    {
        Driver driver;
        ASSERT_TRUE(driver->BeginVesk(output.c_str(), nullptr, false, false));
        // NAMES is given twice, yet the document must end up with one name dictionary and no
        // script of either pass.
        for (int pass = 0; pass < 2; ++pass) {
            ASSERT_TRUE(driver->BeginNames()) << driver->GetLastError().GetText();
            ASSERT_TRUE(driver->BeginNameTree("JavaScript"));
            for (const char* name : {"first", "second", "third"}) {
                // The script file does not exist, and the call must succeed all the same.
                ASSERT_TRUE(driver->BeginJSTreeItem(name, "/no/such/script.js"));
                driver->Characters("app.alert(1);", 13);
                EXPECT_TRUE(driver->EndJSTreeItem());
                EXPECT_TRUE(driver->GetCharacters().IsEmpty());
            }
            // The refused item leaves the name tree open: the two closing calls after it must
            // still succeed.
            EXPECT_FALSE(driver->BeginJSTreeItem("", nullptr)) << "NAME is required";
            EXPECT_TRUE(driver->EndNameTree());
            EXPECT_TRUE(driver->EndNames());
        }
        EXPECT_FALSE(driver->BeginAA()) << "AA belongs inside PAGE";
        ASSERT_TRUE(driver->BeginPage(withActions.c_str(), 1, 0, 0)) << driver->GetLastError().GetText();
        ASSERT_TRUE(driver->BeginAA()) << driver->GetLastError().GetText();
        // A refused action does not close AA either; the next one is accepted within it.
        EXPECT_FALSE(driver->BeginAAAction("O", "", nullptr)) << "SUBTYPE is required";
        ASSERT_TRUE(driver->BeginAAAction("O", "JavaScript", nullptr));
        driver->Characters("app.beep(0);", 12);
        EXPECT_TRUE(driver->EndAAAction());
        EXPECT_TRUE(driver->EndAA());
        EXPECT_TRUE(driver->EndPage()) << driver->GetLastError().GetText();
        EXPECT_TRUE(driver->EndVesk()) << driver->GetLastError().GetText();
    }
    FinishedFile file(output);
    CPDFDoc* doc = file.GetDoc();
    ASSERT_TRUE(doc);
    auto* catalog = dynamic_cast<CPDFCatalog*>(doc->GetTrailer()->Get_Root());
    ASSERT_TRUE(catalog);
    CPDFObjRef namesRef;
    // The third argument receives the reference through which the entry was reached, so a valid
    // one means that Names is an object of its own and not written in place.
    auto* names = dynamic_cast<CPDFDict*>(catalog->GetObj(doc, "Names", &namesRef));
    ASSERT_TRUE(names);
    EXPECT_TRUE(namesRef.IsValid()) << "the name dictionary is an indirect object";
    // None of the caller's scripts (their files are missing) reaches the document; the
    // template's own document script does, once.
    ASSERT_EQ(names->GetCount(), 1);
    auto* scripts = dynamic_cast<CPDFDict*>(names->GetObj(doc, "JavaScript"));
    auto* pairs = scripts ? dynamic_cast<CPDFArray*>(scripts->GetObj(doc, "Names")) : nullptr;
    ASSERT_TRUE(pairs);
    // A name tree lists name and value in turn, so two entries are one script: the template's
    // "init" at index 0 and its action at index 1.
    ASSERT_EQ(pairs->GetCount(), 2);
    auto* name = dynamic_cast<CPDFString*>(pairs->GetObj(doc, 0));
    EXPECT_TRUE(name && name->ToString() == "init");
    CPDFObjRef actionsRef;
    auto* actions = dynamic_cast<CPDFDict*>(doc->GetPage(0)->GetObj(doc, "AA", &actionsRef));
    ASSERT_TRUE(actions);
    EXPECT_TRUE(actionsRef.IsValid());
    EXPECT_EQ(actions->GetCount(), 0) << "the template page's actions are replaced";
}

// A damaged template read by rebuilding its cross-reference table is named once in
// the call log, whatever the rows; a sound one is not.
TEST(CMyPDFDriver, CallLogSaysOnceThatATemplateWasReadByRebuildingItsTable)
{
    // The names mislead: of the two, rebuild-form.pdf is the one that must be read without
    // rebuilding.
    for (const char* name : {"rebuild-crlf.pdf", "rebuild-form.pdf"}) {
        SCOPED_TRACE(name);
        const std::string templatePath = testsupport::Fixture(name);
        const std::string logPath = OutputPath(std::string("log-") + name + ".txt");
        // A line left in the log by an earlier run would otherwise be counted with this one's.
        std::remove(logPath.c_str());
        {
            // The scope ends driver and log before the file is read, so nothing written is still
            // on its way.
            CPDFLog log;
            ASSERT_TRUE(log.OpenFile(logPath.c_str()));
            std::unique_ptr<CMyPDFDriver> driver = CMyPDFDriver::Create(&log, nullptr);
            ASSERT_TRUE(driver->BeginVesk(OutputPath("rebuilt.pdf").c_str(), nullptr, false, false));
            for (int row = 0; row < 3; ++row) {
                ASSERT_TRUE(driver->BeginPage(templatePath.c_str(), 1, 0, 0));
                ASSERT_TRUE(driver->BeginField("name", "Zed"));
                ASSERT_TRUE(driver->EndField());
                ASSERT_TRUE(driver->EndPage()) << driver->GetLastError().GetText();
            }
            ASSERT_TRUE(driver->EndVesk());
        }
        const std::string said = testsupport::ReadFile(logPath);
        const std::string line = "SRC=" + templatePath +
                                 " is damaged: it was read by rebuilding its cross-reference table from its objects";
        const size_t first = said.find(line);
        if (std::string(name) == "rebuild-form.pdf") {
            // For the sound template the single word is searched, so a message worded differently
            // would be caught too.
            EXPECT_EQ(said.find("rebuilding"), std::string::npos) << said;
            continue;
        }
        ASSERT_NE(first, std::string::npos) << said;
        // The search goes on just past the first hit; three rows from the same template may not
        // add a second line.
        EXPECT_EQ(said.find(line, first + 1), std::string::npos) << said;
    }
}
