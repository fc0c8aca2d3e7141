#include "orvex/survey/load.h"

#include "orvex/survey/legacy.h"

#include "KavUtils.h"
#include "orvex/codepage.h"
#include "orvex/errors.h"
#include "orvex/files.h"

#include <climits>
#include <cstring>
#include <new>
#include <sys/mman.h>

namespace orvex {

namespace {

SurveyDate mostRecentLoadDate;

constexpr size_t kMaxFileName = 1000;
const char kSurveyFileMark[4] = {'K', 'A', 'V', '\0'};

bool BeginsWithSurveyFileMark(const std::string &fileName) {
    std::FILE *file = std::fopen(fileName.c_str(), "rb");
    if (file == nullptr) return false;
    char mark[4] = {};
    const bool marked =
        std::fread(mark, 1, 4, file) == 4 && std::memcmp(mark, kSurveyFileMark, 4) == 0;
    std::fclose(file);
    return marked;
}

// An array the library fills during a load: one anonymous mapping, zero from the
// kernel (no pass to clear it) and marked for huge pages, whose pages are given back
// as the records take their values, so the records grow while the arrays shrink and
// a load's peak stays near the size of the records it makes. The mapping ends at the
// page after the last element, so no huge page reaches past it.
template <typename T> class TransferArray {
public:
    explicit TransferArray(size_t count) : bytes_(RoundedToPage(count * sizeof(T))) {
        if (bytes_ == 0) return;
        void *block =
            ::mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED) throw std::bad_alloc();
        ::madvise(block, bytes_, MADV_HUGEPAGE); // a hint; ignored where unsupported
        data_ = static_cast<T *>(block);
    }
    ~TransferArray() {
        if (data_ != nullptr) ::munmap(data_, bytes_);
    }
    TransferArray(const TransferArray &) = delete;
    TransferArray &operator=(const TransferArray &) = delete;

    T *data() { return data_; }
    const T &operator[](size_t i) const { return data_[i]; }

    // Gives back the whole pages of the elements before `taken`; they read as zeros
    // if touched again.
    void ReleaseBefore(size_t taken) {
        const size_t end = taken * sizeof(T) / kPage * kPage;
        if (end <= released_) return;
        ::madvise(reinterpret_cast<unsigned char *>(data_) + released_, end - released_,
                  MADV_DONTNEED);
        released_ = end;
    }

private:
    static constexpr size_t kPage = 4096;
    static size_t RoundedToPage(size_t bytes) { return (bytes + kPage - 1) / kPage * kPage; }

