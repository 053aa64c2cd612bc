#pragma once
#include "framework/windows/KepDialog.h"

#include <cstdint>
#include <string>

// Chooses the user's playing level: 1 Beginner, 2 Intermediate, 3 Advanced.
class CRynPlayingLevelDlg : public CKepDialog {
public:
    explicit CRynPlayingLevelDlg(QWidget* parent = nullptr);

    // 0 counts as Beginner and anything above 3 as Advanced; a caption replaces the title.
    void SetLevel(uint16_t level, const char* caption = nullptr);
    uint16_t GetLevel() const { return level_; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    int choice_ = -1;
    uint16_t level_ = 1;
    std::string caption_;
};
