#pragma once
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <list>
#include <memory>
#include <vector>

#include "platform/gdi/KepDC.h"

// The device context on a Qt paint device: an image (every operation, pixel reads and
// raster operations included), a pixmap, a printer or a borrowed painter. Shapes are
// drawn without anti-aliasing, as the classic device draws them; text is smoothed.
class KepPainterDC : public KepDC {
public:
    explicit KepPainterDC(QImage& image);
    explicit KepPainterDC(QPaintDevice& device);
    // Draws through a painter that the caller has begun and keeps.
    explicit KepPainterDC(QPainter& painter);
    ~KepPainterDC() override;

    QPainter& Painter() { return *painter_; }

    KepBitmap ReadPixels(const KepRect& rect) const override;
    int GetDeviceCaps(int index) const override;

    // The Qt font that a logical font selects here, at the current scale.
    QFont ResolveFont(const KepLogFont& font) const;
    static QString ToQString(std::string_view text);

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
    struct FontEntry {
        FontEntry(const KepLogFont& wanted, double atScale, const QFont& resolved)
            : logFont(wanted), scale(atScale), font(resolved), metrics(resolved) {}
        KepLogFont logFont;
        double scale = 1;
        QFont font;
        QFontMetrics metrics;
    };

    void Attach(QPainter* painter);
    void Prepare();  // applies clip and raster operation before drawing
    void FillDevice(const QRect& rect, const QColor& color);
    void SetMode(QPainter::CompositionMode mode);
    bool FastFill(const QRect& deviceRect, KepColor color);
    bool ApplyRop2(QColor& color);  // false: draw nothing
    QPen MakePen() const;
    QBrush MakeBrush(const KepBrush& brush) const;
    QRect DeviceRect(const KepRect& rect) const;
    QRect FillDeviceRect(const KepRect& rect) const;
    QPoint DevicePoint(KepPoint point) const;
    double ScaleX() const;
    double ScaleY() const;
    const FontEntry& CurrentFont() const;
    void DrawTextAt(QPoint deviceTopLeft, const QString& text, const FontEntry& font, bool opaque);
    void SolidOutline(const QRect& deviceRect, const QColor& color, int width);

    std::unique_ptr<QPainter> ownPainter_;
    QPainter* painter_ = nullptr;
    QImage* image_ = nullptr;
    QSize deviceSize_;
    int dpiX_ = 96;
    int dpiY_ = 96;
    uint32_t appliedClip_ = 0;
    // What a borrowed painter had when it was lent, given back when this context ends.
    bool lentClipping_ = false;
    QRegion lentClip_;
    QPainter::CompositionMode lentMode_ = QPainter::CompositionMode_SourceOver;
    mutable std::list<FontEntry> fonts_;  // most recent first
};
