// SPDX-License-Identifier: GPL-2.0-or-later
#include "launcher/Win32Windows.h"

// After Forms.h: <windows.h> defines some of its names as macros.
#include <windows.h>

namespace {

const char WindowClass[] = "Vornakel32Form";

LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

HBRUSH BrushFor(Forms::TColor color) {
    if (Forms::IsSystemColor(color)) return GetSysColorBrush(Forms::SystemColorIndex(color));
    // Lives as long as the class, which is as long as the program.
    return CreateSolidBrush(static_cast<COLORREF>(color));
}

}  // namespace

Win32Windows::Win32Windows(void* instance) : instance_(instance) {}

Win32Windows::~Win32Windows() {
    if (window_ != nullptr) DestroyWindow(static_cast<HWND>(window_));
}

// Only sets the thread's quit flag; GetMessage reports it once the queue
// holds nothing else.
void Win32Windows::PostQuit() { PostQuitMessage(0); }

void Win32Windows::ShowMainWindow(const Forms::WindowSettings& settings) {
    HINSTANCE instance = static_cast<HINSTANCE>(instance_);
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = FormProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, "MAINICON");
    windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    windowClass.hbrBackground = BrushFor(settings.Color);
    windowClass.lpszClassName = WindowClass;
    RegisterClassA(&windowClass);

    // Without a desktop the window cannot be made; the loop still ends on the
    // quit request, so the program ends the same way.
    HWND window = CreateWindowExA(0, WindowClass, settings.Caption.c_str(), WS_OVERLAPPEDWINDOW,
                                  settings.Left, settings.Top, settings.Width, settings.Height,
                                  nullptr, nullptr, instance, nullptr);
    window_ = window;
    if (window == nullptr) return;
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
}

void Win32Windows::RunMessageLoop() {
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}
