// SPDX-License-Identifier: GPL-2.0-or-later
// The FM emulators Debian's libadplug carries, played on the game's own register traffic: a
// session on the simulated player's PC (title, shots, a hit and its explosion, the prize game's
// sweep, GAME OVER) recorded, then rendered by each emulator at the host's rate. For each: the
// CPU time per second of sound, the level against the Nuked core's, and how far its spectrum lies
// from the Nuked core's while the chip sounds: as a whole, and partial by partial. The reference
// is the Nuked core run at the chip's own rate and resampled as the game's voice resamples, so
// that an emulator run likewise differs from it by its own sound alone; the Nuked core through
// its own resampler shows what the way of resampling alone changes.
//   vorn_fmcompare
#include <adplug/emuopl.h>
#include <adplug/kemuopl.h>
#include <adplug/wemuopl.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "game/Globals.h"
#include "game/Vorngame.h"
#include "frontends/sim/Simulation.h"
#include "render/sound/ChipResampler.h"
#include "render/sound/OplVoice.h"

extern "C" {
#include <adplug/nukedopl.h>
}

namespace {

constexpr int Rate = 48000;
constexpr Micros Limit = Ms(3 * 3600 * 1000);
constexpr int FftSize = 4096;  // 85 ms: a tone's partials stand apart, its envelope barely moves
constexpr int Hop = FftSize / 2;
constexpr double SoundingRms = 1e-3;  // a frame quieter than this (of full scale) is silence
constexpr int Chunk = 256;

// The session: the title, one hit that ends the wave (so the prize game follows), two more
// shots, and GAME OVER's tones.
std::vector<SoundEvent> GameTraffic(Micros& duration) {
    SimOptions options;
    Simulation sim(options);
    sim.Start(VorngameProgram);
    sim.RunUntil([&] { return sim.Pc().WaitingForKey(); }, Limit);
    sim.Tap(keys::Enter, sim.Now() + Ms(100));
    sim.RunUntil([] { return CannonImage != nullptr && CannonX == 70; }, Limit);
    CannonX = 250;  // under the helicopter's first position
    HelicoptersLeft = 1;
    sim.Press(keys::Space, sim.Now() + Ms(10));
    sim.RunUntil([] { return HelicoptersLeft == 25; }, Limit);  // the prize game is over
    LasersLeft = 2;
    sim.RunUntil([] { return LasersLeft == 0; }, Limit);
    sim.Release(keys::Space, sim.Now() + Ms(10));
    sim.RunFor(Ms(20000));  // GAME OVER's two tones
    duration = sim.Now();
    std::vector<SoundEvent> writes;
    for (const SoundEvent& e : sim.Sounds())
        if (e.kind == SoundEvent::Kind::OplWrite) writes.push_back(e);
    return writes;
}

// One emulator behind a common face: a register write, and mono samples (full scale +-1).
struct Emulator {
    std::string name;
    std::function<void(int reg, int value)> write;
    std::function<void(float* out, int frames)> render;
};

// The Nuked core through its own resampler, which runs the chip a little fast (its rate ratio
// is rounded to 1/1024).
Emulator NukedOwnResampler() {
    auto chip = std::make_shared<opl3_chip>();
    OPL3_Reset(chip.get(), Rate);
    OPL3_WriteReg(chip.get(), 0x105, 0);
    auto stereo = std::make_shared<std::vector<Bit16s>>(2 * Chunk);
    return {"Nuked, its own resampler",
            [chip](int reg, int value) {
                OPL3_WriteReg(chip.get(), static_cast<Bit16u>(reg), static_cast<Bit8u>(value));
            },
            [chip, stereo](float* out, int frames) {
                OPL3_GenerateStream(chip.get(), stereo->data(), static_cast<Bit32u>(frames));
                for (int i = 0; i < frames; ++i)
                    out[i] = static_cast<float>((*stereo)[2 * i] + (*stereo)[2 * i + 1]) / 65536.0f;
            }};
}

// adplug's own wrappers, mono 16-bit.
Emulator Wrapped(std::string name, std::shared_ptr<Copl> opl) {
    opl->init();
    auto mono = std::make_shared<std::vector<short>>(Chunk);
    return {std::move(name), [opl](int reg, int value) { opl->write(reg, value); },
            [opl, mono](float* out, int frames) {
                opl->update(mono->data(), frames);
                for (int i = 0; i < frames; ++i) out[i] = static_cast<float>((*mono)[i]) / 32768.0f;
            }};
}

// An emulator run at the chip's own rate (mono samples from `generate`), resampled as the game's
// voice resamples.
Emulator AtChipRate(std::string name, std::function<void(int, int)> write,
                    std::function<void(std::int16_t*, int)> generate) {
    auto resampler = std::make_shared<ChipResampler>(OplChipRate, Rate);
    auto chip = std::make_shared<std::vector<std::int16_t>>();
    return {std::move(name), std::move(write), [resampler, chip, generate](float* out, int frames) {
                // Exactly the chip samples this block takes, so that writes land in time.
                chip->resize(static_cast<std::size_t>(resampler->ChipSamplesFor(frames)) + 1);
                generate(chip->data(), static_cast<int>(chip->size()) - 1);
                const std::int16_t* next = chip->data();
                for (int i = 0; i < frames; ++i) out[i] = resampler->Next(next) / 32768.0f;
            }};
}

Emulator AtChipRate(std::string name, std::shared_ptr<Copl> opl) {
    opl->init();
    return AtChipRate(
        std::move(name), [opl](int reg, int value) { opl->write(reg, value); },
        [opl](std::int16_t* out, int n) {
            if (n > 0) opl->update(out, n);
        });
}

// The reference: the Nuked core at the chip's rate, its two outputs' mean.
Emulator NukedAtChipRate() {
    auto chip = std::make_shared<opl3_chip>();
    OPL3_Reset(chip.get(), OplChipRate);
    OPL3_WriteReg(chip.get(), 0x105, 0);
    return AtChipRate(
        "Nuked OPL3 (the reference)",
        [chip](int reg, int value) {
            OPL3_WriteReg(chip.get(), static_cast<Bit16u>(reg), static_cast<Bit8u>(value));
        },
        [chip](std::int16_t* out, int n) {
            for (int i = 0; i < n; ++i) {
                Bit16s stereo[2];
                OPL3_Generate(chip.get(), stereo);
                out[i] = static_cast<std::int16_t>((stereo[0] + stereo[1]) / 2);
            }
        });
}

// The game's FM voice as the product renders it (DOSBox's emulator at the chip's rate, asleep
// in silence).
Emulator ProductVoice() {
    auto voice = std::make_shared<OplVoice>(Rate);
    return {"the game's voice (DOSBox)",
            [voice](int reg, int value) {
                SoundEvent e;
                e.kind = SoundEvent::Kind::OplWrite;
                e.reg = static_cast<std::uint8_t>(reg);
                e.value = static_cast<std::uint8_t>(value);
                voice->Apply(e, 0);
            },
            [voice](float* out, int frames) {
                std::fill(out, out + frames, 0.0f);
                voice->Render(out, frames);
            }};
}

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The session through one emulator; `cpu` is the time it took.
std::vector<float> Render(Emulator& emu, const std::vector<SoundEvent>& writes, Micros duration,
                          double& cpu) {
    std::vector<float> out(static_cast<std::size_t>(duration * Rate / MicrosPerSecond));
    std::size_t next = 0, done = 0;
    double started = CpuSeconds();
    while (done < out.size()) {
        while (next < writes.size() &&
               static_cast<std::size_t>(writes[next].time * Rate / MicrosPerSecond) <= done) {
            emu.write(writes[next].reg, writes[next].value);
            ++next;
        }
        std::size_t until = out.size();
        if (next < writes.size())
            until = std::min<std::size_t>(until, writes[next].time * Rate / MicrosPerSecond);
        until = std::min(until, done + Chunk);
        if (until == done) until = done + 1;
        emu.render(out.data() + done, static_cast<int>(until - done));
        done = until;
    }
    cpu = CpuSeconds() - started;
    return out;
}

void Fft(std::vector<std::complex<double>>& a) {
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        std::complex<double> w = std::polar(1.0, -2 * std::numbers::pi / static_cast<double>(len));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> wk = 1;
            for (std::size_t k = 0; k < len / 2; ++k, wk *= w) {
                auto u = a[i + k], v = a[i + k + len / 2] * wk;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

// Magnitude spectrum of the Hann-windowed frame starting at `at`.
std::vector<double> Spectrum(const std::vector<float>& s, std::size_t at) {
    std::vector<std::complex<double>> a(FftSize);
    for (int i = 0; i < FftSize; ++i) {
        double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / FftSize);
        a[i] = hann * s[at + static_cast<std::size_t>(i)];
    }
    Fft(a);
    std::vector<double> m(FftSize / 2);
    for (int i = 0; i < FftSize / 2; ++i) m[i] = std::abs(a[i]);
    return m;
}

double Rms(const std::vector<float>& s, std::size_t at, std::size_t n) {
    double sum = 0;
    for (std::size_t i = at; i < at + n; ++i) sum += static_cast<double>(s[i]) * s[i];
    return std::sqrt(sum / static_cast<double>(n));
}

double Db(double ratio) { return 20 * std::log10(ratio); }

struct Comparison {
    double levelDb;       // the emulator's level against the reference's, while sounding
    double medianDiffDb;  // whole spectrum: difference energy against the reference's
    double worstTenthDiffDb;
    double medianPartialDb;  // the partials: the largest level difference in a frame
    double worstTenthPartialDb;
};

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

// The partials that make the tone's colour: its spectrum's peaks within this of the strongest.
constexpr double PartialRangeDb = 20;
// A cheaper emulator stands in for the Nuked core only if, in 9 sounding frames of 10, none of
// those partials is louder or softer by more than the smallest step in level a listener hears.
constexpr double ToleranceDb = 1.0;

// The largest level difference, in dB, over the reference's partials, each looked for within a
// bin or two in the other.
double PartialDifference(const std::vector<double>& ref, const std::vector<double>& other,
                         double gain) {
    constexpr std::size_t Reach = 2;
    const double strongest = *std::max_element(ref.begin(), ref.end());
    double worst = 0;
    for (std::size_t i = Reach; i + Reach < ref.size(); ++i) {
        if (ref[i] < ref[i - 1] || ref[i] < ref[i + 1] || Db(ref[i] / strongest) < -PartialRangeDb)
            continue;
        double found = *std::max_element(other.begin() + static_cast<long>(i - Reach),
                                         other.begin() + static_cast<long>(i + Reach + 1));
        worst = std::max(worst, std::abs(Db(std::max(gain * found, 1e-12) / ref[i])));
    }
    return worst;
}

// Over the frames where the reference sounds, each emulator's level matched to the reference's
// over the whole session.
Comparison Compare(const std::vector<float>& ref, const std::vector<float>& other) {
    std::vector<std::size_t> frames;
    double refSum = 0, otherSum = 0;
    for (std::size_t at = 0; at + FftSize <= ref.size(); at += Hop) {
        if (Rms(ref, at, FftSize) < SoundingRms) continue;
        frames.push_back(at);
        refSum += std::pow(Rms(ref, at, FftSize), 2);
        otherSum += std::pow(Rms(other, at, FftSize), 2);
    }
    const double gain = otherSum > 0 ? std::sqrt(refSum / otherSum) : 0;
    std::vector<double> diffs, partials;
    for (std::size_t at : frames) {
        auto r = Spectrum(ref, at), o = Spectrum(other, at);
        double err = 0, energy = 0;
        for (std::size_t i = 0; i < r.size(); ++i) {
            err += std::pow(r[i] - gain * o[i], 2);
            energy += r[i] * r[i];
        }
        diffs.push_back(10 * std::log10(std::max(err, 1e-30) / energy));
        partials.push_back(PartialDifference(r, o, gain));
    }
    return {gain > 0 ? -Db(gain) : -999, Percentile(diffs, 0.5), Percentile(diffs, 0.9),
            Percentile(partials, 0.5), Percentile(partials, 0.9)};
}

}  // namespace

int main() {
    Micros duration = 0;
    std::vector<SoundEvent> writes = GameTraffic(duration);
    const double seconds = static_cast<double>(duration) / static_cast<double>(MicrosPerSecond);

    // Made one at a time: the DOSBox emulator keeps its tables in globals, set for the rate of
    // the last one made.
    const std::vector<std::function<Emulator()>> makers = {
        NukedAtChipRate,
        NukedOwnResampler,
        ProductVoice,
        [] { return Wrapped("DOSBox (Woody)", std::make_shared<CWemuopl>(Rate, true, false)); },
        [] { return Wrapped("MAME fmopl", std::make_shared<CEmuopl>(Rate, true, false)); },
        [] { return Wrapped("Ken Silverman", std::make_shared<CKemuopl>(Rate, true, false)); },
        [] {
            return AtChipRate("MAME at the chip's rate",
                              std::make_shared<CEmuopl>(OplChipRate, true, false));
        },
    };
    std::vector<std::string> names;
    std::vector<std::vector<float>> rendered;
    std::vector<double> cpu;
    for (const auto& make : makers) {
        Emulator emu = make();
        double c = 0;
        rendered.push_back(Render(emu, writes, duration, c));
        names.push_back(emu.name);
        cpu.push_back(c);
    }
    std::size_t sounding = 0;
    for (std::size_t at = 0; at + FftSize <= rendered[0].size(); at += Hop)
        if (Rms(rendered[0], at, FftSize) >= SoundingRms) ++sounding;
    std::printf(
        "the game's FM traffic: %zu register writes over %.1f s, the chip sounding in "
        "%.1f s of it\n",
        writes.size(), seconds, static_cast<double>(sounding * Hop) / Rate);
    std::printf("against the first; medians and, after the slash, the worst tenth of the frames\n");
    std::printf(
        "partials: those within %.0f dB of the strongest; the tolerance is %.1f dB in 9 "
        "frames of 10\n",
        PartialRangeDb, ToleranceDb);
    std::printf("%-28s %13s %9s %18s %18s %10s\n", "emulator", "CPU ms per s", "level dB",
                "spectrum diff dB", "partials off dB", "tolerance");
    for (std::size_t i = 0; i < names.size(); ++i) {
        Comparison c = Compare(rendered[0], rendered[i]);
        std::printf("%-28s %13.2f %9.2f %11.1f / %5.1f %11.2f / %5.2f %10s\n", names[i].c_str(),
                    1000 * cpu[i] / seconds, c.levelDb, c.medianDiffDb, c.worstTenthDiffDb,
                    c.medianPartialDb, c.worstTenthPartialDb,
                    c.worstTenthPartialDb <= ToleranceDb ? "within" : "outside");
    }
    return 0;
}
