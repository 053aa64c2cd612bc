// Every test of this program meets what a newly started program meets, whichever tests ran
// before it in the same process: the element lists are empty until the settings store fills
// them with the product's, the dialog forms are the built-in ones, the sound service has the
// program's own set-up and the clipboard is empty.
// Otherwise a sheet test's own short list of print elements stays in place of the product's
// (the tutorials report then lacks its footer element), and a form folder added by a start-up
// test brings the welcome box to every later start, and a test's SoundFont, removed with its
// folder, stays the one the next test's program renders with.
#include "framework/settings/KepDisplaySettings.h"
#include "framework/settings/KepFormatSettings.h"
#include "framework/settings/KepLayoutSettings.h"
#include "platform/ui/KepForms.h"
#include "platform/vrmulti/VrmConfig.h"
#include "platform/vrmulti/Vrmulti.h"

#include <QClipboard>
#include <QGuiApplication>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class FreshProcessState : public ::testing::EmptyTestEventListener {
public:
    FreshProcessState() : formFolders_(KepForms::Folders()) {}

    void OnTestStart(const ::testing::TestInfo&) override
    {
        CKepFormatSettings::ResetOrderForTest();
        CKepDisplaySettings::ResetOrderForTest();
        CKepLayoutSettings::ResetOrderForTest();
        KepForms::SetFolders(formFolders_);
        Vrm_Configure(VrmConfig{});
        if (QGuiApplication::instance() != nullptr)
            QGuiApplication::clipboard()->clear();
    }

private:
    const std::vector<std::string> formFolders_;
};

[[maybe_unused]] const bool g_freshProcessState = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshProcessState);
    return true;
}();

} // namespace
