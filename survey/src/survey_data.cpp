#include "orvex/survey/survey_data.h"

#include <cmath>
#include <cstring>
#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace orvex {

const std::array<double, kChannelCount> kNominalFrequenciesKHz = {
    2.510,  3.088,  3.908,  5.079,  6.937,  10.105,  12.351,
    15.630, 20.499, 27.903, 40.254, 62.558, 111.146, 198.041};

int64_t RecordIndex(const TKavSurveyData &data, int32_t station, int32_t line) {
    const int64_t offset = int64_t{line} - data.MinLine;
    const int64_t stations = StationCount(data);
    if (offset % 2 == 0) return offset * stations + (int64_t{station} - data.MinStation);
    return offset * stations + (int64_t{data.MaxStation} - station);
}

void ClearDataPart(TKavSurveyData &data) {
    data.Stations.clear();
    data.Stations.shrink_to_fit();
    data.Work.clear();
    data.Work.shrink_to_fit();
    data.MinStation = data.MaxStation = 0;
    data.MinLine = data.MaxLine = 0;
    data.LegacyKind = 0;
    data.XStep = data.YStep = 0;
    data.ChaoticGrid = 0;
    data.Loaded = false;
}

const TStationWork &StationWork(const TKavSurveyData &data, size_t m) {
    static const TStationWork kNoneSet{};
    return m < data.Work.size() ? data.Work[m] : kNoneSet;
}

TStationWork &StationWork(TKavSurveyData &data, size_t m) {
    assert(m < data.Stations.size());
    return StationWorkBlock(data)[m];
}

SurveyArray<TStationWork> &StationWorkBlock(TKavSurveyData &data) {
    if (data.Work.size() != data.Stations.size()) data.Work.resize(data.Stations.size());
    return data.Work;
}

bool RecordUnused(const TStationRecord &record) {
    for (uint8_t used : record.ChannelUsed)
        if (used != 0) return false;
    return true;
}

void MarkRecordUnused(TStationRecord &record) {
    for (uint8_t &used : record.ChannelUsed)
        used = 0;
}

namespace {

// The magnitude of the two current components rounded to the nearest integer,
// halves to even: the conversion rounds by the current mode as lrint does, but
// inline, so the fourteen channels of a record overlap their square roots.
int32_t RoundedMagnitude(int32_t value3, int32_t value4) {
    const double magnitude =
        std::sqrt(double(value3) * double(value3) + double(value4) * double(value4));
#if defined(__x86_64__)
    return static_cast<int32_t>(_mm_cvtsd_si64(_mm_set_sd(magnitude)));
#else
    return static_cast<int32_t>(std::lrint(magnitude));
#endif
}

// FillChannel's body, inlined into FillRecord's loop as well.
[[gnu::always_inline]] inline void FillChannelInline(TStationRecord &record, int channel,
                                                     int32_t value1, int32_t value2, int32_t value3,
                                                     int32_t value4) {
    // Integer division truncates toward zero, as the real quotient does.
    record.RawComp1[channel] = value1 / 128;
    record.RawComp2[channel] = value2 / 128;
    record.CurrentComp1[channel] = value3;
    record.CurrentComp2[channel] = value4;
    record.RawCurrent[channel] = RoundedMagnitude(value3, value4);
    // All four are whole numbers: within 1e-10 of zero means zero.
    record.ChannelUsed[channel] =
        (record.RawComp1[channel] | record.RawComp2[channel] | value3 | value4) != 0 ? 1 : 0;
}

} // namespace

void FillChannel(TStationRecord &record, int channel, int32_t value1, int32_t value2,
                 int32_t value3, int32_t value4) {
    FillChannelInline(record, channel, value1, value2, value3, value4);
}

void FillRecord(TStationRecord &record, const int32_t *value1, const int32_t *value2,
                const int32_t *value3, const int32_t *value4) {
#if defined(__x86_64__)
    // Two channels at a time, with the same arithmetic as FillChannel: the squares
    // and their sum are exact in doubles (the values have 24 bits), the square root
    // is correctly rounded, and the conversion rounds by the current mode as lrint
    // does; the magnitude stays below 2^24, so 32 bits hold it.
    static_assert(kChannelCount == 14);
    for (int k = 1; k <= kChannelCount; k += 2) {
        const size_t i = static_cast<size_t>(k - 1);
        const __m128d c1 =
            _mm_cvtepi32_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(value3 + i)));
        const __m128d c2 =
            _mm_cvtepi32_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(value4 + i)));
        _mm_storeu_pd(&record.CurrentComp1[k], c1);
        _mm_storeu_pd(&record.CurrentComp2[k], c2);
        const __m128d magnitude = _mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(c1, c1), _mm_mul_pd(c2, c2)));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(&record.RawCurrent[k]),
                         _mm_cvtpd_epi32(magnitude));
    }
    // Division by 128 toward zero (add 127 to a negative value before the shift),
    // and the used flags, four channels at a time; the last group, channels 11..14,
    // overlaps the one before it and gives the flags of 13 and 14 from its upper half.
    auto load = [](const int32_t *p) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    };
    auto quotient = [](__m128i v) {
        return _mm_srai_epi32(_mm_add_epi32(v, _mm_srli_epi32(_mm_srai_epi32(v, 31), 25)), 7);
    };
    int32_t *raw1 = &record.RawComp1[1], *raw2 = &record.RawComp2[1];
    uint8_t *used = &record.ChannelUsed[1];
    __m128i flags[4];
    for (size_t g = 0; g < 4; ++g) {
        const size_t i = g < 3 ? 4 * g : 10;
        const __m128i q1 = quotient(load(value1 + i)), q2 = quotient(load(value2 + i));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(raw1 + i), q1);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(raw2 + i), q2);
        const __m128i any =
            _mm_or_si128(_mm_or_si128(q1, q2), _mm_or_si128(load(value3 + i), load(value4 + i)));
        // 1 where any is non-zero
        flags[g] = _mm_add_epi32(_mm_cmpeq_epi32(any, _mm_setzero_si128()), _mm_set1_epi32(1));
    }
    const __m128i low = _mm_packs_epi32(flags[0], flags[1]);
    const __m128i high = _mm_packs_epi32(flags[2], _mm_srli_si128(flags[3], 8));
    alignas(16) uint8_t bytes[16];
    _mm_store_si128(reinterpret_cast<__m128i *>(bytes), _mm_packus_epi16(low, high));
    std::memcpy(used, bytes, kChannelCount);
#else
    for (int k = 1; k <= kChannelCount; ++k)
        FillChannelInline(record, k, value1[k - 1], value2[k - 1], value3[k - 1], value4[k - 1]);
#endif
}

} // namespace orvex
