// SPDX-License-Identifier: GPL-2.0-or-later
#include "pc/graph/GraphLibrary.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "pc/graph/Conic.h"
#include "pc/graph/DriverTable.h"
#include "pc/graph/ErrorMessages.h"
#include "pc/graph/FloodFill.h"
#include "pc/graph/Fonts.h"
#include "dos/GraphConstants.h"
#include "pc/graph/Image.h"
#include "pc/graph/Raster.h"
#include "pc/graph/Registry.h"
#include "pc/graph/TextPen.h"

namespace graph {

namespace {

// Carries out the drawing interface on one shared state: the framebuffer, the registered drivers
// and fonts, the current colours, text style and position, and the pending result code. Blocks are
// registered first, then InitGraph picks a mode and makes the library active, and only then may
// drawing calls follow. A drawing call passes the activity check, pays a fixed charge, works on
// the pixels and then charges for the pixels it handled. Failures are left in the result code,
// which GraphResult hands out and clears.
constexpr const char* NotInitialised = "BGI Error: Graphics not initialized (use InitGraph)";
// Works as a mask only while the number of colours is a power of two: with 16 colours it is 15,
// and colour 17 wraps to 1.
constexpr std::uint8_t ColourMask = Framebuffer::Colours - 1;
constexpr std::uint8_t MaxColour = ColourMask;
constexpr Word MaxCharSize = 10;
constexpr std::uint32_t ScreenPixels = Framebuffer::Width * Framebuffer::Height;
// The largest size a 16-bit Word can report, which bounds image blocks.
constexpr std::uint32_t LargestBlock = 0xFFFF;

std::uint8_t ColourOf(Word c) { return static_cast<std::uint8_t>(c & ColourMask); }

struct TextStyle {
    Word font = DefaultFont;  // the font actually drawn: DefaultFont when the asked one is missing
    Word direction = HorizDir;
    Word size = 1;
};

// The mode of `modes` that the library opens for a driver: the one asked, or under Detect the
// driver's largest.
const ModeInfo* PickMode(const std::vector<ModeInfo>& modes, Integer driver, Integer mode,
                         bool best) {
    // Stays null when no entry fits, and the caller must test for that. Under `best` the areas are
    // compared strictly, so the first of two equally large modes wins: 640x480 beats 640x350, as
    // 307200 is more than 224000.
    const ModeInfo* pick = nullptr;
    for (const ModeInfo& m : modes) {
        if (m.driver != driver) continue;
        if (best ? (!pick || m.width * m.height > pick->width * pick->height) : m.mode == mode)
            pick = &m;
    }
    return pick;
}

// The shorter way round between two angles. With a full turn of 360, 350 and 10 differ by 340, and
// the result is 360 - 340 = 20.
double AngularGap(double a, double b) {
    const double d = std::fmod(std::abs(a - b), FullTurn);
    return std::min(d, FullTurn - d);
}

// The outline pixel whose angle lies closest to `angle`.
Point NearestByAngle(const std::vector<Point>& outline, double angle) {
    // The outline must not be empty, because the iterator found is dereferenced at once. On a tie
    // the earlier point is kept.
    return *std::min_element(outline.begin(), outline.end(), [&](Point p, Point q) {
        return AngularGap(AngleOf(p), angle) < AngularGap(AngleOf(q), angle);
    });
}

}  // namespace

// Everything the public methods share. The screen and the machine are held by reference, so both
// must outlive the library.
struct GraphLibrary::State {
    State(Framebuffer& s, MachineServices& m) : screen(s), machine(m), raster(s) {}

    Framebuffer& screen;
    MachineServices& machine;
    Raster raster;
    FloodFiller flood;
    Registry registry;

    bool active = false;
    // Holds the latest failure until GraphResult reads it. Drawing calls that succeed leave it
    // alone, so an earlier error is not lost.
    Integer result = grOk;
    std::string lastFile;  // the driver or font file sought last

    std::uint8_t colour = MaxColour;
    std::uint8_t fillColour = MaxColour;  // 0 under EmptyFill
    TextStyle text;
    // Moved by MoveTo and LineRel and put back to the origin by ClearViewPort and Reset; the other
    // drawing calls take their own coordinates and leave it.
    Point position{0, 0};

