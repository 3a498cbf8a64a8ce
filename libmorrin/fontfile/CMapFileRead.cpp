// CMapFile: reading CMap files and streams (lines, tokens and the section
// state machine), and loading the usecmap parent.
#include "CMapFile.h"

#include <cstring>

#include "FontFileFailure.h"
#include "base/Exception.h"
#include "base/FileUtil.h"
#include "base/Load.h"
#include "base/ProcessText.h"
#include "object/PDFLexical.h"

namespace {

// Turns CMap text into the ranges and header values of a CMapFile. Parse and Load both run DoLoad,
// which reads line by line, deals with the header, title and comment lines itself, and hands the
// tokens of other lines to ReadTokens; a ReadState carries the current section from one line to
// the next. FinishLoad then settles the registry values, loads the usecmap parent and computes the
// flags. The parent is a CMapFile of its own that goes through the same steps, so a chain is read
// by recursion, bounded by LoadUseCMap.
constexpr const char* kClass = "CMapFile";
constexpr const char* kUndefined = "undefined CMap";
constexpr const char* kTitleKey = "%%Title:";
constexpr const char* kEndOfFile = "%%EOF";
// Tokens are split at these characters only, so "<00> <7f>" is two tokens and "<00><7f>" is one.
constexpr const char* kBlanks = " \t\f";

// kBfRangeArray has no row in kSections: it is entered at a "[" inside kBfRange and left at the
// "]", so ReadTokens gives it a case of its own.
enum class Section { kTop, kCodespace, kNotdef, kCIDRange, kBfChar, kBfRange, kBfRangeArray };

struct SectionKeyword
{
    const char* begin;
    const char* end;
    Section section;
};

// A new section needs a row here and a case in the inner switch of ReadTokens, whose default
// treats the section as bfrange.
constexpr SectionKeyword kSections[] = {
    {"begincodespacerange", "endcodespacerange", Section::kCodespace},
    {"beginnotdefrange", "endnotdefrange", Section::kNotdef},
    {"begincidrange", "endcidrange", Section::kCIDRange},
    {"beginbfchar", "endbfchar", Section::kBfChar},
    {"beginbfrange", "endbfrange", Section::kBfRange},
};

// Runs of blanks count as one separator and blank text gives no tokens, so a token is never empty.
std::vector<std::string> SplitBlanks(const std::string& text)
{
    std::vector<std::string> tokens;
    size_t start = text.find_first_not_of(kBlanks);
    while (start != std::string::npos) {
        size_t end = text.find_first_of(kBlanks, start);
        tokens.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? end : text.find_first_not_of(kBlanks, end);
    }
    return tokens;
}

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, strlen(prefix), prefix) == 0;
}

// A decimal integer kept in 16 bits; text that is no number gives 0.
int16_t Decimal16(const std::string& token)
{
    // Masking at each step keeps long digit strings from overflowing: 70000 ends as 4464. Digits
    // are read up to the first other character, so "12ab" gives 12.
    long value = 0;
    size_t i = token[0] == '-' || token[0] == '+' ? 1 : 0;
    for (; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i)
        value = (value * 10 + (token[i] - '0')) & 0xFFFF;
    return static_cast<int16_t>(token[0] == '-' ? -value : value);
}

TempString ToTempString(const std::string& text)
{
    return TempString::CreateFromChars(text.data(), static_cast<long>(text.size()));
}

// A CMap name from a file may only name a file of the CMap directory itself.
bool IsBareCMapName(const char* name)
{
    // "." and ".." consist of allowed characters, so the loop below would let them through.
    if (!name || !*name || strcmp(name, ".") == 0 || strcmp(name, "..") == 0)
        return false;
    // Path separators are not in the allowed set, so the name cannot lead out of the directory it
    // is appended to.
    for (const char* c = name; *c; ++c) {
        bool allowed = (*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9') ||
                       strchr("._+-", *c) != nullptr;
        if (!allowed)
            return false;
    }
    return true;
}

ProcessText& SharedDirectory()
{
    // Built on first use and shared by all CMapFile objects, so SetDirectory works even during
    // static initialization.
    static ProcessText shared;
    return shared;
}

} // namespace

void CMapFile::SetDirectory(const char* directory)
{
    SharedDirectory().Set(directory);
}

std::string CMapFile::GetDirectory()
{
    return SharedDirectory().Get();
}

struct CMapFile::ReadState
{
    Section section = Section::kTop;
    // Registry, ordering and supplement wait here because FinishLoad takes them over only as a
    // complete set.
    TempString pendingRegistry;
    TempString pendingOrdering;
    // -1 means that no /Supplement has been read.
    int16_t pendingSupplement = -1;
    // Copies, not references: the tokens of a line are gone when the next line is read, and an
    // array may run over several lines.
    std::string keptLow;
    std::string keptHigh;
    std::vector<std::string> collected;
};

bool CMapFile::LoadByName(const char* cmapName, Exception* err)
{
    if (!IsBareCMapName(cmapName))
        return false;
    std::string path = GetDirectory() + cmapName;
    if (!FileExists(path.c_str()))
        return false;
    return Parse(path.c_str(), err);
}

