// Shared helpers of the stream-filter tests: fixtures, byte strings, callbacks.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/TempHugeString.h"
#include "object/CPDFFilter.h"

namespace filtertest {

inline std::string ReadFixture(const std::string& name)
{
    std::ifstream file(std::string(VESK_TEST_FIXTURES) + "/filters/" + name, std::ios::binary);
    EXPECT_TRUE(file.good()) << "missing fixture " << name;
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The samples of a binary PNM file (P4, P5 or P6): what follows its header.
inline std::string PNMSamples(const std::string& pnm)
{
    size_t pos = 0;
    int fields = pnm.compare(0, 2, "P4") == 0 ? 3 : 4;
    for (int i = 0; i < fields; ++i) {
        while (pos < pnm.size() && isspace(static_cast<unsigned char>(pnm[pos])))
            ++pos;
        while (pos < pnm.size() && !isspace(static_cast<unsigned char>(pnm[pos])))
            ++pos;
    }
    return pnm.substr(pos + 1);
}

inline const uint8_t* Bytes(const std::string& data)
{
    return reinterpret_cast<const uint8_t*>(data.data());
}

inline long Length(const std::string& data)
{
    return static_cast<long>(data.size());
}

inline std::string Text(const TempHugeString& out)
{
    return out.ToString();
}

// Bytes that no filter compresses well, the same on every run.
inline std::string NoiseBytes(size_t n, uint32_t seed = 1)
{
    std::string data(n, '\0');
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        data[i] = static_cast<char>(seed >> 16);
    }
    return data;
}

// Records what a filter reports through its frame.
struct Recorder
{
    static inline Recorder* current = nullptr;

    std::vector<int32_t> progress;
    std::vector<int32_t> users;
    int cancelAfter = -1;  // cancel on this call of the cancel callback (0 = first)
    int cancelCalls = 0;

    FilterFrame Frame(CPDFException* error, int32_t low = 0, int32_t high = 100, int32_t user = 7)
    {
        current = this;
        FilterFrame frame;
        frame.error = error;
        frame.progress = [](int32_t value, int32_t user) {
            current->progress.push_back(value);
            current->users.push_back(user);
        };
        frame.cancel = [](int32_t* cancel, int32_t user) {
            current->users.push_back(user);
            *cancel = current->cancelCalls++ == current->cancelAfter ? 1 : 0;
        };
        frame.range = {low, high, user};
        return frame;
    }
};

inline FilterFrame ErrorFrame(CPDFException* error)
{
    FilterFrame frame;
    frame.error = error;
    return frame;
}

inline void ExpectError(const CPDFException& error, const char* className, const char* method, int code,
                        const std::string& message)
{
    EXPECT_STREQ(error.className.GetText(), className);
    EXPECT_STREQ(error.methodName.GetText(), method);
    EXPECT_EQ(error.code, code);
    EXPECT_EQ(error.message.ToString(), message);
}

} // namespace filtertest
