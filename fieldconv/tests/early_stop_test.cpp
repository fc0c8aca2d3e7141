// The root search ends once an iteration leaves its state unchanged. This must not be
// visible through the exports: a sweep of every mode over the instrument's band, the
// conductivities of ordinary to very conductive ground and the instruments of the
// workbench gives the same result bits, extremum records, printed reports and error
// stack with the early stop as with every search run to its iteration cap.

#include "fieldconv.h"
#include "numerr/errstack.h"
#include "reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace fieldconv::test {
namespace {

struct Instrument {
    double M, M1, M2, r1, r2;
};
// The reference instrument; the demo device as its calibration file gives it (receiver
// moments rounded, so free space is not cancelled exactly); a shorter coil spread.
constexpr Instrument kInstruments[] = {
    {kM, kM1, kM2, kR1, kR2},
    {10 * M_PI * 0.25, 1, 4.62963, 1.2, 2},
    {4 * M_PI * 0.09, 1, 6.591796875, 0.8, 1.5},
};
// The channel frequencies of the instrument (Hz).
constexpr double kChannels[] = {2510,  3088,  3908,  5079,  6937,  10105,  12351,
                                15630, 20499, 27903, 40254, 62558, 111146, 198041};

// Everything a caller can see after one call.
struct Seen {
    double sigma, sigma1, sigma2;
    ExtremumRecord record, record2;
    std::string lastError, lastMessage;
    int lastType, lastCode;
};

bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}
bool SameBits(const ExtremumRecord &a, const ExtremumRecord &b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

struct Sweep {
    std::vector<Seen> seen;
    std::string printed; // every report of every type, in order
    std::int64_t getSigmaSearches = 0, getSigmaIterations = 0;
};

// The whole sweep on a fresh thread (fresh library state), with the scan done afresh
// on every call so that the extremum refinements are searched each time too.
Sweep RunSweep(bool earlyStop) {
    Sweep sweep;
    std::thread([&] {
        numerr::SetPrintSink([&](const std::string &text) { sweep.printed += text; });
        for (auto type : {numerr::NOTE, numerr::ALERT, numerr::WARNING})
            numerr::SetPrinted(type, true);
        SetScanReuse(false);
        SetRootEarlyStop(earlyStop);
        ResetWork();
        for (const Instrument &in : kInstruments) {
            for (double f : kChannels) {
                for (double tol : {1e-10, 1e-12}) {
                    for (int mode = 0; mode <= 3; ++mode) {
                        // Values of ground from 1e-4 to 10 S/m, and one of 1000 S/m,
                        // beyond the extrema of most modes.
                        for (int i = 0; i <= 11; ++i) {
                            const double sigmaTrue = i == 11 ? 1000 : 1e-4 * std::pow(10, i / 2.0);
                            const double V = GETCOMPONENT(
                                GETEMF_PP(in.M, f, in.M1, in.M2, in.r1, in.r2, sigmaTrue), mode);
                            Seen s{};
                            const Work before = WorkDone();
                            s.sigma = GETSIGMA(in.M, f, in.M1, in.M2, in.r1, in.r2, V, tol, mode);
                            sweep.getSigmaSearches += WorkDone().rootSearches - before.rootSearches;
                            sweep.getSigmaIterations +=
                                WorkDone().rootIterations - before.rootIterations;
                            s.sigma1 = -1;
                            s.sigma2 = -2;
                            const int32_t m = mode;
                            GETSIGMA2(&in.M, &f, &in.M1, &in.M2, &in.r1, &in.r2, &V, &tol, &m,
                                      &s.sigma1, &s.sigma2);
                            s.record = SigmaRecord();
                            s.record2 = Sigma2Record();
                            s.lastError = FIELDCONV_LASTERROR();
                            s.lastMessage = numerr::LastMessage();
                            s.lastType = numerr::LastType();
                            s.lastCode = numerr::LastCode();
                            sweep.seen.push_back(s);
                        }
                    }
                }
            }
        }
    }).join();
    return sweep;
}

TEST(RootEarlyStop, GivesTheBitsOfTheSearchRunToItsCap) {
    const Sweep early = RunSweep(true);
    const Sweep full = RunSweep(false);
    ASSERT_EQ(early.seen.size(), full.seen.size());
    int differing = 0;
    for (size_t i = 0; i < early.seen.size() && differing < 10; ++i) {
        const Seen &a = early.seen[i], &b = full.seen[i];
        const bool same = SameBits(a.sigma, b.sigma) && SameBits(a.sigma1, b.sigma1) &&
                          SameBits(a.sigma2, b.sigma2) && SameBits(a.record, b.record) &&
                          SameBits(a.record2, b.record2) && a.lastError == b.lastError &&
                          a.lastMessage == b.lastMessage && a.lastType == b.lastType &&
                          a.lastCode == b.lastCode;
        if (!same) ++differing;
        EXPECT_TRUE(same) << "call " << i << ": " << a.sigma << " vs " << b.sigma;
    }
    EXPECT_EQ(early.printed, full.printed);
    // The sweep reaches the cap where the early stop matters: without it, the phase of
    // ordinary ground runs thousands of iterations a call. (GETSIGMA2's second
    // amplitude branch, out to 1e5 S/m, still creeps at the cap: its iterate moves.)
    EXPECT_EQ(early.getSigmaSearches, full.getSigmaSearches);
    EXPECT_GT(full.getSigmaIterations, 100 * kRootIterationCap);
    EXPECT_LT(early.getSigmaIterations * 20, full.getSigmaIterations);
}

} // namespace
} // namespace fieldconv::test
