#include "framework/app/KepApp.h"
#include "framework/controls/KepCtrl.h"
#include "framework/document/KepDoc.h"
#include "framework/icons/KepIconManager.h"

#include <gtest/gtest.h>

namespace {

class ControlsApp : public CKepApp {
public:
    ControlsApp() : CKepApp("Kestrova Test") {}

protected:
    std::unique_ptr<CKepDoc> CreateDocument() override { return nullptr; }
};

// The custom controls draw with the application's visual-styles object and icon manager
// from the moment the manager is installed, and stop when the application goes.
TEST(KepAppControlsTest, TheApplicationGivesTheControlsItsThemeAndIcons)
{
    {
        ControlsApp app;
        ASSERT_NE(app.GetTheme(), nullptr);
        app.SetIconManager(std::make_unique<CKepIconManager>());
        EXPECT_EQ(CKepCtrl::Theme(), app.GetTheme());
        EXPECT_EQ(CKepCtrl::Icons(), app.GetIconManager());
    }
    EXPECT_EQ(CKepCtrl::Theme(), nullptr);
    EXPECT_EQ(CKepCtrl::Icons(), nullptr);
}

} // namespace
