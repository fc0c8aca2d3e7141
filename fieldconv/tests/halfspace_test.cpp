// The half-space response against independent computations: its own Taylor series in
// long double, the Hankel transform of the reflection coefficient by quadrature, and
// difference quotients for the derivative.

#include "reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace fieldconv::test {
namespace {

using LongComplex = std::complex<long double>;
constexpr double kEps = std::numeric_limits<double>::epsilon();

// Taylor coefficients s_m of S(x) = H/H0 = (2/x²)·[9 − (9 + 9x + 4x² + x³)·e^(−x)].
std::vector<long double> FieldSeries(int count) {
    auto expCoefficient = [](int m) -> long double {
        if (m < 0) return 0;
        long double value = 1;
        for (int i = 1; i <= m; ++i)
            value /= i;
        return m % 2 ? -value : value;
    };
    std::vector<long double> s(count);
    for (int m = 0; m < count; ++m) {
        const int n = m + 2;
        const long double b = 9 * expCoefficient(n) + 9 * expCoefficient(n - 1) +
                              4 * expCoefficient(n - 2) + expCoefficient(n - 3);
        s[m] = -2 * b;
    }
    return s;
}

struct SeriesValue {
    LongComplex S;      // H / H0
    LongComplex dSdSig; // d(H / H0) / dsigma
};

SeriesValue FieldBySeries(double f, double r, double sigma) {
    static const std::vector<long double> s = FieldSeries(80);
    const long double omegaMu0 = (long double)kTwoPi * f * kMu0;
    const LongComplex x = std::sqrt(LongComplex(0, omegaMu0 * sigma)) * (long double)r;
    SeriesValue v{0, 0};
    LongComplex power = 1;
    for (size_t m = 0; m < s.size(); ++m) {
        v.S += s[m] * power;
        v.dSdSig += (long double)m * s[m] * power / (2 * (long double)sigma);
        power *= x;
    }
    return v;
}

long double H0(double r) {
    return (long double)kM / (4 * acosl(-1) * r * r * r);
}

double RelativeError(std::complex<double> value, LongComplex reference) {
    return double(std::abs(LongComplex(value) - reference) / std::abs(reference));
}

// The complex exponential takes sine and cosine from one call of the C library's
// sincos; it must give the bits of the separate functions, or every inversion
// would change its results.
#if defined(__GLIBC__)
TEST(HalfSpace, SincosKeepsTheBitsOfSinAndCos) {
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> model(-2e3, 2e3), wide(-1e12, 1e12);
    // Called through pointers the compiler cannot see through, so it does not
    // merge the two calls into sincos itself.
    double (*volatile sinFunction)(double) = std::sin;
    double (*volatile cosFunction)(double) = std::cos;
    size_t differing = 0;
    for (int i = 0; i < 200000; ++i) {
        const double x = i % 4 == 3 ? wide(random) : model(random);
        double sine, cosine;
        ::sincos(x, &sine, &cosine);
        const double expected[2] = {sinFunction(x), cosFunction(x)};
        differing += std::memcmp(&sine, &expected[0], sizeof(double)) != 0 ||
                     std::memcmp(&cosine, &expected[1], sizeof(double)) != 0;
    }
    EXPECT_EQ(differing, 0u);
}
#endif

TEST(HalfSpace, FreeSpaceIsExact) {
    const Complex h = GETHZ(kM, kF, kR2, 0);
    EXPECT_NEAR(h.re, double(H0(kR2)), 1e-16 * h.re);
    EXPECT_EQ(h.im, 0);
    // The compensated response vanishes in free space, also for receivers that do
    // not cancel each other.
    for (double m2 : {kM2, 3.0}) {
        const Complex e = GETEMF_PP(kM, kF, kM1, m2, kR1, kR2, 0);
        EXPECT_EQ(e.re, 0);
        EXPECT_EQ(e.im, 0);
    }
    // Receiver 2 minus receiver 1, each −i·ω·μ0·Mr·H.
    const Complex d0 = GETEMF0_PP(kM, kF, kM1, 3.0, kR1, kR2);
    const long double g = (long double)kTwoPi * kF * kMu0;
    EXPECT_NEAR(d0.im, double(-g * (3.0 * H0(kR2) - kM1 * H0(kR1))), 1e-15);
    EXPECT_EQ(d0.re, 0);
}

// |k·r| on both sides of the series switch at 0.01 and well into the closed form.
TEST(HalfSpace, FieldAgreesWithItsTaylorSeriesOnBothSidesOfTheSwitch) {
    for (double x : {1e-4, 0.0099, 0.009999, 0.010001, 0.0101, 0.05, 0.3, 1.0, 3.0}) {
        for (double f : {2510.0, 198041.0}) {
            const double sigma = SigmaForInductionNumber(x, kR2, f);
            const SeriesValue reference = FieldBySeries(f, kR2, sigma);
            const double error =
                RelativeError(AsStd(GETHZ(kM, f, kR2, sigma)), H0(kR2) * reference.S);
            // The closed form loses digits to cancellation in 9 − (…)·e^(−x) ≈ x²/2.
            const double allowed = x < 0.01 ? 4 * kEps : 4 * kEps + 64 * kEps / (x * x);
            EXPECT_LE(error, allowed) << "|x| = " << x << ", f = " << f;
        }
    }
}

// Gauss-Legendre nodes and weights on [−1, 1].
struct GaussLegendre {
    std::vector<double> nodes, weights;
    explicit GaussLegendre(int n) {
        for (int i = 0; i < n; ++i) {
            double x = std::cos(M_PI * (i + 0.75) / (n + 0.5));
            double derivative = 0;
            for (int iteration = 0; iteration < 100; ++iteration) {
                double p0 = 1, p1 = x;
                for (int k = 2; k <= n; ++k) {
                    const double p2 = ((2 * k - 1) * x * p1 - (k - 1) * p0) / k;
                    p0 = p1;
                    p1 = p2;
                }
                derivative = n * (x * p1 - p0) / (x * x - 1);
                const double dx = p1 / derivative;
                x -= dx;
                if (std::fabs(dx) < 1e-16) break;
            }
            nodes.push_back(x);
            weights.push_back(2 / ((1 - x * x) * derivative * derivative));
        }
    }
};

// H(σ) − H(0) of a vertical dipole on the half-space surface:
//   −(M/4π) ∫ r_TE(λ) λ² J0(λr) dλ,  r_TE = (λ − u)/(λ + u),  u = √(λ² + i·ω·μ0·σ).
// r_TE·λ² tends to −k²/4, whose transform −k²/(4r) is taken in closed form; the rest,
// k⁴(u + 3λ) / (4(λ + u)³), decays like 1/λ² and is integrated on intervals that
// resolve its bump of width |k| near 0 and then follow the half-periods of J0.
std::complex<double> SecondaryByQuadrature(double f, double r, double sigma) {
    static const GaussLegendre rule(24);
    const std::complex<double> k2(0, kTwoPi * f * kMu0 * sigma);
    auto rest = [&](double lambda) {
        const std::complex<double> u = std::sqrt(lambda * lambda + k2);
        const std::complex<double> sum = lambda + u;
        return k2 * k2 * (u + 3.0 * lambda) / (4.0 * sum * sum * sum);
    };
    const double period = M_PI / r;
    std::vector<double> ends = {0};
    for (double b = std::sqrt(std::abs(k2)) / 64; b < period; b *= 2)
        ends.push_back(b);
    for (int i = 1; i <= 4000; ++i)
        ends.push_back(i * period);
    std::complex<double> integral = 0;
    for (size_t j = 0; j + 1 < ends.size(); ++j) {
        const double a = ends[j], width = ends[j + 1] - ends[j];
        for (size_t i = 0; i < rule.nodes.size(); ++i) {
            const double lambda = a + width * (rule.nodes[i] + 1) / 2;
            integral +=
                rule.weights[i] * width / 2 * rest(lambda) * std::cyl_bessel_j(0.0, lambda * r);
        }
    }
    integral -= k2 / (4 * r);
    return -kM / (4 * M_PI) * integral;
}

TEST(HalfSpace, SecondaryFieldAgreesWithHankelQuadrature) {
    for (double x : {0.005, 0.5, 2.0, 5.0}) {
        const double sigma = SigmaForInductionNumber(x, kR2);
        const std::complex<double> secondary = AsStd(GETHZ(kM, kF, kR2, sigma)) - double(H0(kR2));
        const std::complex<double> reference = SecondaryByQuadrature(kF, kR2, sigma);
        EXPECT_LE(std::abs(secondary - reference) / std::abs(reference), 1e-8) << "|x| = " << x;
    }
}

std::complex<double> SlopeBySeries(double f, double sigma) {
    const long double g = (long double)kTwoPi * f * kMu0;
    auto coil = [&](double Mr, double r) {
        return LongComplex(0, -g * Mr) * H0(r) * FieldBySeries(f, r, sigma).dSdSig;
    };
    const LongComplex slope = coil(kM2, kR2) - coil(kM1, kR1);
    return {double(slope.real()), double(slope.imag())};
}

// The derivative switches on |k| = 0.01 for both receivers together.
TEST(HalfSpace, SlopeAgreesWithSeriesDerivativeOnBothSidesOfTheSwitch) {
    for (double k : {1e-4, 0.0099, 0.00999, 0.01001, 0.0101, 0.05, 0.4, 1.5}) {
        const double sigma = k * k / (kTwoPi * kF * kMu0);
        const double error = std::abs(AsStd(GETDEMFPP(kM, kF, kM1, kM2, kR1, kR2, sigma)) -
                                      SlopeBySeries(kF, sigma)) /
                             std::abs(SlopeBySeries(kF, sigma));
        // Below the switch the series stops after its σ^2.5 term (the next is about
        // 0.004·x⁶ of the first, x = k·r2); above it the bracket −18 + (…)·e^(−x)
        // cancels to x⁴/4 (x = k·r1).
        const double x2 = k * kR2, x1 = k * kR1;
        const double allowed =
            k < 0.01 ? 1e-14 + 0.01 * std::pow(x2, 6) : 1e-13 + 200 * kEps / (x1 * x1 * x1 * x1);
        EXPECT_LE(error, allowed) << "|k| = " << k;
    }
}

TEST(HalfSpace, SlopeAgreesWithDifferenceQuotients) {
    struct Case {
        double sigma, step, tolerance;
    };
    // Near the switch E carries the closed form's cancellation, so the quotient
    // needs a wide step and is good to a few digits only.
    const Case cases[] = {{1.0e-3, 2.5e-4, 2e-4}, {1.7e-3, 4e-4, 2e-4}, {0.05, 5e-4, 1e-7},
                          {2.0, 0.01, 1e-7},      {124.0, 0.5, 1e-7},   {3000.0, 10.0, 1e-7}};
    for (const Case &c : cases) {
        auto e = [&](double s) { return AsStd(E(s)); };
        const double h = c.step;
        // Fourth-order central quotient.
        const std::complex<double> quotient =
            (8.0 * (e(c.sigma + h) - e(c.sigma - h)) - (e(c.sigma + 2 * h) - e(c.sigma - 2 * h))) /
            (12 * h);
        const std::complex<double> slope = AsStd(GETDEMFPP(kM, kF, kM1, kM2, kR1, kR2, c.sigma));
        EXPECT_LE(std::abs(slope - quotient) / std::abs(slope), c.tolerance) << c.sigma;
    }
}

TEST(HalfSpace, PpmOfThePrimaryEmfIsAMillion) {
    const double primary = std::abs(AsStd(GETCOILEMF(kM, kF, kM2, kR2, 0)));
    const double ppm = PrimaryPpm(kM, kF, kM2, kR2, primary);
    EXPECT_NEAR(ppm, 1e6, 1e-3);
    EXPECT_DOUBLE_EQ(PrimaryPpm(kM, kF, kM2, kR2, -primary / 2), -5e5);
}

TEST(HalfSpace, PhaseAndComponents) {
    struct Case {
        Complex z;
        double amplitude, phase;
    };
    const Case cases[] = {{{0, 0}, 0, 0},
                          {{2, 0}, 2, 0},
                          {{0, 1}, 1, 90},
                          {{-1, 0}, 1, 180},
                          {{0, -1}, 1, 270},
                          {{1, -1}, std::sqrt(2.0), 315},
                          {{-3, -4}, 5, 180 + std::atan2(4.0, 3.0) * 180 / M_PI}};
    for (const Case &c : cases) {
        EXPECT_DOUBLE_EQ(GETCOMPONENT(c.z, 0), c.amplitude);
        EXPECT_EQ(GETCOMPONENT(c.z, 1), c.z.re);
        EXPECT_EQ(GETCOMPONENT(c.z, 2), c.z.im);
        EXPECT_NEAR(GETCOMPONENT(c.z, 3), c.phase, 1e-12);
        const double phase = GETPHASE(c.z);
        EXPECT_TRUE(phase >= 0 && phase < 360);
        if (c.z.im < 0) {
            EXPECT_GT(phase, 180);
        }
    }
    EXPECT_TRUE(std::isnan(GETCOMPONENT({1, 1}, 4)));
    EXPECT_TRUE(std::isnan(GETCOMPONENT({1, 1}, -1)));
}

TEST(HalfSpace, AmplitudeRecordIsOffUntilASinkIsSet) {
    std::vector<std::string> lines;
    SetAbsEmfBlock(kM, kF, kM1, kM2, kR1, kR2);
    GET_ABSEMF_PP(0.5);
    SetAbsEmfTrace([&](const std::string &line) { lines.push_back(line); });
    const double amplitude = GET_ABSEMF_PP(0.5);
    SetAbsEmfTrace({});
    GET_ABSEMF_PP(0.5);
    ASSERT_EQ(lines.size(), 1u);
    char expected[96];
    std::snprintf(expected, sizeof expected, "GET_ABSEMF_PP sigma=0.5 abs=%.17g", amplitude);
    EXPECT_EQ(lines[0], expected);
    EXPECT_DOUBLE_EQ(amplitude, std::abs(AsStd(E(0.5))));
}

} // namespace
} // namespace fieldconv::test
