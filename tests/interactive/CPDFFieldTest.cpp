// Tests of typed annotations and form fields as read from templates: the
// factories, full names, option lookups, the yen conversion, the merge of a
// widget into its parent field, and hostile field trees.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "FormTestSupport.h"
#include "document/CPDFCatalog.h"
#include "document/CPDFResDict.h"
#include "interactive/CPDFAcroForm.h"
#include "interactive/CPDFAppearChar.h"
#include "interactive/CPDFBorderStyle.h"
#include "interactive/CPDFBtnField.h"
#include "interactive/CPDFChField.h"
#include "interactive/CPDFSigField.h"
#include "interactive/CPDFTxField.h"
#include "interactive/CPDFUnknownAnnot.h"
#include "interactive/InteractiveTyping.h"
#include "object/CPDFName.h"
#include "object/CPDFRect.h"
#include "object/CPDFString.h"

using formtest::OnePage;
using formtest::Template;

namespace {

// Gives the text as a std::string, whose comparison covers its whole length. Expected values with
// zero bytes inside, such as UTF-16 text, are therefore compared to their end.
std::string Bytes(const TempString& text)
{
    return text.ToString();
}

// Each case becomes object 4, the page's only annotation, and its parent dictionary becomes object
// 5. The expected name tells three outcomes apart: a typed field, another typed annotation, or a
// dictionary the factory left alone.
TEST(CPDFAnnotationFactory, TypesEachDictionaryByItsFieldTypeOrSubtype)
{
    struct Case
    {
        const char* dict;
        const char* parent; // object 5, the Parent of the annotation when not empty
        const char* typeName; // field type name, the annotation's subtype name, or "none" (left as read)
    };
    // A Btn without Ff is a check box, and Ff 131072 (1 << 17) on a Ch makes it a combo box. In
    // the sixth case the widget's own Tx wins over the parent's Btn. The last three are left as
    // plain dictionaries: one has no Rect, one has a Type other than Annot, and one has a string
    // as Page.
    const Case cases[] = {
        {"/Subtype /Widget /FT /Btn /Rect [0 0 1 1]", "", "Check Box"},
        {"/Subtype /Widget /FT /Ch /Ff 131072 /Rect [0 0 1 1]", "", "Combo Box"},
        {"/Subtype /Widget /FT /Tx /Rect [0 0 1 1]", "", "Text"},
        {"/Subtype /Widget /FT /Sig /Rect [0 0 1 1]", "", "Signature"},
        {"/Subtype /Widget /Parent 5 0 R /Rect [0 0 1 1]", "<< /FT /Tx >>", "Text"},
        {"/Subtype /Widget /FT /Tx /Parent 5 0 R /Rect [0 0 1 1]", "<< /FT /Btn >>", "Text"},
        // The nearest FT decides, and a string is no field type.
        {"/Subtype /Widget /FT (Tx) /Rect [0 0 1 1]", "", "Unknown"},
        {"/Subtype /Widget /Rect [0 0 1 1]", "", "Unknown"},
        {"/Subtype /Square /FT /Tx /Rect [0 0 1 1]", "", "Square"},
        {"/Type /Annot /Subtype /Text", "", "none"},
        {"/Type /Link /Subtype /Text /Rect [0 0 1 1]", "", "none"},
        {"/Subtype /Text /Rect [0 0 1 1] /Page (1)", "", "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dict);
        // Object 5 is written as null when the case has no parent, so the objects have the same
        // numbers in every case.
        Template t("factory.pdf", OnePage("4 0 R", {std::string("<< ") + c.dict + " >>", *c.parent ? c.parent : "null"}));
        ASSERT_NE(t.page, nullptr);
        CPDFObject* element = t.Element(0);
        ASSERT_NE(element, nullptr) << "the entries stay in the document";
        auto* field = dynamic_cast<CPDFField*>(element);
        auto* annotation = dynamic_cast<CPDFAnnotation*>(element);
        // The field cast is asked first. A widget would otherwise answer with its subtype name,
        // and the cases could not tell a Text field from a Signature.
        std::string got = field ? field->GetTypeName() : annotation ? annotation->GetSubtypeName() : "none";
        EXPECT_EQ(got, c.typeName);
        // The name "Unknown" comes from a typed element only, since an untyped one yields "none",
        // so the annotation can be used here without another check.
        if (got == "Unknown") {
            EXPECT_EQ(annotation->GetKind(), 0u);
        }
        // An entry the factory refused must still be a dictionary with its entries in it. An empty
        // one would mean that typing had taken them out and not put them back.
        if (!annotation) {
            EXPECT_FALSE(static_cast<CPDFDict*>(element)->IsEmpty());
        }
    }
}

// The widget checks the values that are converted or typed when they have the expected form. The
// square and the circle check that a value of the wrong form stays in the dictionary while the
// annotation itself is still typed.
TEST(CPDFAnnotationFactory, TypesTheSharedEntriesInPlace)
{
    // The objects are numbered from 4 in list order: 4 is the widget, 5 its Rect, 6 a null that
    // only fills the number, 7 the square and 8 the circle. Adding an object in between shifts the
    // references in the first argument.
    Template t("shared.pdf", OnePage("4 0 R 7 0 R 8 0 R", {
        "<< /Subtype /Widget /FT /Tx /Rect 5 0 R /T (name) /F 4.0 /BS << /Type /Border /W 2 >>"
        " /MK << /R 90.0 /CA (OK) /TP /NotANumber >> /M (D:20240101) /Contents (hello) >>",
        "[0 0 100 20]",
        "null",
        "<< /Subtype /Square /Rect [0 0 1 1 9] /BS << /Type /Other >> >>",
        "<< /Subtype /Circle /Rect [0 0 1 1] /BS << >> /AP << /N [1 2] >> >>",
    }));
    auto* widget = t.Annot<CPDFTxField>(0);
    ASSERT_NE(widget, nullptr);
    CPDFObjRef rectRef;
    // Typing an indirect value must not make it direct. The getter returns the rectangle and also
    // reports the reference it was reached through.
    ASSERT_NE(widget->Get_Rect(&rectRef), nullptr);
    EXPECT_EQ(rectRef, CPDFObjRef(5, 0)) << "an indirect Rect keeps its number";
    EXPECT_NE(dynamic_cast<CPDFText*>(widget->Get_T()), nullptr);
    // F is written as 4.0, a real number. Loading has to turn it into an integer, as it does with
    // the 90.0 of R below.
    EXPECT_TRUE(widget->Get_F()->IsA(CPDFObject::kInteger));
    EXPECT_NE(widget->Get_BS(), nullptr);
    EXPECT_NE(widget->Get_M(), nullptr);
    EXPECT_NE(dynamic_cast<CPDFText*>(widget->Get_Contents()), nullptr);
    CPDFAppearChar* look = widget->Get_MK();
    ASSERT_NE(look, nullptr);
    EXPECT_TRUE(look->Get_R()->IsA(CPDFObject::kInteger)) << "90.0 becomes the integer 90";
    EXPECT_NE(dynamic_cast<CPDFText*>(look->Get_CA()), nullptr);
    EXPECT_TRUE(look->Get_TP()->IsA(CPDFObject::kName)) << "a value of another type stays as read";

    auto* square = t.Annot(1);
    ASSERT_NE(square, nullptr);
    // A null getter here says that the value was not typed, not that the key is gone.
    EXPECT_EQ(square->Get_Rect(), nullptr) << "a Rect of five numbers stays an array";
    EXPECT_EQ(square->Get_BS(), nullptr) << "a BS of another Type stays a plain dictionary";
    auto* circle = t.Annot(2);
    ASSERT_NE(circle, nullptr);
    // This BS is empty and so has no Type. That is accepted, while the square's BS, whose Type
    // names something else, is not.
    EXPECT_NE(circle->Get_BS(), nullptr);
    EXPECT_EQ(circle->Get_AP(), nullptr) << "an AP whose N is an array is no appearance dictionary";
}

TEST(CPDFAnnotationFactory, AFailedLoadHandsTheEntriesBack)
{
    // An appearance state that resolves to nothing fails the appearance
    // dictionary, and with it the field.
    Template t("giveback.pdf", OnePage("4 0 R", {
        "<< /Subtype /Widget /FT /Tx /T (x) /Rect [0 0 1 1] /AP << /N << /On 99 0 R >> >> >>",
    }));
    ASSERT_NE(t.page, nullptr);
    // The element has to be the dictionary again, not a half-built field, and it must hold the
    // entries that the field had already taken before its load failed.
    auto* element = ObjectCast<CPDFDict>(t.Element(0), CPDFObject::kDictionary);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(dynamic_cast<CPDFAnnotation*>(element), nullptr);
    // T and FT belong to the field and AP is the entry that failed. Checking all three shows that
    // both the entries before the failure and its cause came back.
    EXPECT_TRUE(element->HasKey("FT"));
    EXPECT_TRUE(element->HasKey("T"));
    EXPECT_TRUE(element->HasKey("AP"));
}

TEST(CPDFAnnotationFactory, APageLoadThatFailsAfterAFieldFailedGivesTheWidgetsTypedEntriesBackToIt)
{
    // Widget 4 types its annotation entries (AP, BS, MK) into the new field, whose
    // load then fails on the Parent that cannot be read; the page's load fails later
    // on annotation 6 and gives every typed entry back, the widget's to its own
    // dictionary, which has them again since the freed field handed them over.
    const char* unreadable = "<< /Length 3 /Broken";
    // Object 4 is the widget, 5 its broken Parent, 6 the broken second annotation and 7 the empty
    // stream that both appearance states point to. Since 7 can be read, the appearance dictionary
    // loads, and the field gets as far as failing on its Parent.
    Template t("field-fails-then-page.pdf", OnePage("4 0 R 6 0 R", {
        "<< /Type /Annot /Subtype /Widget /FT /Btn /Parent 5 0 R /Rect [0 0 20 20] /AS /a"
        " /AP << /N << /Off 7 0 R /a 7 0 R >> >> /BS << /S /S /W 1 >> /MK << /CA (l) >> >>",
        unreadable,
        unreadable,
        "<< /Length 0 >>\nstream\n\nendstream",
    }));
    EXPECT_EQ(t.page, nullptr);
    // The document outlives the failed page load, so object 4 can be asked for again. It must come
    // back as a plain dictionary.
    auto* widget = ObjectCast<CPDFDict>(t.doc.GetObj(CPDFObjRef(4, 0)), CPDFObject::kDictionary);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(dynamic_cast<CPDFAnnotation*>(widget), nullptr);
    for (const char* key : {"AP", "BS", "MK"}) {
        CPDFObject* value = widget->GetObj(&t.doc, key);
        ASSERT_NE(value, nullptr) << key;
        // A value that kept its typed class after the failure would not count as raw. This check
        // therefore catches an entry that returned to the right key in the wrong state.
        EXPECT_TRUE(value->IsRaw()) << key << " is as read again";
    }
}

TEST(CPDFAnnotationFactory, APageLoadThatFailsReadsItsWidgetsAgainAndGivesAChangedOneItsEntriesBack)
{
    // The page's load types widget 4, which it read for itself, and widget 5, which was
    // read and changed in memory before; it fails on annotation 6. Widget 4 is read from
    // the file again, widget 5 gets back its entries as they stood, the change kept.
    const char* unreadable = "<< /Length 3 /Broken";
    std::string path = testsupport::WritePdf(formtest::TempPath("page-fails-late.pdf"), OnePage("4 0 R 5 0 R 6 0 R", {
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (read) /Rect [0 0 20 20] /MK << /CA (l) >> >>",
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (held) /Rect [0 30 20 50] /MK << /CA (l) >> >>",
        unreadable,
    }));
    CPDFDoc doc;
    ASSERT_TRUE(doc.Open("", nullptr, path.c_str()));
    // Object 5 is fetched before the page is loaded, so the load finds it in memory and changed.
    // Reading it from the file again would lose the change, which is why its entries must be
    // handed back instead.
    auto* changed = ObjectCast<CPDFDict>(doc.GetObj(CPDFObjRef(5, 0)), CPDFObject::kDictionary);
    ASSERT_NE(changed, nullptr);
    ASSERT_TRUE(changed->SetObj(&doc, "Changed", std::make_unique<CPDFInt>(7)));
    EXPECT_EQ(doc.GetPage(0), nullptr);
    for (int number : {4, 5}) {
        SCOPED_TRACE(number);
        auto* widget = ObjectCast<CPDFDict>(doc.GetObj(CPDFObjRef(number, 0)), CPDFObject::kDictionary);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(dynamic_cast<CPDFAnnotation*>(widget), nullptr);
        for (const char* key : {"T", "Rect", "MK"}) {
            CPDFObject* value = widget->GetObj(&doc, key);
            ASSERT_NE(value, nullptr) << key;
            EXPECT_TRUE(value->IsRaw()) << key << " is as read again";
        }
        // Changed is expected on 5 alone. If it were gone there, the widget would have been read
        // from the file again.
        EXPECT_EQ(widget->HasKey("Changed"), number == 5);
    }
}

// The name is put together from the root down to the widget, with a full stop between the parts.
// An ancestor without a T adds neither a part nor a full stop, while one with an empty T adds an
// empty part.
TEST(CPDFField, FullNamesJoinTheNamedAncestors)
{
    struct Case
    {
        std::vector<std::string> chain; // the widget's own dictionary first, then its ancestors
        // This is empty when some part has a character that the host text cannot carry. One such
        // part empties the whole name, as with the ellipsis and the emoji above x, while the UTF-8
        // form still gives every part.
        const char* fullName;           // in host text
        const char* text;               // in UTF-8
    };
    const Case cases[] = {
        {{"/T (c)", "/T (b)", "/T (a)"}, "a.b.c", "a.b.c"},
        {{"", "/T (b)", "/T (a)"}, "a.b", "a.b"},
        {{"/T (c)", "", "/T (a)"}, "a.c", "a.c"},
        {{"/T (c)", "/T <FEFF0062>", ""}, "b.c", "b.c"},
        {{"/T (solo)"}, "solo", "solo"},
        // A part without text still stands behind its full stop; a name that is no text is none.
        {{"/T ()", "/T (a)"}, "a.", "a."},
        {{"/T <FEFF>", "/T /n", "/T (a)"}, "a.n.", "a.n."},
        {{"/T 7", "/T (a)"}, "a", "a"},
        {{"/T <FEFF>"}, "", ""},
        // Bytes of other encodings, alone and in a tree: PDFDocEncoding, UTF-16 with a
        // character of two units, and half of one before a full stop.
        {{"/T <e9>"}, "", "\xC3\xA9"},
        {{"/T (x)", "/T <FEFFD83DDE00>", "/T <83>"}, "", "\xE2\x80\xA6.\xF0\x9F\x98\x80.x"},
        {{"/T (x)", "/T <FEFFD83D>"}, "", "\xEF\xBF\xBD.x"},
        // UTF-16 of printable ASCII reads as its bytes; a unit beyond it, a language mark
        // or a byte left over makes no other text of the rest.
        {{"/T <FEFF0063>", "/T <FEFF00610062>"}, "ab.c", "ab.c"},
        {{"/T <FEFF0041004200>"}, "AB", "AB"},
        {{"/T <FEFF001B6A61001B0041>"}, "A", "A"},
        {{"/T <FEFF00410100>"}, "", "A\xC4\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> objects;
        // Entry i becomes object 4 + i and points to 5 + i as its Parent. For c, b, a that gives 4
        // (c) below 5 (b) below 6 (a). Only the last one carries FT, so in a longer chain the
        // widget has to inherit its type.
        for (size_t i = 0; i < c.chain.size(); ++i) {
            std::string parent = i + 1 < c.chain.size() ? " /Parent " + std::to_string(5 + i) + " 0 R" : "";
            std::string widget = i == 0 ? " /Subtype /Widget /Rect [0 0 1 1]" : "";
            std::string type = i + 1 == c.chain.size() ? " /FT /Tx" : "";
            objects.push_back("<< " + c.chain[i] + parent + widget + type + " >>");
        }
        Template t("names.pdf", OnePage("4 0 R", objects));
        auto* field = t.Annot<CPDFField>(0);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->GetFullName(), c.fullName);
        EXPECT_EQ(field->GetFullText(), c.text);
        EXPECT_EQ(InteractiveTyping::FullFieldNameText(&t.doc, *field), c.text);
        // HasFullName has to agree with whether the full name is empty, and it must do so for the
        // names that have no host text too.
        EXPECT_EQ(InteractiveTyping::HasFullName(&t.doc, *field), !InteractiveTyping::FullFieldName(&t.doc, *field).empty());
    }
}

TEST(CPDFField, ParentChainsThatComeBackEnd)
{
    // 5's Parent is 6 and 6's is 5: no FT on the loop, then one with FT /Tx.
    for (const char* type : {"", "/FT /Tx"}) {
        SCOPED_TRACE(type);
        Template t("loop.pdf", OnePage("4 0 R", {
            "<< /Subtype /Widget /T (w) /Rect [0 0 1 1] /Parent 5 0 R >>",
            std::string("<< /T (p) /Parent 6 0 R ") + type + " >>",
            "<< /T (q) /Parent 5 0 R >>",
        }));
        ASSERT_NE(t.page, nullptr);
        auto* field = t.Annot<CPDFField>(0);
        // With no FT anywhere on the loop, the search for one has to stop and find nothing. The
        // widget is then no field, but the page has loaded all the same.
        if (!*type) {
            EXPECT_EQ(field, nullptr);
            continue;
        }
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->GetRootParent(), nullptr) << "a chain that comes back has no root";
        // A key that no node holds is the hard case for a loop, since no hit ends the walk early.
        EXPECT_EQ(field->FindInherited("Missing"), nullptr);
        // Only a name that is not empty is asked for. Which parts of a looping chain the name
        // contains is left open here.
        EXPECT_FALSE(field->GetFullName().empty());
    }
}

TEST(CPDFField, IsTypedBelowChainsOfAnyDepth)
{
    // A widget below a chain of nodes, FT on the topmost only: the depth costs nothing.
    for (int depth : {10, 400, 5000}) {
        SCOPED_TRACE(depth);
        std::vector<std::string> objects = {"<< /Subtype /Widget /T (w) /Rect [0 0 1 1] /Parent 5 0 R >>"};
        // Node i is object 5 + i and its parent is 6 + i. With a depth of 10 the nodes are objects
        // 5 to 14, and only 14 has FT in place of a Parent. A fixed limit on the depth of the
        // search would leave the widget at 5000 untyped.
        for (int i = 0; i < depth; ++i) {
            std::string parent = i + 1 < depth ? " /Parent " + std::to_string(6 + i) + " 0 R" : " /FT /Tx";
            objects.push_back("<< /T (n" + std::to_string(i) + ")" + parent + " >>");
        }
        Template t("deep.pdf", OnePage("4 0 R", objects));
        ASSERT_NE(t.page, nullptr);
        auto* field = t.Annot<CPDFField>(0);
        ASSERT_NE(field, nullptr);
        // The widget has no FT of its own, so a value here was found at the far end of the chain.
        EXPECT_NE(field->Get_FT(), nullptr);
        auto* element = ObjectCast<CPDFDict>(t.Element(0), CPDFObject::kDictionary);
        ASSERT_NE(element, nullptr);
        EXPECT_TRUE(element->HasKey("Parent"));
    }
}

TEST(CPDFField, FindInheritedStartsAtTheParent)
{
    // Object 4 is a field without a parent, 5 a filler, 6 a widget with neither FT nor T, and 7
    // its parent, which holds all the field entries.
    Template t("inherited.pdf", OnePage("4 0 R 6 0 R", {
        "<< /Subtype /Widget /FT /Tx /T (own) /Rect [0 0 1 1] >>",
        "null",
        "<< /Subtype /Widget /Rect [0 0 1 1] /Parent 7 0 R >>",
        "<< /FT /Tx /T (top) /DA (/Helv 9 Tf 0 g) /MaxLen 10 >>",
    }));
    auto* own = t.Annot<CPDFField>(0);
    ASSERT_NE(own, nullptr);
    // The field has a T, but FindInherited passes over the field's own entries and there is no
    // parent to ask. The getter on the next line does see the field's own T.
    EXPECT_EQ(own->FindInherited("T"), nullptr);
    EXPECT_NE(own->Get_T(), nullptr);
    auto* kid = t.Annot<CPDFTxField>(1);
    ASSERT_NE(kid, nullptr);
    CPDFDict* holder = nullptr;
    // The last argument receives the dictionary in which the key was found, so a caller can tell
    // which ancestor supplied the value.
    EXPECT_NE(kid->FindInherited("DA", nullptr, &holder), nullptr);
    EXPECT_EQ(holder, kid->Get_Parent());
    ASSERT_NE(kid->Get_MaxLen(), nullptr);
    EXPECT_TRUE(kid->Get_MaxLen()->IsA(CPDFObject::kInteger)) << "the parent node's entries are typed too";
}

// For a button a match gives the state name, not the text that was matched. A plain string option
// gives its index as the name, so (B) in second place gives "1". A pair is matched by its first
// text and gives its second, so x in [(x) (Ex)] gives "Ex".
TEST(CPDFBtnField, FindOptionGivesTheStateName)
{
    struct Case
    {
        const char* opt;
        const char* value;
        long index;
        const char* state; // the receiver after the call (it starts as "before")
    };
    // On a miss the result is -1 and the receiver keeps "before". Options in UTF-16 are compared
    // as text. In the last case the units are 0041 and 0141, whose low bytes alone would read as
    // AA, and that must not match.
    const Case cases[] = {
        {"[(A) (B) (C)]", "B", 1, "1"},
        {"[(A) (B) (C)]", "D", -1, "before"},
        {"[[(x) (Ex)]]", "x", 0, "Ex"},
        {"[(A) [(B) (Bee)]]", "Bee", -1, "before"},
        {"[<FEFF0041> (B)]", "A", 0, "0"},
        {"[[<FEFF0078> <FEFF00450078>]]", "x", 0, "Ex"},
        {"[<FEFF0041004200>]", "AB", 0, "0"},
        {"[<FEFF001B6A61001B0041>]", "A", 0, "0"},
        {"[<FEFF00410141>]", "AA", -1, "before"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.opt) + " " + c.value);
        // Opt stands on the parent, so each case also checks that the option list is inherited.
        Template t("btnopt.pdf", OnePage("4 0 R", {
            "<< /Subtype /Widget /T (b) /Rect [0 0 1 1] /Parent 5 0 R >>",
            std::string("<< /FT /Btn /Opt ") + c.opt + " >>",
        }));
        auto* button = t.Annot<CPDFBtnField>(0);
        ASSERT_NE(button, nullptr);
        CPDFName state("before");
        EXPECT_EQ(button->FindOption(CPDFName(c.value), &state), c.index);
        EXPECT_EQ(state.ToString(), c.state);
    }
}

