/*
 * Reads and writes survey data files in little-endian form. A file holds a fixed header (mark,
 * version words, three 256-byte short strings, date and device), then a layout word choosing a
 * regular grid block or a scattered point block, then fixed-size record entries. SurveyFileFormat
 * opens a file and does one of two things. Open parses only the layout, which ReadStoredValues
 * uses to decode ranges straight from the file. Load builds a whole RegularSurvey or
 * ScatteredSurvey and hands it to a SurveyReceiver such as LoadedSurveySlot. Each record holds
 * kChannels channels of four 24-bit values plus a presence mask; in the file it is followed by a
 * tag and, for scattered surveys, two coordinates. Saving writes the same layout through
 * WriteFile's temporary file and rename.
 */
#include "survey_model.h"

#include "orvex/link_target.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace kav {

namespace {

// The four mark bytes every file must start with; WriteHeader writes them first.
const unsigned char kMagic[4] = {0x4B, 0x41, 0x56, 0x00};
// How many records a header may promise beyond the end of the file, even when the file holds fewer
// than this many (see CheckRecordCount).
constexpr int64_t kMissingRecordMargin = 4096;

// True only when all size bytes arrived; a short read at the end of the file counts as failure.
bool ReadBytes(std::FILE *file, void *buffer, size_t size) {
    return std::fread(buffer, 1, size, file) == size;
}

// Byte 0 is least significant: bytes 01 00 00 00 read as uint32_t 1. For 8-byte types the bits are
// copied into the type unchanged, which is how a double is read. Narrower types go through their
// unsigned form, so FF FF FF FF read as int32_t gives -1.
template <typename T> T Little(const unsigned char *bytes) {
    uint64_t bits = 0;
    for (size_t i = sizeof(T); i-- > 0;)
        bits = (bits << 8) | bytes[i];
    T value;
    if constexpr (sizeof(T) == 8) {
        std::memcpy(&value, &bits, 8);
    } else {
        const auto narrow = static_cast<std::make_unsigned_t<T>>(bits);
        std::memcpy(&value, &narrow, sizeof(T));
    }
    return value;
}

// Leaves the value untouched when the file ends inside it.
template <typename T> bool ReadLittle(std::FILE *file, T &value) {
    unsigned char bytes[sizeof(T)];
    if (!ReadBytes(file, bytes, sizeof bytes)) return false;
    value = Little<T>(bytes);
    return true;
}

// Writes the object's bytes least significant first, the inverse of Little, so a double keeps its
// exact bits.
template <typename T> bool WriteLittle(std::FILE *file, T value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof(T));
    unsigned char bytes[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
    return std::fwrite(bytes, 1, sizeof bytes, file) == sizeof bytes;
}

// A short string: length byte, then the characters; a zero byte ends it early.
std::string DecodeShortString(const unsigned char *field) {
    // The length byte caps the text and the first zero byte ends it sooner: a length of 5 over
    // 'a', 'b', 0 yields "ab".
    const size_t length = field[0];
    size_t end = 0;
    while (end < length && field[1 + end] != 0)
        ++end;
    return std::string(reinterpret_cast<const char *>(field + 1), end);
}

// Always writes the whole 256-byte field: the length byte, up to 255 characters and zero padding.
// Longer text is cut to 255.
bool WriteShortString(std::FILE *file, const std::string &text) {
    unsigned char field[256] = {};
    const size_t length = std::min<size_t>(text.size(), 255);
    field[0] = static_cast<unsigned char>(length);
    std::memcpy(field + 1, text.data(), length);
    return std::fwrite(field, 1, sizeof field, file) == sizeof field;
}

// Reads up to `count` entries of `entryBytes` in large blocks and hands each
// complete one to `take(index, bytes)`; stops at the first entry the file ends
// inside, so that entry and all later ones stay empty.
// `block` is the reading buffer, kept by callers that read many ranges.
template <typename Take>
void ReadEntries(std::FILE *file, size_t count, size_t entryBytes, Take take,
                 std::vector<unsigned char> &block) {
    // A survey of 5000 records is read as blocks of 2048, 2048 and 904 entries, and the buffer is
    // sized for at most one block.
    constexpr size_t kBlockEntries = 2048;
    block.resize(std::min(kBlockEntries, count) * entryBytes);
    for (size_t first = 0; first < count;) {
        const size_t wanted = std::min(kBlockEntries, count - first);
        // A trailing partial entry is dropped by the division, so take only ever sees whole
        // entries.
        const size_t got = std::fread(block.data(), 1, wanted * entryBytes, file) / entryBytes;
        for (size_t j = 0; j < got; ++j)
            take(first + j, block.data() + j * entryBytes);
        // A short block means the file ended, and later entries are never handed over.
        if (got < wanted) return;
        first += got;
    }
}

// Convenience form with a buffer of its own, freed on return.
template <typename Take>
void ReadEntries(std::FILE *file, size_t count, size_t entryBytes, Take take) {
    std::vector<unsigned char> block;
    ReadEntries(file, count, entryBytes, take, block);
}

// fseek takes a long, so offsets beyond LONG_MAX are refused rather than truncated. Seeking past
// the end succeeds, and the following read then fails.
bool Seek(std::FILE *file, uint64_t offset) {
    return offset <= static_cast<uint64_t>(LONG_MAX) &&
           std::fseek(file, static_cast<long>(offset), SEEK_SET) == 0;
}

} // namespace

