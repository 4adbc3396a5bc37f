// SPDX-License-Identifier: GPL-2.0-or-later
// The Windows folder as a player gets it, under wine on a virtual X display: the game's window,
// keys, its exit codes, the launcher beside it, and its sound through wine's audio.
//
// One wine prefix serves every test here (booting one takes from seconds to a minute), so this
// binary runs as one CTest test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "pc/Framebuffer.h"
#include "launcher/TestProcess.h"
#include "frontends/sdl/Letterbox.h"
#include "frontends/sdl/Window.h"
#include "host/XSession.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testprocess::TempDir;

// The EGA/VGA default palette's colours 0, 3, 4, 11, 12 and 14.
constexpr std::uint32_t Black = 0x000000, Cyan = 0x00AAAA, Red = 0xAA0000, LightCyan = 0x55FFFF,
                        LightRed = 0xFF5555, Yellow = 0xFFFF55;
// A first window in a fresh prefix can take many seconds; later ones take one or two.
constexpr auto FirstWindow = 120s;
constexpr auto Patience = 30s;

// Wine without its sound drivers: a Windows PC without a sound card.
constexpr char NoSoundCard[] = "mscoree,mshtml=;winealsa.drv,winepulse.drv=d";
// Wine's ALSA driver only, so that the default ALSA device is the one it plays on.
constexpr char AlsaOnly[] = "mscoree,mshtml=;winepulse.drv=d";

std::string Slurp(const fs::path& file) {
    return fs::exists(file) ? testprocess::ReadFile(file) : std::string();
}

// The game's own lines (wine's sound libraries write theirs to the same stream).
std::vector<std::string> GameLines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; (at = text.find("Vorngame:", at)) != std::string::npos;) {
        std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end == std::string::npos ? end : end - at));
        at = end == std::string::npos ? text.size() : end;
    }
    return lines;
}

class WineGame : public testing::Test {
protected:
    static void SetUpTestSuite() {
        if (std::string(VORNGAME_EXE).empty()) {
            error_ = "Vorngame.exe was not built: " + std::string(VORNGAME_EXE_MISSING);
            return;
        }
        for (const char* tool : {"wine", "wineboot", "wineserver"})
            if (!testprocess::FindOnPath(tool)) {
                skip_ = std::string(tool) + " is not on PATH (install wine and wine64)";
                return;
            }
        if (auto missing = xtest::MissingTools()) {
            skip_ = *missing;
            return;
        }
        display_ = std::make_unique<xtest::Display>();
        if (!display_->Ok()) {
            error_ = "Xvfb did not start";
            return;
        }
        // On a busy machine wine's first boot of a prefix has been seen to end with 1 saying
        // nothing (1 run in 20 at load 25), and a second boot of that prefix to find it broken
        // ("could not load kernel32.dll"): a fresh prefix is tried once more before the tests
        // give up.
        testprocess::Result boot;
        for (int attempt = 0; attempt < 2 && boot.exitCode != 0 && !boot.timedOut; ++attempt) {
            if (prefix_) Wine({"wineserver", "-k"}, prefix_->path(), 30s);
            prefix_ = std::make_unique<TempDir>("vorngame-wine-");
            boot = Wine({"wineboot", "-i"}, prefix_->path(), 300s);
        }
        if (boot.exitCode != 0)
            error_ = "wineboot -i in a fresh prefix failed (exit " + std::to_string(boot.exitCode) +
                     (boot.timedOut ? ", timed out" : "") + "): " + boot.err;
        else
            Wine({"wineserver", "-w"}, prefix_->path(), 120s);
    }

    static void TearDownTestSuite() {
        if (prefix_) Wine({"wineserver", "-k"}, prefix_->path(), 30s);
        prefix_.reset();
        display_.reset();
    }

    void SetUp() override {
        if (!skip_.empty()) GTEST_SKIP() << skip_;
        ASSERT_EQ(error_, "");
        folder_ = std::make_unique<TempDir>("vorngame-windows-");
        for (const char* exe : {"Vorngame.exe", "Vornakel32.exe"})
            fs::copy_file(fs::path(VORNGAME_EXE).parent_path() / exe, folder_->path() / exe);
    }

