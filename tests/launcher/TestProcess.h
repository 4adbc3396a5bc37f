// SPDX-License-Identifier: GPL-2.0-or-later
// Running a program for a test: its own folder, a changed environment,
// output caught in files, and a time limit.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testprocess {

struct Options {
    std::vector<std::string> argv;  // argv[0] is a path; PATH is not searched
    std::filesystem::path directory;
    std::vector<std::pair<std::string, std::string>> set;
    std::vector<std::string> unset;
    std::chrono::milliseconds timeout{20000};
};

struct Result {
    bool started = false;
    bool timedOut = false;  // killed at the time limit
    int exitCode = -1;      // -1 unless it exited normally
    std::chrono::milliseconds elapsed{0};
    std::string out, err;
};

Result Run(const Options& options);

// A folder under the system's temporary folder, removed with its contents.
class TempDir {
public:
    explicit TempDir(const std::string& prefix);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

std::optional<std::filesystem::path> FindOnPath(const std::string& name);

// Polls until the condition holds or the time is up; says which.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

void WriteFile(const std::filesystem::path& file, const std::string& text);
std::string ReadFile(const std::filesystem::path& file);

}  // namespace testprocess
