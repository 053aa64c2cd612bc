#pragma once
#include "framework/help/KepHelpManager.h"

// The music layer's level of the help manager: its lookups answer what the framework's do;
// the program's level knows its own topics.
class CRynHelpManager : public CKepHelpManager {
public:
    explicit CRynHelpManager(std::string_view baseName);

    uint32_t GetDialogTopic(uint32_t dialogId, uint16_t helpId) override;
    uint32_t GetZoneTopic(uint16_t zone) override;
    bool GetHelpFileCommand(uint32_t& command, uint64_t& data, int id) override;
};
