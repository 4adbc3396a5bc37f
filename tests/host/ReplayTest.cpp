// SPDX-License-Identifier: GPL-2.0-or-later
// `vorngame --replay FILE` and `--record FILE` as the player starts them, on SDL's window-less
// video driver: how a replay ends and what it says for a recording it cannot read and for one
// the game does not follow; a recording that cannot be written at the end is said.
#include <gtest/gtest.h>
#include <unistd.h>

#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host/XSession.h"

using namespace xtest;

namespace {

constexpr auto Patience = 30s;  // a 13-second replay, and a sanitizer build's start and end

std::string Slurp(const std::filesystem::path& path) {
    std::ifstream f(path);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// A recording with one byte changed, which its check line no longer covers.
std::filesystem::path Damaged(const std::filesystem::path& folder) {
    std::string text = Slurp(std::filesystem::path(VORN_RECORDINGS) / "esc.vrec");
    text[text.find("keys\n")] = 'K';
    std::ofstream(folder / "damaged.vrec") << text;
    return folder / "damaged.vrec";
}

struct ReplayCase {
    const char* name;
    std::filesystem::path (*recording)(const std::filesystem::path& folder);
    int code;
    const char* said;  // the one line on standard error begins so
};

void PrintTo(const ReplayCase& c, std::ostream* os) { *os << c.name; }

class ReplayOf : public ::testing::TestWithParam<ReplayCase> {};

TEST_P(ReplayOf, EndsWithItsCodeAndOneLine) {
    const ReplayCase& c = GetParam();
    auto folder = std::filesystem::temp_directory_path() /
                  ("vorngame-replay-" + std::string(c.name) + "-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    Child game({VORNGAME_BINARY, "--replay", c.recording(folder).string()},
               {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
                "DISPLAY=", "XDG_CONFIG_HOME=/nonexistent"},
               (folder / "out").string(), (folder / "err").string());
    EXPECT_EQ(game.Wait(Patience), c.code) << "the replay did not end";
    std::string err = Slurp(folder / "err");
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(err.rfind(c.said, 0), 0u) << err;
    std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(
    Recordings, ReplayOf,
    ::testing::Values(
        // Its keys start the game and the recording says it ended at 3 s; this game plays on.
        ReplayCase{
            "WentItsOwnWay",
            [](const std::filesystem::path&) { return std::filesystem::path(WENT_ITS_OWN_WAY); }, 0,
            "Vorngame: the replay did not end as recorded (recorded: exit 0 at 3000000 us"},
        // The game of esc.vrec, which halts as recorded, but its recorded screen is another.
        ReplayCase{
            "AnotherScreen",
            [](const std::filesystem::path&) { return std::filesystem::path(ANOTHER_SCREEN); }, 0,
            "Vorngame: the replay did not end as recorded (recorded: exit 0 at 12933534 us, "
            "replayed: exit 0 at 12933534 us, another screen or sound)"},
        ReplayCase{"Missing",
                   [](const std::filesystem::path& folder) { return folder / "no-such.vrec"; }, 2,
                   "Vorngame: "},
        ReplayCase{"Damaged", Damaged, 2, "Vorngame: "}),
    [](const auto& info) { return std::string(info.param.name); });

// The recording's folder taken away while the game plays: the end says the game was not kept.
TEST(RecordingLost, AtTheEndIsSaidAndTheGameEndsAsItWould) {
    auto folder =
        std::filesystem::temp_directory_path() / ("vorngame-lost-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "games");
    Child game({VORNGAME_BINARY, "--record", (folder / "games" / "game.vrec").string()},
               {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
                "DISPLAY=", "XDG_CONFIG_HOME=/nonexistent"},
               (folder / "out").string(), (folder / "err").string());
    // The title is up once the game has said nothing for a moment and still runs.
    ASSERT_FALSE(game.Wait(500ms)) << Slurp(folder / "err");
    std::filesystem::remove_all(folder / "games");
    kill(game.Pid(), SIGTERM);
    EXPECT_EQ(game.Wait(Patience), 0);
    std::string err = Slurp(folder / "err");
    EXPECT_EQ(err.rfind("Vorngame: no recording: ", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    std::filesystem::remove_all(folder);
}

// Onto an earlier recording: it stays as it was while the new game starts (until the game's
// first seconds are written), and the new game replaces it.
TEST(RecordingOntoAnExistingFile, KeepsItWhileTheGamePlaysAndReplacesItAtTheEnd) {
    auto folder =
        std::filesystem::temp_directory_path() / ("vorngame-again-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const auto path = folder / "game.vrec";
    std::filesystem::copy_file(std::filesystem::path(VORN_RECORDINGS) / "esc.vrec", path);
    const std::string before = Slurp(path);
    Child game({VORNGAME_BINARY, "--record", path.string()},
               {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
                "DISPLAY=", "XDG_CONFIG_HOME=/nonexistent"},
               (folder / "out").string(), (folder / "err").string());
    ASSERT_FALSE(game.Wait(500ms)) << Slurp(folder / "err");
    EXPECT_EQ(Slurp(path), before) << "the earlier recording was touched at the start";
    kill(game.Pid(), SIGTERM);
    EXPECT_EQ(game.Wait(Patience), 0);
    const std::string after = Slurp(path);
    EXPECT_NE(after, before) << "the new game did not replace the earlier one";
    EXPECT_EQ(after.rfind("vorngame-recording ", 0), 0u) << after;
    EXPECT_EQ(Slurp(folder / "err"), "");
    std::filesystem::remove_all(folder);
}

}  // namespace
