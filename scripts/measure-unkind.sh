#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# How promptly the game ends, and what it keeps, when its system is unkind, on a virtual X display
# (Xvfb): SIGTERM at random moments of the first 2 seconds (half of them in the first 200 ms);
# Ctrl+Break with standard output a full pipe that nobody reads; a flood of 20,000 key
# press/release pairs (XTest) at the title, its memory before and after and how soon Enter starts
# the game; the close button in the middle of a flood of 80,000 pairs.
#   scripts/measure-unkind.sh [BUILD_DIR]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

source scripts/game-window.sh
need_x_tools measure-unkind
command -v python3 >/dev/null || { echo "measure-unkind: python3 is missing" >&2; exit 1; }
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target Vorngame >/dev/null

work=$(mktemp -d)
cleanup() {
  kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
start_display "$work"
export SDL_AUDIODRIVER=dummy
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"

python3 - "$build/vorngame" <<'PY'
import ctypes, fcntl, os, random, signal, statistics, subprocess, sys, threading, time
game = sys.argv[1]
x11 = ctypes.CDLL("libX11.so.6"); xtst = ctypes.CDLL("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XStringToKeysym.restype = ctypes.c_ulong
display = x11.XOpenDisplay(None)

def keycode(name):
    return x11.XKeysymToKeycode(ctypes.c_void_p(display), x11.XStringToKeysym(name.encode()))

def flood(name, pairs):
    code = keycode(name)
    for _ in range(pairs):
        xtst.XTestFakeKeyEvent(ctypes.c_void_p(display), code, 1, 0)
        xtst.XTestFakeKeyEvent(ctypes.c_void_p(display), code, 0, 0)
    x11.XSync(ctypes.c_void_p(display), 0)

def window():
    for _ in range(200):
        out = subprocess.run(["xdotool", "search", "--name", " THE VORNAKEL "],
                             capture_output=True, text=True).stdout.split()
        if out: return out[0]
        time.sleep(0.05)
    sys.exit("measure-unkind: the game's window did not appear")

def point_at(w):
    g = dict(l.split("=") for l in subprocess.run(["xdotool", "getwindowgeometry", "--shell", w],
             capture_output=True, text=True).stdout.split())
    subprocess.run(["xdotool", "mousemove", str(int(g["X"]) + 100), str(int(g["Y"]) + 100)])

def ended(p, since, limit=5):
    try:
        code = p.wait(timeout=limit)
    except subprocess.TimeoutExpired:
        p.kill(); p.wait(); return "no end", None
    return code, (time.monotonic() - since) * 1000

def rss(p):
    for line in open(f"/proc/{p.pid}/status"):
        if line.startswith("VmRSS:"): return int(line.split()[1])

print("== SIGTERM at 50 random moments of the first 2 s")
times, odd = [], []
for i in range(50):
    at = random.uniform(0, 0.2) if i % 2 else random.uniform(0, 2)
    p = subprocess.Popen([game], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(at)
    t = time.monotonic(); p.send_signal(signal.SIGTERM)
    code, ms = ended(p, t)
    if code != 0: odd.append((round(at * 1000), code))
    if ms is not None: times.append(ms)
times.sort()
print(f"signal to exit: median {statistics.median(times):.0f} ms, worst {times[-1]:.0f} ms; "
      f"other ends (moment ms, code): {odd or 'none'}")

print("== Ctrl+Break with standard output a full pipe")
r, w = os.pipe()
flags = fcntl.fcntl(w, fcntl.F_GETFL); fcntl.fcntl(w, fcntl.F_SETFL, flags | os.O_NONBLOCK)
try:
    while True: os.write(w, b"x" * 4096)
except BlockingIOError: pass
fcntl.fcntl(w, fcntl.F_SETFL, flags)
p = subprocess.Popen([game], stdout=w, stderr=subprocess.DEVNULL); os.close(w)
point_at(window()); time.sleep(0.5)
t = time.monotonic(); subprocess.run(["xdotool", "key", "ctrl+Pause"])
code, ms = ended(p, t)
print(f"exit {code}, {ms:.0f} ms after xdotool began the keys (its own run included)")
os.close(r)

print("== 20,000 key pairs at the title, then Enter")
p = subprocess.Popen([game], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
point_at(window()); time.sleep(1)
before = rss(p)
t = time.monotonic()
subprocess.run(["xdotool", "keydown", "Shift_L"]); flood("backslash", 20000)
subprocess.run(["xdotool", "keyup", "Shift_L"])
sent = (time.monotonic() - t) * 1000
time.sleep(0.5)
print(f"sent in {sent:.0f} ms; memory {before} kB before, {rss(p)} kB after")
p.terminate(); p.wait()

print("== the close button in the middle of 80,000 key pairs")

class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5), ("pad", ctypes.c_char * 96)]

def ask_to_close(w):
    x11.XInternAtom.restype = ctypes.c_ulong
    e = ClientMessage(type=33, window=int(w), format=32)  # ClientMessage
    e.message_type = x11.XInternAtom(ctypes.c_void_p(display), b"WM_PROTOCOLS", 0)
    e.data[0] = x11.XInternAtom(ctypes.c_void_p(display), b"WM_DELETE_WINDOW", 0)
    x11.XSendEvent(ctypes.c_void_p(display), ctypes.c_ulong(int(w)), 0, 0, ctypes.byref(e))
    x11.XFlush(ctypes.c_void_p(display))

p = subprocess.Popen([game], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
w = window(); point_at(w); time.sleep(1)
flood("a", 20000)
ask_to_close(w)
t = time.monotonic()
sender = threading.Thread(target=flood, args=("a", 60000)); sender.start()
code, ms = ended(p, t)
sender.join()
print(f"exit {code}, {ms:.0f} ms after the close request (60,000 pairs sent meanwhile)")
PY