// A choice field matches the first text of a pair, as a button does, but hands back that same
// first text. Looking for O finds [(O) (Osaka)] at index 1 and gives "O", while the second text,
// Osaka, is not searched.
TEST(CPDFChField, FindOptionGivesTheExportValue)
{
    struct Case
    {
        const char* opt;
        const char* value;
        long index;
        std::string option;
    };
    // The option comes back in the bytes it has in the file. AB matches the UTF-16 option, and the
    // receiver gets all six bytes, byte order mark included. The length of 6 is needed because of
    // the zero bytes, and the literal is split so that \x00 does not take in the A after it.
    const Case cases[] = {
        {"[(Tokyo) (Osaka)]", "Osaka", 1, "Osaka"},
        {"[[(T) (Tokyo)] [(O) (Osaka)]]", "O", 1, "O"},
        {"[[(T) (Tokyo)] [(O) (Osaka)]]", "Osaka", -1, "before"},
        {"[<FEFF00410042>]", "AB", 0, std::string("\xFE\xFF\x00" "A\x00" "B", 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.opt) + " " + c.value);
        Template t("chopt.pdf", OnePage("4 0 R", {
            std::string("<< /Subtype /Widget /FT /Ch /T (c) /Rect [0 0 1 1] /Opt ") + c.opt + " >>",
        }));
        auto* choice = t.Annot<CPDFChField>(0);
        ASSERT_NE(choice, nullptr);
        std::unique_ptr<CPDFString> value = CPDFString::CreateFromText(c.value);
        // The receiver starts with a text that is in no option list, so a miss that still wrote to
        // it would show.
        std::unique_ptr<CPDFString> option = CPDFString::CreateFromText("before");
        EXPECT_EQ(choice->FindOption(*value, option.get()), c.index);
        EXPECT_EQ(Bytes(*option), c.option);
    }
}

