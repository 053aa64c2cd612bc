/*
 * Tests how an import request on a section drives the chord extraction options and the section
 * importer's row lookup. The fixture builds note events in memory and runs them through the MIDI
 * importer, so both tests start from a section with known track ids. A request pairs items with
 * destinations by position, and the expected results follow from that pairing.
 */
#include "music/exchange/RynSectionImporter.h"

#include "framework/foundation/KepMidiEvent.h"
#include "music/exchange/RynImportRequest.h"
#include "music/exchange/RynMidiImporter.h"
#include "music/song/RynSection.h"
#include "music/song/RynSectionRefex.h"
#include "music/song/RynUndoManager.h"
#include "platform/core/MulDiv.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A section imported from a file of four melodic channels and drums: Lead (lowest notes),
// Bass, Pad and an Empty channel with no notes. Track ids 0x0400-0x0403, drums 0x0504.
class SectionImporterRequest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const struct {
            const char* name;
            uint8_t channel;
            int pitch;
        } sources[] = {{"Lead", 0, 36}, {"Bass", 1, 48}, {"Pad", 2, 60}, {"Empty", 3, -1}, {"Kick", 9, 36}};
        CKepMidiEvent e;
        std::vector<const MidiImportSource*> list;
        for (const auto& s : sources) {
            // Each source has its own allocation, so the pointers gathered in list stay valid when
            // m_sources grows.
            m_sources.push_back(std::make_unique<MidiImportSource>());
            MidiImportSource& source = *m_sources.back();
            source.name = s.name;
            source.channel = s.channel;
            source.events.Insert(0, e.SetProgram(s.channel, 1), false);
            // A pitch of -1 skips the loop and leaves only the program event. Otherwise four
            // rising notes follow, each ending 6 ticks before the next: Lead plays 36 to 39 at
            // ticks 0, 96, 192 and 288.
            for (int i = 0; s.pitch >= 0 && i < 4; ++i) {
                source.events.Insert(i * 96, e.SetNoteOn(s.channel, uint8_t(s.pitch + i), 100), false);
                source.events.Insert(i * 96 + 90, e.SetNoteOff(s.channel, uint8_t(s.pitch + i), 0), false);
            }
            list.push_back(&source);
        }
        CRynMidiImporter importer;
        importer.SetSources(list, 96, 384);
        MidiImportOptions options;
        std::string text;
        std::string copyright;
        std::string error;
        ASSERT_GE(importer.ImportIntoSection(m_section, text, copyright, options, error), 0) << error;
        ASSERT_EQ(m_section.GetTrackId(4), 0x0504);
    }

    std::vector<std::unique_ptr<MidiImportSource>> m_sources;
    CRynSectionRefex m_refex;
    CRynUndoManager m_undo;
    // Declared last because it takes the addresses of m_refex and m_undo; members are destroyed in
    // reverse order, so both outlive it.
    CRynSection m_section {&m_refex, &m_undo};
};

TEST_F(SectionImporterRequest, GuideChoicesSkipExtractionInputsAndPreferTheLowestMelody)
{
    CRynImportRequest request;
    request.section = &m_section;
    // Lead feeds the extraction (destination Rhythm); the others stay melodies or drums.
    request.items = {0x0400, 0x0401, 0x0402, 0x0403, 0x0504};
    request.destinations = {0x0200, 0x0401, 0x0400, 0x0403, 0x0500};
    ChordExtractOptions options;
    // A nonzero start value shows that the call resets it.
    options.chordTones = 5;
    InitChordExtractOptions(options, request);
    EXPECT_EQ(options.chordTones, 0);
    EXPECT_EQ(options.guideValues, (std::vector<int> {KEP_NONE, 1, 2, 3}));
    EXPECT_EQ(options.guideTexts, (std::vector<std::string> {"(none)", "Bass", "Pad", "Empty"}));
    // Bass starts at 48 and Pad at 60. Lead is lower at 36 but is an extraction input, and Empty
    // has no notes to compare.
    EXPECT_EQ(options.bassGuideTrack, 1);

    // Only extraction inputs and non-melodies: no candidate.
    request.items = {0x0400, 0x0504};
    request.destinations = {0x0200, 0x0500};
    // The same options are passed again, so the guides of the first call must be replaced, not
    // added to.
    InitChordExtractOptions(options, request);
    EXPECT_EQ(options.guideTexts, std::vector<std::string> {"(none)"});
    EXPECT_EQ(options.bassGuideTrack, KEP_NONE);
}

TEST_F(SectionImporterRequest, SetupCopiesTheRowsAndFindsAssignments)
{
    CRynImportRequest request;
    request.section = &m_section;
    // The shift binds before the or, so the second item is 0x01000200. Its upper half, 0x0100, is
    // the id that the source lookup below finds in row 1.
    request.items = {0x0401, 0x0200 | 0x0100u << 16};
    request.destinations = {0x0400, 0x0401};
    CRynImportRequest chords;
    CRynSection extracted(&m_refex, &m_undo);
    chords.section = &extracted;
    CRynSectionImporter importer;
    importer.Setup(&request, &chords);
    // Emptying the caller's list proves that the importer looks up its own copy.
    request.items.clear();
    EXPECT_EQ(importer.GetSourceSection(), &m_section);
    EXPECT_EQ(importer.GetChordSection(), &extracted);
    // False searches the destinations and true the items: 0x0401 is the destination of row 1 but
    // the item of row 0.
    EXPECT_EQ(importer.FindAssignment(0x0401, false), 1);
    EXPECT_EQ(importer.FindAssignment(0x0401, true), 0);
    EXPECT_EQ(importer.FindAssignment(0x0100, true), 1);
    EXPECT_EQ(importer.FindAssignment(0x0500, false), KEP_NONE);
    importer.Reset();
    EXPECT_EQ(importer.GetSourceSection(), nullptr);
    EXPECT_EQ(importer.FindAssignment(0x0401, true), KEP_NONE);
}

} // namespace
