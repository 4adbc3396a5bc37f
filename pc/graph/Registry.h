// SPDX-License-Identifier: GPL-2.0-or-later
// The drivers and fonts that the program has registered from its linked blocks.
#pragma once
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dos/Types.h"
#include "pc/graph/DriverTable.h"
#include "pc/graph/Fonts.h"
#include "dos/GraphConstants.h"

namespace graph {

class Registry {
public:
    // The number of the first adapter the driver serves, or grInvalidDriver.
    Integer AddDriver(const void* block);
    // The font's number, or grInvalidFont.
    Integer AddFont(const void* block);

    // The modes of the registered driver with that block name, or nullptr.
    const std::vector<ModeInfo>* Driver(const std::string& blockName) const;
    // The registered stroked font with that number, or nullptr.
    const StrokeFont* Font(Word number) const;

private:
    std::map<std::string, std::vector<ModeInfo>> drivers_;
    std::array<std::unique_ptr<StrokeFont>, GothicFont + 1> fonts_;
};

// The file the library seeks for a stroked font ("TRIP.CHR"), "" for numbers it does not know.
std::string FontFileName(Word font);

}  // namespace graph
