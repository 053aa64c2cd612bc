#include "music/app/RynHelpManager.h"

CRynHelpManager::CRynHelpManager(std::string_view baseName)
    : CKepHelpManager(baseName)
{
}

uint32_t CRynHelpManager::GetDialogTopic(uint32_t dialogId, uint16_t helpId)
{
    return CKepHelpManager::GetDialogTopic(dialogId, helpId);
}

uint32_t CRynHelpManager::GetZoneTopic(uint16_t zone)
{
    return CKepHelpManager::GetZoneTopic(zone);
}

bool CRynHelpManager::GetHelpFileCommand(uint32_t& command, uint64_t& data, int id)
{
    return CKepHelpManager::GetHelpFileCommand(command, data, id);
}
