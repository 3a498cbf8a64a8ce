// The output side of the document: saving, releasing objects to the output
// at once, finishing the file, and writing it under a temporary name that
// replaces the target only at the end. qpdf and pdfinfo judge every file.
#include <optional>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/Store.h"
#include "document/CPDFCatalog.h"
#include "document/CPDFDate.h"
#include "document/CPDFInfo.h"
#include "document/CPDFMetadataStream.h"
#include "document/CPDFPage.h"
#include "TestSupport.h"
#include "pdfdoc/CPDFDoc.h"
#include "object/CPDFArray.h"
#include "object/CPDFName.h"
#include "object/CPDFStream.h"
#include "object/CPDFString.h"

namespace fs = std::filesystem;

using testsupport::Fixture;
using testsupport::RunCommand;

namespace {

using Entry = CPDFXRef::CPDFXRefEntry;


using testsupport::ErrorOf;

using testsupport::Quoted;

// Empty when "qpdf --check" passes without a warning, else what it said.
std::string QpdfVerdict(const std::string& path)
{
    int status = -1;
    std::string said = RunCommand("qpdf --check " + Quoted(path) + " 2>&1", &status);
    // qpdf writes its warnings to stderr, so the "2>&1" in the command is needed for this search
    // to see them. A file passes with status 0 and no WARNING in the text; otherwise the status
    // and the whole text come back, and a failed comparison with "" prints them.
    if (status == 0 && said.find("WARNING") == std::string::npos)
        return "";
    return "exit " + std::to_string(status) + ": " + said;
}

// Gives -1 when qpdf fails or is not there. ExpectSound takes -1 as "do not compare the count", so
// passing it QpdfPages(source) leaves out the page comparison when the source could not be
// counted.
int QpdfPages(const std::string& path)
{
    int status = -1;
    std::string said = RunCommand("qpdf --show-npages " + Quoted(path) + " 2>/dev/null", &status);
    return status == 0 ? std::atoi(said.c_str()) : -1;
}

// qpdf's verdict on a file written: sound, and of pages pages unless pages is -1.
void ExpectSound(const std::string& path, int pages = -1)
{
    // Without qpdf nothing is judged here and the calling test goes on, so what a test must prove
    // on every machine needs an assertion of its own beside this call.
    if (!testsupport::HasTool("qpdf"))
        return;
    EXPECT_EQ(QpdfVerdict(path), "") << path;
    // Zero is a real expectation, not a way to skip the count: a new document without a page is
    // checked to have exactly 0.
    if (pages >= 0) {
        EXPECT_EQ(QpdfPages(path), pages) << path;
    }
}

// A new document whose output is open for target.
bool StartNew(CPDFDoc& doc, const std::string& target)
{
    // The order matters: Create makes the document of version 1.7, and Save then opens the output
    // without finishing it. Until Flush the target does not appear, and the caller may register,
    // release and write objects in between.
    return doc.Create(nullptr, 1, 7) && doc.Save(target.c_str());
}

using testsupport::ReadFile;
using testsupport::WriteFile;
// A folder of its own for one test, removed with everything in it.
class Folder
{
public:
    // Needs a running test: current_test_info() is null outside of one, so a Folder cannot be a
    // global. The process number keeps two runs side by side apart, and remove_all clears what an
    // earlier process of the same number may have left.
    Folder()
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = fs::temp_directory_path() /
                ("save-" + std::string(test->test_suite_name()) + "-" + test->name() + "-" + std::to_string(getpid()));
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    // The tests declare the Folder before their documents, and destruction runs in reverse order:
    // a document lets go of its output before the folder under it is removed.
    ~Folder() { fs::remove_all(path_); }

    // Gives a string, not a path, so the result can be joined with +. As / binds tighter than +,
    // "The output " + folder / "link.pdf" + " is" builds the file's path first. An empty name
    // gives the folder's path with a slash at its end.
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }
    std::string Path() const { return path_.string(); }
    // The names in the folder that the output's temporary files take.
    std::vector<std::string> TempFiles() const
    {
        std::vector<std::string> names;
        for (const auto& item : fs::directory_iterator(path_)) {
            std::string name = item.path().filename().string();
            // The directory iterator leaves out "." and ".." by itself, so a name that begins with
            // a dot is a real hidden file.
            if (name.compare(0, 1, ".") == 0)
                names.push_back(name);
        }
        return names;
    }
    // The order of the names is the one the file system gives. A test that expects more than one
    // name has to sort them before it compares.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& item : fs::directory_iterator(path_))
            names.push_back(item.path().filename().string());
        return names;
    }

private:
    fs::path path_;
};

// Whether this process holds a file without a name in folder open (as /proc shows
// one: "FOLDER/#INODE (deleted)").
bool HoldsUnnamedFileIn(const std::string& folder)
{
    for (const auto& item : fs::directory_iterator("/proc/self/fd")) {
        // The form with an error code does not throw: a descriptor can be closed between the
        // listing and the reading of its link, and such an entry is passed over.
        std::error_code error;
        const std::string target = fs::read_symlink(item.path(), error).string();
        // rfind with position 0 matches at the start of the text or not at all. For the folder
        // /tmp/x the link "/tmp/x/#123 (deleted)" counts, while a named file "/tmp/x/a.pdf" or an
        // unnamed one in another folder does not.
        if (!error && target.rfind(folder + "/#", 0) == 0)
            return true;
    }
    return false;
}

using testsupport::Written;

// Takes both kinds of string object. Where the cast gives nothing the text "(no string)" is
// returned, so a test fails on a readable comparison instead of going through a null pointer.
std::string StringOf(CPDFObject* object)
{
    auto* string = ObjectCast<CPDFString>(object, CPDFObject::kString | CPDFObject::kText);
    return string ? string->ToString() : "(no string)";
}

// Hands the object over to the document; afterwards it is reached through the reference alone. The
// check is an EXPECT because an ASSERT can stand only in a function that returns void, so after a
// failure the reference comes back as it was constructed.
CPDFObjRef Register(CPDFDoc& doc, std::unique_ptr<CPDFObject> object)
{
    CPDFObjRef reference;
    EXPECT_TRUE(doc.RegistObj(std::move(object), &reference)) << ErrorOf(doc);
    return reference;
}

// A dictionary with the given references under /A, /B ...
std::unique_ptr<CPDFDict> DictWithRefs(const std::vector<CPDFObjRef>& references)
{
    auto dict = std::make_unique<CPDFDict>();
    // The key is one letter that moves on after each reference: {childRef, keptRef} gives /A for
    // the child and /B for the kept object. More than 26 references would run past Z.
    char key[2] = "A";
    for (const CPDFObjRef& reference : references) {
        dict->SetRef(key, reference);
        ++key[0];
    }
    return dict;
}

// The in-use and free entries of the section a file's "startxref" names,
// as a fresh open reads them (revision 1 is the file's newest).
std::map<int32_t, Entry> FileEntries(CPDFDoc& doc)
{
    std::map<int32_t, Entry> entries;
    // The document must be freshly opened: it then counts two revisions for a file that holds one,
    // and the file's own is at index 1. After Save the count is 1, so this index no longer fits.
    // Object 0 is not among the entries: a table "0 4" gives three, for the objects 1 to 3.
    doc.GetXRefAt(1)->ForEachEntry([&entries](int32_t objNum, const Entry& entry) { entries[objNum] = entry; });
    return entries;
}

