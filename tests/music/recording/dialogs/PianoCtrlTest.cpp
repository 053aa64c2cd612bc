#include "music/recording/dialogs/RynPianoCtrl.h"
#include "platform/gdi/KepLogFontOf.h"
#include "platform/gdi/KepRecordingDC.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/VrxApp.h"
#include "tests/framework/controls/ControlTestSupport.h"

#include <QFontMetrics>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr int kPianoId = 11568;

// A piano of C4 to C5 with every key but D enabled, in a window that records its notices.
struct PianoHarness {
    NotifySink sink;
    CRynPianoCtrl* piano = nullptr;

    explicit PianoHarness(bool readOnly = false)
    {
        sink.resize(200, 100);
        piano = new CRynPianoCtrl(&sink);
        KepSetControlId(piano, kPianoId);
        piano->setGeometry(0, 0, 150, 100);
        piano->show();
        CKepMidiMap enabled;
        enabled.SetIdentity();
        enabled.SetAt(62, CKepMidiMap::kUnmapped);
        EXPECT_TRUE(piano->Setup(60, 72, 10, 0x808080, 0xFFFFFF, enabled, readOnly, ""));
    }
    // The x in the middle of a key's slot (margin 10).
    static int X(int key) { return 10 + (key - 60) * 10 + 5; }
    std::vector<uint16_t> Codes()
    {
        KepDeliverPosted();
        std::vector<uint16_t> codes;
        for (const auto& [id, code] : sink.commands)
            if (id == kPianoId)
                codes.push_back(code);
        sink.commands.clear();
        return codes;
    }
};

constexpr uint16_t kOn = CRynPianoCtrl::kKeyPressed;
constexpr uint16_t kOff = CRynPianoCtrl::kKeyReleased;

} // namespace

TEST(PianoCtrl, DraggingAcrossKeysPressesEachAndReleasesOnce)
{
    PianoHarness h;
    QTest::mousePress(h.piano, Qt::LeftButton, {}, QPoint(PianoHarness::X(60), 90));
    EXPECT_EQ(h.piano->GetSelectedKey(), 60);
    QTest::mouseMove(h.piano, QPoint(PianoHarness::X(61), 90));
    QTest::mouseMove(h.piano, QPoint(PianoHarness::X(63), 90));
    EXPECT_EQ(h.piano->GetSelectedKey(), 63);
    QTest::mouseRelease(h.piano, Qt::LeftButton, {}, QPoint(PianoHarness::X(63), 90));
    EXPECT_EQ(h.Codes(), (std::vector<uint16_t>{kOn, kOn, kOn, kOff}));
    EXPECT_EQ(h.piano->GetSelectedKey(), CRynPianoLayout::kNoKey);
}

TEST(PianoCtrl, DisabledKeysAndTheEdgeStopTheSound)
{
    PianoHarness h;
    // Pressing the disabled D starts tracking silently; moving onto E sounds it.
    QTest::mousePress(h.piano, Qt::LeftButton, {}, QPoint(PianoHarness::X(62), 90));
    EXPECT_TRUE(h.Codes().empty());
    QTest::mouseMove(h.piano, QPoint(PianoHarness::X(64), 90));
    EXPECT_EQ(h.Codes(), (std::vector<uint16_t>{kOn}));
    // Off the keys: released once, and nothing more on the button's release.
    QTest::mouseMove(h.piano, QPoint(2, 90));
    QTest::mouseRelease(h.piano, Qt::LeftButton, {}, QPoint(2, 90));
    EXPECT_EQ(h.Codes(), (std::vector<uint16_t>{kOff}));
}

TEST(PianoCtrl, ReadOnlyIgnoresTheLeftButtonButReportsTheRight)
{
    PianoHarness h(true);
    QTest::mouseClick(h.piano, Qt::LeftButton, {}, QPoint(PianoHarness::X(60), 90));
    QTest::mouseClick(h.piano, Qt::RightButton, {}, QPoint(PianoHarness::X(60), 90));
    EXPECT_EQ(h.Codes(), (std::vector<uint16_t>{CRynPianoCtrl::kRightClick}));
}

TEST(PianoCtrl, SetupRefusesBadRangesAndKeyStatesShowPressed)
{
    PianoHarness h;
    CKepMidiMap all;
    all.SetIdentity();
    EXPECT_FALSE(h.piano->Setup(70, 60, 10, 0, 0, all, false, ""));
    EXPECT_FALSE(h.piano->Setup(60, 128, 10, 0, 0, all, false, ""));
    EXPECT_FALSE(h.piano->Setup(60, 72, 0, 0, 0, all, false, ""));
    EXPECT_EQ(h.piano->GetLayout().GetLowest(), 60);
    CKepMidiMap states;
    states.Fill(0);
    states.SetAt(64, 1);
    h.piano->SetKeyStates(states);
    EXPECT_TRUE(h.piano->IsKeyDown(64));
    EXPECT_FALSE(h.piano->IsKeyDown(65));
    // The pressed colour fills the held key's visible lower part.
    const QImage face = h.piano->PaintedFace();
    EXPECT_EQ(face.pixelColor(PianoHarness::X(64), 90).rgb() & 0xFFFFFF, 0x808080u);
    EXPECT_EQ(face.pixelColor(PianoHarness::X(65), 90).rgb() & 0xFFFFFF, 0xFFFFFFu);
}

namespace {
// The piano's picture as a list of drawing calls.
class DrawnPiano : public CRynPianoCtrl {
public:
    using CRynPianoCtrl::CRynPianoCtrl;
    void Paint(KepDC& dc) { PaintContent(dc, {0, 0, width(), height()}, GetScrollX(), 0); }
};
} // namespace

// The computer keys on the keys are written in the small interface font, centred in the mark's
// place widened by half a character of the large interface font on every side.
TEST(PianoCtrl, KeyLabelsUseTheSmallInterfaceFont)
{
    NotifySink sink;
    sink.resize(200, 100);
    auto* piano = new DrawnPiano(&sink);
    piano->setGeometry(0, 0, 150, 100);
    CKepMidiMap enabled;
    enabled.SetIdentity();
    ASSERT_TRUE(piano->Setup(60, 72, 10, 0x808080, 0xFFFFFF, enabled, false, "ZSXDCVGBHNJMQ"));
    KepRecordingDC dc;
    piano->Paint(dc);
    const KepLogFont small = KepLogFontOf(VrxGetAppFont(false, false));
    const int32_t grow = QFontMetrics(VrxGetAppFont(true, false)).averageCharWidth() / 2;
    int labels = 0;
    for (const KepDrawCall& call : dc.CallsOf("DrawText")) {
        if (call.text != "Z")
            continue;
        ++labels;
        EXPECT_EQ(call.font.faceName, small.faceName);
        EXPECT_EQ(call.font.height, small.height);
        ASSERT_EQ(call.args.size(), 4u);
        EXPECT_EQ(call.args[2] - call.args[0], std::clamp(10 * 5 / 7, 3, 8) + 2 * grow);
    }
    EXPECT_EQ(labels, 1);
}
