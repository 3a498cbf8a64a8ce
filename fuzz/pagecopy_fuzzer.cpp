// Fuzzes copying a page: the input is opened as a template and its first
// page copied twice into a new output (the first copy lets go of what it copied,
// the second reads it again and meets the first one's copy map) and released as
// the merge does, so that annotations, field trees
// and the output's form are typed, copied and merged from hostile input. A
// refusal or a failed copy always says why, in words. Half of the mutations
// work on the annotation graph (Parent, Kids, Annots, P, Popup, IRT), so that
// the page's annotations and its field tree come to disagree, or turn a link
// into a field entry (V, DV, DA, MK, DR) that names its own object or another.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "base/Load.h"
#include "document/CPDFPage.h"
#include "pdfdoc/CPDFDoc.h"
#include "pdfdoc/CPDFLib.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

// Ends the run when doc failed without a message.
void RequireMessage(const CPDFDoc& doc)
{
    if (doc.GetError().code == 0 || doc.GetError().message.IsEmpty())
        abort();
}

constexpr std::string_view kLinkKeys[] = {"/Parent", "/Kids", "/Annots", "/P", "/Popup", "/IRT"};
// Field entries whose values a copy of a field copies: naming a field, they must not be followed for ever.
constexpr std::string_view kFieldKeys[] = {"/V", "/DV", "/DA", "/MK", "/DR"};

bool IsDelimiterOrSpace(char c)
{
    return std::strchr(" \t\r\n\f[]<>()/%", c) != nullptr || c == '\0';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A place in the input: an entry under one of the link keys, and where its value starts.
struct Link
{
    size_t key;
    size_t keyLength;
    size_t value;
};

std::vector<Link> FindLinks(const std::string& text)
{
    std::vector<Link> links;
    for (std::string_view key : kLinkKeys) {
        for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
            size_t end = at + key.size();
            if (end < text.size() && !IsDelimiterOrSpace(text[end]))
                continue;
            size_t value = end;
            while (value < text.size() && std::strchr(" \t\r\n", text[value]))
                ++value;
            links.push_back(Link{at, key.size(), value});
        }
    }
    return links;
}

// The reference "N G R" that starts at position; its length, or 0 when there is none.
size_t ReferenceAt(const std::string& text, size_t position)
{
    size_t at = position;
    for (int part = 0; part < 2; ++part) {
        const size_t start = at;
        while (at < text.size() && IsDigit(text[at]))
            ++at;
        if (at == start || at >= text.size() || text[at] != ' ')
            return 0;
        ++at;
    }
    return at < text.size() && text[at] == 'R' ? at + 1 - position : 0;
}

// The numbers of the objects the input defines ("N G obj").
std::vector<std::string> ObjectNumbers(const std::string& text)
{
    std::vector<std::string> numbers;
    for (size_t at = text.find(" obj"); at != std::string::npos; at = text.find(" obj", at + 1)) {
        size_t generation = text.rfind(' ', at - 1);
        if (generation == std::string::npos || generation == 0)
            continue;
        size_t start = generation;
        while (start > 0 && IsDigit(text[start - 1]))
            --start;
        if (start < generation)
            numbers.push_back(text.substr(start, generation - start));
    }
    return numbers;
}

// The number of the object whose body holds position ("N G obj" before it); empty when none.
std::string EnclosingObject(const std::string& text, size_t position)
{
    size_t at = text.rfind(" obj", position);
    if (at == std::string::npos || at == 0)
        return "";
    size_t generation = text.rfind(' ', at - 1);
    if (generation == std::string::npos)
        return "";
    size_t start = generation;
    while (start > 0 && IsDigit(text[start - 1]))
        --start;
    return text.substr(start, generation - start);
}

// Writes replacement over the text at position, padded with spaces to length; false
// when it does not fit. The input keeps its length, so its offsets stay right.
bool Overwrite(std::string& text, size_t position, size_t length, const std::string& replacement)
{
    if (replacement.size() > length)
        return false;
    text.replace(position, length, replacement + std::string(length - replacement.size(), ' '));
    return true;
}

