/*
 * Builds a one-cell editing session for tests and drives it with synthetic input. A harness
 * prepares bars, part and an empty segment, and a test then adds notes to that segment and loads
 * it into the editor. Mouse and key helpers act on the editor's grid and deliver posted messages
 * before returning, so a test can check results straight away. The editor's notifications arrive
 * at the host window, which keeps them for the test and for undo. Segments are compared and
 * restored as text.
 */
#pragma once
// A segment editor in a host window that acts like the Track view: every "segment changed"
// becomes an undo step holding the text before (from the editor's snapshot) and after.
#include "framework/controls/KepScrollCtrl.h"
#include "music/events/RynDrumSegment.h"
#include "music/events/RynMelodySegment.h"
#include "music/events/RynPartRecord.h"
#include "music/events/RynSegmentEvent.h"
#include "music/events/RynTimeSigArray.h"
#include "music/events/SegmentClipboard.h"
#include "music/segment/controls/RynMelodyDataCtrl.h"
#include "music/segment/controls/RynSegmentCtrl.h"
#include "music/segment/controls/RynSegmentHeaderCtrl.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepWnd.h"

#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace segtest {

constexpr int kEditorId = 7;
// Ticks per quarter note: a 4/4 bar is 4 * 144 = 576 ticks, so the harness's two-bar cell is 1152
// long.
constexpr int32_t kRes = 144;

// Gives a snapshot by value: the string stays as it is when the segment is edited later, and Undo
// can parse it back.
inline std::string TextOf(const CRynSegment& segment)
{
    std::string text;
    segment.ToText(text);
    return text;
}

// Records the messages instead of showing them, with a chosen answer.
class TestEditor : public CRynSegmentCtrl {
public:
    using CRynSegmentCtrl::CRynSegmentCtrl;
    std::vector<std::string> asked;
    // The message box buttons and icon of each question.
    std::vector<uint32_t> askedTypes;
    // Given to every question until the test sets another value.
    int answer = 7; // IDNO
    // Looks at a context menu in place of the user; answers the command chosen.
    std::function<int(QMenu&)> chooseFromMenu;
    // The pitches the rows were sounded at, in order; 128 where a row was silenced.
    std::vector<int32_t> sounded;

protected:
    int AskUser(const std::string& text, uint32_t type) override
    {
        asked.push_back(text);
        askedTypes.push_back(type);
        return answer;
    }
    // No menu is opened; without a function set, the result is 0.
    int ChooseFromMenu(QMenu& menu, const QPoint&) override { return chooseFromMenu ? chooseFromMenu(menu) : 0; }
    void SoundRow(int32_t row, int32_t tick) override { sounded.push_back(GetRowPitch(row, tick)); }
};

class Host : public KepWnd {
public:
    struct Step {
        std::string before;
        std::string after;
    };
    std::vector<Step> steps;
    // Every code the editor sent, in order, including those that make no step.
    std::vector<uint16_t> codes;
    // Not owned. It must be set before the editor reports a change, because the handler reads both
    // segments through it.
    TestEditor* editor = nullptr;

protected:
    bool OnCommand(int id, uint16_t code, LPARAM) override
    {
        if (id != kEditorId)
            return false;
        codes.push_back(code);
        // Both texts are taken while the notification is handled, so each step pairs the snapshot
        // with the segment as they stand at that moment.
        if (code == CRynSegmentCtrl::kSegmentChanged)
            steps.push_back({TextOf(*editor->GetSnapshotSegment()), TextOf(*editor->GetSegment())});
        return true;
    }
};

// Member order matters: destruction runs in reverse, so the host window goes before the segment,
// setting and time signatures that the editor was given pointers to.
struct Harness {
    CRynTimeSigArray sigs;
    RynPartRecord part;
    std::unique_ptr<CRynSegment> segment;
    CKepEventKernel setting;
    SegmentPlacement placement;
    Host host;
    TestEditor* editor = nullptr;

