// SPDX-License-Identifier: GPL-2.0-or-later
// The launcher's program block over fake layers: what it asks of the shell
// and of the window system, and in which order.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "launcher/Unit1.h"
#include "launcher/Vornakel32.h"

namespace {

// Runs the launcher's program block once for each shell result and checks what it asked of two
// fake layers. FakeShell and FakeWindows write to one shared Journal, so a single event list shows
// the order across both layers, while the arguments are kept apart for checks of their own. The
// fakes hold the journal by reference, so it must be declared before them and outlive them.
struct ShellCall {
    void* owner;
    const char* verb;
    std::string file;
    const char* parameters;
    const char* directory;
    int showCommand;
};

// formVisibleAtShellCall starts as true, the failing value, so a run that never reaches the shell
// cannot pass that check.
struct Journal {
    std::vector<std::string> events;
    std::vector<ShellCall> shellCalls;
    std::vector<Forms::WindowSettings> shown;
    bool formVisibleAtShellCall = true;
};

class FakeShell : public Shell::Layer {
public:
    FakeShell(Journal& journal, std::intptr_t result) : journal_(journal), result_(result) {}
    std::intptr_t Execute(void* owner, const char* verb, const char* file, const char* parameters,
                          const char* directory, int showCommand) override {
        journal_.events.push_back("shell");
        // A std::string cannot be made from a null pointer, so a null file is recorded as text.
        // The other pointers are kept as they came, and the test compares them with null.
        journal_.shellCalls.push_back(
            {owner, verb, file ? file : "(null)", parameters, directory, showCommand});
        // Taken during the call, because the form may be shown or gone by the time the test looks.
        // No form yet counts as not visible.
        journal_.formVisibleAtShellCall = Form1 != nullptr && Form1->Visible;
        return result_;
    }

private:
    Journal& journal_;
    std::intptr_t result_;
};

// Its loop ends only on a posted quit request, as a real one would; a loop
// started without one is recorded instead of hanging the test.
class FakeWindows : public Forms::WindowLayer {
public:
    explicit FakeWindows(Journal& journal) : journal_(journal) {}
    void PostQuit() override {
        journal_.events.push_back("quit");
        quitPending_ = true;
    }
    void ShowMainWindow(const Forms::WindowSettings& settings) override {
        journal_.events.push_back("show");
        journal_.shown.push_back(settings);
    }
    void RunMessageLoop() override {
        journal_.events.push_back(quitPending_ ? "loop ended" : "loop would never end");
        // One request ends one loop; a second loop would need its own.
        quitPending_ = false;
    }

private:
    Journal& journal_;
    bool quitPending_ = false;
};

struct ShellOutcome {
    const char* name;
    std::intptr_t result;
};

void PrintTo(const ShellOutcome& outcome, std::ostream* os) { *os << outcome.name; }

class ProgramBlock : public testing::TestWithParam<ShellOutcome> {};

TEST_P(ProgramBlock, StartsTheGameThenQuitsThenShowsTheFormAndEndsWithZero) {
    Journal journal;
    FakeShell shell(journal, GetParam().result);
    FakeWindows windows(journal);

    // Both globals checked at the end are read after this returns, when the application should
    // have been taken down.
    int exitCode = Vornakel32(windows, shell);

    EXPECT_EQ(exitCode, 0);
    // The same list is expected for all results, the error codes included. The quit is posted
    // before the form shows and takes effect only in the loop, so the form still appears.
    EXPECT_EQ(journal.events, (std::vector<std::string>{"shell", "quit", "show", "loop ended"}));

    ASSERT_EQ(journal.shellCalls.size(), 1u);
    const ShellCall& call = journal.shellCalls[0];
    // A null verb asks the shell for the file's default action.
    EXPECT_EQ(call.owner, nullptr);
    EXPECT_EQ(call.verb, nullptr);
    EXPECT_EQ(call.file, GameFile);
    EXPECT_EQ(call.file.find_first_of("/\\"), std::string::npos) << "no directory part";
    EXPECT_EQ(call.parameters, nullptr);
    EXPECT_EQ(call.directory, nullptr);
    EXPECT_EQ(call.showCommand, 1);  // SW_SHOWNORMAL
    EXPECT_FALSE(journal.formVisibleAtShellCall) << "the form shows only when the application runs";

    ASSERT_EQ(journal.shown.size(), 1u);
    const Forms::WindowSettings& window = journal.shown[0];
    EXPECT_EQ(window.Left, 323);
    EXPECT_EQ(window.Top, 240);
    EXPECT_EQ(window.Width, 112);
    EXPECT_EQ(window.Height, 27);
    EXPECT_EQ(window.Caption, "Form1");
    EXPECT_EQ(window.Color, Forms::clBtnFace);

    EXPECT_EQ(Form1, nullptr) << "the form goes with the application";
    EXPECT_EQ(Forms::Application, nullptr);
}

// Above 32 the shell started the file; the rest are its error codes.
const ShellOutcome Outcomes[] = {
    {"Started", 42},
    {"FileNotFound", 2},
    {"AccessDenied", 5},
    {"OutOfResources", 0},
};

INSTANTIATE_TEST_SUITE_P(Launcher, ProgramBlock, testing::ValuesIn(Outcomes),
                         [](const testing::TestParamInfo<ShellOutcome>& info) {
                             // The name becomes part of the test's name, where GoogleTest takes
                             // only letters, digits and underscores.
                             return std::string(info.param.name);
                         });

}  // namespace
