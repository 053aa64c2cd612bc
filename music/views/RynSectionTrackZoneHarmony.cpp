// The track view's harmony context: the notes chosen in the melody editor stand for the selection.
#include "music/views/RynSectionTrackZone.h"

#include "common/VrxTraceScope.h"
#include "music/segment/controls/RynSegmentCtrl.h"
#include "music/views/RynHarmonyContext.h"

#include <QApplication>

namespace {
constexpr uint16_t kFileId = 3157;
constexpr int kMelodyKind = 4;
} // namespace

void CRynSectionTrackZone::GetHarmonyContext(RynHarmonyContext& context) const
{
    CVrxTraceScope trace(kFileId, 60);
    CRynSectionZone::GetHarmonyContext(context);
    if (IsPlaying() || CurrentKind() != kMelodyKind)
        return;
    const CRynSegmentCtrl* editor = GetCurrentEditor();
    if (editor == nullptr || !editor->isAncestorOf(QApplication::focusWidget()) || !editor->HasSelection())
        return;
    context.notes = editor->GetSelectedPitchClasses();
}
