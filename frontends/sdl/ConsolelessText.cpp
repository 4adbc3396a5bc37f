// SPDX-License-Identifier: GPL-2.0-or-later
#include "frontends/sdl/ConsolelessText.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#endif

namespace host {

#if defined(_WIN32)
namespace {

constexpr wchar_t LogName[] = L"Vorngame.log";
std::wstring logPath;

bool Missing(DWORD stream) {
    HANDLE h = GetStdHandle(stream);
    return h == nullptr || h == INVALID_HANDLE_VALUE;
}

std::wstring ProgramFolder() {
    std::wstring path(MAX_PATH, L'\0');
    DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0 || n >= path.size()) return {};
    path.resize(n);
    return path.substr(0, path.find_last_of(L"\\/") + 1);
}

std::wstring TempFolder() {
    std::wstring path(MAX_PATH + 1, L'\0');
    DWORD n = GetTempPathW(static_cast<DWORD>(path.size()), path.data());
    if (n == 0 || n >= path.size()) return {};
    path.resize(n);
    return path;
}

void RemoveIfEmpty() {
    std::fflush(stdout);
    std::fflush(stderr);
    if (_filelengthi64(STDERR_FILENO) != 0) return;
    std::fclose(stdout);  // closes descriptors 1 and 2 with them
    std::fclose(stderr);
    _wunlink(logPath.c_str());
}

// A C stream whose descriptor was missing at start-up stays detached even once the descriptor is
// there (freopen refuses it too under wine), so it takes over a fresh stream on the descriptor.
void Reattach(std::FILE* stream, int descriptor, int buffering) {
    if (_fileno(stream) >= 0) return;
    if (std::FILE* fresh = _fdopen(descriptor, "a")) {
        *stream = *fresh;
        std::setvbuf(stream, nullptr, buffering, BUFSIZ);
    }
}

}  // namespace

void KeepTextWithoutConsole() {
    const bool out = Missing(STD_OUTPUT_HANDLE), err = Missing(STD_ERROR_HANDLE);
    if (!out && !err) return;
    for (const std::wstring& folder : {ProgramFolder(), TempFolder()}) {
        if (folder.empty()) continue;
        std::wstring path = folder + LogName;
        // Appending, so that the two streams' lines keep their order in the one file.
        int fd = _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_APPEND | _O_BINARY,
                        _S_IREAD | _S_IWRITE);
        if (fd < 0) continue;
        logPath = path;
        if (out) {
            _dup2(fd, STDOUT_FILENO);
            Reattach(stdout, STDOUT_FILENO, _IOFBF);
        }
        if (err) {
            _dup2(fd, STDERR_FILENO);
            Reattach(stderr, STDERR_FILENO, _IONBF);
        }
        if (fd != STDOUT_FILENO && fd != STDERR_FILENO) _close(fd);
        if (out && err) std::atexit(RemoveIfEmpty);
        return;
    }
}
#else
// A POSIX program always has its streams: a terminal, a file, or what its parent gave it.
void KeepTextWithoutConsole() {}
#endif

}  // namespace host