TEST(CPDFTxField, ConvertYenTurnsBackslashesIntoYenSigns)
{
    struct Case
    {
        std::string before;
        std::string after;
    };
    // In UTF-16 the unit 005C becomes 00A5; in other text the byte 5C becomes A5. After 83 the 5C
    // is the second byte of a two-byte character and stays. After 81 the byte 20 cannot be a
    // second byte, so the 5C behind it stands alone and is converted. F0 does not count as a first
    // byte. A zero byte ends the conversion, so the last 5C stays.
    const Case cases[] = {
        {std::string("\xFE\xFF\x00\x5C\x00\x41", 6), std::string("\xFE\xFF\x00\xA5\x00\x41", 6)},
        {"\x5C" "A", "\xA5" "A"},
        {"\x83\x5C", "\x83\x5C"},
        {"\x81\x20\x5C", "\x81\x20\xA5"},
        {"\xF0\x5C", "\xF0\xA5"},
        {"", ""},
        {std::string("\x5C\0\x5C", 3), std::string("\xA5\0\x5C", 3)},
    };
    for (const Case& c : cases) {
        CPDFText text;
        // The length is passed along because some texts have zero bytes inside; a length measured
        // up to the first zero would cut them short.
        text.Assign(c.before.data(), static_cast<long>(c.before.size()));
        CPDFTxField::ConvertYen(text);
        EXPECT_EQ(Bytes(text), c.after);
    }
}

