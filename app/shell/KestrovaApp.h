#pragma once
#include "music/app/RynApp.h"

#include <cstdint>
#include <string>

class CConfigManager;

// The program's application object: its song document, main window and view zones.
class CKestrovaApp : public CRynApp {
public:
    CKestrovaApp();

    bool InitInstance(const std::vector<std::string>& args) override;
    bool OnCmdMsg(int id) override;
    void OnUpdateCommand(int id, bool& enabled) override;
    bool HasCommandHandler(int id) override;
    bool ReloadSettingsScope(uint32_t scope) override;
    CConfigManager* GetConfigManager() const;
    // Hidden items 101 (maximised) and 111 (the window's centre, x low 16 bits, y high 16 bits).
    void GetStartPlacement(bool& maximised, QPoint& point) const override;
    void StorePlacement(bool maximised, QPoint centre) override;

    // The zone table: five rows of key, layout id, switch command and display name.
    static int GetZoneCount();
    static uint16_t GetZoneKey(int row);
    static uint16_t GetZoneLayout(int row);
    static int GetZoneCommandAt(int row);
    static std::string GetZoneName(int row);
    // The switch command of a zone key, and the key of a switch command; 0 when none.
    static int GetZoneCommand(uint16_t key);
    static uint16_t GetZoneKeyOfCommand(int command);

protected:
    std::unique_ptr<CKepDoc> CreateDocument() override;
    std::unique_ptr<CKepFrame> CreateFrame() override;
};
