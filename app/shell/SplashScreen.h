#pragma once
#include "framework/frame/KepSplashScreen.h"

// The program's splash window and About box: its picture, where each text goes, and the
// web address shown without its scheme.
class CSplashScreen : public CKepSplashScreen {
public:
    uint32_t GetBitmapId() const override { return 10; }
    bool GetLineText(std::string& text, int line) const override;
    KepRect GetItemRect(bool about, int item) const override;
    KepSplashLineStyle GetLineStyle(int line) const override;
};
