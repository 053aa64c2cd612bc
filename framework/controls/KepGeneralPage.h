#pragma once
#include "framework/controls/KepPropGridCtrl.h"
#include "framework/windows/KepPropertyPage.h"

#include <memory>
#include <string>
#include <vector>

class CKepItemSettings;

// The values and texts a list row of a settings item offers.
struct KepChoiceList {
    uint16_t itemId = 0;
    std::vector<int32_t> values;
    std::vector<std::string> texts;
};

inline constexpr uint32_t KEP_CMD_GENERAL_APPLIED = 0xC006;

// A page that shows the numbered items of a settings group as rows of a property grid,
// with up to six buttons of the subclass's choosing and Reset. Edits go straight into the
// settings object given (the sheet's working copy).
class CKepGeneralPage : public CKepPropertyPage {
public:
    explicit CKepGeneralPage(CKepItemSettings* settings);
    ~CKepGeneralPage() override;

    QWidget* GetButton(int index) const;
    void EditFolders();
    CKepPropGridCtrl* Grid() const { return grid_; }
    CKepItemSettings* Settings() const { return settings_; }
    // The value of a row built for an item, and its choice list.
    int32_t MakeRow(CKepPropRow& row, uint16_t itemId);
    const KepChoiceList* BuildChoiceList(uint16_t itemId);
    void OnOK() override;

protected:
    virtual int GetItemCount() const = 0;
    // The item id of a row (0 for a heading) and its name.
    virtual uint16_t GetItemAt(std::string& name, int index) const = 0;
    // False hides the button.
    virtual bool GetButtonText(std::string& caption, int index) const = 0;
    virtual void OnButton(int index);

    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;

private:
    void FillRows();
    void SetupButtons();
    void OnDefaults();
    void OnGridChanged();
    void OnGridTab(uint16_t code);

    CKepItemSettings* settings_;
    std::vector<std::unique_ptr<KepChoiceList>> choices_;
    CKepPropGridCtrl* grid_ = nullptr;
};
