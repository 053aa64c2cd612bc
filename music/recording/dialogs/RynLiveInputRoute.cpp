#include "music/recording/dialogs/RynLiveInputRoute.h"

#include "framework/devices/KepRecordGateway.h"
#include "platform/ui/KepMessageTarget.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<KepMessageTarget*>& Stack()
{
    static std::vector<KepMessageTarget*> targets;
    return targets;
}

} // namespace

void CRynLiveInputRoute::Push(KepMessageTarget* target)
{
    Remove(target);
    if (target != nullptr)
        Stack().push_back(target);
}

void CRynLiveInputRoute::Remove(KepMessageTarget* target)
{
    std::erase(Stack(), target);
}

KepMessageTarget* CRynLiveInputRoute::Current()
{
    return Stack().empty() ? nullptr : Stack().back();
}

namespace {

KepMessageTarget*& LevelListener()
{
    static KepMessageTarget* listener = nullptr;
    return listener;
}

} // namespace

void CRynLiveInputRoute::SetLevelListener(KepMessageTarget* target)
{
    LevelListener() = target;
}

bool CRynLiveInputRoute::Forward(uint32_t message, uint64_t first, int64_t second)
{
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
