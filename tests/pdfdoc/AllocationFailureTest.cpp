// Allocation failures at every allocation of an open, a page copy and a
// save in turn: each either succeeds or fails cleanly, leaving no pointer to
// freed state behind, no temporary file, and (under the sanitizer build) no
// leak.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

#include "TestSupport.h"
#include "pdfdoc/CPDFDoc.h"

namespace fs = std::filesystem;

namespace {

// Allocations left before the next one fails; negative: none fails.
long allocationsLeft = -1;
// Set when an allocation was made to fail.
bool failed = false;

void* Allocate(std::size_t size)
{
    if (allocationsLeft == 0) {
        allocationsLeft = -1;
        failed = true;
        throw std::bad_alloc();
    }
    if (allocationsLeft > 0)
        --allocationsLeft;
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment)
{
    std::size_t align = static_cast<std::size_t>(alignment);
    std::size_t rounded = (size + align - 1) / align * align;
    if (allocationsLeft == 0) {
        allocationsLeft = -1;
        failed = true;
        throw std::bad_alloc();
    }
    if (allocationsLeft > 0)
        --allocationsLeft;
    if (void* memory = std::aligned_alloc(align, rounded ? rounded : align))
        return memory;
    throw std::bad_alloc();
}

} // namespace

// Every form of the global allocation functions goes through malloc and
// free, so that the sanitizers see matching pairs.
void* operator new(std::size_t size)
{
    return Allocate(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void* operator new(std::size_t size, std::align_val_t alignment)
{
    return AllocateAligned(size, alignment);
}

void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return AllocateAligned(size, alignment);
}

void operator delete(void* memory, std::align_val_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::align_val_t) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

void* operator new[](std::size_t size)
{
    return Allocate(size);
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace {

using testsupport::Fixture;

// Runs attempt(n) for n = 0, 1, 2 ... with the n-th allocation of its
// operation failing, until an attempt runs without a failed allocation.
// attempt arms the failure itself (Arm) around the operation only.
template <class Attempt>
void FailEachAllocation(Attempt attempt)
{
    const long kMaxAttempts = 200000;
    for (long n = 0; n < kMaxAttempts; ++n) {
        failed = false;
        attempt(n);
        allocationsLeft = -1;
        if (!failed)
            return;
    }
    ADD_FAILURE() << "the operation never ran out of allocations to fail";
}

// Runs operation with its n-th allocation failing; true when it succeeded.
template <class Operation>
bool WithFailure(long n, Operation operation)
{
    allocationsLeft = n;
    bool done = false;
    try {
        done = operation();
    } catch (const std::bad_alloc&) {
        done = false;
    }
    allocationsLeft = -1;
    return done;
}

TEST(AllocationFailure, OpenFailsCleanlyAtEveryAllocation)
{
    for (const char* name : {"merge-object-streams.pdf", "encrypted-rc4-r3.pdf"}) {
        SCOPED_TRACE(name);
        std::string path = Fixture(name);
        FailEachAllocation([&](long n) {
            CPDFDoc doc;
            bool opened = WithFailure(n, [&] { return doc.Open("", nullptr, path.c_str()); });
            EXPECT_TRUE(opened || !doc.GetTrailer()) << "a failed open leaves the document empty";
        });
    }
}

TEST(AllocationFailure, PageCopyRestoresTheSourceAtEveryAllocation)
{
    for (const char* name : {"merge-links.pdf", "merge-actions-to-pages.pdf"}) {
        SCOPED_TRACE(name);
        std::string path = Fixture(name);
        FailEachAllocation([&](long n) {
            CPDFDoc target;
            CPDFDoc source;
            ASSERT_TRUE(target.Create(nullptr, 1, 7));
            ASSERT_TRUE(source.Open("", nullptr, path.c_str()));
            CPDFObjRefMap driverMap;
            source.SetDupMap(&driverMap);
            bool merged = WithFailure(n, [&] { return target.MergePage(&source, 0); });
            EXPECT_EQ(source.GetDupMap(), &driverMap);
            EXPECT_EQ(source.GetPageRefMap(), nullptr);
            EXPECT_EQ(target.GetPageCount(), merged ? 1 : target.GetPageCount());
            source.SetDupMap(nullptr);
        });
    }
}

TEST(AllocationFailure, SaveLeavesNoTemporaryFileAtEveryAllocation)
{
    fs::path folder = fs::temp_directory_path() / "allocation-failure-save";
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::string output = (folder / "out.pdf").string();
    std::string path = Fixture("merge-links.pdf");
    FailEachAllocation([&](long n) {
        CPDFDoc target;
        CPDFDoc source;
        ASSERT_TRUE(target.Create(nullptr, 1, 7));
        ASSERT_TRUE(source.Open("", nullptr, path.c_str()));
        ASSERT_TRUE(target.MergePage(&source, 0));
        bool saved = WithFailure(n, [&] { return target.Save(output.c_str()) && target.ReleasePage(0) && target.Flush(); });
        if (!saved)
            target.Close();
        for (const auto& file : fs::directory_iterator(folder))
            EXPECT_EQ(file.path().filename(), "out.pdf") << "a temporary output is left behind";
    });
    EXPECT_TRUE(fs::exists(output));
    fs::remove_all(folder);
}

} // namespace
