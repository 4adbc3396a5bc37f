// SPDX-License-Identifier: GPL-2.0-or-later
// The host's text when its standard output is not read, is read no more, or is a file: what is
// said on standard error, once, and what reaches the file before the program ends. Each case runs
// in a child process of its own, whose standard output it sets up.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "frontends/sdl/OutputWriter.h"

using namespace std::chrono_literals;

namespace {

// Standard output a pipe whose buffer is already full: nothing more can be written to it.
void OutputToAFullPipe() {
    int fds[2];
    if (pipe(fds) != 0) _exit(10);
    fcntl(fds[1], F_SETFL, O_NONBLOCK);
    char block[4096] = {};
    while (write(fds[1], block, sizeof block) > 0) {}
    fcntl(fds[1], F_SETFL, 0);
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
            std::FILE* file = std::tmpfile();
            if (!file) _exit(10);
            dup2(fileno(file), STDOUT_FILENO);
            {
                host::OutputWriter writer;
                const std::string line(499, 'x');
                for (int i = 0; i < 100; ++i) writer.Write(host::OutputWriter::Out, line + "\n");
            }
            // Ended at once, as the program's end does: nothing written later counts.
            _exit(static_cast<int>(lseek(fileno(file), 0, SEEK_END) / 1000));
        },
        ::testing::ExitedWithCode(50), ::testing::Eq(""));
}

}  // namespace
