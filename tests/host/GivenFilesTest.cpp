// SPDX-License-Identifier: GPL-2.0-or-later
// The built game and the files it is pointed at: --record takes only a free name or a regular
// file, and leaves anything else as it was; --replay and the config file are read only when
// they are regular files of a sensible size, and nothing at the start waits on them; the help
// written into a full or closed output is no success. Without a display the game ends at once
// (code 1) after writing its recording, which is all these need.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "record/RecordingFile.h"
#include "host/XSession.h"

using namespace xtest;
namespace fs = std::filesystem;

namespace {

constexpr auto Promptly = 10s;  // nothing here waits: a hang is the fault looked for
constexpr int ExitNoGraphics = 1, ExitBadStart = 2;

std::string Slurp(const std::string& path) {
    std::ifstream f(path);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

int Lines(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

class GivenFiles : public ::testing::Test {
protected:
    void SetUp() override {
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "config" / "vorngame");
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    // The game without a display, its outputs kept; the exit code.
    std::optional<int> Run(std::vector<std::string> args, const std::string& out = "") {
        args.insert(args.begin(), VORNGAME_BINARY);
        Child game(args,
                   {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_AUDIODRIVER=dummy",
                    "XDG_CONFIG_HOME=" + (dir_ / "config").string()},
                   out.empty() ? Path("out") : out, Path("err"));
        return game.Wait(Promptly);
    }
    std::string Err() const { return Slurp((dir_ / "err").string()); }

    fs::path dir_ = fs::temp_directory_path() / ("vorn-given-" + std::to_string(getpid()));
};

std::string KindOf(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return "nothing";
    if (S_ISREG(st.st_mode)) return "regular";
    if (S_ISDIR(st.st_mode)) return "folder";
    if (S_ISFIFO(st.st_mode)) return "fifo";
    if (S_ISSOCK(st.st_mode)) return "socket";
    if (S_ISCHR(st.st_mode)) return "device";
    if (S_ISLNK(st.st_mode)) return "link";
    return "other";
}

bool MakeSocket(const std::string& p) {
    int s = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    if (s < 0 || p.size() >= sizeof a.sun_path) return false;
    p.copy(a.sun_path, p.size());
    bool made = bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(s);
    return made;
}

struct RecordCase {
    const char* name;
    std::string file;  // "" for an empty name
    std::function<bool(const std::string&)> make;
    bool takes;
};

TEST_F(GivenFiles, RecordTakesOnlyAFreeNameOrARegularFile) {
    const RecordCase cases[] = {
        {"a regular file", "old.vrec",
         [](const std::string& p) { return static_cast<bool>(std::ofstream(p) << "older"); }, true},
        {"a new name", "new.vrec", [](const std::string&) { return true; }, true},
        {"a name of 250 characters", std::string(245, 'n') + ".vrec",
         [](const std::string&) { return true; }, true},
        {"a device (a copy of /dev/full)", "full",
         [](const std::string& p) { return mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0; },
         false},
        {"a FIFO", "fifo", [](const std::string& p) { return mkfifo(p.c_str(), 0666) == 0; },
         false},
        {"a socket", "sock", MakeSocket, false},
        {"a folder", "folder", [](const std::string& p) { return fs::create_directory(p); }, false},
        {"an empty name", "", [](const std::string&) { return true; }, false},
    };
    for (const RecordCase& c : cases) {
        std::string path = c.file.empty() ? "" : Path(c.file);
        ASSERT_TRUE(c.make(path)) << c.name << ": could not be made here";
        const std::string before = c.file.empty() ? "" : KindOf(path);
        EXPECT_EQ(Run({"--record", path}), c.takes ? ExitNoGraphics : ExitBadStart) << c.name;
        std::string err = Err();
        if (!c.takes) {
            EXPECT_EQ(Lines(err), 1) << c.name << ": " << err;
            EXPECT_EQ(err.rfind("Vorngame: --record", 0), 0u) << c.name << ": " << err;
            if (!c.file.empty()) {
                EXPECT_EQ(KindOf(path), before) << c.name;
            }
            continue;
        }
        std::string error;
        auto recorded = LoadRecording(path, error);
        ASSERT_TRUE(recorded) << c.name << ": " << error;
        EXPECT_EQ(recorded->end.how, EndKind::Halt) << c.name;
        EXPECT_EQ(recorded->end.code, ExitNoGraphics) << c.name;
        fs::remove(path);
    }
    // Nothing left beside them.
    for (const auto& e : fs::directory_iterator(dir_))
        EXPECT_EQ(e.path().filename().string().find("partial"), std::string::npos) << e.path();
}

// What stands where a recording or the config file should be, made in the folder `dir`.
struct OddFile {
    const char* name;
    std::function<void(const std::string&)> make;
};

const OddFile OddFiles[] = {
    {"a FIFO nobody writes", [](const std::string& p) { mkfifo(p.c_str(), 0666); }},
    {"a folder", [](const std::string& p) { fs::create_directory(p); }},
    {"/dev/zero through a symbolic link",
     [](const std::string& p) { fs::create_symlink("/dev/zero", p); }},
    {"a huge file",
     [](const std::string& p) {
         std::ofstream(p).close();
         fs::resize_file(p, 300u << 20);  // sparse: nothing written
     }},
};

TEST_F(GivenFiles, ReplayOfAnythingButARegularFileOfASensibleSizeIsRefusedAtOnce) {
    for (const OddFile& f : OddFiles) {
        std::string path = Path("odd.vrec");
        f.make(path);
        EXPECT_EQ(Run({"--replay", path}), ExitBadStart) << f.name;
        std::string err = Err();
        EXPECT_EQ(Lines(err), 1) << f.name << ": " << err;
        EXPECT_EQ(err.rfind("Vorngame: " + path + ": ", 0), 0u) << f.name << ": " << err;
        fs::remove_all(path);
    }
}

TEST_F(GivenFiles, AConfigFileThatIsNoneIsSaidInOneLineAndTheDefaultsUsed) {
    const std::string config = Path("config/vorngame/vorngame.conf");
    for (const OddFile& f : OddFiles) {
        f.make(config);
        EXPECT_EQ(Run({"--version"}), 0) << f.name;
        std::string err = Err();
        EXPECT_EQ(Lines(err), 1) << f.name << ": " << err;
        EXPECT_EQ(err.rfind("Vorngame: " + config + ": ", 0), 0u) << f.name << ": " << err;
        EXPECT_NE(err.find("the file is ignored"), std::string::npos) << f.name << ": " << err;
        EXPECT_NE(Slurp(Path("out")).find("GPL-2.0-or-later"), std::string::npos) << f.name;
        fs::remove_all(config);
    }
    // Just over the limit.
    std::ofstream(config) << std::string(64 * 1024 + 1, '#');
    EXPECT_EQ(Run({"--version"}), 0);
    EXPECT_NE(Err().find("bigger than 64 KiB; the file is ignored"), std::string::npos) << Err();
}

TEST_F(GivenFiles, HelpOrVersionIntoAFullOrClosedOutputIsNoSuccess) {
    for (std::string option : {"--help", "--version"}) {
        EXPECT_EQ(Run({option}, "/dev/full"), 1) << option;
        EXPECT_EQ(Lines(Err()), 1) << option << ": " << Err();
        Child closed({"/bin/sh", "-c", "exec \"$0\" \"$1\" >&-", VORNGAME_BINARY, option},
                     {"DISPLAY=", "XDG_CONFIG_HOME=/nonexistent"}, "/dev/null", Path("err"));
        EXPECT_EQ(closed.Wait(Promptly), 1) << option << " into a closed output";
    }
}

// A start-up held up by anything (here --help into a pipe nobody reads) still ends at once on
// a stop signal, as the close button would.
TEST_F(GivenFiles, AStartUpHeldUpEndsAtOnceOnAStop) {
    for (int stop : {SIGTERM, SIGINT}) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        int flags = fcntl(fds[1], F_GETFL);
        fcntl(fds[1], F_SETFL, flags | O_NONBLOCK);
        char block[4096] = {};
        while (write(fds[1], block, sizeof block) > 0) {}
        fcntl(fds[1], F_SETFL, flags);
        Child game({VORNGAME_BINARY, "--help"}, {"DISPLAY=", "XDG_CONFIG_HOME=/nonexistent"},
                   "/dev/fd/" + std::to_string(fds[1]), Path("err"));
        EXPECT_FALSE(game.Wait(300ms)) << "the help did not wait for its reader";
        kill(game.Pid(), stop);
        EXPECT_EQ(game.Wait(Promptly), 0) << strsignal(stop);
        close(fds[0]);
        close(fds[1]);
    }
}

}  // namespace
