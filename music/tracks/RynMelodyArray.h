#pragma once
#include "music/tracks/RynSegmentArray.h"

#include <functional>

class CKepEventState;
class CRynMelodySegment;
class CRynPitchArray;
class CRynTrackWriter;

// A melody track: single notes with ornaments, played as written.
class CRynMelodyArray : public CRynSegmentArray {
public:
    CRynMelodyArray();
    ~CRynMelodyArray() override;

    const char* GetClassName() const override { return "CRynMelodyArray"; }
    std::unique_ptr<CRynSegmentArray> CreateLike() const override;
    uint8_t GetKind() const override { return 4; }
    const RynSegmentClass& GetSegmentClass() const override;
    // Imports note music events; the setting becomes their note range (48-72 without notes).
    int Reset(CKepEventKernel* setting, const CKepEventArray* events, int32_t resolution, int32_t length,
              bool controllers, CKepEventArray* sink) override;
    std::unique_ptr<CRynMusicTrack> Render(const RynRenderRequest& request) const override;
    // Scale pass: carries the notes from the old harmony to the new one.
    KepRange RefreshFromContext(const RynHarmonyChange& change) override;
    // A note range setting fits (flag) or removes the notes outside it.
    KepRange ApplyPartChange(const CKepEventKernel* setting, bool flag, const CRynFormulaSettings* formulas) override;

    // Renders one note; ticksPerSecond times the expression tail after a dynamic note.
    void RenderNote(CRynTrackWriter& out, const CKepEventState& state, int32_t tick, const CKepEventKernel& note,
                    const CKepEventKernel* previous, int32_t ticksPerSecond, const RynRenderRequest& request) const;
    CRynMelodySegment* GetMelodySegment(int index) const;

    // Every tick where notes start or end, with the notes held from before and those struck
    // there (both ascending), for chord extraction. Cells are read as stored. A change is
    // given when the next position comes, so the last position is not one: it is answered
    // instead (where the last notes stop, or their cell ends; 0 without notes).
    using SoundingChange = std::function<void(int32_t tick, const CRynPitchArray& held, const CRynPitchArray& struck)>;
    int32_t CollectSoundingChanges(const SoundingChange& addChange) const;
    // The same into an import map: Clear(total length), then AddSlice per change.
    template <class ImportMap>
    int32_t CollectSoundingChanges(ImportMap& map) const {
        map.Clear(GetTotalLength());
        return CollectSoundingChanges([&map](int32_t tick, const CRynPitchArray& held, const CRynPitchArray& struck) {
            map.AddSlice(tick, held, struck);
        });
    }
};