// The numbers of the objects that are object streams or cross-reference streams.
std::set<int32_t> StreamsOfTheStructure(CPDFDoc& doc)
{
    std::set<int32_t> numbers;
    for (const auto& [objNum, entry] : FileEntries(doc)) {
        // A PDF stream cannot stand inside an object stream, so a compressed entry is neither of
        // the two kinds looked for and need not be loaded.
        if (!entry.inUse || entry.kind == Entry::kCompressed)
            continue;
        CPDFObject* object = doc.GetObj(CPDFObjRef(objNum, entry.genNum));
        if (doc.IsObjStream(object) || doc.IsXRefStream(object))
            numbers.insert(objNum);
    }
    return numbers;
}

// Every object in use as our writer puts it, by number.
std::map<int32_t, std::string> ObjectTexts(CPDFDoc& doc, const std::set<int32_t>& skip)
{
    std::map<int32_t, std::string> texts;
    for (const auto& [objNum, entry] : FileEntries(doc)) {
        if (!entry.inUse || skip.count(objNum))
            continue;
        // Objects in an object stream have generation 0 by the PDF standard, so the reference is
        // built with 0 and does not use the genNum of a compressed entry.
        CPDFObjRef reference(objNum, entry.kind == Entry::kCompressed ? 0 : entry.genNum);
        CPDFObject* object = doc.GetObj(reference);
        // An object that cannot be loaded leaves its error as its text, so comparing two maps
        // shows which number failed and why, instead of ending at the first one.
        texts[objNum] = object ? Written(*object) : "(missing: " + ErrorOf(doc) + ")";
    }
    return texts;
}

std::string KeyOf(const std::string& fixture)
{
    std::istringstream lines(ReadFile(Fixture("encrypted-keys.txt")));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string file, password, key;
        // The fields are split at white space, so a row needs all three: were the password left
        // out, the key would land in password and key would stay empty. A fixture that is not
        // listed gives an empty key.
        fields >> file >> password >> key;
        if (file == fixture)
            return key;
    }
    return "";
}

using testsupport::Hex;

// Fails while serializing: a stand-in for a write that goes wrong at the end.
class FailingObject : public CPDFNull
{
public:
    void Serialize(Store&, const CPDFObjKey& = CPDFObjKey()) const override
    {
        // Flush has to turn this exception into a false return with the error kept. The tests see
        // it as class, method, code and message joined by slashes: "FailingObject/Serialize/1/disk
        // full".
        throw CPDFException("FailingObject", "Serialize", kRuntimeLibraryError, "disk full");
    }
};

} // namespace

// ---- a new document

TEST(CPDFDocSave, ANewDocumentWithNoPageIsFinishedWithIDAndInfo)
{
    Folder folder;
    const std::string target = folder / "blank.pdf";
    CPDFDoc doc;
    ASSERT_TRUE(StartNew(doc, target)) << ErrorOf(doc);
    EXPECT_TRUE(doc.IsStreaming());
    // Flush ends the streaming, and from then on the document names the finished file as its
    // source, though it was created from none.
    ASSERT_TRUE(doc.Flush()) << ErrorOf(doc);
    EXPECT_FALSE(doc.IsStreaming());
    EXPECT_EQ(doc.GetSourcePath().ToString(), target);

    const std::string bytes = ReadFile(target);
    // The first 17 bytes are the version line of 10, with its CR LF, and a comment line of 7: the
    // percent sign, four bytes above 127 and CR LF. Such bytes tell other programs that the file
    // is binary.
    EXPECT_EQ(bytes.substr(0, 17), "%PDF-1.7\r\n%\xE2\xE3\xCF\xD3\r\n");
    // The first and the last place are the same when the text stands once. Were it missing, both
    // would be npos and equal too; the next check, which wants the table's first lines, rules that
    // out.
    EXPECT_EQ(bytes.find("\r\nxref\r\n"), bytes.rfind("\r\nxref\r\n")) << "one table";
    EXPECT_NE(bytes.find("xref\r\n0 4\r\n0000000000 65535 f\r\n"), std::string::npos);
    // Size is the highest object number plus one. The highest here is 3, the Info dictionary that
    // the finish adds, so the table has four rows, counting object 0.
    EXPECT_NE(bytes.find("/Size 4\r\n"), std::string::npos);
    EXPECT_EQ(bytes.compare(bytes.size() - 7, 7, "%%EOF\r\n"), 0);
    std::smatch id;
    ASSERT_TRUE(std::regex_search(bytes, id, std::regex("/ID \\[<([0-9A-F]{32})> <([0-9A-F]{32})>\\s*\\]")));
    // A file written for the first time has two equal identifiers of 16 bytes, 32 hex digits each.
    // A document that was opened and saved again keeps the first and gets a new second one, which
    // later tests check.
    EXPECT_EQ(id[1], id[2]);

    CPDFDoc back;
    ASSERT_TRUE(back.Open(nullptr, nullptr, target.c_str())) << ErrorOf(back);
    std::map<int32_t, Entry> entries = FileEntries(back);
    ASSERT_EQ(entries.size(), 3u);
    for (const auto& [objNum, entry] : entries)
        EXPECT_TRUE(entry.inUse) << objNum;
    CPDFObjRef infoRef;
    CPDFDict* info = back.GetTrailer()->Get_Info(&infoRef);
    ASSERT_TRUE(info);
    EXPECT_EQ(infoRef, CPDFObjRef(3, 0));
    EXPECT_EQ(StringOf(info->GetObj(&back, "Producer")), "libmorrin++");
    std::string creation = StringOf(info->GetObj(&back, "CreationDate"));
    EXPECT_TRUE(std::regex_match(creation, std::regex("D:[0-9]{14}([+-][0-9]{2}'[0-9]{2}'|Z00'00')"))) << creation;
    // Both dates of a new document come from the same moment. An opened one keeps its creation
    // date, and its ModDate alone moves on.
    EXPECT_EQ(StringOf(info->GetObj(&back, "ModDate")), creation);

    ExpectSound(target, 0);
}

// The date of the moment as pdfinfo -isodates gives it: local time, then the
// offset as +HH, +HH:MM or Z.
std::string IsoDate(time_t moment)
{
    // The result depends on the zone in force, so the caller sets TZ and calls tzset first;
    // localtime_r is not required to look at TZ by itself.
    struct tm local = {};
    localtime_r(&moment, &local);
    // The size of the offset is taken without its sign, which is printed apart, so that neither
    // hours nor minutes come out negative. For -12600 seconds: 12600 / 3600 is 3, the remaining
    // 1800 / 60 is 30, and the text ends in "-03:30".
    long east = local.tm_gmtoff < 0 ? -local.tm_gmtoff : local.tm_gmtoff;
    char text[64];
    int length = snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                          local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    if (east == 0)
        snprintf(text + length, sizeof text - length, "Z");
    else if (east % 3600 == 0)
        snprintf(text + length, sizeof text - length, "%c%02ld", local.tm_gmtoff < 0 ? '-' : '+', east / 3600);
    else
        snprintf(text + length, sizeof text - length, "%c%02ld:%02ld", local.tm_gmtoff < 0 ? '-' : '+', east / 3600,
                 east % 3600 / 60);
    return text;
}

// The same moment as pdfinfo gives it under TZ=UTC: converted to universal time.
std::string UniversalDate(time_t moment)
{
    struct tm utc = {};
    gmtime_r(&moment, &utc);
    char text[64];
    // The names of day and month are English in the C locale, which the test also sets for pdfinfo
    // with LC_ALL=C. Moment 0 gives "Thu Jan 01 00:00:00 1970 UTC".
    strftime(text, sizeof text, "%a %b %d %H:%M:%S %Y UTC", &utc);
    return text;
}

