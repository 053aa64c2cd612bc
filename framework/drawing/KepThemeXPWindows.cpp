// The members of the visual-styles object that take windows: which window a theme opens
// on, windows whose style is turned off, and frames around a dialog's items.
#include "framework/drawing/KepThemeXP.h"

#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepWindowTheme.h"
#include "common/VrxTraceScope.h"

#include <QWidget>

namespace {
constexpr uint16_t kFileId = 1093;
}  // namespace

namespace {
// Falls back to the window itself when it has no parent widget, so a top-level window without an
// owner is judged by its own setting. Null stays null.
const QWidget* ThemeWindowOf(const QWidget* window) {
    CVrxTraceScope trace(kFileId, 15);
    if (window == nullptr)
        return nullptr;
    return window->parentWidget() != nullptr ? window->parentWidget() : window;
}

// Keeps the order of the ids but drops those without an item, so the result can be shorter than
// the id list and the two must not be matched up by position. A null dialog gives an empty list.
std::vector<KepRect> ItemRects(const QWidget* dialog, const std::vector<int>& ids) {
    CVrxTraceScope trace(kFileId, 16);
    std::vector<KepRect> rects;
    if (dialog == nullptr)
        return rects;
    rects.reserve(ids.size());
    for (int id : ids) {
        const QWidget* item = KepGetDlgItem(dialog, id);
        if (item == nullptr || item == dialog)
            continue;
        // mapTo climbs from the item through its parents, so an item nested in a container still
        // gets dialog coordinates; the dialog must be an ancestor of the item. Right and bottom
        // lie one past the item: origin (10, 20) and size 100 by 30 give {10, 20, 110, 50}.
        const QPoint origin = item->mapTo(dialog, QPoint(0, 0));
        rects.push_back({origin.x(), origin.y(), origin.x() + item->width(), origin.y() + item->height()});
    }
    return rects;
}
}  // namespace

bool CKepThemeXP::IsWindowThemed(const QWidget* window) const {
    CVrxTraceScope trace(kFileId, 17);
    if (!IsAppThemed())
        return false;
    return !KepIsWindowThemeOff(window);
}

int32_t CKepThemeXP::DisableWindowTheme(QWidget* window) const {
    CVrxTraceScope trace(kFileId, 18);
    // As a signed value this is negative, so a caller can test the result with < 0 as for an
    // HRESULT.
    constexpr int32_t kFail = static_cast<int32_t>(0x80004005);
    if (window == nullptr)
        return kFail;
    KepSetWindowThemeOff(window);
    return 0;
}

void CKepThemeXP::DrawToolButtonFace(KepDC& dc, const QWidget* window, const KepRect& rect, bool raised, bool checked,
                                     bool hot, bool enabled, uint16_t scheme) const {
                                         CVrxTraceScope trace(kFileId, 19);
    // The button's own setting is asked here, whereas the frame methods below first go through
    // ThemeWindowOf and ask about the parent.
    DrawToolButtonFaceThemed(dc, IsWindowThemed(window), rect, raised, checked, hot, enabled, scheme);
}

void CKepThemeXP::DrawPanelFrames(KepDC& dc, uint16_t scheme, const QWidget* window, const std::vector<KepRect>& rects,
                                  int32_t themedInflation, int32_t classicInflation) const {
                                      CVrxTraceScope trace(kFileId, 20);
    DrawPanelFramesThemed(dc, IsWindowThemed(ThemeWindowOf(window)), scheme, rects, themedInflation, classicInflation);
}

void CKepThemeXP::DrawEditFrames(KepDC& dc, uint16_t scheme, const QWidget* window, const std::vector<KepRect>& rects,
                                 int32_t themedInflation) const {
                                     CVrxTraceScope trace(kFileId, 21);
    DrawEditFramesThemed(dc, IsWindowThemed(ThemeWindowOf(window)), scheme, rects, themedInflation);
}

void CKepThemeXP::DrawGroupFrames(KepDC& dc, uint16_t scheme, const QWidget* window, const std::vector<KepRect>& rects,
                                  int32_t inflation) const {
                                      CVrxTraceScope trace(kFileId, 22);
    DrawGroupFramesThemed(dc, IsWindowThemed(ThemeWindowOf(window)), scheme, rects, inflation);
}

void CKepThemeXP::DrawPanelFramesAroundItems(KepDC& dc, uint16_t scheme, const QWidget* dialog,
                                             const std::vector<int>& ids, int32_t themedInflation,
                                             int32_t classicInflation) const {
                                                 CVrxTraceScope trace(kFileId, 23);
    // The dialog is passed as the window, so its parent widget decides the look if it has one, and
    // the dialog's own setting counts otherwise. The rectangles are in the dialog's client
    // coordinates, so the dc must use the same origin.
    DrawPanelFrames(dc, scheme, dialog, ItemRects(dialog, ids), themedInflation, classicInflation);
}

void CKepThemeXP::DrawEditFramesAroundItems(KepDC& dc, uint16_t scheme, const QWidget* dialog,
                                            const std::vector<int>& ids, int32_t themedInflation) const {
                                                CVrxTraceScope trace(kFileId, 24);
    DrawEditFrames(dc, scheme, dialog, ItemRects(dialog, ids), themedInflation);
}
