/*
 * Supplies fixed song settings to tests through the virtual methods of CRynSongSettings. The
 * layout gives a caller a count, then one track id and part record per index, and filling a record
 * also sets its range through the same code that serves a direct range request. The answers come
 * from constants, so withLayout is the only state the class adds.
 */
#pragma once
#include "music/events/SegmentEventKinds.h"
#include "music/song/RynSongSettings.h"
#include "music/theory/RynMusicEvent.h"
#include "music/theory/RynMusicEventTypes.h"

// A product's song settings as the tests need them: a layout of lyric, melody, scale,
// chord, rhythm and drum tracks, the usual default song events and allowed kinds.
class TestSongSettings : public CRynSongSettings {
    KEP_SETTINGS_CLASS(TestSongSettings)
public:
    TestSongSettings() { ResetDefaults(); }
    void ResetAsStyle() override
    {
        // The reset comes first so that it cannot undo the style flag set after it.
        ResetDefaults();
        isStyle = true;
    }
    int GetLayoutCount() const override { return withLayout ? 6 : 0; }
    // The index must lie within 0 to 5, as it goes straight into both tables. A null record is
    // allowed when only the track id is wanted.
    uint16_t GetLayoutEntry(int index, RynPartRecord* record) const override
    {
        static constexpr uint16_t kIds[6] = {0x600, 0x400, 0x300, 0x100, 0x200, 0x500};
        static const char* const kNames[6] = {"Lyric", "Melody", "Scale", "Chord", "Rhythm", "Drum"};
        if (record != nullptr) {
            *record = RynPartRecord();
            record->trackId = kIds[index];
            record->name = kNames[index];
            record->shortName = std::string(kNames[index]).substr(0, 3);
            // Drums take channel 9, the General MIDI percussion channel counted from zero; other
            // tracks use their index, so 0x400 gets 1.
            record->channel = kIds[index] == 0x500 ? 9 : uint8_t(index);
            record->stylePart = kRynNoStylePart;
            SetDefaultRange(record->rangeSetting, kIds[index]);
        }
        return kIds[index];
    }
    const RynLinkEntry* GetLinkTable(int& count) const override
    {
        static const RynLinkEntry kLinks[] = {{1, 0x100, 3, 0x300, 0x0808}, {1, 0x100, 2, 0x200, 0x8008}};
        // Must match the number of rows in kLinks.
        count = 2;
        return kLinks;
    }
    uint16_t GetPartColourId(uint16_t trackId) const override { return uint16_t(trackId >> 8); }
    uint16_t GetPartShadeId(uint16_t trackId) const override { return uint16_t(100 + (trackId >> 8)); }
    uint16_t GetPartIconId(uint16_t) const override { return 0; }
    uint32_t GetRangeEventKind(int32_t kind) const override
    {
        switch (kind) {
        case 1:
            return 0x31050000;
        case 4:
            return 0x34020000;
        default:
            return 0;
        }
    }
    void SetDefaultRange(CKepEventKernel& range, uint16_t trackId) const override
    {
        // Clearing first means a track without a range kind ends with an empty range, not its old
        // one.
        range.Reset();
        const uint32_t kind = GetRangeEventKind(RynTrackKind(trackId));
        if (kind == 0)
            return;
        range.SetType(kind);
        range.SetByte(0, kind == 0x34020000 ? 48 : 4);
        range.SetByte(1, kind == 0x34020000 ? 84 : 60);
    }
    void SetDefaultPartEvents(CKepEventState& events, uint16_t) const override { events.RemoveAll(); }
    void GetDefaultSection(uint16_t& id, std::string& name, int32_t& pickup) const override
    {
        id = 1;
        name = "Section";
        pickup = 0;
    }
    void SetDefaultSongEvents(CKepEventState& events) const override
    {
        CRynMusicEvent event;
        events.SetEvent(event.SetMasterVolume(0x3060, 0x3060));
        // Tempo counts tenths of a beat per minute: 1200 is 120, or 500 ms a quarter.
        events.SetEvent(event.SetTempo(1200, 1200));
        events.SetEvent(event.SetTimeSig(0x0404));
        events.SetEvent(event.SetKeySig(1));
    }
    bool IsEventAllowed(uint16_t trackId, uint32_t kind) const override
    {
        // Track 0 stands for the song itself and takes the kinds that the default song events set.
        if (trackId == 0)
            return kind == RYN_MUSIC_TEMPO || kind == RYN_MUSIC_MASTER_VOLUME || kind == RYN_MUSIC_TIME_SIG ||
                   kind == RYN_MUSIC_KEY_SIG;
        return kind == RYN_MUSIC_VOICE || kind == RYN_MUSIC_PAN;
    }

    // When false, the layout count is 0, though GetLayoutEntry still answers.
    bool withLayout = true;
};
