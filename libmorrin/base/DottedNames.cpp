// DottedNames: the dotted names of a form's fields as a tree of their parts.
#include "base/DottedNames.h"

#include <limits>
#include <random>
#include <stdexcept>

namespace {

// The hashes are polynomials in a base drawn for each set, modulo this prime, so that no
// file can make its names share one hash to slow the look-ups down.
constexpr uint64_t kPrime = (uint64_t(1) << 61) - 1;

uint64_t MultiplyAdd(uint64_t hash, uint64_t base, unsigned char character)
{
    const unsigned __int128 product = static_cast<unsigned __int128>(hash) * base + character;
    const uint64_t folded = static_cast<uint64_t>(product & kPrime) + static_cast<uint64_t>(product >> 61);
    return folded >= kPrime ? folded - kPrime : folded;
}

// The base of the hashes, drawn once for the process: a set is made for every page copy,
// and a draw from the system's random source each time would cost a system call a copy.
uint64_t DrawnBase()
{
    static const uint64_t base = [] {
        std::random_device random;
        const uint64_t drawn = (static_cast<uint64_t>(random()) << 32) | random();
        return drawn % (kPrime - 256) + 256;
    }();
    return base;
}

}  // namespace

// The characters of a name of the set from its end to its start.
class DottedNames::Backwards
{
public:
    Backwards(const DottedNames& names, Id node) : names_(names), node_(node), left_(names.nodes_[node].part.size()) {}

    // The next character towards the start; -1 past the start.
    int Next()
    {
        while (node_ != kEmpty) {
            const Node& node = names_.nodes_[node_];
            if (left_ > 0)
                return static_cast<unsigned char>(node.part[--left_]);
            node_ = node.above;
            left_ = names_.nodes_[node_].part.size();
            // Only the empty name is empty: any other above stands before a dot.
            if (node_ != kEmpty)
                return '.';
        }
        return -1;
    }

private:
    const DottedNames& names_;
    Id node_;
    size_t left_;
};

DottedNames::DottedNames() : base_(DrawnBase()), nodes_{Node{kEmpty, false, 0, 0, std::string()}} {}

void DottedNames::Reserve(size_t count)
{
    byHash_.reserve(byHash_.size() + count);
}

DottedNames::Id DottedNames::Add(Id above, std::string_view part)
{
    if (part.empty() && above == kEmpty) {
        Note(above);
        return above;
    }
    const size_t length = nodes_[above].length + (above == kEmpty ? 0 : 1) + part.size();
    const uint64_t hash = Continued(above, part);
    const auto [first, last] = byHash_.equal_range(hash);
    for (auto held = first; held != last; ++held) {
        if (nodes_[held->second].length == length && IsContinued(held->second, above, part)) {
            Note(held->second);
            return held->second;
        }
    }
    if (nodes_.size() >= std::numeric_limits<Id>::max())
        throw std::length_error("DottedNames::Add");
    const auto id = static_cast<Id>(nodes_.size());
    nodes_.push_back(Node{above, false, length, hash, std::string(part)});
    byHash_.emplace(hash, id);
    Note(id);
    return id;
}

void DottedNames::Note(Id above)
{
    if (!nodes_[above].noted) {
        nodes_[above].noted = true;
        ++count_;
    }
}

bool DottedNames::Has(std::string_view name) const
{
    uint64_t hash = 0;
    for (char character : name)
        hash = MultiplyAdd(hash, base_, static_cast<unsigned char>(character));
    if (name.empty())
        return nodes_[kEmpty].noted;
    const auto [first, last] = byHash_.equal_range(hash);
    for (auto held = first; held != last; ++held) {
        if (nodes_[held->second].noted && Spells(held->second, name))
            return true;
    }
    return false;
}

uint64_t DottedNames::Continued(Id above, std::string_view part) const
{
    uint64_t hash = nodes_[above].hash;
    if (above != kEmpty)
        hash = MultiplyAdd(hash, base_, '.');
    for (char character : part)
        hash = MultiplyAdd(hash, base_, static_cast<unsigned char>(character));
    return hash;
}

bool DottedNames::IsContinued(Id node, Id above, std::string_view part) const
{
    Backwards text(*this, node);
    for (size_t index = part.size(); index > 0; --index) {
        if (text.Next() != static_cast<unsigned char>(part[index - 1]))
            return false;
    }
    if (above != kEmpty && text.Next() != '.')
        return false;
    Backwards rest(*this, above);
    for (;;) {
        const int character = text.Next();
        if (character != rest.Next())
            return false;
        if (character < 0)
            return true;
    }
}

bool DottedNames::Spells(Id node, std::string_view name) const
{
    if (nodes_[node].length != name.size())
        return false;
    Backwards text(*this, node);
    for (size_t index = name.size(); index > 0; --index) {
        if (text.Next() != static_cast<unsigned char>(name[index - 1]))
            return false;
    }
    return text.Next() < 0;
}
