// The library's C exports over the survey model.
#include "KavUtils.h"

#include "survey_model.h"

#include <algorithm>
#include <climits>
#include <cstring>

using namespace kav;

namespace {

// The survey KavFileLoad accepted: its file stays open, and KavFileLoadData
// decodes the records from it straight into the caller's arrays, so no list of
// record objects is built in between.
struct LibraryState {
    FileHandle file; // null while no survey is held
    // Where the records start, how many slots there are, each entry's size and whether coordinates
    // follow. KavFileLoadDataRange checks ranges against its count and ReadStoredValues seeks by
    // it. It is replaced only when a load succeeds, so after a failed load it keeps the old values
    // while the file is null.
    StoredLayout layout;
    // Grown to the largest block ReadEntries asks for and reused by each range call, so reading a
    // survey in many small pieces does not allocate each time.
    std::vector<unsigned char> readBuffer; // kept between the reads of one load
    std::string lastError;
};

// Each thread gets its own state, built on its first call there, so one thread's load, held file
// and last error never meet another's.
LibraryState &State() {
    thread_local LibraryState state;
    return state;
}

// Fills all 256 bytes: zeroes first, then at most 255 characters, so the result always ends in a
// zero byte. A 300-character text comes out as its first 255.
void CopyText(char *buffer, const std::string &text) {
    if (buffer == nullptr) return;
    std::memset(buffer, 0, 256);
    std::memcpy(buffer, text.data(), std::min<size_t>(text.size(), 255));
}

// Stores the value converted to the out type, or nothing when the caller passed no pointer.
template <typename T, typename U> void Give(T *out, U value) {
    if (out != nullptr) *out = static_cast<T>(value);
}

// Reads at most 255 characters, so an unterminated buffer is read no further than that, and the
// text fits the short-string field the writer fills.
std::string TakeText(const char *text) {
    if (text == nullptr) return {};
    return std::string(text, strnlen(text, 255));
}

// Only the fields the caller gave are set; the rest keep the header's own defaults.
void FillHeader(SurveyHeader &header, const char *text1, const char *text2, const char *text3,
                const uint16_t *deviceNumber, const uint8_t *day, const uint8_t *month,
                const uint16_t *year) {
    if (text1) header.text[0] = TakeText(text1);
    if (text2) header.text[1] = TakeText(text2);
    if (text3) header.text[2] = TakeText(text3);
    if (deviceNumber) header.deviceNumber = *deviceNumber;
    if (day) header.day = *day;
    if (month) header.month = *month;
    if (year) header.year = *year;
}

// Builds the records of `count` slots from the caller's arrays.
void FillRecords(SurveyData &survey, size_t count, const int32_t *value1, const int32_t *value2,
                 const int32_t *value3, const int32_t *value4, const uint32_t *tags) {
    // Value k of record i sits at element i * kChannels + k - 1: with 14 channels, record 2,
    // channel 3 is element 30. Each non-null array fills value j + 1 of that channel.
    const int32_t *values[4] = {value1, value2, value3, value4};
    for (size_t i = 0; i < survey.SlotCount(); ++i) {
        SurveyRecord &record = survey.RecordAt(i);
        // RecordAt runs before this test, so every slot holds a record object. Slots from count
        // on, such as the 20 of a survey given no grid, are left as constructed instead of being
        // read from the arrays.
        if (i >= count) continue;
        for (int k = 1; k <= kChannels; ++k)
            for (int j = 0; j < 4; ++j)
                if (values[j]) record.SetValue(k, j + 1, values[j][i * kChannels + k - 1]);
        // A null tag array leaves each record's tag as constructed.
        if (tags) record.SetTag(tags[i]);
    }
}

// Records the format's reason on failure and clears it on success, so KavFileLastError speaks of
// this call.
int32_t Result(bool ok, const SurveyFileFormat &format) {
    State().lastError = ok ? "" : format.Error();
    return ok ? 1 : 0;
}

} // namespace

