// The library's survey model: stored records, regular and scattered surveys, the
// reader and writer of the file layout, and the slot that holds a loaded survey.
#pragma once

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "orvex/large_block.h"

namespace kav {

constexpr int kChannels = 14;
constexpr size_t kRecordBytes = 176;
constexpr size_t kHeaderBytes = 788;
constexpr size_t kRegularBlockBytes = 40;
constexpr size_t kScatteredBlockBytes = 12;
constexpr uint32_t kNoCoordinatesFlag = 2;

inline uint32_t BigEndianWord(uint32_t stored) {
    if constexpr (std::endian::native == std::endian::little) return __builtin_bswap32(stored);
    return stored;
}

// Whether the channel-mask bits of a stored record's bytes mark channel k (1..14).
inline bool StoredChannelPresent(const unsigned char *record, int channel) {
    if (channel < 1 || channel > kChannels) return false;
    const int bit = channel - 1;
    return bit < 8 ? (record[168] & (1u << bit)) != 0 : (record[169] & (1u << (bit - 8))) != 0;
}

// A stored value: three big-endian bytes. Four are read, and the arithmetic shift
// drops the fourth and sign-extends bit 23 (a record's last value is followed by
// its mask bytes, so the read stays inside the record).
inline int32_t StoredValue(const unsigned char *p) {
    uint32_t word;
    std::memcpy(&word, p, 4);
    return static_cast<int32_t>(BigEndianWord(word)) >> 8;
}

// The four values of channel k of a stored record's bytes, sign-extended from 24
// bits; all 0 for an absent channel.
inline void DecodeStoredChannel(const unsigned char *record, int channel, int32_t values[4]) {
    if (!StoredChannelPresent(record, channel)) {
        values[0] = values[1] = values[2] = values[3] = 0;
        return;
    }
    const unsigned char *p = record + 12 * (channel - 1);
    for (int j = 0; j < 4; ++j)
        values[j] = StoredValue(p + 3 * j);
}

// The four values of every channel of a stored record's bytes, into the four
// arrays at [0..13]; an absent channel's values are 0. Branch-free, so a survey's
// records decode at the speed of the loads and stores.
inline void DecodeStoredRecord(const unsigned char *record, int32_t *value1, int32_t *value2,
                               int32_t *value3, int32_t *value4) {
    const uint32_t present = record[168] | (uint32_t{record[169]} << 8);
    const unsigned char *p = record;
    for (int c = 0; c < kChannels; ++c, p += 12) {
        const int32_t keep = -static_cast<int32_t>((present >> c) & 1u); // all ones if present
        value1[c] = StoredValue(p) & keep;
        value2[c] = StoredValue(p + 3) & keep;
        value3[c] = StoredValue(p + 6) & keep;
        value4[c] = StoredValue(p + 9) & keep;
    }
}

// One stored record: fourteen channels of four 24-bit big-endian values, the
// two channel-mask bytes, six zero bytes, and a tag the library never interprets.
class SurveyRecord {
public:
    SurveyRecord() = default;
    virtual ~SurveyRecord() = default;
    virtual bool IsEmpty() const { return bytes_[168] == 0 && (bytes_[169] & 0x3F) == 0; }
    virtual bool ChannelAbsent(int channel) const { return !StoredChannelPresent(bytes_, channel); }
    virtual int ChannelCount() const { return kChannels; }
    virtual bool Write(std::FILE *file) const;
    virtual bool Read(std::FILE *file);
    virtual uint32_t GetTag() const { return tag_; }
    virtual void SetTag(uint32_t tag) { tag_ = tag; }
    virtual void Clear();
    virtual void CopyFrom(const unsigned char *raw);

    // Value j (1..4) of channel k (1..14), sign-extended; 0 for an absent channel.
    int32_t Value(int channel, int j) const;
    // The four values of channel k at once (all 0 for an absent channel).
    void ChannelValues(int channel, int32_t values[4]) const {
        if (ChannelAbsent(channel)) {
            values[0] = values[1] = values[2] = values[3] = 0;
            return;
        }
        DecodeStoredChannel(bytes_, channel, values);
    }
    // Stores the low 24 bits; a non-zero value marks the channel present.
    void SetValue(int channel, int j, int32_t value);
    const unsigned char *Bytes() const { return bytes_; }

private:
    unsigned char bytes_[kRecordBytes] = {};
    uint32_t tag_ = 0;
};

struct SurveyHeader {
    std::string text[3];
    uint16_t deviceNumber = 0;
    uint16_t year = 2000;
    uint8_t month = 1;
    uint8_t day = 1;
};

class SurveyFileFormat;

// A survey: header and an ordered list of record slots, each empty or owning a record.
class SurveyData {
public:
    virtual ~SurveyData() = default;
    virtual bool Save(SurveyFileFormat &format, const std::string &fileName) const = 0;

    SurveyHeader header;

