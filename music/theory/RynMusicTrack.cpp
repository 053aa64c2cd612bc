/*
 * Keeps a track's optional initial controller state, created on first need, and extracts the
 * values of one event kind as a series of points.
 */
#include "music/theory/RynMusicTrack.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/foundation/KepEventState.h"
#include "framework/foundation/KepValueArray.h"

namespace {
constexpr uint16_t kFileId = 2056;
}  // namespace

CRynMusicTrack::CRynMusicTrack() : CKepEventArray(false) {}

CRynMusicTrack::~CRynMusicTrack() = default;

void CRynMusicTrack::SetInitialState(const CKepEventState* state) {
    CVrxTraceScope trace(kFileId, 1);
    if (state == nullptr) {
        m_initialState.reset();
        return;
    }
    // An existing object is refilled, so a pointer from GetInitialState outlives a new state but
    // not a null one.
    if (!m_initialState)
        m_initialState = std::make_unique<CKepEventState>(false);
    m_initialState->Copy(*state);
}

void CRynMusicTrack::CollectValues(CKepValueArray& values, uint32_t kind, int valueIndex) const {
    CVrxTraceScope trace(kFileId, 2);
    // Emptied before the checks, so a rejected kind or index leaves no old points behind.
    values.RemoveAll();
    if (KepEventIntCount(kind) != 0) {
        AssertFail(513);
        return;
    }
    if (valueIndex < 0 || valueIndex >= KepEventParamCount(kind)) {
        AssertFail(514);
        return;
    }
    for (int i = 0; i < GetCount(); ++i)
        if (GetTypeAt(i) == kind)
            values.SetPoint(GetTime(i), GetEvent(i)->GetLong(valueIndex));
}
