#include "music/events/RynSegmentEvent.h"
#include "music/recording/model/RynCalibration.h"
#include "music/recording/model/RynRecordOptionRules.h"
#include "music/recording/model/RynRecordRows.h"
#include "music/settings/RynRecordSettings.h"

#include <gtest/gtest.h>

TEST(RecordOptionRules, KeyRangeStaysAnOctaveWide)
{
    struct Case {
        uint8_t lowest, highest;
        bool lowestChanged;
        uint8_t wantLowest, wantHighest;
        bool corrected;
    } cases[] = {
        {120, 127, true, 115, 127, true},
        {0, 5, false, 0, 12, true},
        {60, 65, true, 60, 72, true},
        {60, 65, false, 53, 65, true},
        {36, 95, true, 36, 95, false},
        {48, 60, false, 48, 60, false},
    };
    for (const Case& c : cases) {
        uint8_t lowest = c.lowest, highest = c.highest;
        EXPECT_EQ(RynCheckKeyRange(lowest, highest, c.lowestChanged), c.corrected);
        EXPECT_EQ(lowest, c.wantLowest);
        EXPECT_EQ(highest, c.wantHighest);
    }
}

TEST(RecordOptionRules, ThruPagesFollowTheWorkspaceOptions)
{
    EXPECT_EQ(RynThruPagesWanted(false, false, true, false), 0);
    EXPECT_EQ(RynThruPagesWanted(true, true, true, false), 0);
    EXPECT_EQ(RynThruPagesWanted(true, false, false, false), 1);
    EXPECT_EQ(RynThruPagesWanted(true, false, true, true), 1);
    EXPECT_EQ(RynThruPagesWanted(true, false, true, false), 2);
}

TEST(RecordMaps, MelodyKeysRecordIntoRowsAndThruPlaysTheRowPitch)
{
    CRynRecordSettings settings;
    settings.ResetDefaults();
    settings.mkm = 0; // direct: each key records its own pitch
    CRynSegmentEvent range;
    const RynRecordMaps maps = RynBuildRecordMaps(settings, 4, range.MakeNoteRange(48, 72), nullptr, false);
    ASSERT_EQ(maps.rowCount, 25);
    for (int key = 48; key <= 72; ++key) {
        EXPECT_EQ(maps.keyMap.GetAt(uint8_t(key)), key - 48);
        EXPECT_EQ(maps.thruMap.GetAt(uint8_t(key)), key);
    }
    EXPECT_EQ(maps.keyMap.GetAt(47), CKepMidiMap::kUnmapped);
    EXPECT_EQ(maps.thruMap.GetAt(47), CKepMidiMap::kUnmapped);
    // The transport keys sit on keys that record nothing.
    int marked = 0;
    for (int key = 0; key < 128; ++key) {
        if (maps.functionMap.GetAt(uint8_t(key)) != 0) {
            ++marked;
            EXPECT_EQ(maps.keyMap.GetAt(uint8_t(key)), CKepMidiMap::kUnmapped);
        }
    }
    EXPECT_EQ(marked, 2);
    const RynRecordMaps qwerty = RynBuildRecordMaps(settings, 4, range.MakeNoteRange(48, 72), nullptr, true);
    for (int key = 0; key < 128; ++key)
        EXPECT_EQ(qwerty.functionMap.GetAt(uint8_t(key)), 0);
}

TEST(RecordMaps, TransposingMappingsRecordTheKeyRaisedBySemitones)
{
    // A part over the whole keyboard: every key records, and the mapping decides the pitch.
    // Q on the computer keyboard (60) records 60 with Auto Centre and 61 with "Transpose to b2";
    // from "Transpose to 5" up the part is centred an octave lower, so Q records 55 to 59.
    CRynSegmentEvent range;
    for (uint16_t mkm = 0; mkm <= 12; ++mkm) {
        CRynRecordSettings settings;
        settings.ResetDefaults();
        settings.mkm = mkm;
        const int t = mkm <= 1 ? 0 : mkm - 1;
        const RynRecordMaps maps = RynBuildRecordMaps(settings, 4, range.MakeNoteRange(36, 96), nullptr, true);
        const int raise = t >= 7 ? t - 12 : t;
        for (int key = 48; key <= 76; ++key)
            EXPECT_EQ(maps.thruMap.GetAt(uint8_t(key)), key + raise) << "mapping " << mkm << " key " << key;
    }
    // A narrow part: the keys that record move with the mapping, and the picture with them.
    CRynRecordSettings centre;
    centre.ResetDefaults();
    CRynRecordSettings flat2;
    flat2.ResetDefaults();
    flat2.mkm = 2;
    const RynRecordMaps a = RynBuildRecordMaps(centre, 4, range.MakeNoteRange(60, 72), nullptr, false);
    const RynRecordMaps b = RynBuildRecordMaps(flat2, 4, range.MakeNoteRange(60, 72), nullptr, false);
    EXPECT_EQ(a.thruMap.GetAt(60), 60);
    EXPECT_EQ(a.keyMap.GetAt(59), CKepMidiMap::kUnmapped);
    EXPECT_EQ(b.thruMap.GetAt(59), 60);
    EXPECT_EQ(b.thruMap.GetAt(71), 72);
    EXPECT_EQ(b.keyMap.GetAt(72), CKepMidiMap::kUnmapped);
}

