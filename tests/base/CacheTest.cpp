// Locked cache: lookups that copy out, cursors, release of values and the lock around each operation.
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include "base/Cache.h"
#include "base/OwnedValue.h"
#include "base/Sync.h"

#include "TestSupport.h"

using testsupport::Counted;

namespace {

// Whether another thread finds the lock taken at this moment.
bool HeldElsewhere(Sync* sync)
{
    bool held = false;
    // The try has to come from another thread: a thread that already owns this lock can take it
    // again, so its own try_lock would succeed. A lock won here is given back at once, before the
    // thread ends.
    std::thread probe([&] {
        if (sync->GetMutex()->try_lock())
            sync->GetMutex()->unlock();
        else
            held = true;
    });
    // The join comes first because the thread writes held through a reference.
    probe.join();
    return held;
}

// A value whose assignment records whether the cache's lock was held, and
// throws on request.
struct Probe
{
    // Static, because the cache copies values by itself and an assignment has no other way to
    // reach the lock or the record. LockedCache sets all three before each test.
    static Sync* sync;
    static std::vector<bool> lockedDuringCopy;
    static bool throwOnCopy;

    int value = 0;

    Probe() = default;
    explicit Probe(int v) : value(v) {}
    // Copy construction leaves no record; only assignment does.
    Probe(const Probe& other) = default;
    Probe& operator=(const Probe& other)
    {
        lockedDuringCopy.push_back(HeldElsewhere(sync));
        // The throw comes after the record and before value changes, so a failed copy leaves the
        // target as it was.
        if (throwOnCopy)
            throw std::runtime_error("copy failed");
        value = other.value;
        return *this;
    }
};
Sync* Probe::sync = nullptr;
std::vector<bool> Probe::lockedDuringCopy;
bool Probe::throwOnCopy = false;

using ObjectMap = Cache<int, int>;

}  // namespace

TEST(Cache, FindOfAnAbsentKeyLeavesTheOutValueUntouched)
{
    Cache<int, int> cache;
    cache.Insert(1, 10);
    // 77 is neither the stored value nor a default 0, so any write to out would show.
    int out = 77;
    EXPECT_FALSE(cache.Find(2, &out));
    EXPECT_EQ(out, 77);
    EXPECT_TRUE(cache.Find(1, &out));
    EXPECT_EQ(out, 10);
    EXPECT_TRUE(cache.Find(1, nullptr));
    EXPECT_FALSE(cache.Find(2, nullptr));
    EXPECT_TRUE(cache.Has(1));
    EXPECT_FALSE(cache.Has(2));
    EXPECT_EQ(cache.GetCount(), 1);
}

TEST(Cache, CursorsWalkEveryEntryInKeyOrder)
{
    Cache<int, int> cache;
    int key = -1, value = -1;
    cache.First();
    EXPECT_FALSE(cache.GetNext(&key, &value));
    cache.Last();
    EXPECT_FALSE(cache.GetPrev(&key));
    EXPECT_EQ(key, -1);

    // Inserted out of order, so that key order and insertion order give different results.
    for (int k : {3, 1, 2})
        cache.Insert(k, k * 100);
    std::vector<std::pair<int, int>> forward;
    cache.First();
    while (cache.GetNext(&key, &value))
        forward.push_back({key, value});
    EXPECT_EQ(forward, (std::vector<std::pair<int, int>>{{1, 100}, {2, 200}, {3, 300}}));
    EXPECT_FALSE(cache.GetNext(&key, &value));

    std::vector<int> backward;
    cache.Last();
    while (cache.GetPrev(&key))
        backward.push_back(key);
    EXPECT_EQ(backward, (std::vector<int>{3, 2, 1}));

    // Null out-parameters still move the cursor.
    cache.First();
    // This call passes over key 1 without reporting it, which is why the next one gives 2.
    EXPECT_TRUE(cache.GetNext(nullptr, nullptr));
    EXPECT_TRUE(cache.GetNext(&key, nullptr));
    EXPECT_EQ(key, 2);
    cache.Last();
    EXPECT_TRUE(cache.GetPrev(nullptr));
    EXPECT_TRUE(cache.GetPrev(&key));
    EXPECT_EQ(key, 2);
}

TEST(Cache, CursorSurvivesErasureOfOtherEntriesThroughTheDictionary)
{
    Cache<int, int> cache;
    for (int k : {1, 2, 3, 4})
        cache.Insert(k, k);
    int key = 0;
    cache.First();
    cache.GetNext(&key, nullptr);
    // One erased entry was already handed out and the other is still ahead; key 2, the next to
    // come, stays in place.
    cache.GetDict().EraseKey(1);
    cache.GetDict().EraseKey(3);
    std::vector<int> rest;
    while (cache.GetNext(&key, nullptr))
        rest.push_back(key);
    EXPECT_EQ(rest, (std::vector<int>{2, 4}));
}

