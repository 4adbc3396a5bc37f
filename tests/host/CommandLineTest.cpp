// SPDX-License-Identifier: GPL-2.0-or-later
// The command line and the config file that set up the player's PC.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <regex>
#include <sstream>

#include "frontends/sdl/CommandLine.h"
#include "frontends/sdl/Screenshots.h"
#include "frontends/sdl/XdgDirs.h"

namespace {

using host::SoundCard;

// Rows: the arguments, then fullscreen, scale, sound and volume as they should come out.
struct Accepted {
    std::vector<std::string_view> args;
    bool fullscreen;
    // Empty when the arguments ask for no scale, which must come out as no value rather than as
    // some default number.
    std::optional<int> scale;
    SoundCard sound;
    int volume;
};

// A case prints as its command line, so that its test's name is the same on every run.
void PrintArgs(const std::vector<std::string_view>& args, std::ostream* os) {
    *os << '"';
    // The blank goes before each argument but the first, so -f and --window print as "-f --window"
    // within the quotes.
    for (std::size_t i = 0; i < args.size(); ++i) *os << (i ? " " : "") << args[i];
    *os << '"';
}
void PrintTo(const Accepted& c, std::ostream* os) { PrintArgs(c.args, os); }

class CommandLineAccepts : public ::testing::TestWithParam<Accepted> {};

// Each row parses into a fresh Invocation, so the fields its arguments don't touch must come out
// at their defaults: no fullscreen, no scale, AdLib and volume 100.
TEST_P(CommandLineAccepts, AndSetsThePc) {
    host::Invocation got;
    std::string error;
    ASSERT_TRUE(host::ParseArguments(GetParam().args, got, error)) << error;
    EXPECT_EQ(got.settings.fullscreen, GetParam().fullscreen);
    EXPECT_EQ(got.settings.scale, GetParam().scale);
    EXPECT_EQ(got.settings.sound, GetParam().sound);
    EXPECT_EQ(got.settings.volume, GetParam().volume);
    EXPECT_FALSE(got.help || got.version);
}

constexpr auto AdLib = SoundCard::AdLib;
// Of options that contradict each other the last one counts: -f then --window ends in a window,
// and --sound none then --sound adlib ends with AdLib. In -fs2 the f is a switch, and s takes the
// rest, 2, as its value.
INSTANTIATE_TEST_SUITE_P(
    Options, CommandLineAccepts,
    ::testing::Values(
        Accepted{{}, false, {}, AdLib, 100}, Accepted{{"--fullscreen"}, true, {}, AdLib, 100},
        Accepted{{"-f", "--window"}, false, {}, AdLib, 100},
        Accepted{{"--scale", "3"}, false, 3, AdLib, 100},
        Accepted{{"--scale=1"}, false, 1, AdLib, 100}, Accepted{{"-s", "8"}, false, 8, AdLib, 100},
        Accepted{{"--sound", "speaker"}, false, {}, SoundCard::Speaker, 100},
        Accepted{{"--sound=none"}, false, {}, SoundCard::None, 100},
        Accepted{{"--sound", "none", "--sound", "adlib"}, false, {}, AdLib, 100},
        Accepted{{"--volume", "0"}, false, {}, AdLib, 0},
        Accepted{{"--volume=55", "-f"}, true, {}, AdLib, 55},
        // The GNU forms: bundled switches, a value stuck to its letter or after
        // the bundle, unambiguous abbreviations, -- ending the options.
        Accepted{{"-fs2"}, true, 2, AdLib, 100}, Accepted{{"-s2"}, false, 2, AdLib, 100},
        Accepted{{"-fs", "4"}, true, 4, AdLib, 100}, Accepted{{"--sca=2"}, false, 2, AdLib, 100},
        Accepted{{"--so", "speaker"}, false, {}, SoundCard::Speaker, 100},
        Accepted{{"--vol=7", "--full"}, true, {}, AdLib, 7},
        Accepted{{"-f", "--wi"}, false, {}, AdLib, 100},
        Accepted{{"-f", "--"}, true, {}, AdLib, 100}));

struct Refused {
    std::vector<std::string_view> args;
    // A part of the message to be found somewhere in it, so a row fixes what matters, such as the
    // option or the value named, and leaves the rest of the wording free.
    std::string_view says;
};

void PrintTo(const Refused& c, std::ostream* os) { PrintArgs(c.args, os); }

class CommandLineRefuses : public ::testing::TestWithParam<Refused> {};

TEST_P(CommandLineRefuses, WithALineSayingWhy) {
    host::Invocation got;
    std::string error;
    EXPECT_FALSE(host::ParseArguments(GetParam().args, got, error));
    EXPECT_NE(error.find(GetParam().says), std::string::npos) << error;
}

// A few rows turn on how the arguments are split. -1 after --volume is taken as its value and
// refused as out of range, not read as an option. -fx names the letter x, not the bundle. --s fits
// both --scale and --sound, so both are listed. After -- the -f is a plain argument, and level2 is
// refused even with good options on either side of it.
INSTANTIATE_TEST_SUITE_P(
    Options, CommandLineRefuses,
    ::testing::Values(
        Refused{{"--scale", "0"}, "--scale takes a whole number from 1 to 8"},
        Refused{{"--scale", "9"}, "not '9'"}, Refused{{"--scale=2x"}, "not '2x'"},
        Refused{{"--scale"}, "--scale needs a value"},
        Refused{{"--volume", "101"}, "--volume takes"}, Refused{{"--volume", "-1"}, "not '-1'"},
        Refused{{"--sound", "soundblaster"}, "adlib, speaker or none"},
        Refused{{"--colour"}, "unknown option '--colour'"}, Refused{{"-x"}, "unknown option '-x'"},
        Refused{{"--fullscreen=yes"}, "takes no value"},
        Refused{{"level2"}, "unexpected argument 'level2'"},
        Refused{{"--record"}, "--record needs a value (FILE)"},
        Refused{{"--replay"}, "--replay needs a value (FILE)"},
        Refused{{"-s"}, "--scale needs a value (N)"}, Refused{{"-fx"}, "unknown option '-x'"},
        Refused{{"--s=2"}, "ambiguous option '--s' (--scale, --sound)"},
        Refused{{"--v"}, "ambiguous option '--v' (--version, --volume)"},
        Refused{{"--re", "x.vrec"}, "ambiguous option '--re' (--record, --replay)"},
        Refused{{"--full=no"}, "--fullscreen takes no value"},
        Refused{{"--scalex"}, "unknown option '--scalex'"},
        Refused{{"--", "-f"}, "unexpected argument '-f'"},
        Refused{{"-f", "level2", "-s2"}, "unexpected argument 'level2'"}));

// A command line is read afresh each time, whatever the one before left behind.
TEST(CommandLine, EachParseStartsAfresh) {
    // The refused line stops part way, after -f was taken, which is where a parser that keeps its
    // position between calls would go wrong. The second round also puts a refused line after an
    // accepted one.
    for (int round = 0; round < 2; ++round) {
        host::Invocation got;
        std::string error;
        EXPECT_FALSE(host::ParseArguments({"-f", "--colour"}, got, error));
        ASSERT_TRUE(host::ParseArguments({"-s3"}, got, error)) << round << ": " << error;
        EXPECT_EQ(got.settings.scale, 3) << round;
    }
}

TEST(CommandLine, HelpAndVersionAreAskedFor) {
    for (std::string_view arg : {"--help", "-h", "--version", "-V"}) {
        host::Invocation got;
        std::string error;
        ASSERT_TRUE(host::ParseArguments({arg}, got, error)) << arg;
        // The letter h tells the two apart: --help and -h have one, --version and -V have none.
        EXPECT_TRUE(arg.find('h') != std::string_view::npos ? got.help : got.version) << arg;
    }
    // The host's keys are said where players look.
    for (std::string_view key : {"Pause", "F12", "Alt+Enter", "vorngame.conf"})
        EXPECT_NE(host::HelpText().find(key), std::string::npos) << key;
}

// --help's options, as a player reads them: each one is taken, in its long and its short form,
// with a value of the kind the line names; the descriptions stand in one column.
TEST(CommandLine, EveryOptionHelpListsIsTakenAndTheirDescriptionsLineUp) {
    // A sample for each kind of value the help text names. An option with a new kind of value
    // needs an entry here, or the test stops at its line.
    const std::map<std::string, std::string> values = {
        {"N", "2"}, {"CARD", "speaker"}, {"FILE", "game.vrec"}, {"0-100", "50"}};
    // The groups are the short letter, the long name, the value's name and the description. An
    // option without a short letter has four blanks in its place, as wide as "-f, ". A value's
    // name follows after exactly one blank, so an option without a value needs at least two before
    // its description, or the description's first word would be read as a value.
    const std::regex line(R"(^  (?:-(\w), |    )--([a-z-]+)(?: (\S+))? +(\S.*)$)");
    std::istringstream help(host::HelpText());
    std::string text;
    // If the heading is missing, this reads to the end of the text, the loop below finds no line,
    // and the count of options fails the test.
    while (std::getline(help, text) && text != "Options:") {}
    std::set<std::size_t> columns;
    int listed = 0;
    // The list ends at the first empty line, so an option put after a blank line would not be
    // tried.
    while (std::getline(help, text) && !text.empty()) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(text, m, line)) << "not an option's line: " << text;
        ++listed;
        // Where the description starts in its line. A set keeps each position once, so
        // descriptions that line up leave a single entry.
        columns.insert(static_cast<std::size_t>(m.position(4)));
        std::vector<std::string> forms = {"--" + m[2].str()};
        if (m[1].matched) forms.push_back("-" + m[1].str());
        for (const std::string& form : forms) {
            // The arguments are views, not copies: they point into forms and values, which both
            // outlive the call.
            std::vector<std::string_view> args = {form};
            if (m[3].matched) {
                ASSERT_TRUE(values.contains(m[3].str())) << "a value named " << m[3];
                args.push_back(values.at(m[3].str()));
            }
            host::Invocation got;
            std::string error;
            EXPECT_TRUE(host::ParseArguments(args, got, error)) << form << ": " << error;
        }
    }
    EXPECT_GE(listed, 8) << "fewer options than the README names";
    EXPECT_EQ(columns.size(), 1u) << "the descriptions start in " << columns.size() << " columns";
}

