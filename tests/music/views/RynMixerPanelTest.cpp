#include "app/product/SongSettings.h"
#include "app/product/StaffSettings.h"
#include "framework/controls/KepKnobCtrl.h"
#include "framework/controls/KepLightButton.h"
#include "framework/controls/KepSliderCtrl.h"
#include "framework/drawing/KepThemeXP.h"
#include "music/document/RynSong.h"
#include "music/events/SegmentEventKinds.h"
#include "music/views/RynMixerPanel.h"
#include "platform/gdi/KepRecordingDC.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/VrxApp.h"
#include "tests/framework/controls/ControlTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>

#include "TimersDue.h"

namespace {

constexpr int kPanelId = 14;

// A mixer over a new song, in a window that records what the panel tells it.
struct MixerHarness {
    CRynSong song{false, CSongSettings::ThisClass(), CStaffSettings::ThisClass()};
    NotifySink sink;
    CRynMixerPanel* panel = nullptr;

    MixerHarness()
    {
        RegisterSegmentEventKindsOnce();
        song.OnNewDocument();
        sink.resize(380, 1000);
        panel = new CRynMixerPanel(20103, true, &sink);
        panel->Create(&sink, kPanelId);
        panel->resize(380, 1000);
        panel->SetSong(&song);
        panel->Refresh();
    }
    template <class T>
    T* Child(int id) const
    {
        return static_cast<T*>(KepGetDlgItem(panel, id));
    }
    std::vector<uint16_t> Sent()
    {
        KepDeliverPosted();
        std::vector<uint16_t> codes;
        for (const auto& [id, code] : sink.commands)
            if (id == kPanelId)
                codes.push_back(code);
        sink.commands.clear();
        return codes;
    }
};

TEST(RynMixerPanel, SevenBitPositionsAndFourteenBitValues)
{
    EXPECT_EQ(CRynMixerPanel::PositionToValue(127), 16383);
    EXPECT_EQ(CRynMixerPanel::PositionToValue(0), 0);
    EXPECT_EQ(CRynMixerPanel::ValueToPosition(8256), 64);
    EXPECT_EQ(CRynMixerPanel::ValueToPosition(16383), 127);
    EXPECT_EQ(CRynMixerPanel::LevelText(100, false), "[100]");
    EXPECT_EQ(CRynMixerPanel::LevelText(127, true), "100%");
}

TEST(RynMixerPanel, OneStripForEachTrackThatMakesNotes)
{
    MixerHarness h;
    std::vector<uint16_t> ids;
    for (int i = 0; i < h.panel->GetStripCount(); ++i)
        ids.push_back(h.panel->GetStrip(i).trackId);
    EXPECT_EQ(ids, (std::vector<uint16_t>{0x0400, 0x0401, 0x0200, 0x0402, 0x0500}));
    EXPECT_NE(h.Child<CKepSliderCtrl>(CRynMixerPanel::kLevelId + 4), nullptr);
    EXPECT_EQ(h.Child<CKepSliderCtrl>(CRynMixerPanel::kLevelId + 5), nullptr);
    // The song has chords: their set-up button is there to press.
    EXPECT_TRUE(KepGetDlgItem(h.panel, CRynMixerPanel::kChordsSetupId)->isEnabled());
}

TEST(RynMixerPanel, DragsAreGatheredAndSentWithTheirLatestValuesInOrder)
{
    MixerHarness h;
    auto* level = h.Child<CKepSliderCtrl>(CRynMixerPanel::kLevelId + 1);
    auto* tempo = h.Child<CKepSliderCtrl>(CRynMixerPanel::kTempoId);
    for (int position : {10, 20, 30}) {
        level->SetPos(position);
        KepPostNotify(level, KEP_SN_CHANGING);
        tempo->SetPos(1200 + position * 10);
        KepPostNotify(tempo, KEP_SN_CHANGING);
    }
    EXPECT_TRUE(h.Sent().empty()) << "nothing before the 100 ms are up";
    EXPECT_EQ(h.panel->GetTempo(), 1500);
    EXPECT_EQ(h.panel->GetStrip(1).level, CRynMixerPanel::PositionToValue(30));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !h.sink.commands.empty(); }, 30000));
    EXPECT_EQ(h.Sent(), (std::vector<uint16_t>{RYN_MXN_TEMPO, RYN_MXN_LEVEL}));
    ASSERT_TRUE(RunTimersDueWithin(150));
    EXPECT_TRUE(h.Sent().empty()) << "each change is sent once";
}