// One change to the annotation graph: a link key renamed (the entry is lost), the
// object a link names changed to another object, an element of Kids or Annots
// made to repeat the one before it, or a link that names an object made a field
// entry naming the same object or the one that holds it. False when the input
// offers no place for it.
bool MutateAnnotGraph(std::string& text, std::minstd_rand& random)
{
    const std::vector<Link> links = FindLinks(text);
    if (links.empty())
        return false;
    const Link& link = links[random() % links.size()];
    switch (random() % 4) {
    case 0:
        text[link.key + link.keyLength - 1] = 'x';
        return true;
    case 3: {
        size_t length = ReferenceAt(text, link.value);
        const std::string self = EnclosingObject(text, link.key);
        if (length == 0 || !Overwrite(text, link.key, link.keyLength,
                                      std::string(kFieldKeys[random() % std::size(kFieldKeys)])))
            return false;
        return self.empty() || random() % 2 == 0 || Overwrite(text, link.value, length, self + " 0 R");
    }
    case 1: {
        const std::vector<std::string> numbers = ObjectNumbers(text);
        size_t position = link.value;
        if (position < text.size() && text[position] == '[')
            ++position;
        size_t length = ReferenceAt(text, position);
        if (numbers.empty() || length == 0)
            return false;
        return Overwrite(text, position, length, numbers[random() % numbers.size()] + " 0 R");
    }
    default: {
        if (link.value >= text.size() || text[link.value] != '[')
            return false;
        size_t first = link.value + 1;
        size_t firstLength = ReferenceAt(text, first);
        size_t second = first + firstLength;
        while (second < text.size() && std::strchr(" \t\r\n", text[second]))
            ++second;
        size_t secondLength = ReferenceAt(text, second);
        if (firstLength == 0 || secondLength == 0)
            return false;
        return Overwrite(text, second, secondLength, text.substr(first, firstLength));
    }
    }
}

} // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
    std::minstd_rand random(seed);
    if (random() % 2 == 0) {
        std::string text(reinterpret_cast<const char*>(data), size);
        if (MutateAnnotGraph(text, random) && text.size() <= maxSize) {
            std::memcpy(data, text.data(), text.size());
            return text.size();
        }
    }
    return LLVMFuzzerMutate(data, size, maxSize);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // No font folder: the standard fonts of a new form need none, and fontconfig is left alone.
    static std::unique_ptr<CPDFLib> lib = CPDFLib::Create(nullptr, nullptr, nullptr, nullptr, "/nonexistent", -1);
    CPDFDoc output;
    if (!lib || !output.Create(lib.get(), 1, 7))
        abort();
    CPDFObjRefMap copies;
    auto input = std::make_unique<StrLoad>();
    if (!input->Open(data, static_cast<int64_t>(size)))
        return 0;
    CPDFDoc source;
    if (!source.OpenFrom("", nullptr, std::move(input))) {
        RequireMessage(source);
        return 0;
    }
    for (int copy = 0; copy < 4; ++copy) {
        // The first copy lets go of what it copied, as the first row's does; the second
        // reads it again from the input. The later ones keep the template loaded as the
        // rows after it do: the second keeps each widget's copy as its prototype, the
        // third is judged against it, the fourth clones what came out the same.
        source.SetDupMap(&copies);
        bool merged = output.MergePage(&source, 0, copy == 0);
        // The copy lends the source its maps only for the length of the call.
        if (source.GetDupMap() != &copies || source.GetPageRefMap())
            abort();
        source.SetDupMap(nullptr);
        if (!merged) {
            RequireMessage(output);
            return 0;
        }
        // The merge lets go of the page's annotations first, then of the page.
        CPDFPage* page = output.GetPage(output.GetPageCount() - 1);
        if (!page || !page->ReleaseAnnots())
            return 0;
        if (!output.ReleasePage(output.GetPageCount() - 1))
            RequireMessage(output);
    }
    return 0;
}