// ---- SurveyRecord

bool SurveyRecord::Write(std::FILE *file) const {
    // Writes only the raw record bytes (values and presence mask); WriteRecord appends the tag.
    return std::fwrite(bytes_, 1, kRecordBytes, file) == kRecordBytes;
}

bool SurveyRecord::Read(std::FILE *file) {
    return ReadBytes(file, bytes_, kRecordBytes);
}

void SurveyRecord::Clear() {
    std::memset(bytes_, 0, kRecordBytes);
}

// raw must hold kRecordBytes bytes. Callers set the tag separately.
void SurveyRecord::CopyFrom(const unsigned char *raw) {
    std::memcpy(bytes_, raw, kRecordBytes);
}

// A j outside 1..4 gives 0 without decoding anything.
int32_t SurveyRecord::Value(int channel, int j) const {
    if (j < 1 || j > 4) return 0;
    int32_t values[4];
    ChannelValues(channel, values);
    return values[j - 1];
}

void SurveyRecord::SetValue(int channel, int j, int32_t value) {
    // An out-of-range channel or j is ignored.
    if (channel < 1 || channel > kChannels || j < 1 || j > 4) return;
    // Each channel takes 12 bytes and each value 3, so channel 2, value 3 starts at byte 12 + 6 =
    // 18. The low 24 bits are stored most significant byte first.
    unsigned char *p = bytes_ + 12 * (channel - 1) + 3 * (j - 1);
    const auto bits = static_cast<uint32_t>(value);
    p[0] = static_cast<unsigned char>(bits >> 16);
    p[1] = static_cast<unsigned char>(bits >> 8);
    p[2] = static_cast<unsigned char>(bits);
    // The presence bit is only ever set, never cleared: writing 0 later leaves it. A value of
    // 16777216 (2^24) sets the bit even though its stored 24 bits are all zero.
    if (value != 0) {
        const int bit = channel - 1;
        // Channels 1..8 map to bits 0..7 of byte 168; higher channels map to byte 169 from bit 0.
        if (bit < 8)
            bytes_[168] |= static_cast<unsigned char>(1u << bit);
        else
            bytes_[169] |= static_cast<unsigned char>(1u << (bit - 8));
    }
}

// ---- Surveys

void SurveyData::StoreRecord(size_t i, const SurveyRecord &record) {
    // Grows the slot list as needed; slots added in between stay empty.
    if (i >= slots_.size()) slots_.resize(i + 1);
    slots_[i] = record;
}

SurveyRecord &SurveyData::RecordAt(size_t i) {
    if (i >= slots_.size()) slots_.resize(i + 1);
    // An empty slot becomes a record on first access, so callers writing through it never get a
    // null.
    if (!slots_[i]) slots_[i].emplace();
    return *slots_[i];
}

