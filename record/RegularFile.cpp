// SPDX-License-Identifier: GPL-2.0-or-later
#include "record/RegularFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include <sys/stat.h>
#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// Reads a whole regular file into memory, up to a limit, or says in a phrase why not. One variant
// opens the file and then asks the open descriptor what it is; the Windows one asks about the name
// first and opens it afterwards. Both set the outcome to Read only once the end of the file is
// reached, and give no text with any other outcome.
constexpr std::size_t ReadChunk = 1 << 16;

// Empty means a regular file; callers test for that.
std::string Kind(unsigned mode) {
    if (S_ISDIR(mode)) return "a folder";
#if !defined(_WIN32)
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISLNK(mode)) return "a symbolic link";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
#endif
    return S_ISREG(mode) ? "" : "not a regular file";
}

std::string TooBig(std::size_t limit) {
    // Whole KiB below 1 MiB, else MiB: 65536 gives "64 KiB", 4194304 gives "4 MiB".
    return limit % 1024 == 0 && limit < (1u << 20)
               ? "bigger than " + std::to_string(limit / 1024) + " KiB"
               : "bigger than " + std::to_string(limit >> 20) + " MiB";
}

}  // namespace

#if !defined(_WIN32)
std::string NotRegularKind(const std::string& path, bool& exists) {
    // lstat looks at the name itself, so a symbolic link is reported as one even when its target
    // is gone. A failed call also returns "", so `exists` must be looked at too.
    struct stat st {};
    exists = lstat(path.c_str(), &st) == 0;
    return exists ? Kind(st.st_mode) : "";
}

FileText ReadRegularFile(const std::string& path, std::size_t limit) {
    FileText f;
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // Only a name that is not there counts as Missing; a file without read permission, for
        // one, is Refused.
        f.outcome = errno == ENOENT ? FileText::Outcome::Missing : FileText::Outcome::Refused;
        f.why = std::string("cannot be read: ") + std::strerror(errno);
        return f;
    }
    f.outcome = FileText::Outcome::Refused;
    struct stat st {};
    // Asking the descriptor, not the name, makes sure that what is checked is what is read, even
    // if the name changes hands meanwhile. open has followed any symbolic link by now, so a link
    // to a regular file is read.
    if (fstat(fd, &st) != 0) {
        f.why = std::string("cannot be read: ") + std::strerror(errno);
    } else if (std::string kind = Kind(st.st_mode); !kind.empty()) {
        f.why = kind + ", not a regular file";
    } else if (static_cast<unsigned long long>(st.st_size) > limit) {
        f.why = TooBig(limit);
    } else {
        f.text.reserve(static_cast<std::size_t>(st.st_size));
        char chunk[ReadChunk];
        for (;;) {
            ssize_t n = read(fd, chunk, sizeof chunk);
            // A signal interrupted the read before any byte came; it is simply tried again.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                f.why = std::string("cannot be read: ") + std::strerror(errno);
                break;
            }
            if (n == 0) {
                f.outcome = FileText::Outcome::Read;
                break;
            }
            if (f.text.size() + static_cast<std::size_t>(n) > limit) {  // it grew meanwhile
                f.why = TooBig(limit);
                break;
            }
            f.text.append(chunk, static_cast<std::size_t>(n));
        }
    }
    // Every branch above ends here, so the descriptor is closed once whatever happened.
    close(fd);
    if (f.outcome != FileText::Outcome::Read) f.text = {};
    return f;
}
#else
std::string NotRegularKind(const std::string& path, bool& exists) {
    struct _stat64 st {};
    exists = _stat64(path.c_str(), &st) == 0;
    return exists ? Kind(st.st_mode) : "";
}

FileText ReadRegularFile(const std::string& path, std::size_t limit) {
    FileText f;
    bool exists = false;
    std::string kind = NotRegularKind(path, exists);
    if (!exists) {
        f.why = "cannot be read: no such file";
        return f;
    }
    f.outcome = FileText::Outcome::Refused;
    if (!kind.empty()) {
        f.why = kind + ", not a regular file";
        return f;
    }
    std::ifstream in(path, std::ios::binary);
    char chunk[ReadChunk];
    // The last, partly filled chunk makes read fail but still counts in gcount: 70000 bytes come
    // as 65536 and 4464, and the next round gets 0 and ends the loop.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        if (f.text.size() + static_cast<std::size_t>(in.gcount()) > limit) {
            f.why = TooBig(limit);
            f.text = {};
            return f;
        }
        f.text.append(chunk, static_cast<std::size_t>(in.gcount()));
    }
    // The loop also ends on an error, or at once if the file did not open; only a true end of file
    // sets eof.
    if (!in.eof()) {
        f.why = "cannot be read";
        f.text = {};
        return f;
    }
    f.outcome = FileText::Outcome::Read;
    return f;
}
#endif