// Under a zone with daylight saving the dates must carry the offset of the
// moment: pdfinfo reads them back in that zone and converts them to universal
// time. Of Berlin and Sydney one keeps daylight saving at any time of the year.
TEST(CPDFDocSave, DatesCarryTheOffsetOfTheMomentUnderZonesWithDaylightSaving)
{
    if (!testsupport::HasTool("pdfinfo"))
        return;
    const char* savedTZ = getenv("TZ");
    // The value is copied because setenv may make the pointer from getenv stale. The pointer
    // itself is later tested for null only, which tells a TZ that was not set from one that was
    // set to nothing.
    const std::string saved = savedTZ ? savedTZ : "";
    Folder folder;
    bool sawDaylightSaving = false;
    for (const char* zone : {"Europe/Berlin", "Australia/Sydney"}) {
        // The commands run later inherit this zone, so pdfinfo -isodates converts with the same
        // rules as IsoDate here; the second pdfinfo call replaces it with UTC for itself.
        setenv("TZ", zone, 1);
        tzset();
        const std::string target = folder / (std::string(zone).substr(0, 6) + ".pdf");
        CPDFDoc doc;
        ASSERT_TRUE(StartNew(doc, target)) << ErrorOf(doc);
        ASSERT_TRUE(doc.CreatePage()) << ErrorOf(doc);
        ASSERT_TRUE(doc.ReleasePage(0)) << ErrorOf(doc);
        // Taken after the page is made and released, so the test also holds the dates to be those
        // of the finish and not of Create or Save.
        time_t before = time(nullptr);
        ASSERT_TRUE(doc.Flush()) << ErrorOf(doc);
        time_t after = time(nullptr);

        std::string local = RunCommand("LC_ALL=C pdfinfo -isodates " + Quoted(target) + " 2>&1");
        std::string universal = RunCommand("LC_ALL=C TZ=UTC pdfinfo " + Quoted(target) + " 2>&1");
        EXPECT_NE(local.find("Producer:        libmorrin++\n"), std::string::npos) << local;
        bool matched = false;
        // Flush may cross a second, so each second from before to after is tried. All three texts
        // have to match for the same moment; a creation date of one second with a ModDate of
        // another does not pass.
        for (time_t moment = before; moment <= after && !matched; ++moment) {
            struct tm broken = {};
            localtime_r(&moment, &broken);
            // Gathers over both zones whether daylight saving was in force. Without this the test
            // could pass with two winter offsets and prove nothing about the extra hour.
            sawDaylightSaving = sawDaylightSaving || broken.tm_isdst > 0;
            matched = local.find("CreationDate:    " + IsoDate(moment) + "\n") != std::string::npos &&
                      local.find("ModDate:         " + IsoDate(moment) + "\n") != std::string::npos &&
                      universal.find("CreationDate:    " + UniversalDate(moment) + "\n") != std::string::npos;
        }
        EXPECT_TRUE(matched) << zone << " wanted " << IsoDate(before) << " and " << UniversalDate(before) << "\n"
                             << local << universal;
        ExpectSound(target, 1);
    }
    EXPECT_TRUE(sawDaylightSaving) << "neither zone kept daylight saving";
    if (savedTZ)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

// ---- releasing objects to the output

TEST(CPDFDocSave, AReleasedObjectIsWrittenAtOnceAndListedWhereItWasWritten)
{
    Folder folder;
    const std::string target = folder / "released.pdf";
    CPDFDoc doc;
    ASSERT_TRUE(StartNew(doc, target)) << ErrorOf(doc);

    auto kept = std::make_unique<CPDFDict>();
    kept->SetObj(&doc, "Kept", CPDFName::CreateFromText("true"));
    // With the flag clear, a release that does not force leaves the object in memory, and so does
    // a release that reaches it from another object. It is written at the finish.
    kept->SetReleasable(false);
    CPDFObjRef keptRef = Register(doc, std::move(kept));
    CPDFObjRef childRef = Register(doc, CPDFString::CreateFromText("child"));
    CPDFObjRef parentRef = Register(doc, DictWithRefs({childRef, keptRef}));

    // Without force an object whose release flag is clear stays.
    EXPECT_TRUE(doc.ReleaseObj(keptRef, false));
    EXPECT_TRUE(doc.GetObj(keptRef));
    EXPECT_FALSE(doc.GetWrittenObjs()->GetEntry(keptRef.objNum));

    // The force holds for the object named and not for those it reaches: the child goes out
    // because its own flag allows it, while the kept object stays, though the parent names both.
    ASSERT_TRUE(doc.ReleaseObj(parentRef, true)) << ErrorOf(doc);
    // A released object is gone from memory, which is no error: GetObj gives null and the error
    // stays empty. HasObj remains true, as the number belongs to an object that stands in the
    // output.
    EXPECT_EQ(doc.GetObj(parentRef), nullptr);
    EXPECT_EQ(doc.GetObj(childRef), nullptr);
    EXPECT_EQ(ErrorOf(doc), "");
    EXPECT_TRUE(doc.HasObj(parentRef));
    EXPECT_TRUE(doc.GetObj(keptRef));
    ASSERT_TRUE(doc.GetWrittenObjs()->GetEntry(parentRef.objNum));
    ASSERT_TRUE(doc.GetWrittenObjs()->GetEntry(childRef.objNum));
    EXPECT_FALSE(doc.GetWrittenObjs()->GetEntry(keptRef.objNum));
    // The positions are noted before Flush and compared with both the bytes and the table of the
    // finished file, so a finish that moved or rewrote these objects would be noticed.
    const int64_t parentAt = doc.GetWrittenObjs()->GetEntry(parentRef.objNum)->position;
    const int64_t childAt = doc.GetWrittenObjs()->GetEntry(childRef.objNum)->position;
    // Releasing again, or releasing what is gone, changes nothing.
    EXPECT_TRUE(doc.ReleaseObj(parentRef, true));
    ASSERT_TRUE(doc.Flush()) << ErrorOf(doc);

    const std::string bytes = ReadFile(target);
    for (const auto& [reference, at] : {std::pair(parentRef, parentAt), std::pair(childRef, childAt)}) {
        std::string frame = std::to_string(reference.objNum) + " 0 obj\r\n";
        // A position points at the first digit of the object's header: for object 5 the bytes
        // there have to read "5 0 obj" and CR LF.
        EXPECT_EQ(bytes.compare(static_cast<size_t>(at), frame.size(), frame), 0) << reference.objNum;
    }
    CPDFDoc back;
    ASSERT_TRUE(back.Open(nullptr, nullptr, target.c_str())) << ErrorOf(back);
    std::map<int32_t, Entry> entries = FileEntries(back);
    EXPECT_EQ(entries[parentRef.objNum].position, parentAt);
    EXPECT_EQ(entries[childRef.objNum].position, childAt);
    // The object held back was written at the end, after the released ones.
    EXPECT_GT(entries[keptRef.objNum].position, parentAt);
    ASSERT_TRUE(back.GetObj(keptRef));
    EXPECT_EQ(Written(*back.GetObj(keptRef)), "<<\r\n/Kept /true\r\n>>");
    EXPECT_EQ(StringOf(back.GetObj(childRef)), "child");
    ExpectSound(target);
}

// WriteOut differs from ReleaseObj in two ways shown here: it writes an object whose release flag
// is clear, and it does not follow the references in it. The child and the page therefore stay in
// memory, to be changed or released later.
TEST(CPDFDocSave, AnObjectWrittenOutAloneLeavesWhatItNamesAndAPageReleasesItAsWritten)
{
    Folder folder;
    const std::string target = folder / "written-out.pdf";
    CPDFDoc doc;
    ASSERT_TRUE(StartNew(doc, target)) << ErrorOf(doc);
    ASSERT_TRUE(doc.CreatePage()) << ErrorOf(doc);
    CPDFObjRef pageRef;
    CPDFPage* page = doc.GetPage(0, &pageRef);
    ASSERT_TRUE(page) << ErrorOf(doc);

    // An annotation kept from release, as a page copy keeps its annotations until the
    // page is finished, naming the page and a child of its own.
    CPDFObjRef childRef = Register(doc, CPDFString::CreateFromText("child"));
    auto link = DictWithRefs({childRef, pageRef});
    link->SetReleasable(false);
    CPDFObjRef linkRef = Register(doc, std::move(link));
    auto annots = std::make_unique<CPDFArray>();
    ASSERT_TRUE(annots->PushRef(linkRef));
    // The array stands directly in the page, so the page still names the annotation by number
    // after the annotation itself has left memory.
    ASSERT_TRUE(page->SetObj(&doc, "Annots", std::move(annots)));

    EXPECT_FALSE(doc.IsWrittenOut(linkRef));
    ASSERT_TRUE(doc.WriteOut(linkRef)) << ErrorOf(doc);
    EXPECT_TRUE(doc.IsWrittenOut(linkRef));
    EXPECT_EQ(doc.GetObj(linkRef), nullptr);
    EXPECT_EQ(ErrorOf(doc), "");
    // What it names is neither written nor freed with it.
    EXPECT_TRUE(doc.GetObj(childRef));
    EXPECT_FALSE(doc.IsWrittenOut(childRef));
    EXPECT_TRUE(doc.GetPage(0));
    // Nothing is held under it any more.
    EXPECT_FALSE(doc.WriteOut(linkRef));

    // The page and its annotations are released after the link was written. They meet a reference
    // whose object is no longer held, and must take it as done: neither call may fail, and the
    // link must read back as it was written.
    ASSERT_TRUE(page->ReleaseAnnots()) << ErrorOf(doc);
    ASSERT_TRUE(doc.ReleasePage(0)) << ErrorOf(doc);
    ASSERT_TRUE(doc.Flush()) << ErrorOf(doc);

    CPDFDoc back;
    ASSERT_TRUE(back.Open(nullptr, nullptr, target.c_str())) << ErrorOf(back);
    auto* read = ObjectCast<CPDFDict>(back.GetObj(linkRef), CPDFObject::kDictionary);
    ASSERT_TRUE(read);
    // The expected text is built from the same references in the same order, so a changed key, a
    // lost reference or a renumbered object shows up as a difference.
    EXPECT_EQ(Written(*read), Written(*DictWithRefs({childRef, pageRef})));
    EXPECT_EQ(StringOf(back.GetObj(childRef)), "child");
    ExpectSound(target);
}

// Each object reached is released in turn, never inside the release of the
// one that reaches it: a long chain does not deepen the stack, and a cycle ends.
// The finished table is written straight from where each object went:
// objects released early, written by the caller early and written at the
// end stand at their frames, and the free numbers between them are chained
// in ascending order from object 0.
TEST(CPDFDocSave, TheTableListsEveryObjectWhereItWentAndChainsTheFreeNumbers)
{
    Folder folder;
    const std::string target = folder / "table.pdf";
    CPDFDoc doc;
    ASSERT_TRUE(StartNew(doc, target)) << ErrorOf(doc);
    std::vector<CPDFObjRef> refs;
    for (int i = 0; i < 6; ++i)
        refs.push_back(Register(doc, CPDFString::CreateFromText(("object " + std::to_string(i)).c_str())));
    // Of the six strings, number 1 is written now, 2, 3 and 5 are deleted, and 0 and 4 wait for
    // the finish. The Info dictionary takes the number of 2, so those of 3 and 5 remain free.
    ASSERT_TRUE(doc.ReleaseObj(refs[1], true)) << ErrorOf(doc);
    // The finish's Info dictionary takes the lowest free number.
    for (int i : {2, 3, 5})
        doc.DeleteObj(refs[static_cast<size_t>(i)]);
    CPDFObjRef reserved;
    // Two numbers in a row are set aside, and the reference returned is the first of them. Nothing
    // is held under them until the caller writes their contents itself.
    ASSERT_TRUE(doc.ReserveObjs(2, &reserved)) << ErrorOf(doc);
    // The higher number is written first, so the order in the file is not the order of the
    // numbers, and a table that relied on rising positions would fail here.
    for (int32_t objNum : {reserved.objNum + 1, reserved.objNum})
        ASSERT_TRUE(doc.WriteEarly(CPDFObjRef(objNum, 0), [](Store& out) { out.InsertString("(early)"); }));
    ASSERT_TRUE(doc.Flush()) << ErrorOf(doc);

    const std::string bytes = ReadFile(target);
    CPDFDoc back;
    ASSERT_TRUE(back.Open(nullptr, nullptr, target.c_str())) << ErrorOf(back);
    std::vector<int32_t> free;
    for (const auto& [objNum, entry] : FileEntries(back)) {
        if (!entry.inUse) {
            free.push_back(objNum);
            continue;
        }
        std::string frame = std::to_string(objNum) + " " + std::to_string(entry.genNum) + " obj\r\n";
        EXPECT_EQ(bytes.compare(static_cast<size_t>(entry.position), frame.size(), frame), 0) << objNum;
    }
    // FileEntries returns a map sorted by number, so the free numbers are collected in ascending
    // order and need no sorting.
    ASSERT_EQ(free, (std::vector<int32_t>{refs[3].objNum, refs[5].objNum}));
    const std::map<int32_t, Entry> entries = FileEntries(back);
    EXPECT_EQ(back.GetXRefAt(1)->GetFirstFree(), free[0]);
    // In a free entry the position holds the number of the next free object. The chain runs from
    // object 0 to refs[3], from there to refs[5], and the last names 0, which closes it.
    EXPECT_EQ(entries.at(free[0]).position, free[1]);
    EXPECT_EQ(entries.at(free[1]).position, 0);
    // Deleting an object raises its generation from 0 to 1, so a reference with the old generation
    // does not match a new object put under the same number.
    EXPECT_EQ(entries.at(free[0]).genNum, 1);
    for (int32_t objNum : {refs[1].objNum, reserved.objNum, reserved.objNum + 1})
        EXPECT_TRUE(entries.at(objNum).inUse) << objNum;
    ExpectSound(target);
}

TEST(CPDFDocSave, ALongChainAndACycleAreReleasedWhole)
{
    Folder folder;
    const std::string target = folder / "chain.pdf";
    CPDFDoc doc;
    ASSERT_TRUE(StartNew(doc, target)) << ErrorOf(doc);
    // Long enough that a release calling itself once per link would go 50000 levels deep.
    const int kLength = 50000;
    CPDFObjRef next = Register(doc, std::make_unique<CPDFDict>());
    const CPDFObjRef last = next;
    // Each new dictionary names the one registered before it, so next ends as the head of the
    // chain and last is its far end, 49999 references away. Releasing the head has to reach it.
    for (int i = 1; i < kLength; ++i)
        next = Register(doc, DictWithRefs({next}));
    ASSERT_TRUE(doc.ReleaseObj(next, true)) << ErrorOf(doc);
    EXPECT_EQ(doc.GetObj(last), nullptr);
    EXPECT_TRUE(doc.GetWrittenObjs()->GetEntry(last.objNum));

    CPDFObjRef first = Register(doc, std::make_unique<CPDFDict>());
    CPDFObjRef second = Register(doc, DictWithRefs({first}));
    // The cycle can be closed only once both are registered, as a reference needs a number: first
    // starts empty and is given /A for second afterwards. Releasing either one then leads back to
    // itself.
    static_cast<CPDFDict*>(doc.GetObj(first))->SetRef("A", second);
    ASSERT_TRUE(doc.ReleaseObj(first, true)) << ErrorOf(doc);
    EXPECT_EQ(doc.GetObj(first), nullptr);
    EXPECT_EQ(doc.GetObj(second), nullptr);
    ASSERT_TRUE(doc.Flush()) << ErrorOf(doc);
    ExpectSound(target);
}

// An array of numbers has nothing to hand over, but one number or many before or after a
// reference must not hide it: the object it names goes with the array's holder.
TEST(CPDFDocSave, AReleaseReachesAReferenceWhereverItStandsInAnArray)
{
    // One letter per element: i an integer, r a real, n a name (an atom of its own), R the child.
    const struct
    {
        const char* elements;
        bool reachesChild;
    } cases[] = {
        {"", false},     {"iir", false}, {"n", false},    {"R", true},      {"iirR", true},
        {"Rii", true},   {"irnR", true}, {"nR", true},    {"iiiiiiiiiiiiR", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.elements);
        // Made anew in each round: its constructor clears the folder, whose name is the same for
        // the whole test, so no output of the case before is met.
        Folder folder;
        CPDFDoc doc;
        ASSERT_TRUE(StartNew(doc, folder / "array.pdf")) << ErrorOf(doc);
        const CPDFObjRef childRef = Register(doc, CPDFString::CreateFromText("child"));
        auto array = std::make_unique<CPDFArray>();
        // Builds the array from its letters: "irnR" becomes 7, 0.5, /N and the reference to the
        // child. The long case puts twelve integers in front of the reference.
        for (const char* element = c.elements; *element; ++element) {
            bool pushed = false;
            if (*element == 'i')
                pushed = array->PushNumber(CPDFNumber(int32_t(7)));
            else if (*element == 'r')
                pushed = array->PushNumber(CPDFNumber(0.5));
            else if (*element == 'n')
                pushed = array->PushObj(&doc, CPDFName::CreateFromText("N"));
            else
                pushed = array->PushRef(childRef);
            ASSERT_TRUE(pushed);
        }
        auto parent = std::make_unique<CPDFDict>();
        ASSERT_TRUE(parent->SetObj(&doc, "K", std::move(array)));
        const CPDFObjRef parentRef = Register(doc, std::move(parent));
        ASSERT_TRUE(doc.ReleaseObj(parentRef, true)) << ErrorOf(doc);
        EXPECT_EQ(doc.GetObj(parentRef), nullptr);
        // Where the array names the child, it must be gone from memory and listed as written.
        // Elsewhere it must still be held and not be listed, as it is the finish that writes it.
        EXPECT_EQ(doc.GetObj(childRef) == nullptr, c.reachesChild);
        EXPECT_EQ(doc.GetWrittenObjs()->GetEntry(childRef.objNum).has_value(), c.reachesChild);
        ASSERT_TRUE(doc.Flush()) << ErrorOf(doc);
    }
}

// Without an output there is nowhere to write, so a release drops the object and what it reaches.
// HasObj turns false here, unlike after a release to an output, and the number may be given out
// again with generation 1.
TEST(CPDFDocSave, BeforeSaveAReleaseFreesTheObjectAndItsNumber)
{
    CPDFDoc doc;
    ASSERT_TRUE(doc.Create(nullptr, 1, 7));
    CPDFObjRef child = Register(doc, CPDFString::CreateFromText("child"));
    CPDFObjRef parent = Register(doc, DictWithRefs({child}));
    ASSERT_TRUE(doc.ReleaseObj(parent, true)) << ErrorOf(doc);
    for (const CPDFObjRef& reference : {parent, child}) {
        EXPECT_EQ(doc.GetObj(reference), nullptr);
        EXPECT_FALSE(doc.HasObj(reference));
        const std::optional<Entry> entry = doc.GetXRef()->GetEntry(reference.objNum);
        ASSERT_TRUE(entry);
        EXPECT_FALSE(entry->inUse);
        EXPECT_EQ(entry->genNum, 1);
    }
    // Nothing may be listed as written, or a later finish would take these numbers for objects
    // already in the file.
    EXPECT_EQ(doc.GetWrittenObjs()->GetCount(), 0);
}

TEST(CPDFDocSave, PagesReleasedOneByOneMakeAFileOfThatManyPages)
{
    Folder folder;
    const std::string target = folder / "pages.pdf";
    CPDFDoc doc;
    ASSERT_TRUE(StartNew(doc, target)) << ErrorOf(doc);
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(doc.CreatePage()) << ErrorOf(doc);
        CPDFObjRef pageRef;
        // The reference is taken before the release, which removes the page from memory. The index
        // counts the released pages too: the fifth page is at 4 although four have gone out.
        ASSERT_TRUE(doc.GetPage(i, &pageRef)) << ErrorOf(doc);
        ASSERT_TRUE(doc.ReleasePage(i)) << ErrorOf(doc);
        EXPECT_TRUE(doc.GetWrittenObjs()->GetEntry(pageRef.objNum)) << i;
    }
    ASSERT_TRUE(doc.Flush()) << ErrorOf(doc);
    ExpectSound(target, 5);
}

