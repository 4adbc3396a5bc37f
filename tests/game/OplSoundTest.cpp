// SPDX-License-Identifier: GPL-2.0-or-later
// The OPL2 driver at the ports: register writes with their settling reads, the note words,
// detection on what answers at 0x388, routing, and the start-up's writes.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/units/GameIO.h"
#include "game/units/OplSound.h"
#include "support/GameSession.h"

using namespace testing_support;

namespace {

constexpr std::uint16_t AddressPort = 0x388, DataPort = 0x389;
constexpr int AddressSettleReads = 6, DataSettleReads = 35;
constexpr int ReadsPerWrite = AddressSettleReads + DataSettleReads;

// What the driver did at the chip's ports, one entry per register write (register, value) or
// status read (StatusRead, the byte it got).
using ChipOp = std::pair<int, int>;
constexpr int StatusRead = -1;

// Each register write is checked for its shape: the register number, 6 reads of the status,
// the value, 35 reads of the status. A read outside a write is a status read.
std::vector<ChipOp> ChipOps(const std::vector<PortAccess>& log) {
    std::vector<PortAccess> chip;
    for (const PortAccess& a : log)
        if (a.port == AddressPort || a.port == DataPort) chip.push_back(a);
    auto is = [&](std::size_t k, std::uint16_t port, bool write) {
        return k < chip.size() && chip[k].port == port && chip[k].write == write;
    };
    std::vector<ChipOp> ops;
    for (std::size_t i = 0; i < chip.size();) {
        if (is(i, AddressPort, false)) {
            ops.emplace_back(StatusRead, chip[i++].value);
            continue;
        }
        bool shaped = is(i, AddressPort, true);
        for (int r = 1; r <= AddressSettleReads; ++r)
            shaped = shaped && is(i + r, AddressPort, false);
        std::size_t data = i + 1 + AddressSettleReads;
        shaped = shaped && is(data, DataPort, true);
        for (int r = 1; r <= DataSettleReads; ++r)
            shaped = shaped && is(data + r, AddressPort, false);
        if (!shaped) {
            ADD_FAILURE() << "not a register write at chip access " << i;
            return ops;
        }
        ops.emplace_back(chip[i].value, chip[data].value);
        i = data + 1 + DataSettleReads;
    }
    return ops;
}

const std::vector<ChipOp> VoiceWrites = {
    {0x32, 0x01}, {0x52, 0x10}, {0x72, 0xF0}, {0x92, 0x77},
    {0x35, 0x01}, {0x55, 0x00}, {0x75, 0xF0}, {0x95, 0x77},
};

TEST(OplNoteOn, WritesTheVoiceThenTheNoteWord) {
    struct Case {
        Word hz;
        int fnumLow, keyBlock;
    };
    const Case cases[] = {
        {0, 0x0A, 0x24},    {1, 0x0A, 0x24},     {64, 0x9F, 0x26},    {65, 0x55, 0x29},
        {200, 0x0C, 0x2E},  {1535, 0xF7, 0x39},  {2048, 0x9F, 0x3A},  {2049, 0x50, 0x3D},
        {6243, 0xFF, 0x3F}, {32767, 0xFF, 0x3F}, {65535, 0xFF, 0x3F},
    };
    Simulation sim(NoDrawingCost());
    sim.RecordPorts();
    StartProgram(sim, [&] {
        OplPresent = true;
        for (const Case& c : cases) OplNoteOn(c.hz);
        Halt(0);
    });
    sim.RunUntil(Ms(100));
    std::vector<ChipOp> writes = ChipOps(sim.PortLog());
    ASSERT_EQ(writes.size(), std::size(cases) * (VoiceWrites.size() + 2));
    auto w = writes.begin();
    for (const Case& c : cases) {
        EXPECT_EQ(std::vector<ChipOp>(w, w + 8), VoiceWrites) << c.hz;
        EXPECT_EQ(w[8], ChipOp(0xA8, c.fnumLow)) << c.hz;
        EXPECT_EQ(w[9], ChipOp(0xB8, c.keyBlock)) << c.hz;
        w += 10;
    }
}

TEST(OplSound, TonesTakeTheChipOnlyWhenPresentAndEnabled) {
    struct Case {
        bool present, enabled;
        bool chip;  // else the speaker
    };
    const Case cases[] = {
        {false, false, false}, {false, true, false}, {true, false, false}, {true, true, true}};
    for (const Case& c : cases) {
        Simulation sim(SpeakerPc(NoDrawingCost()));
        sim.RecordPorts();
        StartProgram(sim, [&] {
            OplPresent = c.present;
            OplEnabled = c.enabled;
            ToneOn(440);
            ToneOff();
            if (!c.present) {  // the driver itself stays away from the ports too
                OplNoteOn(440);
                OplNoteOff();
            }
            Halt(0);
        });
        sim.RunUntil(Ms(100));
        std::vector<ChipOp> writes = ChipOps(sim.PortLog());
        std::string name = std::to_string(c.present) + std::to_string(c.enabled);
        if (c.chip) {
            ASSERT_EQ(writes.size(), 11u) << name;
            EXPECT_EQ(writes[9], ChipOp(0xB8, 0x32)) << name;  // 440 Hz keyed on in block 4
            EXPECT_EQ(writes[10], ChipOp(0xB8, 0x00)) << name;
            EXPECT_TRUE(sim.Sounds().empty()) << name;  // and nothing from the speaker
        } else {
            EXPECT_TRUE(writes.empty()) << name;  // the chip's ports untouched
            ASSERT_EQ(sim.Sounds().size(), 2u) << name;
            EXPECT_EQ(sim.Sounds()[0].kind, SoundEvent::Kind::SpeakerTone) << name;
            EXPECT_EQ(sim.Sounds()[1].kind, SoundEvent::Kind::SpeakerOff) << name;
        }
    }
}

// Answers the two status reads of the detection with scripted bytes; the settling reads get
// a byte that would pass for a timer that fired.
class ScriptedStatus {
public:
    // The detection's first status read follows two register writes; the second, two more.
    static constexpr int FirstRead = 2 * ReadsPerWrite;
    static constexpr int SecondRead = FirstRead + 1 + 2 * ReadsPerWrite;
    static constexpr std::uint8_t Settling = 0xC0;

