#pragma once
#include "framework/settings/KepItemRegistry.h"

// The folders that a general group keeps as string items (full paths). The user folders
// come first; names and labels are "|"-separated texts.
struct KepFolderItems {
    int folderCount = 0;
    int userFolderCount = 0;
    uint32_t namesId = 0;
    uint32_t labelsId = 0;
    const char* names = nullptr;
    const char* labels = nullptr;
    const uint16_t* ids = nullptr;
};

// The general options (group 103): start-up behaviour, help window, workspace look and,
// as string items, the folders of the user's files. A reset keeps the folders.
class CKepGeneralSettings : public CKepItemSettings {
    KEP_SETTINGS_CLASS(CKepGeneralSettings)
public:
    CKepGeneralSettings();

    void ResetDefaults() override;
    const KepItemDef* GetItemDef(uint16_t id) const override;
    bool IsItem(uint16_t id) const override;
    int GetItemCount() const override;
    uint16_t GetItemIdAt(int position) const override;

    // The message of a question item: the question is asked again while the item is 1.
    virtual uint32_t GetQuestionText(uint16_t id) const;
    virtual KepFolderItems GetFolderItems() const;

    bool DisplayItemsDiffer(const CKepGeneralSettings& other) const;
    bool FoldersDiffer(const CKepGeneralSettings& other) const;

    static void RegisterItemDefs(int count, const KepItemDef* records);
    static void RegisterItemOrder(int count, const uint16_t* ids);
    static CKepItemRegistry& Registry();
};