    void TearDown() override {
        game_.reset();
        if (prefix_) Wine({"wineserver", "-w"}, prefix_->path(), 60s);
    }

    static std::vector<std::pair<std::string, std::string>> WineEnvironment(
        const std::string& overrides) {
        return {{"WINEPREFIX", prefix_->path().string()},
                {"WINEDEBUG", "-all"},
                {"WINEDLLOVERRIDES", overrides},
                {"DISPLAY", display_->Name()}};
    }

    static testprocess::Result Wine(std::vector<std::string> argv, const fs::path& folder,
                                    std::chrono::milliseconds timeout,
                                    const std::string& overrides = NoSoundCard,
                                    const std::string& home = "") {
        testprocess::Options options;
        argv[0] = testprocess::FindOnPath(argv[0])->string();
        options.argv = std::move(argv);
        options.directory = folder;
        options.set = WineEnvironment(overrides);
        if (!home.empty()) options.set.emplace_back("HOME", home);
        options.timeout = timeout;
        return testprocess::Run(options);
    }

    // Wine's own background programs (its services, the desktop) start with the first program
    // a server runs, and on a busy machine that first program has been seen to hang: started
    // here by another program, with the server kept a few seconds after it, they are there
    // before the launcher.
    static void StartWineServices(const std::string& overrides, const std::string& home) {
        Wine({"wineserver", "-p5"}, prefix_->path(), 30s, overrides, home);
        Wine({"wine", "cmd", "/c", "exit"}, prefix_->path(), 60s, overrides, home);
    }

    // Starts the folder's Vorngame.exe and waits for its window, with the pointer over it (keys
    // from xdotool go to the window under the pointer).
    void StartGame(const std::string& overrides = NoSoundCard,
                   std::vector<std::string> environment = {}) {
        for (auto& [name, value] : WineEnvironment(overrides))
            environment.push_back(name + "=" + value);
        game_.emplace(std::vector<std::string>{"wine", (folder_->path() / "Vorngame.exe").string()},
                      environment, Out().string(), Err().string());
        ASSERT_TRUE(WaitForWindow()) << "no window titled \"" << host::WindowTitle << "\"\n"
                                     << Slurp(Err());
    }

    bool WaitForWindow() {
        bool found = xtest::WaitFor(
            [&] { return (window_ = display_->FindWindow(host::WindowTitle)).has_value(); },
            FirstWindow, 100ms);
        if (found) display_->PointAt(*window_);
        return found;
    }

    fs::path Out() const { return folder_->path() / "out.txt"; }
    fs::path Err() const { return folder_->path() / "err.txt"; }

    // The screen as photographed, read in picture pixels.
    struct View {
        xtest::Photo photo;
        int x0 = 0, y0 = 0, scale = 1;
        std::uint32_t At(int x, int y) const {
            return photo.At(x0 + x * scale + scale / 2, y0 + y * scale + scale / 2);
        }
        bool AnyIn(std::uint32_t colour, int xa, int ya, int xb, int yb) const {
            for (int y = ya; y <= yb; ++y)
                for (int x = xa; x <= xb; ++x)
                    if (At(x, y) == colour) return true;
            return false;
        }
        // The cannon's light red body in the rows above the status bar: its leftmost and
        // rightmost columns, or nothing.
        std::optional<std::pair<int, int>> Cannon() const {
            int left = Framebuffer::Width, right = -1;
            for (int y = 400; y < 450; y += 2)
                for (int x = 0; x < Framebuffer::Width; ++x)
                    if (At(x, y) == LightRed) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
            if (right < 0) return std::nullopt;
            return std::pair{left, right};
        }
        bool Playing() const { return At(320, 20) == Cyan && Cannon().has_value(); }
        // The title's three texts in their colours, on black.
        bool Title() const {
            return At(5, 100) == Black && AnyIn(LightCyan, 170, 4, 470, 12) &&
                   AnyIn(Yellow, 40, 215, 200, 225) && AnyIn(LightRed, 80, 415, 300, 425);
        }
    };
    View Look() {
        View v;
        xtest::Geometry g = display_->Where(*window_);
        host::PictureRect r = host::Letterbox(g.w, g.h);
        v.photo = display_->Photograph();
        v.x0 = g.x + r.x;
        v.y0 = g.y + r.y;
        v.scale = std::max(1, r.w / Framebuffer::Width);
        return v;
    }
    bool Shows(const std::function<bool(const View&)>& picture) {
        return xtest::WaitFor([&] { return picture(Look()); }, Patience, 100ms);
    }

