// The record blocks the instrument sends over the serial line, and their
// values as the data file library takes them. Instruments from device number 9
// up send 176-byte records (fourteen channels of four big-endian 24-bit values
// and a channel mask); older ones send 112-byte records of fourteen 8-byte
// channel groups (two little-endian signal words and a current word).
#pragma once

#include "orvex/survey/survey_data.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace orvex {

constexpr int kWideRecordBytes = 176;   // device number 9 and up
constexpr int kNarrowRecordBytes = 112; // device numbers below 9
constexpr int32_t kFirstWideDevice = 9;
constexpr int32_t kNarrowOverflowValue = 9999999;
// The receive buffer holds positions 0 to 1000000: no transfer delivers more.
constexpr int64_t kReceiveBufferBytes = 1000001;

inline int RecordBytes(int32_t deviceNumber) {
    return deviceNumber >= kFirstWideDevice ? kWideRecordBytes : kNarrowRecordBytes;
}

// Values 1 to 4 of every channel of every record, record-major
// (record * 14 + channel - 1), as the data file library reads and writes them.
struct BlockValues {
    TIntArray Value1, Value2, Value3, Value4;
    // Sizes the four arrays to records x 14 zeros.
    void Reset(size_t records);
    size_t Records() const { return Value1.size() / kChannelCount; }
};

// Decodes `records` records of the device's family from the start of `block`
// into `values` (resized). Wide records: a channel whose mask bit is clear gets
// four zeros. Narrow records: signal words read without scaling (9999999 when
// the overflow bit is set, the unused mark ignored), value 3 the low 10 bits of
// the current word, value 4 zero. A block too short for the records raises
// RangeError and leaves `values` as it was.
void DecodeBlock(std::span<const uint8_t> block, int32_t deviceNumber, int64_t records,
                 BlockValues &values);

// The instrument's side: encodes the given records (indexes into `values`) as
// the device's family sends them. Wide records mark a channel measured when any
// of its four values is non-zero. A value the family cannot carry raises
// RangeError naming the record (0-based, in the order given) and channel
// (1..14): narrow records hold values 1 and 2 as signed 22-bit numbers, value 3
// in 0..1023 and no value 4.
std::string EncodeBlock(const BlockValues &values, int32_t deviceNumber,
                        std::span<const size_t> recordIndexes);

} // namespace orvex
