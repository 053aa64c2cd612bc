#pragma once
#include "music/events/RynSegment.h"

// The cell of a melody track: timed notes of seven kinds.
class CRynMelodySegment : public CRynSegment {
public:
    static constexpr uint32_t kNote = 0x34120001;
    static constexpr uint32_t kNoteRange = 0x34020000;

    CRynMelodySegment();
    ~CRynMelodySegment() override;

    // The creation function of the class; the caller owns the new segment.
    static CRynSegment* CreateObject();

    uint8_t GetKind() const override { return 4; }
    int GetEventKindCount() const override { return 7; }
    void GetEventKindAt(int index, uint32_t& kind, int& iconId) const override;
    // Removes the notes that would leave 0..127; false when no event starts in the range.
    bool Transpose(int32_t from, int32_t to, int32_t semitones) override;
    // The part setting is the note range setting: recorded keys count from its lowest pitch.
    void FromRecording(const CRynMusicTrack& recording, const CKepEventKernel* partSetting) override;
    int32_t GetDefaultStep() const override;
    void CollectValues(CKepMidiMap& map, int32_t from, int32_t to) const override;
    void DrawPreview(const RynCellRunContext& context) const override;

    // Moves (fit) or removes the notes outside lowest..highest; answers the tick range
    // covering the reach of every note changed or removed.
    KepRange FitPitchRange(uint8_t lowest, uint8_t highest, bool fit);
    // Turns recorded sustain, bend and modulation into expressive notes.
    void ApplyControllers(const CRynMusicTrack& recording);
};

// True exactly for the seven melody note kinds.
bool RynIsMelodyNoteKind(uint32_t kind);
