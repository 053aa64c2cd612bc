#include "music/optionpages/RynMidiPage.h"

#include "framework/controls/KepButton.h"

#include "OptionPageSupport.h"

#include <QTest>
#include <gtest/gtest.h>

#include <optional>

namespace {

// Replaces the two virtuals that would reach a real device: one answers from a flag, the other
// records the call instead of playing.
class TestMidiPage : public CRynMidiPage {
public:
    using CRynMidiPage::CRynMidiPage;
    bool open = true;
    std::vector<uint16_t> tests; // reverb of each device test played

protected:
    bool HasOpenOutput() const override { return open; }
    void PlayDeviceTest(uint16_t reverbPercent) override { tests.push_back(reverbPercent); }
};

class MidiPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseProgramForms();
        settings.ResetDefaults();
        settings.outputDevice.clear();
        settings.inputDevice.clear();
        // The page asks its sheet by number. 1011 tells whether channels count from 0 or 1, and
        // 1017 gives the reverb percentage that the device test passes on.
        sheet.answers = {{1011, 1}, {1017, 40}};
    }
    void TearDown() override
    {
        // Dialogs and device hooks are set for the whole program, not for one page, so they would
        // leak into the next test if they were not cleared here.
        CRynMidiPage::SetDialogs({});
        RynSetMidiDeviceHooks({});
    }
    // The page fills its controls from the settings when it opens, so a test must change the
    // settings before this call.
    void Open()
    {
        sheet.AddPage(&page);
        sheet.SetActivePage(0);
    }
    // The input "Qwerty Keyboard", always offered last.
    void ChooseKeyboard() { ChooseItem(page, CRynMidiPage::kInput, ComboOf(page, CRynMidiPage::kInput)->count() - 1); }
    bool Enabled(int id) const { return page.GetDlgItem(id)->isEnabled(); }

    // Declared before the page, which keeps a pointer to it, so it is destroyed after the page.
    CRynMidiSettings settings;
    MessageHost host;
    QuerySheet sheet;
    TestMidiPage page{&settings, 0};
};

TEST_F(MidiPageTest, ListsShowTheValuesOfTheSettings)
{
    // An index into the timer list, not milliseconds: 0 stands for 1 ms and 9 for 100 ms.
    settings.period = 5;
    settings.displayFrequency = 3;
    settings.scroll = 2;
    // One bit per channel, from bit 0: bits 4 and 5 are the fifth and sixth channels.
    settings.workspaceChannels = 0x0030;
    settings.metronomeChannel = 9;
    Open();
    const QComboBox* timer = ComboOf(page, CRynMidiPage::kTimer);
    ASSERT_EQ(timer->count(), 10);
    EXPECT_EQ(ItemText(timer, 0), " 1 ms");
    EXPECT_EQ(ItemText(timer, 9), " 100 ms");
    EXPECT_EQ(timer->currentIndex(), 5);
    EXPECT_EQ(ItemText(ComboOf(page, CRynMidiPage::kDisplayUpdates), 5), " Qtn/72");
    EXPECT_EQ(ComboOf(page, CRynMidiPage::kDisplayUpdates)->currentIndex(), 3);
    EXPECT_EQ(ComboOf(page, CRynMidiPage::kScrolling)->currentText().toStdString(), " Constant");
    const QComboBox* channels = ComboOf(page, CRynMidiPage::kSoundChannels);
    // Sixteen channels make eight pairs; without 9 and 10 seven remain, and the automatic entry
    // comes first. That is why index 5 is already 11 and 12.
    ASSERT_EQ(channels->count(), 8);
    EXPECT_EQ(ItemText(channels, 0), " (auto)");
    EXPECT_EQ(channels->currentText().toStdString(), " ch.05 + ch.06");
    EXPECT_EQ(ItemText(channels, 5), " ch.11 + ch.12") << "channels 9 and 10 are never offered";
    EXPECT_EQ(ComboOf(page, CRynMidiPage::kMetronome)->currentText().toStdString(), " ch.10");
    EXPECT_EQ(ListOf(page, CRynMidiPage::kOutput)->item(0)->text().toStdString(), " (none)");
    const QComboBox* inputs = ComboOf(page, CRynMidiPage::kInput);
    EXPECT_EQ(ItemText(inputs, inputs->count() - 1), " Qwerty Keyboard");
    EXPECT_FALSE(page.IsModified());
}

