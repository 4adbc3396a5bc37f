// SPDX-License-Identifier: GPL-2.0-or-later
// Forms: the launcher's own small form library.
//
// Just enough of a form-based GUI library for one form: an application
// object, a form class whose settings come from a stored definition, its
// OnCreate event and the terminate request. The window itself belongs to a
// WindowLayer, so the same code runs over Win32, SDL2 or a test's fake.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Forms {

// Colours as the form stores them: a system colour carries the high byte
// 0xFF and the system's colour index in the low byte; anything else is RGB.
using TColor = std::int32_t;
inline constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000u);
inline constexpr TColor clWindowText = clSystemColor | 8;  // COLOR_WINDOWTEXT
inline constexpr TColor clBtnFace = clSystemColor | 15;    // COLOR_BTNFACE

inline constexpr bool IsSystemColor(TColor c) {
    return (static_cast<std::uint32_t>(c) & 0xFF000000u) == 0xFF000000u;
}
inline constexpr int SystemColorIndex(TColor c) { return c & 0xFF; }

// Font charsets use the system's numbering. The Win32 layer must include
// <windows.h> after this header: there DEFAULT_CHARSET is a macro.
using TFontCharset = std::uint8_t;
inline constexpr TFontCharset DEFAULT_CHARSET = 1;

enum class TFontStyle : std::uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = std::uint8_t;  // a set of TFontStyle bits; 0 is the empty set

struct TFont {
    TFontCharset Charset = DEFAULT_CHARSET;
    TColor Color = clWindowText;
    int Height = -11;
    std::string Name = "MS Sans Serif";
    TFontStyles Style = 0;
};

class TObject {
public:
    virtual ~TObject() = default;
};

// A component owns the components created with it as owner and frees them
// with itself, so the application object frees its forms.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return owner_; }

private:
    TComponent* owner_;
    std::vector<TComponent*> owned_;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// What the form class stores with itself and the library applies when the
// form is created. Event properties are stored by handler name and bound to
// the handlers the form class publishes.
struct TFontDefinition {
    TFontCharset Charset;
    TColor Color;
    int Height;
    const char* Name;
    TFontStyles Style;
};

struct TFormDefinition {
    int Left, Top, Width, Height;
    const char* Caption;
    TColor Color;
    TFontDefinition Font;
    bool OldCreateOrder;
    const char* OnCreate;  // name of a published handler, or nullptr
    int PixelsPerInch;
    int TextHeight;
};

// The window as the window layer needs it: outer frame position and size.
struct WindowSettings {
    int Left, Top, Width, Height;
    std::string Caption;
    TColor Color;
};

// The system below the forms: one main window and one message loop.
class WindowLayer {
public:
    virtual ~WindowLayer() = default;
    // Queues the quit request for the message loop and returns at once.
    virtual void PostQuit() = 0;
    // Creates the main window and shows it.
    virtual void ShowMainWindow(const WindowSettings& settings) = 0;
    // Handles messages until the quit request is met.
    virtual void RunMessageLoop() = 0;
};

class TForm : public TComponent {
public:
    ~TForm() override = default;

    int Left = 0, Top = 0, Width = 0, Height = 0;
    std::string Caption;
    TColor Color = clBtnFace;
    TFont Font;
    bool OldCreateOrder = false;
    TNotifyEvent OnCreate;
    int PixelsPerInch = 96;
    int TextHeight = 13;
    bool Visible = false;  // the application shows its main form in Run

    // Called once construction is complete: binds the stored event names and,
    // with OldCreateOrder false, fires OnCreate.
    virtual void AfterConstruction();

    WindowSettings Settings() const { return {Left, Top, Width, Height, Caption, Color}; }

protected:
    TForm(TComponent* owner, const TFormDefinition& stored);
    // Makes a handler available to the stored definition under its name.
    void Publish(const std::string& name, TNotifyEvent handler);

private:
    void DoCreate();

    const char* storedOnCreate_;
    std::map<std::string, TNotifyEvent> published_;
};

class TApplication : public TComponent {
public:
    // Becomes the global Application for its lifetime.
    explicit TApplication(WindowLayer& windows);
    ~TApplication() override;

    void Initialize() {}

    // Creates a form owned by the application; the first becomes the main
    // form. The reference is set before OnCreate fires, so handlers may use it.
    template <class FormClass>
    void CreateForm(FormClass*& reference) {
        auto* form = new FormClass(this);
        reference = form;
        if (MainForm == nullptr) MainForm = form;
        form->AfterConstruction();
    }

    // Shows the main form and handles messages until the quit request.
    void Run();
    // Posts the quit request; returns at once.
    void Terminate();

    TForm* MainForm = nullptr;
    bool Terminated = false;

private:
    WindowLayer& windows_;
};

extern TApplication* Application;

}  // namespace Forms
