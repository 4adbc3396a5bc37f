// SPDX-License-Identifier: GPL-2.0-or-later
#include "launcher/PosixShell.h"

#include <spawn.h>
#include <sys/types.h>
#include <csignal>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

extern char** environ;

namespace {

// The Windows shell's answers, so callers read one set of codes.
constexpr std::intptr_t Started = 42;
constexpr std::intptr_t FileNotFound = 2;
constexpr std::intptr_t AccessDenied = 5;
constexpr std::intptr_t OutOfResources = 0;

std::intptr_t ShellCode(int error) {
    switch (error) {
        case 0:
            return Started;
        case ENOENT:
        case ENOTDIR:
            return FileNotFound;
        case ENOMEM:
        case EAGAIN:
            return OutOfResources;
        default:
            return AccessDenied;
    }
}

// A bare name is looked for beside this program first, as the Windows shell finds a program in
// the folder of the one that starts it; then in the current folder. Never on PATH.
std::string Beside(const char* file) {
    if (std::strchr(file, '/') != nullptr) return file;
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        std::filesystem::path there = self.parent_path() / file;
        // Only a program: a folder of that name is no reason to pass over the current folder.
        if (std::filesystem::is_regular_file(there, ec) && access(there.c_str(), X_OK) == 0)
            return there.string();
    }
    return file;
}

}  // namespace

std::intptr_t PosixShell::Execute(void* owner, const char* verb, const char* file,
                                  const char* parameters, const char* directory, int showCommand) {
    (void)owner;
    (void)verb;
    (void)showCommand;
    if (file == nullptr) return FileNotFound;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&actions) != 0) return OutOfResources;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return OutOfResources;
    }

    // Its own session, so the game outlives us and our terminal's signals;
    // a clean signal mask, whatever ours was.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK);
    if (directory != nullptr) posix_spawn_file_actions_addchdir_np(&actions, directory);

    std::string path = Beside(file);
    char* argv[] = {const_cast<char*>(file), const_cast<char*>(parameters), nullptr};
    pid_t child = 0;
    // posix_spawn, not posix_spawnp: a bare name not found beside us is taken from the
    // (child's) current directory, never from PATH.
    int error = posix_spawn(&child, path.c_str(), &actions, &attributes, argv, environ);

    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return ShellCode(error);
}
