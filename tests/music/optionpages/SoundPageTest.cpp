/*
 * Checks the sound options page, which edits one sound element at a time next to a few settings
 * shared by all. Selecting an element loads its values into the controls; they go back to the
 * settings when another element is selected, when the page is left or when a test sound is played.
 * Some elements borrow values from another and show them greyed. The sheet's answers decide how
 * levels are written and whether a device change blocks the test sound.
 */
#include "music/optionpages/RynSoundPage.h"

#include "app/product/SoundSettings.h"
#include "framework/controls/KepButton.h"
#include "framework/controls/KepSliderCtrl.h"
#include "framework/drawing/KepColors.h"
#include "platform/gdi/KepSysColors.h"

#include "OptionPageSupport.h"

#include <QLabel>

#include <QTest>
#include <gtest/gtest.h>

namespace {

class TestSoundPage : public CRynSoundPage {
public:
    using CRynSoundPage::CRynSoundPage;
    // Read when the test button is clicked, so a test can close the output while the page is up.
    bool open = true;
    std::vector<uint16_t> played;

protected:
    bool HasOpenOutput(bool) const override { return open; }
    void PlayTest(uint16_t id) override { played.push_back(id); }
};

class SoundPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseProgramForms();
        settings.Init(0, 0);
        settings.ResetDefaults();
        sheet.answers = {{1014, 4256}};
    }
    void Open()
    {
        sheet.AddPage(&page);
        sheet.SetActivePage(0);
    }
    // Finds the row by the id stored with it, so tests do not depend on the order of the list. An
    // unknown id leaves the selection as it was.
    void SelectElement(uint16_t id)
    {
        QListWidget* list = ListOf(page, CRynSoundPage::kElements);
        for (int row = 0; row < list->count(); ++row) {
            if (list->item(row)->data(Qt::UserRole).toInt() == id)
                list->setCurrentRow(row);
        }
    }
    bool Enabled(int id) const { return page.GetDlgItem(id)->isEnabled(); }
    int Index(int id) const { return ComboOf(page, id)->currentIndex(); }
    std::string LevelText() const
    {
        return qobject_cast<QLabel*>(page.GetDlgItem(CRynSoundPage::kLevelText))->text().toStdString();
    }

    CSoundSettings settings;
    MessageHost host;
    QuerySheet sheet;
    // The second argument hides the chord style when true.
    TestSoundPage page{&settings, false};
};

TEST_F(SoundPageTest, ValueListsReadAsTheUserExpects)
{
    Open();
    ASSERT_EQ(ListOf(page, CRynSoundPage::kElements)->count(), 8);
    EXPECT_EQ(ListOf(page, CRynSoundPage::kElements)->item(1)->text().toStdString(), " Chord Strum");
    const QComboBox* timing = ComboOf(page, CRynSoundPage::kTiming);
    ASSERT_EQ(timing->count(), 14);
    EXPECT_EQ(ItemText(timing, 0), " 60 bpm");
    EXPECT_EQ(ItemText(timing, 13), " 6000 bpm");
    const QComboBox* duration = ComboOf(page, CRynSoundPage::kDuration);
    EXPECT_EQ(ItemText(duration, 3), " 800 ms");
    EXPECT_EQ(ItemText(duration, 4), " 1.5 sec");
    // The list starts at octave 2, so index 3 is octave 5. Reverb goes in steps of ten: index 4 is
    // 40 percent.
    EXPECT_EQ(ItemText(ComboOf(page, CRynSoundPage::kOctave), 0), " 2");
    EXPECT_EQ(ItemText(ComboOf(page, CRynSoundPage::kReverb), 10), " 100%");
    EXPECT_EQ(ItemText(ComboOf(page, CRynSoundPage::kChordStyle), 2), " Arpeggio");
    // A definition without names still numbers all 128 voices.
    const QComboBox* voices = ComboOf(page, CRynSoundPage::kVoice);
    ASSERT_EQ(voices->count(), 128);
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // prefix and ignores any name that follows.
    EXPECT_EQ(ItemText(voices, 5).rfind(" 05:", 0), 0u) << ItemText(voices, 5);
    EXPECT_EQ(ComboOf(page, CRynSoundPage::kPitch)->count(), 128);
    EXPECT_EQ(Index(CRynSoundPage::kReverb), 4);
}

