// SPDX-License-Identifier: GPL-2.0-or-later
// Unit1: the launcher's one form.
#pragma once

#include "launcher/Forms.h"

// The game sits beside the launcher under this name; it is all the two
// programs share.
#ifdef _WIN32
inline constexpr char GameFile[] = "Vorngame.exe";
#else
inline constexpr char GameFile[] = "vorngame";
#endif

class TForm1 : public Forms::TForm {
public:
    explicit TForm1(Forms::TComponent* Owner);
    ~TForm1() override;

    void FormCreate(Forms::TObject* Sender);
};

extern TForm1* Form1;
