// SPDX-License-Identifier: GPL-2.0-or-later
#include "launcher/TestProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

// Runs a program in a forked child and reports its exit code, output and elapsed time, with the
// file, PATH and waiting helpers that tests use around it. Run prepares the environment and
// arguments, forks, then polls until the child ends or the deadline passes. Both output streams go
// to files in a TempDir, which are read back before that folder is removed on return. Time limits
// use a steady clock, so setting the system time does not move them.
extern char** environ;

namespace testprocess {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

TempDir::TempDir(const std::string& prefix) {
    std::string pattern = (fs::temp_directory_path() / (prefix + "XXXXXX")).string();
    // mkdtemp replaces the six X's in place, so the pattern must be a writable string and is
    // stored only after the call.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload reports a failed removal instead of throwing from a destructor.
    fs::remove_all(path_, ignored);
}

std::optional<fs::path> FindOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return std::nullopt;
    std::stringstream dirs(path);
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (dir.empty()) continue;
        fs::path candidate = fs::path(dir) / name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    auto deadline = Clock::now() + timeout;
    for (;;) {
        // The condition comes before the deadline check, so it is tested at least once even with a
        // zero timeout.
        if (condition()) return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void WriteFile(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

Result Run(const Options& options) {
    Result result;
    TempDir output("launcher-output-");
    fs::path outFile = output.path() / "stdout", errFile = output.path() / "stderr";

    // Built before the fork, so the child only calls what is safe there.
    std::set<std::string> drop(options.unset.begin(), options.unset.end());
    // Names about to be set are dropped from the inherited entries too, so an old PATH cannot
    // stand beside the new one.
    for (const auto& [name, value] : options.set) drop.insert(name);
    std::vector<std::string> envText;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string entry = *e;
        if (!drop.count(entry.substr(0, entry.find('=')))) envText.push_back(entry);
    }
    for (const auto& [name, value] : options.set) envText.push_back(name + "=" + value);
    std::vector<char*> envp, argv;
    // These pointers refer into the strings of envText, which must not change or grow from here
    // until execve.
    for (auto& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argText = options.argv;
    for (auto& a : argText) argv.push_back(a.data());
    argv.push_back(nullptr);

    auto start = Clock::now();
    pid_t child = fork();
    if (child < 0) return result;
    if (child == 0) {
        setpgid(0, 0);  // so a time-out can end it with whatever it started in its group
        int in = open("/dev/null", O_RDONLY);
        int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0) _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        if (chdir(options.directory.c_str()) != 0) _exit(126);
        execve(argv[0], argv.data(), envp.data());
        // Reached only when execve fails: a missing program therefore shows as started with exit
        // code 127, while a failed setup step gives 126.
        _exit(127);
    }
    result.started = true;

    int status = 0;
    auto deadline = start + options.timeout;
    for (;;) {
        pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) break;
        if (Clock::now() >= deadline) {
            // The negative id signals the child's whole process group; a descendant that moved to
            // another group or session is not reached.
            kill(-child, SIGKILL);
            waitpid(child, &status, 0);
            result.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    result.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    // A child ended by a signal has no exit code, so the result keeps -1.
    if (!result.timedOut && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    result.out = ReadFile(outFile);
    result.err = ReadFile(errFile);
    return result;
}

}  // namespace testprocess
