#pragma once
#include "music/app/RynHelpManager.h"

#include <string>

// The program's help manager: the topics of its dialogs, pages and zones, the Reference and
// welcome topics, the Video Tours page and the help window's name.
class CHelpManager : public CRynHelpManager {
public:
    explicit CHelpManager(std::string_view baseName);

    bool OnHelpCommand(int id) override;
    uint32_t GetDialogTopic(uint32_t dialogId, uint16_t helpId) override;
    uint32_t GetZoneTopic(uint16_t zone) override;
    bool GetHelpFileCommand(uint32_t& command, uint64_t& data, int id) override;
    std::string GetWindowName() override;

    // The address of the Video Tours page.
    static std::string GetVideoToursAddress();
};
