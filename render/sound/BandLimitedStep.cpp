// SPDX-License-Identifier: GPL-2.0-or-later
#include "render/sound/BandLimitedStep.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr int Phases = 512;      // table resolution within one sample
constexpr int SubSteps = 8;      // integration steps per table point
constexpr double Cutoff = 0.45;  // of the sample rate: just below half of it
constexpr int Half = BandLimitedStep::HalfWidth;
constexpr int Taps = BandLimitedStep::Taps;

constexpr int Points = 2 * Half * Phases;  // table points from -Half to +Half
constexpr int Fine = Points * SubSteps;    // integration steps over the same span
constexpr double FineStep = 1.0 / (Phases * SubSteps);
constexpr int RotationRun = 64;  // points a rotation goes on before the library's sin and cos

// The Blackman-windowed sinc at every integration point, t = -Half + i * FineStep. It is even, so
// one half is worked out and mirrored. Along a run of points the window's cosine and the sinc's
// sine turn by a fixed angle each step, so they come from rotations (and the window's second
// cosine from the double angle) rather than from a library call at every point: the start-up
// pays a few thousand of them instead of most of a million.
std::vector<double> KernelAtFinePoints() {
    constexpr double pi = std::numbers::pi;
    constexpr double windowTurn = pi * FineStep / Half, sincTurn = pi * 2 * Cutoff * FineStep;
    const double windowCos = std::cos(windowTurn), windowSin = std::sin(windowTurn);
    const double sincCos = std::cos(sincTurn), sincSin = std::sin(sincTurn);
    std::vector<double> kernel(Fine + 1);
    constexpr int middle = Fine / 2;  // t = 0
    double wc = 0, ws = 0, sc = 0, ss = 0;
    for (int i = 0; i < middle; ++i) {
        const double t = i * FineStep;
        if (i % RotationRun == 0) {
            wc = std::cos(pi * t / Half);
            ws = std::sin(pi * t / Half);
            sc = std::cos(pi * 2 * Cutoff * t);
            ss = std::sin(pi * 2 * Cutoff * t);
        }
        const double window = 0.42 + 0.5 * wc + 0.08 * (2 * wc * wc - 1);
        const double x = 2 * Cutoff * t;
        const double sinc = i == 0 ? 1 : ss / (pi * x);
        kernel[middle + i] = kernel[middle - i] = 2 * Cutoff * sinc * window;
        const double nextWc = wc * windowCos - ws * windowSin;
        ws = ws * windowCos + wc * windowSin;
        wc = nextWc;
        const double nextSc = sc * sincCos - ss * sincSin;
        ss = ss * sincCos + sc * sincSin;
        sc = nextSc;
    }
    kernel[0] = kernel[Fine] = 0;  // the window's ends
    return kernel;
}

// For each phase p (a step p/Phases into a sample), the per-sample differences of the
// band-limited step, each row summing to exactly one.
class StepTable {
public:
    StepTable() : rows_((Phases + 1) * Taps) {
        // The integrated kernel at every 1/Phases from -Half to +Half, scaled to end at 1.
        const std::vector<double> kernel = KernelAtFinePoints();
        std::vector<double> integral(Points + 1);
        double sum = 0;
        for (int k = 0; k < Points; ++k) {
            for (int s = 0; s < SubSteps; ++s) {
                const int i = k * SubSteps + s;
                sum += (kernel[i] + kernel[i + 1]) * FineStep / 2;
            }
            integral[k + 1] = sum;
        }
        for (double& v : integral) v /= sum;
        // Integrated step at x samples after the step, x a multiple of 1/Phases.
        auto stepAt = [&](int xTimesPhases) {
            int k = xTimesPhases + Half * Phases;
            if (k <= 0) return 0.0;
            if (k >= Points) return 1.0;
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