bool CMapFile::Parse(const char* path, Exception* err)
{
    if (!path || !*path)
        return false;
    // Declared outside the try so that the failure path can close it too.
    FileLoad stream;
    try {
        if (!FileExists(path)) {
            TempString message;
            message.Format("file not found: %s", path);
            throw Exception(kClass, "Parse", kUserError, message.GetText());
        }
        int64_t size = GetFileSize(path);
        // With a negative size Open was not called, so there is no stream error text to pass on.
        if (size < 0 || !stream.Open(path, 0, size))
            throw Exception(kClass, "Parse", kRuntimeLibraryError, size < 0 ? nullptr : stream.GetErrorText());
        DoLoad(&stream, false);
        AddUniJISRanges();
        stream.Close();
        return true;
    } catch (...) {
        RecordCaughtFailure(err, kClass, "Parse");
    }
    stream.Close();
    return false;
}

// The stream stays the caller's: unlike Parse, this neither opens nor closes it.
bool CMapFile::Load(::Load* stream, bool skipHeader)
{
    if (!stream)
        return false;
    return FailSoft([&] {
        DoLoad(stream, skipHeader);
        AddUniJISRanges();
        return true;
    });
}

void CMapFile::DoLoad(::Load* stream, bool skipHeader)
{
    ReadState state;
    bool headerSeen = skipHeader;
    char buffer[kLineSize];
    for (;;) {
        long stored = stream->GetLine(buffer, kLineSize, true, false);
        // An empty line also stores zero bytes, so only IsEOF or HasError may end the loop.
        if (stored == 0) {
            if (stream->IsEOF() || stream->HasError())
                break;
            continue;
        }
        std::string line(buffer, static_cast<size_t>(stored));
        // The first line that is not empty must equal the header exactly. With skipHeader a header
        // line may still be present; it is then dropped as a comment.
        if (!headerSeen) {
            if (line != kHeaderLine)
                throw Exception(kClass, "DefineByName", kInvalidFormat, "");
            headerSeen = true;
            continue;
        }
        // The title and the end marker both begin with '%', so they must be tested before comments
        // are skipped.
        if (StartsWith(line, kTitleKey)) {
            ReadTitle(line.c_str() + strlen(kTitleKey));
            continue;
        }
        if (line == kEndOfFile)
            break;
        if (line[0] == '%')
            continue;
        ReadTokens(state, SplitBlanks(line));
    }
    FinishLoad(state);
}

// "(name registry ordering supplement)": all four, or nothing.
void CMapFile::ReadTitle(const char* text)
{
    std::string title(text + strspn(text, kBlanks));
    // The size test comes first because front and back need a character and the length size - 2
    // below must not wrap.
    if (title.size() < 2 || title.front() != '(' || title.back() != ')')
        return;
    std::vector<std::string> words = SplitBlanks(title.substr(1, title.size() - 2));
    if (words.size() < 4)
        return;
    // Provisional values: a later /CMapName replaces the name, and FinishLoad may replace the
    // other three.
    name = ToTempString(words[0]);
    registry = ToTempString(words[1]);
    ordering = ToTempString(words[2]);
    supplement = Decimal16(words[3]);
}