extern "C" {

int32_t KavFileLoad(const char *fileName, char *text1, char *text2, char *text3,
                    int32_t *recordCount, int32_t *deviceNumber, int32_t *day, int32_t *month,
                    int32_t *year, int32_t *firstStation, int32_t *firstLine, int32_t *stations,
                    int32_t *lines, double *xStep, double *yStep) {
    LibraryState &state = State();
    // Dropping the held file first means a failed load leaves no survey held, and the range call
    // then refuses.
    state.file.reset(); // a new load replaces whatever is held
    SurveyFileFormat format;
    // Open fills layout and file only on success.
    if (fileName == nullptr || !format.Open(fileName, state.layout, state.file)) {
        state.lastError = fileName ? format.Error() : "no file name given";
        return 0;
    }
    const StoredLayout &layout = state.layout;
    CopyText(text1, layout.header.text[0]);
    CopyText(text2, layout.header.text[1]);
    CopyText(text3, layout.header.text[2]);
    Give(recordCount, layout.count);
    Give(deviceNumber, layout.header.deviceNumber);
    Give(day, layout.header.day);
    Give(month, layout.header.month);
    Give(year, layout.header.year);
    // A scattered survey reports zero grid fields whatever its stored geometry holds.
    GridGeometry geometry{0, 0, 0, 0, 0.0f, 0.0f};
    if (!layout.scattered) geometry = layout.geometry;
    Give(firstStation, geometry.firstStation);
    Give(firstLine, geometry.firstLine);
    Give(stations, geometry.stations);
    Give(lines, geometry.lines);
    // The step was narrowed to float when read, so a stored 0.1 comes back as 0.100000001490116...
    Give(xStep, static_cast<double>(geometry.xStep));
    Give(yStep, static_cast<double>(geometry.yStep));
    state.lastError.clear();
    return 1;
}

int32_t KavFileLoadData(int32_t *value1, int32_t *value2, int32_t *value3, int32_t *value4,
                        uint32_t *tags, double *coord1, double *coord2) {
    // Every slot of the held survey (none held: the range call refuses).
    return KavFileLoadDataRange(0, static_cast<int32_t>(State().layout.count), value1, value2,
                                value3, value4, tags, coord1, coord2);
}

int32_t KavFileLoadDataRange(int32_t first, int32_t count, int32_t *value1, int32_t *value2,
                             int32_t *value3, int32_t *value4, uint32_t *tags, double *coord1,
                             double *coord2) {
    LibraryState &state = State();
    // The sum is taken in 64 bits, so first = 2147483647 with count = 1 cannot wrap into an
    // accepted range.
    if (!state.file || first < 0 || count < 0 ||
        uint64_t(first) + uint64_t(count) > state.layout.count)
        return 0;
    // Element 0 of each array receives slot first. Slots the file does not reach are zeroed rather
    // than left as they were.
    ReadStoredValues(state.file.get(), state.layout, size_t(first), size_t(count),
                     {{value1, value2, value3, value4}, tags, coord1, coord2}, state.readBuffer);
    return 1;
}

int32_t KavFileLoadClose(void) {
    LibraryState &state = State();
    state.file.reset();
    // Assigning an empty vector releases the buffer's storage, which clear would keep.
    state.readBuffer = {};
    return 1;
}

int32_t KavFileSaveRegular(const char *fileName, const char *text1, const char *text2,
                           const char *text3, const uint16_t *deviceNumber, const uint8_t *day,
                           const uint8_t *month, const uint16_t *year, const int32_t *firstStation,
                           const int32_t *firstLine, const int32_t *stations, const int32_t *lines,
                           const double *xStep, const double *yStep, const int32_t *value1,
                           const int32_t *value2, const int32_t *value3, const int32_t *value4,
                           const uint32_t *tags) {
    SurveyFileFormat format;
    RegularSurvey survey;
    FillHeader(survey.header, text1, text2, text3, deviceNumber, day, month, year);
    GridGeometry geometry;
    if (firstStation) geometry.firstStation = *firstStation;
    if (firstLine) geometry.firstLine = *firstLine;
    if (stations) geometry.stations = *stations;
    if (lines) geometry.lines = *lines;
    if (xStep) geometry.xStep = static_cast<float>(*xStep);
    if (yStep) geometry.yStep = static_cast<float>(*yStep);
    // Computed in 64 bits: 65536 x 65536 would overflow int32, but here it is caught as larger
    // than INT32_MAX.
    const int64_t count = int64_t{geometry.stations} * geometry.lines;
    if (fileName == nullptr || geometry.stations < 0 || geometry.lines < 0 || count > INT32_MAX) {
        State().lastError = "no file name, or a negative or too large grid";
        return 0;
    }
    // Sizes the slots: stations x lines, or 20 on one line when stations is 0.
    survey.SetGeometry(geometry);
    // The arrays hold stations x lines records; a survey given no grid has
    // none in them, and its 20 slots are written empty.
    FillRecords(survey, static_cast<size_t>(count), value1, value2, value3, value4, tags);
    return Result(survey.Save(format, fileName), format);
}

int32_t KavFileSaveScattered(const char *fileName, const char *text1, const char *text2,
                             const char *text3, const uint16_t *deviceNumber, const uint8_t *day,
                             const uint8_t *month, const uint16_t *year, const int32_t *recordCount,
                             const int32_t *value1, const int32_t *value2, const int32_t *value3,
                             const int32_t *value4, const uint32_t *tags, const double *coord1,
                             const double *coord2) {
    SurveyFileFormat format;
    ScatteredSurvey survey;
    FillHeader(survey.header, text1, text2, text3, deviceNumber, day, month, year);
    // No count pointer means an empty survey of zero records.
    const int32_t count = recordCount ? *recordCount : 0;
    if (fileName == nullptr || count < 0) {
        State().lastError = "no file name, or a negative record count";
        return 0;
    }
    // Slots are sized before filling, so SlotCount, and with it the count written, equals count.
    survey.ResizeSlots(static_cast<size_t>(count));
    FillRecords(survey, static_cast<size_t>(count), value1, value2, value3, value4, tags);
    // Each slot gets a coordinate pair, 0.0 where an array is absent, so every written record has
    // one.
    for (int32_t i = 0; i < count; ++i)
        survey.StoreCoordinates(static_cast<size_t>(i), coord1 ? coord1[i] : 0.0,
                                coord2 ? coord2[i] : 0.0);
    return Result(survey.Save(format, fileName), format);
}

int32_t MyLoadInteger(int32_t *value) {
    if (value) *value = 123456789;
    return 1;
}

// Copies 14 bytes, the terminating zero included; the buffer must hold them.
int32_t MyLoadString(char *text) {
    if (text) std::memcpy(text, "Hello, world!", sizeof "Hello, world!");
    return 1;
}

double get156(void) {
    return 156.0;
}

double sum(double a, double b) {
    return a + b;
}

// The pointer stays valid until this thread's next load or save changes the message.
const char *KavFileLastError(void) {
    return State().lastError.c_str();
}

} // extern "C"