TEST(RynMixerPanel, AButtonSendsWhatIsPendingFirst)
{
    MixerHarness h;
    auto* pan = h.Child<CKepKnobCtrl>(CRynMixerPanel::kPanId + 2);
    pan->SetPos(5);
    KepPostNotify(pan, KEP_KN_CHANGED);
    KepDeliverPosted();
    auto* mute = h.Child<CKepLightButton>(CRynMixerPanel::kMuteId + 2);
    KepPostNotify(mute, 0);
    EXPECT_EQ(h.Sent(), (std::vector<uint16_t>{RYN_MXN_PAN, RYN_MXN_MUTE}));
    // A refresh in between drops what was not sent.
    pan->SetPos(90);
    KepPostNotify(pan, KEP_KN_CHANGED);
    KepDeliverPosted();
    h.panel->Refresh();
    ASSERT_TRUE(RunTimersDueWithin(150));
    EXPECT_TRUE(h.Sent().empty());
}

// Every label the panel draws, with the font it was drawn in, at the panel's present size.
std::vector<KepDrawCall> Labels(CRynMixerPanel& panel)
{
    KepRecordingDC dc(panel.width(), panel.height());
    panel.Render(dc);
    std::vector<KepDrawCall> labels;
    for (const KepDrawCall& call : dc.CallsOf("DrawText"))
        if (!call.text.empty())
            labels.push_back(call);
    return labels;
}

TEST(RynMixerPanel, LabelsOfASmallPanelGetSmallerOrNarrowerLettersButAreNeverCut)
{
    MixerHarness h;
    // Full size: the Part's fonts, H / 45 for names and captions.
    const int32_t full = h.panel->DesignToPixelSize({0, 1000}).cy;
    bool sawName = false;
    for (const KepDrawCall& label : Labels(*h.panel))
        if (label.text == h.panel->GetStrip(0).name) {
            sawName = true;
            EXPECT_EQ(label.font.height, -(full / 45));
            EXPECT_EQ(label.font.width, 0);
        }
    EXPECT_TRUE(sawName);
    // A panel a fifth as large (a high-density screen's narrow window): each label fits its box.
    h.panel->resize(80, 200);
    std::vector<std::string> seen;
    std::vector<KepLogFont> nameFonts;
    for (const KepDrawCall& label : Labels(*h.panel)) {
        seen.push_back(label.text);
        for (int i = 0; i < h.panel->GetStripCount(); ++i)
            if (label.text == h.panel->GetStrip(i).name)
                nameFonts.push_back(label.font);
        EXPECT_EQ(label.flags & DT_END_ELLIPSIS, 0u) << label.text;
        KepRecordingDC measure;
        measure.SelectFont(label.font);
        EXPECT_LE(measure.GetTextExtent(label.text).cx, label.args[2] - label.args[0]) << label.ToString();
    }
    for (const std::string& expected : {std::string("Volume"), std::string("Tempo"), std::string("Meters"),
                                        h.panel->GetStrip(2).name})
        EXPECT_NE(std::find(seen.begin(), seen.end(), expected), seen.end()) << expected;
    // The track names keep one look: all in the font the longest needs.
    ASSERT_EQ(nameFonts.size(), size_t(h.panel->GetStripCount()));
    for (const KepLogFont& font : nameFonts)
        EXPECT_EQ(font, nameFonts.front());
}

// The tempo's value is what plays: the song's tempo under the section's tempo change at the
// play position, back to the song's own when the factor goes.
TEST(RynMixerPanel, TheTempoShownIsTheTempoThatPlays)
{
    MixerHarness h;
    h.song.GetSongSettings().SetTempo(1600);
    h.panel->Refresh();
    const auto shown = [&h] {
        std::vector<std::string> tempos;
        for (const KepDrawCall& label : Labels(*h.panel))
            if (label.text.starts_with("="))
                tempos.push_back(label.text);
        return tempos;
    };
    EXPECT_EQ(shown(), std::vector<std::string>{"=160"});
    h.panel->SetFactor(1, 875000);
    EXPECT_EQ(shown(), std::vector<std::string>{"=140"});
    EXPECT_EQ(h.panel->GetTempo(), 1600) << "the slider still sets the song's tempo";
    h.panel->SetFactor(1, 1000000);
    EXPECT_EQ(shown(), std::vector<std::string>{"=160"});
}

