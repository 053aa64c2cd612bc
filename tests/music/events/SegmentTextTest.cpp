#include "music/events/RynChordSegment.h"
#include "music/events/RynControlSegment.h"
#include "music/events/RynDrumSegment.h"
#include "music/events/RynLyricSegment.h"
#include "music/events/RynMelodySegment.h"
#include "music/events/RynRhythmSegment.h"
#include "music/events/RynScaleSegment.h"
#include "music/events/SegmentClipboard.h"

#include "AssertCapture.h"
#include "SegmentFixtures.h"

#include <gtest/gtest.h>

#include <memory>

using namespace segtest;

namespace {

std::unique_ptr<CRynSegment> MakeSegment(int kind) {
    std::unique_ptr<CRynSegment> segment;
    switch (kind) {
    case 0: segment = std::make_unique<CRynControlSegment>(); break;
    case 1: segment = std::make_unique<CRynChordSegment>(); break;
    case 2: segment = std::make_unique<CRynRhythmSegment>(); break;
    case 3: segment = std::make_unique<CRynScaleSegment>(); break;
    case 4: segment = std::make_unique<CRynMelodySegment>(); break;
    case 5: segment = std::make_unique<CRynDrumSegment>(); break;
    default: segment = std::make_unique<CRynLyricSegment>(); break;
    }
    segment->SetLength(0, 480);
    return segment;
}

struct RoundTrip {
    int kind;
    const char* text;
};

// One stored text per kind, with every event kind each segment accepts.
const RoundTrip kRoundTrips[] = {
    {0, "780,0|0,30010001,404|0,30030002,0,F4240,F4240|0,30030003,1,80000000,7A120|0,30830004,1,101,0,56657273"},
    {0, "5A0,0|0,30010001,304"},
    {1, "780,0|0,31830001,89000001,100,80,"},
    {1, "780,0|0,31830001,89000001,100,30,303437"},
    {1, "780,1"},
    {2, "F00,2"},
    {2, "780,0|0,32150001,F0,0,2,64,1,20|F0,32250002,F0,1E,0,3,50,0,0|1E0,32250006,78,A,1,2,50,5,10"
        "|2D0,32170003,3C,0,0,64,0,0,FFFFFFFE,2000|3C0,32170004,F0,0,1,64,0,0,2,30"
        "|4B0,32970005,F0,0,0,64,0,0,2,3,000020004000|5A0,32160007,F0,0,0,64,0,0,4"},
    {3, "780,0|0,33020001,AD500001,100"},
    {4, "780,0|0,34120001,1E0,3C,64|F0,34240002,F0,3C,3E,64,1,18|F0,34140003,78,40,50,2,10"
        "|1E0,34140004,78,40,50,2,2000|2D0,34140005,78,40,50,1,20|3C0,34940006,F0,40,50,2,3,000040008000"
        "|5A0,34130007,F0,41,50,0"},
    {4, "3C00,1"},
    {5, "780,0|0,35120001,3C,24,64|F0,35240002,F0,3C,26,64,1,18"},
    {6, "780,0|0,36900001,F0,4C61|F0,36900001,F0,"},
    {6, "780,1"},
};

TEST(SegmentText, StoredTextsRoundTripByteForByteForEveryKind) {
    for (const RoundTrip& c : kRoundTrips) {
        auto segment = MakeSegment(c.kind);
        int dropped = -1;
        ASSERT_TRUE(segment->FromText(dropped, c.text)) << c.text;
        EXPECT_EQ(dropped, 0);
        EXPECT_EQ(TextOf(*segment), c.text);
    }
}

TEST(SegmentText, HeaderForms) {
    struct Case {
        const char* text;
        bool ok;
    };
    const Case cases[] = {
        {"780,2", true},
        {"780,3", false},           // transient cells are never stored
        {"780", false},             // no fill mode
        {"780,0|", true},           // an empty segment
        {"780,0,7|", true},         // further header fields are ignored
        {"780,-1", false},
        {",0", false},
        {"xyz,0", false},
        {"0,0", false},             // an empty segment needs a length of at least 1
        {"FFFFFFFF,0", false},      // negative length
    };
    for (const Case& c : cases) {
        CRynMelodySegment segment;
        segment.SetLength(0, 480);
        int dropped = 0;
        EXPECT_EQ(segment.FromText(dropped, c.text), c.ok) << c.text;
    }
}

TEST(SegmentText, MalformedEventsAreRefusedWithoutHarm) {
    const char* refused[] = {
        "780,0|0,34120001,1E0,3C,64|0,34120001,1E0,3C",  // second item malformed
        "780,0|FFFFFFFF,34120001,1E0,3C,64",             // negative tick
        "780,0|7FFFFFFF,34120001,1E0,3C,64",             // tick past the length
        "780,0|0,34120001,1E0,3C,64,5",
        "780,0|0,",
        "780,0|zz,34120001,1E0,3C,64",
        "780,1|0,34120001,1E0,3C,64",                    // a repeat cell with events
    };
    for (const char* text : refused) {
        CRynMelodySegment segment;
        segment.SetLength(0, 480);
        int dropped = 0;
        EXPECT_FALSE(segment.FromText(dropped, text)) << text;
    }
    CRynMelodySegment partial;
    partial.SetLength(0, 480);
    int dropped = 0;
    EXPECT_FALSE(partial.FromText(dropped, refused[0]));
    EXPECT_EQ(partial.GetCount(), 1);  // the first event stays; the caller discards the segment
}

TEST(SegmentText, ForeignKindsAreDroppedAndCountedLegacyKindsUpgraded) {
    CRynChordSegment chord;
    chord.SetLength(0, 480);
    int dropped = 0;
    ASSERT_TRUE(chord.FromText(dropped, "780,0|0,31830001,80000000,0,80,|0,34120001,1E0,3C,64|0,37000000"));
    EXPECT_EQ(dropped, 2);
    EXPECT_EQ(TextOf(chord), "780,0|0,31830001,80000000,0,80,");

    CRynControlSegment control;
    control.SetLength(0, 480);
    ASSERT_TRUE(control.FromText(dropped, "780,0|0,30010001,404|0,30020002,1,7A120"));
    EXPECT_EQ(dropped, 0);
    EXPECT_EQ(TextOf(control), "780,0|0,30010001,404|0,30030002,1,80000000,7A120");

    // An old tempo change upgrades to a kind a melody still does not accept.
    CRynMelodySegment melody;
    melody.SetLength(0, 480);
    ASSERT_TRUE(melody.FromText(dropped, "780,0|0,30020002,1,7A120|0,34120001,1E0,3C,64"));
    EXPECT_EQ(dropped, 1);
    EXPECT_EQ(TextOf(melody), "780,0|0,34120001,1E0,3C,64");
}

// A refused text leaves no event of a kind the segment does not take: the harmony cells'
// operations read the first event as their chord or scale, and may run on what was read.
TEST(SegmentText, RefusedTextsLeaveOnlyEventsTheSegmentTakes) {
    const struct {
        int kind;
        const char* text;
    } cases[] = {
        {1, "|0,3"},                                    // no header, an event of no kind
        {3, "|0,3"},
        {1, "780|0,34120001,1E0,3C,64"},                // no fill mode, a note
        {3, "780,0|0,3|0,34120001,1E0"},                // a bad second item after a foreign one
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::unique_ptr<CRynSegment> segment = MakeSegment(c.kind);
        int dropped = 0;
        EXPECT_FALSE(segment->FromText(dropped, c.text));
        EXPECT_TRUE(segment->IsEmpty());
        segment->Transpose(0, segment->GetLength(), 5);
        segment->Validate();
        segment->SetPattern(c.kind == 1 ? 0x89000001u : 0xAD500001u);
        if (auto* chord = dynamic_cast<CRynChordSegment*>(segment.get()))
            chord->SetBass(CRynChordSegment::kNoPitch);
    }
    // A paste that is refused keeps no foreign event either.
    CRynChordSegment chord;
    chord.SetLength(1920, 480);
    EXPECT_EQ(chord.PasteClipboardText("1,0|0,31830001,89000001,100,80,|0,3", 0), 2);
    ASSERT_EQ(chord.GetCount(), 1);
    EXPECT_EQ(chord.GetTypeAt(0), 0x31830001u);
}

TEST(SegmentText, ReadingWithoutResolutionIsAnInternalFault) {
    AssertCapture capture;
    CRynMelodySegment segment;
    int dropped = 0;
    EXPECT_FALSE(segment.FromText(dropped, "780,0"));
    EXPECT_EQ(capture.Count(), 1u);
}

class SegmentClipboardTest : public ::testing::Test {
protected:
    void SetUp() override { RynClearSegmentClipboard(); }
    void TearDown() override { RynClearSegmentClipboard(); }
};

TEST_F(SegmentClipboardTest, CopyWritesKindOffsetAndTheListedEvents) {
    CRynMelodySegment source;
    source.SetLength(3840, 480);
    Add(source, 0, Note(480, 60));
    Add(source, 0x3C0, Note(240, 62));
    Add(source, 0x5A0, Note(240, 64));
    EXPECT_FALSE(CRynSegment::IsClipboardAvailable());
    source.CopyText(0x3C0, {1, 2});
    EXPECT_TRUE(CRynSegment::IsClipboardAvailable());
    std::string text;
    ASSERT_TRUE(CRynSegment::GetClipboardText(text));
    EXPECT_EQ(text, "4,3C0|3C0,34120001,F0,3E,64|5A0,34120001,F0,40,64");

    CRynMelodySegment target;
    target.SetLength(3840, 480);
    EXPECT_EQ(target.PasteText(0x780), 0);
    EXPECT_EQ(Ticks(target), (std::vector<int32_t>{0x780, 0x960}));

    source.CopyText(0, {});
    ASSERT_TRUE(CRynSegment::GetClipboardText(text));
    EXPECT_EQ(text, "4,0");
}

TEST_F(SegmentClipboardTest, PasteResults) {
    struct Case {
        const char* text;
        int result;
    };
    const Case cases[] = {
        {"5,0|0,35120001,3C,24,64", 1},              // copied from a drum segment
        {"4,0|0,35120001,3C,24,64", 2},              // a drum beat in melody text
        {"4,0|0,34120001,3C", 2},                    // bad item
        {"4", 2},                                    // no offset
        {"zz,0", 2},
        {"100,0", 2},                                // kind above a byte
        {"4,80000000|7FFFFFFF,34120001,3C,3C,64", 2},  // the shift leaves the 32-bit range
        {"4,0", 0},
    };
    for (const Case& c : cases) {
        CRynMelodySegment target;
        target.SetLength(1920, 480);
        Add(target, 0, Note(60, 50));
        EXPECT_EQ(target.PasteClipboardText(c.text, 0), c.result) << c.text;
        if (c.result == 1) {
            EXPECT_EQ(target.GetCount(), 1);  // left unchanged
        }
    }
    CRynMelodySegment target;
    target.SetLength(1920, 480);
    EXPECT_EQ(target.PasteText(0), 2);  // nothing on the clipboard
}

}  // namespace
