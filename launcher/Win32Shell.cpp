// SPDX-License-Identifier: GPL-2.0-or-later
#include "launcher/Win32Shell.h"

#include <windows.h>
#include <shellapi.h>

#include <string>

static_assert(Shell::ShowNormal == SW_SHOWNORMAL);

namespace {

constexpr std::intptr_t FileNotFound = ERROR_FILE_NOT_FOUND;  // as the shell answers

// The shell looks a bare relative name up on its own paths (PATH, the starting program's folder,
// App Paths) and opens folders too: the file is named by its full path in the current folder
// (or `directory`), and only a file is opened.
std::string InFolder(const char* file, const char* directory) {
    char full[MAX_PATH];
    std::string folder;
    if (directory) {
        folder = directory;
    } else {
        DWORD n = GetCurrentDirectoryA(MAX_PATH, full);
        if (n == 0 || n >= MAX_PATH) return {};
        folder = full;
    }
    bool absolute = file[0] == '\\' || file[0] == '/' || (file[0] != '\0' && file[1] == ':');
    std::string joined = absolute ? std::string(file) : folder + "\\" + file;
    DWORD n = GetFullPathNameA(joined.c_str(), MAX_PATH, full, nullptr);
    if (n == 0 || n >= MAX_PATH) return {};
    DWORD attributes = GetFileAttributesA(full);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return {};
    return full;
}

}  // namespace

std::intptr_t Win32Shell::Execute(void* owner, const char* verb, const char* file,
                                  const char* parameters, const char* directory, int showCommand) {
    if (!file) return FileNotFound;
    std::string path = InFolder(file, directory);
    if (path.empty()) return FileNotFound;
    HINSTANCE result = ShellExecuteA(static_cast<HWND>(owner), verb, path.c_str(), parameters,
                                     directory, showCommand);
    return reinterpret_cast<std::intptr_t>(result);
}
