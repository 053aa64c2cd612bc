/*
 * Checks that the login dialog's help topic equals the mode it was set up with, for modes 0, 1 and
 * 2.
 */
#include "music/network/RynNetworkLoginDlg.h"
#include "music/settings/RynNetworkSettings.h"

#include "NetworkFixture.h"

namespace {

using LoginDialog = nettest::NetworkTest;

TEST_F(LoginDialog, HelpShowsTheTopicOfTheMode)
{
    CRynNetworkSettings settings;
    for (int mode : {0, 1, 2}) {
        CRynNetworkLoginDlg dialog;
        dialog.Setup(mode, settings, "ann@example.org", "secret");
        EXPECT_EQ(dialog.GetHelpContext(), mode);
    }
}

} // namespace
