// SPDX-License-Identifier: GPL-2.0-or-later
#include "BandLimitedStep.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr int Phases = 512;      // table resolution within one sample
constexpr int SubSteps = 8;      // integration steps per table point
constexpr double Cutoff = 0.45;  // of the sample rate: just below half of it
constexpr int Half = BandLimitedStep::HalfWidth;
constexpr int Taps = BandLimitedStep::Taps;

double BlackmanSinc(double t) {
    constexpr double pi = std::numbers::pi;
    double u = t / Half;
    if (std::abs(u) >= 1) return 0;
    double window = 0.42 + 0.5 * std::cos(pi * u) + 0.08 * std::cos(2 * pi * u);
    double x = 2 * Cutoff * t;
    double sinc = x == 0 ? 1 : std::sin(pi * x) / (pi * x);
    return 2 * Cutoff * sinc * window;
}

// For each phase p (a step p/Phases into a sample), the per-sample differences of the
// band-limited step, each row summing to exactly one.
class StepTable {
public:
    StepTable() : rows_((Phases + 1) * Taps) {
        // The integrated kernel at every 1/Phases from -Half to +Half, scaled to end at 1.
        const int points = 2 * Half * Phases;
        std::vector<double> integral(points + 1);
        const double h = 1.0 / (Phases * SubSteps);
        double sum = 0;
        for (int k = 0; k < points; ++k) {
            double t0 = -Half + static_cast<double>(k) / Phases;
            for (int s = 0; s < SubSteps; ++s) {
                double a = t0 + s * h;
                sum += (BlackmanSinc(a) + BlackmanSinc(a + h)) * h / 2;
            }
            integral[k + 1] = sum;
        }
        for (double& v : integral) v /= sum;
        // Integrated step at x samples after the step, x a multiple of 1/Phases.
        auto stepAt = [&](int xTimesPhases) {
            int k = xTimesPhases + Half * Phases;
            if (k <= 0) return 0.0;
            if (k >= points) return 1.0;
            return integral[k];
        };
        for (int p = 0; p <= Phases; ++p) {
            double* row = &rows_[p * Taps];
            double total = 0;
            for (int j = 0; j < Taps; ++j) {
                // Output sample j shows the signal at j - Half; the step is at p/Phases.
                int x = (j - Half) * Phases - p;
                row[j] = stepAt(x) - stepAt(x - Phases);
                total += row[j];
            }
            row[Half] += 1 - total;
        }
    }
    const double* Row(int p) const { return &rows_[p * Taps]; }

private:
    std::vector<double> rows_;
};

const StepTable& Table() {
    static const StepTable table;
    return table;
}

}  // namespace

BandLimitedStep::BandLimitedStep() { Table(); }

void BandLimitedStep::AddStep(double fraction, double height) {
    double at = fraction * Phases;
    int p = static_cast<int>(at);
    if (p >= Phases) p = Phases - 1;
    double mix = at - p;
    const StepTable& table = Table();
    const double* a = table.Row(p);
    const double* b = table.Row(p + 1);
    for (int j = 0; j < Taps; ++j)
        ring_[(head_ + j) & RingMask] += height * (a[j] + mix * (b[j] - a[j]));
    settledLevel_ += height;
    pending_ = Taps;
}
