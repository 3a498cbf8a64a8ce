// The text of a failure, as VeskGetError gives it and as the merge program writes it:
// what failed first, then the innermost cause with the file, object and offset where
// they are known. One damaged input per cause.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "OstrelTestSupport.h"
#include "vesk/vesk.h"

namespace {

using ostreltest::ReadFile;
using ostreltest::RunOstrel;
using ostreltest::RunResult;
using ostreltest::ScratchFolder;
using ostreltest::WriteFile;

// A PDF with a classic cross-reference table over the objects given (object 1 first);
// an object written as "" is left out of the table.
std::string ClassicPDF(const std::vector<std::string>& objects, const std::string& trailer = "/Root 1 0 R")
{
    std::string pdf = "%PDF-1.4\n";
    // Each offset is the length of the text written so far, so it has to be noted just before its
    // object is appended. Offset 0 can stand for an object left out, because the header line
    // already fills the first bytes of the file.
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(objects[i].empty() ? 0 : pdf.size());
        if (!objects[i].empty())
            pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    // Noted before the table is appended, because startxref must give the position of the word
    // xref itself.
    const size_t xref = pdf.size();
    // The table counts object 0, the head of the free list, besides the objects given: four
    // objects make "0 5" here and /Size 5 in the trailer.
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        // A table entry is exactly 20 bytes long, and the 21st holds the terminating null of
        // snprintf. WithEntry counts on this fixed width to find an entry by its object number.
        char entry[21];
        // An object at offset 9 gives "0000000009 00000 n", one left out gives "0000000000 65535
        // f". References to the latter stay in the other objects, which is how a missing page is
        // made.
        snprintf(entry, sizeof entry, "%010zu %05d %c \n", offset, offset ? 0 : 65535, offset ? 'n' : 'f');
        pdf += entry;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " " + trailer + " >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

// One page with one text field "name", whose tooltip is a hex string in object 4.
std::vector<std::string> FormObjects(const std::string& widgetExtra = "")
{
    // The element at index i becomes object i + 1, so objects[3] in the cases below is the widget.
    // It is field and annotation in one and so stands in both /Fields and /Annots. widgetExtra
    // lands just before its closing >>, where a case can put an entry of its own.
    return {
        "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] >> >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << >> /Annots [4 0 R] >>",
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /Rect [10 10 100 30] /P 3 0 R /TU <4e616d65>" +
            widgetExtra + " >>",
    };
}

// "/T (name)", or "/T <hex>" for a name given as "<hex>".
std::string NameEntry(const std::string& name)
{
    // The name goes in as it is, without escapes, so a plain name must not hold unbalanced
    // parentheses or a backslash.
    return " /T " + (name[0] == '<' ? name : "(" + name + ")");
}

// A page with a radio group (object 5: /T parentName unless it is null) whose kids are
// widgets with the names given (null: none), and a text field for each name of tops.
std::vector<std::string> RadioObjects(const char* parentName, const std::vector<const char*>& kidNames,
                                      const std::vector<const char*>& tops = {})
{
    std::string fields = "5 0 R";
    std::string annots;
    std::string kids;
    // The first five objects get their places now and their text at the end, because the catalog,
    // the page and the group list numbers known only after the loops. The kids therefore start at
    // object 6, and the text fields follow them: with two kids the first of tops is object 8.
    std::vector<std::string> objects(5);
    for (size_t i = 0; i < kidNames.size(); ++i) {
        const std::string number = std::to_string(objects.size() + 1);
        const std::string name = kidNames[i] ? NameEntry(kidNames[i]) : "";
        // The state comes from the kid's index and not from its name, so kids of one name can
        // still be told apart: of two kids named "a", the value s1 turns on the second.
        const std::string state = "/s" + std::to_string(i);
        // Kids stand side by side, 20 wide and 30 apart: the first spans x 10 to 30, the second 40
        // to 60. Their on and off looks are the same empty form, object 4, as only the states
        // matter here.
        objects.push_back("<< /Type /Annot /Subtype /Widget /Parent 5 0 R" + name + " /Rect [" +
                          std::to_string(10 + 30 * i) + " 10 " + std::to_string(30 + 30 * i) +
                          " 30] /P 3 0 R /AS /Off /AP << /N << " + state + " 4 0 R /Off 4 0 R >> >> >>");
        kids += " " + number + " 0 R";
        annots += " " + number + " 0 R";
    }
    for (const char* top : tops) {
        const std::string number = std::to_string(objects.size() + 1);
        objects.push_back("<< /Type /Annot /Subtype /Widget /FT /Tx" + NameEntry(top) +
                          " /Rect [10 100 100 120] /P 3 0 R >>");
        // A text field is a top-level field and is listed in /Fields. The radio kids are reached
        // through the group's /Kids and appear on their own only among the page's annotations.
        fields += " " + number + " 0 R";
        annots += " " + number + " 0 R";
    }
    objects[0] = "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [" + fields + "] >> >>";
    objects[1] = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
    objects[2] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << >> /Annots [" + annots + "] >>";
    objects[3] = "<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Length 0 >>\nstream\n\nendstream";
    // With a null parentName the group has no /T at all, so it adds nothing to the full names of
    // its kids: a kid "r1" is then the field r1, and not a field below another name.
    objects[4] = std::string("<< /FT /Btn /Ff 49152") + (parentName ? NameEntry(parentName) : "") +
                 " /Kids [" + kids + "] >>";
    return objects;
}

using testsupport::Replaced;

// The position of needle in pdf, as a decimal text.
std::string OffsetOf(const std::string& pdf, const std::string& needle)
{
    // The first place counts, so a needle must not occur earlier in the file. A needle that is
    // missing gives the decimal form of npos, which no expected text can match by accident.
    return std::to_string(pdf.find(needle));
}

// One input with the text it must lead to. The same text is checked twice, against VeskGetError in
// this process and against the error output of the merge program.
struct DamagedTemplate
{
    // Only labels the case in the trace of a failed check.
    const char* what;
    std::string pdf;
    // VeskGetError's text after the template's page was merged and the output finished;
    // "$T" stands for the template's path, "$O" for the output's.
    std::string expected;
    // Files written may not grow beyond this many bytes (0: no limit), as on a full disk.
    long fileSizeLimit = 0;
};

// Lets files grow to limit bytes (0: no limit) while it lives; a write beyond fails with
// EFBIG instead of ending the process.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(long limit)
    {
        // Without a limit nothing is changed and set_ stays false, so the destructor leaves the
        // process's limit and signal handler alone.
        if (limit == 0)
            return;
        getrlimit(RLIMIT_FSIZE, &saved_);
        // A copy of the present limits, so that the hard limit stays as it was. Only the soft
        // limit is lowered, and a process may raise that again without privileges; a lowered hard
        // limit could not be undone by the destructor.
        struct rlimit small = saved_;
        small.rlim_cur = static_cast<rlim_t>(limit);
        setrlimit(RLIMIT_FSIZE, &small);
        // By default SIGXFSZ ends the process. When it is ignored, the write that passes the limit
        // returns an error, which the library can then report.
        previous_ = signal(SIGXFSZ, SIG_IGN);
        set_ = true;
    }
    ~FileSizeLimit()
    {
        if (!set_)
            return;
        // The old limit comes back before the old handler, so there is no moment at which the
        // small limit holds and the signal could end the process.
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, previous_);
    }
    // A copy would restore the limit and the handler a second time, possibly while the other
    // object still relies on them.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    struct rlimit saved_ = {};
    sighandler_t previous_ = SIG_DFL;
    bool set_ = false;
};