TEST(RynMixerPanel, TheMuteLampsTakeTheLetterFontOfThePanelsSize)
{
    MixerHarness h;
    for (const QSize size : {QSize(380, 1000), QSize(120, 300)}) {
        h.panel->resize(size);
        const int32_t height = h.panel->DesignToPixelSize({0, 1000}).cy;
        for (int i = 0; i < h.panel->GetStripCount(); ++i) {
            const KepLogFont& letter = h.Child<CKepLightButton>(CRynMixerPanel::kMuteId + i)->GetTextFont();
            EXPECT_EQ(letter.height, -std::max(height / 35, 6)) << size.width();
            EXPECT_EQ(letter.width, height / 70) << size.width();
        }
    }
}

} // namespace

namespace {

// The tips of the set-up buttons and mute lamps name their track in the interface font,
// whatever font another control's tip left behind.
TEST(RynMixerPanel, TipsNameTheTrackInTheInterfaceFont)
{
    MixerHarness h;
    const QFont other(QStringLiteral("DejaVu Serif"), 23);
    for (const int id : {CRynMixerPanel::kSetupId + 1, CRynMixerPanel::kMuteId + 1, int(CRynMixerPanel::kSongSetupId)}) {
        SCOPED_TRACE(id);
        QToolTip::setFont(other);
        QWidget* child = KepGetDlgItem(h.panel, id);
        ASSERT_NE(child, nullptr);
        QHelpEvent tip(QEvent::ToolTip, QPoint(2, 2), child->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(child, &tip);
        EXPECT_EQ(QToolTip::font(), VrxGetAppFont(false, false));
        QToolTip::hideText();
    }
    const std::string name = h.panel->GetStrip(1).name;
    EXPECT_EQ(KepGetDlgItem(h.panel, CRynMixerPanel::kSetupId + 1)->toolTip().toStdString(), "Setup " + name);
    EXPECT_EQ(KepGetDlgItem(h.panel, CRynMixerPanel::kMuteId + 1)->toolTip().toStdString(), "Mute " + name);
    EXPECT_EQ(KepGetDlgItem(h.panel, CRynMixerPanel::kChordsSetupId)->toolTip().toStdString(), "Setup Chords");
}

// A track renamed in its set-up keeps its strip, and the strip's tips take the new name.
TEST(RynMixerPanel, TipsFollowARenamedTrack)
{
    MixerHarness h;
    const uint16_t id = h.panel->GetStrip(1).trackId;
    h.song.GetSongSettings().GetParts().Lookup(id)->name = "Fiddle";
    QWidget* before = KepGetDlgItem(h.panel, CRynMixerPanel::kSetupId + 1);
    h.panel->Refresh();
    EXPECT_EQ(KepGetDlgItem(h.panel, CRynMixerPanel::kSetupId + 1), before) << "the strip is kept";
    EXPECT_EQ(KepGetDlgItem(h.panel, CRynMixerPanel::kSetupId + 1)->toolTip().toStdString(), "Setup Fiddle");
    EXPECT_EQ(KepGetDlgItem(h.panel, CRynMixerPanel::kMuteId + 1)->toolTip().toStdString(), "Mute Fiddle");
}

} // namespace

namespace {

// The meters sit in a group frame drawn as the framework draws every group frame (the
// desktop's or the colour scheme's look), not in lines of the panel's own.
TEST(RynMixerPanel, TheMetersSitInTheFrameworksGroupFrame)
{
    MixerHarness h;
    KepRecordingDC panel(h.panel->width(), h.panel->height());
    h.panel->Render(panel);
    // Master area below the strips: T = 600; with the set-up buttons the frame runs from T + 125.
    const KepRect group = h.panel->DesignToPixelRect({228, 600 + 125, 352, 600 + 382});
    KepRecordingDC frame(h.panel->width(), h.panel->height());
    CKepThemeXP().DrawGroupFrames(frame, h.panel->GetColorScheme(), h.panel, {group}, 0);
    std::vector<std::string> drawn;
    for (const KepDrawCall& call : panel.Calls())
        drawn.push_back(call.ToString());
    std::vector<std::string> expected;
    for (const KepDrawCall& call : frame.Calls())
        expected.push_back(call.ToString());
    ASSERT_FALSE(expected.empty());
    EXPECT_NE(std::search(drawn.begin(), drawn.end(), expected.begin(), expected.end()), drawn.end())
        << "the frame's first stroke: " << expected.front();
}

} // namespace