    // A melody (kind 4, rows 60-72) or drum (kind 5, five drums) cell over bars 1-2 of four
    // 4/4 bars, the editor 800 x 400 pixels.
    explicit Harness(bool drums = false, int width = 800, int height = 400)
    {
        // The clipboard is shared by all harnesses in the process, so a copy made in an earlier
        // test would otherwise still be there.
        RynClearSegmentClipboard();
        sigs.Reset(kRes);
        sigs.AppendBars(0x0404, 4);
        CRynSegmentEvent maker;
        if (drums) {
            segment = std::make_unique<CRynDrumSegment>();
            const uint8_t kit[] = {36, 38, 42, 46, 49};
            setting.Copy(*maker.MakeDrumKit(5, kit));
            // The high byte is the segment kind, 5 here and 4 for melody; it has to agree with
            // placement.segmentKind below.
            part.trackId = 0x0500;
        } else {
            segment = std::make_unique<CRynMelodySegment>();
            setting.Copy(*maker.MakeNoteRange(60, 72));
            part.trackId = 0x0400;
        }
        part.rangeSetting.Copy(setting);
        segment->SetLength(sigs.GetBarsLength(1, 2), kRes);
        placement.resolution = kRes;
        placement.segmentKind = drums ? 5 : 4;
        placement.firstBar = 1;
        placement.lastBar = 2;
        placement.timeSigs = &sigs;
        host.resize(width, height);
        CRynSegmentHeaderCtrl* header =
            drums ? new CRynSegmentHeaderCtrl() : static_cast<CRynSegmentHeaderCtrl*>(new CRynMelodyHeaderCtrl());
        CRynSegmentDataCtrl* grid = drums ? static_cast<CRynSegmentDataCtrl*>(new CRynDrumDataCtrl())
                                          : static_cast<CRynSegmentDataCtrl*>(new CRynMelodyDataCtrl());
        editor = new TestEditor(header, grid, &host);
        KepSetControlId(editor, kEditorId);
        editor->setGeometry(0, 0, width, height);
        host.editor = editor;
        host.show();
        (void)QTest::qWaitForWindowExposed(&host);
    }

    // Writes directly to the stored segment, bypassing the editor, so it causes no notification
    // and no undo step. Meant for filling the cell before Load.
    void AddNote(int32_t tick, int32_t duration, int32_t pitch, int32_t velocity = 100)
    {
        CRynSegmentEvent note;
        if (placement.segmentKind == 5)
            note.MakeDrumBeat(duration, pitch, velocity);
        else
            note.MakeNote(duration, pitch, velocity);
        segment->Insert(tick, note.GetKernel(), false);
    }

    // The codes are cleared only after the posted messages have run, so a test sees just what its
    // own actions cause. Recorded steps are kept.
    void Load(int32_t cursorBar = 1)
    {
        editor->SetSegment(segment.get(), &part, &setting, placement, cursorBar, nullptr, false, 0x8000);
        KepDeliverPosted();
        host.codes.clear();
    }

    CRynSegmentDataCtrl* Grid() const { return editor->GetGrid(); }
    const CRynSegmentLayout& Layout() const { return editor->GetLayout(); }
    std::string Text() const { return TextOf(*editor->GetSegment()); }

    // The grid point at a tick of the segment, in the middle of a pitch's row.
    QPoint At(int32_t tick, int32_t pitch) const
    {
        // The pitch must have a row in the loaded setting. The point holds for the current scroll
        // position only, so work it out again after scrolling.
        const int32_t row = Grid()->Model().PitchToRow(pitch);
        const int32_t x = Layout().TickToViewX(tick, Grid()->GetScrollX());
        // RowToViewY gives the row's lower edge; half a row height up is its middle.
        const int32_t y = Layout().RowToViewY(row, Grid()->GetScrollY()) - Layout().GetRowHeight() / 2;
        return QPoint(x, y);
    }

    void Press(QPoint point, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mousePress(Grid(), Qt::LeftButton, modifiers, point);
        KepDeliverPosted();
    }
    void Move(QPoint point, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Built by hand because QTest::mouseMove takes no modifiers. No button changes, but the
        // left one is reported as held, which makes this a drag and not a hover.
        QMouseEvent move(QEvent::MouseMove, point, Grid()->mapToGlobal(point), Qt::NoButton, Qt::LeftButton,
                         modifiers);
        QApplication::sendEvent(Grid(), &move);
        KepDeliverPosted();
    }
    void Release(QPoint point, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseRelease(Grid(), Qt::LeftButton, modifiers, point);
        KepDeliverPosted();
    }
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        Press(from, modifiers);
        // The halfway stop gives the grid two moves per drag: from (100, 40) to (300, 80) it
        // passes (200, 60).
        Move(QPoint((from.x() + to.x()) / 2, (from.y() + to.y()) / 2), modifiers);
        Move(to, modifiers);
        Release(to, modifiers);
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyPress(Grid(), key, modifiers);
        QTest::keyRelease(Grid(), key, modifiers);
        KepDeliverPosted();
    }
    // Undoes the last step the way the Track view does: the segment before goes back in.
    void Undo()
    {
        // A failed ASSERT leaves only this function; the calling test runs on.
        ASSERT_FALSE(host.steps.empty());
        // The text is parsed into a segment of the same kind as the one being edited.
        std::unique_ptr<CRynSegment> before = segment->GetKind() == 5
                                                  ? std::unique_ptr<CRynSegment>(new CRynDrumSegment())
                                                  : std::unique_ptr<CRynSegment>(new CRynMelodySegment());
        before->SetLength(0, kRes);
        int dropped = 0;
        ASSERT_TRUE(before->FromText(dropped, host.steps.back().before));
        editor->ReplaceSegment(before.get(), nullptr);
        // Dropping the step lets a second call go back one edit further.
        host.steps.pop_back();
    }
};

} // namespace segtest
