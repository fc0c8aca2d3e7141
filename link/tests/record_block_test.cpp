// The two record layouts of the instrument: byte decodings, the channel mask,
// the older family's channel groups and overflow, and the instrument's encoding
// as the inverse of the decoding.
#include "orvex/errors.h"
#include "orvex/link/record_block.h"

#include <gtest/gtest.h>

#include <array>
#include <numeric>
#include <vector>

namespace orvex {
namespace {

// Tests the instrument's two record layouts through DecodeBlock and EncodeBlock. RecordBytes gives
// 112 or 176 bytes per record by device number. The wide layout is checked for its 3-byte
// big-endian values and its channel mask, and the narrow one for its 8-byte channel groups and
// overflow mark. Encoding is checked for being undone by decoding, and for refusing values the
// older family cannot carry. WideRecord builds one zeroed wide record: a channel's first value
// goes at 12 bytes per channel, and the mask is written little-endian at bytes 168 and 169, so
// channel 14 ends at byte 167, just before the mask.
std::vector<uint8_t> WideRecord(int channel, std::array<uint8_t, 3> value1, unsigned mask) {
    std::vector<uint8_t> record(kWideRecordBytes, 0);
    std::copy(value1.begin(), value1.end(), record.begin() + 12 * (channel - 1));
    record[168] = static_cast<uint8_t>(mask);
    record[169] = static_cast<uint8_t>(mask >> 8);
    return record;
}

// Device numbers up to 8 give 112-byte records and 9 upward give 176, so the boundary between the
// families lies between 8 and 9.
TEST(RecordBlock, RecordSizeFollowsTheDeviceFamily) {
    for (int device : {0, 5, 7, 8})
        EXPECT_EQ(RecordBytes(device), 112) << device;
    for (int device : {9, 10, 255})
        EXPECT_EQ(RecordBytes(device), 176) << device;
}

TEST(RecordBlock, WideValuesAreBigEndianTwosComplement) {
    struct Case {
        std::array<uint8_t, 3> bytes;
        int32_t value;
    };
    // Worked case: 0xC00000 is 12582912, and read as 24-bit two's complement that is 12582912 -
    // 16777216 = -4194304.
    const Case cases[] = {{{0xC0, 0x00, 0x00}, -4194304}, {{0x00, 0x01, 0x00}, 256},
                          {{0xFF, 0xFF, 0xFF}, -1},       {{0x7F, 0xFF, 0xFF}, 8388607},
                          {{0x80, 0x00, 0x00}, -8388608}, {{0x00, 0x00, 0x01}, 1}};
    for (const Case &c : cases) {
        BlockValues values;
        // Channel 14 (index 13) is the last one before the mask, and setting only its bit 13 keeps
        // its value; device 9 selects the wide layout.
        DecodeBlock(WideRecord(14, c.bytes, 1u << 13), 9, 1, values);
        EXPECT_EQ(values.Value1[13], c.value) << int(c.bytes[0]) << " " << int(c.bytes[1]);
    }
}

TEST(RecordBlock, ChannelMaskClearsUnmeasuredChannels) {
    struct Case {
        unsigned mask;
        bool channel3Kept;
    };
    // Bit 2 is channel 3; bits 14 and 15 mean nothing.
    const Case cases[] = {{0x0004, true}, {0x3FFB, false}, {0xC000, false}, {0xFFFF, true}};
    for (const Case &c : cases) {
        std::vector<uint8_t> record = WideRecord(3, {0x00, 0x01, 0x00}, c.mask);
        // Channel 3 starts at byte 24, so bytes 27 to 35 hold its three values after Value1, each
        // reading 0x111111 when kept.
        for (int i = 27; i < 36; ++i)
            record[i] = 0x11; // values 2..4 of channel 3
        BlockValues values;
        DecodeBlock(record, 9, 1, values);
        const std::array<int32_t, 4> got = {values.Value1[2], values.Value2[2], values.Value3[2],
                                            values.Value4[2]};
        const std::array<int32_t, 4> kept = {256, 0x111111, 0x111111, 0x111111};
        // A cleared channel loses all four values, not only Value1.
        EXPECT_EQ(got, (c.channel3Kept ? kept : std::array<int32_t, 4>{})) << std::hex << c.mask;
    }
}

TEST(RecordBlock, NarrowChannelGroups) {
    struct Case {
        std::array<uint8_t, 8> group;
        int32_t value1, value2, value3;
    };
    // The cases show the layout. Value2 comes from bytes 0 to 2 and Value1 from bytes 3 to 5, each
    // little-endian and 22-bit signed, so 0x3FFFFF reads -1 and 0x200000 reads -2097152. Bit 22 of
    // the Value2 field yields 9999999. Value3 is the low 10 bits of bytes 6 and 7, so 0x03FF gives
    // 1023 and 0x0400 gives 0.
    const Case cases[] = {
        {{0x10, 0x00, 0x00, 0x20, 0x00, 0x00, 0xFF, 0x03}, 32, 16, 1023},
        {{0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00}, 0, 9999999, 0}, // overflow bit
        {{0x05, 0x00, 0x80, 0xFF, 0xFF, 0x3F, 0xFF, 0xFF}, -1, 5, 1023},   // unused mark ignored
        {{0x00, 0x00, 0x20, 0xFF, 0xFF, 0x1F, 0x00, 0x04}, 2097151, -2097152, 0},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> record(kNarrowRecordBytes, 0);
        // Narrow records give each channel 8 bytes, so channel 7 starts at byte 48.
        std::copy(c.group.begin(), c.group.end(), record.begin() + 8 * 6); // channel 7
        BlockValues values;
        DecodeBlock(record, 7, 1, values);
        EXPECT_EQ(values.Value1[6], c.value1);
        EXPECT_EQ(values.Value2[6], c.value2);
        EXPECT_EQ(values.Value3[6], c.value3);
        EXPECT_EQ(values.Value4[6], 0);
        // The sum over every channel equals the one value, so the group landed on channel 7 alone.
        EXPECT_EQ(std::accumulate(values.Value1.begin(), values.Value1.end(), 0LL), c.value1);
    }
}

TEST(RecordBlock, ABlockTooShortForTheRecordsIsARangeError) {
    BlockValues values;
    values.Reset(1);
    values.Value1[0] = 42;
    // Two narrow records are 224 bytes: enough for device 8, but short of what two wide records
    // need.
    const std::vector<uint8_t> block(2 * kNarrowRecordBytes, 0);
    EXPECT_THROW(DecodeBlock(block, 9, 2, values), RangeError); // 352 bytes needed
    EXPECT_EQ(values.Value1[0], 42);                            // left as it was
    EXPECT_NO_THROW(DecodeBlock(block, 8, 2, values));
    EXPECT_EQ(values.Records(), 2u);
}

BlockValues PatternValues(size_t records, bool narrow) {
    BlockValues values;
    values.Reset(records);
    for (size_t i = 0; i < records * kChannelCount; ++i) {
        const auto n = static_cast<int32_t>(i);
        if (i % 5 == 3) continue; // an unmeasured channel
        // The modulo keeps narrow Value1 within -1048576..1048575 and wide Value1 within
        // -4194304..4194303, inside what each family decodes.
        values.Value1[i] =
            narrow ? (n * 7919) % 2097152 - 1048576 : (n * 104729) % 8388608 - 4194304;
        values.Value2[i] = narrow ? -((n * 6151) % 2097152) : -n * 3 + 1;
        values.Value3[i] = narrow ? n % 1024 : n * 11;
        values.Value4[i] = narrow ? 0 : -n;
    }
    return values;
}

TEST(RecordBlock, EncodingIsTheInverseOfDecodingForBothFamilies) {
    for (const int device : {9, 8}) {
        const BlockValues sent = PatternValues(40, device < 9);
        // The order lists records 0 to 39 in sequence, so record i of the block is record i of
        // sent.
        std::vector<size_t> order(40);
        std::iota(order.begin(), order.end(), 0);
        const std::string block = EncodeBlock(sent, device, order);
        ASSERT_EQ(block.size(), 40u * RecordBytes(device));
        BlockValues received;
        DecodeBlock({reinterpret_cast<const uint8_t *>(block.data()), block.size()}, device, 40,
                    received);
        EXPECT_EQ(received.Value1, sent.Value1) << device;
        EXPECT_EQ(received.Value2, sent.Value2) << device;
        EXPECT_EQ(received.Value3, sent.Value3) << device;
        EXPECT_EQ(received.Value4, sent.Value4) << device;
    }
}

TEST(RecordBlock, TheOlderFamilyRefusesValuesItCannotCarry) {
    struct Case {
        int value;
        int32_t number;
        const char *named;
    };
    // Each number lies just outside what the narrow decoding cases produce: 2097152 is one past
    // the largest Value1, Value3 must stay in 0..1023, Value4 must be zero, and 9999999 is the
    // overflow reading itself.
    const Case cases[] = {{1, 2097152, "value 1"}, {2, -2097153, "value 2"},
                          {3, 1024, "value 3"},    {3, -1, "value 3"},
                          {4, 1, "value 4"},       {1, 9999999, "value 1"}};
    for (const Case &c : cases) {
        BlockValues values;
        values.Reset(3);
        // Picks the array named by the case's value number, 1 to 4.
        TIntArray *arrays[] = {&values.Value1, &values.Value2, &values.Value3, &values.Value4};
        (*arrays[c.value - 1])[2 * kChannelCount + 4] = c.number; // record 2, channel 5
        const size_t order[] = {0, 1, 2};
        try {
            // Device 6 belongs to the older family, so every case must throw here.
            EncodeBlock(values, 6, order);
            ADD_FAILURE() << c.named << " " << c.number << " was sent";
        } catch (const RangeError &error) {
            EXPECT_EQ(std::string(error.what()),
                      std::string("Record 2, channel 5: ") + c.named +
                          " cannot be sent by an instrument below device number 9.");
        }
        EXPECT_NO_THROW(EncodeBlock(values, 9, order)); // the newer family carries it
    }
}

} // namespace
} // namespace orvex