// ---- opened documents

TEST(CPDFDocSave, ObjectStreamsAreWrittenOutAsOrdinaryObjects)
{
    Folder folder;
    const std::string source = Fixture("open-object-streams.pdf");
    const std::string target = folder / "plain.pdf";
    // The expected texts are read through a document of their own, so that reading them loads
    // nothing into the one being saved. That one must fetch its objects from the source by itself
    // while it finishes.
    CPDFDoc original;
    ASSERT_TRUE(original.Open(nullptr, nullptr, source.c_str())) << ErrorOf(original);
    const std::set<int32_t> structure = StreamsOfTheStructure(original);
    ASSERT_FALSE(structure.empty());
    const std::map<int32_t, std::string> texts = ObjectTexts(original, structure);

    CPDFDoc doc;
    ASSERT_TRUE(doc.Open(nullptr, nullptr, source.c_str())) << ErrorOf(doc);
    ASSERT_TRUE(doc.Save(target.c_str())) << ErrorOf(doc);
    // Save folds the revisions into one, since the output gets a single table. A freshly opened
    // file with one revision counts 2, as the check on the file read back shows.
    EXPECT_EQ(doc.GetRevisionCount(), 1);
    ASSERT_TRUE(doc.Flush()) << ErrorOf(doc);

    const std::string bytes = ReadFile(target);
    EXPECT_EQ(bytes.find("/ObjStm"), std::string::npos);
    EXPECT_EQ(bytes.find("/XRef"), std::string::npos);
    EXPECT_EQ(bytes.find("/Prev"), std::string::npos);
    CPDFDoc back;
    ASSERT_TRUE(back.Open(nullptr, nullptr, target.c_str())) << ErrorOf(back);
    EXPECT_EQ(back.GetRevisionCount(), 2) << "one revision in the file";
    for (const auto& [objNum, entry] : FileEntries(back)) {
        EXPECT_EQ(entry.kind, Entry::kClassic) << objNum;
        // The object and cross-reference streams of the source have no use in a file with a
        // classic table. Their numbers are not given to others but listed as free, with the
        // generation raised to 1.
        if (structure.count(objNum)) {
            EXPECT_FALSE(entry.inUse) << objNum;
            EXPECT_EQ(entry.genNum, 1) << objNum;
        }
    }
    // The Info dictionary is the finish's own.
    CPDFObjRef infoRef;
    back.GetTrailer()->Get_Info(&infoRef);
    // Left out on both sides, as the finish changes its Producer and ModDate. If the source had
    // nothing under that number, the erase below does nothing.
    std::map<int32_t, std::string> written = ObjectTexts(back, {infoRef.objNum});
    std::map<int32_t, std::string> expected = texts;
    expected.erase(infoRef.objNum);
    EXPECT_EQ(written, expected);

    ExpectSound(target, QpdfPages(source));
}