    ScriptedStatus(PortBus& ports, std::uint8_t first, std::uint8_t second)
        : claim_(ports.Claim(
              AddressPort,
              [=, this] {
                  int n = reads_++;
                  return n == FirstRead ? first : n == SecondRead ? second : Settling;
              },
              nullptr)) {}

private:
    int reads_ = 0;
    PortClaim claim_;
};

TEST(OplDetect, AnswersFromTheTwoStatusBytesAfterAllItsWrites) {
    struct Case {
        std::uint8_t first, second;
        bool found;
    };
    const Case cases[] = {
        {0x00, 0xC0, true},  {0x06, 0xC6, true},  {0xFF, 0xFF, false},
        {0x00, 0xE0, false}, {0x00, 0x40, false}, {0x20, 0xC0, false},
    };
    for (const Case& c : cases) {
        Simulation sim(SpeakerPc(NoDrawingCost()));
        ScriptedStatus status(sim.Pc().Ports(), c.first, c.second);
        sim.RecordPorts();
        Boolean found = !c.found;
        StartProgram(sim, [&] {
            found = OplDetect(OplPorts);
            Halt(0);
        });
        sim.RunUntil(Ms(100));
        std::string name = std::to_string(c.first) + "," + std::to_string(c.second);
        EXPECT_EQ(found, c.found) << name;
        const std::vector<ChipOp> expected = {{0x04, 0x60}, {0x04, 0x80}, {StatusRead, c.first},
                                              {0x02, 0xFF}, {0x04, 0x21}, {StatusRead, c.second},
                                              {0x04, 0x60}, {0x04, 0x80}};
        EXPECT_EQ(ChipOps(sim.PortLog()), expected) << name;
        // Timer 1 is given its millisecond before the second look.
        Micros started = 0, looked = 0;
        int reads = 0;
        for (const PortAccess& a : sim.PortLog()) {
            if (a.write && a.port == DataPort && a.value == 0x21) started = a.time;
            if (!a.write && a.port == AddressPort && reads++ == ScriptedStatus::SecondRead)
                looked = a.time;
        }
        EXPECT_GE(looked - started, Ms(1)) << name;
    }
}

TEST(SoundInit, FindsTheEmulatedChipAndNotTheEmptyBus) {
    for (bool chip : {true, false}) {
        SimOptions options = NoDrawingCost();
        options.machine.fmCard = chip;
        Simulation sim(options);
        sim.RecordPorts();
        StartProgram(sim, [] {
            SoundInit();
            Halt(0);
        });
        sim.RunUntil(Ms(100));
        EXPECT_EQ(OplPresent, chip);
        EXPECT_TRUE(OplEnabled);
        // Without a chip nothing follows the detection's six register writes.
        if (!chip) {
            int writes = 0;
            for (const PortAccess& a : sim.PortLog()) writes += a.write;
            EXPECT_EQ(writes, 6 * 2);
        }
    }
}

TEST(SoundInit, DetectsThenResetsTheChipWhenTheGameStarts) {
    SimOptions options;
    options.machine.fmCard = true;
    GameSession game(options);
    game.sim.RecordPorts();
    game.Start();
    ASSERT_TRUE(game.ToKeyWait());  // the title waits: start-up is over
    // The chip answers the detection as an OPL2 does: no flag, then timer 1's.
    std::vector<ChipOp> expected = {{0x04, 0x60}, {0x04, 0x80}, {StatusRead, 0x06},
                                    {0x02, 0xFF}, {0x04, 0x21}, {StatusRead, 0xC6},
                                    {0x04, 0x60}, {0x04, 0x80}, {0x01, 0x20}};
    for (int reg = 0x02; reg <= 0xF5; ++reg) expected.emplace_back(reg, 0x00);
    expected.emplace_back(0x01, 0x00);
    EXPECT_EQ(ChipOps(game.sim.PortLog()), expected);
    EXPECT_TRUE(OplPresent);
}

}  // namespace