void RegularSurvey::SetGeometry(const GridGeometry &geometry) {
    geometry_ = geometry;
    // A survey given no grid becomes one line of 20 slots. SaveRegular then writes 20 as its
    // station count and sets the no-grid word.
    if (geometry_.stations == 0) {
        geometry_.lines = 1;
        ResizeSlots(20);
    } else {
        const int64_t count = int64_t{geometry_.stations} * geometry_.lines;
        // A negative product gives no slots.
        ResizeSlots(count > 0 ? static_cast<size_t>(count) : 0);
    }
}

// Used when loading: the geometry is kept exactly as read, and the slot count comes from the
// layout.
void RegularSurvey::SetStoredGeometry(const GridGeometry &geometry, size_t slots) {
    geometry_ = geometry;
    ResizeSlots(slots);
}

bool RegularSurvey::Save(SurveyFileFormat &format, const std::string &fileName) const {
    return format.SaveRegular(*this, fileName);
}

bool ScatteredSurvey::Save(SurveyFileFormat &format, const std::string &fileName) const {
    return format.SaveScattered(*this, fileName);
}

// Grows the coordinate list so any slot index can be given; slots without a stored pair read back
// as 0.0, 0.0.
void ScatteredSurvey::StoreCoordinates(size_t i, double coord1, double coord2) {
    if (i >= coordinates_.size()) coordinates_.resize(i + 1);
    coordinates_[i] = {coord1, coord2};
}

std::pair<double, double> ScatteredSurvey::Coordinates(size_t i) const {
    return i < coordinates_.size() ? coordinates_[i] : std::pair<double, double>{0.0, 0.0};
}

// ---- Reading

bool SurveyFileFormat::Fail(const std::string &reason) {
    error_ = reason;
    return false;
}

// Checks that the name is a regular file and notes its size for CheckRecordCount. It then peeks at
// the layout word at offset 782 to choose the reader before the header is parsed: 4 mark bytes, 4
// version bytes, three 256-byte strings, day, month, a 2-byte year and a 2-byte device come first.
// Bit 0 set means scattered. The file is returned rewound to offset 0.
FileHandle SurveyFileFormat::OpenFile(const std::string &fileName, bool &scattered) {
    error_.clear();
    FileHandle file(std::fopen(fileName.c_str(), "rb"));
    if (!file) {
        Fail("cannot open the file");
        return nullptr;
    }
    struct stat info {};
    if (::fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode)) {
        Fail("not a regular file");
        return nullptr;
    }
    fileSize_ = static_cast<uint64_t>(info.st_size);
    uint16_t layout = 0;
    if (!Seek(file.get(), 782) || !ReadLittle(file.get(), layout) || !Seek(file.get(), 0)) {
        Fail("shorter than a survey data file header");
        return nullptr;
    }
    scattered = (layout & 1) != 0;
    return file;
}

// Builds the whole survey in memory and hands it to the receiver; the file closes on return.
bool SurveyFileFormat::Load(SurveyReceiver &receiver, const std::string &fileName) {
    bool scattered = false;
    const FileHandle file = OpenFile(fileName, scattered);
    if (!file) return false;
    return scattered ? ReadScattered(receiver, file.get()) : ReadRegular(receiver, file.get());
}

// Parses only the header and layout block. layout and file are replaced only when both succeed, so
// a failure leaves the caller's values as they were.
bool SurveyFileFormat::Open(const std::string &fileName, StoredLayout &layout, FileHandle &file) {
    bool scattered = false;
    FileHandle opened = OpenFile(fileName, scattered);
    if (!opened) return false;
    StoredLayout read;
    if (!(scattered ? ReadScatteredLayout(opened.get(), read)
                    : ReadRegularLayout(opened.get(), read)))
        return false;
    layout = std::move(read);
    file = std::move(opened);
    return true;
}

