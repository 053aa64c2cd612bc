#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/KepBitmap.h"
#include "platform/gdi/KepGdiTypes.h"
#include "platform/gdi/KepRegion.h"

// One element of a path being built between BeginPath and EndPath.
struct KepPathElement {
    enum Kind : uint8_t { kMoveTo, kLineTo, kBezierTo, kClose };
    Kind kind = kMoveTo;
    KepPoint point;
};

// A device context with the classic semantics the program's drawing code is written
// for: selected pen, brush and font, text colour, background colour and mode, text
// alignment, raster operation, fill mode, map mode, clip region and a save stack.
// Rectangles exclude their right and bottom edges; a line excludes its end point;
// Rectangle and Ellipse with a null pen cover one pixel less to the right and below.
// Texts are Windows-1252 and are always drawn as plain text.
//
// The state lives here; an implementation draws. KepPainterDC draws on images,
// pixmaps and printers; KepRecordingDC records the calls for tests.
class KepDC {
public:
    KepDC() = default;
    KepDC(const KepDC&) = delete;
    KepDC& operator=(const KepDC&) = delete;
    virtual ~KepDC();

    // Selection; each returns what was selected before.
    KepPen SelectPen(const KepPen& pen);
    KepBrush SelectBrush(const KepBrush& brush);
    KepLogFont SelectFont(const KepLogFont& font);
    const KepPen& GetPen() const { return state_.pen; }
    const KepBrush& GetBrush() const { return state_.brush; }
    const KepLogFont& GetFont() const { return state_.font; }

    KepColor SetTextColor(KepColor color);
    KepColor GetTextColor() const { return state_.textColor; }
    KepColor SetBkColor(KepColor color);
    KepColor GetBkColor() const { return state_.bkColor; }
    int SetBkMode(int mode);
    int GetBkMode() const { return state_.bkMode; }
    uint32_t SetTextAlign(uint32_t align);
    uint32_t GetTextAlign() const { return state_.textAlign; }
    int SetROP2(int rop);
    int GetROP2() const { return state_.rop2; }
    int SetPolyFillMode(int mode);
    int GetPolyFillMode() const { return state_.polyFillMode; }
    int SetStretchBltMode(int mode);
    int GetStretchBltMode() const { return state_.stretchMode; }

    // Save stack: SaveDC returns the new level; RestoreDC takes a level or -1 for the last.
    int SaveDC();
    bool RestoreDC(int level);

    // Mapping between logical and device units.
    int SetMapMode(int mode);
    int GetMapMode() const { return state_.mapMode; }
    KepPoint SetWindowOrg(int32_t x, int32_t y);
    KepPoint SetViewportOrg(int32_t x, int32_t y);
    KepPoint OffsetViewportOrg(int32_t dx, int32_t dy);
    KepPoint OffsetWindowOrg(int32_t dx, int32_t dy);
    KepSize SetWindowExt(int32_t cx, int32_t cy);
    KepSize SetViewportExt(int32_t cx, int32_t cy);
    KepPoint GetWindowOrg() const { return state_.windowOrg; }
    KepPoint GetViewportOrg() const { return state_.viewportOrg; }
    KepSize GetWindowExt() const { return state_.windowExt; }
    KepSize GetViewportExt() const { return state_.viewportExt; }
    KepPoint LPtoDP(KepPoint point) const;
    KepPoint DPtoLP(KepPoint point) const;
    KepRect LPtoDP(const KepRect& rect) const;
    KepRect DPtoLP(const KepRect& rect) const;

    // Clipping, in logical units; a DC starts without a clip region.
    void SelectClipRect(const KepRect* rect);  // null removes the clip region
    void SelectClipRegion(const KepRegion* deviceRegion);
    void IntersectClipRect(const KepRect& rect);
    void ExcludeClipRect(const KepRect& rect);
    KepRect GetClipBox() const;
    bool PtVisible(int32_t x, int32_t y) const;
    bool RectVisible(const KepRect& rect) const;
    bool HasClip() const { return state_.hasClip; }
    const KepRegion& GetClipRegion() const { return state_.clip; }