TEST(ConfigFile, SetsWhatItNamesAndSkipsCommentsAndBlankLines) {
    host::HostSettings got;
    std::string error;
    // One text with several liberties at once: blanks around a name and its value, none around the
    // equals sign, a comment after a value, and a line ending in a carriage return, which must not
    // become part of the 40.
    ASSERT_TRUE(
        host::ParseConfig("# my PC\n\n  scale = 2  \nsound=speaker # no card\n"
                          "volume = 40\r\nfullscreen = yes\n",
                          got, error))
        << error;
    EXPECT_EQ(got.scale, 2);
    EXPECT_EQ(got.sound, SoundCard::Speaker);
    EXPECT_EQ(got.volume, 40);
    EXPECT_TRUE(got.fullscreen);
    // The same settings are parsed into again, so a plain no must undo the yes already there.
    ASSERT_TRUE(host::ParseConfig("fullscreen = no\n", got, error));
    EXPECT_FALSE(got.fullscreen);
}

TEST(ConfigFile, ABrokenOneIsRefusedWholeNamingItsLine) {
    struct Case {
        std::string_view text, says;
    };
    for (auto [text, says] : {Case{"scale = 2\nsound = beeper\n", "line 2: sound takes"},
                              Case{"scale 2\n", "line 1: expected name = value"},
                              Case{"fullscreen = maybe\n", "line 1: fullscreen takes yes or no"},
                              Case{"scale = \n", "line 1: scale takes"}}) {
        host::HostSettings got;
        std::string error;
        EXPECT_FALSE(host::ParseConfig(text, got, error)) << text;
        EXPECT_NE(error.find(says), std::string::npos) << error;
        EXPECT_EQ(got.scale, std::nullopt) << "a broken file set something: " << text;
        EXPECT_EQ(got.volume, 100) << text;
    }
}

