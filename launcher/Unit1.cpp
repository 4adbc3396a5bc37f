// SPDX-License-Identifier: GPL-2.0-or-later
#include "launcher/Unit1.h"

#include "launcher/Shell.h"

TForm1* Form1 = nullptr;

namespace {

// Stored with the form and applied when it is created. The window is little
// more than its title bar: it is only on the screen for a moment.
const Forms::TFormDefinition Form1Definition = {
    .Left = 323,
    .Top = 240,
    .Width = 112,
    .Height = 27,
    .Caption = "Form1",
    .Color = Forms::clBtnFace,
    .Font = {.Charset = Forms::DEFAULT_CHARSET,
             .Color = Forms::clWindowText,
             .Height = -11,
             .Name = "MS Sans Serif",
             .Style = 0},
    .OldCreateOrder = false,
    .OnCreate = "FormCreate",
    .PixelsPerInch = 96,
    .TextHeight = 13,
};

}  // namespace

TForm1::TForm1(Forms::TComponent* Owner) : TForm(Owner, Form1Definition) {
    Publish("FormCreate", [this](Forms::TObject* Sender) { FormCreate(Sender); });
}

TForm1::~TForm1() {
    if (Form1 == this) Form1 = nullptr;
}

// Start the game, then ask to end: the request waits in the queue until the
// application's message loop runs, after the form has been shown.
void TForm1::FormCreate(Forms::TObject* Sender) {
    (void)Sender;
    Shell::Execute(nullptr, nullptr, GameFile, nullptr, nullptr, Shell::ShowNormal);
    Forms::Application->Terminate();
}