    // Every drawing, colour and text call passes here first.
    void Enter() {
        if (!active) machine.Fatal(NotInitialised);
        machine.Charge(DrawCost::Call, 1);
    }
    void Charge(DrawCost kind, std::uint32_t count) {
        // Zero counts are dropped here, so work that touched no pixel costs nothing beyond the
        // call itself.
        if (count > 0) machine.Charge(kind, count);
    }

    // Takes the Registry method as a pointer, so drivers and fonts share one set of rules.
    Integer Register(Integer (Registry::*add)(const void*), const void* block);
    Integer Open(Integer& driver, Integer& mode);
    void Reset();
    void Outline(int x, int y, int a, int b, const AngleRange& range);
};

// Blocks are registered before InitGraph only; a refusal is also the next GraphResult.
Integer GraphLibrary::State::Register(Integer (Registry::*add)(const void*), const void* block) {
    machine.Charge(DrawCost::Call, 1);
    const Integer r = active ? grError : (registry.*add)(block);
    // The caller gets the registry's own return value, but a positive one is stored as grOk, so
    // that a success never shows up as an error in GraphResult.
    result = std::min<Integer>(r, grOk);
    return r;
}

// Writes `driver` and `mode` only on success; each refusal returns before they are touched.
Integer GraphLibrary::State::Open(Integer& driver, Integer& mode) {
    const bool detect = driver == Detect;
    if (!detect && DriverBlockName(driver).empty()) return grInvalidDriver;
    // The machine's one adapter is a VGA: a driver for another runs only in a mode it shares.
    if (!machine.DetectVga()) return grNotDetected;
    // Detect always asks for VGA, and `mode` is then ignored in favour of the largest VGA entry.
    const Integer wanted = detect ? VGA : driver;
    // Noted before the lookup, so that the message for grFileNotFound can name this file.
    lastFile = DriverFileName(wanted);
    const std::vector<ModeInfo>* modes = registry.Driver(DriverBlockName(wanted));
    if (!modes) return grFileNotFound;
    const ModeInfo* m = PickMode(*modes, wanted, mode, detect);
    // The framebuffer has one fixed format, so a mode that the driver lists is still refused
    // unless its width, height and colours all match.
    if (!m || m->width != Framebuffer::Width || m->height != Framebuffer::Height ||
        m->colours != Framebuffer::Colours)
        return grInvalidMode;
    driver = m->driver;
    mode = m->mode;
    return grOk;
}

// Gives each successful InitGraph the same start, including a repeated one. The registry is left
// as it is, so registered blocks stay usable.
void GraphLibrary::State::Reset() {
    screen.Clear();
    Charge(DrawCost::SolidPixels, ScreenPixels);
    colour = MaxColour;
    fillColour = MaxColour;
    text = TextStyle{};
    position = {0, 0};
}

// Outline points are relative to the centre with y pointing up, hence the subtraction for the
// screen's y. Only the pixels that Plot counts are charged.
void GraphLibrary::State::Outline(int x, int y, int a, int b, const AngleRange& range) {
    std::uint32_t plotted = 0;
    for (Point p : EllipseOutline(a, b))
        if (range.Contains(p)) plotted += raster.Plot(x + p.x, y - p.y, colour);
    Charge(DrawCost::LinePixels, plotted);
}

GraphLibrary::GraphLibrary(Framebuffer& screen, MachineServices& machine)
    : state_(std::make_unique<State>(screen, machine)) {}

// Defined here, where State is complete, because unique_ptr needs the full type to delete it.
GraphLibrary::~GraphLibrary() = default;

Integer GraphLibrary::RegisterBGIdriver(const void* driver) {
    return state_->Register(&Registry::AddDriver, driver);
}

Integer GraphLibrary::RegisterBGIfont(const void* font) {
    return state_->Register(&Registry::AddFont, font);
}

void GraphLibrary::InitGraph(Integer& driver, Integer& mode,
                             const std::string& /*path: nothing is read*/) {
    State& s = *state_;
    s.machine.Charge(DrawCost::Call, 1);
    // Open works on copies, and the caller's variables are set from them only after success.
    Integer chosenDriver = driver, chosenMode = mode;
    s.result = s.Open(chosenDriver, chosenMode);
    // A failed call also ends a session that was active before, so drawing calls are refused until
    // InitGraph succeeds.
    s.active = s.result == grOk;
    if (!s.active) {
        // On failure the error code replaces the driver number, while `mode` keeps the caller's
        // value.
        driver = s.result;
        return;
    }
    driver = chosenDriver;
    mode = chosenMode;
    s.Reset();
}

Integer GraphLibrary::GraphResult() {
    State& s = *state_;
    s.machine.Charge(DrawCost::Call, 1);
    // Reading clears the code: a second call straight after gives grOk, so callers must keep the
    // value if they need it twice.
    return std::exchange(s.result, grOk);
}

std::string GraphLibrary::GraphErrorMsg(Integer code) const {
    return ErrorMessage(code, state_->lastFile);
}

bool GraphLibrary::Active() const { return state_->active; }

void GraphLibrary::ClearViewPort() {
    State& s = *state_;
    s.Enter();
    s.Charge(DrawCost::SolidPixels,
             s.raster.Fill(0, 0, Framebuffer::Width - 1, Framebuffer::Height - 1, 0));
    s.position = {0, 0};
}

void GraphLibrary::SetBkColor(Word colour) {
    State& s = *state_;
    s.Enter();
    s.screen.SetBackgroundColour(ColourOf(colour));
}

void GraphLibrary::SetColor(Word colour) {
    State& s = *state_;
    s.Enter();
    s.colour = ColourOf(colour);
}

void GraphLibrary::SetFillStyle(Word pattern, Word colour) {
    State& s = *state_;
    s.Enter();
    // Only the empty and the solid fill exist on this machine.
    if (pattern != EmptyFill && pattern != SolidFill) {
        // An unsupported pattern leaves the previous fill colour in force.
        s.result = grError;
        return;
    }
    // The empty fill is a solid fill in colour 0, which lets the filling methods do without a
    // pattern check; `colour` is ignored for it.
    s.fillColour = pattern == EmptyFill ? 0 : ColourOf(colour);
}

void GraphLibrary::SetTextStyle(Word font, Word direction, Word size) {
    State& s = *state_;
    s.Enter();
    if (font > GothicFont) {
        s.result = grInvalidFontNum;
        return;
    }
    if (direction != HorizDir && direction != VertDir) {
        s.result = grError;
        return;
    }
    // Sizes above MaxCharSize are cut to it rather than refused, so 25 becomes 10.
    TextStyle style{font, direction, std::min(size, MaxCharSize)};
    if (font != DefaultFont && !s.registry.Font(font)) {
        // Never registered: the library seeks its file, finds none and keeps to the default font.
        s.lastFile = FontFileName(font);
        // This error does not stop the call: direction and size still take effect with the default
        // font.
        s.result = grFontNotFound;
        style.font = DefaultFont;
    }
    // Must come after the fallback above, so that size 0 asked for a missing font also becomes 1.
    // A stroked font that was found keeps 0.
    if (style.font == DefaultFont) style.size = std::max<Word>(style.size, 1);
    s.text = style;
}

void GraphLibrary::OutTextXY(Integer x, Integer y, const std::string& text) {
    State& s = *state_;
    s.Enter();
    // A null pointer here selects the bitmap font in all the steps below.
    const StrokeFont* stroked = s.registry.Font(s.text.font);
    const Word size = s.text.size;
    const int cell = BitmapCell * size;
    const int length =
        stroked ? stroked->TextWidth(size, text) : cell * static_cast<int>(text.size());
    // Vertical text is drawn as if at (0, 0), and the pen turns it onto the screen.
    const bool vertical = s.text.direction == VertDir;
    TextPen pen =
        vertical ? TextPen(s.raster, s.colour, x, y, length) : TextPen(s.raster, s.colour);
    const int ox = vertical ? 0 : x, oy = vertical ? 0 : y;
    if (stroked) {
        stroked->Draw(size, ox, oy, text, pen);
        s.Charge(DrawCost::LinePixels, pen.Plotted());
    } else {
        DrawBitmapText(size, ox, oy, text, pen);
        // Bitmap text is charged by its whole cells, not by the pixels set: 5 characters at size 2
        // give 80 * 16 = 1280.
        s.Charge(DrawCost::TextPixels, static_cast<std::uint32_t>(length * cell));
    }
}

void GraphLibrary::MoveTo(Integer x, Integer y) {
    State& s = *state_;
    s.Enter();
    s.position = {x, y};
}

void GraphLibrary::LineRel(Integer dx, Integer dy) {
    State& s = *state_;
    s.Enter();
    // The position keeps the 16 bits of the old machine's coordinates.
    const Point to{static_cast<Integer>(s.position.x + dx),
                   static_cast<Integer>(s.position.y + dy)};
    s.Charge(DrawCost::LinePixels, s.raster.Line(s.position.x, s.position.y, to.x, to.y, s.colour));
    s.position = to;
}

void GraphLibrary::Line(Integer x1, Integer y1, Integer x2, Integer y2) {
    State& s = *state_;
    s.Enter();
    s.Charge(DrawCost::LinePixels, s.raster.Line(x1, y1, x2, y2, s.colour));
}

void GraphLibrary::Rectangle(Integer x1, Integer y1, Integer x2, Integer y2) {
    State& s = *state_;
    s.Enter();
    s.Charge(DrawCost::LinePixels, s.raster.Frame(x1, y1, x2, y2, s.colour));
}

void GraphLibrary::Circle(Integer x, Integer y, Word radius) {
    State& s = *state_;
    s.Enter();
    // A full range lets Circle share the outline code of Arc and Ellipse.
    s.Outline(x, y, radius, radius, AngleRange(0, FullTurn));
}

void GraphLibrary::Arc(Integer x, Integer y, Word start, Word end, Word radius) {
    State& s = *state_;
    s.Enter();
    s.Outline(x, y, radius, radius, AngleRange(start, end));
}

void GraphLibrary::Ellipse(Integer x, Integer y, Word start, Word end, Word xRadius, Word yRadius) {
    State& s = *state_;
    s.Enter();
    s.Outline(x, y, xRadius, yRadius, AngleRange(start, end));
}

void GraphLibrary::PieSlice(Integer x, Integer y, Word start, Word end, Word radius) {
    State& s = *state_;
    s.Enter();
    const int r = radius;
    const AngleRange range(start, end);
    const std::vector<Point> circle = EllipseOutline(r, r);
    const std::vector<int> inner = EllipseInnerEdge(r, r);

    // The inside first, then the outline over its edge.
    std::uint32_t filled = 0;
    // Stops one row short of the radius at both ends, which the outline covers. With radius 0 the
    // loop runs from 1 to -1, so not at all.
    for (int dy = -(r - 1); dy <= r - 1; ++dy) {
        const int edge = inner[static_cast<std::size_t>(std::abs(dy))];
        if (range.Full()) {
            filled += s.raster.Span(y - dy, x - edge + 1, x + edge - 1, s.fillColour);
            continue;
        }
        if (y - dy < 0 || y - dy >= Framebuffer::Height) continue;
        // Limits dx so that x + dx stays on the screen, which saves angle tests on pixels that
        // could not be drawn.
        const int from = std::max(-edge + 1, -x),
                  to = std::min(edge - 1, Framebuffer::Width - 1 - x);
        for (int dx = from; dx <= to; ++dx)
            if (range.Contains({dx, dy})) filled += s.raster.Plot(x + dx, y - dy, s.fillColour);
    }
    s.Charge(DrawCost::SolidPixels, filled);

    std::vector<Point> outline;
    for (Point p : circle)
        if (range.Contains(p)) outline.push_back({x + p.x, y - p.y});
    // A full circle has no ends, so it gets no radii and its points need no sorting.
    if (!range.Full()) {
        // The two radii to the arc's ends; pixels they share with the arc are plotted once.
        for (double angle : {range.Start(), range.End()}) {
            const Point tip = NearestByAngle(circle, angle);
            TraceLine(x, y, x + tip.x, y - tip.y, [&](int px, int py) {
                outline.push_back({px, py});
            });
        }
        // std::unique removes only neighbouring duplicates, so the sort must come first. The
        // centre, where both radii start, would otherwise be plotted and charged twice.
        std::sort(outline.begin(), outline.end());
        outline.erase(std::unique(outline.begin(), outline.end()), outline.end());
    }
    std::uint32_t plotted = 0;
    for (Point p : outline) plotted += s.raster.Plot(p.x, p.y, s.colour);
    s.Charge(DrawCost::LinePixels, plotted);
}

void GraphLibrary::FloodFill(Integer x, Integer y, Word border) {
    State& s = *state_;
    s.Enter();
    // The border is reduced to a valid colour as in SetColor, since it is compared with stored
    // pixels.
    const FloodFiller::Work work = s.flood.Fill(s.screen, x, y, ColourOf(border), s.fillColour);
    s.machine.Charge({{DrawCost::FloodTests, work.tested}, {DrawCost::FloodPixels, work.filled}});
}

void GraphLibrary::Bar(Integer x1, Integer y1, Integer x2, Integer y2) {
    State& s = *state_;
    s.Enter();
    s.Charge(DrawCost::SolidPixels, s.raster.Fill(x1, y1, x2, y2, s.fillColour));
}

void GraphLibrary::PutPixel(Integer x, Integer y, Word colour) {
    State& s = *state_;
    s.Enter();
    s.Charge(DrawCost::PixelWrites, s.raster.Plot(x, y, ColourOf(colour)));
}

Word GraphLibrary::GetPixel(Integer x, Integer y) {
    State& s = *state_;
    s.Enter();
    // A point off the screen reads as colour 0 and costs only the call.
    if (!Framebuffer::Inside(x, y)) return 0;
    s.Charge(DrawCost::PixelReads, 1);
    return s.screen.Get(x, y);
}

Word GraphLibrary::ImageSize(Integer x1, Integer y1, Integer x2, Integer y2) {
    State& s = *state_;
    s.Enter();
    // The corners may come in either order and both belong to the image, hence the + 1. From (0,
    // 0) to (639, 479) the rows alone take 320 * 480 = 153600 bytes, which is over the limit.
    const std::uint32_t bytes = ImageBytes(std::abs(x2 - x1) + 1, std::abs(y2 - y1) + 1);
    if (bytes > LargestBlock) {
        s.result = grError;
        return 0;
    }
    return static_cast<Word>(bytes);
}

void GraphLibrary::GetImage(Integer x1, Integer y1, Integer x2, Integer y2, void* buffer) {
    State& s = *state_;
    s.Enter();
    const int width = std::abs(x2 - x1) + 1, height = std::abs(y2 - y1) + 1;
    // No buffer that ImageSize sized can hold a larger block.
    if (buffer == nullptr || ImageBytes(width, height) > LargestBlock) {
        s.result = grError;
        return;
    }
    // The buffer must have room for the size that ImageSize gives for the same corners; its length
    // cannot be checked here.
    CaptureImage(s.screen, std::min(x1, x2), std::min(y1, y2), width, height,
                 static_cast<std::uint8_t*>(buffer));
    s.Charge(DrawCost::BlockPixels, static_cast<std::uint32_t>(width * height));
}

void GraphLibrary::PutImage(Integer x, Integer y, const void* buffer, Word op) {
    State& s = *state_;
    s.Enter();
    // The check on `op` must precede the cast to PutOp. The block's size is read from its own
    // header, so the buffer must hold an image that GetImage stored.
    if (buffer == nullptr || op >= PutOpCount) {
        s.result = grError;
        return;
    }
    const std::uint32_t drawn =
        DrawImage(s.screen, x, y, static_cast<const std::uint8_t*>(buffer), static_cast<PutOp>(op));
    s.Charge(DrawCost::BlockPixels, drawn);
}

}  // namespace graph