// On success the file is positioned at the layout block, whose offset comes from the header rather
// than being assumed to follow it.
bool SurveyFileFormat::ReadHeader(SurveyHeader &header, std::FILE *file) {
    unsigned char magic[4];
    if (!ReadBytes(file, magic, 4) || std::memcmp(magic, kMagic, 4) != 0)
        return Fail("not a survey data file (no KAV mark)");
    unsigned char fields[kHeaderBytes - 4];
    if (!ReadBytes(file, fields, sizeof fields))
        return Fail("shorter than a survey data file header");
    // fields starts at file offset 4, so p starts at 8. The day byte then falls at 776, the layout
    // word at 782 and the block offset at 784.
    const unsigned char *p = fields + 4; // the two version words are not checked
    for (std::string &text : header.text) {
        text = DecodeShortString(p);
        p += 256;
    }
    header.day = p[0];
    header.month = p[1];
    header.year = static_cast<uint16_t>(p[2] | (p[3] << 8));
    header.deviceNumber = static_cast<uint16_t>(p[4] | (p[5] << 8));
    layoutWord_ = static_cast<uint32_t>(p[6] | (p[7] << 8));
    blockOffset_ =
        uint32_t{p[8]} | (uint32_t{p[9]} << 8) | (uint32_t{p[10]} << 16) | (uint32_t{p[11]} << 24);
    if (!Seek(file, blockOffset_)) return Fail("the layout block offset lies outside the file");
    return true;
}

// present is how many whole entries fit between the records offset and the end of the file. A
// count is refused when the missing entries exceed both present and 4096: with 10 present up to
// 4106 are accepted, and with 10000 present up to 20000. This keeps a damaged header from sizing
// large allocations.
bool SurveyFileFormat::CheckRecordCount(int64_t count, uint32_t recordsOffset, size_t recordBytes) {
    const int64_t present = recordsOffset < fileSize_
                                ? static_cast<int64_t>((fileSize_ - recordsOffset) / recordBytes)
                                : 0;
    const int64_t missing = count > present ? count - present : 0;
    if (missing > std::max(present, kMissingRecordMargin))
        return Fail("the header promises " + std::to_string(count) +
                    " records but the file holds " + std::to_string(present));
    return true;
}

bool SurveyFileFormat::ReadRegularLayout(std::FILE *file, StoredLayout &layout) {
    if (!ReadHeader(layout.header, file)) return false;
    GridGeometry &geometry = layout.geometry;
    double xStep = 0, yStep = 0;
    uint32_t noGrid = 0, recordsOffset = 0;
    // Block fields in order: first station, first line, stations, lines (int32 each), x and y
    // steps (double), the no-grid word and the records offset.
    if (!ReadLittle(file, geometry.firstStation) || !ReadLittle(file, geometry.firstLine) ||
        !ReadLittle(file, geometry.stations) || !ReadLittle(file, geometry.lines) ||
        !ReadLittle(file, xStep) || !ReadLittle(file, yStep) || !ReadLittle(file, noGrid) ||
        !ReadLittle(file, recordsOffset))
        return Fail("the file ends inside its grid description");
    geometry.xStep = static_cast<float>(xStep);
    geometry.yStep = static_cast<float>(yStep);
    // Checked before the product, so a negative count never reaches the size checks.
    if (geometry.stations < 0 || geometry.lines < 0)
        return Fail("negative number of stations or lines");
    const int64_t count = int64_t{geometry.stations} * geometry.lines;
    if (count > INT32_MAX) return Fail("stations x lines exceeds the largest record count");
    // Regular entries are the record bytes plus a 4-byte tag.
    if (!CheckRecordCount(count, recordsOffset, kRecordBytes + 4)) return false;
    layout.scattered = false;
    layout.count = static_cast<size_t>(count);
    layout.recordsOffset = recordsOffset;
    layout.entryBytes = kRecordBytes + 4;
    layout.withCoordinates = false;
    return true;
}

// Entries the file lacks stay empty slots. A records offset the seek refuses skips reading but
// still yields a survey and success.
bool SurveyFileFormat::ReadRegular(SurveyReceiver &receiver, std::FILE *file) {
    StoredLayout layout;
    if (!ReadRegularLayout(file, layout)) return false;
    auto survey = std::make_unique<RegularSurvey>();
    survey->header = layout.header;
    survey->SetStoredGeometry(layout.geometry, layout.count);
    if (Seek(file, layout.recordsOffset)) {
        ReadEntries(file, layout.count, layout.entryBytes,
                    [&](size_t i, const unsigned char *entry) {
                        SurveyRecord &record = survey->RecordAt(i);
                        record.CopyFrom(entry);
                        // The tag follows the record bytes in each entry.
                        record.SetTag(Little<uint32_t>(entry + kRecordBytes));
                    });
    }
    receiver.AcceptRegular(std::move(survey));
    return true;
}