TEST(CPDFDocSave, AnEncryptedDocumentIsWrittenWithItsOwnKeyAndFirstIdentifier)
{
    Folder folder;
    const std::string name = "encrypted-rc4-r3.pdf";
    const std::string source = Fixture(name);
    const std::string target = folder / "encrypted.pdf";
    CPDFDoc original;
    ASSERT_TRUE(original.Open(nullptr, nullptr, source.c_str())) << ErrorOf(original);
    // No number is skipped, so the objects are compared as a reader sees them after decryption,
    // apart from the Info dictionary that is taken out below.
    const std::map<int32_t, std::string> texts = ObjectTexts(original, {});
    CPDFArray* originalID = original.GetTrailer()->Get_ID();
    ASSERT_TRUE(originalID);
    const std::string firstID = StringOf(originalID->GetObj(&original, 0));
    const std::string secondID = StringOf(originalID->GetObj(&original, 1));

    CPDFDoc doc;
    ASSERT_TRUE(doc.Open(nullptr, nullptr, source.c_str())) << ErrorOf(doc);
    ASSERT_TRUE(doc.Save(target.c_str())) << ErrorOf(doc);
    ASSERT_TRUE(doc.Flush()) << ErrorOf(doc);

    CPDFDoc back;
    ASSERT_TRUE(back.Open(nullptr, nullptr, target.c_str())) << ErrorOf(back);
    ASSERT_TRUE(back.GetDecryptKey());
    // The file has to be encrypted with the key of the source. A new key would call for a new
    // Encrypt dictionary, and the passwords of the source could no longer be counted on to open
    // it.
    EXPECT_EQ(Hex(back.GetDecryptKey(), back.GetDecryptKeyBits()), KeyOf(name));
    CPDFArray* id = back.GetTrailer()->Get_ID();
    ASSERT_TRUE(id);
    // For this kind of encryption the PDF standard makes the first identifier part of the key's
    // derivation. Were it replaced, a reader would derive another key from the same password and
    // could not decrypt the file.
    EXPECT_EQ(StringOf(id->GetObj(&back, 0)), firstID);
    EXPECT_EQ(StringOf(id->GetObj(&back, 1)).size(), 16u);
    // The second identifier stands for this state of the file, so it has to differ from the
    // source's, still with 16 bytes.
    EXPECT_NE(StringOf(id->GetObj(&back, 1)), secondID);
    CPDFObjRef infoRef;
    CPDFDict* info = back.GetTrailer()->Get_Info(&infoRef);
    ASSERT_TRUE(info);
    EXPECT_EQ(StringOf(info->GetObj(&back, "Producer")), "libmorrin++");
    std::map<int32_t, std::string> written = ObjectTexts(back, {infoRef.objNum});
    std::map<int32_t, std::string> expected = texts;
    expected.erase(infoRef.objNum);
    EXPECT_EQ(written, expected);

    ExpectSound(target, QpdfPages(source));
    if (testsupport::HasTool("qpdf")) {
        std::string said = RunCommand("qpdf --show-encryption-key --show-encryption " + Quoted(target));
        EXPECT_NE(said.find("Encryption key = " + KeyOf(name)), std::string::npos) << said;
    }
}

