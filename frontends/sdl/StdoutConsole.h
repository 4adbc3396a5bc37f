// SPDX-License-Identifier: GPL-2.0-or-later
// The run time's console text on the host: standard output, through a writer that never waits
// for its reader.
#pragma once
#include "pc/Console.h"
#include "frontends/sdl/OutputWriter.h"

namespace host {

class StdoutConsole final : public ConsoleOut {
public:
    explicit StdoutConsole(OutputWriter& writer) : writer_(writer) {}
    // Always succeeds: text that cannot be written is dropped by the writer, and the game goes on.
    int Write(std::string_view text) override {
        writer_.Write(OutputWriter::Out, text);
        return 0;
    }

private:
    OutputWriter& writer_;
};

}  // namespace host
