// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/XSession.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

// Runs programs as child processes and drives a private X server for the tests over one Xlib
// connection. Child spawns a process, then polls and reaps it; Display holds the Xvfb server as
// such a child, learns its number through a pipe, and acts on windows through Xlib, XTest or a
// short-lived xdotool child. WaitFor is the polling loop behind the server's start. Ok() must hold
// before the window methods are called, since they use the connection unchecked. Xlib buffers
// requests, so a method that only sends them ends with XSync or XFlush.
extern char** environ;

namespace xtest {

namespace {

constexpr auto ServerStart = 10s;

// A window the test looks at can go away between two of its requests (the game closing, wine
// replacing it): such a request fails, and the test looks again, rather than Xlib ending it.
int IgnoreXError(::Display*, XErrorEvent*) { return 0; }

bool OnPath(const std::string& tool) {
    // Splits at the colons: for "/usr/bin:/bin" it tries the parts starting at 0 and 9, then start
    // becomes 14, past the size of 13, and the loop ends.
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= path.size();) {
        std::size_t end = path.find(':', start);
        if (end == std::string::npos) end = path.size();
        std::string file = path.substr(start, end - start) + "/" + tool;
        if (access(file.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// The pointers lead into the strings themselves, so the vector must outlive them and not change
// meanwhile. The null at the end is how posix_spawnp finds the end of both lists.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (std::string& s : strings) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

::Display* X(void* d) { return static_cast<::Display*>(d); }

}  // namespace

std::optional<std::string> MissingTools() {
    for (const char* tool : {"Xvfb", "xdotool"})
        if (!OnPath(tool))
            return std::string(tool) + " is not installed (apt-get install xvfb xdotool)";
    return std::nullopt;
}

Child::Child(const std::vector<std::string>& argv, const std::vector<std::string>& env,
             const std::string& out, const std::string& err, bool stopsHeldBack) {
    std::vector<std::string> args = argv, vars;
    // The variables given replace the test's own of the same name; the last one given wins.
    auto name = [](const std::string& var) { return var.substr(0, var.find('=') + 1); };
    for (char** e = environ; *e; ++e) vars.emplace_back(*e);
    for (const std::string& var : env) {
        // The names compared include the '=', so DISPLAY=:5 removes DISPLAY=:0 but leaves
        // DISPLAYS=1 alone.
        std::erase_if(vars, [&](const std::string& v) { return name(v) == name(var); });
        vars.push_back(var);
    }
    // Taken only now that both vectors have stopped growing: a later push_back could move the
    // strings and leave these pointers dangling.
    std::vector<char*> a = Pointers(args), v = Pointers(vars);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!err.empty())
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The child takes SIGINT and SIGTERM as a program started from a terminal does, even when
    // the tests run where they are ignored (a background job); held back when asked.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults, mask;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    sigemptyset(&mask);
    // Without stopsHeldBack the mask is empty, so the child does not inherit signals the test's
    // thread has blocked.
    if (stopsHeldBack) mask = defaults;
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &mask);
    // The two sets above count only when these flags name them.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    // A failed spawn leaves -1, for which Running gives false and Wait gives -1 at once.
    if (posix_spawnp(&pid_, a[0], &actions, &attributes, a.data(), v.data()) != 0) pid_ = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
}

Child::~Child() {
    // Running reaps a child that has already ended, so SIGKILL is not sent to a process number the
    // system may have given away again. The Wait after the kill collects the child, which would
    // otherwise stay as a zombie.
    if (pid_ > 0 && Running()) {
        kill(pid_, SIGKILL);
        Wait(5s);
    }
}

bool Child::Running() { return pid_ > 0 && !Wait(0ms); }

std::optional<int> Child::Wait(std::chrono::milliseconds timeout) {
    // waitpid hands a child's status over once; later calls answer from this copy.
    if (status_) return status_;
    if (pid_ <= 0) return -1;
    auto until = std::chrono::steady_clock::now() + timeout;
    // The body runs before the time is checked, so even a timeout of 0 asks once. A child still
    // running then costs one sleep of 10 ms, which is what Running takes for a live child.
    do {
        int status;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return status_;
        }
        std::this_thread::sleep_for(10ms);
    } while (std::chrono::steady_clock::now() < until);
    return std::nullopt;
}

Display::Display(int width, int height, const std::vector<std::string>& serverOptions) {
    // Xvfb picks a free display number and writes it to the pipe.
    int fds[2];
    if (pipe(fds) != 0) return;
    // A read with nothing there returns at once, so the loop below can also notice a server that
    // has died.
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    std::vector<std::string> argv{
        "Xvfb",      "-displayfd", std::to_string(fds[1]),
        "-screen",   "0",          std::to_string(width) + "x" + std::to_string(height) + "x24",
        "-nolisten", "tcp"};
    // The caller's options come last, after the display pipe, screen and network settings.
    argv.insert(argv.end(), serverOptions.begin(), serverOptions.end());
    server_.emplace(argv, std::vector<std::string>{});
    // The server inherited its own copy of the write end when it was spawned, so this one can go
    // only after the spawn.
    close(fds[1]);
    std::string number;
    WaitFor(
        [&] {
            char buf[16];
            ssize_t n = read(fds[0], buf, sizeof buf);
            if (n > 0) number.append(buf, static_cast<std::size_t>(n));
            // The number can arrive in pieces, say "1" and then "02\n"; only the newline shows it
            // is complete. A server that has ended stops the wait early.
            return number.find('\n') != std::string::npos || !server_->Running();
        },
        ServerStart);
    close(fds[0]);
    // Without a complete number xdisplay_ stays null, and Ok() reports the failure.
    if (number.find('\n') == std::string::npos) return;
    number.resize(number.find('\n'));
    name_ = std::string(1, ':').append(number);
    // The handler is process-wide: it also covers other Xlib connections in the test's process,
    // such as the one SDL opens.
    XSetErrorHandler(IgnoreXError);
    xdisplay_ = XOpenDisplay(name_.c_str());
}

Display::~Display() { StopServer(); }

std::optional<unsigned long> Display::FindWindow(const std::string& title) {
    // Walks the window tree from the root with a stack, since a window manager may have put the
    // window inside a frame of its own.
    std::vector<Window> pending{DefaultRootWindow(X(xdisplay_))};
    while (!pending.empty()) {
        Window w = pending.back();
        pending.pop_back();
        char* name = nullptr;
        if (XFetchName(X(xdisplay_), w, &name) && name) {
            bool match = title == name;
            XFree(name);
            XWindowAttributes a;
            // Viewable means that the window and all its ancestors are mapped; a window that has
            // the title but is still hidden is passed over and its children searched.
            if (match && XGetWindowAttributes(X(xdisplay_), w, &a) && a.map_state == IsViewable)
                return w;
        }
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        // A window that has gone since it was listed fails here and is skipped.
        if (XQueryTree(X(xdisplay_), w, &root, &parent, &children, &count)) {
            pending.insert(pending.end(), children, children + count);
            if (children) XFree(children);
        }
    }
    return std::nullopt;
}

std::vector<std::uint32_t> Display::Icon(unsigned long window) {
    ::Display* d = X(xdisplay_);
    // True asks only for an existing atom: if nobody has created the name, no window can have the
    // property.
    Atom icon = XInternAtom(d, "_NET_WM_ICON", True);
    std::vector<std::uint32_t> got;
    if (icon == None) return got;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    // The length counts 32-bit units, so at most 65536 items are read, the sizes included.
    if (XGetWindowProperty(d, window, icon, 0, 1 << 16, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success &&
        format == 32 && data) {
        // Xlib hands 32-bit items over as longs.
        auto* items = reinterpret_cast<unsigned long*>(data);
        for (unsigned long i = 0; i < count; ++i)
            got.push_back(static_cast<std::uint32_t>(items[i]));
    }
    if (data) XFree(data);
    return got;
}

bool Display::WindowManaged() {
    ::Display* d = X(xdisplay_);
    Window root = DefaultRootWindow(d);
    // The probe is kept between calls. A fresh one is not mapped yet, so the first call answers
    // false and the caller has to poll.
    if (!probe_) probe_ = XCreateSimpleWindow(d, root, 0, 0, 1, 1, 0, 0, 0);
    Window top, parent, *children = nullptr;
    unsigned count = 0;
    // A manager that frames a window gives it a new parent; while the parent is still the root,
    // nobody has taken it.
    bool framed = XQueryTree(d, probe_, &top, &parent, &children, &count) && parent != root;
    if (children) XFree(children);
    if (framed) {
        // With the probe gone, the next call makes a new one and so asks about the manager at that
        // time.
        XDestroyWindow(d, probe_);
        probe_ = 0;
    } else {
        XMapWindow(d, probe_);  // asked again: a manager still starting may have lost the last
    }
    XSync(d, False);
    return framed;
}

Geometry Display::Where(unsigned long window) {
    XWindowAttributes a{};
    XGetWindowAttributes(X(xdisplay_), window, &a);
    int x = 0, y = 0;
    Window child;
    // The window's own x and y are relative to its parent, perhaps a frame, so its corner (0, 0)
    // is translated to the root's coordinates instead.
    XTranslateCoordinates(X(xdisplay_), window, DefaultRootWindow(X(xdisplay_)), 0, 0, &x, &y,
                          &child);
    return {x, y, a.width, a.height};
}

Photo Display::Photograph() {
    ::Display* d = X(xdisplay_);
    Window root = DefaultRootWindow(d);
    XWindowAttributes a{};
    XGetWindowAttributes(d, root, &a);
    Photo photo;
    // Taken from the root, the image shows the screen as it is, with whatever covers a window. On
    // failure the photo is empty, and At must not be called on it.
    XImage* image = XGetImage(d, root, 0, 0, static_cast<unsigned>(a.width),
                              static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    if (!image) return photo;
    photo.width = a.width;
    photo.height = a.height;
    photo.pixels.resize(static_cast<std::size_t>(a.width) * a.height);
    // Rows follow one another from the top: at a width of 1280, pixel (320, 240) is stored at 240
    // * 1280 + 320 = 307520.
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            photo.pixels[static_cast<std::size_t>(y) * a.width + x] =
                XGetPixel(image, x, y) & 0xFFFFFF;
    XDestroyImage(image);
    return photo;
}

void Display::PointAt(unsigned long window) {
    Geometry g = Where(window);
    XDoTool({"mousemove", std::to_string(g.x + g.w / 2), std::to_string(g.y + g.h / 2)});
}

bool Display::XDoTool(const std::vector<std::string>& args) {
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    // DISPLAY is replaced for the child alone; the test's own environment stays as it is.
    Child tool(argv, {"DISPLAY=" + name_});
    auto code = tool.Wait(10s);
    // False also when xdotool could not be started (-1) or still ran after 10 s; in that case the
    // destructor kills it.
    return code && *code == 0;
}

void Display::AskToClose(unsigned long window) {
    ::Display* d = X(xdisplay_);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window. XFlush only
    // sends it, so the effect on the program comes some time after the return.
    XSendEvent(d, window, False, NoEventMask, &e);
    XFlush(d);
}

void Display::FloodKeys(const std::string& keysym, int pairs, const std::string& thenPress,
                        int pairsPerMove) {
    ::Display* d = X(xdisplay_);
    KeyCode code = XKeysymToKeycode(d, XStringToKeysym(keysym.c_str()));
    for (int i = 0; i < pairs; ++i) {
        XTestFakeKeyEvent(d, code, True, CurrentTime);
        XTestFakeKeyEvent(d, code, False, CurrentTime);
        // With pairsPerMove 10 the pointer goes right after pair 0, left after pair 10 and right
        // after pair 20, so it never strays more than a pixel.
        if (pairsPerMove > 0 && i % pairsPerMove == 0)
            XTestFakeRelativeMotionEvent(d, i / pairsPerMove % 2 ? -1 : 1, 0, CurrentTime);
    }
    if (!thenPress.empty())
        XTestFakeKeyEvent(d, XKeysymToKeycode(d, XStringToKeysym(thenPress.c_str())), True,
                          CurrentTime);
    XSync(d, False);
}

void Display::FocusElsewhere() {
    ::Display* d = X(xdisplay_);
    if (!elsewhere_) {
        elsewhere_ = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 8, 8, 0, 0, 0);
        XMapWindow(d, elsewhere_);
        XSync(d, False);  // mapped (no window manager here to ask): it can take the keyboard
    }
    // The server refuses the focus to a window that is not viewable, and the error handler would
    // hide that; hence the mapping above. RevertToNone leaves the keyboard with no window if this
    // one goes.
    XSetInputFocus(d, elsewhere_, RevertToNone, CurrentTime);
    XSync(d, False);
}

void Display::Focus(unsigned long window) {
    XSetInputFocus(X(xdisplay_), window, RevertToNone, CurrentTime);
    XSync(X(xdisplay_), False);
}

void Display::AutoRepeat(bool on) {
    // The setting belongs to the server's keyboard, so it holds for all programs on the display
    // until it is changed again.
    if (on)
        XAutoRepeatOn(X(xdisplay_));
    else
        XAutoRepeatOff(X(xdisplay_));
    XSync(X(xdisplay_), False);
}

bool Display::KeysRepeat() {
    XkbDescPtr keyboard = XkbAllocKeyboard();
    keyboard->device_spec = XkbUseCoreKbd;
    // XkbGetControls allocates ctrls, so it is read only after Success.
    bool on = XkbGetControls(X(xdisplay_), XkbControlsEnabledMask, keyboard) == Success &&
              (keyboard->ctrls->enabled_ctrls & XkbRepeatKeysMask) != 0;
    // True frees the whole description, the controls included.
    XkbFreeKeyboard(keyboard, 0, True);
    return on;
}

void Display::KillClient(unsigned long window) {
    XKillClient(X(xdisplay_), window);
    XSync(X(xdisplay_), False);
}

void Display::StopServer() {
    // Closed while the server still runs: Xlib ends the process when it finds a connection broken.
    // The null pointer makes Ok() false and lets the destructor call this again after a test has.
    if (xdisplay_) XCloseDisplay(X(xdisplay_));
    xdisplay_ = nullptr;
    if (server_ && server_->Running()) {
        kill(server_->Pid(), SIGTERM);
        server_->Wait(5s);
    }
}

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
             std::chrono::milliseconds every) {
    auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // The condition is tested before the time, so it gets a last try after the final sleep,
        // and once even with a timeout of 0. The wait can therefore overrun by one interval and
        // the time the condition takes.
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(every);
    }
}

}  // namespace xtest
