/*
 * Rendering a scale track passes the whole request on to RenderEmpty; no cell is walked or read
 * here first.
 */
#include "music/tracks/RynScaleArray.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "music/events/RynSegment.h"
#include "music/theory/RynMusicTrack.h"

namespace {
[[maybe_unused]] constexpr uint16_t kFileId = 2144;
}  // namespace

std::unique_ptr<CRynMusicTrack> CRynScaleArray::Render(const RynRenderRequest& request) const {
    CVrxTraceScope trace(kFileId, 1);
    return RenderEmpty(request);
}
