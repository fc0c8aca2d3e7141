/*
 * Exercises the library's C interface end to end against files in a scratch directory: surveys are
 * saved with KavFileSaveRegular or KavFileSaveScattered, then read back through the load protocol,
 * which is KavFileLoad for the header and count, then KavFileLoadData or any number of
 * KavFileLoadDataRange calls, then KavFileLoadClose. The byte helpers read whole files and read or
 * patch little-endian header words, so tests can check the layout directly and build moved, cut or
 * damaged files. The fixture writes one regular survey with distinct values and keeps those values
 * for comparison. Further tests cover refused files, the per-thread held survey, replacing saves,
 * links and permissions, and the exact set of exported functions.
 */
#include "KavUtils.h"
#include "orvex/testing/scratch_dir.h"
#include "orvex/testing/shared_library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

// Reads the whole file into memory so tests can check or alter layout bytes at fixed offsets.
Bytes ReadBytes(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path &path, const Bytes &bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Header words are little-endian, unlike the big-endian record values. The last byte is widened to
// uint32_t before its shift because an unsigned char promotes to int, and shifting a byte of 0x80
// or more left by 24 would not fit in int. Example: bytes 14 03 00 00 give 0x314 = 788.
uint32_t Le32(const Bytes &b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}

// Writes the low byte first, matching Le32; the tests use it to patch offsets and counts inside
// saved files.
void PutLe32(Bytes &b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// The survey as read back through the three-step protocol.
struct Loaded {
    // The -1 sentinels show any field the load leaves unwritten.
    int32_t ok = 0, count = -1, device = -1, day = -1, month = -1, year = -1;
    int32_t firstStation = -1, firstLine = -1, stations = -1, lines = -1;
    double xStep = -1, yStep = -1;
    // 256 bytes holds the longest stored text (255 characters, see the round-trip test) plus its
    // terminator.
    char text1[256], text2[256], text3[256];
    std::vector<int32_t> v1, v2, v3, v4;
    std::vector<uint32_t> tags;
    std::vector<double> c1, c2;
};

// Follows the protocol in its required order: KavFileLoad gives the count, which sizes the arrays
// before KavFileLoadData fills them, and KavFileLoadClose releases the held survey.
Loaded Load(const fs::path &path) {
    Loaded s;
    s.ok = KavFileLoad(path.c_str(), s.text1, s.text2, s.text3, &s.count, &s.device, &s.day,
                       &s.month, &s.year, &s.firstStation, &s.firstLine, &s.stations, &s.lines,
                       &s.xStep, &s.yStep);
    // On failure the arrays stay empty, and neither LoadData nor Close is called.
    if (!s.ok) return s;
    const size_t n = static_cast<size_t>(s.count);
    // Fourteen values per record, so value k of channel c of record i sits at i*14 + c-1. The -7
    // and 7 fill values expose any element the load skips.
    s.v1.assign(n * 14, -7);
    s.v2 = s.v3 = s.v4 = s.v1;
    s.tags.assign(n, 7);
    s.c1.assign(n, -7);
    s.c2.assign(n, -7);
    EXPECT_EQ(KavFileLoadData(s.v1.data(), s.v2.data(), s.v3.data(), s.v4.data(), s.tags.data(),
                              s.c1.data(), s.c2.data()),
              1);
    EXPECT_EQ(KavFileLoadClose(), 1);
    return s;
}

class KavUtilsTest : public ::testing::Test {
protected:
    // A regular survey whose every value differs, with both signs and the
    // 24-bit extremes; channel 5 of record 1 is all zero.
    fs::path SaveRegular(int32_t stations, int32_t lines, bool withValues = true) {
        // Clamping the product at 0 keeps a negative stations x lines from wrapping into a huge
        // size_t.
        const size_t n = static_cast<size_t>(std::max(stations * lines, 0)) * 14;
        values.assign(4, std::vector<int32_t>(n));
        // Value j of element i is ((i*4+j)*1000+1), negated when i+j is odd. Example: i=1, j=0
        // gives -4001. Every value is non-zero, so every channel stays present, and every value
        // differs, so a swapped channel or value index shows up. At the sizes these tests use, all
        // values fit in 24 bits.
        for (size_t i = 0; i < n; ++i)
            for (int j = 0; j < 4; ++j)
                values[j][i] =
                    static_cast<int32_t>((i * 4 + j) * 1000 + 1) * ((i + j) % 2 ? -1 : 1);
        // Only surveys of three or more records get the special values, so SaveRegular(2, 1) has
        // none. Index 14+4 is channel 5 of record 1.
        if (n > 14 * 2) {
            for (int j = 0; j < 4; ++j)
                values[j][14 + 4] = 0;
            values[0][0] = -1;
            values[1][0] = 8388608; // wraps to -8388608 in 24 bits
            values[2][0] = 8388607;
        }
        // Tags carry the top bit so the tests can check they survive as full unsigned 32-bit
        // words.
        std::vector<uint32_t> tags(static_cast<size_t>(std::max(stations * lines, 0)));
        for (size_t i = 0; i < tags.size(); ++i)
            tags[i] = 0xA0000000u + static_cast<uint32_t>(i);
        const uint16_t device = 9, year = 2026;
        const uint8_t day = 11, month = 12;
        const int32_t firstStation = 100, firstLine = 5;
        // 0.1 has no exact 32-bit float form but -2.5 does, so the load checks show the rounding.
        const double xStep = 0.1, yStep = -2.5;
        const fs::path path = dir / "regular.kav";
        // Text 2 has 300 characters, beyond the 255 the file keeps, and text 3 is null. Without
        // values, every array passed is null.
        EXPECT_EQ(KavFileSaveRegular(
                      path.c_str(), "site", std::string(300, 'x').c_str(), nullptr, &device, &day,
                      &month, &year, &firstStation, &firstLine, &stations, &lines, &xStep, &yStep,
                      withValues ? values[0].data() : nullptr,
                      withValues ? values[1].data() : nullptr,
                      withValues ? values[2].data() : nullptr,
                      withValues ? values[3].data() : nullptr, withValues ? tags.data() : nullptr),
                  1);
        return path;
    }

    // scratch must be declared before dir, because members are built in declaration order and dir
    // binds to scratch's path.
    orvex::testing::ScratchDir scratch;
    const fs::path &dir = scratch.path();
    std::vector<std::vector<int32_t>> values;
};

} // namespace

TEST_F(KavUtilsTest, RegularRoundTripKeepsValuesTagsAndGeometry) {
    const fs::path path = SaveRegular(3, 2);
    const Bytes bytes = ReadBytes(path);
    // 828 is the 788-byte header plus the 40-byte regular block, and each record takes 180 bytes:
    // 176 record bytes plus a 4-byte tag.
    ASSERT_EQ(bytes.size(), 828u + 6 * 180);
    // The magic bytes, then version word 1.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 8), (Bytes{'K', 'A', 'V', 0, 1, 0, 0, 0}));
    EXPECT_EQ(bytes[782] | bytes[783] << 8, 0); // regular layout
    // The block starts right after the 788-byte header.
    EXPECT_EQ(Le32(bytes, 784), 788u);          // block offset
    EXPECT_EQ(Le32(bytes, 788 + 36), 828u);     // records offset
    EXPECT_EQ(Le32(bytes, 788 + 32), 0u);       // a grid was given
    EXPECT_EQ(bytes[264], 255);                 // text 2 cut to 255 characters
    // value 1 of channel 1 of record 0 is -1, value 2 is 8388608: big-endian 24 bits
    EXPECT_EQ(Bytes(bytes.begin() + 828, bytes.begin() + 834),
              (Bytes{0xFF, 0xFF, 0xFF, 0x80, 0, 0}));
    // record 1's mask lacks channel 5, whose four values were zero
    EXPECT_EQ(bytes[828 + 180 + 168], 0xFF & ~(1 << 4));
    // The second mask byte uses six bits, for channels 9 to 14.
    EXPECT_EQ(bytes[828 + 180 + 169], 0x3F);

    Loaded s = Load(path);
    ASSERT_EQ(s.ok, 1);
    EXPECT_EQ(s.count, 6);
    EXPECT_EQ(s.device, 9);
    EXPECT_EQ(s.day, 11);
    EXPECT_EQ(s.month, 12);
    EXPECT_EQ(s.year, 2026);
    EXPECT_EQ(s.firstStation, 100);
    EXPECT_EQ(s.firstLine, 5);
    EXPECT_EQ(s.stations, 3);
    EXPECT_EQ(s.lines, 2);
    EXPECT_EQ(s.xStep, 0.10000000149011612); // steps pass through 32-bit float
    EXPECT_EQ(s.yStep, -2.5);
    EXPECT_STREQ(s.text1, "site");
    EXPECT_EQ(std::strlen(s.text2), 255u);
    EXPECT_STREQ(s.text3, "");
    // 8388608 was stored as 0x800000, whose bit 23 sign-extends on reading, so the expected value
    // is adjusted before the whole arrays are compared.
    values[1][0] = -8388608;
    EXPECT_EQ(s.v1, values[0]);
    EXPECT_EQ(s.v2, values[1]);
    EXPECT_EQ(s.v3, values[2]);
    EXPECT_EQ(s.v4, values[3]);
    EXPECT_EQ(s.tags[5], 0xA0000005u);
    EXPECT_EQ(s.c1[0], -7); // coordinates are not touched for a regular survey
}

TEST_F(KavUtilsTest, RegularWithoutValuesOrGridWritesEmptyRecords) {
    Loaded s = Load(SaveRegular(2, 2, /*withValues=*/false));
    ASSERT_EQ(s.ok, 1);
    // Null value and tag arrays give records with no channels present and zero tags.
    EXPECT_EQ(s.v1, std::vector<int32_t>(4 * 14, 0));
    EXPECT_EQ(s.tags, std::vector<uint32_t>(4, 0));

    // Stations 0 means no grid was given, so the four lines are ignored and the survey becomes one
    // line of 20 slots: 828 + 20*180 = 4428 bytes.
    const fs::path path = SaveRegular(0, 4, false);
    EXPECT_EQ(ReadBytes(path).size(), 828u + 20 * 180);
    s = Load(path);
    EXPECT_EQ(s.stations, 20);
    EXPECT_EQ(s.lines, 1);
    EXPECT_EQ(s.count, 20);

    // A negative station count makes the save fail.
    const int32_t negative = -1;
    EXPECT_EQ(KavFileSaveRegular((dir / "n.kav").c_str(), nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, nullptr, nullptr, &negative, nullptr,
                                 nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              0);
}

TEST_F(KavUtilsTest, ScatteredRoundTripKeepsCoordinatePairs) {
    const int32_t count = 5;
    // Only channel 1 of each record is non-zero (128, 256, ...), and only value 1 and the
    // coordinates are passed.
    std::vector<int32_t> v1(count * 14, 0);
    std::vector<double> c1(count), c2(count);
    for (int i = 0; i < count; ++i) {
        v1[i * 14] = 128 * (i + 1);
        c1[i] = 1.5 + i;
        c2[i] = 2.5 - i;
    }
    const fs::path path = dir / "points.kav";
    ASSERT_EQ(KavFileSaveScattered(path.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, &count, v1.data(), nullptr, nullptr, nullptr,
                                   nullptr, c1.data(), c2.data()),
              1);
    const Bytes bytes = ReadBytes(path);
    // 800 is the 788-byte header plus the 12-byte scattered block, and each entry takes 196 bytes:
    // 176 record bytes, the 4-byte tag and two 8-byte coordinates.
    ASSERT_EQ(bytes.size(), 800u + 5 * 196);
    EXPECT_EQ(bytes[782], 1);
    // The scattered block starts with the record count, and its third word is the records offset.
    EXPECT_EQ(Le32(bytes, 788), 5u);
    EXPECT_EQ(Le32(bytes, 796), 800u);
    EXPECT_EQ(bytes[776], 1); // default day, month, year 2000
    EXPECT_EQ(bytes[778] | bytes[779] << 8, 2000);
    double firstInFile = 0;
    // The coordinate pair follows each entry's 180 record and tag bytes.
    std::memcpy(&firstInFile, bytes.data() + 800 + 180, 8);
    EXPECT_EQ(firstInFile, 2.5); // coordinate 2 is stored first

    Loaded s = Load(path);
    ASSERT_EQ(s.ok, 1);
    EXPECT_EQ(s.count, 5);
    // A scattered survey reports a zero grid.
    EXPECT_EQ(s.stations, 0);
    EXPECT_EQ(s.lines, 0);
    EXPECT_EQ(s.xStep, 0.0);
    EXPECT_EQ(s.c1, c1);
    EXPECT_EQ(s.c2, c2);
    EXPECT_EQ(s.v1, v1);
}

TEST_F(KavUtilsTest, ReaderFollowsStoredOffsetsAndMasks) {
    // Two records, so the special values are not written and every value is non-zero.
    Bytes bytes = ReadBytes(SaveRegular(2, 1));
    // Clear channel 1's mask bit of record 0: its non-zero bytes must read as zeros.
    bytes[828 + 168] &= 0xFE;
    // Move the layout block 16 bytes further and the records 8 bytes after it.
    Bytes moved(bytes.begin(), bytes.begin() + 788);
    moved.insert(moved.end(), 16, 0xEE);
    moved.insert(moved.end(), bytes.begin() + 788, bytes.begin() + 828);
    moved.insert(moved.end(), 8, 0xEE);
    moved.insert(moved.end(), bytes.begin() + 828, bytes.end());
    PutLe32(moved, 784, 788 + 16);
    PutLe32(moved, 788 + 16 + 36, 828 + 24);
    // Byte 4 is the version word's low byte.
    moved[4] = 7; // other versions are accepted
    WriteBytes(dir / "moved.kav", moved);
    Loaded s = Load(dir / "moved.kav");
    ASSERT_EQ(s.ok, 1);
    EXPECT_EQ(s.stations, 2);
    for (int j = 0; j < 14; ++j)
        EXPECT_EQ(s.v1[j], j == 0 ? 0 : values[0][j]);
    EXPECT_EQ(s.v2[0], 0);
    EXPECT_EQ(s.v1[14], values[0][14]);
}

TEST_F(KavUtilsTest, RecordsPastTheEndReadEmpty) {
    Bytes bytes = ReadBytes(SaveRegular(3, 2));
    // 828 + 360 bytes hold records 0 and 1 whole. Record 2 is cut after 100 bytes, so records 2 to
    // 5, and their tags, must read as zero.
    bytes.resize(828 + 2 * 180 + 100); // two whole records, then a cut one
    WriteBytes(dir / "cut.kav", bytes);
    Loaded s = Load(dir / "cut.kav");
    ASSERT_EQ(s.ok, 1);
    EXPECT_EQ(s.count, 6);
    // This is value 3 of channel 2 of record 1, a whole record, so it survives the cut.
    EXPECT_EQ(s.v3[14 + 1], values[2][14 + 1]);
    for (size_t i = 2 * 14; i < 6 * 14; ++i)
        EXPECT_EQ(s.v1[i], 0) << i;
    EXPECT_EQ(s.tags[2], 0u);
}

// Reading in ranges gives the slices of the whole read, for a regular file cut
// inside its third record and a scattered one, with all value arrays or only some;
// a range outside the record count, or with no survey held, writes nothing.
TEST_F(KavUtilsTest, RangesReadAsSlicesOfTheWholeSurvey) {
    Bytes cut = ReadBytes(SaveRegular(3, 2));
    cut.resize(828 + 2 * 180 + 100);
    WriteBytes(dir / "cut.kav", cut);
    const int32_t count = 3;
    // Three records of 14 values with alternating signs. The same array serves as values 1, 2 and
    // 4, while value 3 and the tags are null.
    const std::vector<int32_t> scatteredValues = {
        1,  -2,  3,  -4,  5,  -6,  7,  -8,  9,  -10, 11, -12, 13, -14,
        15, -16, 17, -18, 19, -20, 21, -22, 23, -24, 25, -26, 27, -28,
        29, -30, 31, -32, 33, -34, 35, -36, 37, -38, 39, -40, 41, -42};
    const std::vector<double> c1 = {1.5, 2.5, 3.5}, c2 = {-1.0, -2.0, -3.0};
    ASSERT_EQ(KavFileSaveScattered((dir / "points.kav").c_str(), nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, &count, scatteredValues.data(),
                                   scatteredValues.data(), nullptr, scatteredValues.data(), nullptr,
                                   c1.data(), c2.data()),
              1);

    for (const char *name : {"cut.kav", "points.kav"}) {
        const Loaded whole = Load(dir / name);
        ASSERT_EQ(whole.ok, 1) << name;
        for (const bool someArrays : {false, true}) {
            // A size that does not divide the count clips the last range. Example: the scattered
            // count 3 by size 2 gives ranges 0+2 and 2+1.
            for (const int32_t size : {1, 2, whole.count}) {
                // A load with every output null still holds the survey for the range reads.
                ASSERT_EQ(KavFileLoad((dir / name).c_str(), nullptr, nullptr, nullptr, nullptr,
                                      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                      nullptr, nullptr, nullptr),
                          1);
                for (int32_t first = 0; first < whole.count; first += size) {
                    const int32_t n = std::min(size, whole.count - first);
                    std::vector<int32_t> v1(size_t(n) * 14, -7), v2 = v1, v3 = v1, v4 = v1;
                    std::vector<uint32_t> tags(size_t(n), 7);
                    std::vector<double> d1(size_t(n), -7), d2 = d1;
                    // With someArrays, value 2 is null, so that array must keep its -7 fill.
                    ASSERT_EQ(KavFileLoadDataRange(first, n, v1.data(),
                                                   someArrays ? nullptr : v2.data(), v3.data(),
                                                   v4.data(), tags.data(), d1.data(), d2.data()),
                              1);
                    const size_t at = size_t(first);
                    auto slice = [&](const std::vector<int32_t> &all) {
                        return std::vector<int32_t>(all.begin() + at * 14,
                                                    all.begin() + (at + size_t(n)) * 14);
                    };
                    const std::string where = std::string(name) + " from " + std::to_string(first) +
                                              " by " + std::to_string(size);
                    EXPECT_EQ(v1, slice(whole.v1)) << where;
                    EXPECT_EQ(v2,
                              someArrays ? std::vector<int32_t>(v2.size(), -7) : slice(whole.v2))
                        << where;
                    EXPECT_EQ(v3, slice(whole.v3)) << where;
                    EXPECT_EQ(v4, slice(whole.v4)) << where;
                    EXPECT_EQ(tags, std::vector<uint32_t>(whole.tags.begin() + first,
                                                          whole.tags.begin() + first + n))
                        << where;
                    // Only coordinate 1 is compared; d2 is filled but not checked.
                    EXPECT_EQ(d1, std::vector<double>(whole.c1.begin() + first,
                                                      whole.c1.begin() + first + n))
                        << where;
                }
                int32_t untouched = -7;
                // Refused ranges: a negative start, a negative length, a start at the count, a
                // range one past the end, and a start of INT32_MAX, where start plus length would
                // overflow int32.
                for (const auto &[first, n] :
                     {std::pair{-1, 1}, std::pair{0, -1}, std::pair{whole.count, 1},
                      std::pair{1, whole.count}, std::pair{INT32_MAX, 1}})
                    EXPECT_EQ(KavFileLoadDataRange(first, n, &untouched, nullptr, nullptr, nullptr,
                                                   nullptr, nullptr, nullptr),
                              0)
                        << name << " " << first << "+" << n;
                EXPECT_EQ(untouched, -7);
                // An empty range that starts exactly at the count is accepted.
                EXPECT_EQ(KavFileLoadDataRange(whole.count, 0, &untouched, nullptr, nullptr,
                                               nullptr, nullptr, nullptr, nullptr),
                          1);
                EXPECT_EQ(KavFileLoadClose(), 1);
            }
        }
        // After Close no survey is held, so a range read fails and writes nothing.
        int32_t untouched = -7;
        EXPECT_EQ(KavFileLoadDataRange(0, 1, &untouched, nullptr, nullptr, nullptr, nullptr,
                                       nullptr, nullptr),
                  0);
        EXPECT_EQ(untouched, -7);
    }
}

TEST_F(KavUtilsTest, DamagedOrForeignFilesAreRefused) {
    const Bytes good = ReadBytes(SaveRegular(3, 2));
    struct Case {
        const char *name;
        Bytes bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    // 783 bytes reach byte 782 but not byte 783, the second byte of the layout word.
    cases.push_back({"shorter than the layout word", Bytes(good.begin(), good.begin() + 783)});
    Bytes magic = good;
    magic[3] = 'X';
    cases.push_back({"no magic", magic});
    // 800 bytes cut the 40-byte block that starts at 788.
    cases.push_back({"header cut inside the grid block", Bytes(good.begin(), good.begin() + 800)});
    Bytes overflow = good;
    // Stations sit at block offset 8 and lines at offset 12. Their product, 10^10, exceeds 2^31.
    PutLe32(overflow, 788 + 8, 100000);
    PutLe32(overflow, 788 + 12, 100000);
    cases.push_back({"stations x lines beyond 2^31", overflow});
    Bytes absurd = good;
    // 20,000,000 records at 180 bytes each would need about 3.6 GB, against the 1908 bytes the
    // file has.
    PutLe32(absurd, 788 + 8, 20000);
    PutLe32(absurd, 788 + 12, 1000);
    cases.push_back({"twenty million records in a 2 kB file", absurd});
    Bytes negative = good;
    // -3 times -2 is a plausible 6, so each value must be refused for its own sign rather than by
    // the product.
    PutLe32(negative, 788 + 8, static_cast<uint32_t>(-3));
    PutLe32(negative, 788 + 12, static_cast<uint32_t>(-2));
    cases.push_back({"negative stations and lines", negative});
    Bytes offset = good;
    PutLe32(offset, 784, 0xFFFFFFF0u);
    cases.push_back({"block offset past the end", offset});
    Bytes scattered = good;
    // Layout word 1 reads the block as scattered, whose first word is the record count.
    scattered[782] = 1;
    PutLe32(scattered, 788, 2000000000u);
    cases.push_back({"two billion scattered records", scattered});
    PutLe32(scattered, 788, static_cast<uint32_t>(-1));
    cases.push_back({"negative scattered count", scattered});

    for (const Case &c : cases) {
        WriteBytes(dir / "bad.kav", c.bytes);
        int32_t count = -5;
        EXPECT_EQ(KavFileLoad((dir / "bad.kav").c_str(), nullptr, nullptr, nullptr, &count, nullptr,
                              nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr),
                  0)
            << c.name;
        EXPECT_EQ(count, -5) << c.name; // nothing written on failure
        // Every refusal leaves a reason in the error text.
        EXPECT_STRNE(KavFileLastError(), "") << c.name;
        // A failed load leaves no survey for LoadData.
        EXPECT_EQ(KavFileLoadData(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
                  0);
    }
    EXPECT_EQ(KavFileLoad((dir / "missing.kav").c_str(), nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr),
              0);
    // A directory is refused like a missing file.
    EXPECT_EQ(KavFileLoad(dir.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              0);
}

TEST_F(KavUtilsTest, ProtocolStateAndFailedSaves) {
    const fs::path path = SaveRegular(2, 1);
    ASSERT_EQ(KavFileLoad(path.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              1);
    // The held survey belongs to this thread only.
    int32_t other = -1;
    // The other thread holds no survey, so its LoadData fails even while this thread holds one.
    std::thread([&] {
        other = KavFileLoadData(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    }).join();
    EXPECT_EQ(other, 0);
    EXPECT_EQ(KavFileLoadData(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(KavFileLoadClose(), 1);
    // Close releases the survey, so a later LoadData fails.
    EXPECT_EQ(KavFileLoadData(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);

    // A save that cannot create its file fails and leaves no trace.
    const int32_t count = 1;
    // The parent folder "no" does not exist, so the file cannot be created.
    EXPECT_EQ(KavFileSaveScattered((dir / "no" / "such.kav").c_str(), nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, nullptr),
              0);
    // Saving over an existing file replaces it whole.
    const auto before = fs::file_size(path);
    // A one-record survey is shorter than the two-record file it replaces.
    SaveRegular(1, 1);
    EXPECT_LT(fs::file_size(path), before);
    // Only regular.kav remains: the failed save left no file behind, and the replacing save left
    // no temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// A save lands where the user's name leads: through a symbolic link (which
// stays a link), keeping an existing file's permissions; a folder is refused.
TEST_F(KavUtilsTest, SavesWriteThroughLinksAndKeepPermissions) {
    const fs::path path = SaveRegular(2, 1);
    const auto twoStations = fs::file_size(path);
    const fs::path real = dir / "real.kav";
    fs::rename(path, real);
    const auto mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(real, mode);
    // The relative target resolves from the link's own folder, so the link points at real.kav
    // beside it.
    fs::create_symlink("real.kav", path);
    SaveRegular(1, 1);
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_LT(fs::file_size(real), twoStations); // the one-station survey went into it
    EXPECT_EQ(fs::status(real).permissions() & fs::perms::all, mode);

    const int32_t count = 1;
    fs::create_directory(dir / "folder.kav");
    EXPECT_EQ(KavFileSaveScattered((dir / "folder.kav").c_str(), nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr),
              0);
    EXPECT_NE(std::string(KavFileLastError()).find("not a regular file"), std::string::npos)
        << KavFileLastError();
    EXPECT_TRUE(fs::is_directory(dir / "folder.kav"));
    // The directory holds real.kav, the link and the folder: no temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 3);
}

TEST(KavUtilsFixedAnswers, TestFunctions) {
    int32_t value = 0;
    EXPECT_EQ(MyLoadInteger(&value), 1);
    EXPECT_EQ(value, 123456789);
    // A null destination still returns 1.
    EXPECT_EQ(MyLoadInteger(nullptr), 1);
    char text[32];
    std::memset(text, 'z', sizeof text);
    EXPECT_EQ(MyLoadString(text), 1);
    EXPECT_STREQ(text, "Hello, world!");
    EXPECT_EQ(get156(), 156.0);
    EXPECT_EQ(sum(1.25, 2.5), 3.75);
}

TEST(KavUtilsLibrary, ExportsExactlyTheCFunctions) {
    const std::set<std::string> expected = {"KavFileLoad",
                                            "KavFileLoadData",
                                            "KavFileLoadDataRange",
                                            "KavFileLoadClose",
                                            "KavFileSaveRegular",
                                            "KavFileSaveScattered",
                                            "MyLoadInteger",
                                            "MyLoadString",
                                            "get156",
                                            "sum",
                                            "KavFileLastError"};
    // The exported names must equal the set exactly, with nothing missing and nothing extra.
    EXPECT_EQ(orvex::testing::ExportedSymbols(KAVUTILS_LIBRARY), expected);
}
