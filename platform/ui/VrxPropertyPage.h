#pragma once
#include "platform/ui/KepPageWnd.h"

#include <QFont>

// Private messages of a page to its sheet: it became active, it was left.
inline constexpr uint32_t KEP_PAGE_ACTIVATED = 0x1301;
inline constexpr uint32_t KEP_PAGE_DEACTIVATED = 0x1302;

// The common library's property page: the small interface font on every control, and a
// posted notice to the sheet when the page becomes active (0x1301) or is left (0x1302),
// with the page as second parameter. A page can always be left.
class CVrxPropertyPage : public KepPageWnd {
public:
    explicit CVrxPropertyPage(int templateId);

    bool OnSetActive() override;
    bool OnKillActive() override;

protected:
    bool OnInitDialog() override;
    QFont pageFont_;
};
