// Tests of the interactive form: a new form's default resources, a loaded
// form's typing, and the field tree that AddField builds from copied widgets.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "FormTestSupport.h"
#include "document/CPDFCatalog.h"
#include "document/CPDFResDict.h"
#include "interactive/CPDFAcroForm.h"
#include "interactive/CPDFBtnField.h"
#include "interactive/CPDFTxField.h"
#include "object/CPDFName.h"
#include "object/CPDFString.h"

using formtest::OnePage;
using formtest::Template;

namespace {

// Dereferences the root without a check, so the document must already be created or opened and its
// root typed as a catalog.
CPDFCatalog& CatalogOf(CPDFDoc& doc)
{
    return *TypedCast<CPDFCatalog>(doc.GetTrailer()->Get_Root());
}

// Looks at the entry itself and not at the object it leads to, so tests can compare object
// numbers. An absent key and a direct value both give a default reference, so two missing entries
// would compare equal.
CPDFObjRef RefUnder(const CPDFDict& dict, const char* key)
{
    CPDFAtom* atom = dict.GetAtom(key);
    return atom && atom->IsRef() ? *static_cast<CPDFObjRef*>(atom) : CPDFObjRef();
}

TEST(CPDFAcroForm, ANewFormHasTheDefaultFontsAndAppearance)
{
    CPDFDoc doc;
    ASSERT_TRUE(doc.Create(testsupport::SharedLib(), 1, 7));
    CPDFAcroForm* form = CPDFAcroForm::GetOrCreate(&doc, CatalogOf(doc));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(CPDFAcroForm::GetOrCreate(&doc, CatalogOf(doc)), form) << "made once";
    CPDFObjRef formRef;
    // Asks the catalog itself, so the form must be entered there as an indirect object and not
    // merely be returned by GetOrCreate.
    ASSERT_EQ(CatalogOf(doc).Get_AcroForm(&formRef), form);
    EXPECT_TRUE(formRef.IsValid());
    ASSERT_NE(form->Get_Fields(), nullptr);
    EXPECT_EQ(form->Get_Fields()->GetCount(), 0);
    auto* da = ObjectCast<CPDFString>(form->Get_DA(), CPDFObject::kString);
    ASSERT_NE(da, nullptr);
    // In a default appearance a Tf size of 0 asks the viewer to fit the text, and 0 g is black.
    // Helv must be a key of the Font resources, which the loop below checks.
    EXPECT_EQ(da->ToString(), "/Helv 0 Tf 0 g ");

    CPDFObjRef drRef;
    CPDFResDict* resources = form->Get_DR(&drRef);
    ASSERT_NE(resources, nullptr);
    EXPECT_TRUE(drRef.IsValid());
    EXPECT_FALSE(resources->IsReleasable());
    auto* fonts = ObjectCast<CPDFDict>(resources->GetObj(&doc, "Font"), CPDFObject::kDictionary);
    auto* encodings = ObjectCast<CPDFDict>(resources->GetObj(&doc, "Encoding"), CPDFObject::kDictionary);
    ASSERT_NE(fonts, nullptr);
    ASSERT_NE(encodings, nullptr);
    // Kept as a reference so that the font's Encoding can be compared with it by object number.
    // The null check on the object it leads to keeps a default reference from passing unnoticed.
    CPDFObjRef encodingRef = RefUnder(*encodings, "PDFDocEncoding");
    auto* encoding = ObjectCast<CPDFDict>(doc.GetObj(encodingRef), CPDFObject::kDictionary);
    ASSERT_NE(encoding, nullptr);
    auto* differences = ObjectCast<CPDFArray>(encoding->GetObj(&doc, "Differences"), CPDFObject::kArray);
    ASSERT_NE(differences, nullptr);
    // Counts array elements, and a Differences array mixes character codes with glyph names, so
    // this is not the number of glyphs.
    EXPECT_EQ(differences->GetCount(), 140);
    // Each pair is the resource key and the expected BaseFont. Helv refers to the PDFDocEncoding
    // object, while ZaDb must have no Encoding, since ZapfDingbats is a symbol font with its own
    // built-in one.
    for (const auto& [name, baseFont] : {std::pair{"Helv", "Helvetica"}, std::pair{"ZaDb", "ZapfDingbats"}}) {
        SCOPED_TRACE(name);
        auto* font = ObjectCast<CPDFDict>(fonts->GetObj(&doc, name), CPDFObject::kDictionary);
        ASSERT_NE(font, nullptr);
        EXPECT_FALSE(font->IsReleasable());
        auto* base = ObjectCast<CPDFName>(font->GetObj(&doc, "BaseFont"), CPDFObject::kName);
        ASSERT_NE(base, nullptr);
        EXPECT_TRUE(base->Is(baseFont));
        // The conversion to std::string makes this compare characters. With two plain char
        // pointers, == would compare addresses.
        if (std::string(name) == "Helv")
            EXPECT_EQ(RefUnder(*font, "Encoding"), encodingRef) << "one shared encoding object";
        else
            EXPECT_FALSE(font->HasKey("Encoding"));
    }
}

TEST(CPDFAcroForm, LoadTypesSigFlagsAndHoldsTheResourcesBack)
{
    // The two listed bodies become objects 4 and 5, which is why DR says 4 0 R and its Font entry
    // says 5 0 R. A body inserted before them shifts both numbers.
    Template t("loadform.pdf", OnePage("", {
        "<< /Font << /Helv 5 0 R >> >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    }, "/AcroForm << /Fields [] /SigFlags 3.0 /DR 4 0 R >>"));
    ASSERT_NE(t.page, nullptr);
    CPDFAcroForm* form = CatalogOf(t.doc).Get_AcroForm();
    ASSERT_NE(form, nullptr);
    ASSERT_NE(form->Get_SigFlags(), nullptr);
    // The file writes 3.0, a real number, and loading the form has to turn it into an integer
    // object.
    EXPECT_TRUE(form->Get_SigFlags()->IsA(CPDFObject::kInteger));
    CPDFObjRef drRef;
    ASSERT_NE(form->Get_DR(&drRef), nullptr);
    EXPECT_EQ(drRef, CPDFObjRef(4, 0));
    EXPECT_FALSE(form->Get_DR()->IsReleasable());
    // The hold reaches past the resource dictionary to the font it names: object 5 is fetched by
    // its number, not through the form.
    EXPECT_FALSE(t.doc.GetObj(CPDFObjRef(5, 0))->IsReleasable());

    Template noFields("nofields.pdf", OnePage("", {}, "/AcroForm << /DA (x) >>"));
    // The file must still open and give its page, so that the null form below comes from the
    // missing Fields and not from a failed load.
    ASSERT_NE(noFields.page, nullptr);
    EXPECT_EQ(CatalogOf(noFields.doc).Get_AcroForm(), nullptr) << "no Fields array, no form";
}

// The tree below Fields: T, ":FT" for a node with FT, "@" for a widget,
// kids in parentheses.
std::string Describe(CPDFDoc& doc, CPDFDict& node)
{
    // The cast succeeds only for a typed field. The nodes AddField makes for name parts and for
    // shared names are plain dictionaries and get no sign.
    std::string text = TypedCast<CPDFField>(&node) ? "@" : "";
    // A missing T or FT adds nothing. Widgets that share a name therefore show as a bare "@",
    // because their T and FT stand on the parent: two widgets x give "x:Tx(@,@)".
    if (auto* t = ObjectCast<CPDFString>(node.GetObj(&doc, "T"), CPDFObject::kString | CPDFObject::kText))
        text += t->ToString();
    if (auto* type = ObjectCast<CPDFName>(node.GetObj(&doc, "FT"), CPDFObject::kName))
        text += ":" + type->ToString();
    // A node without Kids gets no parentheses, while an empty Kids array would show as "()", so
    // the two cases stay distinct in the text.
    if (auto* kids = ObjectCast<CPDFArray>(node.GetObj(&doc, "Kids"), CPDFObject::kArray)) {
        text += "(";
        for (int i = 0; i < kids->GetCount(); ++i) {
            auto* kid = ObjectCast<CPDFDict>(kids->GetObj(&doc, i), CPDFObject::kDictionary);
            // The recursion relies on Kids forming a finite tree. A kid that is no dictionary
            // shows as "?", so the comparison fails with readable text.
            text += (i ? "," : "") + (kid ? Describe(doc, *kid) : std::string("?"));
        }
        text += ")";
    }
    return text;
}

// Joins the top-level nodes with spaces in the order of the Fields array, so an expected string
// fixes the order as well as the shape. Fields must exist, since it is used unchecked.
std::string DescribeFields(CPDFDoc& doc, CPDFAcroForm& form)
{
    std::string text;
    CPDFArray* fields = form.Get_Fields();
    for (int i = 0; i < fields->GetCount(); ++i) {
        auto* top = ObjectCast<CPDFDict>(fields->GetObj(&doc, i), CPDFObject::kDictionary);
        text += (i ? " " : "") + (top ? Describe(doc, *top) : std::string("?"));
    }
    return text;
}

// A flat widget copy as the field copy makes it: FT, T the full name.
template <class Field>
std::unique_ptr<CPDFField> Widget(CPDFDoc& doc, const std::string& name, const char* type)
{
    // The template argument decides the C++ class and the type argument the FT entry. Nothing here
    // compares them, so the caller must pass a matching pair.
    auto widget = std::make_unique<Field>();
    widget->SetOwner(&doc);
    widget->SetObj(&doc, "FT", std::make_unique<CPDFName>(type));
    auto text = std::make_unique<CPDFText>();
    // The length is passed explicitly because UTF-16 names contain zero bytes, at which a C string
    // would end.
    text->Assign(name.data(), static_cast<long>(name.size()));
    widget->Set_T(std::move(text));
    widget->SetObj(&doc, "Subtype", std::make_unique<CPDFName>("Widget"));
    return widget;
}

TEST(CPDFAcroForm, AddFieldBuildsTheTreeOfTheDottedNames)
{
    struct Add
    {
        const char* name;
        const char* type;
        // The expected result of AddField. After a false the tree must look as it did before the
        // call.
        bool placed;
    };
    struct Case
    {
        std::vector<Add> adds;
        const char* fields;
    };
    // Two widgets x: the first lies directly in Fields, and the second makes a plain node x that
    // takes both as kids. That node goes to the end of Fields, so x, y, x gives "@y:Tx x:Tx(@,@)".
    // Adding y again moves y behind x, and a third x joins the existing node without moving it,
    // which gives "x:Tx(@,@,@) y:Tx(@,@)".
    const Case cases[] = {
        {{{"x", "Tx", true}}, "@x:Tx"},
        {{{"x", "Tx", true}, {"x", "Tx", true}}, "x:Tx(@,@)"},
        {{{"x", "Tx", true}, {"y", "Tx", true}, {"x", "Tx", true}}, "@y:Tx x:Tx(@,@)"},
        {{{"x", "Tx", true}, {"x", "Tx", true}, {"x", "Tx", true}}, "x:Tx(@,@,@)"},
        {{{"a.b", "Tx", true}}, "a(@b:Tx)"},
        {{{"a.b", "Tx", true}, {"a.c", "Tx", true}}, "a(@b:Tx,@c:Tx)"},
        {{{"a.b.c", "Tx", true}, {"a.d.e", "Tx", true}}, "a(b(@c:Tx),d(@e:Tx))"},
        {{{"a.x.c", "Tx", true}, {"a.b.c", "Tx", true}}, "a(x(@c:Tx),b(@c:Tx))"},
        {{{"a.b", "Tx", true}, {"a.b", "Tx", true}}, "a(b:Tx(@,@))"},
        // Names of several top-level nodes in turn each meet their own node.
        {{{"a.b", "Tx", true}, {"c.d", "Tx", true}, {"a.e", "Tx", true}, {"c", "Tx", false}, {"c.f", "Tx", true}},
         "a(@b:Tx,@e:Tx) c(@d:Tx,@f:Tx)"},
        {{{"x", "Tx", true}, {"y", "Tx", true}, {"x", "Tx", true}, {"y", "Tx", true}, {"x", "Tx", true}},
         "x:Tx(@,@,@) y:Tx(@,@)"},
        // Names that cannot be placed change nothing.
        {{{"a", "Tx", true}, {"a.b", "Tx", false}}, "@a:Tx"},
        {{{"x", "Tx", true}, {"x", "Btn", false}}, "@x:Tx"},
        {{{"a.b", "Tx", true}, {"a", "Tx", false}}, "a(@b:Tx)"},
        {{{"a.b", "Btn", true}, {"a.b", "Tx", false}}, "a(@b:Btn)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        CPDFDoc doc;
        ASSERT_TRUE(doc.Create(testsupport::SharedLib(), 1, 7));
        CPDFAcroForm* form = CPDFAcroForm::GetOrCreate(&doc, CatalogOf(doc));
        ASSERT_NE(form, nullptr);
        // AddField records the nodes it learns here by name, so one set serves all the adds of a
        // document and a new document needs a new set.
        CPDFFieldNameSet names;
        std::vector<std::pair<CPDFField*, std::string>> placed;
        for (const Add& add : c.adds) {
            std::unique_ptr<CPDFField> widget = std::string(add.type) == "Btn"
                                                    ? Widget<CPDFBtnField>(doc, add.name, add.type)
                                                    : Widget<CPDFTxField>(doc, add.name, add.type);
            // Taken before the move empties the unique_ptr. It is used again only if the widget
            // was placed.
            CPDFField* pointer = widget.get();
            CPDFObjRef reference;
            // A name is refused when it would put a kid under a field (a, then a.b), make a field
            // of a chain node (a.b, then a), or give one name two types (x as Tx, then as Btn).
            EXPECT_EQ(form->AddField(std::move(widget), &reference, 0, &names), add.placed) << add.name;
            if (!add.placed)
                continue;
            // The reference must lead to the very object handed in, not to a duplicate of it.
            EXPECT_EQ(doc.GetObj(reference), pointer) << add.name;
            placed.emplace_back(pointer, add.name);
        }
        EXPECT_EQ(DescribeFields(doc, *form), c.fields);
        // Checked after all the adds, because a later add can move an earlier widget under a new
        // parent. Its full name must still come out the same when read through its parents.
        for (const auto& [widget, name] : placed)
            EXPECT_EQ(widget->GetFullName(), name);
    }
}

TEST(CPDFAcroForm, AddFieldWritesJapaneseNamesAsTextStrings)
{
    // Shift-JIS: 住所.都道府県 and 住所.市区町村.
    const std::string address = "\x8F\x5A\x8F\x8A";
    // Both names start with the same part, so the second must find the chain node made by the
    // first, although its T is stored in another encoding than the name given.
    const std::string names[] = {address + ".\x93\x73\x93\xB9\x95\x7B\x8C\xA7",
                                 address + ".\x8E\x73\x8B\xE6\x92\xAC\x91\xBA"};
    CPDFDoc doc;
    ASSERT_TRUE(doc.Create(testsupport::SharedLib(), 1, 7));
    CPDFAcroForm* form = CPDFAcroForm::GetOrCreate(&doc, CatalogOf(doc));
    ASSERT_NE(form, nullptr);
    CPDFFieldNameSet set;
    std::vector<CPDFField*> widgets;
    for (const std::string& name : names) {
        std::unique_ptr<CPDFField> widget = Widget<CPDFTxField>(doc, name, "Tx");
        widgets.push_back(widget.get());
        // The reference is optional: with null the field is placed all the same.
        ASSERT_TRUE(form->AddField(std::move(widget), nullptr, 0, &set));
    }
    // One chain node for both, named in UTF-16BE behind FE FF.
    ASSERT_EQ(form->Get_Fields()->GetCount(), 1);
    auto* node = ObjectCast<CPDFDict>(form->Get_Fields()->GetObj(&doc, 0), CPDFObject::kDictionary);
    ASSERT_TRUE(node);
    auto* t = ObjectCast<CPDFString>(node->GetObj(&doc, "T"), CPDFObject::kString | CPDFObject::kText);
    ASSERT_TRUE(t);
    // Six bytes are the two of the marker and two for each of the two characters. The leaf below
    // has four characters, hence 2 + 4 * 2 = 10.
    EXPECT_EQ(t->ToString(), std::string("\xFE\xFF\x4F\x4F\x62\x40", 6));
    auto* leaf = ObjectCast<CPDFString>(widgets[0]->GetObj(&doc, "T"), CPDFObject::kString | CPDFObject::kText);
    ASSERT_TRUE(leaf);
    EXPECT_EQ(leaf->ToString(), std::string("\xFE\xFF\x90\xFD\x90\x53\x5E\x9C\x77\x0C", 10));
    // The way back: the parts are joined with a dot and converted from UTF-16 to the Shift-JIS
    // bytes passed in.
    for (size_t i = 0; i < widgets.size(); ++i)
        EXPECT_EQ(widgets[i]->GetFullName(), names[i]);
}

TEST(CPDFAcroForm, AddFieldKeepsTheBytesOfNamesAsAFileHoldsThem)
{
    // This is "a.é" in UTF-16BE. The length of 8 is needed because of the zero bytes: without it
    // the string would end after FE FF.
    const std::string utf16 = std::string("\xFE\xFF\0a\0.\0\xE9", 8);
    struct Case
    {
        std::vector<std::string> names;
        std::string fields;
        // The host text and the text of the first name.
        std::string fullName;
        // In UTF-8, so the PDFDocEncoding byte E9 comes out as C3 A9. The host text is Shift-JIS,
        // which has no é, and fullName is then expected to be empty.
        std::string fullText;
    };
    // In the last case the name has one marker at its start, but after the split each part carries
    // its own: 4 bytes for a, 4 for é and 10 for ":Tx", the parentheses, signs and comma make 18.
    const Case cases[] = {
        // PDFDocEncoding: different bytes are different names.
        {{"caf\xE9", "caf\xE8"}, "@caf\xE9:Tx @caf\xE8:Tx", "", "caf\xC3\xA9"},
        {{"a.caf\xE9", "a.caf\xE8"}, "a(@caf\xE9:Tx,@caf\xE8:Tx)", "", "a.caf\xC3\xA9"},
        // A character Shift-JIS has too.
        {{"temp\xB0"}, "@temp\xB0:Tx", "temp\x81\x8B", "temp\xC2\xB0"},
        // UTF-16 and PDFDocEncoding spell the same name: one field, whose name stays as first written.
        {{utf16, "a.\xE9"}, std::string("\xFE\xFF\0a(\xFE\xFF\0\xE9:Tx(@,@))", 18), "", "a.\xC3\xA9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        CPDFDoc doc;
        ASSERT_TRUE(doc.Create(testsupport::SharedLib(), 1, 7));
        CPDFAcroForm* form = CPDFAcroForm::GetOrCreate(&doc, CatalogOf(doc));
        ASSERT_NE(form, nullptr);
        CPDFFieldNameSet names;
        CPDFField* first = nullptr;
        for (const std::string& name : c.names) {
            std::unique_ptr<CPDFField> widget = Widget<CPDFTxField>(doc, name, "Tx");
            // Keeps the widget of the first name only, and has to run before the move in the next
            // line.
            first = first ? first : widget.get();
            // The final true makes AddField take the name's bytes as a file stores them. The
            // Japanese test above leaves it out and has its names read as host text.
            EXPECT_TRUE(form->AddField(std::move(widget), nullptr, 0, &names, true));
        }
        EXPECT_EQ(DescribeFields(doc, *form), c.fields);
        EXPECT_EQ(first->GetFullName(), c.fullName);
        EXPECT_EQ(first->GetFullText(), c.fullText);
    }
}

// A page copy places every clone of a template's widget by the name split at its first clone:
// the tree, the names learnt and each widget's T are those of reading the name anew.
TEST(CPDFAcroForm, AddFieldGivenTheSplitNamePlacesAsReadingTheName)
{
    const std::string utf16 = std::string("\xFE\xFF\0a\0.\0\xE9", 8);
    const std::vector<std::vector<std::string>> cases = {
        {"x", "x", "x"},
        {"x", "y", "x"},
        {"a.b", "a.c", "a.b"},
        {"a.b.c", "a.d.e"},
        {utf16, "a.\xE9"},
        // Names that cannot be placed change nothing, the names learnt neither.
        {"a", "a.b", "a"},
        {"a.b", "a", "c", "a.b"},
    };
    // Holds copies and no pointers, since the document of a run is gone by the time two results
    // are compared.
    struct Placed
    {
        std::string fields;
        std::vector<bool> added;
        std::vector<std::string> leaves;
        // Includes the references, so both ways of placing must also give the nodes the same
        // object numbers.
        std::map<std::string, CPDFObjRef> names;
    };
    auto place = [](const std::vector<std::string>& names, bool split) {
        Placed placed;
        CPDFDoc doc;
        EXPECT_TRUE(doc.Create(testsupport::SharedLib(), 1, 7));
        CPDFAcroForm* form = CPDFAcroForm::GetOrCreate(&doc, CatalogOf(doc));
        CPDFFieldNameSet set;
        for (const std::string& name : names) {
            std::unique_ptr<CPDFField> widget = Widget<CPDFTxField>(doc, name, "Tx");
            CPDFField* pointer = widget.get();
            CPDFFieldName known;
            // Split in both runs and before the widget is moved away, so the runs differ only in
            // whether AddField is given the result.
            EXPECT_TRUE(CPDFAcroForm::SplitFieldName(*widget, true, known));
            const CPDFFieldName* given = split ? &known : nullptr;
            const bool added = form->AddField(std::move(widget), nullptr, 0, &set, true, nullptr, given);
            placed.added.push_back(added);
            const uint32_t texts = CPDFObject::kString | CPDFObject::kText;
            // A refused widget's pointer is not read, and its leaf is recorded as an empty string.
            // The T of a placed one is read at once, before later adds can change it.
            auto* t = added ? ObjectCast<CPDFString>(pointer->GetObj(&doc, "T"), texts) : nullptr;
            placed.leaves.push_back(t ? t->ToString() : "");
        }
        placed.fields = DescribeFields(doc, *form);
        placed.names.insert(set.begin(), set.end());
        return placed;
    };
    for (const std::vector<std::string>& names : cases) {
        SCOPED_TRACE(names.back());
        const Placed read = place(names, false);
        const Placed split = place(names, true);
        EXPECT_EQ(split.fields, read.fields);
        EXPECT_EQ(split.added, read.added);
        EXPECT_EQ(split.leaves, read.leaves);
        EXPECT_EQ(split.names, read.names);
    }
}

TEST(CPDFAcroForm, SplitFieldNameTakesOnlyANameAndTypeTheWidgetHolds)
{
    CPDFDoc doc;
    ASSERT_TRUE(doc.Create(testsupport::SharedLib(), 1, 7));
    CPDFFieldName split;
    std::unique_ptr<CPDFField> widget = Widget<CPDFTxField>(doc, "a.b", "Tx");
    ASSERT_TRUE(CPDFAcroForm::SplitFieldName(*widget, true, split));
    ASSERT_EQ(split.parts.size(), 2u);
    EXPECT_EQ(split.text, "a.b");
    // The leaf's bytes are not the whole T: placing the widget gives it its leaf.
    EXPECT_FALSE(split.leafHeld);
    // The same split is filled again: leafHeld was false for a.b and must be set anew. For x the
    // only part equals the whole T, so there is nothing to rewrite.
    widget = Widget<CPDFTxField>(doc, "x", "Tx");
    ASSERT_TRUE(CPDFAcroForm::SplitFieldName(*widget, true, split));
    EXPECT_TRUE(split.leafHeld);
    for (const char* key : {"T", "FT"}) {
        SCOPED_TRACE(key);
        widget = Widget<CPDFTxField>(doc, "x", "Tx");
        // Takes the entry out of the widget. Without its own T or its own FT the split must fail.
        widget->TakeAtom(key);
        EXPECT_FALSE(CPDFAcroForm::SplitFieldName(*widget, true, split));
    }
}

TEST(CPDFAcroForm, AddFieldNeverJoinsFieldsBeforeTheStartIndex)
{
    CPDFDoc doc;
    ASSERT_TRUE(doc.Create(testsupport::SharedLib(), 1, 7));
    CPDFAcroForm* form = CPDFAcroForm::GetOrCreate(&doc, CatalogOf(doc));
    for (int page = 0; page < 2; ++page) {
        // Names learnt in the first pass would lead to its nodes, so each pass has its own set as
        // well as its own start: 0 for the first, 2 for the second.
        CPDFFieldNameSet names;
        int start = form->Get_Fields()->GetCount();
        for (const char* name : {"x", "a.b"}) {
            CPDFObjRef reference;
            EXPECT_TRUE(form->AddField(Widget<CPDFTxField>(doc, name, "Tx"), &reference, start, &names));
        }
    }
    EXPECT_EQ(DescribeFields(doc, *form), "@x:Tx a(@b:Tx) @x:Tx a(@b:Tx)");
}

} // namespace
