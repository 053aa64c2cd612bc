#pragma once
#include "framework/windows/KepPropertySheet.h"

#include <memory>
#include <string>
#include <vector>

class CKepConfigManager;
class CKepFormatSettings;
class CKepPageSettings;
class CKepSettings;
class CKepTopicDrawer;
class CKepTitleSettings;
class CKepTopicSettings;
class CRynSongSettings;
class CRynStaffSettings;
class CRynFrameSettings;
class CRynBriefSettings;

// The Printing Options sheet of one report type (1 tutorials, 5 chord sheet, 6 lyric sheet,
// 7 staff sheet): working copies of the type's printing groups and the pages that edit them.
// The tutorials start with their topic page, the staff sheet with its staff page (which needs
// the song's settings for its track names); every report has its formatting and page set-up.
// A title page taken out of the sheet keeps its changes: they are stored when the sheet
// applies, and the other running instances are told to reload the printing options.
class CPrintingSheet : public CKepPropertySheet {
public:
    CPrintingSheet(uint16_t reportType, const CKepConfigManager& config, bool isProtected,
                   const CKepTopicDrawer* screen, const CRynSongSettings* song = nullptr,
                   QWidget* parent = nullptr, int startPage = 0);
    ~CPrintingSheet() override;

    uint16_t GetReportType() const { return type_; }
    CKepPageSettings* GetPageCopy() const;
    // Whether the page set-up page changed the printer's paper or orientation since it last applied.
    bool IsPrinterChanged() const;
    CKepFormatSettings* GetFormatCopy() const;
    CKepTopicSettings* GetTopicCopy() const;
    CKepTitleSettings* GetTitleCopy() const;
    // The Title Pages page, in the sheet or not (the tutorials show it for all tutorials only).
    CKepPropertyPage* GetTitlePage() const { return titlePage_.get(); }
    bool IsTitlePageShown() const;
    CRynStaffSettings* GetStaffCopy() const;
    CRynFrameSettings* GetFrameCopy() const;
    CRynBriefSettings* GetBriefCopy() const;
    int GetPageCount() const { return int(pages_.size()); }
    CKepPropertyPage* GetPageAt(int index) const;

protected:
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    LRESULT OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam) override;

private:
    CKepSettings* Copy(uint16_t group) const;
    void ShowTitlePage(bool show);
    void StoreHiddenTitlePage();

    uint16_t type_;
    const CKepConfigManager& config_;

    std::string title_;
    std::unique_ptr<CKepPropertyPage> titlePage_;
    std::vector<std::pair<uint16_t, std::unique_ptr<CKepSettings>>> copies_;
    std::vector<std::unique_ptr<CKepPropertyPage>> pages_;
};
