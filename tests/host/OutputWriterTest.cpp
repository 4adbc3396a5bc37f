// SPDX-License-Identifier: GPL-2.0-or-later
// The host's text when its standard output is not read, is read no more, or is a file: what is
// said on standard error, once, and what reaches the file before the program ends. Each case runs
// in a child process of its own, whose standard output it sets up.
#include <dirent.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "frontends/sdl/OutputWriter.h"

using namespace std::chrono_literals;

namespace {

// Standard output a pipe nobody reads, whose buffer is already full but for `room` bytes.
void OutputToAFullPipe(std::size_t room = 0) {
    int fds[2];
    if (pipe(fds) != 0) _exit(10);
    fcntl(fds[1], F_SETFL, O_NONBLOCK);
    char block[4096] = {};
    while (write(fds[1], block, sizeof block) > 0) {}
    fcntl(fds[1], F_SETFL, 0);
    if (room > 0 && read(fds[0], block, room) != static_cast<ssize_t>(room)) _exit(10);
    dup2(fds[1], STDOUT_FILENO);
}

// Standard output a pipe whose reader has gone away.
void OutputToAPipeWithoutReader() {
    int fds[2];
    if (pipe(fds) != 0) _exit(10);
    close(fds[0]);
    dup2(fds[1], STDOUT_FILENO);
    signal(SIGPIPE, SIG_IGN);  // as the game has it
}

// Standard output a new file; returns its descriptor.
int OutputToAFile() {
    std::FILE* file = std::tmpfile();
    if (!file) _exit(10);
    dup2(fileno(file), STDOUT_FILENO);
    return fileno(file);
}

constexpr int BusyThreads = 4;

// The thread of this process that is not the calling one (the writer's).
pid_t TheOtherThread() {
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) _exit(11);
    pid_t other = 0;
    while (dirent* e = readdir(tasks))
        if (const pid_t tid = std::atoi(e->d_name); tid > 0 && tid != gettid()) other = tid;
    closedir(tasks);
    return other;
}

class OutputWriterChild : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(OutputWriterChild, UnreadOutputIsDroppedAndItsWholeCountSaidAtTheEnd) {
    EXPECT_EXIT(
        {
            OutputToAFullPipe();
            {
                host::OutputWriter writer;
                const std::string line(999, 'x');
                for (int i = 0; i < 100; ++i) writer.Write(host::OutputWriter::Out, line + "\n");
            }
            _exit(0);
        },
        ::testing::ExitedWithCode(0),
        ::testing::Eq("Vorngame: standard output was not read; 100000 bytes of it were not "
                      "written\n"));
}

// Text more than the room left: what fits is written, and the end does not wait for the rest.
TEST_F(OutputWriterChild, UnreadOutputWithALittleRoomStillEndsPromptly) {
    EXPECT_EXIT(
        {
            OutputToAFullPipe(4096);
            const auto start = std::chrono::steady_clock::now();
            {
                host::OutputWriter writer;
                const std::string line(999, 'x');
                for (int i = 0; i < 100; ++i) writer.Write(host::OutputWriter::Out, line + "\n");
            }
            // Well above the end's wait for a stream that takes nothing, well below a second.
            _exit(std::chrono::steady_clock::now() - start < 800ms ? 0 : 20);
        },
        ::testing::ExitedWithCode(0),
        ::testing::ContainsRegex("^Vorngame: standard output was not read; 9[0-9]{4} bytes of "
                                 "it were not written\n$"));
}

TEST_F(OutputWriterChild, OutputWhoseReaderWentAwayIsSaidOnceAndNothingMore) {
    EXPECT_EXIT(
        {
            OutputToAPipeWithoutReader();
            {
                host::OutputWriter writer;
                // Lines before the writer finds the reader gone and after it did.
                for (int i = 0; i < 100; ++i) {
                    writer.Write(host::OutputWriter::Out, "Vorngame: a line\n");
                    std::this_thread::sleep_for(2ms);
                }
            }
            _exit(0);
        },
        ::testing::ExitedWithCode(0),
        ::testing::Eq("Vorngame: cannot write to standard output: Broken pipe; its text is "
                      "dropped from now on\n"));
}

TEST_F(OutputWriterChild, TheLastLinesReachAFileBeforeTheProgramEnds) {
    EXPECT_EXIT(
        {
            const int file = OutputToAFile();
            {
                host::OutputWriter writer;
                const std::string line(499, 'x');
                for (int i = 0; i < 100; ++i) writer.Write(host::OutputWriter::Out, line + "\n");
            }
            // Ended at once, as the program's end does: nothing written later counts.
            _exit(static_cast<int>(lseek(file, 0, SEEK_END) / 1000));
        },
        ::testing::ExitedWithCode(50), ::testing::Eq(""));
}

// A busy machine: the writer does not run for a while after the program's end began.
TEST_F(OutputWriterChild, TheLastLinesReachAFileWhenTheWriterIsSlowToRun) {
    EXPECT_EXIT(
        {
            const int file = OutputToAFile();
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(sched_getcpu(), &one);
            if (sched_setaffinity(0, sizeof one, &one) != 0) _exit(12);
            const std::string line(499, 'x');
            {
                host::OutputWriter writer;
                writer.Write(host::OutputWriter::Out, line + "\n");
                // The writer runs only when nothing else on its processor wants to, and
                // other work does for 300 ms.
                sched_param none{};
                if (sched_setscheduler(TheOtherThread(), SCHED_IDLE, &none) != 0) _exit(13);
                for (int i = 0; i < BusyThreads; ++i)
                    std::thread([] {
                        const auto end = std::chrono::steady_clock::now() + 300ms;
                        while (std::chrono::steady_clock::now() < end) {}
                    }).detach();
                for (int i = 1; i < 100; ++i) writer.Write(host::OutputWriter::Out, line + "\n");
            }
            _exit(static_cast<int>(lseek(file, 0, SEEK_END) / 1000));
        },
        ::testing::ExitedWithCode(50), ::testing::Eq(""));
}

}  // namespace
