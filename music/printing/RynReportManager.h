#pragma once
#include "framework/reports/KepReportManager.h"
#include "music/printing/RynSheetReport.h"

#include <climits>
#include <memory>

// The music layer's level of the report manager: the chord sheet (5), the lyric sheet (6) and
// the staff sheet (7) of the current song, laid out through their drawers from the settings
// store's print options and drawn page by page; every other report goes to the framework's.
class CRynReportManager : public CKepReportManager {
public:
    explicit CRynReportManager(CKepConfigManager* settings);
    ~CRynReportManager() override;

    // The chord, lyric and staff sheets keep their own options, formats and page set-up.
    std::vector<KepTemplateGroup> GetTemplateGroups(uint16_t type) const override;
    // Also takes the span of bars when the dialog offers one; the whole section otherwise.
    bool RunModeDialog(int mode, CKepReportModeChoice* dialog) override;

    // The staff and lyric sheets are laid out for the screen while previewed.
    int OnBeginPrinting(KepDC& dc, const KepPrinterMetrics& printer, bool preview) override;
    void OnPrint(KepDC& dc, int pageNumber) override;
    void OnEndPrinting(bool continuing) override;
    int GetPageCount() const override;
    // The staff sheet's ignored and octaved events.
    std::string GetReportNote() const override;
    // The song's title for the sheets.
    std::string GetReportTitle() const override;

    int32_t GetFirstBar() const { return firstBar_; }
    int32_t GetLastBar() const { return lastBar_; }
    // The laid-out sheet; null outside a layout.
    const CRynSheetReport* GetSheet() const { return sheet_.get(); }

protected:
    // The song's section, credits and tracks as the sheets print them; false without a song.
    virtual bool GetSheetSource(RynSheetSource& source) const;

private:
    static bool IsSheet(uint16_t type) { return type >= 5 && type <= 7; }

    std::unique_ptr<CRynSheetReport> sheet_;
    int32_t firstBar_ = INT_MIN;
    int32_t lastBar_ = INT_MIN;
};
