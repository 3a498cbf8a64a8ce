// The cross-reference check (xrefcheck) on small hand-written files, each with one
// fault in its cross-reference sections, on files other programs wrote and on the
// page copier's output.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "TestSupport.h"

using namespace std::string_literals;

namespace {

const std::string kXRefCheck = std::string(VESK_TEST_TOOLS) + "/xrefcheck";

// A PDF written byte by byte: objects, then classic cross-reference sections whose
// entries a case may change before they are written.
class HandWritten
{
public:
    // One 20-byte line of a section, in the terms of the PDF format: type 'n' is an object in use
    // and offset its byte position, type 'f' a free one, for which the first number is the next
    // free object instead.
    struct Entry
    {
        int64_t offset;
        int generation;
        char type;
    };

    // Appends "num gen obj" (or header as given), body and "endobj"; the next section
    // lists the object at the offset of its header.
    int64_t Object(int num, const std::string& body, int generation = 0, const std::string& header = "")
    {
        // Taken before anything is appended, so it is the position of the header's first byte. The
        // opening lines in data_ take 15 bytes, so the first object lies at 15; with AddPage's
        // catalog, 49 bytes long, the second lies at 64.
        const int64_t offset = static_cast<int64_t>(data_.size());
        data_ += (header.empty() ? std::to_string(num) + " " + std::to_string(generation) + " obj" : header) + "\n" +
                 body + "\nendobj\n";
        // A number added again replaces its pending entry, while the bytes of the earlier object
        // stay in the file.
        entries_[num] = {offset, generation, 'n'};
        return offset;
    }

    // The entries of the next section, for a case to change.
    Entry& EntryOf(int num) { return entries_.at(num); }
    int64_t Size() const { return static_cast<int64_t>(data_.size()); }

    // Writes the section (a subsection per run of numbers), its trailer with Size
    // (default: one above the highest number) and Prev, and startxref; returns the
    // section's offset. The next section starts empty.
    int64_t Section(int64_t prev = -1, int size = -1)
    {
        const int64_t offset = Size();
        // Only a first section gets entry 0, the head of the free list with generation 65535; an
        // update lists just what it changes.
        if (prev < 0)
            entries_[0] = {0, 65535, 'f'};
        data_ += "xref\r\n";
        for (auto run = entries_.begin(); run != entries_.end();) {
            auto end = run;
            int count = 0;
            // The run goes on while the numbers follow without a gap: entries 0 to 3 give one
            // subsection "0 4", entries 1 and 3 would give "1 1" and "3 1".
            while (end != entries_.end() && end->first == run->first + count) {
                ++end;
                ++count;
            }
            data_ += std::to_string(run->first) + " " + std::to_string(count) + "\r\n";
            for (; run != end; ++run) {
                char line[32];
                // The format wants entries of exactly 20 bytes: 10 digits, a space, 5 digits, a
                // space, the type and a two-byte line end.
                snprintf(line, sizeof line, "%010lld %05d %c\r\n", static_cast<long long>(run->second.offset),
                         run->second.generation, run->second.type);
                data_ += line;
            }
        }
        // The map is sorted, so its last key is the highest number. An update must therefore have
        // at least one object added before it, as nothing else fills the map.
        const int highest = entries_.rbegin()->first;
        data_ += "trailer\r\n<< /Size " + std::to_string(size < 0 ? highest + 1 : size) + " /Root 1 0 R" +
                 (prev >= 0 ? " /Prev " + std::to_string(prev) : "") + " >>\r\nstartxref\r\n" + std::to_string(offset) +
                 "\r\n%%EOF\r\n";
        // From here on EntryOf throws for the objects just written, so a case must change an entry
        // before it calls Section.
        entries_.clear();
        return offset;
    }

