/*
 * Keeps a stack of message targets and hands live input to the one on top, so when that one
 * leaves, the target below it takes over again. Audio level messages go past the stack to one
 * separate listener. Both places hold plain pointers they don't own, so a target has to be taken
 * out before it is destroyed.
 */
#include "music/recording/dialogs/RynLiveInputRoute.h"

#include "framework/devices/KepRecordGateway.h"
#include "platform/ui/KepMessageTarget.h"
#include "common/VrxTraceScope.h"

#include <algorithm>
#include <vector>

namespace {
constexpr uint16_t kFileId = 2250;
}  // namespace

namespace {

std::vector<KepMessageTarget*>& Stack()
{
    CVrxTraceScope trace(kFileId, 1);
    static std::vector<KepMessageTarget*> targets;
    return targets;
}

} // namespace

// Removing the target first keeps it in the stack once at most: pushing A, B, A leaves B, A with A
// current.
void CRynLiveInputRoute::Push(KepMessageTarget* target)
{
    CVrxTraceScope trace(kFileId, 2);
    Remove(target);
    if (target != nullptr)
        Stack().push_back(target);
}

void CRynLiveInputRoute::Remove(KepMessageTarget* target)
{
    CVrxTraceScope trace(kFileId, 3);
    std::erase(Stack(), target);
}

KepMessageTarget* CRynLiveInputRoute::Current()
{
    CVrxTraceScope trace(kFileId, 4);
    return Stack().empty() ? nullptr : Stack().back();
}

namespace {

KepMessageTarget*& LevelListener()
{
    CVrxTraceScope trace(kFileId, 5);
    static KepMessageTarget* listener = nullptr;
    return listener;
}

} // namespace

void CRynLiveInputRoute::SetLevelListener(KepMessageTarget* target)
{
    CVrxTraceScope trace(kFileId, 6);
    LevelListener() = target;
}

bool CRynLiveInputRoute::Forward(uint32_t message, uint64_t first, int64_t second)
{
    CVrxTraceScope trace(kFileId, 7);
    // With no level listener the message fails the next test too, and the caller gets false.
    if (message == kKepMsgAudioLevels && LevelListener() != nullptr) {
        LevelListener()->WindowProc(message, static_cast<WPARAM>(first), static_cast<LPARAM>(second));
        return true;
    }
    if (message != kKepMsgMidiHook && message != kKepMsgRecordData)
        return false;
    KepMessageTarget* target = Current();
    if (target == nullptr)
        return false;
    target->WindowProc(message, static_cast<WPARAM>(first), static_cast<LPARAM>(second));
    return true;
}
