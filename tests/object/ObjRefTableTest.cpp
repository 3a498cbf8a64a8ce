// The flat reference table against an ordered map doing the same.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <utility>
#include <vector>

#include "object/ObjRefTable.h"

using RefPairs = std::vector<std::pair<CPDFObjRef, CPDFObjRef>>;

static RefPairs Entries(const ObjRefTable& table)
{
    RefPairs entries;
    table.ForEachByKey([&](const CPDFObjRef& key, const CPDFObjRef& value) { entries.emplace_back(key, value); });
    return entries;
}

TEST(ObjRefTable, FindsSetsAndWalksInKeyOrderAsAnOrderedMapDoes)
{
    // Mostly consecutive numbers, as one file's objects are, some with a generation
    // and some set again; numbers above 2^31 read as negative and order as such.
    std::mt19937 random(7);
    ObjRefTable table;
    std::map<CPDFObjRef, CPDFObjRef> model;
    for (int i = 0; i < 50000; ++i) {
        int32_t number = i % 3 ? i : static_cast<int32_t>(random());
        CPDFObjRef key(number, i % 7 == 0 ? 2 : 0);
        CPDFObjRef value(i + 1, 0);
        table.Set(key, value);
        model[key] = value;
        if (i % 5 == 0) {
            CPDFObjRef again(i / 2, 0);
            table.Set(again, CPDFObjRef(-i, 1));
            model[again] = CPDFObjRef(-i, 1);
        }
    }
    ASSERT_EQ(table.GetCount(), model.size());
    for (const auto& [key, value] : model) {
        CPDFObjRef found;
        ASSERT_TRUE(table.Find(key, &found)) << key.objNum;
        EXPECT_EQ(found, value);
    }
    EXPECT_FALSE(table.Has(CPDFObjRef(60000, 0)));
    EXPECT_FALSE(table.Has(CPDFObjRef(0, 1)));
    EXPECT_EQ(Entries(table), RefPairs(model.begin(), model.end()));
}

TEST(ObjRefTable, AnInvalidReferenceIsNeverAKey)
{
    ObjRefTable table;
    EXPECT_FALSE(table.Has(CPDFObjRef()));
    table.Set(CPDFObjRef(), CPDFObjRef(1, 0));
    table.Set(CPDFObjRef(4, -1), CPDFObjRef(1, 0));
    EXPECT_TRUE(table.IsEmpty());
    EXPECT_FALSE(table.Has(CPDFObjRef()));

    // An invalid value is kept as any other.
    table.Set(CPDFObjRef(4, 0), CPDFObjRef());
    CPDFObjRef found(1, 1);
    ASSERT_TRUE(table.Find(CPDFObjRef(4, 0), &found));
    EXPECT_FALSE(found.IsValid());
    EXPECT_FALSE(table.Has(CPDFObjRef()));
}

TEST(ObjRefTable, AReservedTableHoldsWhatAnOrderedMapDoesBeforeAndAfterItGrows)
{
    // Room made first for some of the entries or all of them, or after some are set for
    // more than the table holds room for, or for fewer; then entries set up to and beyond
    // that room (growth from an odd size), some set again, with numbers far apart as well
    // as consecutive.
    struct Case
    {
        size_t reserveAt;
        size_t reserved;
        int entries;
    };
    const Case cases[] = {{0, 1, 1},     {0, 12, 12},   {0, 13, 13},      {0, 100, 100},   {0, 1000, 999},
                          {0, 1000, 1000}, {0, 1000, 1001}, {0, 1000, 5000}, {0, 30001, 30001}, {50, 10, 200},
                          {10, 200, 300}, {50, 1000, 2000}, {500, 600, 601}};
    for (const Case& c : cases) {
        std::mt19937 random(static_cast<uint32_t>(c.entries));
        ObjRefTable table;
        std::map<CPDFObjRef, CPDFObjRef> model;
        for (int i = 0; i < c.entries; ++i) {
            if (static_cast<size_t>(i) == c.reserveAt)
                table.Reserve(c.reserved);
            CPDFObjRef key(i % 4 ? i : static_cast<int32_t>(random()), i % 9 == 0 ? 1 : 0);
            table.Set(key, CPDFObjRef(i, 0));
            model[key] = CPDFObjRef(i, 0);
            if (i % 6 == 0) {
                table.Set(CPDFObjRef(i / 3, 0), CPDFObjRef(-i, 2));
                model[CPDFObjRef(i / 3, 0)] = CPDFObjRef(-i, 2);
            }
        }
        ASSERT_EQ(table.GetCount(), model.size()) << c.reserved << " " << c.entries;
        for (const auto& [key, value] : model) {
            CPDFObjRef found;
            ASSERT_TRUE(table.Find(key, &found)) << c.reserved << " " << c.entries << " " << key.objNum;
            EXPECT_EQ(found, value);
        }
        EXPECT_FALSE(table.Has(CPDFObjRef(c.entries + 1, 0)));
        EXPECT_EQ(Entries(table), RefPairs(model.begin(), model.end())) << c.reserved << " " << c.entries;
    }
}
