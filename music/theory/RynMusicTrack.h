#pragma once
#include "framework/foundation/KepEventArray.h"

#include <cstdint>
#include <memory>

class CKepEventState;
class CKepValueArray;

// One compiled or recorded track of music events, with an optional initial controller
// state played before them.
class CRynMusicTrack : public CKepEventArray {
public:
    CRynMusicTrack();
    ~CRynMusicTrack() override;

    // A copy of the state becomes the track's own; null deletes it.
    void SetInitialState(const CKepEventState* state);
    const CKepEventState* GetInitialState() const { return m_initialState.get(); }

    // One point per event of the kind: its tick and its small value at the index, signed.
    void CollectValues(CKepValueArray& values, uint32_t kind, int valueIndex) const;

private:
    std::unique_ptr<CKepEventState> m_initialState;
};