// A setting this version does not know (a later version's, or mistyped) is named and skipped;
// the rest still counts.
TEST(ConfigFile, AnUnknownSettingIsNamedAndSkipped) {
    struct Case {
        std::string_view text;
        std::vector<std::string> skipped;
    };
    const Case cases[] = {
        {"scale = 2\ncolour = green\nvolume = 40\n", {"line 2: unknown setting 'colour', skipped"}},
        {"help = yes\nscale = 2\nvolume = 40\n", {"line 1: unknown setting 'help', skipped"}},
        {"record = x\nscale = 2\nvolume=40\nreplay = y # later\n",
         {"line 1: unknown setting 'record', skipped",
          "line 4: unknown setting 'replay', skipped"}},
    };
    for (const Case& c : cases) {
        host::HostSettings got;
        std::string error;
        std::vector<std::string> skipped;
        ASSERT_TRUE(host::ParseConfig(c.text, got, error, &skipped)) << c.text << error;
        EXPECT_EQ(skipped, c.skipped) << c.text;
        EXPECT_EQ(got.scale, 2) << c.text;
        EXPECT_EQ(got.volume, 40) << c.text;
    }
}

// A file ignored for a broken line says only that: its unknown settings are not told as skipped.
TEST(ConfigFile, ABrokenFileTellsNoSkippedSetting) {
    host::HostSettings got;
    std::string error;
    std::vector<std::string> skipped;
    // The unknown colour comes before the line that breaks the file, so its note must be held back
    // until the whole text has been read.
    EXPECT_FALSE(host::ParseConfig("colour = red\nscale = 0\n", got, error, &skipped));
    EXPECT_NE(error.find("line 2: scale takes"), std::string::npos) << error;
    // The message after the check is put together only when the check fails, that is when there is
    // a first entry to show.
    EXPECT_TRUE(skipped.empty()) << skipped.front();
}