bool SurveyFileFormat::ReadScatteredLayout(std::FILE *file, StoredLayout &layout) {
    if (!ReadHeader(layout.header, file)) return false;
    // Point block fields in order: record count, flags, records offset.
    int32_t count = 0;
    uint32_t flags = 0, recordsOffset = 0;
    if (!ReadLittle(file, count) || !ReadLittle(file, flags) || !ReadLittle(file, recordsOffset))
        return Fail("the file ends inside its point description");
    if (count < 0) return Fail("negative record count");
    // Coordinates are present unless the flag is set. SaveScattered writes flags 0, so its files
    // carry them.
    const bool withCoordinates = (flags & kNoCoordinatesFlag) == 0;
    // An entry is the record bytes, a 4-byte tag, then 16 coordinate bytes when coordinates are
    // stored.
    const size_t recordBytes = kRecordBytes + 4 + (withCoordinates ? 16 : 0);
    if (!CheckRecordCount(count, recordsOffset, recordBytes)) return false;
    layout.scattered = true;
    layout.count = static_cast<size_t>(count);
    layout.recordsOffset = recordsOffset;
    layout.entryBytes = recordBytes;
    layout.withCoordinates = withCoordinates;
    return true;
}

bool SurveyFileFormat::ReadScattered(SurveyReceiver &receiver, std::FILE *file) {
    StoredLayout layout;
    if (!ReadScatteredLayout(file, layout)) return false;
    auto survey = std::make_unique<ScatteredSurvey>();
    survey->header = layout.header;
    survey->ResizeSlots(layout.count);
    if (Seek(file, layout.recordsOffset)) {
        ReadEntries(file, layout.count, layout.entryBytes,
                    [&](size_t i, const unsigned char *entry) {
                        SurveyRecord &record = survey->RecordAt(i);
                        record.CopyFrom(entry);
                        record.SetTag(Little<uint32_t>(entry + kRecordBytes));
                        if (layout.withCoordinates)
                            survey->StoreCoordinates(i, Little<double>(entry + kRecordBytes + 12),
                                                     Little<double>(entry + kRecordBytes + 4));
                    });
    }
    receiver.AcceptScattered(std::move(survey));
    return true;
}

void ReadStoredValues(std::FILE *file, const StoredLayout &layout, size_t first, size_t count,
                      const ValueArrays &out, std::vector<unsigned char> &block) {
    // read counts the range slots filled so far. Everything from it to count is zeroed after
    // reading, which covers a short file or a refused seek.
    size_t read = 0; // slots of the range filled from whole entries
    // With all four arrays given, the whole record decodes in one call. Otherwise each channel
    // decodes on its own and only the given arrays are written.
    const bool allValues = out.values[0] && out.values[1] && out.values[2] && out.values[3];
    auto take = [&](size_t i, const unsigned char *entry) {
        // i is relative to first, so base indexes the caller's range-sized arrays.
        const size_t base = i * kChannels;
        if (allValues) {
            DecodeStoredRecord(entry, out.values[0] + base, out.values[1] + base,
                               out.values[2] + base, out.values[3] + base);
        } else {
            for (int k = 1; k <= kChannels; ++k) {
                int32_t channel[4];
                DecodeStoredChannel(entry, k, channel);
                for (int j = 0; j < 4; ++j)
                    if (out.values[j])
                        out.values[j][base + static_cast<size_t>(k - 1)] = channel[j];
            }
        }
        if (out.tags) out.tags[i] = Little<uint32_t>(entry + kRecordBytes);
        // Coordinates are written only for scattered surveys, as 0.0 when the file stores none;
        // for a regular survey the coordinate arrays are untouched.
        if (layout.scattered) {
            const bool stored = layout.withCoordinates;
            if (out.coord1)
                out.coord1[i] = stored ? Little<double>(entry + kRecordBytes + 12) : 0.0;
            if (out.coord2) out.coord2[i] = stored ? Little<double>(entry + kRecordBytes + 4) : 0.0;
        }
        // Entries arrive in order, so the last index plus one is the filled prefix.
        read = i + 1;
    };
    // Computed in 64 bits: a records offset of 1000, first 3 and entries of 200 bytes give offset
    // 1600.
    const uint64_t offset = layout.recordsOffset + uint64_t{first} * layout.entryBytes;
    // A first equal to the slot count (an empty range at the end) reads nothing. The min keeps
    // reading within the stored slots when count overshoots.
    if (first < layout.count && Seek(file, offset))
        ReadEntries(file, std::min(count, layout.count - first), layout.entryBytes, take, block);
    // Slots past the end of the file are empty.
    for (int j = 0; j < 4; ++j)
        if (out.values[j])
            std::fill(out.values[j] + read * kChannels, out.values[j] + count * kChannels, 0);
    if (out.tags) std::fill(out.tags + read, out.tags + count, 0u);
    if (layout.scattered) {
        if (out.coord1) std::fill(out.coord1 + read, out.coord1 + count, 0.0);
        if (out.coord2) std::fill(out.coord2 + read, out.coord2 + count, 0.0);
    }
}

