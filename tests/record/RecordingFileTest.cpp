// SPDX-License-Identifier: GPL-2.0-or-later
// Recordings on disk: a name takes a recording only when it is free or a regular file, whatever
// else is there stays as it was; a file is read only when it is a regular file of a sensible
// size, never waited on; a journal left by a killed process reads as what it kept.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "record/RecordingFile.h"
#include "record/RegularFile.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A folder of this process's own: test runs side by side never share it.
class Scratch {
public:
    explicit Scratch(const std::string& name)
        : dir_(fs::temp_directory_path() / ("vorn-" + name + "-" + std::to_string(getpid()))) {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    ~Scratch() { fs::remove_all(dir_); }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    std::size_t Entries() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), {}));
    }

private:
    fs::path dir_;
};

std::string Slurp(const std::string& path) {
    std::ifstream f(path);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// What a name is, to see that a refusal left it so.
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

struct NameCase {
    const char* name;
    // Makes what stands under the name; false when this system cannot.
    std::function<bool(const Scratch&, const std::string& path)> make;
    std::string file;  // the name within the scratch folder
    bool takes;        // a recording is written there
    const char* says;  // when refused, a part of the one line
};

const std::string LongName = std::string(245, 'n') + ".vrec";  // 250 characters

const NameCase NameCases[] = {
    {"a regular file",
     [](const Scratch&, const std::string& p) {
         std::ofstream(p) << "an older file";
         return true;
     },
     "old.vrec", true, ""},
    {"a new name", [](const Scratch&, const std::string&) { return true; }, "new.vrec", true, ""},
    {"a name of 250 characters", [](const Scratch&, const std::string&) { return true; }, LongName,
     true, ""},
    {"a device (a copy of /dev/full)",
     [](const Scratch&, const std::string& p) {
         return mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0;
     },
     "full", false, "a device; a recording replaces only a regular file"},
    {"a FIFO", [](const Scratch&, const std::string& p) { return mkfifo(p.c_str(), 0666) == 0; },
     "fifo", false, "a FIFO"},
    {"a socket",
     [](const Scratch&, const std::string& p) {
         int s = socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un a{};
         a.sun_family = AF_UNIX;
         if (s < 0 || p.size() >= sizeof a.sun_path) return false;
         p.copy(a.sun_path, p.size());
         bool made = bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
         close(s);
         return made;
     },
     "sock", false, "a socket"},
    {"a folder", [](const Scratch&, const std::string& p) { return fs::create_directory(p); },
     "folder", false, "a folder"},
    {"a symbolic link",
     [](const Scratch& s, const std::string& p) {
         std::ofstream(s.Path("target")) << "kept";
         fs::create_symlink(s.Path("target"), p);
         return true;
     },
     "link", false, "a symbolic link"},
};

TEST(RecordingFile, OnlyAFreeNameOrARegularFileTakesARecording) {
    for (const NameCase& c : NameCases) {
        Scratch dir("names");
        std::string path = dir.Path(c.file);
        if (!c.make(dir, path)) {
            ADD_FAILURE() << c.name << ": could not be made here";
            continue;
        }
        const std::string before = KindOf(path);
        const std::size_t entries = dir.Entries();
        std::string error;
        auto journal = RecordingJournal::Create(path, error);
        if (!c.takes) {
            EXPECT_FALSE(journal) << c.name;
            EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
            EXPECT_EQ(error.find('\n'), std::string::npos) << c.name;
            EXPECT_EQ(KindOf(path), before) << c.name;
            EXPECT_EQ(dir.Entries(), entries) << c.name << ": something left beside it";
            continue;
        }
        ASSERT_TRUE(journal) << c.name << ": " << error;
        Recording r;
        r.program = "1.0.0";
        r.end = {EndKind::Halt, 0, 5000, 1, 2, 3};
        ASSERT_TRUE(journal->Begin(FormatRecording(r))) << journal->Failure();
        ASSERT_TRUE(journal->Finish()) << journal->Failure();
        journal.reset();
        auto back = LoadRecording(path, error);
        ASSERT_TRUE(back) << c.name << ": " << error;
        EXPECT_EQ(back->end, r.end) << c.name;
        EXPECT_EQ(dir.Entries(), c.file == "new.vrec" || c.file == LongName ? 1u : entries)
            << c.name << ": a temporary left beside it";
    }
    std::string error;
    EXPECT_FALSE(RecordingJournal::Create("", error));
    EXPECT_NE(error.find("empty name"), std::string::npos) << error;
}

// No room for a recording's likely size: found before the game starts, in one line, and nothing
// is left behind. (A limit on the file's size stands in for a full disk.)
TEST(RecordingFile, NoRoomForARecordingIsFoundAtTheStart) {
    Scratch dir("room");
    struct sigaction ignore {
    }, before{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &before);
    rlimit was{};
    getrlimit(RLIMIT_FSIZE, &was);
    rlimit small = was;
    small.rlim_cur = 64 * 1024;
    setrlimit(RLIMIT_FSIZE, &small);
    std::string error;
    auto journal = RecordingJournal::Create(dir.Path("game.vrec"), error);
    setrlimit(RLIMIT_FSIZE, &was);
    sigaction(SIGXFSZ, &before, nullptr);
    EXPECT_FALSE(journal);
    EXPECT_NE(error.find("no room for a recording"), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_EQ(dir.Entries(), 0u);
}

// Killed while the game goes on: what was written reads as a recording that stops at its last
// mark, under the name given.
TEST(RecordingFile, AJournalNeverFinishedReadsAsCutAtItsLastMark) {
    Scratch dir("journal");
    std::string path = dir.Path("game.vrec");
    std::string error;
    auto journal = RecordingJournal::Create(path, error);
    ASSERT_TRUE(journal) << error;
    Recording r;
    r.program = "1.0.0";
    RecordingText text;
    std::ofstream(path) << "an earlier recording";
    ASSERT_TRUE(journal->Begin(text.Header(r)));
    EXPECT_EQ(Slurp(path), "an earlier recording") << "replaced before the game had anything";
    KeyLine tap{.first = 1'000'000, .byte = {0x39, 0}, .count = 1};
    JournalMark mark{1, 5'000'000, 0xabc, 0xdef};
    ASSERT_TRUE(journal->Append(text.Block({tap}, mark), mark.time));
    // Flushed by the journal's own thread, which then gives it the name.
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (Slurp(path).rfind("vorngame-recording ", 0) != 0 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(Slurp(path).rfind("vorngame-recording ", 0), 0u) << "the name not taken";
    KeyLine release{.first = 4'100'000, .byte = {0xB9, 0}, .count = 1};
    ASSERT_TRUE(journal->Append(
        text.End({release}, {EndKind::Host, 0, 9'000'000, 1, 2, 3}).substr(0, 7), mark.time));
    journal.reset();  // as a killed process leaves it
    auto back = LoadRecording(path, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->end, CutEnd(mark));
    EXPECT_EQ(back->keys.size(), 1u);
}

// The folder taken away while the game goes on (the file named already): the end says that
// nothing was kept, rather than writing into a file that is gone.
TEST(RecordingFile, ANameTakenAwayDuringPlayIsAFailure) {
    Scratch dir("gone");
    fs::create_directories(dir.Path("games"));
    std::string path = dir.Path("games/game.vrec");
    std::string error;
    auto journal = RecordingJournal::Create(path, error);
    ASSERT_TRUE(journal) << error;
    Recording r;
    r.program = "1.0.0";
    RecordingText text;
    ASSERT_TRUE(journal->Begin(text.Header(r)));
    ASSERT_TRUE(journal->Append(text.Block({}, {0, 5'000'000, 1, 2}), 5'000'000));
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!fs::exists(path) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(fs::exists(path)) << "never named";
    fs::remove_all(dir.Path("games"));
    EXPECT_FALSE(journal->Finish(text.End({}, {EndKind::Host, 0, 6'000'000, 1, 2, 3})));
    EXPECT_FALSE(journal->Named());
    EXPECT_NE(journal->Failure().find("taken away"), std::string::npos) << journal->Failure();
}

struct ReadCase {
    const char* name;
    std::function<std::string(const Scratch&)> make;  // the path to read
    const char* says;
};

const ReadCase ReadCases[] = {
    {"a FIFO nobody writes",
     [](const Scratch& s) {
         mkfifo(s.Path("fifo").c_str(), 0666);
         return s.Path("fifo");
     },
     "a FIFO, not a regular file"},
    {"a folder",
     [](const Scratch& s) {
         fs::create_directory(s.Path("folder"));
         return s.Path("folder");
     },
     "a folder, not a regular file"},
    {"/dev/zero through a symbolic link",
     [](const Scratch& s) {
         fs::create_symlink("/dev/zero", s.Path("zero"));
         return s.Path("zero");
     },
     "a device, not a regular file"},
    {"a huge file",
     [](const Scratch& s) {
         std::ofstream(s.Path("huge")).close();
         fs::resize_file(s.Path("huge"), 300u << 20);  // sparse: nothing to write
         return s.Path("huge");
     },
     "bigger than 64 KiB"},
};

TEST(RegularFile, OnlyARegularFileOfASensibleSizeIsReadAndNothingWaits) {
    for (const ReadCase& c : ReadCases) {
        Scratch dir("reads");
        std::string path = c.make(dir);
        auto start = std::chrono::steady_clock::now();
        FileText f = ReadRegularFile(path, 64 * 1024);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 1s) << c.name;
        EXPECT_EQ(f.outcome, FileText::Outcome::Refused) << c.name;
        EXPECT_EQ(f.why, c.says) << c.name;
        EXPECT_TRUE(f.text.empty()) << c.name;
    }
    Scratch dir("reads");
    std::ofstream(dir.Path("small")) << "scale = 2\n";
    FileText small = ReadRegularFile(dir.Path("small"), 64 * 1024);
    EXPECT_EQ(small.outcome, FileText::Outcome::Read);
    EXPECT_EQ(small.text, "scale = 2\n");
    EXPECT_EQ(ReadRegularFile(dir.Path("none"), 64 * 1024).outcome, FileText::Outcome::Missing);
}

}  // namespace
