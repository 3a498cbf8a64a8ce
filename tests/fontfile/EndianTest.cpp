// Endian: big-endian values and byte runs, short reads and writes at the end of the buffer.
#include <gtest/gtest.h>

#include <cstring>

#include "fontfile/Endian.h"

namespace {

// Small buffers are attached to an Endian, read or written, and compared with the expected
// big-endian bytes. Calls share one position, which moves by the bytes really transferred, so a
// call starts where the last one stopped. Near the end values are shortened, and without a buffer
// variables keep their contents.
TEST(Endian, ReadsValuesAndShortValuesAsBigEndianNumbersOfTheirLength)
{
    struct Case
    {
        std::vector<uint8_t> bytes;
        bool wide;
        uint32_t expected;
        int32_t position;
    } cases[] = {
        {{0xFF, 0xFE}, false, 0xFFFE, 2},
        {{0x00, 0x01, 0x00, 0x00}, true, 0x10000, 4},
        {{0x01, 0x02, 0x03}, true, 0x10203, 3},
        {{0x7F}, false, 0x7F, 1},
        {{}, true, 0, 0},
    };
    for (auto& c : cases) {
        Endian endian;
        uint8_t none = 0;
        // An empty row still passes the address of a real byte. With length 0 the read stores 0,
        // whereas a null buffer would leave the variable unchanged.
        endian.Attach(c.bytes.empty() ? &none : c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
        uint32_t value = 0xDEADBEEF;
        if (c.wide) {
            endian.ReadULong(&value);
        } else {
            uint16_t shortValue = 0xBEEF;
            endian.ReadUShort(&shortValue);
            value = shortValue;
        }
        // Three bytes read as a long give 0x10203, not 0x1020300.
        EXPECT_EQ(value, c.expected);
        EXPECT_EQ(endian.position, c.position);
    }
}

TEST(Endian, ByteRunsStopAtTheEndOfTheBuffer)
{
    uint8_t block[5] = {1, 2, 3, 4, 5};
    Endian endian;
    endian.Attach(block, 5);
    uint8_t out[8];
    memset(out, 0xEE, sizeof out);
    EXPECT_EQ(endian.ReadBytes(out, 8), 5);
    // The three bytes that could not be read are set to zero, replacing the 0xEE fill.
    const uint8_t expected[8] = {1, 2, 3, 4, 5, 0, 0, 0};
    EXPECT_EQ(memcmp(out, expected, 8), 0);
    uint32_t value = 7;
    endian.ReadULong(&value);
    EXPECT_EQ(value, 0u);
}

TEST(Endian, WritesBigEndianAndCutsAValueAtTheEnd)
{
    uint8_t block[6] = {};
    Endian endian;
    endian.Attach(block, 6);
    uint32_t value = 0x01020304;
    endian.WriteULong(&value);
    endian.WriteULong(&value);
    // Two bytes remain for the second value, and its low-order bytes 3 and 4 are the ones kept.
    const uint8_t expected[6] = {1, 2, 3, 4, 3, 4};
    EXPECT_EQ(memcmp(block, expected, 6), 0);
    EXPECT_EQ(endian.position, 6);
    EXPECT_EQ(endian.WriteBytes(&value, 4), 0);
}

TEST(Endian, NullBufferChangesNothing)
{
    Endian endian;
    uint16_t shortValue = 0x1234;
    uint32_t value = 0x12345678;
    uint8_t bytes[4] = {9, 9, 9, 9};
    endian.ReadUShort(&shortValue).ReadULong(&value);
    EXPECT_EQ(shortValue, 0x1234);
    EXPECT_EQ(value, 0x12345678u);
    EXPECT_EQ(endian.ReadBytes(bytes, 4), 0);
    EXPECT_EQ(endian.WriteBytes(bytes, 4), 0);
    EXPECT_EQ(bytes[0], 9);
}

} // namespace
