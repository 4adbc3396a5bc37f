// SPDX-License-Identifier: GPL-2.0-or-later
#include "pc/graph/Registry.h"

#include <algorithm>
#include <string_view>

#include "pc/graph/LinkedBlock.h"
#include "pc/graph/LinkedResource.h"

namespace graph {

namespace {

// Turns linked blocks into mode tables and stroked fonts that can be looked up. ReadLinked checks
// the block's envelope, a parser checks the payload, and only then is the result stored, so a
// refused block leaves earlier registrations as they were. Drivers are kept by block name, fonts
// by the number that the name table gives them.
struct FontName {
    Word number;
    std::string_view block;
};

constexpr FontName FontNames[] = {
    {TriplexFont, "TRIP"}, {SmallFont, "LITT"}, {SansSerifFont, "SANS"}, {GothicFont, "GOTH"}};
constexpr std::string_view FontFileSuffix = ".CHR";

}  // namespace

Integer Registry::AddDriver(const void* block) {
    std::optional<LinkedView> view = ReadLinked(block, LinkedKind::Driver);
    if (!view) return grInvalidDriver;
    std::optional<std::vector<ModeInfo>> modes = ParseDriverTable(view->payload);
    if (!modes) return grInvalidDriver;
    // A block serves the adapters whose file carries its name, and only those.
    const bool ownModes = std::all_of(modes->begin(), modes->end(), [&](const ModeInfo& m) {
        return DriverBlockName(m.driver) == view->name;
    });
    if (!ownModes) return grInvalidDriver;
    // Read before the move below takes the table's contents away.
    const Integer number = modes->front().driver;
    drivers_[view->name] = std::move(*modes);
    return number;
}

Integer Registry::AddFont(const void* block) {
    std::optional<LinkedView> view = ReadLinked(block, LinkedKind::Font);
    if (!view) return grInvalidFont;
    const auto known = std::find_if(std::begin(FontNames), std::end(FontNames),
                                    [&](const FontName& f) { return f.block == view->name; });
    if (known == std::end(FontNames)) return grInvalidFont;
    std::unique_ptr<StrokeFont> font = ParseStrokeFont(view->payload);
    if (!font) return grInvalidFont;
    // Registering the same font again destroys the earlier one, so pointers that Font returned for
    // it become invalid.
    fonts_[known->number] = std::move(font);
    return static_cast<Integer>(known->number);
}

const std::vector<ModeInfo>* Registry::Driver(const std::string& blockName) const {
    const auto found = drivers_.find(blockName);
    return found == drivers_.end() ? nullptr : &found->second;
}

const StrokeFont* Registry::Font(Word number) const {
    // DefaultFont is within the array, but no block name maps to it, so its slot stays empty and
    // the answer is nullptr.
    return number < fonts_.size() ? fonts_[number].get() : nullptr;
}

std::string FontFileName(Word font) {
    for (const FontName& f : FontNames)
        if (f.number == font) return std::string(f.block) + std::string(FontFileSuffix);
    return "";
}

}  // namespace graph