// Notepad's UTF-8 files begin with a byte-order mark; only at the start is it one.
TEST(ConfigFile, AByteOrderMarkIsAccepted) {
    host::HostSettings got;
    std::string error;
    std::vector<std::string> skipped;
    // A hexadecimal escape runs on as long as hexadecimal digits follow. The s of scale ends it,
    // but a name that starts with a letter from a to f, such as fullscreen, would need the string
    // split after the mark.
    ASSERT_TRUE(host::ParseConfig("\xEF\xBB\xBFscale = 5\r\nvolume = 9\r\n", got, error, &skipped))
        << error;
    EXPECT_TRUE(skipped.empty()) << skipped.front();
    EXPECT_EQ(got.scale, 5);
    EXPECT_EQ(got.volume, 9);
    ASSERT_TRUE(host::ParseConfig("scale = 5\n\xEF\xBB\xBFvolume = 9\n", got, error, &skipped));
    EXPECT_EQ(skipped.size(), 1u);
}

// The whole path: the file in the XDG config folder, then the command line over it.
class ConfigFolder : public ::testing::Test {
protected:
    // Points XDG_CONFIG_HOME at a folder of the test's own, named after the running test, so that
    // the player's real config file is neither read nor written.
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("vorngame-config-" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_ / "vorngame");
        // The old value is copied before setenv, which may make the pointer from getenv useless.
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) old_ = old;
        setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    }
    void TearDown() override {
        // A variable that was not set before is removed again, since one set to an empty text is
        // not the same to every reader.
        if (old_)
            setenv("XDG_CONFIG_HOME", old_->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        std::filesystem::remove_all(dir_);
    }
    void Write(const std::string& text) {
        // The stream is a temporary, closed at the end of the statement, so the text is in the
        // file before anything reads it. The folder must exist already; SetUp makes it.
        std::ofstream(dir_ / "vorngame" / "vorngame.conf") << text;
    }
    // Runs ReadInvocation as main would, with the program's name put in front as the first
    // argument. The list is taken by value, so the caller's stays as it was.
    bool Read(std::vector<const char*> args, host::Invocation& got, int& code) {
        args.insert(args.begin(), "Vorngame");
        return host::ReadInvocation(static_cast<int>(args.size()), const_cast<char**>(args.data()),
                                    got, code);
    }

    std::filesystem::path dir_;
    std::optional<std::string> old_;
};