    static inline std::string skip_, error_;
    static inline std::unique_ptr<xtest::Display> display_;
    static inline std::unique_ptr<TempDir> prefix_;
    std::unique_ptr<TempDir> folder_;
    std::optional<xtest::Child> game_;
    std::optional<unsigned long> window_;
};

TEST_F(WineGame, ShowsTheTitlePlaysOnKeysAndEndsOnEscWithCode0) {
    ASSERT_NO_FATAL_FAILURE(StartGame());
    EXPECT_TRUE(Shows([](const View& v) { return v.Title(); }))
        << "the title's texts are not shown in their colours";

    ASSERT_TRUE(display_->XDoTool({"key", "space"}));
    ASSERT_TRUE(Shows([](const View& v) { return v.Playing(); }))
        << "a key did not bring the cyan play screen";

    int before = Look().Cannon()->first;
    ASSERT_TRUE(display_->XDoTool({"keydown", "Right"}));
    EXPECT_TRUE(Shows([&](const View& v) {
        auto cannon = v.Cannon();
        return cannon && cannon->first > before;
    })) << "holding the right arrow did not move the cannon from x "
        << before;
    ASSERT_TRUE(display_->XDoTool({"keyup", "Right"}));

    std::optional<std::pair<int, int>> cannon;
    ASSERT_TRUE(Shows([&](const View& v) { return (cannon = v.Cannon()).has_value(); }));
    ASSERT_TRUE(display_->XDoTool({"keydown", "space"}));
    // Red above the cannon is the beam's dash: nothing else there is red but an explosion.
    EXPECT_TRUE(Shows([&](const View& v) {
        return v.AnyIn(Red, cannon->first, 20, cannon->second, 370);
    })) << "holding the space bar showed no red beam above the cannon";
    ASSERT_TRUE(display_->XDoTool({"keyup", "space"}));

    // Esc is seen at the start of a turn; held, it is there when a shot has ended.
    ASSERT_TRUE(display_->XDoTool({"keydown", "Escape"}));
    EXPECT_EQ(game_->Wait(Patience), 0);
    display_->XDoTool({"keyup", "Escape"});

    // No sound card: said once, on standard error, and nothing else said.
    std::vector<std::string> said = GameLines(Slurp(Err()));
    ASSERT_EQ(said.size(), 1u) << Slurp(Err());
    EXPECT_NE(said[0].find("no sound"), std::string::npos) << said[0];
    EXPECT_EQ(Slurp(Out()), "");
}

TEST_F(WineGame, ClosingTheWindowEndsWithCode0) {
    ASSERT_NO_FATAL_FAILURE(StartGame());
    ASSERT_TRUE(Shows([](const View& v) { return v.Title(); }));
    display_->AskToClose(*window_);
    EXPECT_EQ(game_->Wait(Patience), 0);
}

