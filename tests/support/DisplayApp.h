#pragma once

#include "DisplayStore.h"
#include "framework/app/KepApp.h"

#include <memory>

// An application object whose settings are the general and display groups at their defaults.
class DisplayApp : public CKepApp {
public:
    DisplayApp() : CKepApp("Kestrova Test") { SetConfigManager(std::make_unique<DisplayStore>()); }

protected:
    std::unique_ptr<CKepDoc> CreateDocument() override { return nullptr; }
};
