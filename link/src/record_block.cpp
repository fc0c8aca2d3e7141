/*
 * Converts between raw record blocks and the four per-channel value arrays of BlockValues, in
 * either of two record layouts chosen by RecordBytes for the device number. Values are stored
 * record-major: record r, channel c sits at r * kChannelCount + c. DecodeBlock fills the arrays
 * from a block, and EncodeBlock builds a block back from chosen records, refusing values the
 * narrow layout cannot carry.
 */
#include "orvex/link/record_block.h"

#include "orvex/errors.h"
#include "orvex/survey/legacy.h"

namespace orvex {

namespace {

// The wide layout keeps 12 bytes per channel, then a little-endian channel mask at this offset.
constexpr int kWideMaskOffset = 168;
constexpr int kNarrowGroupBytes = 8;
// The signed 22-bit range, -2097152..2097151.
constexpr int32_t kNarrowSignalMin = -(1 << 21), kNarrowSignalMax = (1 << 21) - 1;
// Value 3 of the narrow layout has 10 bits.
constexpr int32_t kNarrowCurrentMax = 1023;

// Bytes FF FF FE give 0xFFFFFE, which shifts up and back down to -2.
int32_t BigEndian24(const uint8_t *bytes) {
    const uint32_t word = (uint32_t{bytes[0]} << 16) | (uint32_t{bytes[1]} << 8) | bytes[2];
    return static_cast<int32_t>(word << 8) >> 8; // sign-extend from bit 23
}

// Writes the low 24 bits in two's complement; -2 becomes FF FF FE.
void PutBigEndian24(int32_t value, char *bytes) {
    const auto word = static_cast<uint32_t>(value);
    bytes[0] = static_cast<char>(word >> 16);
    bytes[1] = static_cast<char>(word >> 8);
    bytes[2] = static_cast<char>(word);
}

void DecodeWide(const uint8_t *record, int32_t *v1, int32_t *v2, int32_t *v3, int32_t *v4) {
    const unsigned mask = record[kWideMaskOffset] | (unsigned{record[kWideMaskOffset + 1]} << 8);
    for (int c = 0; c < kChannelCount; ++c) {
        // Skipped channels rely on Reset having zeroed the arrays.
        if ((mask & (1u << c)) == 0) continue; // not measured: four zeros
        const uint8_t *channel = record + 12 * c;
        v1[c] = BigEndian24(channel);
        v2[c] = BigEndian24(channel + 3);
        v3[c] = BigEndian24(channel + 6);
        v4[c] = BigEndian24(channel + 9);
    }
}

// Each eight-byte group holds value 2, then value 1, as 3-byte legacy words, and then a
// little-endian 10-bit value 3. Value 4 is never written here and stays zero.
void DecodeNarrow(const uint8_t *record, int32_t *v1, int32_t *v2, int32_t *v3) {
    for (int c = 0; c < kChannelCount; ++c) {
        const uint8_t *group = record + kNarrowGroupBytes * c;
        v2[c] = LegacyWordValue(group);
        v1[c] = LegacyWordValue(group + 3);
        v3[c] = (group[6] | (int32_t{group[7]} << 8)) & 0x3FF;
    }
}

// The channel number arrives 1-based from EncodeBlock.
[[noreturn]] void Uncarried(size_t record, int channel, const char *what) {
    throw RangeError("Record " + std::to_string(record) + ", channel " + std::to_string(channel) +
                     ": " + what + " cannot be sent by an instrument below device number 9.");
}

} // namespace

// Zeroing every slot gives unmeasured channels, and value 4 in the narrow layout, their zero.
void BlockValues::Reset(size_t records) {
    for (TIntArray *array : {&Value1, &Value2, &Value3, &Value4})
        array->assign(records * kChannelCount, 0);
}

void DecodeBlock(std::span<const uint8_t> block, int32_t deviceNumber, int64_t records,
                 BlockValues &values) {
    const int recordBytes = RecordBytes(deviceNumber);
    // The product is taken in unsigned 64-bit after negatives are rejected. A longer block is
    // accepted, and its trailing bytes are ignored.
    if (records < 0 || static_cast<uint64_t>(records) * recordBytes > block.size())
        throw RangeError("The received block holds " + std::to_string(block.size()) + " bytes; " +
                         std::to_string(records) + " records of " + std::to_string(recordBytes) +
                         " bytes do not fit in it.");
    values.Reset(static_cast<size_t>(records));
    for (size_t r = 0; r < static_cast<size_t>(records); ++r) {
        const uint8_t *record = block.data() + r * recordBytes;
        const size_t at = r * kChannelCount;
        if (recordBytes == kWideRecordBytes)
            DecodeWide(record, &values.Value1[at], &values.Value2[at], &values.Value3[at],
                       &values.Value4[at]);
        else
            DecodeNarrow(record, &values.Value1[at], &values.Value2[at], &values.Value3[at]);
    }
}

// Records can be picked in any order or repeated. Each index is checked against the arrays before
// it is written.
std::string EncodeBlock(const BlockValues &values, int32_t deviceNumber,
                        std::span<const size_t> recordIndexes) {
    const int recordBytes = RecordBytes(deviceNumber);
    std::string block(recordIndexes.size() * recordBytes, '\0');
    for (size_t n = 0; n < recordIndexes.size(); ++n) {
        const size_t base = recordIndexes[n] * kChannelCount;
        if (base + kChannelCount > values.Value1.size())
            throw RangeError("Record " + std::to_string(recordIndexes[n]) +
                             " is not in the survey.");
        char *record = block.data() + n * recordBytes;
        unsigned mask = 0;
        for (int c = 0; c < kChannelCount; ++c) {
            const int32_t v1 = values.Value1[base + c], v2 = values.Value2[base + c],
                          v3 = values.Value3[base + c], v4 = values.Value4[base + c];
            if (recordBytes == kWideRecordBytes) {
                char *channel = record + 12 * c;
                PutBigEndian24(v1, channel);
                PutBigEndian24(v2, channel + 3);
                PutBigEndian24(v3, channel + 6);
                PutBigEndian24(v4, channel + 9);
                // The mask bit is set only for a channel with a nonzero value, so an all-zero
                // channel still decodes to zeros.
                if (v1 != 0 || v2 != 0 || v3 != 0 || v4 != 0) mask |= 1u << c;
                continue;
            }
            const size_t which = recordIndexes[n];
            // Each value is checked against the narrow ranges before anything of this group is
            // written, and the first one out of range throws.
            if (v1 < kNarrowSignalMin || v1 > kNarrowSignalMax) Uncarried(which, c + 1, "value 1");
            if (v2 < kNarrowSignalMin || v2 > kNarrowSignalMax) Uncarried(which, c + 1, "value 2");
            if (v3 < 0 || v3 > kNarrowCurrentMax) Uncarried(which, c + 1, "value 3");
            if (v4 != 0) Uncarried(which, c + 1, "value 4");
            auto *group = reinterpret_cast<unsigned char *>(record + kNarrowGroupBytes * c);
            EncodeLegacyWord(v2, false, group);
            EncodeLegacyWord(v1, false, group + 3);
            group[6] = static_cast<unsigned char>(v3);
            group[7] = static_cast<unsigned char>(v3 >> 8);
        }
        if (recordBytes == kWideRecordBytes) {
            record[kWideMaskOffset] = static_cast<char>(mask);
            record[kWideMaskOffset + 1] = static_cast<char>(mask >> 8);
        }
    }
    return block;
}

} // namespace orvex