// F12 puts the picture in the shell's Pictures folder, not in the game's own.
TEST_F(WineGame, AScreenshotGoesToThePicturesFolder) {
    ASSERT_NO_FATAL_FAILURE(StartGame());
    ASSERT_TRUE(Shows([](const View& v) { return v.Title(); }));
    const std::string said = "Vorngame: screenshot saved to ";
    ASSERT_TRUE(display_->XDoTool({"key", "F12"}));
    EXPECT_TRUE(xtest::WaitFor([&] { return Slurp(Out()).find('\n') != std::string::npos; },
                               Patience, 100ms));
    display_->AskToClose(*window_);
    EXPECT_EQ(game_->Wait(Patience), 0);
    std::string out = Slurp(Out());
    ASSERT_EQ(out.rfind(said, 0), 0u) << out << Slurp(Err());
    std::string shown = out.substr(said.size(), out.find_first_of("\r\n") - said.size());
    EXPECT_NE(shown.find("\\Pictures\\vorngame-"), std::string::npos) << shown;
    // C:\ is the prefix's drive_c.
    ASSERT_EQ(shown.rfind("C:\\", 0), 0u) << shown;
    std::string inPrefix = shown.substr(3);
    std::replace(inPrefix.begin(), inPrefix.end(), '\\', '/');
    fs::path file = prefix_->path() / "drive_c" / inPrefix;
    std::string png = Slurp(file);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << file;
    EXPECT_FALSE(fs::exists(folder_->path() / fs::path(inPrefix).filename()));
}

// The settings are in %APPDATA%\vorngame\vorngame.conf: the scale there applies, and a setting
// the game does not know is named on standard error.
TEST_F(WineGame, TheConfigFileInTheApplicationDataFolderApplies) {
    std::optional<fs::path> roaming;
    for (const auto& user : fs::directory_iterator(prefix_->path() / "drive_c" / "users"))
        if (fs::is_directory(user.path() / "AppData" / "Roaming") &&
            user.path().filename() != "Public")
            roaming = user.path() / "AppData" / "Roaming";
    ASSERT_TRUE(roaming) << "no AppData\\Roaming in the prefix";
    const fs::path folder = *roaming / "vorngame";
    fs::create_directories(folder);
    testprocess::WriteFile(folder / "vorngame.conf", "colour = red\r\nscale = 1\r\n");
    ASSERT_NO_FATAL_FAILURE(StartGame());
    EXPECT_TRUE(xtest::WaitFor([&] { return display_->Where(*window_).w == Framebuffer::Width; },
                               Patience, 100ms))
        << "the window is " << display_->Where(*window_).w << " wide, not at scale 1";
    display_->AskToClose(*window_);
    EXPECT_EQ(game_->Wait(Patience), 0);
    fs::remove_all(folder);
    // Said first, before the PC starts (then the missing sound card).
    std::vector<std::string> said = GameLines(Slurp(Err()));
    ASSERT_EQ(said.size(), 2u) << Slurp(Err());
    EXPECT_NE(said[0].find("vorngame/vorngame.conf: line 1: unknown setting 'colour', skipped"),
              std::string::npos)
        << said[0];
    EXPECT_NE(said[1].find("no sound"), std::string::npos) << said[1];
}

// An ALSA default device that writes into a WAV file in `home`.
void TapAlsaInto(const fs::path& home) {
    // The file plugin labels every 32-bit format as integer PCM, so wine's float samples are
    // turned into 16-bit ones before it.
    testprocess::WriteFile(
        home / ".asoundrc",
        "pcm.!default {\n  type plug\n  slave { pcm \"tap\"; format S16_LE }\n}\n"
        "pcm.tap {\n  type file\n  slave.pcm \"null\"\n  file \"" +
            (home / "tap.wav").string() + "\"\n  format \"wav\"\n}\n");
}