// What qpdf says of a file opened with password (none when empty): the document key, the
// check and its status, and the whole file with its streams decrypted and uncompressed (qpdf
// leaves metadata kept clear as it stands, so a packet written encrypted stays garbled).
struct QpdfView
{
    // Stays empty when qpdf prints no key, as with a wrong password or a file that is not
    // encrypted.
    std::string key;
    std::string check;
    int checkStatus = -1;
    std::string plain;
};

QpdfView ViewWithQpdf(const std::string& path, const std::string& password)
{
    QpdfView view;
    // Begins with a space, so it can be put straight after the last option. An empty password adds
    // no option, and qpdf then opens the file as one that needs none.
    const std::string arguments = (password.empty() ? "" : " --password=" + Quoted(password)) + " " + Quoted(path);
    const std::string shown = RunCommand("qpdf --show-encryption-key --show-encryption" + arguments + " 2>&1");
    const std::string keyLabel = "Encryption key = ";
    const size_t at = shown.find(keyLabel);
    // Cuts from the end of the label to the end of its line. With the label of 17 characters at 0
    // and the line's end at 49, the length is 49 - 0 - 17 = 32, the hex digits of a 16-byte key.
    if (at != std::string::npos)
        view.key = shown.substr(at + keyLabel.size(), shown.find('\n', at) - at - keyLabel.size());
    view.check = RunCommand("qpdf --check" + arguments + " 2>&1", &view.checkStatus);
    // The lone "-" sends the rewritten file to standard output, where the tests search it for
    // text. Messages of qpdf are mixed in, so it is good for searching and not for comparing byte
    // by byte.
    view.plain = RunCommand("qpdf --qdf --object-streams=disable --decrypt" + arguments + " - 2>&1");
    return view;
}

// A file encrypted with RC4 (revision 4) whose Encrypt says EncryptMetadata false holds its XMP
// packets (the catalog's and a page's) unencrypted: they are read as they stand, written back
// unencrypted, and copied with the page as readable text; the key is the one qpdf derives (with
// the FF FF FF FF step of such files).
TEST(CPDFDocSave, MetadataKeptClearStaysReadableThroughOpenSaveAndPageCopy)
{
    if (!testsupport::HasTool("qpdf"))
        return;
    Folder folder;
    const std::string fixture = Fixture("encrypted-rc4-cleartext-xmp.pdf");
    const std::string documentTitle = "Document title in XMP";
    const std::string pageTitle = "Page title in XMP";
    const QpdfView original = ViewWithQpdf(fixture, "user");
    ASSERT_FALSE(original.key.empty());
    // Checks the fixture itself: if qpdf did not find the title in the source, looking for it in
    // the files written from it would prove nothing.
    ASSERT_NE(original.plain.find(documentTitle), std::string::npos);

    CPDFDoc doc;
    ASSERT_TRUE(doc.Open("user", nullptr, fixture.c_str())) << ErrorOf(doc);
    ASSERT_TRUE(doc.GetDecryptKey());
    EXPECT_EQ(Hex(doc.GetDecryptKey(), doc.GetDecryptKeyBits()), original.key);
    auto* catalog = dynamic_cast<CPDFCatalog*>(doc.GetTrailer()->Get_Root());
    ASSERT_NE(catalog, nullptr);
    CPDFMetadataStream* metadata = catalog->Get_Metadata();
    ASSERT_TRUE(metadata && metadata->GetData());
    // The data are not ended by a zero, so the string is built with their length. The title must
    // be found in them directly: had the packet been put through RC4 on reading, it would be
    // garbled.
    EXPECT_NE(std::string(metadata->GetData(), metadata->GetDataLength()).find(documentTitle), std::string::npos);

    const std::string saved = folder / "saved.pdf";
    ASSERT_TRUE(doc.Save(saved.c_str()) && doc.Flush()) << ErrorOf(doc);
    const QpdfView back = ViewWithQpdf(saved, "user");
    EXPECT_EQ(back.checkStatus, 0) << back.check;
    EXPECT_EQ(back.key, original.key);
    EXPECT_NE(back.plain.find(documentTitle), std::string::npos) << "the catalog's packet";
    EXPECT_NE(back.plain.find(pageTitle), std::string::npos) << "the page's packet";

    const std::string copied = folder / "copied.pdf";
    CPDFDoc target;
    CPDFDoc source;
    // The target is a new document without encryption, and && keeps the steps in order: its output
    // is opened, the source opened, its first page copied, the page released, and the file
    // finished. A failure stops the rest, and both errors are printed.
    ASSERT_TRUE(StartNew(target, copied) && source.Open("user", nullptr, fixture.c_str()) &&
                target.MergePage(&source, 0) && target.ReleasePage(0) && target.Flush())
        << ErrorOf(target) << " " << ErrorOf(source);
    // Opened without a password, as the copy is not encrypted. A packet that was decrypted by
    // mistake when copied would be unreadable here.
    const QpdfView copy = ViewWithQpdf(copied, "");
    EXPECT_EQ(copy.checkStatus, 0) << copy.check;
    EXPECT_NE(copy.plain.find(pageTitle), std::string::npos) << "the page's packet";
}