// The entries of a field dictionary but those of every widget.
std::string KeysOf(const CPDFDict& dict)
{
    // The keys come out in the order of GetEntries and are not sorted here. The expected lists
    // below depend on that order, which is by byte value: FT stands before Ff because capital
    // letters come first.
    std::string keys;
    for (const auto& entry : dict.GetEntries()) {
        std::string key = entry.first.ToString();
        if (key != "Subtype" && key != "Rect" && key != "Parent" && key != "Kids")
            keys += (keys.empty() ? "" : " ") + key;
    }
    return keys;
}

// A merge is refused, with both dictionaries left as they were, when T or FT differ. Otherwise
// each field-wide entry that the parent lacks moves up, one that equals the parent's is dropped
// from the widget, and one that differs stays on the widget without stopping the merge.
TEST(CPDFField, MergeIntoParentMovesTheFieldWideEntriesThatAgree)
{
    struct Case
    {
        const char* widget;
        const char* parent;
        bool merged;
        const char* after; // widget keys | parent keys
    };
    // In the first case Ff, DA and Q move up and the equal FT and T go, so the widget has none
    // left. In the second, Ff 1 stays against the parent's Ff 2. A widget without T may still
    // merge. DR, or a signature's V, stays when both sides hold a dictionary, even if both are
    // empty. An array V stays against a string, but moves when the parent has no V.
    const Case cases[] = {
        {"/FT /Tx /T (x) /Ff 1 /DA (d) /Q 1", "/FT /Tx /T (x)", true, "|DA FT Ff Q T"},
        {"/FT /Tx /T (x) /Ff 1 /DR << >>", "/FT /Tx /T (x) /Ff 2 /DR << >>", true, "DR Ff|DR FT Ff T"},
        {"/FT /Tx /T (x) /V (abc) /MaxLen 3", "/FT /Tx /T (x) /V (abc)", true, "|FT MaxLen T V"},
        {"/FT /Tx /T (x) /V (abc)", "/FT /Tx /T (x) /V (xyz)", true, "V|FT T V"},
        {"/FT /Tx /T (x)", "/FT /Tx /T (y)", false, "FT T|FT T"},
        {"/FT /Tx /Ff 1 /DA (d)", "/FT /Tx /T (x)", true, "|DA FT Ff T"},
        {"/FT /Tx /DA (d)", "/FT /Ch /T (x)", false, "DA FT|FT T"},
        {"/FT /Tx /T (x)", "/FT /Ch /T (x)", false, "FT T|FT T"},
        {"/FT /Btn /T (x) /V /On /Opt [(a)]", "/FT /Btn /T (x) /V /Off", true, "V|FT Opt T V"},
        {"/FT /Btn /T (x) /V /On /DV /On", "/FT /Btn /T (x)", true, "|DV FT T V"},
        {"/FT /Ch /T (x) /V [(a) (b)] /TI 2", "/FT /Ch /T (x) /V (a)", true, "V|FT T TI V"},
        {"/FT /Ch /T (x) /V [(a) (b)]", "/FT /Ch /T (x)", true, "|FT T V"},
        {"/FT /Sig /T (x) /V << >>", "/FT /Sig /T (x) /V << >>", true, "V|FT T V"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.widget);
        Template t("merge.pdf", OnePage("4 0 R", {
            std::string("<< /Subtype /Widget /Rect [0 0 1 1] /Parent 5 0 R ") + c.widget + " >>",
            std::string("<< ") + c.parent + " /Kids [4 0 R] >>",
        }));
        auto* widget = t.Annot<CPDFField>(0);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->MergeIntoParent(), c.merged);
        // The keys are compared after a refused merge too, which catches a merge that moves
        // something before it finds the conflict.
        EXPECT_EQ(KeysOf(*widget) + "|" + KeysOf(*widget->Get_Parent()), c.after) << "widget|parent";
    }
}