// Replaces every "$T" first and then every "$O". Each search starts again at the beginning of the
// text, so the paths put in must not contain these marks themselves.
std::string Expand(std::string text, const std::string& templatePath, const std::string& outputPath)
{
    for (size_t at = text.find("$T"); at != std::string::npos; at = text.find("$T"))
        text.replace(at, 2, templatePath);
    for (size_t at = text.find("$O"); at != std::string::npos; at = text.find("$O"))
        text.replace(at, 2, outputPath);
    return text;
}

// text is pattern, where a "*" in pattern stands for any text (a temporary file's name).
bool Matches(const std::string& text, const std::string& pattern)
{
    // Only the first "*" is special; a further one would be compared as an ordinary character.
    const size_t star = pattern.find('*');
    if (star == std::string::npos)
        return text == pattern;
    const std::string head = pattern.substr(0, star);
    const std::string tail = pattern.substr(star + 1);
    // The length is compared first so that head and tail cannot share characters: "aba" begins
    // with "aba" and ends in "ba", yet does not match "aba*ba", which needs five characters. The
    // check also keeps text.size() - tail.size() from going below zero.
    return text.size() >= head.size() + tail.size() && text.compare(0, head.size(), head) == 0 &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The first failure of one page from the template with the field "name" filled, as the
// merge program makes it; empty when every call succeeded.
std::string MergeError(const std::string& templatePath, const std::string& outputPath)
{
    VeskHandle handle = VeskCreate(nullptr, nullptr);
    if (!handle)
        return "no handle";
    // The chain stops at the first call that fails, so no later call can put another error in
    // place of the one to be read. The full-disk case gets through the page and fails only when
    // the output is written.
    const bool merged = VeskBeginVesk(handle, outputPath.c_str(), nullptr, 0, 0) &&
                        VeskBeginPage(handle, templatePath.c_str(), 1, 0, 0) &&
                        VeskBeginField(handle, "name", "Ann") && VeskEndField(handle) && VeskEndPage(handle) &&
                        VeskEndVesk(handle);
    // Filled with x and not with zeros, so the end of the text must come from the null that
    // VeskGetError writes and cannot come from the buffer by chance.
    std::vector<char> text(VESK_ERROR_SIZE, 'x');
    // Read before VeskDelete, since the text is asked for through the handle.
    VeskGetError(handle, text.data());
    VeskDelete(handle);
    return merged ? "" : std::string(text.data());
}

// A file whose cross-reference is a stream with dictionary entries; its data are
// not reached when the entries are damaged.
std::string XRefStreamPDF(const std::string& entries, const std::string& data = "")
{
    std::string pdf = "%PDF-1.5\n";
    auto objects = FormObjects();
    // The catalog names no Type: no object stands for the trailer that a damaged
    // stream holds, so the table cannot be rebuilt from the objects either, and the
    // stream's failure is told (with a Type, the file is read by rebuilding its table).
    objects[0] = Replaced(objects[0], "/Type /Catalog", "");
    for (size_t i = 0; i < objects.size(); ++i)
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    // This is the offset of object 5, the cross-reference stream itself. startxref names it, and
    // the expected texts repeat it as the position of "5 0 obj".
    const size_t xref = pdf.size();
    // /Length is taken from the data, so it is right in every case and the failure comes from the
    // entries given or from what the data hold. The entries go in unchecked, as they are the part
    // to be damaged.
    pdf += "5 0 obj\n<< /Type /XRef /Size 6 /Root 1 0 R " + entries + " /Length " + std::to_string(data.size()) +
           " >>\nstream\n" + data + "\nendstream\nendobj\n";
    return pdf + "startxref\n" + std::to_string(xref) + "\n%%EOF\n";
}

// The form with its widget (object 4) packed in object stream 5, whose header is
// header (the number and position of the widget) and further entries streamExtra, and a
// cross-reference stream 6.
std::string ObjectStreamPDF(const std::string& header = "4 0 ", const std::string& widgetExtra = "",
                            const std::string& streamExtra = "")
{
    std::string pdf = "%PDF-1.5\n";
    const auto objects = FormObjects(widgetExtra);
    // Ends up with five offsets: indexes 0 to 2 for objects 1 to 3, index 3 for the object stream
    // 5 and index 4 for the cross-reference stream 6. Object 4 has none, because it lies inside
    // stream 5.
    std::vector<size_t> offsets;
    for (size_t i = 0; i < 3; ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    // The header comes first and its length becomes /First, the place where the packed objects
    // begin. With "4 0 " that is 4, and the widget's position 0 counts from there.
    const std::string data = header + objects[3];
    offsets.push_back(pdf.size());
    pdf += "5 0 obj\n<< /Type /ObjStm /N 1" + streamExtra + " /First " + std::to_string(header.size()) + " /Length " +
           std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream\nendobj\n";
    // The cross-reference stream lists itself too, so its own offset must be known before its
    // entries are built.
    offsets.push_back(pdf.size());
    // Entries of 1 + 4 + 2 bytes: type, offset (or stream), generation (or index).
    auto entry = [](int type, size_t field, int last) {
        // The high byte comes first. An offset of 300 becomes the field bytes 0, 0, 1, 44. The
        // braces build the string from single characters, so zero bytes are kept.
        return std::string{static_cast<char>(type), static_cast<char>(field >> 24), static_cast<char>(field >> 16),
                           static_cast<char>(field >> 8), static_cast<char>(field), static_cast<char>(last >> 8),
                           static_cast<char>(last)};
    };
    // Object 0 is free (type 0); its last field of 65535 becomes two bytes of 255.
    std::string entries = entry(0, 0, 65535);
    for (size_t i = 0; i < 3; ++i)
        entries += entry(1, offsets[i], 0);
    // The entries must follow the object numbers. Object 4 is of type 2, found in stream 5 at
    // index 0, and objects 5 and 6 are plain ones at their offsets. Together that makes seven
    // entries of 7 bytes, 49 bytes in all, in line with /Size 7.
    entries += entry(2, 5, 0) + entry(1, offsets[3], 0) + entry(1, offsets[4], 0);
    pdf += "6 0 obj\n<< /Type /XRef /Size 7 /W [1 4 2] /Root 1 0 R /Length " + std::to_string(entries.size()) +
           " >>\nstream\n" + entries + "\nendstream\nendobj\n";
    return pdf + "startxref\n" + std::to_string(offsets[4]) + "\n%%EOF\n";
}

// The position of needle in the data of the object stream of pdf.
std::string StreamOffsetOf(const std::string& pdf, const std::string& needle)
{
    // The 7 is the length of "stream\n", so the result counts from the first byte of the stream's
    // data, header included. That is how the texts give a place inside an object stream, in
    // contrast to OffsetOf, which counts from the start of the file.
    const size_t data = pdf.find("stream\n", pdf.find("/Type /ObjStm")) + 7;
    return std::to_string(pdf.find(needle, data) - data);
}

// The cross-reference entry of object number points at offset.
std::string WithEntry(std::string pdf, int number, const std::string& offset)
{
    // This line is the entry of object 0, and each entry takes 20 bytes, so the entry of object 4
    // starts 80 bytes further on. offset must have ten digits: then only the number changes and
    // everything behind it stays in place.
    const size_t table = pdf.find("0000000000 65535 f \n");
    pdf.replace(table + 20 * number, 10, offset);
    return pdf;
}

// The offsets in the expected texts are computed from the very bytes of the case, so a change to
// FormObjects moves both together. Needles and replacements do depend on its exact wording, such
// as "/Resources << >>" or the hex string.
std::vector<DamagedTemplate> DamagedTemplates()
{
    std::vector<DamagedTemplate> cases;
    {
        auto objects = FormObjects();
        objects[3] = Replaced(objects[3], "<4e616d65>", "<4e61gd65>");
        // The position told is the one after the character that was read last: "d65>" begins right
        // behind the bad g.
        const std::string pdf = ClassicPDF(objects);
        cases.push_back({"a bad character in a hex string", pdf,
                         "cannot merge PDF Document: $T: CPDFDoc::GetPage(): object 4 0 at offset " + OffsetOf(pdf, "d65>") +
                             ": invalidtoken: g: invalid character in hex string"});
    }
    {
        const std::string pdf = ClassicPDF(FormObjects(" /MaxLen N"));
        // The needle includes "xref" so that it finds the end of the last object, the widget, and
        // not that of an earlier one. The place it gives is directly behind the N.
        cases.push_back({"a bad token", pdf, "cannot merge PDF Document: $T: CPDFDoc::GetPage(): object 4 0 at offset " + OffsetOf(pdf, " >>\nendobj\nxref") + ": invalidtoken: N: the word N where a value belongs"});
    }
    // A page value of the wrong kind: the text says what it is and what it must be.
    {
        auto objects = FormObjects();
        objects[2] = Replaced(objects[2], "/Resources << >>", "/Resources << >> /Contents << /Length 0 >>");
        cases.push_back({"a page whose Contents is a dictionary", ClassicPDF(objects),
                         "cannot merge PDF Document: $T: CPDFPage::Get_Contents(): the page's Contents is of the type "
                         "Dictionary, not a stream or an array of streams"});
        // Built anew, because the damage of the case before must not remain in the page.
        objects = FormObjects();
        objects[2] = Replaced(objects[2], "/Resources << >>", "/Resources << >> /Contents [(text)]");
        cases.push_back({"a page whose Contents holds a string", ClassicPDF(objects),
                         "cannot merge PDF Document: $T: CPDFPage::Get_Contents(): an element of the page's Contents is "
                         "of the type String, not a stream"});
        objects = FormObjects();
        objects[2] = Replaced(objects[2], "/Resources << >>", "/Resources 7");
        cases.push_back({"a page whose Resources is a number", ClassicPDF(objects),
                         "cannot merge PDF Document: $T: CPDFPage::Get_Resources(): the page's Resources is of the type "
                         "Number, not a dictionary"});
    }
    {
        // Two widths where three belong. The stream fails on this entry, so it needs no data.
        const std::string pdf = XRefStreamPDF("/W [1 2]");
        cases.push_back({"a damaged xref stream W", pdf,
                         "cannot open PDF Document: $T: CPDFXRefStream::Get_Width(): object 5 0 at offset " +
                             OffsetOf(pdf, "5 0 obj") + ": W is not an array of three widths"});
    }
    {
        // Here the widths are right, 5 bytes to an entry, and /Index asks for six entries, 30
        // bytes; the stream holds none.
        const std::string pdf = XRefStreamPDF("/W [1 2 2] /Index [0 6]");
        cases.push_back({"an xref stream without its entries", pdf,
                         "cannot open PDF Document: $T: object 5 0 at offset " + OffsetOf(pdf, "5 0 obj") +
                             ": ioerror: the stream's data hold fewer entries than its Index names"});
    }
    {
        // The damage is done to the finished file, so the replacement must be as long as the
        // original. Otherwise the stream's /Length and the offsets behind it would be wrong and
        // another failure might come first.
        const std::string pdf = Replaced(ObjectStreamPDF(), "<4e616d65>", "<4e61gd65>");
        cases.push_back({"a bad character in a hex string of an object in an object stream", pdf,
                         "cannot merge PDF Document: $T: CPDFDoc::GetPage(): object 4 0 in object stream 5 at offset " +
                             StreamOffsetOf(pdf, "d65>") + ": invalidtoken: g: invalid character in hex string"});
    }
    {
        const std::string pdf = ObjectStreamPDF("4 0 ", " /MaxLen N");
        cases.push_back({"a bad token in an object stream", pdf,
                         "cannot merge PDF Document: $T: CPDFDoc::GetPage(): object 4 0 in object stream 5 at offset " +
                             StreamOffsetOf(pdf, " >>") + ": invalidtoken: N: the word N where a value belongs"});
    }
    {
        // The header keeps its four bytes, so /First is still right. The text names the stream
        // alone, as the header fails before an object is read from it, and offset 3 is the place
        // right behind the x.
        const std::string pdf = ObjectStreamPDF("4 x ");
        cases.push_back({"a damaged object stream header", pdf,
                         "cannot merge PDF Document: $T: CPDFDoc::GetPage(): object stream 5 at offset 3: invalidtoken: x: the word x where a number of the object stream's header belongs"});
    }
    // The data are plain text under a filter that announces compressed data, so it is zlib's own
    // message that ends the text.
    cases.push_back({"object stream data that do not decode", ObjectStreamPDF("4 0 ", "", " /Filter /FlateDecode"),
                     "cannot merge PDF Document: $T: CPDFDoc::GetPage(): object 5 0: inflate(): incorrect header check"});
    {
        const std::string pdf = XRefStreamPDF("/W [1 2 2] /Filter /FlateDecode", "no flate data");
        cases.push_back({"xref stream data that do not decode", pdf,
                         "cannot open PDF Document: $T: object 5 0 at offset " + OffsetOf(pdf, "5 0 obj") +
                             ": inflate(): incorrect header check"});
    }
    {
        auto objects = FormObjects();
        // Object 3 is left out of the file and marked free in the table, while /Kids and /Count
        // still promise one page.
        objects[2] = "";
        cases.push_back({"a missing page", ClassicPDF(objects), "cannot merge PDF Document: $T: CPDFDoc::GetPage(): page 1 is not a page of the page tree"});
    }
    {
        auto objects = FormObjects(" /AP << /N 5 0 R >>");
        // Becomes object 5, the look that the widget's /AP names. The page itself can be read, and
        // the damage is met when the field is duplicated, which is why this text names
        // CPDFField::Duplicate() and not GetPage().
        objects.push_back("<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] >>\nstream\nq Q\nendstream");
        const std::string pdf = ClassicPDF(objects);
        cases.push_back({"a field's appearance stream without Length", pdf,
                         "cannot merge PDF Document: $T: CPDFField::Duplicate(): object 5 0 at offset " +
                             OffsetOf(pdf, "\nendobj\nxref") + ": the stream's dictionary has no Length"});
    }
    {
        // The widget's closing >> turned into blanks: its data end inside the dictionary.
        const std::string pdf = Replaced(ObjectStreamPDF(), "<4e616d65> >>", "<4e616d65>   ");
        // The blanks are as many as the characters they replace, so /Length stays true. The place
        // told is the end of the data, where the line break before endstream stands.
        cases.push_back({"an object stream whose data end inside a dictionary", pdf,
                         "cannot merge PDF Document: $T: CPDFDoc::GetPage(): object 4 0 in object stream 5 at offset " +
                             StreamOffsetOf(pdf, "\nendstream") +
                             ": ioerror: the data ends where a key or >> that ends the dictionary belongs"});
    }
    // The file has objects 1 to 4 only, so the reference has the right form but leads nowhere.
    cases.push_back({"a trailer without a usable Root", ClassicPDF(FormObjects(), "/Root 9 0 R"),
                     "cannot open PDF Document: $T: CPDFTrailer::Get_Root(): the trailer has no Root that names an object"});
    // Both changes are needed. The entry sends the reader past the end of the file, and the
    // misspelt header keeps a search for "4 0 obj" from finding the object after all.
    cases.push_back({"an object past the end of the file, whose header stands nowhere else",
                     Replaced(WithEntry(ClassicPDF(FormObjects()), 4, "0000099999"), "4 0 obj", "4 0 ojb"),
                     "cannot merge PDF Document: $T: CPDFDoc::GetPage(): object 4 0 at offset 99999: invalidobjref: 4 0: "
                     "the object is not at its offset, and the file holds no other header of it"});
    // A field and a name below it that the template's field tree does not nest clash.
    const std::string belowField = "cannot merge PDF Document: $T: CPDFAcroForm::AddField(): ";
    // The group r1 has the kids r1.a and r1.b, while the text field r1 is itself a widget. One
    // name would have to be a field with widgets and a parent of other fields at once.
    cases.push_back({"a text field named like a radio group of named kids",
                     ClassicPDF(RadioObjects("r1", {"a", "b"}, {"r1"})),
                     belowField + "r1: the field r1 clashes with r1.a below it: a field with widgets holds no fields"});
    // The group has no name, so its two kids make up a button field r1 at the top level, and the
    // text field of the same name differs from it in type.
    cases.push_back({"a text field named like the radio kids of a nameless group",
                     ClassicPDF(RadioObjects(nullptr, {"r1", "r1"}, {"r1"})),
                     belowField + "r1: the field r1 is of type Btn, a widget of that name of type Tx"});
    // The template is sound here and the output is what fails, hence "$O". The limit is a multiple
    // of 512 because the test passes it on to the shell in blocks of that size.
    cases.push_back({"a full disk", ClassicPDF(FormObjects()), "cannot flush PDF Document: $O: File too large", 512});
    return cases;
}

// Whether text ends in a PostScript error name alone ("... rangecheck", "... typecheck:
// Name"), without the words that say what was read and what was wrong.
bool EndsInBareErrorName(const std::string& text)
{
    static const char* const kNames[] = {"rangecheck", "typecheck", "invalidtoken", "ioerror",
                                         "limitcheck", "stackunderflow", "undefined", "syntaxerror"};
    std::vector<std::string> parts;
    // Splits the text at each ": ". "a: typecheck: Name" gives the parts "a", "typecheck" and
    // "Name"; a text without the separator is one part.
    for (size_t from = 0;;) {
        const size_t colon = text.find(": ", from);
        parts.push_back(text.substr(from, colon == std::string::npos ? std::string::npos : colon - from));
        if (colon == std::string::npos)
            break;
        from = colon + 2;
    }
    // Takes its argument by value because it strips line breaks from the end before comparing.
    auto isName = [](std::string part) {
        while (!part.empty() && part.back() == '\n')
            part.pop_back();
        for (const char* name : kNames)
            if (part == name)
                return true;
        return false;
    };
    // An error name followed by one last part, as in "typecheck: Name", counts as bare too.
    // ioerror and limitcheck are exempt, since a full sentence may follow them directly: "ioerror:
    // the stream's data hold fewer entries ...". In "invalidtoken: g: invalid character ..." the
    // last part but one is "g", so that text passes.
    const bool nameThenToken = parts.size() > 1 && isName(parts[parts.size() - 2]) &&
                               parts[parts.size() - 2] != "ioerror" && parts[parts.size() - 2] != "limitcheck";
    return isName(parts.back()) || nameThenToken;
}

// Each damaged file goes through the library first and then through the merge program, and both
// must tell the same cause.
TEST(FailureText, NamesTheInnermostCauseOfADamagedTemplate)
{
    for (const DamagedTemplate& item : DamagedTemplates()) {
        SCOPED_TRACE(item.what);
        ScratchFolder folder;
        const std::string templatePath = folder / "damaged.pdf";
        const std::string outputPath = folder / "out.pdf";
        WriteFile(templatePath, item.pdf);
        // The row fills the field "name" with "Ann", just as MergeError does, so one expected text
        // serves both ways.
        WriteFile(folder / "rows.csv", "name,\nAnn,\n");
        const std::string expected = Expand(item.expected, templatePath, outputPath);
        {
            // Set only after the template and the rows are written, so that they are not cut
            // short. The block ends the limit before the program is started, which gets a limit of
            // its own.
            FileSizeLimit limit(item.fileSizeLimit);
            const std::string text = MergeError(templatePath, outputPath);
            EXPECT_TRUE(Matches(text, expected)) << text;
            EXPECT_FALSE(EndsInBareErrorName(text)) << text;
        }
        // The shell does for the program what FileSizeLimit does in this process: a signal ignored
        // by trap stays ignored in the programs it starts. ulimit -f counts blocks, so 512 bytes
        // become 1.
        const std::string limit =
            item.fileSizeLimit ? "trap '' XFSZ; ulimit -f " + std::to_string(item.fileSizeLimit / 512) + "; " : "";
        const RunResult run = RunOstrel(folder, {templatePath, folder / "rows.csv", outputPath}, limit);
        EXPECT_EQ(run.status, 7);
        const std::string prefix = "PDFの作成に失敗しました: ";
        const size_t line = run.errors.find(prefix);
        // Takes everything after the prefix up to the end of the output, so the comparison below
        // also demands that nothing is written after the failure. Without the prefix the text is
        // empty and cannot match.
        const std::string said = line == std::string::npos ? "" : run.errors.substr(line + prefix.size());
        EXPECT_TRUE(Matches(said, expected + "\n")) << run.errors;
    }
}

TEST(FailureText, NamesTheFieldWhoseActionChainTheBudgetCuts)
{
    const testsupport::SmallChainBudget budget;
    for (const testsupport::LongChainForm& form : testsupport::LongChainForms()) {
        SCOPED_TRACE(form.what);
        ScratchFolder folder;
        testsupport::WritePdf(folder / "chains.pdf", form.Objects());
        WriteFile(folder / "rows.csv", "amount,group.total\n1,2\n");
        const RunResult run = RunOstrel(folder, {folder / "chains.pdf", folder / "rows.csv", folder / "out.pdf"});
        EXPECT_EQ(run.status, 7);
        // The ": " before and the line break after make sure that the text told is the whole end
        // of a line and not a piece of a longer message.
        EXPECT_NE(run.errors.find(": " + form.told + "\n"), std::string::npos) << run.errors;
        // No C++ function name may appear in this message, neither its "::" nor its "()". The
        // damaged templates above differ in this, as their texts do name the function that failed.
        EXPECT_EQ(run.errors.find("::"), std::string::npos) << run.errors;
        EXPECT_EQ(run.errors.find("()"), std::string::npos) << run.errors;
        // access returns 0 for a file that exists, so any other result means that no output is
        // there.
        EXPECT_NE(access((folder / "out.pdf").c_str(), F_OK), 0) << "an output was left";
    }
}

TEST(FailureText, TheCallLogNamesTheCauseToo)
{
    ScratchFolder folder;
    const std::string templatePath = folder / "damaged.pdf";
    auto objects = FormObjects();
    // The same damage as in the first case of DamagedTemplates, so the two texts can be compared.
    objects[3] = Replaced(objects[3], "<4e616d65>", "<4e61gd65>");
    const std::string pdf = ClassicPDF(objects);
    WriteFile(templatePath, pdf);
    VeskHandle handle = VeskCreate((folder / "calls.log").c_str(), nullptr);
    ASSERT_NE(handle, nullptr);
    ASSERT_EQ(VeskBeginVesk(handle, (folder / "out.pdf").c_str(), nullptr, 0, 0), 1);
    EXPECT_EQ(VeskBeginPage(handle, templatePath.c_str(), 1, 0, 0), 0);
    VeskDelete(handle);
    // The log is read only after VeskDelete has ended the handle that writes it.
    const std::string log = ReadFile(folder / "calls.log");
    // The log puts the function before the path, while VeskGetError puts the path first. The line
    // breaks on both sides require this to be a complete line of the log.
    EXPECT_NE(log.find("\nFactor: CPDFDoc::GetPage(): " + templatePath + ": object 4 0 at offset " + OffsetOf(pdf, "d65>") +
                       ": invalidtoken: g: invalid character in hex string\n"),
              std::string::npos)
        << log;
}

TEST(FailureText, NamesTheImageThatCannotBeReadAndWhy)
{
    ScratchFolder folder;
    const std::string image = folder / "cut.png";
    // The length is given because the text holds null bytes, at which a plain literal would end.
    // The 18 bytes are the 8 of the PNG signature, the 8 of the header chunk's length and name,
    // and 2 of the 13 bytes which that length announces.
    WriteFile(image, std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0", 18));
    VeskHandle handle = VeskCreate(nullptr, nullptr);
    ASSERT_NE(handle, nullptr);
    ASSERT_EQ(VeskBeginVesk(handle, (folder / "out.pdf").c_str(), nullptr, 0, 0), 1);
    // Without a template the page gets its size from the last two arguments. Every step before the
    // image must succeed, so the error read below can only come from the image.
    ASSERT_EQ(VeskBeginPage(handle, nullptr, 1, 200, 200), 1);
    EXPECT_EQ(VeskBeginImage(handle, image.c_str(), 0, 0, nullptr, nullptr, 0, 1, 0), 0);
    std::vector<char> text(VESK_ERROR_SIZE);
    VeskGetError(handle, text.data());
    VeskDelete(handle);
    EXPECT_EQ(std::string(text.data()), "cannot create PDF ImageXObject: " + image + ": Read Error");
}

TEST(FailureText, NamesTheCharacterOfAFieldNameTheHostCodePageLacks)
{
    ScratchFolder folder;
    WriteFile(folder / "form.pdf", ClassicPDF(FormObjects()));
    // The first title ends in the four UTF-8 bytes of U+1F600, a character outside the Basic
    // Multilingual Plane. The form and the second title are sound, so only this character can stop
    // the run.
    WriteFile(folder / "rows.csv", "name\xF0\x9F\x98\x80,name\nAnn,Ann\n");
    const RunResult run = RunOstrel(folder, {folder / "form.pdf", folder / "rows.csv", folder / "out.pdf"});
    // A title that cannot be converted has its own exit status, different from the 7 of a failed
    // merge.
    EXPECT_EQ(run.status, 6);
    EXPECT_NE(run.errors.find("1行目 1列目の文字を変換できません: U+1F600"), std::string::npos) << run.errors;
}

}  // namespace

namespace {

// Radio groups whose kids carry names of their own, which a form may hold: each
// merges, on every page, into fields of the names the template gives them.
struct RadioShape
{
    // Only labels the shape in the trace of a failed check.
    const char* what;
    std::vector<std::string> objects;
    std::string rows;
    // FieldValues of the output of two rows.
    std::vector<std::string> fields;
};

std::vector<RadioShape> RadioShapes()
{
    // The titles are full names, the group's name and the kid's joined by a dot, and the two rows
    // give two pages. An expected line is page, name and value with tabs between them. Two kids of
    // one name are one field and so give one line on each page, and a field no title names is
    // still listed, with an empty value, like r1.b beside the text field "a".
    return {
        {"kids with names of their own", RadioObjects("r1", {"a", "b"}), "r1.a,r1.b,\ns0,s1,\ns0,s1,\n",
         {"1\tr1.a\t/s0", "1\tr1.b\t/s1", "2\tr1.a\t/s0", "2\tr1.b\t/s1"}},
        {"kids with one name", RadioObjects("r1", {"a", "a"}), "r1.a,\ns1,\ns1,\n", {"1\tr1.a\t/s1", "2\tr1.a\t/s1"}},
        {"kids named like their group", RadioObjects("r1", {"r1", "r1"}), "r1.r1,\ns0,\ns0,\n",
         {"1\tr1.r1\t/s0", "2\tr1.r1\t/s0"}},
        {"named kids of a nameless group", RadioObjects(nullptr, {"r1", "r1"}), "r1,\ns1,\ns1,\n",
         {"1\tr1\t/s1", "2\tr1\t/s1"}},
        {"a kid named like a text field", RadioObjects("r1", {"a", "b"}, {"a"}), "a,r1.a,\nt,s0,\nt,s0,\n",
         {"1\ta\tt", "1\tr1.a\t/s0", "1\tr1.b\t", "2\ta\tt", "2\tr1.a\t/s0", "2\tr1.b\t"}},
        {"kids named like a text field beside their group", RadioObjects("g", {"r1", "r1"}, {"r1"}),
         "g.r1,r1,\ns1,t,\ns1,t,\n", {"1\tg.r1\t/s1", "1\tr1\tt", "2\tg.r1\t/s1", "2\tr1\tt"}},
        // A kid with a name of its own beside one without: a field below the group, whose
        // widget the other is.
        {"a named kid before a nameless one", RadioObjects("r1", {"a", nullptr}), "r1,r1.a,\ns1,s0,\ns1,s0,\n",
         {"1\tr1\t/s1", "1\tr1.a\t/s0", "2\tr1\t/s1", "2\tr1.a\t/s0"}},
        {"a named kid after a nameless one", RadioObjects("r1", {nullptr, "a"}), "r1.a,r1,\ns1,s0,\ns1,s0,\n",
         {"1\tr1\t/s0", "1\tr1.a\t/s1", "2\tr1\t/s0", "2\tr1.a\t/s1"}},
        {"a kid named like its group beside a nameless one", RadioObjects("r1", {"r1", nullptr}),
         "r1.r1,r1,\ns0,s1,\ns0,s1,\n", {"1\tr1\t/s1", "1\tr1.r1\t/s0", "2\tr1\t/s1", "2\tr1.r1\t/s0"}},
        {"a Japanese named kid beside a nameless one", RadioObjects("<FEFF6C0F540D>", {"<FEFF4F4F6240>", nullptr}),
         "\xEF\xBB\xBF氏名,氏名.住所,\ns1,s0,\ns1,s0,\n",
         {"1\t氏名\t/s1", "1\t氏名.住所\t/s0", "2\t氏名\t/s1", "2\t氏名.住所\t/s0"}},
    };
}

TEST(FieldTreeShapes, RadioGroupsWithNamedKidsMergeOnEveryPage)
{
    for (const RadioShape& shape : RadioShapes()) {
        SCOPED_TRACE(shape.what);
        ScratchFolder folder;
        WriteFile(folder / "form.pdf", ClassicPDF(shape.objects));
        WriteFile(folder / "rows.csv", shape.rows);
        const RunResult run = RunOstrel(folder, {folder / "form.pdf", folder / "rows.csv", folder / "out.pdf"});
        // Ends the whole test at the first shape that does not merge, since there would be no
        // output worth reading.
        ASSERT_EQ(run.status, 0) << run.errors;
        EXPECT_TRUE(ostreltest::IsSoundPDF(folder / "out.pdf"));
        // The lists must be equal in full and in order, so an additional field or a doubled one
        // fails as well.
        EXPECT_EQ(ostreltest::FieldValues(folder / "out.pdf"), shape.fields);
    }
}

// Pages of two templates whose radio kids have names of their own, filled by FIELD in turn.
TEST(FieldTreeShapes, RadioGroupsOfTwoTemplatesStayApart)
{
    ScratchFolder folder;
    const std::string first = folder / "first.pdf";
    const std::string second = folder / "second.pdf";
    WriteFile(first, ClassicPDF(RadioObjects("r1", {"a", "b"})));
    WriteFile(second, ClassicPDF(RadioObjects("r1", {"r1", "r1"})));
    VeskHandle handle = VeskCreate(nullptr, nullptr);
    ASSERT_NE(handle, nullptr);
    bool merged = VeskBeginVesk(handle, (folder / "out.pdf").c_str(), nullptr, 0, 0);
    // The first template comes back after the second, so its fields have to be found again after a
    // page whose group r1 has other kids.
    const std::vector<std::pair<std::string, std::pair<const char*, const char*>>> pages = {
        {first, {"r1.a", "s0"}}, {second, {"r1.r1", "s1"}}, {first, {"r1.b", "s1"}}};
    for (const auto& page : pages) {
        // After a failure no further call is made, so the text read below belongs to the first one
        // that failed.
        merged = merged && VeskBeginPage(handle, page.first.c_str(), 1, 0, 0) &&
                 VeskBeginField(handle, page.second.first, page.second.second) && VeskEndField(handle) &&
                 VeskEndPage(handle);
    }
    merged = merged && VeskEndVesk(handle);
    std::vector<char> text(VESK_ERROR_SIZE);
    // Copied out before the handle is deleted, because the check that prints it comes after that.
    VeskGetError(handle, text.data());
    VeskDelete(handle);
    ASSERT_TRUE(merged) << text.data();
    EXPECT_TRUE(ostreltest::IsSoundPDF(folder / "out.pdf"));
    // On page 3 r1.a is empty although page 1 set it to s0, and on page 1 r1.b is empty although
    // page 3 sets it: the values of two pages from one template do not mix.
    EXPECT_EQ(ostreltest::FieldValues(folder / "out.pdf"),
              (std::vector<std::string>{"1\tr1.a\t/s0", "1\tr1.b\t", "2\tr1.r1\t/s1", "3\tr1.a\t", "3\tr1.b\t/s1"}));
}

}  // namespace
