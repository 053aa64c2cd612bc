/*
 * Checks how sets of chord and scale types are read from and written to a string map, and how they
 * are reset, merged and rebuilt for a song. A type is identified by its mask of degrees, and both
 * that mask and its name must be unique within a set. Application sets are filled with the
 * standard types first, while working sets start empty and hold just what they are given. The
 * reason for a failed read goes through a shared load problem record, which the read helper clears
 * around the call.
 */
#include "music/theory/RynFormulaSettings.h"

#include "AssertCapture.h"
#include "StandardTypeSets.h"
#include "music/basics/RynLoadProblem.h"
#include "platform/core/MulDiv.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kMaj = 0x89000000;
constexpr uint32_t kM7 = 0x91200000;
constexpr uint32_t kCustom = 0x84800000; // not a standard chord

// Gives the text in the form in which a set stores an active type, so a set that has read it must
// write back the identical string.
std::string TypeText(uint32_t present, const char* name)
{
    CRynFormula formula;
    formula.Set(true, present, 0, 0, name);
    formula.SetActive(true);
    std::string text;
    formula.WriteText(text, CRynFormula::kStandardForm);
    return text;
}

int32_t ReadProblem(CRynFormulaSettings& set, const KepStringMap& map)
{
    // ReadFromMap returns a plain bool and leaves its reason in a shared record. Clearing it first
    // keeps an old code from passing for this one, and clearing it afterwards keeps this code out
    // of later tests.
    RynRecordLoadProblem(-1, 0, 0, 0);
    const bool ok = set.ReadFromMap(map);
    const int32_t code = RynGetLoadProblem().code;
    RynRecordLoadProblem(-1, 0, 0, 0);
    return ok ? 0 : code;
}

std::vector<std::string> Names(const CRynFormulaSettings& set)
{
    std::vector<std::string> names;
    for (int i = 0; i < set.GetCount(); ++i)
        names.push_back(set.GetAt(i)->GetName());
    return names;
}

TEST(FormulaSettingsStore, ApplicationSetsGainTheStandardTypesWorkingSetsDoNot)
{
    CRynFormulaSettings application;
    LoadStandardSet(application, true, 0);
    ASSERT_EQ(ReadProblem(application, {}), 0);
    EXPECT_EQ(application.GetCount(), 57);
    CRynFormulaSettings working;
    working.Init(3, 0);
    // Reading goes by consecutive numbers and ends at the first gap: with Fml2 absent, Fml3 is not
    // reached and m7 is not loaded.
    ASSERT_EQ(ReadProblem(working, {{"Fml1", TypeText(kCustom, "odd")}, {"Fml3", TypeText(kM7, "m7")}}), 0);
    EXPECT_EQ(Names(working), (std::vector<std::string> {"odd"}));

    KepStringMap written;
    working.WriteToMap(written);
    EXPECT_EQ(written, (KepStringMap {{"Fml1", TypeText(kCustom, "odd")}}));
    working.WriteToMap(written, CRynFormula::kPlainForm);
    // The plain form numbers its entries under another key. Looking for that key alone makes it
    // irrelevant whether Fml1 from the first write is still in the map.
    EXPECT_EQ(written.count("Formula1"), 1u);
}

TEST(FormulaSettingsStore, AStoredTypeKeepsItsNameAndTheStandardOneIsRenamed)
{
    CRynFormulaSettings application;
    LoadStandardSet(application, true, 0);
    ASSERT_EQ(ReadProblem(application, {{"Fml1", TypeText(kCustom, "maj")}}), 0);
    // The stored type comes first and keeps "maj" although its degrees are not the standard ones.
    // The standard type gives way and is still found by its mask.
    EXPECT_EQ(application.GetAt(0)->GetName(), "maj");
    const CRynFormula* standard = application.FindById(kMaj);
    ASSERT_NE(standard, nullptr);
    EXPECT_EQ(standard->GetName(), "renamed1");
}

TEST(FormulaSettingsStore, BadOrRepeatedTypesStopTheRead)
{
    CRynFormulaSettings working;
    working.Init(3, 0);
    EXPECT_EQ(ReadProblem(working, {{"Fml1", TypeText(kM7, "a")}, {"Fml2", TypeText(kM7, "x")}}), 702);
    // The type read before the failure stays in the set, so a failed read does not mean an empty
    // set. Code 702 covers a repeated mask as well as a repeated name, and 701 a text that does
    // not parse.
    EXPECT_EQ(working.GetCount(), 1);
    EXPECT_EQ(ReadProblem(working, {{"Fml1", TypeText(kM7, "a")}, {"Fml2", TypeText(kMaj, "a")}}), 702);
    EXPECT_EQ(ReadProblem(working, {{"Fml1", "not a type"}}), 701);
}

