#include "platform/gdi/KepLogFontOf.h"
#include "music/tools/dialogs/RynPianoCtrl.h"
#include "platform/gdi/KepRecordingDC.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/VrxApp.h"
#include "tests/framework/controls/ControlTestSupport.h"
#include "tests/support/AssertCapture.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr int kPianoId = 11568;

// Keeps where the piano puts the mouse cursor instead of moving the screen's.
class HoldingPiano : public CRynPianoCtrl {
public:
    using CRynPianoCtrl::CRynPianoCtrl;
    std::vector<QPoint> cursorMoves;

protected:
    void MoveCursorTo(const QPoint& global) override { cursorMoves.push_back(mapFromGlobal(global)); }
};

// A piano of C4 to C5 with every key but D enabled, in a window that records its notices.
struct PianoHarness {
    NotifySink sink;
    HoldingPiano* piano = nullptr;

    explicit PianoHarness(bool readOnly = false)
    {
        sink.resize(200, 100);
        piano = new HoldingPiano(&sink);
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

// While a key plays the cursor is held over the keys (x 10 to 139, the client's height); it
// moves freely again once the button is up.
TEST(PianoCtrl, PlayingHoldsTheCursorOverTheKeys)
{
    PianoHarness h;
    EXPECT_EQ(h.piano->GetPlayArea(), QRect(10, 0, 130, 100));
    QTest::mouseMove(h.piano, QPoint(2, 90));
    EXPECT_TRUE(h.piano->cursorMoves.empty()) << "not while nothing plays";
    QTest::mousePress(h.piano, Qt::LeftButton, {}, QPoint(PianoHarness::X(64), 90));
    QTest::mouseMove(h.piano, QPoint(2, 90));
    QTest::mouseMove(h.piano, QPoint(149, 50));
    QTest::mouseMove(h.piano, QPoint(PianoHarness::X(65), 50));
    EXPECT_EQ(h.piano->cursorMoves, (std::vector<QPoint>{QPoint(10, 90), QPoint(139, 50)}));
    QTest::mouseRelease(h.piano, Qt::LeftButton, {}, QPoint(PianoHarness::X(65), 50));
    QTest::mouseMove(h.piano, QPoint(2, 90));
    EXPECT_EQ(h.piano->cursorMoves.size(), 2u);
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
    {
        // Each refusal is a caller's fault, reported as check 192.
        AssertCapture capture;
        EXPECT_FALSE(h.piano->Setup(70, 60, 10, 0, 0, all, false, ""));
        EXPECT_FALSE(h.piano->Setup(60, 128, 10, 0, 0, all, false, ""));
        EXPECT_FALSE(h.piano->Setup(60, 72, 0, 0, 0, all, false, ""));
        ASSERT_EQ(capture.Count(), 3u);
        for (const std::string& fault : capture.Faults())
            EXPECT_EQ(fault.substr(0, 5), "A192@");
        // Labels for more keys than the range holds are cut to the range, and reported (637).
        EXPECT_TRUE(h.piano->Setup(60, 62, 10, 0, 0, all, false, "ZSXD"));
        ASSERT_EQ(capture.Count(), 4u);
        EXPECT_EQ(capture.Faults()[3].substr(0, 5), "A637@");
    }
    ASSERT_TRUE(h.piano->Setup(60, 72, 10, 0x808080, 0xFFFFFF, all, false, ""));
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

// Made over a form's placeholder, the piano takes its place in the tab order: Tab stops on it
// between the controls before and after it, as on any other control of the form.
TEST(PianoCtrl, TabStopsOnThePianoMadeOverAFormItem)
{
    QWidget form;
    form.resize(300, 160);
    auto* before = new QLineEdit(&form);
    before->setGeometry(10, 10, 100, 24);
    auto* placeholder = new QLabel(&form);
    placeholder->setGeometry(10, 40, 280, 80);
    KepSetControlId(placeholder, kPianoId);
    auto* after = new QPushButton("OK", &form);
    after->setGeometry(10, 126, 80, 24);
    auto* piano = new CRynPianoCtrl;
    ASSERT_TRUE(piano->CreateOverItem(&form, kPianoId));
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    before->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_TRUE(piano->hasFocus());
    QTest::keyClick(piano, Qt::Key_Tab);
    EXPECT_TRUE(after->hasFocus());
    QTest::keyClick(after, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_TRUE(piano->hasFocus());
}