TEST_F(SoundPageTest, LinkedElementsShowTheirSourceGreyed)
{
    // Element 102 borrows voice and octave from 101, so unusual values here prove that the page
    // shows the source and not defaults of its own.
    settings.GetElement(101)->voice = 19;
    settings.GetElement(101)->octave = 5;
    Open();
    SelectElement(102); // Chord Strum: only its timing is its own
    EXPECT_TRUE(Enabled(CRynSoundPage::kTiming));
    EXPECT_EQ(Index(CRynSoundPage::kTiming), 10);
    // A borrowed value greys the control but not its label; a value the element lacks greys the
    // label too, as 108 shows below.
    for (int id : {CRynSoundPage::kVoice, CRynSoundPage::kDuration, CRynSoundPage::kOctave}) {
        EXPECT_FALSE(Enabled(id)) << id;
        EXPECT_TRUE(Enabled(id == CRynSoundPage::kVoice ? CRynSoundPage::kVoiceLabel
                            : id == CRynSoundPage::kDuration ? CRynSoundPage::kDurationLabel
                                                             : CRynSoundPage::kOctaveLabel))
            << id;
    }
    EXPECT_EQ(Index(CRynSoundPage::kVoice), 19);
    EXPECT_EQ(Index(CRynSoundPage::kOctave), 3);
    EXPECT_FALSE(page.GetLevelSlider()->isEnabled());
    EXPECT_TRUE(Enabled(CRynSoundPage::kLevelLabel));
    EXPECT_EQ(page.GetLevelSlider()->GetPos(), 100);
    EXPECT_EQ(page.GetLevelSlider()->GetThumbColor(), KepGetSysColor(COLOR_BTNSHADOW));

    SelectElement(106); // Metronome Accent lends the metronome's voice
    EXPECT_EQ(Index(CRynSoundPage::kVoice), 115);
    EXPECT_FALSE(Enabled(CRynSoundPage::kVoice));
    EXPECT_TRUE(Enabled(CRynSoundPage::kPitch));

    SelectElement(108); // Tutorial Sound: the level alone
    for (int label : {CRynSoundPage::kVoiceLabel, CRynSoundPage::kTimingLabel, CRynSoundPage::kDurationLabel,
                      CRynSoundPage::kPitchLabel, CRynSoundPage::kOctaveLabel})
        EXPECT_FALSE(Enabled(label)) << label;
    // -1 is an empty choice: there is no voice to show, not even a borrowed one.
    EXPECT_EQ(Index(CRynSoundPage::kVoice), -1);
    EXPECT_EQ(Index(CRynSoundPage::kPitch), -1);
    EXPECT_TRUE(page.GetLevelSlider()->isEnabled());
    EXPECT_EQ(page.GetLevelSlider()->GetThumbColor(), GetStandardColor(1));
}

TEST_F(SoundPageTest, TheLevelTrackIsMarkedInTenths)
{
    Open();
    CKepSliderCtrl* slider = page.GetLevelSlider();
    ASSERT_NE(slider, nullptr);
    ASSERT_GT(slider->width(), slider->height());
    const QImage picture = slider->grab().toImage();
    // A row between the top edge and the thumb: only the tick marks cross it.
    const int row = slider->height() * 15 / 100;
    // The leftmost pixel gives the background colour that the scan compares against.
    const QRgb face = picture.pixel(0, row);
    int ticks = 0;
    for (int x = 1; x < picture.width(); ++x) {
        // Counts only the step from background to mark, so a tick several pixels wide counts once.
        if (picture.pixel(x, row) != face && picture.pixel(x - 1, row) == face)
            ++ticks;
    }
    // Ten steps need eleven marks, both ends included.
    EXPECT_EQ(ticks, 11);
}

TEST_F(SoundPageTest, LevelReadsAsPercentOrAsANumber)
{
    settings.GetElement(101)->level = 127;
    struct Case {
        LRESULT percent, numbering;
        const char* text;
    };
    // Percent wins when it is on: 127 is the full level, 100%. Otherwise the number follows the
    // numbering base, so 127 reads as 128 when counting from one.
    for (const Case c : {Case{1, 0, "100%"}, Case{0, 1, "[128]"}, Case{0, 0, "[127]"}}) {
        sheet.answers[1012] = c.percent;
        sheet.answers[1011] = c.numbering;
        // The page is opened only once; in later rounds activating it again makes it ask the sheet
        // anew.
        if (!page.HasWindow())
            Open();
        else
            page.OnSetActive();
        EXPECT_EQ(LevelText(), c.text);
    }
}