    const std::string& Data() const { return data_; }

private:
    // The second line is a comment of bytes above 127, the customary sign that a PDF holds binary
    // data.
    std::string data_ = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::map<int, Entry> entries_;
};

// The three objects of a one-page document.
void AddPage(HandWritten& pdf)
{
    // This must be object 1, since each trailer that Section writes names 1 0 R as its Root.
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
}

// A file and the message xrefcheck gives after "error PATH: ", empty for "ok PATH".
struct Made
{
    std::string pdf;
    std::string error;
};

// A file name of this process in $TMPDIR (else /tmp).
std::string ScratchPath(const std::string& name)
{
    // A TMPDIR that is set but empty counts as unset.
    const char* tmp = getenv("TMPDIR");
    return std::string(tmp && tmp[0] ? tmp : "/tmp") + "/xrefcheck-" + std::to_string(getpid()) + "-" + name;
}

// The end of the messages about a single entry, which tells in which section of a Prev chain that
// entry stands.
std::string At(int64_t offset)
{
    return " (cross-reference section at byte " + std::to_string(offset) + ")";
}

// Each case builds its file only when called and works out the expected offsets from the same
// builder, so the messages follow when a body changes.
const std::vector<std::pair<const char*, std::function<Made()>>> kCases = {
    {"a sound file", [] {
         HandWritten pdf;
         AddPage(pdf);
         pdf.Section();
         return Made{pdf.Data(), ""};
     }},
    {"line ends and a comment inside an object header", [] {
         HandWritten pdf;
         AddPage(pdf);
         // PDF counts the NUL byte as white space. The s suffix keeps it in the string, which
         // would otherwise end before "obj".
         pdf.Object(4, "(x)", 0, "4\r\n0 % the generation\n\0obj"s);
         pdf.Section();
         return Made{pdf.Data(), ""};
     }},
    {"an offset one byte too far", [] {
         HandWritten pdf;
         AddPage(pdf);
         // The increment changes the entry and yields the expected offset at once. Being one digit
         // long, the number 2 is skipped entirely and the offset meets " 0 obj".
         const int64_t offset = ++pdf.EntryOf(2).offset;
         const int64_t section = pdf.Section();
         return Made{pdf.Data(), "object 2: offset " + std::to_string(offset) + " is not at an object header" + At(section)};
     }},
    {"an offset one byte short", [] {
         HandWritten pdf;
         AddPage(pdf);
         // The byte before the header is the line end after the previous "endobj", so the check
         // may not skip white space to reach a header.
         const int64_t offset = --pdf.EntryOf(3).offset;
         const int64_t section = pdf.Section();
         return Made{pdf.Data(), "object 3: offset " + std::to_string(offset) + " is not at an object header" + At(section)};
     }},
    {"an offset at another object's header", [] {
         HandWritten pdf;
         AddPage(pdf);
         const int64_t offset = pdf.EntryOf(2).offset = pdf.EntryOf(3).offset;
         const int64_t section = pdf.Section();
         return Made{pdf.Data(), "object 2: offset " + std::to_string(offset) + " holds object 3 0, not 2 0" + At(section)};
     }},
    {"an offset past the end of the file", [] {
         HandWritten pdf;
         AddPage(pdf);
         pdf.EntryOf(3).offset = 99999;
         const int64_t section = pdf.Section();
         return Made{pdf.Data(), "object 3: offset 99999 lies past the end of the file (" +
                                     std::to_string(pdf.Size()) + " bytes)" + At(section)};
     }},
    {"a generation that the header does not have", [] {
         HandWritten pdf;
         AddPage(pdf);
         const int64_t offset = pdf.EntryOf(1).offset;
         pdf.EntryOf(1).generation = 1;
         const int64_t section = pdf.Section();
         return Made{pdf.Data(), "object 1: offset " + std::to_string(offset) + " holds object 1 0, not 1 1" + At(section)};
     }},
    {"a trailer Size that misses the last entry", [] {
         HandWritten pdf;
         AddPage(pdf);
         // Size 3 allows the numbers 0 to 2, yet the section also lists object 3.
         const int64_t section = pdf.Section(-1, 3);
         return Made{pdf.Data(), "object 3: not below the trailer's Size 3" + At(section)};
     }},
    {"two sound updates on a Prev chain", [] {
         HandWritten pdf;
         AddPage(pdf);
         int64_t prev = pdf.Section();
         pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] >>");
         pdf.Object(4, "(note)");
         prev = pdf.Section(prev);
         pdf.Object(4, "(note again)", 1);
         // The last section lists object 4 with generation 1 and the one before it with generation
         // 0; each must match the header at its own offset.
         pdf.Section(prev);
         return Made{pdf.Data(), ""};
     }},
    {"a bad entry in the oldest section of a Prev chain", [] {
         HandWritten pdf;
         AddPage(pdf);
         // No later section lists object 2 again, so the fault shows only if the check follows
         // both Prev links to the oldest section.
         const int64_t offset = pdf.EntryOf(2).offset = pdf.EntryOf(1).offset;
         const int64_t oldest = pdf.Section();
         pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] >>");
         const int64_t middle = pdf.Section(oldest);
         pdf.Object(4, "(note)");
         pdf.Section(middle);
         return Made{pdf.Data(), "object 2: offset " + std::to_string(offset) + " holds object 1 0, not 2 0" + At(oldest)};
     }},
    {"a Prev past the end of the file", [] {
         HandWritten pdf;
         AddPage(pdf);
         // The first section is written as if it were an update, so it has no entry 0. The
         // expected message names the trailer's Prev rather than an entry and carries no section
         // offset.
         pdf.Section(123456);
         return Made{pdf.Data(), "Prev 123456 lies past the end of the file (" + std::to_string(pdf.Size()) + " bytes)"};
     }},
};

}  // namespace

TEST(XRefCheck, FindsTheFaultOfEachHandWrittenFile)
{
    const std::string path = ScratchPath("case.pdf");
    for (const auto& [what, make] : kCases) {
        SCOPED_TRACE(what);
        const Made made = make();
        testsupport::WriteFile(path, made.pdf);
        // Neither of the expected values, so a status that was never set cannot pass.
        int status = -1;
        const std::string line = testsupport::RunCommand("'" + kXRefCheck + "' '" + path + "'", &status);
        EXPECT_EQ(line, made.error.empty() ? "ok " + path + "\n" : "error " + path + ": " + made.error + "\n");
        EXPECT_EQ(status, made.error.empty() ? 0 : 1);
        unlink(path.c_str());
    }
}

TEST(XRefCheck, PassesFilesOfOtherWritersAndOfThePageCopier)
{
    const std::string copy = ScratchPath("copy.pdf");
    int status = -1;
    testsupport::RunCommand("'" + std::string(VESK_TEST_TOOLS) + "/pagecopy' '" +
                                testsupport::Fixture("object-form.pdf") + "' '" + copy + "' 3",
                            &status);
    // Without the copy the check below would fail for a reason that has nothing to do with
    // cross-references, so the test stops here.
    ASSERT_EQ(status, 0);
    // A hybrid file, incremental updates, and cross-reference and object streams.
    std::string command = "'" + kXRefCheck + "' '" + copy + "'";
    for (const char* name : {"xref-hybrid.pdf", "open-incremental.pdf", "open-linearized-updated.pdf",
                             "real/qpdf-reportlab-form.pdf", "real/gs-1.7.pdf"})
        command += " '" + testsupport::Fixture(name) + "'";
    // One run takes all the files and its status is 0 only when each passes; the printed lines
    // show which one failed.
    const std::string lines = testsupport::RunCommand(command, &status);
    EXPECT_EQ(status, 0) << lines;
    unlink(copy.c_str());
}
