// SPDX-License-Identifier: GPL-2.0-or-later
#include "launcher/Vornakel32.h"

#include "launcher/Unit1.h"

int Vornakel32(Forms::WindowLayer& windows, Shell::Layer& shell) {
    // Must come before CreateForm, whose OnCreate handler already calls Shell::Execute; with no
    // layer that returns 0.
    Shell::Use useShell(shell);
    Forms::TApplication application(windows);

    Forms::Application->Initialize();
    Forms::Application->CreateForm(Form1);
    Forms::Application->Run();
    return 0;
}
