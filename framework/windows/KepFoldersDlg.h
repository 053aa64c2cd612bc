#pragma once
#include "framework/windows/KepDialog.h"

#include <string>
#include <vector>

class QListWidget;

// Edits a list of named folder paths with the folder browser. The opener fills the paths
// before showing it and stores them back only after OK with IsModified.
class CKepFoldersDlg : public CKepDialog {
public:
    // The names are the first count fields of the string of namesId split at "|".
    CKepFoldersDlg(int count, uint32_t namesId, std::string defaultFolder, QWidget* parent = nullptr);

    std::vector<std::string> paths;
    const std::vector<std::string>& Names() const { return names_; }
    bool IsModified() const { return modified_; }
    int ColumnOffset() const { return columnOffset_; }
    QListWidget* List() const;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;

private:
    void Browse();
    // The row the user selected, -1 while none is (the current row alone does not count).
    int SelectedRow() const;

    std::vector<std::string> names_;
    std::string defaultFolder_;
    bool modified_ = false;
    int columnOffset_ = 0;
};