    // Lines; inside BeginPath/EndPath they add to the path instead of drawing.
    KepPoint MoveTo(int32_t x, int32_t y);
    void LineTo(int32_t x, int32_t y);
    KepPoint GetCurrentPosition() const { return state_.current; }
    void Polyline(const KepPoint* points, int count);
    void PolylineTo(const KepPoint* points, int count);
    void PolyBezier(const KepPoint* points, int count);
    void PolyBezierTo(const KepPoint* points, int count);
    void Polyline(const std::vector<KepPoint>& points) { Polyline(points.data(), static_cast<int>(points.size())); }

    // Shapes drawn with the pen and filled with the brush.
    void Polygon(const KepPoint* points, int count);
    void Polygon(const std::vector<KepPoint>& points) { Polygon(points.data(), static_cast<int>(points.size())); }
    void Rectangle(const KepRect& rect);
    void RoundRect(const KepRect& rect, int32_t ellipseWidth, int32_t ellipseHeight);
    void Ellipse(const KepRect& rect);
    void Arc(const KepRect& rect, KepPoint start, KepPoint end);
    void Pie(const KepRect& rect, KepPoint start, KepPoint end);

    // Fills and frames.
    void FillRect(const KepRect& rect, const KepBrush& brush);
    void FillSolidRect(const KepRect& rect, KepColor color);  // also sets the background colour
    void FrameRect(const KepRect& rect, const KepBrush& brush);
    void Draw3dRect(const KepRect& rect, KepColor topLeft, KepColor bottomRight);
    void InvertRect(const KepRect& rect);
    void DrawFocusRect(const KepRect& rect);
    void PatBlt(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t rop);
    KepColor SetPixel(int32_t x, int32_t y, KepColor color);
    KepColor GetPixel(int32_t x, int32_t y) const;

    // Paths.
    bool BeginPath();
    bool EndPath();
    void AbortPath();
    bool CloseFigure();
    bool FillPath();
    bool StrokePath();
    bool StrokeAndFillPath();
    bool InPath() const { return inPath_; }

    // Text.
    void TextOut(int32_t x, int32_t y, std::string_view text);
    void ExtTextOut(int32_t x, int32_t y, uint32_t options, const KepRect* rect, std::string_view text);
    int DrawText(std::string_view text, KepRect& rect, uint32_t format);
    KepSize GetTextExtent(std::string_view text) const;
    KepTextMetrics GetTextMetrics() const;

    // Pictures. Sources are images in memory; a DC's pixels can be read into one.
    void BitBlt(int32_t x, int32_t y, int32_t width, int32_t height, const KepBitmap& source, int32_t sx, int32_t sy,
                uint32_t rop = SRCCOPY);
    void BitBlt(int32_t x, int32_t y, int32_t width, int32_t height, const KepDC& source, int32_t sx, int32_t sy,
                uint32_t rop = SRCCOPY);
    void StretchBlt(const KepRect& destination, const KepBitmap& source, const KepRect& sourceRect,
                    uint32_t rop = SRCCOPY);
    void TransparentBlt(const KepRect& destination, const KepBitmap& source, const KepRect& sourceRect,
                        KepColor transparent);
    // Draws with each source pixel's alpha, times the constant alpha (255 = as stored).
    void AlphaBlend(const KepRect& destination, const KepBitmap& source, const KepRect& sourceRect,
                    uint8_t constantAlpha = 255);
    // Reads the pixels of a rectangle in logical units; outside the surface they are black.
    virtual KepBitmap ReadPixels(const KepRect& rect) const = 0;

    virtual int GetDeviceCaps(int index) const = 0;

protected:
    struct State {
        KepPen pen;
        KepBrush brush;
        KepLogFont font;
        KepColor textColor = 0;
        KepColor bkColor = 0xFFFFFF;
        int bkMode = OPAQUE;
        uint32_t textAlign = TA_LEFT | TA_TOP;
        int rop2 = R2_COPYPEN;
        int polyFillMode = ALTERNATE;
        int stretchMode = BLACKONWHITE;
        int mapMode = MM_TEXT;
        KepPoint windowOrg;
        KepPoint viewportOrg;
        KepSize windowExt{1, 1};
        KepSize viewportExt{1, 1};
        bool hasClip = false;
        KepRegion clip;  // device units
        KepPoint current;
    };
    const State& CurrentState() const { return state_; }
    // Changes each time the clip region or the mapping changes, so that an
    // implementation can apply them lazily.
    uint32_t ClipVersion() const { return clipVersion_; }