// Started from the shell, the game has no console: its lines go to Vorngame.log beside it, a
// fresh one each run, and a run that says nothing leaves none.
TEST_F(WineGame, TheLauncherStartsTheGameAndEndsAtOnce) {
    TempDir home("vorngame-wine-home-");
    TapAlsaInto(home.path());
    struct Run {
        const char* what;
        const char* overrides;
        bool noSoundSaid;  // else no log is left
    };
    for (const Run& run :
         {Run{"no sound card", NoSoundCard, true}, Run{"no sound card again", NoSoundCard, true},
          Run{"sound", AlsaOnly, false}}) {
        SCOPED_TRACE(run.what);
        StartWineServices(run.overrides, home.path().string());
        testprocess::Result launcher = Wine({"wine", "Vornakel32.exe"}, folder_->path(), 120s,
                                            run.overrides, home.path().string());
        ASSERT_TRUE(launcher.started);
        EXPECT_FALSE(launcher.timedOut);
        EXPECT_EQ(launcher.exitCode, 0);
        ASSERT_TRUE(WaitForWindow()) << "the launcher did not start Vorngame.exe";
        EXPECT_TRUE(Shows([](const View& v) { return v.Title(); }));

        display_->AskToClose(*window_);
        EXPECT_TRUE(
            xtest::WaitFor([&] { return !display_->FindWindow(host::WindowTitle); }, Patience))
            << "the game's window did not close";
        Wine({"wineserver", "-w"}, prefix_->path(), 60s);
        const fs::path log = folder_->path() / "Vorngame.log";
        if (!run.noSoundSaid) {
            EXPECT_FALSE(fs::exists(log))
                << "a log is left of a run that said nothing: " << Slurp(log);
            continue;
        }
        std::vector<std::string> said = GameLines(Slurp(log));
        ASSERT_EQ(said.size(), 1u) << Slurp(log);
        EXPECT_NE(said[0].find("no sound"), std::string::npos) << said[0];
    }
}

// The folder a player unpacks carries the licences of all that is in the programs and the
// README, as text that Windows' editors show line by line.
TEST(WindowsFolder, CarriesTheReadmeAndEveryLicenceAsWindowsText) {
    if (std::string(VORNGAME_EXE).empty()) GTEST_SKIP() << "Vorngame.exe was not built";
    const fs::path folder = fs::path(VORNGAME_EXE).parent_path();
    for (const char* name :
         {"README.txt", "LICENSE.txt", "NOTICE.txt", "LICENSE-SDL2.txt", "LICENSE-adplug.txt",
          "LICENSE-zlib.txt", "LICENSE-mingw-w64-runtime.txt"}) {
        SCOPED_TRACE(name);
        std::string text = Slurp(folder / name);
        ASSERT_GT(text.size(), 100u) << "missing or empty";
        std::size_t bare = 0;
        for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos; ++at)
            bare += at == 0 || text[at - 1] != '\r';
        EXPECT_EQ(bare, 0u) << "lines that end without CR";
    }
    EXPECT_NE(Slurp(folder / "NOTICE.txt").find("Hershey"), std::string::npos);
}

// What the ALSA file plugin wrote: a WAV header (whose sizes stay 0 when the stream is not
// closed cleanly) and the samples to the end of the file.
struct Tapped {
    int rate = 0;
    std::vector<double> samples;  // the first channel, full scale 1
};

std::optional<Tapped> ReadTap(const fs::path& file) {
    std::string d = Slurp(file);
    std::size_t fmt = d.find("fmt "), data = d.find("data");
    if (fmt == std::string::npos || data == std::string::npos || d.size() < fmt + 24) return {};
    auto u16 = [&](std::size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(d[at])) |
               static_cast<unsigned>(static_cast<unsigned char>(d[at + 1])) << 8;
    };
    unsigned format = u16(fmt + 8), channels = u16(fmt + 10), bits = u16(fmt + 22);
    Tapped tap;
    tap.rate = static_cast<int>(u16(fmt + 12) | u16(fmt + 14) << 16);
    std::size_t frame = channels * bits / 8;
    if (channels == 0 || frame == 0) return {};
    for (std::size_t at = data + 8; at + frame <= d.size(); at += frame) {
        if (format == 3 && bits == 32) {
            float f;
            std::memcpy(&f, d.data() + at, sizeof f);
            tap.samples.push_back(f);
        } else if (format == 1 && bits == 32) {
            std::int32_t s;
            std::memcpy(&s, d.data() + at, sizeof s);
            tap.samples.push_back(s / 2147483648.0);
        } else if (format == 1 && bits == 16) {
            std::int16_t s;
            std::memcpy(&s, d.data() + at, sizeof s);
            tap.samples.push_back(s / 32768.0);
        } else {
            return {};
        }
    }
    return tap;
}

