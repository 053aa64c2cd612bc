// The rules behind the paste choices: which destinations a copied track is offered, how a
// destination taken twice is given up, and what the form offers for each operation.
#include "music/songdialogs/PasteChoiceRules.h"

#include "music/events/RynPartRecord.h"
#include "music/events/RynSongParts.h"

#include <gtest/gtest.h>

namespace {

// Adds the parts in the order of the list, and the expected values below rely on that order. Only
// the id and name are set; the other fields keep the record's defaults.
void Fill(CRynSongParts& parts, std::initializer_list<std::pair<uint16_t, const char*>> entries)
{
    for (const auto& [id, name] : entries) {
        RynPartRecord record;
        record.trackId = id;
        record.name = name;
        parts.Add(record);
    }
}

TEST(PasteChoiceRules, EachCopiedTrackIsOfferedNoneAndTheTargetTracksOfItsKind)
{
    CRynSongParts parts;
    Fill(parts, { { 0x0100, "Chords" }, { 0x0500, "Drums" }, { 0x0200, "Bass" }, { 0x0501, "Toms" } });
    const RynDestinationLists lists = RynBuildDestinationLists(parts, "(none)");
    // No part has the id 0x0502, yet its list is found: 0x0500 and 0x0501 share its high byte
    // 0x05, and that byte, not the full id, picks the list.
    const RynDestinationList& drums = RynDestinationsFor(lists, 0x0502);
    // Values and texts run in parallel: entry 0 is always the value 0 with the caller's text for
    // none, then the tracks follow in the order they were added. Chords (0x0100) and Bass (0x0200)
    // have other high bytes and stay out.
    EXPECT_EQ(drums.values, (std::vector<int32_t> { 0, 0x0500, 0x0501 }));
    EXPECT_EQ(drums.texts, (std::vector<std::string> { "(none)", "Drums", "Toms" }));
    // A melody copied into a song without melody tracks can only be left out.
    const RynDestinationList& melody = RynDestinationsFor(lists, 0x0400);
    EXPECT_EQ(melody.values, std::vector<int32_t> { 0 });
    EXPECT_EQ(melody.texts, std::vector<std::string> { "(none)" });
}

TEST(PasteChoiceRules, ADestinationChosenTwiceMovesTheOtherRow)
{
    CRynSongParts parts;
    Fill(parts, { { 0x0500, "Kit 1" }, { 0x0501, "Kit 2" }, { 0x0502, "Kit 3" }, { 0x0100, "Chords" } });
    const RynDestinationLists lists = RynBuildDestinationLists(parts, "(none)");
    struct Case {
        const char* name;
        std::vector<int32_t> before; // the edited row already holds its new value
        size_t edited;
        std::vector<int32_t> after;
    };
    // The edited row keeps its value and the other holder gives way, taking the last free entry of
    // the list. In the second case row 0 clashes with row 2 over 0x0500; 0x0502 is held by row 1,
    // so row 0 gets 0x0501. Value 0 may stand in several rows at once.
    const Case cases[] = {
        { "the other row takes the last free kit", { 0x0500, 0x0500 }, 1, { 0x0502, 0x0500 } },
        { "the last kit is used: the one before it", { 0x0500, 0x0502, 0x0500 }, 2, { 0x0501, 0x0502, 0x0500 } },
        { "every kit is used: none", { 0x0500, 0x0501, 0x0502, 0x0500 }, 3, { 0, 0x0501, 0x0502, 0x0500 } },
        { "none moves nobody", { 0, 0 }, 0, { 0, 0 } },
        { "no clash, no move", { 0x0501, 0x0500 }, 0, { 0x0501, 0x0500 } },
    };
    for (const Case& c : cases) {
        // The rules change the vector in place, so each case works on a copy and c.before stays as
        // written.
        std::vector<int32_t> values = c.before;
        RynResolveDestinations(values, c.edited, lists);
        EXPECT_EQ(values, c.after) << c.name;
    }
}

TEST(PasteChoiceRules, TheFormOffersWhatTheOperationAllows)
{
    // alignment tells whether the choice can be made, alignments what it lists; the list stays
    // filled with all three entries even in rows where the choice is off.
    struct Case {
        const char* name;
        RynPasteChoiceFacts facts;
        bool control;
        bool repeat;
        bool autostyle;
        bool alignment;
        std::vector<uint16_t> alignments;
    };
    // Sets the five facts that vary between rows; the single cell, repeat, autostyle and style
    // flags keep the struct's defaults unless set below.
    const auto facts = [](uint16_t operation, bool differ, uint16_t barFit, bool align, bool none) {
        RynPasteChoiceFacts f;
        f.operation = operation;
        f.metersDiffer = differ;
        f.barAlignment = barFit;
        f.alignmentAllowed = align;
        f.noAlignmentAllowed = none;
        return f;
    };
    RynPasteChoiceFacts single = facts(1, false, 0, true, true);
    single.singleCell = true;
    RynPasteChoiceFacts style = facts(2, false, 0, true, true);
    style.hasRepeats = style.hasAutostyles = style.targetIsStyle = true;
    // Differs from style in targetIsStyle alone, so the change in the expected autostyle flag can
    // come only from the kind of target.
    RynPasteChoiceFacts song = style;
    song.targetIsStyle = false;
    // By the row names, operation 1 is replace, 2 merge, 3 insert and 4 append. Differing meters
    // open the alignment choice for the replace rows but not for the insert row, which expects
    // false although its meters differ too.
    const Case cases[] = {
        { "insert of other meters", facts(3, true, 0, true, true), true, false, false, false, { 0, 1, 2 } },
        { "append", facts(4, false, 0, false, false), true, false, false, false, { 0, 1, 2 } },
        { "replace, other meters, only alignments", facts(1, true, 1, true, false), true, false, false, true,
            { 1, 2 } },
        { "replace, other meters, only none", facts(1, true, 0, false, true), false, false, false, true, { 0 } },
        { "merge, same meters", facts(2, false, 0, false, false), true, false, false, false, { 0, 1, 2 } },
        { "a single cell", single, false, false, false, false, { 0, 1, 2 } },
        { "into a style", style, true, true, false, false, { 0, 1, 2 } },
        { "into a song", song, true, true, true, false, { 0, 1, 2 } },
    };
    for (const Case& c : cases) {
        const RynPasteChoiceState state = RynGetPasteChoiceState(c.facts);
        EXPECT_EQ(state.controlEvents, c.control) << c.name;
        EXPECT_EQ(state.repeatEvents, c.repeat) << c.name;
        EXPECT_EQ(state.autostyleEvents, c.autostyle) << c.name;
        EXPECT_EQ(state.alignment, c.alignment) << c.name;
        EXPECT_EQ(state.alignments, c.alignments) << c.name;
    }
}

} // namespace
