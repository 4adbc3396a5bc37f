// SPDX-License-Identifier: GPL-2.0-or-later
// The live audio device's clock: stamps keep their fixed latency to the device whatever the
// device's own pace, and a real device's nominal rate is kept, so tones keep their length.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "frontends/sdl/DeviceClock.h"

using host::DeviceClock;

namespace {

constexpr int Rate = 48000, Block = 512;
constexpr Micros Latency = 15700;

struct DeviceCase {
    const char* name;
    double speed;     // samples taken per nominal sample time
    double jitterMs;  // of each request's time
    bool keepsNominalRate;
};

void PrintTo(const DeviceCase& c, std::ostream* os) { *os << c.name; }

class DevicePace : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(DevicePace, StampsReachTheDeviceAfterTheFixedLatency) {
    const DeviceCase c = GetParam();
    DeviceClock clock(Rate, Latency);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> jitter(-c.jitterMs * 1000, c.jitterMs * 1000);
    const double blockMicros = Block * 1e6 / Rate / c.speed;
    double worst = 0;
    Timeline line{};
    for (int k = 0; k < 20 * Rate / Block; ++k) {
        const double ideal = 100000 + k * blockMicros;
        const auto now = static_cast<Micros>(ideal + jitter(random));
        const std::uint64_t position = static_cast<std::uint64_t>(k) * Block;
        line = clock.Block(now, position);
        if (ideal < 2.5e6) continue;  // the clock has had its first seconds to find the pace
        // An event stamped now is taken by the device one latency later.
        double takenAt = 100000 + (line.SampleOf(now) / Block) * blockMicros;
        worst = std::max(worst, std::abs(takenAt - static_cast<double>(now) - Latency));
    }
    EXPECT_LT(worst, 3000 + c.jitterMs * 1000) << "microseconds off the fixed latency";
    if (c.keepsNominalRate) {
        EXPECT_EQ(line.samplesPerMicro, Rate / 1e6);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Devices, DevicePace,
    ::testing::Values(DeviceCase{"Exact", 1.0, 0.0, true}, DeviceCase{"Jittery", 1.0, 2.0, true},
                      DeviceCase{"CrystalFast", 1.0003, 1.0, true},
                      DeviceCase{"CrystalSlow", 0.9997, 1.0, true},
                      // A virtual device that sleeps whole milliseconds: 512 samples every 10 ms.
                      DeviceCase{"SleepsWholeMilliseconds", 512.0 / 480, 0.5, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DeviceStall, StartsOverAfterAStallRatherThanRushing) {
    DeviceClock clock(Rate, Latency);
    const Micros blockMicros = Block * 1000000ull / Rate;
    for (int k = 0; k < 100; ++k)
        clock.Block(k * blockMicros, static_cast<std::uint64_t>(k) * Block);
    // Half a second without a request, then requests resume.
    const Micros resumed = 100 * blockMicros + 500000;
    Timeline line = clock.Block(resumed, 100 * Block);
    EXPECT_NEAR(line.SampleOf(resumed), 100 * Block + Latency * Rate / 1e6, 1.0);
}

}  // namespace