TEST_F(MidiPageTest, ChannelsCountFromZeroOrOne)
{
    sheet.answers[1011] = 0;
    settings.workspaceChannels = 0x0003;
    Open();
    EXPECT_EQ(ComboOf(page, CRynMidiPage::kSoundChannels)->currentText().toStdString(), " ch.00 + ch.01");
    sheet.answers[1011] = 1;
    page.OnSetActive();
    EXPECT_EQ(ComboOf(page, CRynMidiPage::kSoundChannels)->currentText().toStdString(), " ch.01 + ch.02")
        << "refilled, keeping the choice";
    // Entry 0 is not a channel, so the channel stored as 15 stands at index 16.
    EXPECT_EQ(ItemText(ComboOf(page, CRynMidiPage::kMetronome), 16), " ch.16");
}

TEST_F(MidiPageTest, AMissingDeviceShowsNoneAndIsWrittenBackEmpty)
{
    settings.outputDevice = "Synth That Left";
    Open();
    EXPECT_EQ(ListOf(page, CRynMidiPage::kOutput)->currentRow(), 0);
    // A choice in one list writes the other controls back too. That is how the missing device's
    // name becomes empty, although the output list was not touched.
    ChooseItem(page, CRynMidiPage::kScrolling, 0);
    EXPECT_EQ(settings.outputDevice, "");
    EXPECT_EQ(settings.scroll, 0);
    EXPECT_TRUE(page.IsModified());
    EXPECT_FALSE(page.IsChangePending());
}

TEST_F(MidiPageTest, AnInputChoiceMakesItsRecordButNoPendingChange)
{
    RynMidiPageDialogs dialogs;
    // Returning false is what a cancelled dialog does.
    dialogs.inputDetails = [](QWidget*, uint32_t, const std::string&, int, RynMidiInputRecord&) { return false; };
    dialogs.thru = [](QWidget*, CRynMidiSettings&, uint32_t) { return false; };
    CRynMidiPage::SetDialogs(dialogs);
    Open();
    EXPECT_FALSE(Enabled(CRynMidiPage::kInputDetails));
    ChooseKeyboard();
    EXPECT_EQ(settings.inputDevice, "Qwerty Keyboard");
    EXPECT_NE(settings.FindInputRecord("Qwerty Keyboard"), nullptr);
    EXPECT_FALSE(page.IsChangePending());
    EXPECT_TRUE(Enabled(CRynMidiPage::kInputDetails));
    EXPECT_FALSE(Enabled(CRynMidiPage::kThru)) << "thru needs an output too";
    EXPECT_FALSE(Enabled(CRynMidiPage::kOutputDetails));
}

TEST_F(MidiPageTest, TimerPrecisionIsKeptWithinWhatTheSystemOffers)
{
    RynMidiDeviceHooks hooks;
    hooks.timerMinimum = 5;
    hooks.timerMaximum = 30;
    RynSetMidiDeviceHooks(hooks);
    Open();
    struct Case {
        int chosen, stored;
    };
    // The choice is moved to the nearest entry within 5 to 30 ms: entry 0 becomes 4, entry 9
    // becomes 7, and 6 stays. The list must show the corrected entry as well.
    for (const Case c : {Case{0, 4}, Case{6, 6}, Case{9, 7}}) {
        ChooseItem(page, CRynMidiPage::kTimer, c.chosen);
        EXPECT_EQ(settings.period, c.stored) << c.chosen;
        EXPECT_EQ(ComboOf(page, CRynMidiPage::kTimer)->currentIndex(), c.stored) << c.chosen;
    }
    EXPECT_TRUE(page.IsChangePending());
}

TEST_F(MidiPageTest, TestDeviceRefusesWhileAChangeIsPending)
{
    Open();
    // The program's own picture button.
    const auto* button = dynamic_cast<const CKepButton*>(page.GetDlgItem(CRynMidiPage::kTestDevice));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetImageId(), 5385u);
    QTest::mouseClick(page.GetDlgItem(CRynMidiPage::kTestDevice), Qt::LeftButton);
    EXPECT_EQ(page.tests, std::vector<uint16_t>{40});
    // A new timer value makes a change pending, so the next click shows message 10324 and plays
    // nothing. OnOK clears that state.
    ChooseItem(page, CRynMidiPage::kTimer, 3);
    QTest::mouseClick(page.GetDlgItem(CRynMidiPage::kTestDevice), Qt::LeftButton);
    EXPECT_EQ(host.shown, std::vector<int>{10324});
    EXPECT_EQ(page.tests.size(), 1u);
    page.OnOK();
    EXPECT_FALSE(page.IsChangePending());
    QTest::mouseClick(page.GetDlgItem(CRynMidiPage::kTestDevice), Qt::LeftButton);
    EXPECT_EQ(page.tests.size(), 2u);
}

