/*
 * Checks how a set of types turns a pattern of degrees and root into a symbol, and how its list of
 * types is edited, searched and compared. The symbol tests use filled standard sets for chords and
 * scales, and the list test builds a small chord set whose order changes from step to step, so its
 * later checks depend on the earlier edits. Misuse is captured at the end and compared with fault
 * numbers in call order.
 */
#include "music/theory/RynFormulaSettings.h"

#include "AssertCapture.h"
#include "StandardTypeSets.h"
#include "platform/core/MulDiv.h"

#include <gtest/gtest.h>

namespace {

// A settings group that is not a type set.
class OtherGroup : public CKepSettings {
    KEP_SETTINGS_CLASS(OtherGroup)
public:
    // Empty overrides are enough, since the class just supplies an object of another settings kind
    // for IsEqual.
    void WriteToMap(KepStringMap&) const override {}
    bool ReadFromMap(const KepStringMap&) override { return true; }
    void ResetDefaults() override {}
};

TEST(RynFormulaSettingsTest, SymbolTexts)
{
    CRynFormulaSettings chords, scales;
    LoadStandardSet(chords, true, 2);
    LoadStandardSet(scales, false, 2);
    struct Case {
        const CRynFormulaSettings* set;
        // The lowest four bits hold the root, counted from C as 1, with 0 for none; the degrees
        // sit in the high bits. 0x91200003 is thus m7 on D.
        uint32_t pattern;
        uint16_t preference;
        // Puts a question mark in place of an unknown root or type. When it is false, an unknown
        // type gives an empty text, and a root of 0 gives the type name alone.
        bool showUnknown;
        const char* expected;
    };
    const Case cases[] = {
        { &chords, 0x91200003, 0, false, "Dm7" },
        { &chords, 0x91200002, 0, false, "C#m7" },
        { &chords, 0x91200002, 0xFFFF, false, "Dbm7" },
        { &scales, 0xB5600003, 0, false, "D Dorian" },
        { &scales, 0xB5600000, 0, false, "Dorian" },
        { &chords, 0x91200000, 0, false, "m7" },
        { &chords, 0x91200000, 0, true, "? m7" },
        { &chords, 0x89080003, 0, false, "" }, // unknown type
        { &chords, 0x89080003, 0, true, "D ?" },
        { &chords, 0x91200003, 0, true, "Dm7" },
        { &scales, 0xB5600003, 0, true, "D Dorian" },
        { &chords, 0, 0, true, "" },
        // Root bits 13-15 are no note: no chord, or an unknown root.
        { &chords, 0x9120000D, 0, false, "" },
        { &chords, 0x9120000F, 0, true, "? m7" },
    };
    {
        // Unknown types and roots are ordinary input here and must not raise faults. The scope
        // ends this capture before the one that expects two.
        AssertCapture symbolFaults;
        for (const Case& c : cases)
            EXPECT_EQ(c.set->FormatChordSymbol(c.pattern, c.preference, c.showUnknown), c.expected) << std::hex
                                                                                                   << c.pattern;
        EXPECT_EQ(symbolFaults.Count(), 0u);
    }
    // The second argument spells the root: 0xFF03 is D, number 3, lowered by one, and 0x0101 is C,
    // number 1, raised by one. Both arrive at root 2.
    EXPECT_EQ(scales.FormatScaleName(0xB5600002, 0xFF03), "Db Dorian");
    EXPECT_EQ(chords.FormatScaleName(0x91200002, 0x0101), "C#m7");
    EXPECT_EQ(chords.FormatScaleName(0x91200000, 0x0101), "");
    AssertCapture capture;
    // C# is root 2 and does not match root 3 in the pattern, which is the first fault. The second
    // call has a matching root but an unknown type.
    EXPECT_EQ(chords.FormatScaleName(0x91200003, 0x0101), "");
    EXPECT_EQ(chords.FormatScaleName(0x89080002, 0x0101), "");
    ASSERT_EQ(capture.Count(), 2u);
    EXPECT_EQ(capture.Faults()[0].substr(0, 6), "A1009@");
    EXPECT_EQ(capture.Faults()[1].substr(0, 6), "A1016@");
}

TEST(RynFormulaSettingsTest, ListOperations)
{
    CRynFormulaSettings set;
    set.Init(3, 0); // a working chord set starts empty
    EXPECT_TRUE(set.IsChordSet());
    EXPECT_EQ(set.GetCount(), 0);
    EXPECT_EQ(set.GetFirst(false), nullptr);
    CRynFormula a, b, c;
    a.Set(true, 0x89000000, 0x08000000, 0, "maj");
    b.Set(true, 0x91000000, 0x10000000, 0, "m");
    b.SetActive(true);
    c.Set(true, 0x81000000, 0, 0, "5");
    c.SetActive(true);
    set.Add(a);
    set.Add(b);
    set.InsertAt(0, c);
    EXPECT_EQ(set.GetAt(0)->GetName(), "5");
    EXPECT_EQ(set.GetFirst(false)->GetName(), "5");
    set.SetActive(0, false);
    // The order is 5, maj, m. 5 has just been switched off and maj was not made active, so m is
    // the first active type.
    EXPECT_EQ(set.GetFirst(true)->GetName(), "m");
    set.Move(0, 2);
    EXPECT_EQ(set.GetAt(2)->GetName(), "5");
    EXPECT_EQ(set.FindIndexById(0x91000000), 1);
    EXPECT_EQ(set.FindIndexById(0x12345600), KEP_NONE);
    // Names are compared with case, so "M" does not find "m".
    EXPECT_EQ(set.FindIndexByName("M"), KEP_NONE);
    std::vector<int> bySize;
    set.SetActive(0, true);
    set.SetActive(2, true);
    EXPECT_EQ(set.GetActiveIndicesBySize(bySize), 3);
    // Fewer degrees come first: 5 has two mask bits, while maj and m have three each and keep
    // their list order.
    EXPECT_EQ(bySize, (std::vector<int> { 2, 0, 1 }));
    set.SetAt(0, &c);
    EXPECT_EQ(set.GetAt(0)->GetName(), "5");
    CRynFormulaSettings copy;
    copy.CopyFrom(set, true);
    EXPECT_TRUE(copy.IsEqual(set));
    copy.RemoveAt(0);
    EXPECT_FALSE(copy.IsEqual(set));
    set.RemoveAll();
    EXPECT_EQ(set.GetCount(), 0);

    AssertCapture capture;
    EXPECT_EQ(set.GetAt(0), nullptr);
    set.SetAt(0, &a);
    set.InsertAt(3, a);
    set.RemoveAt(0);
    set.Move(0, 0);
    set.SetActive(0, true);
    CRynFormulaSettings scales;
    scales.Init(2, 0);
    set.CopyFrom(scales, false);
    // Taken after the mismatched copy, so the check below covers the null Add alone, whatever the
    // copy left in the set.
    const int count = set.GetCount();
    set.Add(static_cast<const CRynFormula*>(nullptr));
    EXPECT_EQ(set.GetCount(), count);
    OtherGroup other;
    // Seen through its base class, the group is accepted as an argument. The other kind is noticed
    // at run time, reported, and treated as unequal.
    const CKepSettings& group = other;
    EXPECT_FALSE(set.IsEqual(group));
    const char* expected[] = { "A368@", "A403@", "A415@", "A441@", "A455@", "A479@", "A286@", "A428@", "A316@" };
    ASSERT_EQ(capture.Count(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(capture.Faults()[i].substr(0, 5), expected[i]);
}

} // namespace