// ---- Writing

// The file is written whole under a temporary name beside its target and then
// renamed onto it, so a failed write never leaves a half-written survey. A
// symbolic link is written through (the link stays), and an existing file
// keeps its permissions (and its owner where the user may give it).
template <typename WriteBody>
bool SurveyFileFormat::WriteFile(const std::string &fileName, WriteBody body) {
    // The error is cleared first, so a success leaves no stale reason.
    error_.clear();
    std::string target;
    if (!orvex::ResolveLinkTarget(fileName, target))
        return Fail("too many levels of symbolic links");
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    // An existing target that is not a regular file, such as a directory, is refused before
    // anything is created.
    if (exists && !S_ISREG(old.st_mode)) return Fail("the name is not a regular file");
    // A short name of its own (a long target name cannot make it too long),
    // created as any new file of the user is, with the user's permission mask.
    const std::string folder = target.substr(0, target.find_last_of('/') + 1);
    // The temporary lives in the target's folder so the rename stays within one directory. A name
    // without a slash yields an empty folder, meaning the current directory.
    std::string temporary;
    int descriptor = -1;
    std::random_device seed;
    // O_EXCL makes creation fail if the name exists. Up to 100 random names are tried on EEXIST;
    // any other error stops at once.
    for (int attempt = 0; attempt < 100 && descriptor < 0; ++attempt) {
        temporary = folder + ".kav" + std::to_string(seed() % 1000000000u);
        // Mode 0666 is reduced by the process umask, as for any new file.
        descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0 && errno != EEXIST) break;
    }
    if (descriptor < 0) return Fail("cannot create the file");
    std::FILE *file = ::fdopen(descriptor, "wb");
    // When fdopen fails, the descriptor must be closed and the empty temporary removed by hand.
    if (file == nullptr) {
        ::close(descriptor);
        std::remove(temporary.c_str());
        return Fail("cannot create the file");
    }
    // fflush pushes buffered bytes out, so write errors show here before the close.
    const bool written = body(file) && std::fflush(file) == 0 && !std::ferror(file);
    // Ownership and mode are copied only after a good write. A failing fchown is ignored, and the
    // file then keeps the writer as owner.
    if (written && exists) {
        [[maybe_unused]] const int owned = ::fchown(descriptor, old.st_uid, old.st_gid);
        ::fchmod(descriptor, old.st_mode & 07777);
    }
    const bool closed = std::fclose(file) == 0;
    // A failed close can also mean lost data, so it counts as a failed write.
    if (!written || !closed) {
        std::remove(temporary.c_str());
        return Fail("cannot write the file");
    }
    // rename replaces the target in one step, so readers see either the old file or the whole new
    // one.
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        std::remove(temporary.c_str());
        return Fail("cannot create the file");
    }
    return true;
}