// The copy has no parent to inherit from, so every value that was effective on the widget has to
// be on the copy itself, and the names of the tree have to be joined into one T.
TEST(CPDFField, DuplicateMakesAFlatWidgetOfTheEffectiveValues)
{
    // Object 4 is the widget, 5 its parent with most of the field entries, 6 the resources and 7
    // the font. The field and the form both point to 6 as their DR, which the checks at the end
    // build on.
    std::vector<std::string> objects = OnePage("4 0 R", {
        "<< /Subtype /Widget /T (c) /Parent 5 0 R /Rect [0 0 1 1] /MK << /CA (ok) >> >>",
        "<< /T (a) /FT /Ch /Ff 131072 /Opt [(x) (y)] /TI 1 /DA (/Helv 9 Tf 0 g) /Q 2 /DR 6 0 R /Kids [4 0 R] >>",
        "<< /Font << /F9 7 0 R >> >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>",
    }, "/AcroForm << /Fields [5 0 R] /DR 6 0 R >>");
    Template t("duplicate.pdf", objects);
    auto* field = t.Annot<CPDFChField>(0);
    ASSERT_NE(field, nullptr);

    // This document was neither created nor opened, so it has no catalog.
    CPDFDoc empty;
    EXPECT_EQ(field->Duplicate(&empty, &t.doc), nullptr) << "a document without a catalog takes no field";

    CPDFDoc target;
    ASSERT_TRUE(target.Create(testsupport::SharedLib(), 1, 7));
    std::unique_ptr<CPDFObject> copy = field->Duplicate(&target, &t.doc);
    auto* widget = dynamic_cast<CPDFChField*>(copy.get());
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->GetOwner(), &target);
    // The copy has no Parent, so the whole "a.c" has to come from its own T.
    EXPECT_EQ(widget->GetFullName(), "a.c");
    for (const char* key : {"FT", "Ff", "Opt", "TI", "DA", "Q", "MK", "Rect"})
        EXPECT_TRUE(widget->HasKey(key)) << key;
    EXPECT_FALSE(widget->HasKey("Parent"));
    EXPECT_FALSE(widget->HasKey("Kids"));
    CPDFObjRef formResources;
    auto* catalog = TypedCast<CPDFCatalog>(target.GetTrailer()->Get_Root());
    ASSERT_NE(catalog->Get_AcroForm(), nullptr) << "the copy of a field with DR makes the form";
    // The getter gives the reference of the form's DR, not only its dictionary. Equal references
    // show that the form and the copy share one object, where equal contents could also mean two
    // copies.
    catalog->Get_AcroForm()->Get_DR(&formResources);
    CPDFAtom* resources = widget->GetAtom("DR");
    ASSERT_TRUE(resources && resources->IsRef());
    EXPECT_EQ(*static_cast<CPDFObjRef*>(resources), formResources) << "both indirect: the form's DR is shared";
}

