#include <gtest/gtest.h>

#include "SegmentEditorHarness.h"

#include "music/events/SegmentClipboard.h"
#include "music/events/SegmentEventKinds.h"
#include "music/song/RynSegmentFactory.h"

#include <cstdio>

namespace {

using segtest::Harness;
using segtest::kRes;

// One event of the harness's text form: tick, kind, duration, pitch, velocity 100.
std::string Event(bool drums, int32_t tick, int32_t duration, int32_t pitch)
{
    char text[64];
    std::snprintf(text, sizeof text, "%X,%s,%X,%X,64", unsigned(tick), drums ? "35120001" : "34120001",
                  unsigned(duration), unsigned(pitch));
    return text;
}

// A cell that plays its style (over its whole two bars) or the cell before it (one bar, so it
// plays twice) keeps all of that when a drum hit or a note is drawn or pasted into it: the cell
// turns into plain events holding what it played and the new event, the new event alone is
// selected, and undo gives the filled cell back.
TEST(FilledCellEdit, AnEventDrawnOrPastedIntoAnAutostyleOrRepeatCellJoinsWhatTheCellPlayed)
{
    for (bool drums : {true, false}) {
        for (uint16_t mode : {CRynSegment::kFillAutostyle, CRynSegment::kFillRepeat}) {
            for (bool paste : {false, true}) {
                SCOPED_TRACE(testing::Message() << (drums ? "drums" : "melody") << " fill " << mode
                                                << (paste ? " paste" : " draw"));
                const int32_t a = drums ? 36 : 60;
                const int32_t b = drums ? 38 : 64;
                const int32_t drawn = drums ? 42 : 62;
                Harness h(drums);
                std::unique_ptr<CRynSegment> played = RynCloneSegment(*h.segment);
                played->RemoveAll();
                CRynSegmentEvent maker;
                std::string expected;
                if (mode == CRynSegment::kFillAutostyle) {
                    played->SetLength(h.segment->GetLength(), kRes);
                    for (auto [tick, pitch] : {std::pair{0, a}, std::pair{0x240, b}})
                        played->Insert(tick, drums ? maker.MakeDrumBeat(0x30, pitch, 100)
                                                   : maker.MakeNote(0x30, pitch, 100),
                                       false);
                    h.placement.autostyleSource = played.get();
                    expected = "480,0|" + Event(drums, 0, 0x30, a) + "|" + Event(drums, 0x90, 0x18, drawn) + "|" +
                               Event(drums, 0x240, 0x30, b);
                } else {
                    played->SetLength(0x240, kRes);
                    played->Insert(0x60, drums ? maker.MakeDrumBeat(0x30, a, 100) : maker.MakeNote(0x30, a, 100),
                                   false);
                    h.placement.repeatSource = played.get();
                    expected = "480,0|" + Event(drums, 0x60, 0x30, a) + "|" + Event(drums, 0x90, 0x18, drawn) + "|" +
                               Event(drums, 0x2A0, 0x30, a);
                }
                h.segment->SetFillMode(mode);
                h.Load();
                const std::string filled = h.Text();
                if (paste) {
                    RynPutSegmentClipboardText(std::string(drums ? "5" : "4") + ",0|" +
                                               Event(drums, 0x90, 0x18, drawn));
                    ASSERT_TRUE(h.editor->Paste());
                    EXPECT_TRUE(h.editor->asked.empty());
                } else {
                    const uint32_t tool = drums ? RYN_SEG_DRUM_BEAT : RYN_SEG_NOTE;
                    h.editor->SetToolState(&tool, nullptr);
                    h.Press(h.At(0x90, drawn));
                    h.Release(h.At(0x90, drawn));
                }
                EXPECT_EQ(h.Text(), expected);
                EXPECT_EQ(h.editor->GetSegment()->GetFillMode(), CRynSegment::kFillEvents);
                EXPECT_EQ(h.editor->GetSelection(), (std::vector<int32_t>{1}));
                ASSERT_EQ(h.host.steps.size(), 1u);
                EXPECT_EQ(h.host.steps[0].before, filled);
                h.Undo();
                EXPECT_EQ(h.editor->GetSegment()->GetFillMode(), mode);
                EXPECT_EQ(h.editor->GetSegment()->GetCount(), 0);
            }
        }
    }
}

} // namespace
