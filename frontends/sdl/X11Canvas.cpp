// SPDX-License-Identifier: GPL-2.0-or-later
#include "frontends/sdl/X11Canvas.h"

#include <SDL_syswm.h>

#include "pc/Framebuffer.h"

#if defined(VORN_HAS_XSHM) && defined(SDL_VIDEO_DRIVER_X11)
#include <sys/ipc.h>
#include <sys/shm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <bit>
#include <cstring>

namespace host {

namespace {

// The one pixel format drawn here: 32 bits, red, green and blue a byte each. SDL may take a
// direct-colour visual for its window, whose colour map it fills with the identity: the pixels
// then mean what they do in true colour.
constexpr unsigned long RedMask = 0xFF0000, GreenMask = 0x00FF00, BlueMask = 0x0000FF;
constexpr int TrueColourDepth = 24, PixelBits = 32;

// An attach the server refuses (its own limits, a segment it may not read) comes as an error,
// which must not reach Xlib's handler: that would end the process.
bool attachFailed = false;
int (*errorsBefore)(::Display*, XErrorEvent*) = nullptr;
int shmOpcode = 0;

int OnAttachError(::Display* from, XErrorEvent* error) {
    if (error->request_code == shmOpcode) {
        attachFailed = true;
        return 0;
    }
    return errorsBefore ? errorsBefore(from, error) : 0;
}

}  // namespace

struct X11Canvas::Shared {
    ::Display* display;
    ::Window window;
    Visual* visual;
    GC gc;
    XShmSegmentInfo segment{};
    XImage* image = nullptr;
    int w = 0, h = 0;
};

std::unique_ptr<X11Canvas> X11Canvas::For(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    ::Display* d = info.info.x11.display;
    // Shared memory only with a server on this machine.
    const char* name = DisplayString(d);
    int event, error;
    if (!name || (name[0] != ':' && std::strncmp(name, "unix:", 5) != 0) ||
        !XQueryExtension(d, "MIT-SHM", &shmOpcode, &event, &error) || !XShmQueryExtension(d))
        return nullptr;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(d, info.info.x11.window, &attributes)) return nullptr;
    Visual* v = attributes.visual;
    if (attributes.depth != TrueColourDepth ||
        (v->c_class != TrueColor && v->c_class != DirectColor) || v->red_mask != RedMask ||
        v->green_mask != GreenMask || v->blue_mask != BlueMask)
        return nullptr;
    XGCValues values{};
    values.graphics_exposures = False;
    GC gc = XCreateGC(d, info.info.x11.window, GCGraphicsExposures, &values);
    if (!gc) return nullptr;
    std::unique_ptr<X11Canvas> canvas(new X11Canvas);
    canvas->shared_.reset(new Shared{d, info.info.x11.window, v, gc});
    return canvas;
}

X11Canvas::~X11Canvas() {
    Release();
    XFreeGC(shared_->display, shared_->gc);
}

void X11Canvas::Release() {
    Shared& s = *shared_;
    if (!s.image) return;
    // The server may still have requests to take from the pixels.
    XShmDetach(s.display, &s.segment);
    XSync(s.display, False);
    s.image->data = nullptr;
    XDestroyImage(s.image);
    s.image = nullptr;
    shmdt(s.segment.shmaddr);
    s.w = s.h = 0;
}

bool X11Canvas::Fit(int w, int h, bool& renewed) {
    Shared& s = *shared_;
    renewed = false;
    if (s.image && s.w == w && s.h == h) return true;
    Release();
    renewed = true;
    if (w <= 0 || h <= 0) return false;
    XImage* image = XShmCreateImage(s.display, s.visual, TrueColourDepth, ZPixmap, nullptr,
                                    &s.segment, static_cast<unsigned>(w), static_cast<unsigned>(h));
    if (!image) return false;
    const bool native =
        image->byte_order == (std::endian::native == std::endian::little ? LSBFirst : MSBFirst);
    if (image->bits_per_pixel != PixelBits || !native || image->bytes_per_line % 4 != 0) {
        XDestroyImage(image);
        return false;
    }
    s.segment.shmid =
        shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * h, IPC_CREAT | 0600);
    if (s.segment.shmid < 0) {
        XDestroyImage(image);
        return false;
    }
    void* at = shmat(s.segment.shmid, nullptr, 0);
    bool attached = at != reinterpret_cast<void*>(-1);
    if (attached) {
        s.segment.shmaddr = image->data = static_cast<char*>(at);
        s.segment.readOnly = False;
        attachFailed = false;
        errorsBefore = XSetErrorHandler(OnAttachError);
        XShmAttach(s.display, &s.segment);
        XSync(s.display, False);
        XSetErrorHandler(errorsBefore);
        attached = !attachFailed;
        if (!attached) shmdt(at);
    }
    // Gone with the last of the two attachments, the process's end included.
    shmctl(s.segment.shmid, IPC_RMID, nullptr);
    if (!attached) {
        image->data = nullptr;
        XDestroyImage(image);
        return false;
    }
    s.image = image;
    s.w = w;
    s.h = h;
    return true;
}

PixelTarget X11Canvas::Target() const {
    const Shared& s = *shared_;
    PixelTarget target{reinterpret_cast<std::uint32_t*>(s.image->data),
                       s.image->bytes_per_line / 4,
                       s.w,
                       s.h,
                       {},
                       0};
    for (int i = 0; i < Framebuffer::Colours; ++i)
        target.colours[i] = StandardPalette[i] & 0xFFFFFF;
    return target;
}

void X11Canvas::Put(const std::vector<SDL_Rect>& rects) {
    const Shared& s = *shared_;
    for (const SDL_Rect& r : rects)
        XShmPutImage(s.display, s.window, s.gc, s.image, r.x, r.y, r.x, r.y,
                     static_cast<unsigned>(r.w), static_cast<unsigned>(r.h), False);
    // Sent now, not waited for: the thread may sleep next, and a request left in Xlib's buffer
    // would show only when it next calls on the server.
    XFlush(s.display);
}

}  // namespace host
#else
namespace host {

struct X11Canvas::Shared {};

std::unique_ptr<X11Canvas> X11Canvas::For(SDL_Window*) { return nullptr; }
X11Canvas::~X11Canvas() = default;
void X11Canvas::Release() {}
bool X11Canvas::Fit(int, int, bool&) { return false; }
PixelTarget X11Canvas::Target() const { return {}; }
void X11Canvas::Put(const std::vector<SDL_Rect>&) {}

}  // namespace host
#endif
