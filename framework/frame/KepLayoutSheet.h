#pragma once
#include "framework/windows/KepPropertySheet.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CKepDisplaySettings;
class CKepLayoutPage;
class CKepLayoutSettings;

// Sent to the main window when the sheet hands over its copy: the application stores it.
inline constexpr int KEP_CMD_LAYOUT_APPLIED = 0xC005;

// The layout options: one page per layout, all editing one copy of the live layout settings.
// Apply and OK send KEP_CMD_LAYOUT_APPLIED to the main window, whose handler takes the copy
// from GetSettings; Cancel discards it.
class CKepLayoutSheet : public CKepPropertySheet {
public:
    using PageMaker = std::function<std::unique_ptr<CKepLayoutPage>()>;

    CKepLayoutSheet(int captionId, QWidget* parent);
    ~CKepLayoutSheet() override;

    // Makes the copy from the live settings' class and a page for each layout id, titled by
    // the "|"-separated fields of titles, and opens on the page of startLayout. The page
    // maker makes a plain CKepLayoutPage when empty. False when live is not usable.
    bool AddPages(const std::vector<uint16_t>& layoutIds, uint16_t startLayout, const std::string& titles,
                  const CKepLayoutSettings& live, uint32_t variant, const PageMaker& pageMaker = {});
    CKepLayoutSettings* GetSettings() const { return copy_.get(); }
    CKepLayoutPage* GetLayoutPage(int index) const;

    // What the previews draw with: the live display settings and the colour scheme.
    void SetLook(const CKepDisplaySettings* display, uint16_t scheme);
    const CKepDisplaySettings* GetDisplay() const { return display_; }
    uint16_t GetScheme() const { return scheme_; }

protected:
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;

private:
    void SendApplied();

    std::unique_ptr<CKepLayoutSettings> copy_;
    std::vector<std::unique_ptr<CKepLayoutPage>> pages_;
    const CKepDisplaySettings* display_ = nullptr;
    uint16_t scheme_ = 0;
};