TEST_F(ConfigFolder, TheCommandLineWinsOverTheFile) {
    Write("scale = 3\nsound = speaker\nfullscreen = yes\n");
    EXPECT_EQ(host::ConfigPath(), (dir_ / "vorngame" / "vorngame.conf").string());
    host::Invocation got;
    int code = -1;
    // Both overruled settings differ from the file's: 3 becomes 2, and yes becomes a window. The
    // sound is not on the command line and so keeps the file's value.
    ASSERT_TRUE(Read({"--scale", "2", "--window"}, got, code));
    EXPECT_EQ(got.settings.scale, 2);
    EXPECT_EQ(got.settings.sound, SoundCard::Speaker);
    EXPECT_FALSE(got.settings.fullscreen);
}

TEST_F(ConfigFolder, ABrokenFileGivesOneLineAndIsIgnored) {
    Write("scale = 3\nvolume = loud\n");
    host::Invocation got;
    int code = -1;
    ::testing::internal::CaptureStderr();
    bool run = Read({}, got, code);
    std::string err = ::testing::internal::GetCapturedStderr();
    // The broken file does not stop the game. The good scale on its first line is dropped too, so
    // the player gets the defaults and one line on the error output saying why.
    EXPECT_TRUE(run);
    EXPECT_EQ(got.settings.scale, std::nullopt);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("vorngame.conf: line 2: volume takes"), std::string::npos) << err;
}

// A recording that could not be written, or one with nothing to replay, is said at the start.
// Where a recording can be written is found by the game's start (the host tests run it).
TEST_F(ConfigFolder, RecordingWithAReplayOrAnEmptyNameEndsWithCode2) {
    // The cases below keep pointers into this text, so it must stay unchanged for as long as they
    // are used.
    const std::string here = (dir_ / "game.vrec").string();
    struct Case {
        std::vector<const char*> args;
        std::string says;
    };
    const std::string noName = " needs a file name, not an empty one (see vorngame --help)\n";
    // An empty argument after the option and an equals sign with nothing behind it must be refused
    // with the same words.
    const Case cases[] = {
        {{"--record", here.c_str(), "--replay", here.c_str()},
         "Vorngame: --record and --replay cannot be used together\n"},
        {{"--record", ""}, "Vorngame: --record" + noName},
        {{"--record="}, "Vorngame: --record" + noName},
        {{"--replay", ""}, "Vorngame: --replay" + noName},
        {{"--replay="}, "Vorngame: --replay" + noName},
    };
    for (const Case& c : cases) {
        host::Invocation got;
        // Set anew for each case to a value that is not the expected one, so that a 2 from the
        // case before cannot pass for this one's.
        int code = -1;
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(Read(c.args, got, code));
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.says);
        EXPECT_EQ(code, 2);
    }
    // Where it can be written, nothing is left there before the game ends.
    host::Invocation got;
    int code = -1;
    EXPECT_TRUE(Read({"--record", here.c_str()}, got, code));
    EXPECT_EQ(got.recordTo, here);
    // Counts the entries of the test's folder: the one SetUp made is there, and game.vrec is not.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);  // vorngame/
}

TEST_F(ConfigFolder, AnUnknownSettingGivesOneLineAndTheRestApplies) {
    Write("scale = 3\njoystick = on\nsound = speaker\n");
    host::Invocation got;
    int code = -1;
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(Read({}, got, code));
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(got.settings.scale, 3);
    EXPECT_EQ(got.settings.sound, SoundCard::Speaker);
    // The whole error output is compared, so the skipped setting must give this one line with the
    // file's full path and nothing else.
    EXPECT_EQ(err, "Vorngame: " + (dir_ / "vorngame" / "vorngame.conf").string() +
                       ": line 2: unknown setting 'joystick', skipped\n");
}

