#pragma once
#include <cstdint>
#include <vector>

#include "platform/gdi/KepDC.h"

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
};