// Hands the tokens of one line to the section state machine. A state that
// needs more tokens than the line has drops the rest of the line.
void CMapFile::ReadTokens(ReadState& state, const std::vector<std::string>& tokens)
{
    size_t count = tokens.size();
    for (size_t i = 0; i < count;) {
        const std::string& token = tokens[i];
        // Whether the line has at least n more tokens after the current one.
        auto has = [&](size_t n) { return i + n < count; };
        switch (state.section) {
        case Section::kTop: {
            if (!has(1))
                return;
            const std::string& next = tokens[i + 1];
            if (StartsWith(token, "/Registry") || StartsWith(token, "/Ordering")) {
                TempString value = ToTempString(DecodePDFString(next.c_str(), static_cast<long>(next.size())));
                (StartsWith(token, "/Registry") ? state.pendingRegistry : state.pendingOrdering) = value;
                i += 2;
            } else if (StartsWith(token, "/Supplement")) {
                state.pendingSupplement = Decimal16(next);
                i += 2;
            } else if (StartsWith(token, "/CMapName") || StartsWith(token, "/WMode")) {
                // Only a full definition counts: "/WMode 1 def" sets WMode to 1, while without
                // "def" both tokens are skipped and nothing is set.
                if (has(2) && tokens[i + 2] == "def") {
                    if (StartsWith(token, "/CMapName"))
                        name = ToTempString(DecodePDFName(next.c_str(), static_cast<long>(next.size())));
                    else
                        WMode = Decimal16(next);
                    i += 3;
                } else {
                    i += 2;
                }
            } else {
                if (next == "usecmap")
                    usecmapName = ToTempString(DecodePDFName(token.c_str(), static_cast<long>(token.size())));
                // Moves by one token only, so the next round sees an overlapping pair and a
                // keyword is found wherever it follows another token. In "2 begincidrange" the
                // token is "2" and next is the keyword.
                i += 1;
                for (const SectionKeyword& keyword : kSections) {
                    if (next == keyword.begin) {
                        state.section = keyword.section;
                        // Steps past the keyword too, so entries may follow on the same line. The
                        // count before it is not used; the section lasts until its end keyword.
                        i += 1;
                        break;
                    }
                }
            }
            break;
        }
        // Collects values until a "]" token, across lines if need be, then adds them as one range
        // and returns to the enclosing bfrange section.
        case Section::kBfRangeArray:
            if (token == "]") {
                AddBfRange(state.keptLow.c_str(), state.keptHigh.c_str(), state.collected);
                state.collected.clear();
                state.section = Section::kBfRange;
            } else {
                state.collected.push_back(token);
            }
            i += 1;
            break;
        default: {
            const SectionKeyword* keyword = nullptr;
            for (const SectionKeyword& candidate : kSections) {
                if (candidate.section == state.section)
                    keyword = &candidate;
            }
            // The keyword is never null here, since each section that reaches this case has a row
            // in kSections. The end test must precede the operand checks: an end keyword alone on
            // its line would otherwise be dropped and the section would not close.
            if (token == keyword->end) {
                state.section = Section::kTop;
                i += 1;
                break;
            }
            switch (state.section) {
            case Section::kCodespace:
                if (!has(1))
                    return;
                AddCodespaceRange(token.c_str(), tokens[i + 1].c_str());
                i += 2;
                break;
            case Section::kBfChar:
                if (!has(1))
                    return;
                AddBfChar(token.c_str(), tokens[i + 1].c_str());
                i += 2;
                break;
            case Section::kNotdef:
            case Section::kCIDRange:
                if (!has(2))
                    return;
                if (state.section == Section::kNotdef)
                    AddNotdefRange(token.c_str(), tokens[i + 1].c_str(), tokens[i + 2].c_str());
                else
                    AddCIDRange(token.c_str(), tokens[i + 1].c_str(), tokens[i + 2].c_str());
                i += 3;
                break;
            default: // bfrange
                if (!has(2))
                    return;
                // For "<01> <03> [ <0041> <0042> <0043> ]" this keeps <01> and <03>, and the step
                // of 3 below passes the "[", so <0041> is the first token collected.
                if (tokens[i + 2] == "[") {
                    state.keptLow = token;
                    state.keptHigh = tokens[i + 1];
                    state.collected.clear();
                    state.section = Section::kBfRangeArray;
                } else {
                    AddBfRange(token.c_str(), tokens[i + 1].c_str(), tokens[i + 2].c_str());
                }
                i += 3;
                break;
            }
            break;
        }
        }
    }
}

void CMapFile::FinishLoad(ReadState& state)
{
    // All three or none: with /Registry and /Ordering but no valid /Supplement, the values from
    // the title line stay.
    if (!state.pendingRegistry.IsEmpty() && !state.pendingOrdering.IsEmpty() && state.pendingSupplement >= 0) {
        registry = state.pendingRegistry;
        ordering = state.pendingOrdering;
        supplement = state.pendingSupplement;
    }
    // Waits until all lines are read, so that name is final for the cycle check.
    if (!usecmapName.IsEmpty())
        LoadUseCMap();
    ComputeFlags();
}

// The parent comes from the CMap directory first, else from the built-in
// definitions. A chain deeper than kMaxUseCMapDepth, or one that names a CMap
// already on it, is refused like an unknown name.
void CMapFile::LoadUseCMap()
{
    // Dropped first, so a failed load leaves no parent rather than an earlier one.
    parent.reset();
    bool cycle = TempString::Equals(usecmapName, name);
    // Walks from this CMap back to the one first asked for. If A uses B and B uses A, loading B's
    // parent finds A among the ancestors and stops.
    for (const CMapFile* ancestor = child_; ancestor && !cycle; ancestor = ancestor->child_)
        cycle = TempString::Equals(usecmapName, ancestor->name);
    // The CMap asked for has depth 0, so a parent at depth 8 is still loaded, but that one's own
    // usecmap is refused (8 + 1 > 8).
    if (cycle || depth_ + 1 > kMaxUseCMapDepth)
        throw Exception(kClass, "DefineByName", kUserError, kUndefined);
    auto loaded = std::make_unique<CMapFile>(lock_);
    // Depth and child must be set before loading, because the load may itself reach LoadUseCMap
    // and check them. The back pointer does not own; the parent is owned by this object.
    loaded->depth_ = depth_ + 1;
    loaded->child_ = this;
    Exception error;
    const char* parentName = usecmapName.GetText();
    // A file that exists but fails to load still falls back to the built-in definition; if that
    // succeeds, the file's error is dropped.
    if (!loaded->LoadByName(parentName, &error) && !loaded->DefineByName(parentName, &error)) {
        // Code 0 means neither attempt left a record, and the caller needs one to report.
        if (error.code == 0)
            error.Set(kClass, "DefineByName", kUserError, kUndefined);
        throw error;
    }
    // Assigned only after success, so parent is either null or completely loaded.
    parent = std::move(loaded);
}
