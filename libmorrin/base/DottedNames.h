// DottedNames: a set of dotted names (the full names of a form's fields) held as a tree of
// their parts, so that a chain of N named nodes costs N parts and not the N² bytes of its
// full names; a name is looked up by a hash of its text and checked part by part.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

class DottedNames
{
public:
    // A name of the set, or one its names continue.
    using Id = uint32_t;
    // The empty name, which every name continues; held only once noted.
    static constexpr Id kEmpty = 0;

    DottedNames();

    // Room for count more names, so that a set filled at once grows once.
    void Reserve(size_t count);
    // Notes the name that continues above with part ("above.part", or part alone where above
    // is empty) and returns it; a name held already is noted once.
    Id Add(Id above, std::string_view part);
    // Notes above itself (a node that adds no part to the name above it).
    void Note(Id above);
    bool Has(std::string_view name) const;
    bool Empty() const { return count_ == 0; }

private:
    struct Node
    {
        Id above;
        bool noted;
        size_t length;
        uint64_t hash;
        std::string part;
    };
    class Backwards;

    // The hash of the text of above continued by part.
    uint64_t Continued(Id above, std::string_view part) const;
    // Whether the text of node is that of above continued by part.
    bool IsContinued(Id node, Id above, std::string_view part) const;
    // Whether the text of node is name.
    bool Spells(Id node, std::string_view name) const;

    uint64_t base_;
    // A deque: a set is made and filled for every page copy, and its nodes grow in blocks of
    // one size instead of one ever larger array, which the allocator serves from its caches.
    std::deque<Node> nodes_;
    std::unordered_multimap<uint64_t, Id> byHash_;
    size_t count_ = 0;
};