TEST(CPDFDocSave, AnOpenedInfoKeepsItsCreationDateAndOtherEntries)
{
    Folder folder;
    const std::string source = folder / "with-info.pdf";
    const std::string target = folder / "out.pdf";
    // Written by hand: catalog, page tree, Info with a creation date and a
    // title, and an ID whose first identifier stays.
    std::string bytes = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    // Notes the offset before adding the object, and the count after that is its number. So the
    // order of the calls fixes the numbers: catalog 1, page tree 2, Info 3, which the trailer
    // names as /Root 1 0 R and /Info 3 0 R.
    auto object = [&](const std::string& body) {
        offsets.push_back(bytes.size());
        bytes += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [] /Count 0 >>");
    object("<< /Title (Kept) /CreationDate (D:20200102030405+01'00') /ModDate (D:20200102030405+01'00') "
           "/Producer (someone) >>");
    // Taken before the word "xref" is added, as startxref must name the offset of that word.
    size_t xref = bytes.size();
    bytes += "xref\n0 4\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char line[32];
        // A row must be exactly 20 bytes: 10 digits, a space, 5 digits, a space, the letter n, a
        // space and the line feed. The first object follows the 9 bytes of "%PDF-1.4" and its line
        // feed, so its row starts with 0000000009.
        snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        bytes += line;
    }
    bytes += "trailer\n<< /Size 4 /Root 1 0 R /Info 3 0 R /ID [<00112233445566778899AABBCCDDEEFF> "
             "<FFEEDDCCBBAA99887766554433221100>] >>\nstartxref\n" +
             std::to_string(xref) + "\n%%EOF\n";
    WriteFile(source, bytes);

    CPDFDoc doc;
    ASSERT_TRUE(doc.Open(nullptr, nullptr, source.c_str())) << ErrorOf(doc);
    ASSERT_TRUE(doc.Save(target.c_str())) << ErrorOf(doc);
    ASSERT_TRUE(doc.Flush()) << ErrorOf(doc);

    CPDFDoc back;
    ASSERT_TRUE(back.Open(nullptr, nullptr, target.c_str())) << ErrorOf(back);
    CPDFObjRef infoRef;
    CPDFDict* info = back.GetTrailer()->Get_Info(&infoRef);
    ASSERT_TRUE(info);
    // The Info dictionary is changed in place and keeps its number; Title and CreationDate stay,
    // while Producer and ModDate are replaced.
    EXPECT_EQ(infoRef, CPDFObjRef(3, 0));
    EXPECT_EQ(StringOf(info->GetObj(&back, "Title")), "Kept");
    EXPECT_EQ(StringOf(info->GetObj(&back, "CreationDate")), "D:20200102030405+01'00'");
    EXPECT_NE(StringOf(info->GetObj(&back, "ModDate")), "D:20200102030405+01'00'");
    EXPECT_EQ(StringOf(info->GetObj(&back, "Producer")), "libmorrin++");
    CPDFArray* id = back.GetTrailer()->Get_ID();
    ASSERT_TRUE(id);
    // The length is given because the identifier begins with a zero byte; without it the string
    // would end there and be empty. The second one ends with a zero byte, which would be lost in
    // the same way.
    const std::string firstID("\x00\x11\x22\x33\x44\x55\x66\x77\x88\x99\xAA\xBB\xCC\xDD\xEE\xFF", 16);
    const std::string secondID("\xFF\xEE\xDD\xCC\xBB\xAA\x99\x88\x77\x66\x55\x44\x33\x22\x11\x00", 16);
    EXPECT_EQ(StringOf(id->GetObj(&back, 0)), firstID);
    EXPECT_NE(StringOf(id->GetObj(&back, 1)), secondID);
    EXPECT_EQ(StringOf(id->GetObj(&back, 1)).size(), 16u);
    ExpectSound(target);
}

// ---- the temporary file and the target

TEST(CPDFDocSave, TheTargetAppearsOnlyWhenFlushSucceeds)
{
    Folder folder;
    const std::string target = folder / "late.pdf";
    CPDFDoc doc;
    ASSERT_TRUE(StartNew(doc, target)) << ErrorOf(doc);
    ASSERT_TRUE(doc.CreatePage()) << ErrorOf(doc);
    ASSERT_TRUE(doc.ReleasePage(0)) << ErrorOf(doc);
    EXPECT_FALSE(fs::exists(target));
    // The unfinished output has no name: a program killed now leaves nothing.
    EXPECT_TRUE(folder.Names().empty());
    // An output without a name has no path to report. The file is looked for through the open
    // descriptors instead, and Flush must leave none of them behind.
    EXPECT_TRUE(doc.GetOutputPath().IsEmpty());
    EXPECT_TRUE(HoldsUnnamedFileIn(folder.Path()));
    ASSERT_TRUE(doc.Flush()) << ErrorOf(doc);
    EXPECT_FALSE(HoldsUnnamedFileIn(folder.Path()));
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"late.pdf"});
    ExpectSound(target, 1);
}

