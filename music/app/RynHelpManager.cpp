#include "music/app/RynHelpManager.h"
#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 2016;
}  // namespace

CRynHelpManager::CRynHelpManager(std::string_view baseName)
    : CKepHelpManager(baseName)
{
}

uint32_t CRynHelpManager::GetDialogTopic(uint32_t dialogId, uint16_t helpId)
{
    CVrxTraceScope trace(kFileId, 1);
    return CKepHelpManager::GetDialogTopic(dialogId, helpId);
}

uint32_t CRynHelpManager::GetZoneTopic(uint16_t zone)
{
    CVrxTraceScope trace(kFileId, 2);
    return CKepHelpManager::GetZoneTopic(zone);
}

bool CRynHelpManager::GetHelpFileCommand(uint32_t& command, uint64_t& data, int id)
{
    CVrxTraceScope trace(kFileId, 3);
    return CKepHelpManager::GetHelpFileCommand(command, data, id);
}
