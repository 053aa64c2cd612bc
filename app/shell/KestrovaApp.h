#pragma once
#include "music/app/RynApp.h"

#include <cstdint>
#include <string>

class CConfigManager;
class CKestrovaSongCommands;

// The program's application object: its song document, main window and view zones.
class CKestrovaApp : public CRynApp {
public:
    CKestrovaApp();
    ~CKestrovaApp() override;

    bool InitInstance(const std::vector<std::string>& args) override;
    bool OnCmdMsg(int id) override;
    void OnUpdateCommand(int id, bool& enabled) override;
    bool ReloadSettingsScope(uint32_t scope) override;
    CConfigManager* GetConfigManager() const;
    // General items from the settings store; the question of an on/off item with its
    // "Check each time in future" box, which switches the item off when cleared.
    int32_t GetGeneralItem(int itemId, int32_t fallback) override;
    int ConfirmOption(int itemId, unsigned style, int defaultAnswer) override;
    int ExitInstance() override;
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
    // The question of an on/off general item, with its check box; answers the button pressed
    // and leaves the box's state in keep.
    virtual int AskWithCheck(int messageId, unsigned style, bool& keep);
    std::unique_ptr<CKepDoc> CreateDocument() override;
    std::unique_ptr<CKepFrame> CreateFrame() override;

private:
    std::unique_ptr<CKestrovaSongCommands> songCommands_;
};
