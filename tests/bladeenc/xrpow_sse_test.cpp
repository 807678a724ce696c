// LAME's SSE form of init_xrpow_core, as built into BLADEENC.DLL, against
// what the quantiser needs of it (LAME's C form): for each coefficient 0 to
// `upper`, upper included, xrpow = |xr|^(3/4); the largest of them; the sum
// of the magnitudes; nothing written past `upper`. LAME as released (3.99.5
// and 3.100 alike) leaves out coefficient `upper`; scripts/build-lame mends
// that.
#include "xrpow_sse_granule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

namespace {

constexpr int kGranuleLines = 576;
constexpr float kUntouched = -1.0f;

struct Granule {
    float xr[kGranuleLines] = {};
    float xrpow[kGranuleLines];
    float xrpowMax = 0;
    float sum = 0;
};

// Up to a few units in the last place: the SSE form rounds each of its three
// single-precision steps, the C form works in double.
void expectClose(double expected, float got, const char* what, int upper, int line) {
    EXPECT_NEAR(expected, got, 4e-7 * expected + 1e-30)
        << what << " at line " << line << " with upper " << upper;
}

void checkGranule(Granule& granule, int upper) {
    for (float& value : granule.xrpow)
        value = kUntouched;
    xrpowSseGranule(granule.xr, upper, granule.xrpow, &granule.xrpowMax, &granule.sum);
    double largest = 0, sum = 0;
    for (int line = 0; line <= upper; ++line) {
        const double magnitude = std::fabs(static_cast<double>(granule.xr[line]));
        const double expected = std::sqrt(magnitude * std::sqrt(magnitude));
        expectClose(expected, granule.xrpow[line], "xrpow", upper, line);
        largest = std::max(largest, expected);
        sum += magnitude;
    }
    for (int line = upper + 1; line < kGranuleLines; ++line)
        ASSERT_EQ(kUntouched, granule.xrpow[line]) << "written past upper " << upper;
    expectClose(largest, granule.xrpowMax, "xrpow_max", upper, upper);
    EXPECT_NEAR(sum, granule.sum, 1e-5 * sum) << "sum with upper " << upper;
}

TEST(XrpowSse, EveryUpperBoundWithRandomCoefficients) {
    std::mt19937 random(576);
    std::uniform_real_distribution<float> value(-30000.0f, 30000.0f);
    for (int upper = 0; upper < kGranuleLines; ++upper) {
        Granule granule;
        for (int line = 0; line <= upper; ++line)
            granule.xr[line] = value(random);
        checkGranule(granule, upper);
        if (::testing::Test::HasFailure())
            return;
    }
}

// The last coefficient alone carries the granule's energy: left out, the
// granule would look silent.
TEST(XrpowSse, OnlyTheLastCoefficientNonZero) {
    for (int upper = 0; upper < kGranuleLines; ++upper) {
        Granule granule;
        granule.xr[upper] = upper % 2 ? -812.5f : 0.25f;
        checkGranule(granule, upper);
        ASSERT_GT(granule.sum, 0.0f) << "upper " << upper;
        if (::testing::Test::HasFailure())
            return;
    }
}

} // namespace