TEST(RecordMaps, DrumKeysRecordTheKitsDrums)
{
    // Ten drums on White Keys without a start key: the walk is centred onto the white keys
    // from middle C, and each key records its drum and sounds that drum's own key.
    const uint8_t drums[] = {36, 37, 38, 42, 44, 46, 50, 47, 51, 49};
    CRynSegmentEvent kit;
    CRynRecordSettings settings;
    settings.ResetDefaults();
    const RynRecordMaps maps = RynBuildRecordMaps(settings, 5, kit.MakeDrumKit(10, drums), nullptr, true);
    ASSERT_EQ(maps.rowCount, 10);
    const int keys[] = {60, 62, 64, 65, 67, 69, 71, 72, 74, 76};
    for (int row = 0; row < 10; ++row) {
        EXPECT_EQ(maps.keyMap.GetAt(uint8_t(keys[row])), row);
        EXPECT_EQ(maps.thruMap.GetAt(uint8_t(keys[row])), drums[row]);
    }
    EXPECT_EQ(maps.keyMap.GetAt(61), CKepMidiMap::kUnmapped);
}

TEST(Calibration, ChoosesTheSynthLineAndComputesLatencyAndGain)
{
    const std::vector<std::string> lines{"Stereo Mix", "MIDI Synth", "Line In"};
    const RynCalibrationResult both = RynEvaluateCalibration(lines, {{40, 120, 30}, {60, 140, 50}, {0, 0, 0}});
    EXPECT_TRUE(both.responded);
    EXPECT_EQ(both.monitorLine, 1);
    EXPECT_EQ(both.latencyMs, 130 - 40);
    EXPECT_EQ(both.gainPercent, 100);
    // No reference sound heard anywhere: 80 percent of the note's delay.
    const RynCalibrationResult noWave = RynEvaluateCalibration(lines, {{120, 100, 0}, {0, 0, 0}, {0, 0, 0}});
    EXPECT_EQ(noWave.monitorLine, 0);
    EXPECT_EQ(noWave.latencyMs, 80);
    EXPECT_EQ(noWave.gainPercent, 50);
    // Source names count only as written: a "midi synth" louder than the "Stereo Mix" is not
    // the synthesizer's line, and the wave mix is chosen before the loudest line.
    const RynCalibrationResult spelled =
        RynEvaluateCalibration({"midi synth", "Stereo Mix"}, {{90, 100, 0}, {30, 100, 0}});
    EXPECT_EQ(spelled.monitorLine, 1);
    EXPECT_EQ(spelled.gainPercent, 200);
}

TEST(Calibration, LimitsAndSilence)
{
    const std::vector<std::string> line{"Line In"};
    EXPECT_EQ(RynEvaluateCalibration(line, {{5, 30, 50}}).latencyMs, 0);
    EXPECT_EQ(RynEvaluateCalibration(line, {{5, 30, 50}}).gainPercent, 1000);
    EXPECT_EQ(RynEvaluateCalibration(line, {{60, 5000, 0}}).latencyMs, 2000);
    const RynCalibrationResult silent = RynEvaluateCalibration(line, {{0, 0, 0}});
    EXPECT_FALSE(silent.responded);
    // Without lines one trial runs on the default line; silence there gives gain 0.
    const RynCalibrationResult defaultLine = RynEvaluateCalibration({}, {{0, 0, 0}});
    EXPECT_TRUE(defaultLine.responded);
    EXPECT_EQ(defaultLine.monitorLine, INT32_MIN);
    EXPECT_EQ(defaultLine.gainPercent, 0);
    EXPECT_EQ(RynCalibrationDelayMs(1000, 0, 1000000, 10), 0);
    EXPECT_EQ(RynCalibrationDelayMs(1000, 51000, 1000000, 10), 50);
    EXPECT_EQ(RynCalibrationDelayMs(1000, 51000, 1000000, 0), 0);
}