TEST_F(MidiPageTest, TestDeviceFollowsTheOpenOutputNotTheChosenOne)
{
    // Set before opening, because the button's state is checked as soon as the page is up. The
    // other tests choose no output, yet their button works while this flag is true.
    page.open = false;
    Open();
    EXPECT_FALSE(Enabled(CRynMidiPage::kTestDevice));
}

TEST_F(MidiPageTest, ResetKeepsTheDevicesAndTheirRecords)
{
    settings.inputDevice = "Qwerty Keyboard";
    settings.AddDefaultInputRecord("Qwerty Keyboard");
    settings.displayFrequency = 4;
    settings.scroll = 0;
    settings.workspaceChannels = 0x000C;
    settings.metronomeChannel = 3;
    Open();
    ButtonOf(page, CRynMidiPage::kReset)->click();
    EXPECT_FALSE(page.IsChangePending()) << "the timer was at its default";
    EXPECT_EQ(settings.displayFrequency, 1);
    EXPECT_EQ(settings.scroll, 1);
    EXPECT_EQ(settings.workspaceChannels, 0);
    EXPECT_EQ(settings.metronomeChannel, 128);
    EXPECT_EQ(settings.inputDevice, "Qwerty Keyboard");
    EXPECT_NE(settings.FindInputRecord("Qwerty Keyboard"), nullptr);
    EXPECT_EQ(ComboOf(page, CRynMidiPage::kMetronome)->currentIndex(), 0);
    ChooseItem(page, CRynMidiPage::kTimer, 2);
    // Clears the pending change made by the timer choice above; otherwise the last check would
    // pass even if the reset left the timer alone.
    page.OnOK();
    ButtonOf(page, CRynMidiPage::kReset)->click();
    EXPECT_TRUE(page.IsChangePending()) << "the timer went back to 1 ms";
}

TEST_F(MidiPageTest, OutputDetailsMakePendingOnlyForMasterVolume)
{
    // Empty means the dialog is cancelled. The lambda holds a reference, so assigning a record
    // here changes what the next click returns.
    std::optional<RynMidiOutputRecord> edit;
    RynMidiPageDialogs dialogs;
    dialogs.outputDetails = [&edit](QWidget*, uint32_t, const std::string&, bool, RynMidiOutputRecord& record) {
        if (!edit)
            return false;
        record = *edit;
        return true;
    };
    CRynMidiPage::SetDialogs(dialogs);
    settings.outputDevice = "Software Synthesizer";
    Open();
    if (!Enabled(CRynMidiPage::kOutputDetails))
        GTEST_SKIP() << "this product offers no software synthesizer";
    page.OnOK();
    ButtonOf(page, CRynMidiPage::kOutputDetails)->click(); // cancelled
    // The record is created before the dialog is shown and stays even after a cancel.
    ASSERT_NE(settings.FindOutputRecord("Software Synthesizer"), nullptr) << "made when missing";
    RynMidiOutputRecord changed = *settings.FindOutputRecord("Software Synthesizer");
    changed.latencyOut += 20;
    edit = changed;
    ButtonOf(page, CRynMidiPage::kOutputDetails)->click();
    EXPECT_EQ(settings.FindOutputRecord("Software Synthesizer")->latencyOut, changed.latencyOut);
    EXPECT_FALSE(page.IsChangePending());
    // Unlike the latency, the master volume makes a change pending.
    changed.masterVolume = 0x2000;
    edit = changed;
    ButtonOf(page, CRynMidiPage::kOutputDetails)->click();
    EXPECT_TRUE(page.IsChangePending());
}

TEST_F(MidiPageTest, TheThruSheetReturnsOnlyTheThruPart)
{
    RynMidiPageDialogs dialogs;
    // The dialog may write to any field, but the page takes over only the thru ones: the scroll of
    // 0 is dropped and the setting stays at 1.
    dialogs.thru = [](QWidget*, CRynMidiSettings& copy, uint32_t) {
        copy.thruChannel = 5;
        copy.recordingThru = false;
        copy.scroll = 0; // not the thru's to change
        return true;
    };
    CRynMidiPage::SetDialogs(dialogs);
    settings.outputDevice = "Software Synthesizer";
    settings.inputDevice = "Qwerty Keyboard";
    Open();
    if (!Enabled(CRynMidiPage::kThru))
        GTEST_SKIP() << "this product offers no software synthesizer";
    ButtonOf(page, CRynMidiPage::kThru)->click();
    EXPECT_EQ(settings.thruChannel, 5);
    EXPECT_FALSE(settings.recordingThru);
    EXPECT_EQ(settings.scroll, 1);
    EXPECT_TRUE(page.IsModified());
}

} // namespace