// The XDG rules: a relative XDG_CONFIG_HOME is ignored, and ~/.config is used.
TEST_F(ConfigFolder, ARelativeConfigHomeIsIgnored) {
    const char* home = std::getenv("HOME");
    // The fixture puts back XDG_CONFIG_HOME alone, so HOME is saved here and restored at the end
    // of the test. The checks between are EXPECT, not ASSERT, because an ASSERT that fails would
    // return before the restoring.
    std::optional<std::string> oldHome;
    if (home) oldHome = home;
    setenv("HOME", dir_.c_str(), 1);
    for (const char* relative : {"relative/config", "./", "vorngame"}) {
        setenv("XDG_CONFIG_HOME", relative, 1);
        EXPECT_EQ(host::ConfigPath(), (dir_ / ".config" / "vorngame" / "vorngame.conf").string())
            << relative;
    }
    // An absolute path is taken as it stands. Only the name is asked for here, so no such folder
    // has to exist.
    setenv("XDG_CONFIG_HOME", "/elsewhere", 1);
    EXPECT_EQ(host::ConfigPath(), "/elsewhere/vorngame/vorngame.conf");
    if (oldHome)
        setenv("HOME", oldHome->c_str(), 1);
    else
        unsetenv("HOME");
}

// As xdg-user-dir finds it: the environment first, then user-dirs.dirs with $HOME put in.
TEST_F(ConfigFolder, ThePicturesFolderFromTheEnvironmentComesFirst) {
    // Both folders are really made, because PicturesFolder, unlike PicturesDirSetting, looks at
    // whether the folder is there.
    std::filesystem::create_directories(dir_ / "FromEnv");
    std::filesystem::create_directories(dir_ / "home" / "FromFile");
    // This file lies in the config folder, while HOME is set below to a folder inside it. A $HOME
    // replaced by the wrong one of the two would therefore give a different path.
    std::ofstream(dir_ / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                           << "XDG_PICTURES_DIR=\"$HOME/FromFile\"\n";
    const char* home = std::getenv("HOME");
    std::optional<std::string> oldHome;
    if (home) oldHome = home;
    const char* pictures = std::getenv("XDG_PICTURES_DIR");
    std::optional<std::string> oldPictures;
    if (pictures) oldPictures = pictures;
    setenv("HOME", (dir_ / "home").c_str(), 1);

    setenv("XDG_PICTURES_DIR", (dir_ / "FromEnv").c_str(), 1);
    EXPECT_EQ(host::PicturesDirSetting(), (dir_ / "FromEnv").string());
    EXPECT_EQ(host::PicturesFolder(), dir_ / "FromEnv");
    // With the variable gone, the same two calls must find the folder from user-dirs.dirs.
    unsetenv("XDG_PICTURES_DIR");
    EXPECT_EQ(host::PicturesDirSetting(), (dir_ / "home" / "FromFile").string());
    EXPECT_EQ(host::PicturesFolder(), dir_ / "home" / "FromFile");
    // A missing folder named by the environment leads to the current folder, not on to the one in
    // user-dirs.dirs, though that one exists.
    setenv("XDG_PICTURES_DIR", (dir_ / "NotThere").c_str(), 1);
    EXPECT_EQ(host::PicturesFolder(), ".") << "a folder that is not there";

    if (oldPictures)
        setenv("XDG_PICTURES_DIR", oldPictures->c_str(), 1);
    else
        unsetenv("XDG_PICTURES_DIR");
    if (oldHome)
        setenv("HOME", oldHome->c_str(), 1);
    else
        unsetenv("HOME");
}

TEST_F(ConfigFolder, ABadOptionEndsWithCode2AndNoFileIsNeeded) {
    host::Invocation got;
    int code = -1;
    ::testing::internal::CaptureStderr();
    // No config file is written in this test, and the output below must be exactly one line, so a
    // missing file has to pass without a word.
    EXPECT_FALSE(Read({"--scale", "many"}, got, code));
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 2);
    EXPECT_EQ(err,
              "Vorngame: --scale takes a whole number from 1 to 8, not 'many' (see vorngame "
              "--help)\n");
}

}  // namespace
