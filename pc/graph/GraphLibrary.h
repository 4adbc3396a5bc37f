// SPDX-License-Identifier: GPL-2.0-or-later
// The graphics library: the BGI-style drawing interface over the machine's framebuffer.
// One instance per machine; the game reaches it through the free functions of Graph.h.
#pragma once
#include <memory>
#include <string>

#include "pc/Framebuffer.h"
#include "dos/Types.h"
#include "pc/graph/MachineServices.h"

namespace graph {

// Offers drawing calls that act on one hidden state and report failures through a result code
// instead of return values. Drivers and fonts have to be registered before InitGraph succeeds,
// since registration is refused while graphics are active. The calls from ClearViewPort on need an
// active library and otherwise end in the machine's fatal error.
class GraphLibrary {
public:
    GraphLibrary(Framebuffer& screen, MachineServices& machine);
    ~GraphLibrary();
    GraphLibrary(const GraphLibrary&) = delete;
    GraphLibrary& operator=(const GraphLibrary&) = delete;

    Integer RegisterBGIdriver(const void* driver);
    Integer RegisterBGIfont(const void* font);
    // Both arguments are read and written: the chosen driver and mode come back, or an error code
    // in `driver`.
    void InitGraph(Integer& driver, Integer& mode, const std::string& path);
    // Returns the pending code and resets it to grOk.
    Integer GraphResult();
    std::string GraphErrorMsg(Integer code) const;
    bool Active() const;

    void ClearViewPort();
    void SetBkColor(Word colour);
    void SetColor(Word colour);
    void SetFillStyle(Word pattern, Word colour);
    // An unregistered font sets an error, yet the default font is then selected.
    void SetTextStyle(Word font, Word direction, Word size);
    void OutTextXY(Integer x, Integer y, const std::string& text);
    void MoveTo(Integer x, Integer y);
    void LineRel(Integer dx, Integer dy);
    void Line(Integer x1, Integer y1, Integer x2, Integer y2);
    void Rectangle(Integer x1, Integer y1, Integer x2, Integer y2);
    void Circle(Integer x, Integer y, Word radius);
    void Arc(Integer x, Integer y, Word start, Word end, Word radius);
    void Ellipse(Integer x, Integer y, Word start, Word end, Word xRadius, Word yRadius);
    void PieSlice(Integer x, Integer y, Word start, Word end, Word radius);
    void FloodFill(Integer x, Integer y, Word border);
    void Bar(Integer x1, Integer y1, Integer x2, Integer y2);
    void PutPixel(Integer x, Integer y, Word colour);
    Word GetPixel(Integer x, Integer y);
    Word ImageSize(Integer x1, Integer y1, Integer x2, Integer y2);
    void GetImage(Integer x1, Integer y1, Integer x2, Integer y2, void* buffer);
    void PutImage(Integer x, Integer y, const void* buffer, Word op);

private:
    // Kept incomplete here, so users of this header do not depend on the parts behind it.
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace graph
