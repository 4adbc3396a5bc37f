// SPDX-License-Identifier: GPL-2.0-or-later
#include "launcher/Forms.h"

#include <algorithm>
#include <stdexcept>

namespace Forms {

TApplication* Application = nullptr;

TComponent::TComponent(TComponent* owner) : owner_(owner) {
    if (owner_ != nullptr) owner_->owned_.push_back(this);
}

TComponent::~TComponent() {
    if (owner_ != nullptr) {
        auto& siblings = owner_->owned_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    // Newest first, as they were built on one another.
    while (!owned_.empty()) {
        TComponent* child = owned_.back();
        owned_.pop_back();
        child->owner_ = nullptr;
        delete child;
    }
}

TForm::TForm(TComponent* owner, const TFormDefinition& stored)
    : TComponent(owner),
      Left(stored.Left),
      Top(stored.Top),
      Width(stored.Width),
      Height(stored.Height),
      Caption(stored.Caption),
      Color(stored.Color),
      Font{stored.Font.Charset, stored.Font.Color, stored.Font.Height, stored.Font.Name,
           stored.Font.Style},
      OldCreateOrder(stored.OldCreateOrder),
      PixelsPerInch(stored.PixelsPerInch),
      TextHeight(stored.TextHeight),
      storedOnCreate_(stored.OnCreate) {}

void TForm::Publish(const std::string& name, TNotifyEvent handler) {
    published_[name] = std::move(handler);
}

void TForm::AfterConstruction() {
    if (storedOnCreate_ != nullptr) {
        auto handler = published_.find(storedOnCreate_);
        // A stored name with no handler behind it is a broken form definition.
        if (handler == published_.end())
            throw std::logic_error(std::string("form definition names no such handler: ") +
                                   storedOnCreate_);
        OnCreate = handler->second;
    }
    // The old order fired OnCreate before the form class's own constructor had
    // run; a C++ base cannot do that safely, so only the new order is kept.
    if (OldCreateOrder) throw std::logic_error("OldCreateOrder is not supported");
    DoCreate();
}

void TForm::DoCreate() {
    if (OnCreate) OnCreate(this);
}

TApplication::TApplication(WindowLayer& windows) : TComponent(nullptr), windows_(windows) {
    Application = this;
}

TApplication::~TApplication() {
    if (Application == this) Application = nullptr;
}

void TApplication::Run() {
    if (MainForm == nullptr) return;
    MainForm->Visible = true;
    windows_.ShowMainWindow(MainForm->Settings());
    windows_.RunMessageLoop();
    Terminated = true;
}

void TApplication::Terminate() { windows_.PostQuit(); }

}  // namespace Forms