// The temporary file is made private; the finished file gets the permissions
// that writing the target in place would give it.
TEST(CPDFDocSave, TheOutputGetsThePermissionsOfAFileWrittenInPlace)
{
    Folder folder;
    // The mask belongs to the whole process and is put back after the loop, before the checks.
    // With 027 a new file asked for with 0666 gets 0640: read and write for the owner, read for
    // the group.
    const mode_t savedMask = umask(027);
    const std::string fresh = folder / "fresh.pdf";
    const std::string existing = folder / "existing.pdf";
    WriteFile(existing, "earlier contents");
    // These are permissions 0604, which the mask 027 could not give a new file, since it takes
    // reading from others. Finding them afterwards proves that they came from the file replaced.
    fs::permissions(existing, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    for (const std::string& target : {fresh, existing}) {
        CPDFDoc doc;
        ASSERT_TRUE(StartNew(doc, target)) << ErrorOf(doc);
        ASSERT_TRUE(doc.Flush()) << ErrorOf(doc);
        ExpectSound(target, 0);
    }
    umask(savedMask);
    EXPECT_EQ(fs::status(fresh).permissions(), fs::perms::owner_read | fs::perms::owner_write |
                                                   fs::perms::group_read);
    EXPECT_EQ(fs::status(existing).permissions(), fs::perms::owner_read | fs::perms::owner_write |
                                                      fs::perms::others_read);
}

TEST(CPDFDocSave, AnAbandonedDocumentLeavesAnEarlierFileAndNoTemporaryOne)
{
    Folder folder;
    const std::string target = folder / "kept.pdf";
    WriteFile(target, "earlier contents");
    {
        // The braces end the document's life with its output unfinished, so the destructor has to
        // drop it. The second half does the same through Close, after which the document still
        // exists.
        CPDFDoc doc;
        ASSERT_TRUE(StartNew(doc, target)) << ErrorOf(doc);
        ASSERT_TRUE(doc.CreatePage()) << ErrorOf(doc);
        ASSERT_TRUE(doc.ReleasePage(0)) << ErrorOf(doc);
        EXPECT_EQ(ReadFile(target), "earlier contents");
    }
    EXPECT_EQ(ReadFile(target), "earlier contents");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"kept.pdf"});

    CPDFDoc closed;
    ASSERT_TRUE(StartNew(closed, target)) << ErrorOf(closed);
    closed.Close();
    EXPECT_FALSE(closed.IsStreaming());
    EXPECT_EQ(ReadFile(target), "earlier contents");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"kept.pdf"});
}

TEST(CPDFDocSave, AFailedFlushRemovesTheTemporaryFileAndLeavesTheTarget)
{
    Folder folder;
    const std::string target = folder / "kept.pdf";
    WriteFile(target, "earlier contents");
    CPDFDoc doc;
    ASSERT_TRUE(StartNew(doc, target)) << ErrorOf(doc);
    // The object is not released early, so its Serialize runs during Flush, when a part of the
    // output has been written.
    Register(doc, std::make_unique<FailingObject>());
    EXPECT_FALSE(doc.Flush());
    EXPECT_EQ(ErrorOf(doc), "FailingObject/Serialize/1/disk full");
    EXPECT_FALSE(doc.IsStreaming());
    EXPECT_EQ(ReadFile(target), "earlier contents");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"kept.pdf"});

    // The rename at the very end fails when a folder has taken the target's place.
    const std::string blocked = folder / "blocked.pdf";
    CPDFDoc late;
    ASSERT_TRUE(StartNew(late, blocked)) << ErrorOf(late);
    // Made after Save, which found nothing at the path and accepted it. A file cannot be renamed
    // over a folder, and the folder inside shows that the target was not cleared to make room.
    fs::create_directories(fs::path(blocked) / "inside");
    EXPECT_FALSE(late.Flush());
    EXPECT_EQ(late.GetError().code, 1) << ErrorOf(late);
    // Only the hidden names are looked at, as the folder still holds kept.pdf and blocked.pdf.
    EXPECT_TRUE(folder.TempFiles().empty());
    EXPECT_TRUE(fs::is_directory(fs::path(blocked) / "inside"));
}

TEST(CPDFDocSave, SaveRefusesTargetsThatCannotBeWritten)
{
    Folder folder;
    fs::create_directories(folder / "real");
    std::ofstream(folder / "real/file.pdf") << "kept";
    fs::create_symlink(folder / "real/file.pdf", folder / "link.pdf");
    // Opening a pipe for writing waits for a reader, and there is none here. Save has to refuse it
    // by its kind before opening it, or the test would hang.
    ASSERT_EQ(mkfifo((folder / "fifo.pdf").c_str(), 0600), 0);
    const struct
    {
        std::string target;
        // In these cases 1 stands with a failure to open the output in its folder, and 3 with a
        // target that is refused for what it is: empty, a link or not a regular file.
        int code;
        std::string message; // the message holds this text
    } cases[] = {
        {folder / "missing/out.pdf", 1, folder / "missing/out.pdf"},
        {folder / "", 1, folder / ""},
        {"", 3, "No output path was given."},
        {folder / "link.pdf", 3, "The output " + folder / "link.pdf" + " is a symbolic link"},
        {folder / "fifo.pdf", 3, "The output " + folder / "fifo.pdf" + " is not a regular file"},
        {"/dev/null", 3, "The output /dev/null is not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        CPDFDoc doc;
        ASSERT_TRUE(doc.Create(nullptr, 1, 7));
        EXPECT_FALSE(doc.Save(c.target.c_str()));
        EXPECT_EQ(doc.GetError().code, c.code) << ErrorOf(doc);
        EXPECT_NE(doc.GetError().message.ToString().find(c.message), std::string::npos) << ErrorOf(doc);
        EXPECT_EQ(doc.GetError().methodName.ToString(), "Save");
        EXPECT_FALSE(doc.IsStreaming());
    }
    // The link, the pipe and the folder made above must be all that is there: a refused Save
    // leaves neither a new file nor a temporary one. Sorted, as the listing has no fixed order.
    std::vector<std::string> names = folder.Names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"fifo.pdf", "link.pdf", "real"}));
    EXPECT_TRUE(fs::is_symlink(folder / "link.pdf"));
    EXPECT_EQ(ReadFile(folder / "real/file.pdf"), "kept");
    // Had the finished file been renamed over the device, a regular file would stand there now,
    // which a run with enough rights could bring about.
    EXPECT_TRUE(fs::is_character_file("/dev/null"));

    CPDFDoc twice;
    ASSERT_TRUE(StartNew(twice, folder / "once.pdf")) << ErrorOf(twice);
    // A document has one output at a time. The second Save fails without touching the first, which
    // can still be finished under its own name.
    EXPECT_FALSE(twice.Save((folder / "twice.pdf").c_str()));
    EXPECT_TRUE(twice.IsStreaming()) << "the first output stays open";
    ASSERT_TRUE(twice.Flush()) << ErrorOf(twice);
    EXPECT_TRUE(fs::exists(folder / "once.pdf"));
    EXPECT_FALSE(fs::exists(folder / "twice.pdf"));
    EXPECT_TRUE(folder.TempFiles().empty());
    ExpectSound(folder / "once.pdf", 0);
}

TEST(CPDFDocSave, SavingOverTheSourceReplacesItOnlyAtTheEnd)
{
    Folder folder;
    const std::string path = folder / "source.pdf";
    // Works on a copy, since the file that is read is also the one replaced, and the fixture must
    // stay as it is for other tests.
    fs::copy_file(Fixture("open-object-streams.pdf"), path);
    const std::string before = ReadFile(path);
    CPDFDoc doc;
    ASSERT_TRUE(doc.Open(nullptr, nullptr, path.c_str())) << ErrorOf(doc);
    ASSERT_TRUE(doc.Save(path.c_str())) << ErrorOf(doc);
    // Objects still come from the source while the output is being written.
    ASSERT_TRUE(doc.GetTrailer()->Get_Root()) << ErrorOf(doc);
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"source.pdf"});
    EXPECT_TRUE(HoldsUnnamedFileIn(folder.Path()));
    ASSERT_TRUE(doc.Flush()) << ErrorOf(doc);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"source.pdf"});
    EXPECT_NE(ReadFile(path), before);
    EXPECT_EQ(doc.GetSourcePath().ToString(), path);
    // The expected count comes from the fixture, as the copy has been replaced by the output and
    // could only be compared with itself.
    ExpectSound(path, QpdfPages(Fixture("open-object-streams.pdf")));
}