    size_t bytes_;
    T *data_ = nullptr;
    size_t released_ = 0;
};

// The library path; false when the library refuses the file.
bool LoadThroughLibrary(TKavSurveyData &data, const char *name) {
    char text1[256], text2[256], text3[256];
    int32_t count = 0, device = 0, day = 0, month = 0, year = 0;
    int32_t firstStation = 0, firstLine = 0, stations = 0, lines = 0;
    double xStep = 0, yStep = 0;
    if (KavFileLoad(name, text1, text2, text3, &count, &device, &day, &month, &year, &firstStation,
                    &firstLine, &stations, &lines, &xStep, &yStep) == 0)
        return false;
    mostRecentLoadDate = {day, month, year};

    data.DeviceNumber = device;
    const size_t records = count > 0 ? static_cast<size_t>(count) : 0;
    const bool chaotic = stations == 0 && lines == 0 && xStep == 0.0 && yStep == 0.0;
    // The records keep no tag, and only a chaotic survey has coordinates.
    TransferArray<int32_t> value1(records * kChannelCount), value2(records * kChannelCount),
        value3(records * kChannelCount), value4(records * kChannelCount);
    TransferArray<double> coord1(chaotic ? records : 0), coord2(chaotic ? records : 0);
    if (KavFileLoadData(value1.data(), value2.data(), value3.data(), value4.data(), nullptr,
                        chaotic ? coord1.data() : nullptr,
                        chaotic ? coord2.data() : nullptr) == 0 ||
        KavFileLoadClose() == 0)
        return true; // accepted but not completed: nothing more changes

    if (!chaotic && (stations < 1 || lines < 1))
        throw RangeError("The survey data file \"" + std::string(name) +
                         "\" holds no grid of stations and lines.");
    if (!chaotic && (int64_t{firstStation} + stations - 1 > INT32_MAX ||
                     int64_t{firstLine} + lines - 1 > INT32_MAX))
        throw RangeError("The station or line numbers of \"" + std::string(name) +
                         "\" exceed the range of the grid.");

    // Records are built in place one by one, each while it is in cache; a
    // reload into the same object reuses the memory it already holds. The new
    // records have no working values yet.
    data.Work.clear();
    data.Work.shrink_to_fit();
    data.Stations.clear();
    data.Stations.reserve(records);
    if (chaotic) {
        data.ChaoticGrid = 1;
        data.MinStation = 0;
        data.MaxStation = static_cast<int32_t>(records) - 1;
        data.MinLine = data.MaxLine = 0;
        data.XStep = data.YStep = 0;
    } else {
        data.ChaoticGrid = 0;
        data.MinStation = firstStation;
        data.MaxStation = firstStation + stations - 1;
        data.MinLine = firstLine;
        data.MaxLine = firstLine + lines - 1;
        data.XStep = xStep;
        data.YStep = yStep;
    }
    constexpr size_t kReleaseEvery = 1024; // records between releases (56 kB an array)
    for (size_t i = 0; i < records; ++i) {
        TStationRecord &record = data.Stations.emplace_back();
        const size_t base = i * kChannelCount;
        FillRecord(record, &value1[base], &value2[base], &value3[base], &value4[base]);
        if (chaotic) {
            record.CoordX = coord1[i];
            record.CoordY = coord2[i];
        }
        if ((i + 1) % kReleaseEvery == 0) {
            const size_t taken = (i + 1) * kChannelCount;
            for (TransferArray<int32_t> *array : {&value1, &value2, &value3, &value4})
                array->ReleaseBefore(taken);
        }
    }
    data.Loaded = true;
    return true;
}

std::string ReadShortString(BinaryReader &reader) {
    unsigned char field[256];
    reader.Read(field, sizeof field);
    return Cp1251ToUtf8(std::string(reinterpret_cast<const char *>(field + 1), field[0]));
}

void LoadLegacy(TKavSurveyData &data, const std::string &fileName) {
    ClearDataPart(data);
    data.SourceFile = fileName;
    BinaryReader reader(fileName);
    data.SiteName = ReadShortString(reader);
    data.SiteOperator = ReadShortString(reader);
    data.SiteTimeDate = ReadShortString(reader);
    data.SiteComment = ReadShortString(reader);
    data.ChaoticGrid = reader.ReadLittle<uint16_t>();
    if (data.ChaoticGrid > 1)
        throw RangeError("\"" + fileName + "\" is neither a survey data file nor a legacy survey.");
    const bool chaotic = data.ChaoticGrid == 1;
    data.MinStation = reader.ReadLittle<int32_t>();
    data.MaxStation = reader.ReadLittle<int32_t>();
    if (!chaotic) {
        data.MinLine = reader.ReadLittle<int32_t>();
        data.MaxLine = reader.ReadLittle<int32_t>();
    }
    data.LegacyKind = reader.ReadLittle<int32_t>();
    if (!chaotic) {
        data.XStep = reader.ReadLittle<double>();
        data.YStep = reader.ReadLittle<double>();
    }
    data.DeviceNumber = data.LegacyKind == 0 ? 7 : 8;

    const int64_t stations = StationCount(data), lines = LineCount(data);
    if (stations < 1 || lines < 1)
        throw RangeError("\"" + fileName + "\" does not describe a station and line range.");
    // The records must all be there; refusing a short file here keeps a
    // nonsense header from allocating a grid the file cannot fill.
    const uint64_t available = reader.Size() - reader.Position();
    const uint64_t fit = available / kLegacyRecordBytes;
    if (uint64_t(stations) > fit || uint64_t(lines) > fit / uint64_t(stations))
        throw InputOutputError("Read beyond end of file \"" + fileName + "\"");

    const size_t records = static_cast<size_t>(stations * lines);
    std::vector<unsigned char> block(records * kLegacyRecordBytes);
    reader.Read(block.data(), block.size());
    data.Stations.assign(records, TStationRecord{});
    for (size_t i = 0; i < records; ++i) {
        const unsigned char *group = block.data() + i * kLegacyRecordBytes;
        TStationRecord &record = data.Stations[i];
        for (int k = 1; k <= kChannelCount; ++k, group += 8) {
            bool unused = false;
            record.RawComp2[k] = DecodeLegacyWord(group);
            record.RawComp1[k] = DecodeLegacyWord(group + 3, &unused);
            record.ChannelUsed[k] = unused ? 0 : 1;
            record.RawCurrent[k] = (group[6] | (group[7] << 8)) & 0x3FF;
        }
    }
    data.Loaded = true;
}

} // namespace

SurveyDate MostRecentLoadDate() {
    return mostRecentLoadDate;
}

void LoadSurveyFile(TKavSurveyData &data, const std::string &fileName) {
    if (fileName.size() >= kMaxFileName)
        throw RangeError("The file name is too long (" + std::to_string(fileName.size()) +
                         " characters; at most 999).");
    // A named pipe or a device would hang the reading or grow it without end;
    // refused as any failed load is, with the data cleared.
    try {
        RequireRegularFile(fileName, "survey data file");
    } catch (const InputOutputError &) {
        ClearDataPart(data);
        data.SourceFile = fileName;
        throw;
    }
    if (LoadThroughLibrary(data, fileName.c_str())) return;
    if (BeginsWithSurveyFileMark(fileName))
        throw InputOutputError("The survey data file \"" + fileName +
                               "\" is damaged: " + KavFileLastError() + ".");
    LoadLegacy(data, fileName);
}

} // namespace orvex
