// SPDX-License-Identifier: GPL-2.0-or-later
// A machine for the graphics library's tests: a framebuffer, a machine that records the charges
// and turns the fatal halt into an exception, and the library over them.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "pc/Framebuffer.h"
#include "dos/GraphConstants.h"
#include "pc/graph/MachineServices.h"
#include "pc/graph/GraphLibrary.h"
#include "pc/graph/LinkedResource.h"

namespace graphtest {

struct FatalHalt {
    std::string line;
};

struct Box {
    int x1, y1, x2, y2;  // corners included
    bool Holds(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};

class RecordingMachine : public graph::MachineServices {
public:
    bool vga = true;
    int detections = 0;
    std::array<std::uint64_t, 9> charged{};

    bool DetectVga() override {
        ++detections;
        return vga;
    }
    [[noreturn]] void Fatal(const std::string& line) override { throw FatalHalt{line}; }
    void Charge(std::initializer_list<graph::DrawWork> work) override {
        for (const graph::DrawWork& w : work) charged[static_cast<int>(w.kind)] += w.count;
    }

    std::uint64_t Charged(graph::DrawCost kind) const { return charged[static_cast<int>(kind)]; }
    void ForgetCharges() { charged.fill(0); }
};

class GraphTest : public ::testing::Test {
protected:
    std::unique_ptr<Framebuffer> screenOwner = std::make_unique<Framebuffer>();
    Framebuffer& screen = *screenOwner;
    RecordingMachine machine;
    graph::GraphLibrary g{screen, machine};

    // Graphics as the game starts it: the VGA driver registered, then Detect.
    void Open() {
        ASSERT_GE(g.RegisterBGIdriver(LinkedEGAVGA), 0);
        Integer driver = Detect, mode = 0;
        g.InitGraph(driver, mode, "");
        ASSERT_TRUE(g.Active());
        machine.ForgetCharges();
    }

    int CountColour(std::uint8_t colour) const {
        int n = 0;
        for (std::uint8_t p : screen.Pixels()) n += p == colour;
        return n;
    }
    int CountNonZero() const { return Framebuffer::Width * Framebuffer::Height - CountColour(0); }

    // Pixels drawn (not 0) outside the box.
    int CountDrawnOutside(const Box& box) const {
        int n = 0;
        ForEachDrawn([&](int x, int y, std::uint8_t) { n += !box.Holds(x, y); });
        return n;
    }

    // Calls visit(x, y, value) for every pixel whose value is not 0.
    void ForEachDrawn(const std::function<void(int, int, std::uint8_t)>& visit) const {
        for (int y = 0; y < Framebuffer::Height; ++y)
            for (int x = 0; x < Framebuffer::Width; ++x)
                if (std::uint8_t v = screen.Get(x, y)) visit(x, y, v);
    }
};

}  // namespace graphtest
