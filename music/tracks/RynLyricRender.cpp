#include "music/tracks/RynLyricArray.h"

#include "framework/foundation/KepEventState.h"
#include "music/theory/RynMusicTrack.h"
#include "music/tracks/RynRenderRequest.h"

std::unique_ptr<CRynMusicTrack> CRynLyricArray::Render(const RynRenderRequest& request) const {
    auto track = std::make_unique<CRynMusicTrack>();
    track->SetInitialState(request.partState);
    return track;
}
