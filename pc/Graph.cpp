// SPDX-License-Identifier: GPL-2.0-or-later
#include "dos/Graph.h"

#include "pc/Machine.h"

namespace {
// Gives the program its drawing calls as free functions and passes each one, arguments unchanged,
// to the graphics library of the machine that is current at that moment. The library is looked up
// again on every call and nothing is kept here, so all state lies in that machine. A MachineScope
// must therefore be alive before the first call: without one, Machine::Current throws
// std::logic_error. If the program moves to another machine between calls, the next call draws
// there.
graph::GraphLibrary& Lib() { return Machine::Current().Graph(); }
}  // namespace

Integer RegisterBGIdriver(const void* driver) { return Lib().RegisterBGIdriver(driver); }
Integer RegisterBGIfont(const void* font) { return Lib().RegisterBGIfont(font); }
// Driver and mode are references handed straight through, so whatever the library stores in them
// lands in the caller's own variables.
void InitGraph(Integer& driver, Integer& mode, const std::string& path) {
    Lib().InitGraph(driver, mode, path);
}
Integer GraphResult() { return Lib().GraphResult(); }
std::string GraphErrorMsg(Integer code) { return Lib().GraphErrorMsg(code); }
void ClearViewPort() { Lib().ClearViewPort(); }
void SetBkColor(Word colour) { Lib().SetBkColor(colour); }
void SetColor(Word colour) { Lib().SetColor(colour); }
void SetFillStyle(Word pattern, Word colour) { Lib().SetFillStyle(pattern, colour); }
void SetTextStyle(Word font, Word direction, Word size) {
    Lib().SetTextStyle(font, direction, size);
}
void OutTextXY(Integer x, Integer y, const std::string& text) { Lib().OutTextXY(x, y, text); }
void MoveTo(Integer x, Integer y) { Lib().MoveTo(x, y); }
void LineRel(Integer dx, Integer dy) { Lib().LineRel(dx, dy); }
void Line(Integer x1, Integer y1, Integer x2, Integer y2) { Lib().Line(x1, y1, x2, y2); }
void Rectangle(Integer x1, Integer y1, Integer x2, Integer y2) { Lib().Rectangle(x1, y1, x2, y2); }
void Circle(Integer x, Integer y, Word radius) { Lib().Circle(x, y, radius); }
void Arc(Integer x, Integer y, Word start, Word end, Word radius) {
    Lib().Arc(x, y, start, end, radius);
}
void Ellipse(Integer x, Integer y, Word start, Word end, Word xRadius, Word yRadius) {
    Lib().Ellipse(x, y, start, end, xRadius, yRadius);
}
void PieSlice(Integer x, Integer y, Word start, Word end, Word radius) {
    Lib().PieSlice(x, y, start, end, radius);
}
void FloodFill(Integer x, Integer y, Word border) { Lib().FloodFill(x, y, border); }
void Bar(Integer x1, Integer y1, Integer x2, Integer y2) { Lib().Bar(x1, y1, x2, y2); }
void PutPixel(Integer x, Integer y, Word colour) { Lib().PutPixel(x, y, colour); }
Word GetPixel(Integer x, Integer y) { return Lib().GetPixel(x, y); }
Word ImageSize(Integer x1, Integer y1, Integer x2, Integer y2) {
    return Lib().ImageSize(x1, y1, x2, y2);
}
// The buffer passes as a bare pointer with no length, so its room is the caller's to ensure.
void GetImage(Integer x1, Integer y1, Integer x2, Integer y2, void* buffer) {
    Lib().GetImage(x1, y1, x2, y2, buffer);
}
void PutImage(Integer x, Integer y, const void* buffer, Word op) {
    Lib().PutImage(x, y, buffer, op);
}
