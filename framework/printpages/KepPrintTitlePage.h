#pragma once
#include "framework/windows/KepPropertyPage.h"

#include <cstdint>

class CKepTitleSettings;

// The "Title Pages" page of the printing options: the banner (none, header or a page of its
// own), the table of contents (none, columns or matrix) and the title text. It edits the
// sheet's copy of a report type's title settings and applies it with command 0xC003.
class CKepPrintTitlePage : public CKepPropertyPage {
public:
    static constexpr int kDialogId = 4356;
    static constexpr int kBannerNone = 7221;
    static constexpr int kBannerHeader = 7222;
    static constexpr int kBannerPage = 7223;
    static constexpr int kShowItem1 = 7227;
    static constexpr int kShowItem2 = 7235;
    static constexpr int kHideBannerFooter = 7233;
    static constexpr int kBorderLabel = 7229;
    static constexpr int kBorder = 7228;
    static constexpr int kBannerBreakLabel = 7239;
    static constexpr int kBannerBreak = 7231;
    static constexpr int kContentsNone = 7224;
    static constexpr int kContentsColumns = 7225;
    static constexpr int kContentsMatrix = 7226;
    static constexpr int kCount = 7238;
    static constexpr int kCountLabel = 7242;
    static constexpr int kLines = 7237;
    static constexpr int kHideContentsFooter = 7234;
    static constexpr int kLeadersLabel = 7241;
    static constexpr int kLeaders = 7236;
    static constexpr int kContentsBreakLabel = 7240;
    static constexpr int kContentsBreak = 7232;
    static constexpr int kTitle = 7230;
    static constexpr int kCustom = 7220;
    static constexpr int kReset = 7169;
    static constexpr int kApplyCommand = 0xC003;

    CKepPrintTitlePage(CKepTitleSettings* settings, uint16_t helpId);

    void OnOK() override;
    bool OnKillActive() override;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;

private:
    void LoadControls();
    void ReadControls();
    void ShowBannerControls();
    void ReadBannerControls();
    void ShowContentsControls();
    void ReadContentsControls();
    void UpdateTitleEdit();
    void ReadTitleEdit();
    int BannerChoice() const;
    int ContentsChoice() const;
    void OnBannerChoice();
    void OnContentsChoice();
    void OnCustomTitle();

    CKepTitleSettings* settings_;
    bool updating_ = false;
    int shownContents_ = -1;
};