// Writes version words 1 and 0, then the three strings, date and device. The caller's layout word
// and block offset complete the header.
bool SurveyFileFormat::WriteHeader(const SurveyHeader &header, std::FILE *file) {
    bool ok = std::fwrite(kMagic, 1, 4, file) == 4 && WriteLittle<uint16_t>(file, 1) &&
              WriteLittle<uint16_t>(file, 0);
    for (const std::string &text : header.text)
        ok = ok && WriteShortString(file, text);
    return ok && WriteLittle(file, header.day) && WriteLittle(file, header.month) &&
           WriteLittle(file, header.year) && WriteLittle(file, header.deviceNumber);
}

namespace {

// A null slot is written as zero record bytes and tag 0, which reads back as an empty record.
bool WriteRecord(std::FILE *file, const SurveyRecord *record) {
    static const unsigned char zeros[kRecordBytes] = {};
    if (record == nullptr)
        return std::fwrite(zeros, 1, kRecordBytes, file) == kRecordBytes &&
               WriteLittle<uint32_t>(file, 0);
    return record->Write(file) && WriteLittle(file, record->GetTag());
}

} // namespace

bool SurveyFileFormat::SaveRegular(const RegularSurvey &survey, const std::string &fileName) {
    return WriteFile(fileName, [&](std::FILE *file) {
        const GridGeometry &g = survey.Geometry();
        // For a survey given no grid, the slot count of 20 is stored as stations. With lines
        // already 1 and the no-grid word 1, a reader gets 20 records on one line.
        const auto stationsField =
            g.stations == 0 ? static_cast<int32_t>(survey.SlotCount()) : g.stations;
        // Layout word 0 marks a regular grid. The block offset is kHeaderBytes, so the block
        // directly follows the header, and the records follow the block.
        bool ok = WriteHeader(survey.header, file) && WriteLittle<uint16_t>(file, 0) &&
                  WriteLittle<uint32_t>(file, kHeaderBytes) && WriteLittle(file, g.firstStation) &&
                  WriteLittle(file, g.firstLine) && WriteLittle(file, stationsField) &&
                  WriteLittle(file, g.lines) && WriteLittle(file, static_cast<double>(g.xStep)) &&
                  WriteLittle(file, static_cast<double>(g.yStep)) &&
                  WriteLittle<uint32_t>(file, g.stations == 0 ? 1 : 0) &&
                  WriteLittle<uint32_t>(file, kHeaderBytes + kRegularBlockBytes);
        // Stops at the first failed write; WriteFile then discards the temporary.
        for (size_t i = 0; ok && i < survey.SlotCount(); ++i)
            ok = WriteRecord(file, survey.Slot(i));
        return ok;
    });
}

bool SurveyFileFormat::SaveScattered(const ScatteredSurvey &survey, const std::string &fileName) {
    return WriteFile(fileName, [&](std::FILE *file) {
        // Layout word 1 sets bit 0, which OpenFile reads as scattered. Flags 0 leaves the
        // no-coordinates flag clear.
        bool ok = WriteHeader(survey.header, file) && WriteLittle<uint16_t>(file, 1) &&
                  WriteLittle<uint32_t>(file, kHeaderBytes) &&
                  WriteLittle(file, static_cast<int32_t>(survey.SlotCount())) &&
                  WriteLittle<uint32_t>(file, 0) &&
                  WriteLittle<uint32_t>(file, kHeaderBytes + kScatteredBlockBytes);
        for (size_t i = 0; ok && i < survey.SlotCount(); ++i) {
            // Slots without stored coordinates write 0.0, 0.0.
            const auto [coord1, coord2] = survey.Coordinates(i);
            // Coordinate 2 is written before coordinate 1, the order the readers expect.
            ok = WriteRecord(file, survey.Slot(i)) && WriteLittle(file, coord2) &&
                 WriteLittle(file, coord1);
        }
        return ok;
    });
}

// ---- LoadedSurveySlot

void LoadedSurveySlot::AcceptScattered(std::unique_ptr<ScatteredSurvey> survey) {
    // A later load of either kind replaces only the pointer of that kind; the other stays until
    // Release.
    scattered_ = std::move(survey);
}

void LoadedSurveySlot::AcceptRegular(std::unique_ptr<RegularSurvey> survey) {
    regular_ = std::move(survey);
}

void LoadedSurveySlot::Release() {
    regular_.reset();
    scattered_.reset();
}

} // namespace kav