// A clone given a page names it under P as it copies the entries: it is the clone that is
// given P afterwards, in text, class and flags, whether P goes before every key, between
// them, after them, in place of the P the field holds, or into a field of no other key.
TEST(CPDFField, CloneWithinAPageIsTheCloneGivenThePageAfterwards)
{
    struct Case
    {
        const char* widget;
        std::vector<const char*> dropped; // keys taken out of the typed widget before its clone
    };
    // The keys left in the third case (DA, FT, MaxLen) all sort before P, and those in the fourth
    // (Q, Rect, Subtype, T) all sort after it. The first case has keys on both sides, the second
    // already holds a P that has to be replaced, and the last has no key left.
    const Case cases[] = {
        {"<< /Subtype /Widget /FT /Tx /T (a) /Rect [0 0 1.5 1] /F 4 /DA (/F1 9 Tf 0 g) /MK << /BG [1 0.5 0]"
         " /BC [0 0 1] >> /BS << /W 2 /S /D >> /AP << /N 5 0 R >> /DV () /MaxLen 9 >>",
         {}},
        {"<< /Subtype /Widget /FT /Tx /T (b) /Rect [0 0 1 1] /P 3 0 R /Ff 4096 /Parent 6 0 R >>", {}},
        {"<< /Subtype /Widget /FT /Tx /T (c) /Rect [0 0 1 1] /DA (x) /MaxLen 5 >>", {"Rect", "Subtype", "T"}},
        {"<< /Subtype /Widget /FT /Tx /T (d) /Rect [0 0 1 1] /Q 1 >>", {"FT"}},
        {"<< /Subtype /Widget /FT /Tx /T (e) /Rect [0 0 1 1] >>", {"FT", "Rect", "Subtype", "T"}},
    };
    // The clone only has to name the page by reference. The number 41 belongs to none of the
    // objects listed in this test.
    const CPDFObjRef page(41, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.widget);
        Template t("clone-page.pdf", OnePage("4 0 R", {c.widget,
                                                       "<< /Length 0 /Subtype /Form /BBox [0 0 1 1] >>\nstream\n\nendstream",
                                                       "<< /FT /Tx /T (parent) /Kids [4 0 R] >>"}));
        auto* widget = t.Annot<CPDFTxField>(0);
        ASSERT_NE(widget, nullptr);
        // The keys are taken out after loading, since a dictionary without Subtype or FT would not
        // have been typed as a text field in the first place. A null result would mean that the
        // case names a key the widget never had.
        for (const char* key : c.dropped)
            ASSERT_NE(widget->TakeAtom(key), nullptr) << key;
        std::unique_ptr<CPDFField> given = widget->CloneWithin(&t.doc, page);
        std::unique_ptr<CPDFField> after = widget->CloneWithin(&t.doc);
        ASSERT_TRUE(given && after);
        ASSERT_TRUE(after->SetRef("P", page));
        // Equal text alone would not show a wrong class, owner, entry count or flag, so those are
        // compared separately below.
        EXPECT_EQ(testsupport::Written(*given), testsupport::Written(*after));
        EXPECT_NE(dynamic_cast<CPDFTxField*>(given.get()), nullptr);
        EXPECT_EQ(given->GetOwner(), &t.doc);
        EXPECT_EQ(given->GetCount(), after->GetCount());
        EXPECT_EQ(given->IsCopyable(), after->IsCopyable());
        EXPECT_EQ(given->IsReleasable(), after->IsReleasable());
        EXPECT_EQ(given->IsLinearizable(), after->IsLinearizable());
        CPDFAtom* named = given->GetAtom("P");
        ASSERT_TRUE(named && named->IsRef());
        EXPECT_EQ(*static_cast<CPDFObjRef*>(named), page);
        // A default-made reference stands for no page. It must give the same clone as leaving the
        // argument out, and not a P that points nowhere.
        EXPECT_EQ(testsupport::Written(*widget->CloneWithin(&t.doc, CPDFObjRef())),
                  testsupport::Written(*widget->CloneWithin(&t.doc)))
            << "no page, no P added";
    }
}