    // One line of laid-out text: where it starts and what it shows (prefix characters
    // removed), and which character, if any, is underlined as a mnemonic.
    struct TextLine {
        KepPoint origin;  // top-left
        std::string text;
        int underlined = -1;
    };
    // Lays out DrawText as the classic function does; returns the height of the text and
    // the lines; with DT_CALCRECT the rectangle is adjusted.
    int LayoutText(std::string_view text, KepRect& rect, uint32_t format, std::vector<TextLine>& lines) const;

    // What an implementation provides. Coordinates are logical.
    virtual void DoLine(KepPoint from, KepPoint to) = 0;
    virtual void DoPolyline(const KepPoint* points, int count) = 0;
    virtual void DoPolyBezier(const KepPoint* points, int count) = 0;
    virtual void DoPolygon(const KepPoint* points, int count) = 0;
    virtual void DoRectangle(const KepRect& rect) = 0;
    virtual void DoRoundRect(const KepRect& rect, int32_t ellipseWidth, int32_t ellipseHeight) = 0;
    virtual void DoEllipse(const KepRect& rect) = 0;
    virtual void DoArc(const KepRect& rect, KepPoint start, KepPoint end, bool pie) = 0;
    virtual void DoFillRect(const KepRect& rect, const KepBrush& brush) = 0;
    virtual void DoFillSolidRect(const KepRect& rect, KepColor color) = 0;
    virtual void DoFrameRect(const KepRect& rect, const KepBrush& brush) = 0;
    virtual void DoDraw3dRect(const KepRect& rect, KepColor topLeft, KepColor bottomRight) = 0;
    virtual void DoInvertRect(const KepRect& rect) = 0;
    virtual void DoDrawFocusRect(const KepRect& rect) = 0;
    virtual void DoPatBlt(const KepRect& rect, uint32_t rop) = 0;
    virtual KepColor DoSetPixel(int32_t x, int32_t y, KepColor color) = 0;
    virtual KepColor DoGetPixel(int32_t x, int32_t y) const = 0;
    virtual void DoPath(const std::vector<KepPathElement>& path, bool stroke, bool fill) = 0;
    virtual void DoTextOut(int32_t x, int32_t y, uint32_t options, const KepRect* rect, std::string_view text) = 0;
    virtual int DoDrawText(std::string_view text, KepRect& rect, uint32_t format) = 0;
    virtual KepSize DoGetTextExtent(std::string_view text) const = 0;
    virtual KepTextMetrics DoGetTextMetrics() const = 0;
    virtual void DoStretchBlt(const KepRect& destination, const KepBitmap& source, const KepRect& sourceRect,
                              uint32_t rop) = 0;
    virtual void DoTransparentBlt(const KepRect& destination, const KepBitmap& source, const KepRect& sourceRect,
                                  KepColor transparent) = 0;
    virtual void DoAlphaBlend(const KepRect& destination, const KepBitmap& source, const KepRect& sourceRect,
                              uint8_t constantAlpha) = 0;

private:
    void ClipChanged() { ++clipVersion_; }
    void StartFigure();
    void ApplyIsotropic();

    State state_;
    std::vector<State> saved_;
    std::vector<KepPathElement> path_;
    bool inPath_ = false;
    bool pathClosed_ = false;  // EndPath was called and the path waits to be drawn
    uint32_t clipVersion_ = 1;
};

// A device context that draws into a bitmap in memory (a "memory DC"). The bitmap must
// outlive it.
std::unique_ptr<KepDC> KepCreateBitmapDC(KepBitmap& bitmap);

// Whether a font face is installed (looked up through fontconfig); the face in Windows-1252.
bool KepIsFaceInstalled(std::string_view face);
// The face of the desktop's interface font, the stand-in for faces that are not installed.
std::string KepSystemUiFace();