TEST(FormulaSettingsStore, EditedTypesMustBeUnique)
{
    CRynFormulaSettings set;
    LoadStandardSet(set, true, 0);
    std::string message;
    bool nameProblem = true;
    CRynFormula edited;
    edited.Set(true, kCustom, 0, 0, "new");
    // The second argument is the id of the type being edited, which is left out of the comparison.
    // 0 stands for a new type, to be compared with the whole set.
    EXPECT_TRUE(set.ValidateUnique(edited, 0, message, nameProblem));
    EXPECT_EQ(message, "");

    edited.Set(true, kM7, 0, 0, "new");
    EXPECT_FALSE(set.ValidateUnique(edited, 0, message, nameProblem));
    // Tells the caller which entry to correct: false for the degrees, true for the name.
    EXPECT_FALSE(nameProblem);
    EXPECT_EQ(message, "This chord type already exists. A chord type containing this exact combination of degrees already "
                       "exists. Please select a unique set of degrees.");

    edited.Set(true, kCustom, 0, 0, "m7");
    EXPECT_FALSE(set.ValidateUnique(edited, 0, message, nameProblem));
    EXPECT_TRUE(nameProblem);
    EXPECT_EQ(message, "This chord type name is in use. A chord type with this name already exists.  Please enter a unique name.");

    // Editing m7 itself: its own name and degrees are no clash.
    edited.Set(true, kM7, 0, 0, "m7");
    EXPECT_TRUE(set.ValidateUnique(edited, kM7, message, nameProblem));
}

TEST(FormulaSettingsStore, ResetBringsBackStandardDefinitions)
{
    CRynFormulaSettings set;
    LoadStandardSet(set, true, 0);
    CRynFormula custom;
    custom.Set(true, kCustom, 0, 0, "odd");
    set.InsertAt(0, custom);
    CRynFormula renamed;
    renamed.Set(true, kMaj, 0, 0, "major");
    // The custom type at row 0 has shifted the standard ones down, so the row is looked up after
    // the insertion.
    set.SetAt(set.FindIndexById(kMaj), &renamed);

    // The flags choose what is restored. Order and names come back, but without kRequiredDegrees
    // the 0 stored with "major" stays. With 57 standard types in rows 0 to 56, the custom one
    // lands in row 57.
    set.ResetFromStandard(0, CRynFormulaSettings::kStandardOrder | CRynFormulaSettings::kNames);
    EXPECT_EQ(set.GetAt(0)->GetName(), "maj");
    EXPECT_EQ(set.GetAt(57)->GetName(), "odd") << "custom types follow the standard ones";
    EXPECT_EQ(set.GetAt(0)->GetRequiredMask(), 0u) << "required degrees are not asked for";

    EXPECT_TRUE(set.RemoveCustom());
    EXPECT_EQ(set.GetCount(), 57);
    // The result tells whether something was removed, so a second call returns false.
    EXPECT_FALSE(set.RemoveCustom());

    AssertCapture faults;
    CRynFormulaSettings scales;
    LoadStandardSet(scales, false, 0);
    // Required degrees can be reset for chord sets; asking a scale set for them is reported as a
    // fault.
    scales.ResetFromStandard(0, CRynFormulaSettings::kRequiredDegrees);
    EXPECT_EQ(faults.Count(), 1u);
}

TEST(FormulaSettingsStore, MergeKeepsTheSongsVersionsInTheBaseOrder)
{
    CRynFormulaSettings application;
    LoadStandardSet(application, true, 0);
    CRynFormulaSettings song;
    song.Init(3, 0);
    CRynFormula own;
    own.Set(true, kM7, 0, 0, "min7");
    own.SetActive(true);
    song.Add(own);
    CRynFormula custom;
    custom.Set(true, kCustom, 0, 0, "odd");
    song.Add(custom);

    song.Merge(nullptr, &application);
    // The song gains the active types of the base plus its own "odd". Its m7 replaces the base's
    // m7 if that one is active, which adds 1 in total, and otherwise counts as an extra type,
    // which adds 2.
    EXPECT_EQ(song.GetCount(), application.GetActiveCount() + (application.FindById(kM7)->IsActive() ? 1 : 2));
    EXPECT_EQ(song.FindById(kM7)->GetName(), "min7");
    EXPECT_EQ(song.GetAt(song.GetCount() - 1)->GetName(), "odd");
}

TEST(FormulaSettingsStore, RebuildForSongKeepsEveryTypeWhenAnIdIsUnknown)
{
    CRynFormulaSettings application;
    LoadStandardSet(application, true, 0);
    CRynFormulaSettings song;
    song.Init(3, 0);
    CRynFormula custom;
    custom.Set(true, kCustom, 0, 0, "odd");
    song.Add(custom);
    CRynFormula spare;
    spare.Set(true, 0x82400000, 0, 0, "spare");
    song.Add(spare);
    CRynFormulaSettings extra;
    extra.Init(3, 0);

    // The rebuild is all or nothing: kMaj could be found, but the unknown second id leaves the
    // song as it was.
    EXPECT_FALSE(song.RebuildForSong({kMaj, 0x80000001}, application, extra));
    EXPECT_EQ(Names(song), (std::vector<std::string> {"odd", "spare"}));

    // The id list sets both content and order. "odd" comes from the song itself, "maj" is fetched
    // from the application set and made active, and the song's unlisted "spare" moves to the extra
    // set.
    ASSERT_TRUE(song.RebuildForSong({kCustom, kMaj}, application, extra));
    EXPECT_EQ(Names(song), (std::vector<std::string> {"odd", "maj"}));
    EXPECT_TRUE(song.GetAt(1)->IsActive());
    EXPECT_EQ(Names(extra), (std::vector<std::string> {"spare"}));
}

} // namespace