    size_t SlotCount() const { return slots_.size(); }
    const SurveyRecord *Slot(size_t i) const { return slots_[i] ? &*slots_[i] : nullptr; }
    // Stores a record at index i, growing the list and replacing what the slot held.
    void StoreRecord(size_t i, const SurveyRecord &record);
    // Gives the record of slot i, making an empty one first when the slot has none.
    SurveyRecord &RecordAt(size_t i);
    void ResizeSlots(size_t count) { slots_.resize(count); }

private:
    // The slots live in one block: a survey of 100,000 records is one allocation.
    std::vector<std::optional<SurveyRecord>,
                orvex::LargeBlockAllocator<std::optional<SurveyRecord>>>
        slots_;
};

struct GridGeometry {
    int32_t firstStation = 0;
    int32_t firstLine = 0;
    int32_t stations = 20;
    int32_t lines = 10;
    float xStep = 1.0f;
    float yStep = 1.0f;
};

class RegularSurvey : public SurveyData {
public:
    bool Save(SurveyFileFormat &format, const std::string &fileName) const override;
    const GridGeometry &Geometry() const { return geometry_; }
    // Sizes the record list to stations x lines slots; a survey given no grid
    // (stations 0) becomes one line of 20 slots.
    void SetGeometry(const GridGeometry &geometry);
    // Takes the geometry as a file states it, with `slots` record slots.
    void SetStoredGeometry(const GridGeometry &geometry, size_t slots);

private:
    GridGeometry geometry_;
};

class ScatteredSurvey : public SurveyData {
public:
    bool Save(SurveyFileFormat &format, const std::string &fileName) const override;
    // Stores the (coordinate 1, coordinate 2) pair of record i, growing the list.
    void StoreCoordinates(size_t i, double coord1, double coord2);
    // The pair of record i, or (0, 0) when it has none.
    std::pair<double, double> Coordinates(size_t i) const;

private:
    std::vector<std::pair<double, double>> coordinates_;
};

// What a survey file's header and layout block say, before its records.
struct StoredLayout {
    SurveyHeader header;
    bool scattered = false;
    GridGeometry geometry; // a regular survey's, as stored
    size_t count = 0;      // record slots
    uint32_t recordsOffset = 0;
    size_t entryBytes = 0;        // record, tag and, when stored, the coordinate pair
    bool withCoordinates = false; // scattered: the entries carry coordinates
};

// The caller's arrays of the load protocol; any may be null.
struct ValueArrays {
    int32_t *values[4];
    uint32_t *tags;
    double *coord1, *coord2;
};

struct FileCloser {
    void operator()(std::FILE *file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Reads slots first..first+count-1 of an opened survey file straight into the
// arrays (element 0 for slot `first`): values 1..4 of each channel and the tag of
// every slot, and for a scattered survey its coordinate pairs; slots the file ends
// before read as empty (all zero). The caller checks the range against the layout;
// `block` is the reading buffer, reused from call to call.
void ReadStoredValues(std::FILE *file, const StoredLayout &layout, size_t first, size_t count,
                      const ValueArrays &out, std::vector<unsigned char> &block);

class SurveyReceiver {
public:
    virtual ~SurveyReceiver() = default;
    virtual void AcceptScattered(std::unique_ptr<ScatteredSurvey> survey) = 0;
    virtual void AcceptRegular(std::unique_ptr<RegularSurvey> survey) = 0;
};

// The reader and writer of the file layout. Failures leave a reason in Error().
class SurveyFileFormat {
public:
    virtual ~SurveyFileFormat() = default;
    virtual bool Load(SurveyReceiver &receiver, const std::string &fileName);
    virtual bool SaveScattered(const ScatteredSurvey &survey, const std::string &fileName);
    virtual bool SaveRegular(const RegularSurvey &survey, const std::string &fileName);
    virtual bool ReadRegular(SurveyReceiver &receiver, std::FILE *file);
    virtual bool ReadScattered(SurveyReceiver &receiver, std::FILE *file);
    virtual bool ReadHeader(SurveyHeader &header, std::FILE *file);
    virtual bool WriteHeader(const SurveyHeader &header, std::FILE *file);
    // Opens a survey file and reads what precedes its records, leaving the file
    // open in `file` for ReadStoredValues; false (and `file` untouched) on failure.
    bool Open(const std::string &fileName, StoredLayout &layout, FileHandle &file);

    const std::string &Error() const { return error_; }

private:
    bool Fail(const std::string &reason);
    // Opens the file and tells its layout from the layout word; null on failure.
    FileHandle OpenFile(const std::string &fileName, bool &scattered);
    bool ReadRegularLayout(std::FILE *file, StoredLayout &layout);
    bool ReadScatteredLayout(std::FILE *file, StoredLayout &layout);
    // Refuses a record count the file cannot plausibly hold.
    bool CheckRecordCount(int64_t count, uint32_t recordsOffset, size_t recordBytes);
    // Writes through a temporary file renamed onto the target on success.
    template <typename WriteBody> bool WriteFile(const std::string &fileName, WriteBody body);

    std::string error_;
    uint32_t layoutWord_ = 0;
    uint32_t blockOffset_ = 0;
    uint64_t fileSize_ = 0;
};

// The one receiver of loaded surveys: holds at most one regular and one scattered.
class LoadedSurveySlot : public SurveyReceiver {
public:
    void AcceptScattered(std::unique_ptr<ScatteredSurvey> survey) override;
    void AcceptRegular(std::unique_ptr<RegularSurvey> survey) override;
    void Release();
    const RegularSurvey *Regular() const { return regular_.get(); }
    const ScatteredSurvey *Scattered() const { return scattered_.get(); }

private:
    std::unique_ptr<RegularSurvey> regular_;
    std::unique_ptr<ScatteredSurvey> scattered_;
};

} // namespace kav
