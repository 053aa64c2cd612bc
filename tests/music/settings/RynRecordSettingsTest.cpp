/*
 * Checks a recording settings group: its text form with range checks, and the three kinds of key
 * map it builds for rhythm, melody and transport. The map builders fill a CKepMidiMap that the
 * caller passes in, and the same map is handed to several calls in a row, so a build has to
 * replace what the previous one left. Which keys get a code depends on the mode fields, the
 * keyboard range and, for transport, the keys already in use.
 */
#include "music/settings/RynRecordSettings.h"

#include <gtest/gtest.h>

#include <memory>

#include <vector>

namespace {

std::unique_ptr<CRynRecordSettings> FreshRecordSettings()
{
    auto settings = std::make_unique<CRynRecordSettings>();
    settings->Init(0, 0);
    return settings;
}

// Lists the keys that carry a code, in ascending order, so a whole map can be compared with a
// literal. 128 marks a key without one, since 0 is a valid code.
std::vector<int> MappedKeys(const CKepMidiMap& map)
{
    std::vector<int> keys;
    for (int key = 0; key < 128; ++key) {
        if (map.GetAt(uint8_t(key)) != 128)
            keys.push_back(key);
    }
    return keys;
}

} // namespace

TEST(RynRecordSettings, TextFormAndChecks)
{
    KepStringMap map;
    FreshRecordSettings()->WriteToMap(map);
    // The numbers are hex: the keyboard runs from 0x24 = 36 to 0x5F = 95, and 0x80 = 128 means
    // that no start key is set.
    EXPECT_EQ(map, (KepStringMap { { "KeyLeft", "24" }, { "KeyRight", "5F" }, { "Mkm", "1" }, { "EsmMel", "1" },
                       { "Rkm", "0" }, { "RKey", "80" }, { "Dkm", "2" }, { "DKey", "80" }, { "CountOff", "1" },
                       { "RecMet", "1" }, { "TempoAdj", "0" }, { "CCap", "4" }, { "SCap", "1" }, { "Rtm", "1" },
                       { "JoinTones", "1" } }));
    struct Case {
        KepStringMap map;
        bool ok;
    };
    // In numbers, 0x30 - 0x24 = 12 passes and 0x2F - 0x24 = 11 fails. For RKey, 0x80 is the "none"
    // value and the highest one accepted.
    const Case cases[] = {
        // The Record Options dialog keeps the keyboard at least an octave wide: an octave
        // exactly reads back, a narrower range does not.
        { { { "KeyLeft", "24" }, { "KeyRight", "30" } }, true },
        { { { "KeyLeft", "73" }, { "KeyRight", "7F" } }, true },
        { { { "KeyLeft", "24" }, { "KeyRight", "2F" } }, false },
        { { { "RKey", "81" } }, false },
        { { { "RKey", "80" } }, true },
        { { { "TempoAdj", "-10" } }, true },
        { { { "TempoAdj", "B" } }, false },
        { { { "Mkm", "D" } }, false },
    };
    for (const Case& c : cases) {
        auto settingsHolder = FreshRecordSettings();
    CRynRecordSettings& settings = *settingsHolder;
        EXPECT_EQ(settings.ReadFromMap(c.map), c.ok) << c.map.begin()->first;
    }
    EXPECT_EQ(TempoAdjustPercent(-10), 50);
    // Code 8 gives 5000 ms; code 9 has no delay and comes back as 0.
    EXPECT_EQ(CaptureDelayMs(8), 5000);
    EXPECT_EQ(CaptureDelayMs(9), 0);
}

TEST(RynRecordSettings, RhythmMapsCentreOrStartAtTheStartKey)
{
    auto settingsHolder = FreshRecordSettings();
    CRynRecordSettings& settings = *settingsHolder;
    CKepMidiMap map;
    const CKepMidiMap none;
    // Without a start key the 14 codes go on the white keys of two whole octaves, 48 to 71,
    // numbered 0 to 13 from the left.
    settings.BuildKeyMap(map, 2, 14, none, 0);
    EXPECT_EQ(MappedKeys(map), (std::vector<int> { 48, 50, 52, 53, 55, 57, 59, 60, 62, 64, 65, 67, 69, 71 }));
    EXPECT_EQ(map.GetAt(48), 0);
    EXPECT_EQ(map.GetAt(71), 13);

    // The keys lie five semitones apart like the lower four guitar strings, 40, 45, 50 and 55,
    // each raised by the two frets.
    settings.rkm = 7; // guitar, fret 2
    settings.BuildKeyMap(map, 2, 4, none, 0);
    EXPECT_EQ(MappedKeys(map), (std::vector<int> { 42, 47, 52, 57 }));

    settings.rkm = 2;
    // With a start key the chord is built upward from it: 62, 62 + 4 and 62 + 7.
    settings.rKey = 62; // D major chord tones from key 62
    settings.BuildKeyMap(map, 2, 3, none, 0);
    EXPECT_EQ(MappedKeys(map), (std::vector<int> { 62, 66, 69 }));
}