TEST_F(SoundPageTest, ChangesReachTheSettingsWhenLeavingTheElement)
{
    Open();
    ChooseItem(page, CRynSoundPage::kVoice, 40);
    EXPECT_EQ(settings.GetElement(101)->voice, 0) << "read back later";
    SelectElement(104);
    EXPECT_EQ(settings.GetElement(101)->voice, 40);
    ChooseItem(page, CRynSoundPage::kOctave, 0);
    ButtonOf(page, CRynSoundPage::kAction)->click();
    ChooseItem(page, CRynSoundPage::kReverb, 7);
    // Leaving the page stores the values just as changing the element does: index 0 becomes octave
    // 2 and index 7 becomes 70 percent.
    page.OnKillActive();
    EXPECT_EQ(settings.GetElement(104)->octave, 2);
    EXPECT_FALSE(settings.action);
    EXPECT_EQ(settings.globalReverb, 70);
}

TEST_F(SoundPageTest, ResetOneElementOrEverything)
{
    settings.GetElement(101)->voice = 9;
    settings.GetElement(104)->voice = 9;
    settings.chordStyle = 2;
    settings.action = false;
    Open();
    // This button resets the selected element alone, here 101, which is selected on opening.
    // Element 104 and the shared chord style keep their values.
    ButtonOf(page, CRynSoundPage::kReset)->click();
    EXPECT_EQ(settings.GetElement(101)->voice, 0);
    EXPECT_EQ(settings.GetElement(104)->voice, 9);
    EXPECT_EQ(settings.chordStyle, 2);
    ButtonOf(page, CRynSoundPage::kResetAll)->click();
    EXPECT_EQ(settings.GetElement(104)->voice, 0);
    EXPECT_TRUE(ButtonOf(page, CRynSoundPage::kAction)->isChecked());
    EXPECT_EQ(Index(CRynSoundPage::kChordStyle), 0);
    EXPECT_EQ(Index(CRynSoundPage::kReverb), 4);
    EXPECT_TRUE(page.IsModified());
}

TEST_F(SoundPageTest, TestElementWaitsForAPendingDeviceChange)
{
    // With a nonzero answer to 1010 the click shows message 10324 instead of playing.
    sheet.answers[1010] = 1;
    Open();
    // The program's own picture button.
    const auto* button = dynamic_cast<const CKepButton*>(page.GetDlgItem(CRynSoundPage::kTest));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetImageId(), 5385u);
    QTest::mouseClick(page.GetDlgItem(CRynSoundPage::kTest), Qt::LeftButton);
    EXPECT_EQ(host.shown, std::vector<int>{10324});
    EXPECT_TRUE(page.played.empty());
    sheet.answers[1010] = 0;
    page.OnSetActive();
    // The element is not left before the click, so voice 12 reaches the settings only because the
    // test stores the controls first.
    ChooseItem(page, CRynSoundPage::kVoice, 12);
    QTest::mouseClick(page.GetDlgItem(CRynSoundPage::kTest), Qt::LeftButton);
    EXPECT_EQ(page.played, std::vector<uint16_t>{101});
    EXPECT_EQ(settings.GetElement(101)->voice, 12) << "the test plays what the page shows";
    page.open = false;
    QTest::mouseClick(page.GetDlgItem(CRynSoundPage::kTest), Qt::LeftButton);
    EXPECT_EQ(page.played.size(), 1u);
}

TEST_F(SoundPageTest, TheChordStyleCanBeHidden)
{
    TestSoundPage hidden(&settings, true);
    sheet.AddPage(&hidden);
    sheet.SetActivePage(0);
    // isVisibleTo leaves out whether the page itself is on screen. isVisible would be false for
    // every control of a page that is not shown and would prove nothing.
    EXPECT_FALSE(hidden.GetDlgItem(CRynSoundPage::kChordStyle)->isVisibleTo(&hidden));
    EXPECT_FALSE(hidden.GetDlgItem(CRynSoundPage::kChordStyleLabel)->isVisibleTo(&hidden));
}

} // namespace