// A clone's direct values are copies of their own class and state: the typed border
// style, colours, looks and rectangle stay typed, owned by the document, flagged as the
// prototype's values are, and written the same; none is the prototype's own object.
TEST(CPDFField, CloneWithinCopiesEachTypedValueAsItsOwnClass)
{
    Template t("clone-typed.pdf",
               OnePage("4 0 R", {"<< /Subtype /Widget /FT /Tx /T (a) /Rect [0 0 1.5 1] /MK << /BG [1 0.5 0] /BC [0 0 1]"
                                 " /CA (x) >> /BS << /W 2 /S /D /D [3 1] >> /AP << /N 5 0 R >> /DA (/F1 9 Tf 0 g) >>",
                                 "<< /Length 0 /Subtype /Form /BBox [0 0 1 1] >>\nstream\n\nendstream",
                                 "<< /FT /Tx /T (parent) /Kids [4 0 R] >>"}));
    auto* widget = t.Annot<CPDFTxField>(0);
    ASSERT_NE(widget, nullptr);
    // The prototype's values have to be typed before the clone is made. If they were plain
    // dictionaries and arrays, the comparison of classes below would hold without proving
    // anything.
    ASSERT_NE(dynamic_cast<CPDFAppearChar*>(widget->GetObj(&t.doc, "MK")), nullptr);
    ASSERT_NE(dynamic_cast<CPDFBorderStyle*>(widget->GetObj(&t.doc, "BS")), nullptr);
    ASSERT_NE(dynamic_cast<CPDFRect*>(widget->GetObj(&t.doc, "Rect")), nullptr);
    std::unique_ptr<CPDFField> clone = widget->CloneWithin(&t.doc, CPDFObjRef(41, 0));
    ASSERT_NE(clone, nullptr);
    // Each of these values is written directly in the widget. An indirect one would resolve to the
    // same object for both, and the check for two distinct objects would fail.
    for (const char* key : {"MK", "BS", "AP", "Rect", "DA", "T", "FT"}) {
        SCOPED_TRACE(key);
        CPDFObject* original = widget->GetObj(&t.doc, key);
        CPDFObject* copied = clone->GetObj(&t.doc, key);
        ASSERT_TRUE(original && copied);
        EXPECT_NE(original, copied);
        // The comparison is of the exact dynamic class, so a copy sliced down to a base class
        // fails even if it is written the same.
        EXPECT_EQ(typeid(*copied), typeid(*original));
        EXPECT_EQ(copied->IsCopyable(), original->IsCopyable());
        EXPECT_EQ(copied->IsReleasable(), original->IsReleasable());
        EXPECT_EQ(copied->IsLinearizable(), original->IsLinearizable());
        EXPECT_EQ(testsupport::Written(*copied), testsupport::Written(*original));
        // Only the structured values have an owner to check; names, strings and the rectangle are
        // passed over.
        if (auto* structure = dynamic_cast<CPDFTypedStruct*>(copied)) {
            EXPECT_EQ(structure->GetOwner(), &t.doc);
        }
    }
}