TEST(RynRecordSettings, MelodyMapsFollowTheScale)
{
    auto settingsHolder = FreshRecordSettings();
    CRynRecordSettings& settings = *settingsHolder;
    // Code i stands for pitch 48 + i, which gives 25 codes for two octaves and the closing note.
    CKepMidiMap pitches;
    pitches.SetAt(0, 48);
    for (int i = 1; i < 25; ++i)
        pitches.SetAt(uint8_t(i), uint8_t(48 + i));
    // In this mode a key gets the code whose pitch equals the key number, so key 60 must hold 12.
    // The size check below makes sure that no key outside 48 to 72 is mapped.
    settings.mkm = 0;
    CKepMidiMap map;
    settings.BuildKeyMap(map, 4, 25, pitches, 0xAD50);
    for (int key = 48; key <= 72; ++key)
        EXPECT_EQ(map.GetAt(uint8_t(key)), key - 48);
    EXPECT_EQ(MappedKeys(map).size(), 25u);

    settings.mkm = 1;
    // The mask starts with C at the top bit and goes down by semitones; the lowest four bits are
    // unused. Index 5 of the offsets is E and index 6 is F, so the index is one more than the
    // semitone count from C.
    const uint16_t cMinor = 0xB5A0; // C D Eb F G Ab Bb
    EXPECT_EQ(settings.BuildMelodyNoteOffsets(cMinor)[5], -1); // E sounds E flat
    const auto offsets = settings.BuildMelodyNoteOffsets(0xAB50); // G major: C D E F# G A B
    EXPECT_EQ(offsets[6], 1); // F sounds F sharp
    // In this mode a key outside the scale is not moved to a neighbour; INT32_MIN takes the place
    // of an offset.
    settings.esmMel = 2;
    EXPECT_EQ(settings.BuildMelodyNoteOffsets(cMinor)[5], INT32_MIN);
}

TEST(RynRecordSettings, TransportKeysGoOnFreeKeys)
{
    auto settingsHolder = FreshRecordSettings();
    CRynRecordSettings& settings = *settingsHolder;
    CKepMidiMap inUse;
    for (int key = 48; key <= 72; ++key)
        inUse.SetAt(uint8_t(key), uint8_t(key - 48));
    // The list ends at the 0, so four codes are placed, in the order 1, 2, 4, 3.
    const uint8_t codes[] = { 1, 2, 4, 3, 0 };
    CKepMidiMap map;
    settings.BuildTransportKeyMap(map, codes, inUse);
    EXPECT_EQ(map.GetAt(36), 1);
    EXPECT_EQ(map.GetAt(38), 2);
    EXPECT_EQ(map.GetAt(40), 4);
    EXPECT_EQ(map.GetAt(41), 3);
    // Black key 37 is passed over in this mode. In a transport map 0 means no code, unlike the 128
    // of the note maps.
    EXPECT_EQ(map.GetAt(37), 0);

    settings.rtm = 7; // upper, every key: codes keep their order left to right
    settings.BuildTransportKeyMap(map, codes, inUse);
    // Four codes end at the keyboard's right edge: 95 - 3 = 92 is the first key.
    EXPECT_EQ(map.GetAt(92), 1);
    EXPECT_EQ(map.GetAt(95), 3);

    // A list with just the end mark must still clear the map, which holds the codes of the
    // previous call.
    const uint8_t empty[] = { 0 };
    settings.BuildTransportKeyMap(map, empty, inUse);
    for (int key = 0; key < 128; ++key)
        ASSERT_EQ(map.GetAt(uint8_t(key)), 0);
}
