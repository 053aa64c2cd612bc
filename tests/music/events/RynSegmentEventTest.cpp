/*
 * Exercises CRynSegmentEvent, a facade over one event record: it builds records of many kinds,
 * reads and writes their values through attributes, converts between related kinds and upgrades
 * legacy ones. Builders fill a record that the facade owns, while an attached record stays with
 * its holder and is read but not changed. Most checks compare the record's text form, in which the
 * kind comes first and the values follow in hex. Faults raised on purpose are collected by an
 * AssertCapture, which has to exist before the call that raises them.
 */
#include "music/events/RynSegmentEvent.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "framework/foundation/KepEventKernel.h"
#include "music/basics/MusicTime.h"
#include "music/theory/RynPitchArray.h"
#include "platform/core/MulDiv.h"
#include "tests/support/AssertCapture.h"

namespace {

// A null kernel gives an empty text, so a builder that returned nothing shows up as a failed
// comparison and not as a crash.
std::string EventText(const CKepEventKernel* kernel)
{
    std::string text;
    if (kernel != nullptr)
        kernel->ToText(text);
    return text;
}

// The tool defaults the segment tools keep for melody and rhythm parts.
const CKepEventKernel& MelodyDefaults()
{
    // The facade owns the record, so it is static too; a local one would leave the returned
    // reference dangling.
    static CRynSegmentEvent facade;
    static const CKepEventKernel* kernel
        = facade.MakeToolDefaults({96, 1, 1, 24, MakeFraction(1, 4), 0, 0, 0, 8192, 2, 3, 4});
    return *kernel;
}

// Differs from the melody defaults in the fraction, 1/16 in place of 1/4, and in the seventh
// value, 24 in place of 0. The fraction is what the conversion test sees as a different timing.
const CKepEventKernel& RhythmDefaults()
{
    static CRynSegmentEvent facade;
    static const CKepEventKernel* kernel
        = facade.MakeToolDefaults({96, 1, 1, 24, MakeFraction(1, 16), 0, 24, 0, 8192, 2, 3, 4});
    return *kernel;
}

TEST(SegmentEvent, BuildersStoreTheirValuesAtTheirPositions)
{
    // Each point prints as four hex digits, high byte first, so this curve reads 0102FFFF0000 at
    // the end of the bend chord's text.
    const uint16_t curve[3] = {0x0102, 0xFFFF, 0};
    CRynPitchArray voicing;
    voicing.Add(48);
    voicing.Add(55);
    using Build = std::function<CKepEventKernel*(CRynSegmentEvent&)>;
    // Several rows pass a value that does not fit its field to pin down how it is stored. The
    // volume change keeps 1 of 0x101, the sustain note keeps 0x64 of 356, and the bend note raises
    // a precision of 1 to 3. Chord and scale swap the two bytes of their second argument, 0xFF0C
    // becoming CFF, while the section marker stores it unswapped. Negative values print as 32-bit
    // two's complement, so -30 is FFFFFFE2, and a fraction holds its numerator above the low 16
    // bits, so 1/4 is 10004.
    const struct {
        Build build;
        const char* text;
    } cases[] = {
        {[](auto& e) { return e.MakeTimeSig(0x0608); }, "30010001,608"},
        {[](auto& e) { return e.MakeTempoChange(1, KEP_NONE, 500000); }, "30030002,1,80000000,7A120"},
        {[](auto& e) { return e.MakeVolumeChange(0x101, 2, 3); }, "30030003,1,2,3"},
        {[](auto& e) { return e.MakeSectionMarker(2, 0xFF0C, 1, "Verse"); }, "30830004,2,FF0C,1,5665727365"},
        {[](auto& e) { return e.MakeChordRange(4, 40, 3, 1, 0x10002); }, "31050000,4,28,3,1,2"},
        {[&](auto& e) { return e.MakeChord(0x90000001, 0xFF0C, 128, &voicing); }, "31830001,90000001,CFF,80,3037"},
        {[](auto& e) { return e.MakeChord(0x90000001, 0x0101, 128, nullptr); }, "31830001,90000001,101,80,"},
        {[](auto& e) { return e.MakeChordHit(240, 0, 3, 100, 2, 50); }, "32150001,F0,0,3,64,2,32"},
        {[](auto& e) { return e.MakeStrumChord(240, -30, 0, 3, 100, 2, 50); },
            "32250002,F0,FFFFFFE2,0,3,64,2,32"},
        {[](auto& e) { return e.MakeSlideChord(240, 0, 2, 90, 0, 0, -2, 8192); },
            "32170003,F0,0,2,5A,0,0,FFFFFFFE,2000"},
        {[](auto& e) { return e.MakeVibratoChord(240, 0, 2, 90, 0, 0, 3, 64); }, "32170004,F0,0,2,5A,0,0,3,40"},
        {[&](auto& e) { return e.MakeBendChord(240, 0, 2, 90, 0, 0, 2, 3, curve); },
            "32970005,F0,0,2,5A,0,0,2,3,0102FFFF0000"},
        {[](auto& e) { return e.MakeHumanChord(240, 20, 1, 4, 80, 5, 10); }, "32250006,F0,14,1,4,50,5,A"},
        {[](auto& e) { return e.MakeSustainChord(240, 0, 2, 90, 0, 0, 4); }, "32160007,F0,0,2,5A,0,0,4"},
        {[](auto& e) { return e.MakeScale(0x95AD5001, 0x0108); }, "33020001,95AD5001,801"},
        {[](auto& e) { return e.MakeNoteRange(60, 83); }, "34020000,3C,53"},
        {[](auto& e) { return e.MakeNote(240, 60, 100); }, "34120001,F0,3C,64"},
        {[](auto& e) { return e.MakeNoteRoll(480, 120, 60, 100, 1, 24); }, "34240002,1E0,78,3C,64,1,18"},
        {[](auto& e) { return e.MakeDynamicNote(480, 60, 100, 2, 30); }, "34140003,1E0,3C,64,2,1E"},
        {[](auto& e) { return e.MakeSlideNote(480, 60, 100, 2, 100); }, "34140004,1E0,3C,64,2,64"},
        {[](auto& e) { return e.MakeVibratoNote(480, 60, 100, 4, 127); }, "34140005,1E0,3C,64,4,7F"},
        {[](auto& e) { return e.MakeBendNote(480, 60, 100, 2, 1, nullptr); }, "34940006,1E0,3C,64,2,3,000000000000"},
        {[](auto& e) { return e.MakeSustainNote(480, 60, 356, 5); }, "34130007,1E0,3C,64,5"},
        {[](auto& e) {
             // The drum count has no field of its own; it shows in the length of the byte data,
             // here three bytes.
             const uint8_t drums[] = {36, 38, 42};
             return e.MakeDrumKit(3, drums);
         },
            "35800000,24262A"},
        {[](auto& e) { return e.MakeDrumBeat(60, 36, 127); }, "35120001,3C,24,7F"},
        {[](auto& e) { return e.MakeDrumRoll(480, 60, 38, 90, 3, 50); }, "35240002,1E0,3C,26,5A,3,32"},
        {[](auto& e) { return e.MakeLyricLayout(4, MakeFraction(1, 4), 1, 15); }, "36080000,4,10004,1,F,0,0,0,0"},
        {[](auto& e) { return e.MakeText(240, "la"); }, "36900001,F0,6C61"},
        {[](auto& e) { return e.MakeToolDefaults({96, 1, 1, 24, MakeFraction(1, 8), 0, 0, 0, 0, 0, 0, 0}); },
            "300C0000,60,1,1,18,10008,0,0,0,0,0,0,0"},
    };
    for (const auto& c : cases) {
        CRynSegmentEvent event;
        CKepEventKernel* kernel = c.build(event);
        // The builder hands out the facade's own record and not a copy, so the pointer is good
        // only while the event keeps that record.
        EXPECT_EQ(kernel, event.GetOwnedKernel());
        EXPECT_EQ(EventText(kernel), c.text);
    }
}

TEST(SegmentEvent, BendBuildersHoldThePrecisionToItsRange)
{
    CRynSegmentEvent event;
    // The precision is held to 3 to 48 points of two bytes each: 60 becomes 48 with 96 bytes, and
    // 0 becomes 3 with 6 bytes.
    event.MakeBendNote(480, 60, 100, 2, 60, nullptr);
    EXPECT_EQ(event.GetPrecision(), 48);
    EXPECT_EQ(event.GetDataSize(), 96);
    event.MakeBendChord(480, 0, 2, 100, 0, 0, 2, 0, nullptr);
    EXPECT_EQ(event.GetPrecision(), 3);
    EXPECT_EQ(event.GetDataSize(), 6);
}

TEST(SegmentEvent, DrumKitWithoutBytesIsAFault)
{
    AssertCapture capture;
    CRynSegmentEvent event;
    // A count of 2 without bytes raises one fault but still yields a kit record, with empty data.
    EXPECT_EQ(EventText(event.MakeDrumKit(2, nullptr)), "35800000,");
    EXPECT_EQ(capture.Count(), 1u);
}

TEST(SegmentEvent, NamesAndKnownKinds)
{
    CRynSegmentEvent event;
    EXPECT_FALSE(event.IsKnownKind());
    EXPECT_EQ(event.GetKindName(), "");
    // A note range and the tool defaults have no display name, so their kinds give an empty string
    // even though builders exist for them.
    EXPECT_EQ(event.GetKindName(0x34020000), "");
    EXPECT_EQ(event.GetKindName(0x32250006), "Human Chord");
    EXPECT_EQ(event.GetKindName(0x34940006), "Bend Note");
    EXPECT_EQ(event.GetKindName(0x35240002), "Drum Roll");
    EXPECT_EQ(event.GetKindName(0x36900001), "Text");
    EXPECT_EQ(event.GetKindName(0x300C0000), "");
    event.MakeStrumChord(240, 30, 0, 3, 100, 0, 0);
    EXPECT_TRUE(event.IsKnownKind());
    EXPECT_TRUE(event.IsValid());
    EXPECT_EQ(event.GetName(), "Strum Chord");
    // Tool defaults replace the strum chord in the same facade, and the answer follows the new
    // record: this kind does not count as known.
    event.MakeToolDefaults({});
    EXPECT_FALSE(event.IsKnownKind());

    // A facade made by the class's creation function starts unbound and binds like any other.
    std::unique_ptr<CKepEventShell> created(CRynSegmentEvent::CreateObject());
    ASSERT_NE(dynamic_cast<CRynSegmentEvent*>(created.get()), nullptr);
    EXPECT_FALSE(created->IsValid());
    // The cast is sound because the dynamic_cast above has already proved the object's type.
    static_cast<CRynSegmentEvent&>(*created).MakeNote(240, 60, 100);
    EXPECT_TRUE(created->IsValid());
    EXPECT_EQ(created->GetName(), "Note");
}

TEST(SegmentEvent, GettersAndSettersGoThroughAttributes)
{
    CRynSegmentEvent event;
    event.MakeNoteRoll(480, 120, 60, 100, 1, 24);
    EXPECT_EQ(event.GetDuration(), 480);
    EXPECT_EQ(event.GetTiming(), 120);
    EXPECT_EQ(event.GetPitch(), 60);
    EXPECT_EQ(event.GetVelocity(), 100);
    EXPECT_EQ(event.GetRollDynamic(), 1);
    EXPECT_EQ(event.GetDynDepth(), 24);
    EXPECT_EQ(event.GetDynamic(), 0); // not carried by a roll
    EXPECT_FALSE(event.HasInterval());
    EXPECT_FALSE(event.HasToneRange());

    // The bit above the low byte is dropped from pitch and velocity, giving 3D and 7F, while the
    // duration of 960 is kept whole as 3C0.
    event.SetPitch(0x13D);
    event.SetVelocity(0x17F);
    event.SetDuration(960);
    event.SetLowTone(3); // not carried: nothing happens
    EXPECT_EQ(EventText(event.GetOwnedKernel()), "34240002,3C0,78,3D,7F,1,18");

    // A facade attached to a list's record reads it but does not write.
    CKepEventKernel record = *event.GetOwnedKernel();
    CRynSegmentEvent attached;
    attached.AttachKernel(&record);
    EXPECT_EQ(attached.GetDuration(), 960);
    attached.SetDuration(1);
    EXPECT_EQ(record.GetInt(0), 960);
    // The record is a local of this test, so the facade lets go of it before the two leave scope.
    attached.DetachKernel();
}

TEST(SegmentEvent, BendScale)
{
    CRynSegmentEvent event;
    // Without a record, or with a kind that has no bend, the scale is 0. The same bend value of 2
    // gives 19 on a chord and 80, twice 40, on a note, so the result depends on the kind as well
    // as on the value.
    EXPECT_EQ(event.GetBendScale(40), 0);
    event.MakeBendChord(480, 0, 2, 100, 0, 0, 2, 3, nullptr);
    EXPECT_EQ(event.GetBendScale(40), 19);
    event.MakeBendNote(480, 60, 100, 2, 3, nullptr);
    EXPECT_EQ(event.GetBendScale(40), 80);
    event.MakeNote(480, 60, 100);
    EXPECT_EQ(event.GetBendScale(40), 0);
}

TEST(SegmentEvent, ConvertToTakesMissingValuesFromTheToolDefaults)
{
    CRynSegmentEvent event;
    event.MakeNote(240, 60, 100);
    // Flags are not part of the text, so they are set here and checked separately to show that a
    // conversion carries them over.
    event.SetFlags(0x0300, true);
    // The note supplies duration, pitch and velocity. The timing is 1/4 of the reference length
    // 480, which is 120 or hex 78, and the last two values, 1 and hex 18, come from the defaults.
    ASSERT_TRUE(event.ConvertTo(RYN_SEG_NOTE_ROLL, &MelodyDefaults(), 480));
    EXPECT_EQ(EventText(event.GetOwnedKernel()), "34240002,F0,78,3C,64,1,18");
    EXPECT_EQ(event.GetOwnedKernel()->GetFlags(), 0x0300);

    // And back: the values both kinds carry survive, the roll's own are dropped.
    ASSERT_TRUE(event.ConvertTo(RYN_SEG_NOTE, &MelodyDefaults(), 480));
    EXPECT_EQ(EventText(event.GetOwnedKernel()), "34120001,F0,3C,64");

    // Interval 2 and precision 3 come from the defaults, and the curve starts flat: three points,
    // six zero bytes.
    ASSERT_TRUE(event.ConvertTo(RYN_SEG_BEND_NOTE, &MelodyDefaults(), 480));
    EXPECT_EQ(EventText(event.GetOwnedKernel()), "34940006,F0,3C,64,2,3,000000000000");

    event.MakeChordHit(240, 0, 2, 90, 1, 7);
    ASSERT_TRUE(event.ConvertTo(RYN_SEG_BEND_CHORD, &RhythmDefaults(), 480));
    EXPECT_EQ(EventText(event.GetOwnedKernel()), "32970005,F0,0,2,5A,1,7,2,3,000000000000");

    // Timing from a fraction of the reference length, at least 1 tick.
    event.MakeChordHit(240, 0, 2, 90, 1, 7);
    // 1/16 of 480 is 30 ticks.
    ASSERT_TRUE(event.ConvertTo(RYN_SEG_STRUM_CHORD, &RhythmDefaults(), 480));
    EXPECT_EQ(event.GetTiming(), 30);
    // The hit is built anew because the strum chord already carries a timing, which would survive
    // the conversion. With a reference length of 7, 1/16 comes to less than half a tick and is
    // raised to 1.
    event.MakeChordHit(240, 0, 2, 90, 1, 7);
    ASSERT_TRUE(event.ConvertTo(RYN_SEG_HUMAN_CHORD, &RhythmDefaults(), 7));
    EXPECT_EQ(event.GetTiming(), 1);
}

TEST(SegmentEvent, ConvertToRefusesOtherFamiliesAndBadArguments)
{
    CRynSegmentEvent event;
    event.MakeNote(240, 60, 100);
    // Kept to show that a refused conversion leaves the record as it was.
    const std::string before = EventText(event.GetOwnedKernel());
    // In order: a kind of another family, the kind the event already has, an unknown kind, no
    // defaults, and a defaults record that is really a note.
    EXPECT_FALSE(event.ConvertTo(RYN_SEG_DRUM_BEAT, &MelodyDefaults(), 480));
    EXPECT_FALSE(event.ConvertTo(RYN_SEG_NOTE, &MelodyDefaults(), 480));
    EXPECT_FALSE(event.ConvertTo(0x34120009, &MelodyDefaults(), 480));
    EXPECT_FALSE(event.ConvertTo(RYN_SEG_NOTE_ROLL, nullptr, 480));
    EXPECT_FALSE(event.ConvertTo(RYN_SEG_NOTE_ROLL, event.GetOwnedKernel(), 480));
    EXPECT_EQ(EventText(event.GetOwnedKernel()), before);

    CKepEventKernel record = *event.GetOwnedKernel();
    CRynSegmentEvent attached;
    attached.AttachKernel(&record);
    // Converting replaces the record, so like the setters it needs one that the facade owns.
    EXPECT_FALSE(attached.ConvertTo(RYN_SEG_NOTE_ROLL, &MelodyDefaults(), 480));
    attached.DetachKernel();
}

TEST(SegmentEvent, UpgradeRebuildsLegacyKinds)
{
    // A legacy tempo or volume change holds one value and a selector. Selector 1 puts the value in
    // the second slot, while 0 and 2 put it in the first and store 0; the free slot holds
    // KEP_NONE, printed as 80000000. Tool defaults repeat their second value, the section marker
    // gains a 0 after its first, and the lyric layout is filled up with 0, F and zeros.
    const struct {
        const char* legacy;
        const char* upgraded;
    } cases[] = {
        {"30020002,1,7A120", "30030002,1,80000000,7A120"},
        {"30020002,0,7A120", "30030002,0,7A120,80000000"},
        {"30020002,2,7A120", "30030002,0,7A120,80000000"},
        {"30020003,1,F4240", "30030003,1,80000000,F4240"},
        {"300B0000,60,2,18,10004,1,18,0,2000,2,3,4", "300C0000,60,2,2,18,10004,1,18,0,2000,2,3,4"},
        {"30820004,3,1,41", "30830004,3,0,1,41"},
        {"36020000,4,10004", "36080000,4,10004,0,F,0,0,0,0"},
    };
    for (const auto& c : cases) {
        CKepEventKernel legacy;
        ASSERT_TRUE(legacy.FromText(c.legacy)) << c.legacy;
        CRynSegmentEvent event;
        EXPECT_TRUE(event.Upgrade(&legacy)) << c.legacy;
        EXPECT_EQ(EventText(event.GetOwnedKernel()), c.upgraded);
    }

    // The legacy record may be the facade's own.
    CRynSegmentEvent self;
    self.CreateKernel()->FromText("36020000,4,10004");
    // Source and target are the same record here, so the upgrade has to take the old values before
    // it overwrites them.
    EXPECT_TRUE(self.Upgrade(self.GetOwnedKernel()));
    EXPECT_EQ(EventText(self.GetOwnedKernel()), "36080000,4,10004,0,F,0,0,0,0");

    CKepEventKernel current;
    current.FromText("34120001,F0,3C,64");
    CKepEventKernel unknown;
    unknown.FromText("34100009,1");
    CRynSegmentEvent event;
    // A current kind, an unknown kind and a null pointer are refused alike, and the facade stays
    // without a record.
    EXPECT_FALSE(event.Upgrade(&current));
    EXPECT_FALSE(event.Upgrade(&unknown));
    EXPECT_FALSE(event.Upgrade(nullptr));
    EXPECT_EQ(event.GetKernel(), nullptr);
}

TEST(SegmentEvent, SpreadOfChordHits)
{
    // Tones 0 to 3 leave three gaps of 30 ticks, 90 in all, and half of that, 45, falls before the
    // hit. The sign of the timing does not matter. A strum of 40 ticks is shorter than those 45
    // and ends at 45 + 40 = 85, while one of 60 stays at 60. A human chord holds the part before
    // the hit to half its duration, so 60 ticks give 30 and 200 give the full 45.
    const struct {
        std::function<void(CRynSegmentEvent&)> build;
        int32_t before, after;
    } cases[] = {
        {[](auto& e) { e.MakeStrumChord(60, 30, 0, 3, 100, 0, 0); }, 45, 60},
        {[](auto& e) { e.MakeStrumChord(40, 30, 0, 3, 100, 0, 0); }, 45, 85},
        {[](auto& e) { e.MakeStrumChord(40, -30, 0, 3, 100, 0, 0); }, 45, 85},
        {[](auto& e) { e.MakeStrumChord(40, 30, 2, 2, 100, 0, 0); }, 0, 40},
        {[](auto& e) { e.MakeHumanChord(60, 30, 0, 3, 100, 0, 0); }, 30, 60},
        {[](auto& e) { e.MakeHumanChord(200, 30, 0, 3, 100, 0, 0); }, 45, 200},
        {[](auto& e) { e.MakeNote(120, 60, 100); }, 0, 120},
        {[](auto& e) { e.MakeTimeSig(0x0404); }, 0, 0},
        {[](auto& e) { e.MakeToolDefaults({}); }, 0, 0},
        // Values a file may hold: the tone count wraps, |timing| and the span saturate.
        {[](auto& e) { e.MakeStrumChord(60, 30, 0, 0x7FFFFFFF, 100, 0, 0); }, 0, 60},
        {[](auto& e) { e.MakeStrumChord(0x7FFFFFF0, INT32_MIN, 0, 2, 100, 0, 0); }, INT32_MAX, INT32_MAX},
        {[](auto& e) { e.MakeHumanChord(100, INT32_MIN, 0, 2, 100, 0, 0); }, 50, 100},
    };
    for (const auto& c : cases) {
        CRynSegmentEvent event;
        c.build(event);
        // No row expects -1, so an output that GetSpread left unset would fail the comparison.
        int32_t before = -1;
        int32_t after = -1;
        event.GetSpread(before, after);
        EXPECT_EQ(before, c.before) << EventText(event.GetKernel());
        EXPECT_EQ(after, c.after) << EventText(event.GetKernel());
    }
}

TEST(SegmentEvent, PrecisionResamplesTheBendCurve)
{
    // A straight rise keeps its shape when resampled.
    const uint16_t rise[3] = {0, 2000, 4000};
    CRynSegmentEvent event;
    event.MakeBendNote(480, 60, 100, 2, 3, rise);
    event.SetAttribute(RYN_ATTR_PRECISION, 5);
    EXPECT_EQ(event.GetPrecision(), 5);
    // The five points are 0, 1000, 2000, 3000 and 4000: the ends stay and the new points fall
    // halfway between the old ones.
    EXPECT_EQ(EventText(event.GetOwnedKernel()), "34940006,1E0,3C,64,2,5,000003E807D00BB80FA0");

    // Fewer than three points: a flat curve of at least three points.
    event.SetAttribute(RYN_ATTR_PRECISION, 2);
    EXPECT_EQ(event.GetPrecision(), 2);
    // The stored precision is 2, yet the data keeps room for three points of two bytes.
    EXPECT_EQ(event.GetDataSize(), 6);
    event.SetAttribute(RYN_ATTR_PRECISION, 4);
    EXPECT_EQ(event.GetDataSize(), 8); // from precision 2 there is no curve to resample
}

TEST(SegmentEvent, ResampleNeedsAnOwnedBendRecord)
{
    AssertCapture capture;
    CRynSegmentEvent event;
    // The first call has no record and the second has a note, which carries no curve. Each raises
    // one fault, and the note is left unchanged.
    event.ResampleBendCurve(5);
    event.MakeNote(480, 60, 100);
    event.ResampleBendCurve(5);
    EXPECT_EQ(capture.Count(), 2u);
    EXPECT_EQ(EventText(event.GetOwnedKernel()), "34120001,1E0,3C,64");
}

} // namespace
