// DottedNames: a name is held exactly when its text is that of a noted name, however its
// parts split it, and a chain of a hundred thousand parts costs its length.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/DottedNames.h"

namespace {

// Notes the chain of parts from the top (an empty string: a node that adds no part when
// it is one element alone in {}) and returns the name it ends at.
DottedNames::Id AddChain(DottedNames& names, const std::vector<std::string>& parts)
{
    DottedNames::Id above = DottedNames::kEmpty;
    for (const std::string& part : parts)
        above = names.Add(above, part);
    return above;
}

}  // namespace

TEST(DottedNames, HoldsTheTextOfEveryNotedNameAndNothingElse)
{
    const struct {
        const char* what;
        std::vector<std::vector<std::string>> chains;
        std::vector<std::string> held;
        std::vector<std::string> notHeld;
    } cases[] = {
        {"a chain notes each node's name", {{"a", "b", "c"}}, {"a", "a.b", "a.b.c"}, {"", "b", "c", "b.c", "a.b.c.", "a.bc"}},
        {"a part with a dot spells what two parts spell", {{"a.b", "c"}, {"a", "b"}},
         {"a.b", "a.b.c", "a"}, {"a.b.c.d", "b"}},
        {"an empty part at the top adds no dot", {{"", "b"}}, {"", "b"}, {".b", "b."}},
        {"an empty part below a name adds a dot", {{"a", "", "c"}}, {"a", "a.", "a..c"}, {"a.c", ""}},
        {"names of one text noted twice", {{"x", "y"}, {"x.y"}, {"x", "y"}}, {"x", "x.y"}, {"y", "x.y.y"}},
        {"bytes of any value", {{"\xE6\x97\xA5", std::string("\0b", 2)}}, {"\xE6\x97\xA5", std::string("\xE6\x97\xA5.\0b", 6)},
         {"\xE6\x97\xA5.b"}},
        {"nothing noted", {}, {}, {"", "a"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DottedNames names;
        for (const auto& chain : c.chains)
            AddChain(names, chain);
        EXPECT_EQ(names.Empty(), c.chains.empty());
        for (const std::string& name : c.held)
            EXPECT_TRUE(names.Has(name)) << name;
        for (const std::string& name : c.notHeld)
            EXPECT_FALSE(names.Has(name)) << name;
    }
}

TEST(DottedNames, NotesTheNameAboveForANodeThatAddsNoPart)
{
    DottedNames names;
    const DottedNames::Id top = names.Add(DottedNames::kEmpty, "a");
    names.Add(top, "b");
    EXPECT_FALSE(names.Has(""));
    names.Note(DottedNames::kEmpty);
    EXPECT_TRUE(names.Has(""));
    names.Note(top);
    EXPECT_TRUE(names.Has("a"));
}

TEST(DottedNames, ANameOfOneTextIsOneName)
{
    DottedNames names;
    const DottedNames::Id split = AddChain(names, {"p", "q", "r"});
    EXPECT_EQ(AddChain(names, {"p.q", "r"}), split);
    EXPECT_EQ(AddChain(names, {"p.q.r"}), split);
    EXPECT_NE(AddChain(names, {"p.q.r", ""}), split);
}

TEST(DottedNames, ADeepChainIsHeldWholeAndAtEveryDepth)
{
    const int depth = 100000;
    DottedNames names;
    DottedNames::Id above = DottedNames::kEmpty;
    for (int level = 0; level < depth; ++level)
        above = names.Add(above, "a");
    names.Add(above, "leaf");
    std::string name;
    for (int level = 0; level < depth; ++level)
        name += "a.";
    EXPECT_TRUE(names.Has(name + "leaf"));
    EXPECT_FALSE(names.Has(name + "lea"));
    EXPECT_FALSE(names.Has(name + "leag"));
    name.pop_back();
    EXPECT_TRUE(names.Has(name));
    EXPECT_TRUE(names.Has(name.substr(0, name.size() / 2)));
    EXPECT_FALSE(names.Has(name.substr(0, name.size() / 2 + 1)));
    EXPECT_FALSE(names.Has("b" + name.substr(1)));
}
