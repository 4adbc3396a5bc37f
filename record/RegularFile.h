// SPDX-License-Identifier: GPL-2.0-or-later
// Reading a file the program was pointed at (a recording, the config file), only when it is a
// regular file and not bigger than the reader can use: opened without waiting, so that a FIFO
// nobody writes or a device never holds the program up, and read no further than the limit.
#pragma once
#include <cstddef>
#include <string>

struct FileText {
    enum class Outcome { Read, Missing, Refused };
    Outcome outcome = Outcome::Missing;
    std::string text;  // when Read
    std::string why;   // when not: one phrase, without the name
};

FileText ReadRegularFile(const std::string& path, std::size_t limit);

// What kind of thing a name is when it is no regular file ("a folder", "a FIFO"...), or "".
std::string NotRegularKind(const std::string& path, bool& exists);