TEST(Cache, RemoveAllReleasesValuesAndEndsTheWalk)
{
    Counted::live = 0;
    Cache<int, Counted*> cache;
    // Set before the inserts, so that a value replaced by a later insert is released through it
    // too.
    cache.GetDict().SetDestroyCallback(DeleteOwnedValue);
    cache.Insert(1, new Counted);
    cache.Insert(2, new Counted);
    // Replaces the value of key 2: three objects were made, and two are live once the replaced one
    // is deleted.
    cache.Insert(2, new Counted);
    EXPECT_EQ(Counted::live, 2);
    // Leaves a cursor on an entry that RemoveAll is about to delete; the walk must then end
    // instead of touching it.
    cache.First();
    cache.Last();
    cache.RemoveAll();
    EXPECT_EQ(Counted::live, 0);
    EXPECT_EQ(cache.GetCount(), 0);
    EXPECT_FALSE(cache.GetNext(nullptr, nullptr));
    EXPECT_FALSE(cache.GetPrev(nullptr));
}

TEST(Cache, DestructionReleasesNestedCachesButNotTheLock)
{
    Sync sync;
    ASSERT_TRUE(sync.Create());
    {
        // The inner block ends the cache while sync lives on, so the lock can be tried afterwards.
        Cache<int, ObjectMap*> perFile;
        perFile.SetSync(&sync);
        perFile.GetDict().SetDestroyCallback(DeleteOwnedValue);
        for (int file = 0; file < 3; ++file) {
            ObjectMap* copies = new ObjectMap;
            copies->Insert(file, file + 100);
            perFile.Insert(file, copies);
        }
        // Find copies the pointer only; the nested cache still belongs to perFile.
        ObjectMap* found = nullptr;
        ASSERT_TRUE(perFile.Find(1, &found));
        int copy = 0;
        EXPECT_TRUE(found->Find(1, &copy));
        EXPECT_EQ(copy, 101);
    }
    EXPECT_FALSE(HeldElsewhere(&sync));
    Locker stillUsable(&sync);
    EXPECT_TRUE(HeldElsewhere(&sync));
}

class LockedCache : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sync.Create());
        cache.SetSync(&sync);
        Probe::sync = &sync;
        Probe::lockedDuringCopy.clear();
        Probe::throwOnCopy = false;
    }
    void TearDown() override { Probe::throwOnCopy = false; }

    // Declared before the cache, so it is destroyed after the cache that uses it.
    Sync sync;
    Cache<int, Probe> cache;
};

TEST_F(LockedCache, CopiesResultsWhileHoldingTheLock)
{
    cache.Insert(1, Probe(10));
    cache.Insert(1, Probe(11));
    Probe out;
    EXPECT_TRUE(cache.Find(1, &out));
    EXPECT_EQ(out.value, 11);
    cache.First();
    EXPECT_TRUE(cache.GetNext(nullptr, &out));
    // Four operations, three records: a new key's value can enter by copy construction, which is
    // not recorded. Each recorded assignment ran under the lock.
    EXPECT_EQ(Probe::lockedDuringCopy, (std::vector<bool>{true, true, true}));
    EXPECT_FALSE(HeldElsewhere(&sync));
}

TEST_F(LockedCache, ReleasesTheLockWhenAnExceptionPasses)
{
    // Stored before throwing is switched on, so that the exception comes from the copy in Find.
    cache.Insert(1, Probe(10));
    Probe::throwOnCopy = true;
    Probe out;
    EXPECT_THROW(cache.Find(1, &out), std::runtime_error);
    EXPECT_FALSE(HeldElsewhere(&sync));
    EXPECT_EQ(out.value, 0);
}

TEST_F(LockedCache, SameThreadMayReenterTheLock)
{
    // The cache locks again on this thread, which would hang with a lock that cannot be taken
    // twice. The inner releases must not free the outer hold, as the last check shows.
    Locker outer(&sync);
    cache.Insert(1, Probe(10));
    EXPECT_TRUE(cache.Has(1));
    EXPECT_TRUE(HeldElsewhere(&sync));
}

TEST(Cache, SyncNeverCreatedLocksNothing)
{
    // Create is not called, so there is no mutex, and the cache has to work without one.
    Sync sync;
    Cache<int, int> cache;
    cache.SetSync(&sync);
    EXPECT_TRUE(cache.Insert(1, 2));
    int out = 0;
    EXPECT_TRUE(cache.Find(1, &out));
    EXPECT_EQ(out, 2);
    EXPECT_EQ(sync.GetMutex(), nullptr);
}