// The power of frequency f in samples [from, from + n).
double Power(const Tapped& t, std::size_t from, std::size_t n, double f) {
    n = std::min(n, t.samples.size() - from);
    double re = 0, im = 0;
    for (std::size_t i = 0; i < n; ++i) {
        double phase = 2 * std::numbers::pi * f * static_cast<double>(i) / t.rate;
        re += t.samples[from + i] * std::cos(phase);
        im += t.samples[from + i] * std::sin(phase);
    }
    return (re * re + im * im) / (static_cast<double>(n) * static_cast<double>(n));
}

// A tone's power at its frequency: the game's tones give a hundred times this.
constexpr double Audible = 1e-4;

// The first stretch, from sample `from` on in steps of 25 ms, in which tone f sounds far louder
// than tone `other`; the file's end when there is none.
std::size_t FirstSounding(const Tapped& t, std::size_t from, double f, double other) {
    const auto step = static_cast<std::size_t>(t.rate / 40),
               n = static_cast<std::size_t>(t.rate / 8);
    for (std::size_t at = from; at + n <= t.samples.size(); at += step) {
        double p = Power(t, at, n, f);
        if (p > Audible && p > 4 * Power(t, at, n, other)) return at;
    }
    return t.samples.size();
}

TEST_F(WineGame, TheFirstTonesReachTheDefaultAlsaDevice) {
    TempDir home("vorngame-wine-home-");
    fs::path tap = home.path() / "tap.wav";
    TapAlsaInto(home.path());
    ASSERT_NO_FATAL_FAILURE(StartGame(AlsaOnly, {"HOME=" + home.path().string()}));
    ASSERT_TRUE(Shows([](const View& v) { return v.Title(); }));
    ASSERT_TRUE(display_->XDoTool({"key", "space"}));
    ASSERT_TRUE(Shows([](const View& v) { return v.Playing(); }));
    // The helicopter's first hop: its two tones, 200 then 190 Hz, a hundred pauses apart; the
    // window is closed once the file holds both.
    auto bothTones = [&] {
        std::optional<Tapped> t = ReadTap(tap);
        if (!t) return false;
        std::size_t first = FirstSounding(*t, 0, 200, 190);
        return first < t->samples.size() && FirstSounding(*t, first, 190, 200) < t->samples.size();
    };
    EXPECT_TRUE(xtest::WaitFor(bothTones, 4 * Patience, 500ms)) << "the two tones never came";
    display_->AskToClose(*window_);
    EXPECT_EQ(game_->Wait(Patience), 0);
    EXPECT_TRUE(GameLines(Slurp(Err())).empty()) << Slurp(Err());

    std::optional<Tapped> t = ReadTap(tap);
    ASSERT_TRUE(t.has_value()) << "no WAV file from the ALSA device at " << tap;
    const std::size_t n = static_cast<std::size_t>(t->rate / 8);
    std::size_t first = FirstSounding(*t, 0, 200, 190);
    ASSERT_LT(first, t->samples.size()) << "no 200 Hz tone in " << t->samples.size() << " samples";
    std::size_t second = FirstSounding(*t, first, 190, 200);
    ASSERT_LT(second, t->samples.size()) << "no 190 Hz tone after the 200 Hz one";
    double apart = static_cast<double>(second - first) / t->rate;
    // 2.5 s in the game; wine's audio drops or repeats a little of it on a busy machine.
    EXPECT_GT(apart, 1.5);
    EXPECT_LT(apart, 3.5);
    // FM voices, not plain sines: their harmonics sound too.
    for (auto [at, f] : {std::pair{first, 200.0}, std::pair{second, 190.0}})
        EXPECT_GT(Power(*t, at, n, 2 * f) + Power(*t, at, n, 3 * f), Power(*t, at, n, f) / 10)
            << f << " Hz";
}

}  // namespace
