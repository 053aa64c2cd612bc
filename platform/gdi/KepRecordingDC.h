#pragma once
#include <string>
#include <vector>

#include "platform/gdi/KepDC.h"

// One recorded drawing call with the state it drew with.
struct KepDrawCall {
    std::string op;               // "Line", "Polyline", "Polygon", "Rectangle", "FillSolidRect", "TextOut", ...
    std::vector<int32_t> args;    // coordinates as passed, logical units
    std::string text;             // TextOut, ExtTextOut, DrawText
    uint32_t flags = 0;           // DrawText format, ExtTextOut options, raster operation
    KepColor color = 0;           // the fill colour of FillSolidRect, the first colour of Draw3dRect
    KepColor color2 = 0;          // the second colour of Draw3dRect, the key colour of TransparentBlt
    KepPen pen;
    KepBrush brush;               // the selected brush, or the brush passed to FillRect and FrameRect
    KepColor textColor = 0;
    KepColor bkColor = 0;
    int bkMode = OPAQUE;
    uint32_t textAlign = 0;
    int rop2 = R2_COPYPEN;
    KepLogFont font;

    // A compact line: the call and the state that matters to it, for example
    // "FillSolidRect(0,0,10,10) 0x00FF00" or "DrawText(2,0,40,16) \"C7\" fmt=0x25 color=0x000000".
    std::string ToString() const;
};

// A device context that draws nothing and records every call, for tests. Fonts have
// fixed metrics so that layouts are the same everywhere: the cell height is the
// font's height (16 when 0), the ascent four fifths of it, and every character is the
// font's width wide (half the height when 0).
class KepRecordingDC : public KepDC {
public:
    explicit KepRecordingDC(int32_t width = 1024, int32_t height = 768, int dpi = 96);

    const std::vector<KepDrawCall>& Calls() const { return calls_; }
    std::vector<std::string> Lines() const;
    // Only the calls whose operation is op.
    std::vector<KepDrawCall> CallsOf(std::string_view op) const;
    void Clear() { calls_.clear(); }

    KepBitmap ReadPixels(const KepRect& rect) const override;
    int GetDeviceCaps(int index) const override;

    // Pixels that GetPixel answers and SetPixel changes (white at first).
    KepBitmap& Surface() { return surface_; }

protected:
    void DoLine(KepPoint from, KepPoint to) override;
    void DoPolyline(const KepPoint* points, int count) override;
    void DoPolyBezier(const KepPoint* points, int count) override;
    void DoPolygon(const KepPoint* points, int count) override;
    void DoRectangle(const KepRect& rect) override;
    void DoRoundRect(const KepRect& rect, int32_t ellipseWidth, int32_t ellipseHeight) override;
    void DoEllipse(const KepRect& rect) override;
    void DoArc(const KepRect& rect, KepPoint start, KepPoint end, bool pie) override;
    void DoFillRect(const KepRect& rect, const KepBrush& brush) override;
    void DoFillSolidRect(const KepRect& rect, KepColor color) override;
    void DoFrameRect(const KepRect& rect, const KepBrush& brush) override;
    void DoDraw3dRect(const KepRect& rect, KepColor topLeft, KepColor bottomRight) override;
    void DoInvertRect(const KepRect& rect) override;
    void DoDrawFocusRect(const KepRect& rect) override;
    void DoPatBlt(const KepRect& rect, uint32_t rop) override;
    KepColor DoSetPixel(int32_t x, int32_t y, KepColor color) override;
    KepColor DoGetPixel(int32_t x, int32_t y) const override;
    void DoPath(const std::vector<KepPathElement>& path, bool stroke, bool fill) override;
    void DoTextOut(int32_t x, int32_t y, uint32_t options, const KepRect* rect, std::string_view text) override;
    int DoDrawText(std::string_view text, KepRect& rect, uint32_t format) override;
    KepSize DoGetTextExtent(std::string_view text) const override;
    KepTextMetrics DoGetTextMetrics() const override;
    void DoStretchBlt(const KepRect& destination, const KepBitmap& source, const KepRect& sourceRect,
                      uint32_t rop) override;
    void DoTransparentBlt(const KepRect& destination, const KepBitmap& source, const KepRect& sourceRect,
                          KepColor transparent) override;
    void DoAlphaBlend(const KepRect& destination, const KepBitmap& source, const KepRect& sourceRect,
                      uint8_t constantAlpha) override;

private:
    KepDrawCall& Record(std::string op, std::vector<int32_t> args);
    static std::vector<int32_t> RectArgs(const KepRect& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }
    int32_t CellHeight() const;
    int32_t CharWidth() const;

    std::vector<KepDrawCall> calls_;
    KepBitmap surface_;
    int dpi_;
};
