#pragma once
#include <cstdint>
#include <vector>

#include "platform/gdi/KepDC.h"

class QWidget;

// The one way into the desktop's visual style: scheme colours that count only while the
// program is themed, and the frames and faces of framework windows in three looks (themed,
// scheme-coloured, classic). One object per process, owned by the application.
class CKepThemeXP {
public:
    CKepThemeXP() = default;
    virtual ~CKepThemeXP() = default;

    bool IsAppThemed() const;
    KepColor GetSchemeColor(uint16_t element, uint16_t scheme) const;
    KepColor GetGroupTextColor() const;
    KepColor GetReadOnlyFillColor() const;

    void DrawTrackChannel(KepDC& dc, const KepRect& rect, uint16_t scheme) const;
    void DrawToolButtonFace(KepDC& dc, const KepRect& rect, bool raised, bool checked, bool hot, bool enabled,
                            uint16_t scheme) const;
    void DrawPanelFrames(KepDC& dc, uint16_t scheme, const std::vector<KepRect>& rects, int32_t themedInflation,
                         int32_t classicInflation) const;
    void DrawEditFrames(KepDC& dc, uint16_t scheme, const std::vector<KepRect>& rects, int32_t themedInflation) const;
    void DrawGroupFrames(KepDC& dc, uint16_t scheme, const std::vector<KepRect>& rects, int32_t inflation) const;
    void DrawSeparator(KepDC& dc, int32_t left, int32_t right, int32_t y) const;

    // The same routines for a window: the theme is taken from the window's parent (the
    // tool button face: the window itself), and a window whose theme is turned off gets
    // the classic look.
    void DrawToolButtonFace(KepDC& dc, const QWidget* window, const KepRect& rect, bool raised, bool checked, bool hot,
                            bool enabled, uint16_t scheme) const;
    void DrawPanelFrames(KepDC& dc, uint16_t scheme, const QWidget* window, const std::vector<KepRect>& rects,
                         int32_t themedInflation, int32_t classicInflation) const;
    void DrawEditFrames(KepDC& dc, uint16_t scheme, const QWidget* window, const std::vector<KepRect>& rects,
                        int32_t themedInflation) const;
    void DrawGroupFrames(KepDC& dc, uint16_t scheme, const QWidget* window, const std::vector<KepRect>& rects,
                         int32_t inflation) const;
    // Frames around a dialog's items, by control id, in the dialog's client coordinates;
    // ids that name no item are skipped.
    void DrawPanelFramesAroundItems(KepDC& dc, uint16_t scheme, const QWidget* dialog, const std::vector<int>& ids,
                                    int32_t themedInflation, int32_t classicInflation) const;
    void DrawEditFramesAroundItems(KepDC& dc, uint16_t scheme, const QWidget* dialog, const std::vector<int>& ids,
                                   int32_t themedInflation) const;

    // Turns the visual style off for one window: the theme routines then draw its classic
    // look. 0 (S_OK), or E_FAIL without a window.
    int32_t DisableWindowTheme(QWidget* window) const;
    // Whether themed drawing opens for this window: the program is themed and the
    // window's style was not turned off.
    bool IsWindowThemed(const QWidget* window) const;

private:
    void DrawToolButtonFaceThemed(KepDC& dc, bool themed, const KepRect& rect, bool raised, bool checked, bool hot,
                                  bool enabled, uint16_t scheme) const;
    void DrawPanelFramesThemed(KepDC& dc, bool themed, uint16_t scheme, const std::vector<KepRect>& rects,
                               int32_t themedInflation, int32_t classicInflation) const;
    void DrawEditFramesThemed(KepDC& dc, bool themed, uint16_t scheme, const std::vector<KepRect>& rects,
                              int32_t themedInflation) const;
    void DrawGroupFramesThemed(KepDC& dc, bool themed, uint16_t scheme, const std::vector<KepRect>& rects,
                               int32_t inflation) const;
};