// Resources are merged by name within each category: a name the form lacks is added, one it
// already has is kept, and a category it lacks comes over whole.
TEST(CPDFField, ThePageCopyAddsTheTemplatesDefaultResourcesToTheForms)
{
    // F9 and Helv both point to the same Courier font. The BaseFont found under Helv in the target
    // therefore tells whose entry won: Courier would mean that the template had replaced the
    // form's own.
    std::vector<std::string> objects = OnePage("4 0 R", {
        "<< /Subtype /Widget /FT /Tx /T (t) /Rect [0 0 1 1] >>",
        "<< /Font << /F9 6 0 R /Helv 6 0 R >> /ColorSpace << /CS0 /DeviceRGB >> >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>",
    }, "/AcroForm << /Fields [4 0 R] /DR 5 0 R >>");
    std::string path = testsupport::WritePdf(formtest::TempPath("default-resources.pdf"), objects);
    CPDFDoc target;
    ASSERT_TRUE(target.Create(testsupport::SharedLib(), 1, 7));
    CPDFDoc source;
    ASSERT_TRUE(source.Open("", nullptr, path.c_str()));
    ASSERT_TRUE(target.MergePage(&source, 0)) << testsupport::ErrorText(target.GetError());
    auto* catalog = TypedCast<CPDFCatalog>(target.GetTrailer()->Get_Root());
    // The target was created empty and given no field directly, so the form and its resources are
    // looked up only after the merge.
    CPDFResDict* resources = catalog->Get_AcroForm()->Get_DR();
    ASSERT_NE(resources, nullptr);
    auto* fonts = ObjectCast<CPDFDict>(resources->GetObj(&target, "Font"), CPDFObject::kDictionary);
    ASSERT_NE(fonts, nullptr);
    EXPECT_TRUE(fonts->HasKey("F9"));
    auto* helv = ObjectCast<CPDFDict>(fonts->GetObj(&target, "Helv"), CPDFObject::kDictionary);
    ASSERT_NE(helv, nullptr);
    auto* base = ObjectCast<CPDFName>(helv->GetObj(&target, "BaseFont"), CPDFObject::kName);
    ASSERT_NE(base, nullptr);
    EXPECT_TRUE(base->Is("Helvetica")) << "the form's own Helv stays";
    EXPECT_TRUE(resources->HasKey("ColorSpace")) << "a category the form lacks is copied";
}

} // namespace
