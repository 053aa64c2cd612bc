/*
 * Carries out KepDC's drawing calls with a QPainter, on an image, on another paint device or
 * through a borrowed painter. Logical coordinates are turned into device pixels before Qt sees
 * them, so the painter itself carries no transform. Drawing methods call Prepare to bring the
 * painter's clip and raster mode in line with the DC state; those that must not follow the pen's
 * raster operation then set their own mode. Solid fills on an image can bypass the painter and
 * write pixels, so they have to honour the clip themselves. Text is measured in device pixels with
 * cached fonts, and sizes are divided back into logical units.
 */
#include "platform/gdi/KepPainterDC.h"

#include <QFontDatabase>
#include <QPainterPath>
#include <QPaintDevice>
#include <QRegion>
#include <algorithm>
#include <cmath>

#include "platform/core/Cp1252.h"
#include "platform/gdi/KepGraphics.h"

namespace {

QColor ToQColor(KepColor color) { return QColor(int(KepRed(color)), int(KepGreen(color)), int(KepBlue(color))); }

// QRgb holds red in bits 16-23 while KepColor holds it in bits 0-7, so the channels are taken out
// and packed again; alpha is dropped.
KepColor FromQColor(QRgb rgb) { return KepRgb(uint32_t(qRed(rgb)), uint32_t(qGreen(rgb)), uint32_t(qBlue(rgb))); }

// Wraps the bitmap's memory without copying, so the image must not outlive the bitmap. Because the
// pointer is const, Qt treats the pixels as read-only and a write through the image would first
// detach it into a copy.
QImage WrapBitmap(const KepBitmap& bitmap) {
    return QImage(reinterpret_cast<const uchar*>(bitmap.Bits()), bitmap.Width(), bitmap.Height(), bitmap.BytesPerLine(),
                  QImage::Format_ARGB32_Premultiplied);
}

constexpr int kFontCacheSize = 8;

}  // namespace

// Attach keeps the image_ set here instead of looking it up from the painter's device. The painter
// is owned and works on the caller's image, so the image must outlive this object.
KepPainterDC::KepPainterDC(QImage& image) {
    image_ = &image;
    ownPainter_ = std::make_unique<QPainter>(&image);
    Attach(ownPainter_.get());
}

// Attach finds out whether the device is an image. For a printer or pixmap image_ stays null, and
// the methods that need pixels or raster operations take their other branch.
KepPainterDC::KepPainterDC(QPaintDevice& device) {
    ownPainter_ = std::make_unique<QPainter>(&device);
    Attach(ownPainter_.get());
}

// The painter is borrowed. ownPainter_ stays null, which is how the destructor knows that it has a
// clip and a mode to give back.
KepPainterDC::KepPainterDC(QPainter& painter) { Attach(&painter); }

KepPainterDC::~KepPainterDC() {
    // The clip and raster mode are applied to the painter lazily, so a borrowed painter would
    // otherwise keep whatever this context last drew with, and cut off what its owner draws next.
    if (ownPainter_ != nullptr || painter_ == nullptr || !painter_->isActive()) return;
    // Clipping that was off is switched off again instead of setting lentClip_, which is then just
    // an empty region and does not mean "no clip".
    if (lentClipping_)
        painter_->setClipRegion(lentClip_);
    else
        painter_->setClipping(false);
    painter_->setCompositionMode(lentMode_);
}

// Reads size and resolution from the painter's device and puts the painter in the state the other
// methods count on: no transform, hard-edged shapes, smoothed text. It also notes the clip and
// mode that the destructor restores, so it must run before anything is drawn.
void KepPainterDC::Attach(QPainter* painter) {
    painter_ = painter;
    QPaintDevice* device = painter->device();
    if (device != nullptr) {
        if (image_ == nullptr && device->devType() == QInternal::Image) image_ = static_cast<QImage*>(device);
        deviceSize_ = QSize(device->width(), device->height());
        // A resolution of zero or less is replaced by 96, which also keeps the millimetre sizes in
        // GetDeviceCaps from dividing by zero.
        dpiX_ = device->logicalDpiX() > 0 ? device->logicalDpiX() : 96;
        dpiY_ = device->logicalDpiY() > 0 ? device->logicalDpiY() : 96;
    }
    painter_->setRenderHint(QPainter::Antialiasing, false);
    painter_->setRenderHint(QPainter::TextAntialiasing, true);
    // KepDC's mapping already yields device pixels; a transform left on the painter would be
    // applied on top of it.
    painter_->resetTransform();
    lentClipping_ = painter_->hasClipping();
    // Read after resetTransform, so the region is in the same untransformed coordinates that hold
    // when the destructor sets it again.
    lentClip_ = lentClipping_ ? painter_->clipRegion() : QRegion();
    lentMode_ = painter_->compositionMode();
}

namespace {

// The image shares the bitmap's pixels, so drawing lands in the bitmap directly. The
// holder comes first so that the image exists before the painter begins on it.
struct WrappedImage {
    QImage image;
};

// The bases are destroyed in reverse order: KepPainterDC ends its painter first, then the image
// goes. Swapping them would break both construction and destruction.
struct BitmapDC : WrappedImage, KepPainterDC {
    explicit BitmapDC(KepBitmap& target)
        : WrappedImage{QImage(reinterpret_cast<uchar*>(target.Bits()), target.Width(), target.Height(),
                              target.BytesPerLine(), QImage::Format_ARGB32_Premultiplied)},
          KepPainterDC(WrappedImage::image) {}
};

}  // namespace

std::unique_ptr<KepDC> KepCreateBitmapDC(KepBitmap& bitmap) {
    // Qt needs the application object before fonts can be looked up, and a memory DC may be the
    // first graphics call of a test or tool.
    KepEnsureGraphics();
    return std::make_unique<BitmapDC>(bitmap);
}

bool KepIsFaceInstalled(std::string_view face) {
    if (face.empty()) return false;
    KepEnsureGraphics();
    // The face the system reports must be the asked one, letter case included.
    return QFontDatabase::families().contains(KepPainterDC::ToQString(face), Qt::CaseSensitive);
}

std::string KepSystemUiFace() {
    KepEnsureGraphics();
    return Utf8ToCp1252(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family().toStdString());
}

// Turns Windows-1252 text into a QString. Pure ASCII, including an empty text, takes the short way
// because its bytes mean the same in Latin-1. From 0x80 up they can differ: 0x80 is the euro sign
// in Windows-1252 but a control character in Latin-1, so such text goes through UTF-8.
QString KepPainterDC::ToQString(std::string_view text) {
    bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) return QString::fromLatin1(text.data(), qsizetype(text.size()));
    std::string utf8 = Cp1252ToUtf8(text);
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

int KepPainterDC::GetDeviceCaps(int index) const {
    switch (index) {
    case HORZRES: return deviceSize_.width();
    case VERTRES: return deviceSize_.height();
    case LOGPIXELSX: return dpiX_;
    case LOGPIXELSY: return dpiY_;
    case BITSPIXEL: return 32;
    // Millimetres from pixels at 25.4 mm to the inch: 960 pixels at 96 dots per inch give 254.
    case HORZSIZE: return int(std::lround(deviceSize_.width() * 25.4 / dpiX_));
    case VERTSIZE: return int(std::lround(deviceSize_.height() * 25.4 / dpiY_));
    default: return 0;
    }
}

// ---- Coordinates and state

double KepPainterDC::ScaleX() const {
    // Device pixels per logical unit. The sign is kept, so an axis that runs the other way gives a
    // negative scale, and callers that need a size take the absolute value. A window extent of 0
    // counts as scale 1 instead of dividing by zero.
    const State& s = CurrentState();
    return s.windowExt.cx == 0 ? 1.0 : double(s.viewportExt.cx) / s.windowExt.cx;
}

double KepPainterDC::ScaleY() const {
    const State& s = CurrentState();
    return s.windowExt.cy == 0 ? 1.0 : double(s.viewportExt.cy) / s.windowExt.cy;
}

QPoint KepPainterDC::DevicePoint(KepPoint point) const {
    KepPoint device = LPtoDP(point);
    return QPoint(device.x, device.y);
}

// A device rectangle as Qt counts it: the pixels from left to right - 1.
QRect KepPainterDC::DeviceRect(const KepRect& rect) const {
    // With edges at 10 and 14 the QRect holds pixels 10 to 13 and is 4 wide. Equal edges give an
    // empty QRect, which callers test for.
    KepRect device = LPtoDP(rect);
    return QRect(QPoint(device.left, device.top), QPoint(device.right - 1, device.bottom - 1));
}

// The device rectangle of a fill. A rectangle with a size that a scaled-down mapping shrinks to
// no pixel (a thin frame edge in the print preview) keeps one pixel, so what prints as a line
// still shows as one.
QRect KepPainterDC::FillDeviceRect(const KepRect& rect) const {
    KepRect device = LPtoDP(rect);
    // The logical edges are compared first, so a rectangle that was empty before mapping stays
    // empty. One that shrank to device edges 7 and 7 becomes 7 to 8, which is one pixel.
    if (rect.right != rect.left && device.right == device.left) device.right = device.left + 1;
    if (rect.bottom != rect.top && device.bottom == device.top) device.bottom = device.top + 1;
    return QRect(QPoint(device.left, device.top), QPoint(device.right - 1, device.bottom - 1));
}

// Brings the painter up to date with the DC state before drawing. The clip is handed over again
// just when ClipVersion has moved on, while the raster mode is checked on each call. Methods with
// their own mode must call SetMode after this, or the pen's raster operation would replace it.
void KepPainterDC::Prepare() {
    if (appliedClip_ != ClipVersion()) {
        appliedClip_ = ClipVersion();
        const State& s = CurrentState();
        if (!s.hasClip) {
            painter_->setClipping(false);
        } else if (s.clip.Rects().size() == 1) {
            const KepRect& only = s.clip.Rects().front();
            painter_->setClipRect(QRect(only.left, only.top, only.right - only.left, only.bottom - only.top));
        } else {
            // Several pieces are joined into one QRegion. Region rectangles exclude their right
            // and bottom edges, so width and height are plain differences here.
            QRegion region;
            for (const KepRect& piece : s.clip.Rects())
                region += QRect(piece.left, piece.top, piece.right - piece.left, piece.bottom - piece.top);
            painter_->setClipRegion(region);
        }
    }
    // R2_BLACK and R2_WHITE stay on SourceOver because ApplyRop2 turns them into a fixed pen
    // colour instead of a mode.
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    switch (CurrentState().rop2) {
    case R2_XORPEN: mode = QPainter::RasterOp_SourceXorDestination; break;
    case R2_NOT: mode = QPainter::RasterOp_NotDestination; break;
    case R2_MASKPEN: mode = QPainter::RasterOp_SourceAndDestination; break;
    case R2_MERGEPEN: mode = QPainter::RasterOp_SourceOrDestination; break;
    default: break;
    }
    // Raster operations exist only on images; elsewhere the pen draws as it is.
    if (image_ == nullptr && mode != QPainter::CompositionMode_SourceOver) mode = QPainter::CompositionMode_SourceOver;
    SetMode(mode);
}

void KepPainterDC::SetMode(QPainter::CompositionMode mode) {
    if (painter_->compositionMode() != mode) painter_->setCompositionMode(mode);
}

// Opaque fills straight into an image's pixels: the common case of cells, gradients
// and backgrounds, without the painter's per-call set-up.
bool KepPainterDC::FastFill(const QRect& deviceRect, KepColor color) {
    // Returns true when the fill is finished and false when the caller has to use the painter.
    // Pixels are addressed directly, so a painter transform rules this way out, as does a device
    // that is not an image.
    if (image_ == nullptr || painter_->transform().type() != QTransform::TxNone) return false;
    QImage::Format format = image_->format();
    // An opaque colour has the same 32-bit value in these three formats, so one pixel value serves
    // them all.
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied)
        return false;
    // Writing through scanLine bypasses the painter and its clipping. The rectangle is therefore
    // cut to the image, which keeps the row pointers inside it, and then to the clip held in the
    // DC state. That is also why the method works without a Prepare before it.
    QRect r = deviceRect.intersected(image_->rect());
    const State& s = CurrentState();
    if (s.hasClip) {
        // A clip of several pieces, or of none, is left to the painter.
        if (s.clip.Rects().size() != 1) return false;
        const KepRect& only = s.clip.Rects().front();
        r = r.intersected(QRect(only.left, only.top, only.right - only.left, only.bottom - only.top));
    }
    // Nothing visible is left to fill, so the work counts as done and the caller must not repeat
    // it.
    if (r.isEmpty()) return true;
    const uint32_t pixel = KepBitmap::ToArgb(color);
    const int width = r.width();
    for (int y = r.top(); y <= r.bottom(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image_->scanLine(y)) + r.left();
        std::fill(row, row + width, pixel);
    }
    return true;
}

// Handles the raster operations that fix the pen's colour or cancel the drawing; the ones that mix
// with the destination are set as painter modes in Prepare. False means R2_NOP: the caller returns
// without drawing.
bool KepPainterDC::ApplyRop2(QColor& color) {
    switch (CurrentState().rop2) {
    case R2_NOP: return false;
    case R2_BLACK: color = Qt::black; break;
    case R2_WHITE: color = Qt::white; break;
    case R2_NOT: color = Qt::white; break;
    default: break;
    }
    return true;
}

// Builds the Qt pen in device pixels. Dash lengths are multiples of the pen width in Qt, so the
// pattern 6, 2 at width 2 draws 12 pixels and skips 4.
QPen KepPainterDC::MakePen() const {
    const KepPen& pen = CurrentState().pen;
    if (pen.style == PS_NULL) return QPen(Qt::NoPen);
    QPen result(ToQColor(pen.color));
    // Widths 0 and 1 mean one device pixel at any scale. Wider pens follow the horizontal scale
    // but never vanish: width 4 at scale 2 gives 8, and width 3 at 0.1 rounds to 0 and is raised
    // to 1.
    int width = pen.width <= 1 ? 1 : std::max(1, int(std::lround(pen.width * std::fabs(ScaleX()))));
    result.setWidth(width);
    result.setCapStyle(width == 1 ? Qt::FlatCap : Qt::RoundCap);
    result.setJoinStyle(width == 1 ? Qt::MiterJoin : Qt::RoundJoin);
    switch (pen.style) {
    case PS_DASH: result.setDashPattern({6, 2}); break;
    case PS_DOT: result.setDashPattern({1, 1}); break;
    case PS_DASHDOT: result.setDashPattern({6, 2, 1, 2}); break;
    case PS_DASHDOTDOT: result.setDashPattern({6, 2, 1, 2, 1, 2}); break;
    // This style is one pixel wide whatever width was worked out above, so its pattern is one
    // pixel on, one off.
    case PS_ALTERNATE: result.setWidth(1); result.setDashPattern({1, 1}); break;
    default: break;
    }
    return result;
}

QBrush KepPainterDC::MakeBrush(const KepBrush& brush) const {
    if (brush.style == BS_NULL) return QBrush(Qt::NoBrush);
    if (brush.style == BS_HATCHED) {
        static const Qt::BrushStyle hatches[] = {Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern,
                                                 Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
        // The table is indexed by the hatch value, so its order must follow the HS_ constants 0 to
        // 5. A value outside that range uses the first entry rather than reading past the table.
        int index = brush.hatch >= 0 && brush.hatch < 6 ? brush.hatch : 0;
        return QBrush(ToQColor(brush.color), hatches[index]);
    }
    return QBrush(ToQColor(brush.color));
}

// Fills device pixels in the painter's current mode. FastFill overwrites what is there, which
// matches SourceOver with an opaque colour; under XOR or the other raster modes the destination
// counts, so the painter has to do it. Callers set clip and mode first.
void KepPainterDC::FillDevice(const QRect& rect, const QColor& color) {
    if (rect.isEmpty()) return;
    if (painter_->compositionMode() == QPainter::CompositionMode_SourceOver &&
        FastFill(rect, KepRgb(uint32_t(color.red()), uint32_t(color.green()), uint32_t(color.blue()))))
        return;
    painter_->fillRect(rect, color);
}

// One-pixel (or wider) outline inside a device rectangle, by fills so the pixels are exact.
void KepPainterDC::SolidOutline(const QRect& r, const QColor& color, int width) {
    if (r.isEmpty()) return;
    // Limits the width to half the smaller side, rounded up, so that top and bottom bands stay
    // inside the rectangle: with width 10 and a height of 5, w is 3.
    int w = std::min({width, (r.width() + 1) / 2, (r.height() + 1) / 2});
    FillDevice(QRect(r.left(), r.top(), r.width(), w), color);
    FillDevice(QRect(r.left(), r.bottom() - w + 1, r.width(), w), color);
    // The sides cover just the rows between the two bands, so corners are not painted again by
    // them. When the bands meet, the height left is zero or negative and FillDevice ignores the
    // empty rectangle.
    FillDevice(QRect(r.left(), r.top() + w, w, r.height() - 2 * w), color);
    FillDevice(QRect(r.right() - w + 1, r.top() + w, w, r.height() - 2 * w), color);
}

// ---- Lines

void KepPainterDC::DoLine(KepPoint from, KepPoint to) {
    KepPoint pts[2] = {from, to};
    DoPolyline(pts, 2);
}

// Draws the segments one by one. Horizontal and vertical ones with a thin solid pen become fills,
// which gives exact pixels and leaves out the end point; the others go to the painter. With fewer
// than two points the loop does not run.
void KepPainterDC::DoPolyline(const KepPoint* points, int count) {
    QPen pen = MakePen();
    if (pen.style() == Qt::NoPen) return;
    QColor color = pen.color();
    if (!ApplyRop2(color)) return;
    pen.setColor(color);
    Prepare();
    const KepPen& kepPen = CurrentState().pen;
    // The width tested is the device width, so a wide logical pen that shrinks to one pixel also
    // takes the exact way.
    bool exactSolid = pen.width() == 1 && (kepPen.style == PS_SOLID || kepPen.style == PS_INSIDEFRAME);
    for (int i = 0; i + 1 < count; ++i) {
        QPoint a = DevicePoint(points[i]);
        QPoint b = DevicePoint(points[i + 1]);
        if (a == b) {
            // A wide pen's round end leaves a dot even where the stroke has no length on the
            // device; a thin pen draws nothing there.
            if (kepPen.width > 1 && kepPen.style == PS_SOLID) {
                // The dot is one pixel when the pen has shrunk to that, otherwise a disc as wide
                // as the pen. The half-pixel shift puts its centre in the middle of the pixel:
                // width 5 gives radius 2.5 around (x + 0.5, y + 0.5).
                if (pen.width() <= 1) {
                    FillDevice(QRect(a, QSize(1, 1)), color);
                } else {
                    painter_->setPen(Qt::NoPen);
                    painter_->setBrush(color);
                    const qreal radius = pen.width() / 2.0;
                    painter_->drawEllipse(QPointF(a) + QPointF(0.5, 0.5), radius, radius);
                }
            }
            continue;
        }
        if (exactSolid && (a.x() == b.x() || a.y() == b.y())) {
            // Straight lines by fills: every pixel from the start up to, not including, the end.
            if (a.y() == b.y()) {
                // From x 4 to 10 this fills pixels 4 to 9. From 10 to 4 it starts at 5 and fills 5
                // to 10, so the end point is left out in both directions.
                int left = a.x() < b.x() ? a.x() : b.x() + 1;
                FillDevice(QRect(left, a.y(), std::abs(b.x() - a.x()), 1), color);
            } else {
                int top = a.y() < b.y() ? a.y() : b.y() + 1;
                FillDevice(QRect(a.x(), top, 1, std::abs(b.y() - a.y())), color);
            }
            continue;
        }
        painter_->setPen(pen);
        painter_->drawLine(a, b);
    }
}

// The first point is the start and each further three are two control points and an end point. It
// is read before any check, so count must be at least 1.
void KepPainterDC::DoPolyBezier(const KepPoint* points, int count) {
    QPainterPath path(DevicePoint(points[0]));
    // Four points make one curve and seven make two. With five, the fifth point has no partners
    // and the condition stops before it.
    for (int i = 1; i + 2 < count; i += 3)
        path.cubicTo(DevicePoint(points[i]), DevicePoint(points[i + 1]), DevicePoint(points[i + 2]));
    QPen pen = MakePen();
    QColor color = pen.color();
    if (pen.style() == Qt::NoPen || !ApplyRop2(color)) return;
    pen.setColor(color);
    Prepare();
    painter_->strokePath(path, pen);
}

// ---- Shapes

void KepPainterDC::DoPolygon(const KepPoint* points, int count) {
    // Points are mapped one at a time and the shape is drawn in device pixels. Unlike the line
    // methods this goes on with a null pen, because the brush may still fill the polygon.
    QPolygon polygon;
    polygon.reserve(count);
    for (int i = 0; i < count; ++i) polygon << DevicePoint(points[i]);
    QPen pen = MakePen();
    QColor color = pen.color();
    if (!ApplyRop2(color)) return;
    // The pen takes the colour that ApplyRop2 may have changed, while the mode for the mixing
    // operations comes from the Prepare that follows.
    pen.setColor(color);
    Prepare();
    painter_->setPen(pen);
    painter_->setBrush(MakeBrush(CurrentState().brush));
    painter_->drawPolygon(polygon, CurrentState().polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
}

// Fills the inside first and then draws the outline, both with exact device pixels. The fill is
// inset by the pen's width, so outline and fill do not share pixels, which matters when the mode
// mixes with what is there.
void KepPainterDC::DoRectangle(const KepRect& rect) {
    QRect r = DeviceRect(rect);
    if (r.width() <= 0 || r.height() <= 0) return;
    Prepare();
    QPen pen = MakePen();
    QBrush brush = MakeBrush(CurrentState().brush);
    if (pen.style() == Qt::NoPen) {
        // Without a pen the shape is one pixel smaller to the right and below.
        QRect inner(r.left(), r.top(), r.width() - 1, r.height() - 1);
        if (brush.style() != Qt::NoBrush && !inner.isEmpty()) painter_->fillRect(inner, brush);
        return;
    }
    QColor color = pen.color();
    if (!ApplyRop2(color)) return;
    // Dashed and dotted outlines are taken as one pixel wide when the fill is inset.
    int width = CurrentState().pen.style == PS_SOLID || CurrentState().pen.style == PS_INSIDEFRAME ? pen.width() : 1;
    if (brush.style() != Qt::NoBrush) {
        QRect inner = r.adjusted(width, width, -width, -width);
        if (!inner.isEmpty()) painter_->fillRect(inner, brush);
    }
    if (pen.style() == Qt::SolidLine) {
        SolidOutline(r, color, width);
    } else {
        pen.setColor(color);
        painter_->setPen(pen);
        painter_->setBrush(Qt::NoBrush);
        // Qt's outline of a rectangle reaches one pixel beyond its width and height, so the box is
        // made one smaller: drawn 9 by 9, it covers 10 by 10 pixels.
        painter_->drawRect(r.adjusted(0, 0, -1, -1));
    }
}

void KepPainterDC::DoRoundRect(const KepRect& rect, int32_t ellipseWidth, int32_t ellipseHeight) {
    QRect r = DeviceRect(rect);
    // The box is reduced by one pixel below, so a shape one pixel wide or high would have no
    // extent left and is skipped.
    if (r.width() <= 1 || r.height() <= 1) return;
    QPen pen = MakePen();
    QColor color = pen.color();
    if (!ApplyRop2(color)) return;
    pen.setColor(color);
    Prepare();
    painter_->setPen(pen);
    painter_->setBrush(MakeBrush(CurrentState().brush));
    // The arguments are the full width and height of the corner ellipse, while Qt wants radii. A
    // corner width of 8 at scale 2 gives a radius of 8 pixels.
    painter_->drawRoundedRect(r.adjusted(0, 0, -1, -1), std::fabs(ellipseWidth * ScaleX()) / 2,
                              std::fabs(ellipseHeight * ScaleY()) / 2, Qt::AbsoluteSize);
}

void KepPainterDC::DoEllipse(const KepRect& rect) {
    QRect r = DeviceRect(rect);
    if (r.width() <= 1 || r.height() <= 1) return;
    QPen pen = MakePen();
    QColor color = pen.color();
    if (!ApplyRop2(color)) return;
    pen.setColor(color);
    Prepare();
    painter_->setPen(pen);
    painter_->setBrush(MakeBrush(CurrentState().brush));
    // One pixel is taken off right and bottom because the outline of the pen adds it back. With a
    // null pen nothing is added, so the ellipse covers one pixel less there.
    painter_->drawEllipse(r.adjusted(0, 0, -1, -1));
}

void KepPainterDC::DoArc(const KepRect& rect, KepPoint start, KepPoint end, bool pie) {
    QRect r = DeviceRect(rect);
    if (r.width() <= 1 || r.height() <= 1) return;
    // Start and end need not lie on the ellipse; just their direction from this centre counts.
    QPointF centre = QRectF(r).center();
    auto angleOf = [&](KepPoint p) {
        QPoint d = DevicePoint(p);
        // Device y grows downwards while the angles grow counter-clockwise, so the vertical
        // difference is negated. A point straight above the centre gives 90 degrees.
        return std::atan2(-(d.y() - centre.y()), d.x() - centre.x()) * 180.0 / M_PI;
    };
    double from = angleOf(start);
    // From 90 to 0 degrees the difference is -90, and adding 360 gives a sweep of 270. Equal
    // angles give 0 and so become a full turn.
    double span = angleOf(end) - from;
    // Arcs run counter-clockwise from the start radial to the end radial.
    while (span <= 0) span += 360.0;
    QPen pen = MakePen();
    QColor color = pen.color();
    if (!ApplyRop2(color)) return;
    pen.setColor(color);
    Prepare();
    painter_->setPen(pen);
    QRect box = r.adjusted(0, 0, -1, -1);
    if (pie) {
        painter_->setBrush(MakeBrush(CurrentState().brush));
        // Qt counts arc angles in sixteenths of a degree, so 90 degrees are passed as 1440.
        painter_->drawPie(box, int(std::lround(from * 16)), int(std::lround(span * 16)));
    } else {
        painter_->drawArc(box, int(std::lround(from * 16)), int(std::lround(span * 16)));
    }
}

// ---- Fills

void KepPainterDC::DoFillRect(const KepRect& rect, const KepBrush& brush) {
    QRect r = FillDeviceRect(rect);
    if (r.isEmpty() || brush.style == BS_NULL) return;
    Prepare();
    // Must follow Prepare, which may have selected the pen's raster operation; a fill with an
    // explicit brush replaces the pixels whatever SetROP2 chose.
    SetMode(QPainter::CompositionMode_SourceOver);
    painter_->fillRect(r, MakeBrush(brush));
}

void KepPainterDC::DoFillSolidRect(const KepRect& rect, KepColor color) {
    QRect r = FillDeviceRect(rect);
    if (r.isEmpty()) return;
    // Tried before Prepare because it applies the clip from the state itself. A success leaves the
    // painter untouched, and the next Prepare still picks up a changed clip.
    if (FastFill(r, color)) return;
    Prepare();
    SetMode(QPainter::CompositionMode_SourceOver);
    painter_->fillRect(r, ToQColor(color));
}

void KepPainterDC::DoFrameRect(const KepRect& rect, const KepBrush& brush) {
    QRect r = DeviceRect(rect);
    if (r.isEmpty() || brush.style == BS_NULL) return;
    Prepare();
    SetMode(QPainter::CompositionMode_SourceOver);
    QBrush qbrush = MakeBrush(brush);
    painter_->fillRect(QRect(r.left(), r.top(), r.width(), 1), qbrush);
    // The size checks keep edges from falling on each other. A frame one pixel high is just its
    // top row, and the sides fill the rows between top and bottom, so a height of 2 has none.
    if (r.height() > 1) painter_->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), qbrush);
    if (r.height() > 2) {
        painter_->fillRect(QRect(r.left(), r.top() + 1, 1, r.height() - 2), qbrush);
        if (r.width() > 1) painter_->fillRect(QRect(r.right(), r.top() + 1, 1, r.height() - 2), qbrush);
    }
}

void KepPainterDC::DoDraw3dRect(const KepRect& rect, KepColor topLeft, KepColor bottomRight) {
    QRect r = DeviceRect(rect);
    if (r.isEmpty()) return;
    Prepare();
    SetMode(QPainter::CompositionMode_SourceOver);
    // Top and left take the first colour; right and bottom the second, the top-right
    // and bottom-left corners going to the second colour as the classic helper draws them.
    int x = r.left(), y = r.top(), cx = r.width(), cy = r.height();
    // The order matters at the corners: right and bottom run the full height and width and are
    // drawn last. For a 10 by 10 rectangle the top covers columns 0 to 8, and column 9 belongs to
    // the right edge.
    FillDevice(QRect(x, y, cx - 1, 1), ToQColor(topLeft));
    FillDevice(QRect(x, y, 1, cy - 1), ToQColor(topLeft));
    FillDevice(QRect(x + cx - 1, y, 1, cy), ToQColor(bottomRight));
    FillDevice(QRect(x, y + cy - 1, cx, 1), ToQColor(bottomRight));
}

void KepPainterDC::DoInvertRect(const KepRect& rect) {
    QRect r = DeviceRect(rect);
    // Inverting needs the pixels that are already there, which is possible on images; on other
    // devices nothing is drawn.
    if (r.isEmpty() || image_ == nullptr) return;
    Prepare();
    SetMode(QPainter::RasterOp_NotDestination);
    // The mode turns each destination pixel into its complement, so the white is not seen as a
    // colour. Inverting the same rectangle twice restores it.
    painter_->fillRect(r, Qt::white);
}

void KepPainterDC::DoDrawFocusRect(const KepRect& rect) {
    QRect r = DeviceRect(rect);
    if (r.isEmpty() || image_ == nullptr) return;
    Prepare();
    SetMode(QPainter::RasterOp_SourceXorDestination);
    // Every other pixel of the outline is inverted, so drawing it twice removes it.
    auto dot = [&](int px, int py) {
        // The pattern hangs on the device position, not on the rectangle's corner, so the same
        // rectangle always hits the same pixels. With white as the source, XOR flips all colour
        // bits.
        if (((px + py) & 1) == 0) painter_->fillRect(QRect(px, py, 1, 1), Qt::white);
    };
    for (int px = r.left(); px <= r.right(); ++px) {
        dot(px, r.top());
        // In a rectangle one pixel high the bottom row is the top row, and a second XOR would undo
        // the first.
        if (r.bottom() != r.top()) dot(px, r.bottom());
    }
    // Starts below the top row and stops above the bottom one, because the corners were handled by
    // the loop before and would be flipped back here.
    for (int py = r.top() + 1; py < r.bottom(); ++py) {
        dot(r.left(), py);
        if (r.right() != r.left()) dot(r.right(), py);
    }
}

void KepPainterDC::DoPatBlt(const KepRect& rect, uint32_t rop) {
    QRect r = DeviceRect(rect);
    if (r.isEmpty()) return;
    Prepare();
    switch (rop) {
    case BLACKNESS:
        SetMode(QPainter::CompositionMode_SourceOver);
        painter_->fillRect(r, Qt::black);
        break;
    case WHITENESS:
        SetMode(QPainter::CompositionMode_SourceOver);
        painter_->fillRect(r, Qt::white);
        break;
    case DSTINVERT:
        // Inversion and XOR with the pattern need an image to read from; elsewhere the call ends
        // without drawing.
        if (image_ == nullptr) return;
        SetMode(QPainter::RasterOp_NotDestination);
        painter_->fillRect(r, Qt::white);
        break;
    case PATINVERT:
        if (image_ == nullptr) return;
        SetMode(QPainter::RasterOp_SourceXorDestination);
        painter_->fillRect(r, MakeBrush(CurrentState().brush));
        break;
    default:
        // Operations without a case of their own, PATCOPY among them, paint the selected brush
        // over the rectangle.
        SetMode(QPainter::CompositionMode_SourceOver);
        painter_->fillRect(r, MakeBrush(CurrentState().brush));
        break;
    }
}

KepColor KepPainterDC::DoSetPixel(int32_t x, int32_t y, KepColor color) {
    QPoint p = DevicePoint({x, y});
    // 0xFFFFFFFF reports that no pixel was set. It cannot be mistaken for a colour, whose top byte
    // is 0.
    if (p.x() < 0 || p.y() < 0 || p.x() >= deviceSize_.width() || p.y() >= deviceSize_.height()) return 0xFFFFFFFF;
    const State& s = CurrentState();
    if (s.hasClip && !s.clip.Contains(p.x(), p.y())) return 0xFFFFFFFF;
    if (image_ != nullptr) {
        // Written straight to the image, which is why the clip is tested by hand above. The
        // channels change places: KepRgb(1, 2, 3) is 0x030201 and is stored as 0xFF010203.
        image_->setPixel(p, 0xFF000000 | (KepRed(color) << 16) | (KepGreen(color) << 8) | KepBlue(color));
    } else {
        SetMode(QPainter::CompositionMode_SourceOver);
        painter_->fillRect(QRect(p, QSize(1, 1)), ToQColor(color));
    }
    return color;
}

KepColor KepPainterDC::DoGetPixel(int32_t x, int32_t y) const {
    QPoint p = DevicePoint({x, y});
    // Without an image, or outside it, there is no pixel to read and the result is the same
    // failure value that DoSetPixel uses.
    if (image_ == nullptr || !image_->rect().contains(p)) return 0xFFFFFFFF;
    return FromQColor(image_->pixel(p));
}

KepBitmap KepPainterDC::ReadPixels(const KepRect& rect) const {
    // The result is sized in device pixels, not in logical units: a rectangle 10 units wide read
    // at scale 2 gives a bitmap 20 pixels wide.
    KepRect device = LPtoDP(rect);
    KepBitmap result(device.right - device.left, device.bottom - device.top, 0);
    if (image_ == nullptr || result.IsEmpty()) return result;
    for (int32_t y = 0; y < result.Height(); ++y) {
        int32_t sy = device.top + y;
        // Rows and columns outside the image are skipped and keep the value the bitmap was created
        // with. A rectangle starting at device x -3 therefore has its first image pixel in column
        // 3.
        if (sy < 0 || sy >= image_->height()) continue;
        for (int32_t x = 0; x < result.Width(); ++x) {
            int32_t sx = device.left + x;
            if (sx < 0 || sx >= image_->width()) continue;
            result.SetPixel(x, y, FromQColor(image_->pixel(sx, sy)));
        }
    }
    return result;
}

// ---- Paths

void KepPainterDC::DoPath(const std::vector<KepPathElement>& elements, bool stroke, bool fill) {
    // Rebuilds the recorded path in device pixels. The points are mapped here, so the mapping in
    // force at drawing time decides where they land.
    QPainterPath path;
    path.setFillRule(CurrentState().polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    for (size_t i = 0; i < elements.size(); ++i) {
        const KepPathElement& element = elements[i];
        switch (element.kind) {
        case KepPathElement::kMoveTo: path.moveTo(DevicePoint(element.point)); break;
        case KepPathElement::kLineTo: path.lineTo(DevicePoint(element.point)); break;
        case KepPathElement::kClose: path.closeSubpath(); break;
        case KepPathElement::kBezierTo:
            // A curve takes up three elements in a row. Two more are consumed here and the loop's
            // own step passes the third; a group cut short at the end is ignored.
            if (i + 2 < elements.size()) {
                path.cubicTo(DevicePoint(elements[i].point), DevicePoint(elements[i + 1].point),
                             DevicePoint(elements[i + 2].point));
                i += 2;
            }
            break;
        }
    }
    QPen pen = MakePen();
    QColor color = pen.color();
    if (!ApplyRop2(color)) return;
    pen.setColor(color);
    Prepare();
    // The fill comes first so that the stroke, half of which lies inside the shape, is not painted
    // over.
    if (fill) painter_->fillPath(path, MakeBrush(CurrentState().brush));
    if (stroke && pen.style() != Qt::NoPen) painter_->strokePath(path, pen);
}

// ---- Text

const KepPainterDC::FontEntry& KepPainterDC::CurrentFont() const {
    // Finds the Qt font for the selected logical font at the current vertical scale, most recently
    // used first. A hit moves to the front without copying, and a miss resolves the font and drops
    // the entry unused for longest once there are more than eight. The returned reference stays
    // valid until later calls push its entry out, so it is meant for use within one drawing call.
    const KepLogFont& wanted = CurrentState().font;
    double scale = std::fabs(ScaleY());
    for (auto it = fonts_.begin(); it != fonts_.end(); ++it) {
        // The scale is part of the key because the same logical font needs another pixel size when
        // the mapping changes. The exact comparison can at worst miss and resolve the font again.
        if (it->scale == scale && it->logFont == wanted) {
            if (it != fonts_.begin()) fonts_.splice(fonts_.begin(), fonts_, it);
            return fonts_.front();
        }
    }
    fonts_.emplace_front(wanted, scale, ResolveFont(wanted));
    if (fonts_.size() > kFontCacheSize) fonts_.pop_back();
    return fonts_.front();
}

QFont KepPainterDC::ResolveFont(const KepLogFont& logFont) const {
    QFont font;
    // Without a face name the desktop's general font stands in; its size and weight are overridden
    // below.
    if (!logFont.faceName.empty()) font.setFamily(ToQString(logFont.faceName));
    else font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setStyleHint(QFont::SansSerif);
    double scale = std::fabs(ScaleY());
    // A weight of 0 or less means "don't care" and becomes normal. The rest is held to 100 to 900,
    // which fits Qt's own weight scale.
    int weight = logFont.weight <= 0 ? FW_NORMAL : std::clamp(logFont.weight, 100, 900);
    font.setWeight(QFont::Weight(weight));
    font.setItalic(logFont.italic != 0);
    font.setUnderline(logFont.underline != 0);
    font.setStrikeOut(logFont.strikeOut != 0);
    if (logFont.height < 0) {
        // A character height maps directly to Qt's pixel size: -12 at scale 2 gives 24. At least
        // one pixel is kept, since Qt does not accept a size of 0.
        font.setPixelSize(std::max(1, int(std::lround(-logFont.height * scale))));
    } else {
        // A positive height is the cell height: ascent plus descent.
        int cell = logFont.height == 0 ? 16 : std::max(1, int(std::lround(logFont.height * scale)));
        // The relation between pixel size and cell height depends on the face, so it is measured
        // at 100 pixels and scaled. If that cell is 120 high and 24 are wanted, the size is 24 *
        // 100 / 120 = 20.
        font.setPixelSize(100);
        QFontMetrics reference(font);
        int referenceCell = std::max(1, reference.ascent() + reference.descent());
        font.setPixelSize(std::max(1, int(std::lround(cell * 100.0 / referenceCell))));
    }
    if (logFont.width > 0) {
        QFontMetrics natural(font);
        int average = std::max(1, natural.averageCharWidth());
        // A given width asks for that average character width. The font is stretched by percent:
        // with a natural average of 8 and 10 wanted, the stretch is 125. The clamp is the range Qt
        // accepts.
        double wanted = logFont.width * std::fabs(ScaleX());
        font.setStretch(std::clamp(int(std::lround(wanted * 100.0 / average)), 1, 4000));
    }
    return font;
}

KepTextMetrics KepPainterDC::DoGetTextMetrics() const {
    const FontEntry& entry = CurrentFont();
    const QFontMetrics& fm = entry.metrics;
    // Qt measures in device pixels, so values are divided by the scale the font was resolved at. A
    // scale of 0 is replaced by 1 to keep the division defined.
    double scale = entry.scale > 0 ? entry.scale : 1;
    auto logical = [&](int value) { return int32_t(std::lround(value / scale)); };
    KepTextMetrics metrics;
    metrics.tmAscent = logical(fm.ascent());
    metrics.tmDescent = logical(fm.descent());
    // Added from the rounded parts so that height equals ascent plus descent exactly. At scale 2,
    // 25 and 5 pixels round to 13 and 3, giving 16, where rounding the sum of 30 would give 15.
    metrics.tmHeight = metrics.tmAscent + metrics.tmDescent;
    metrics.tmInternalLeading = std::max(0, metrics.tmHeight - logical(entry.font.pixelSize()));
    metrics.tmExternalLeading = std::max(0, logical(fm.leading()));
    metrics.tmAveCharWidth = std::max(1, logical(fm.averageCharWidth()));
    metrics.tmMaxCharWidth = logical(fm.maxWidth());
    metrics.tmWeight = entry.font.weight();
    return metrics;
}

KepSize KepPainterDC::DoGetTextExtent(std::string_view text) const {
    const FontEntry& entry = CurrentFont();
    // Width and height are divided by their own axis scales, which may differ. An empty text has
    // width 0 but still the height of a line.
    double scaleX = std::fabs(ScaleX()) > 0 ? std::fabs(ScaleX()) : 1;
    double scaleY = entry.scale > 0 ? entry.scale : 1;
    int width = text.empty() ? 0 : entry.metrics.horizontalAdvance(ToQString(text));
    int height = entry.metrics.ascent() + entry.metrics.descent();
    return {int32_t(std::lround(width / scaleX)), int32_t(std::lround(height / scaleY))};
}

// Takes the top-left corner in device pixels. The background is as wide as the text's advance and
// as high as ascent plus descent, and is painted first so the glyphs stay on top. The callers have
// already set clip and mode.
void KepPainterDC::DrawTextAt(QPoint topLeft, const QString& text, const FontEntry& entry, bool opaque) {
    const QFontMetrics& fm = entry.metrics;
    if (opaque) {
        painter_->fillRect(QRect(topLeft, QSize(fm.horizontalAdvance(text), fm.ascent() + fm.descent())),
                           ToQColor(CurrentState().bkColor));
    }
    painter_->setFont(entry.font);
    painter_->setPen(ToQColor(CurrentState().textColor));
    // drawText with a point draws the string as it is: no markup, no mnemonics.
    painter_->drawText(QPoint(topLeft.x(), topLeft.y() + fm.ascent()), text);
}

void KepPainterDC::DoTextOut(int32_t x, int32_t y, uint32_t options, const KepRect* rect, std::string_view text) {
    Prepare();
    SetMode(QPainter::CompositionMode_SourceOver);
    const State& s = CurrentState();
    // Comes before the check for empty text, because a call with no characters still paints its
    // rectangle.
    if (rect != nullptr && (options & ETO_OPAQUE) != 0) painter_->fillRect(DeviceRect(*rect), ToQColor(s.bkColor));
    if (text.empty()) return;
    const FontEntry& entry = CurrentFont();
    QString qtext = ToQString(text);
    const QFontMetrics& fm = entry.metrics;
    // With TA_UPDATECP the text starts at the current position and the x and y arguments are
    // ignored.
    KepPoint anchor = (s.textAlign & TA_UPDATECP) != 0 ? s.current : KepPoint{x, y};
    QPoint origin = DevicePoint(anchor);
    int width = fm.horizontalAdvance(qtext);
    int height = fm.ascent() + fm.descent();
    int dx = 0;
    // TA_CENTER (6) contains the bit of TA_RIGHT (2), so all its bits are compared and it is
    // tested first; a plain bit test would take centred text for right-aligned.
    if ((s.textAlign & TA_CENTER) == TA_CENTER) dx = -width / 2;
    else if ((s.textAlign & TA_RIGHT) != 0) dx = -width;
    int dy = 0;
    // The same holds here: TA_BASELINE (24) contains TA_BOTTOM (8). On the baseline the text moves
    // up by its ascent, at the bottom by its full height.
    if ((s.textAlign & TA_BASELINE) == TA_BASELINE) dy = -fm.ascent();
    else if ((s.textAlign & TA_BOTTOM) != 0) dy = -height;
    bool clipped = rect != nullptr && (options & ETO_CLIPPED) != 0;
    bool rotated = s.font.escapement != 0;
    if (clipped || rotated) painter_->save();
    // Set before the rotation, so the clip rectangle stays upright while the text turns.
    if (clipped) painter_->setClipRect(DeviceRect(*rect), Qt::IntersectClip);
    if (rotated) {
        // The anchor becomes the origin, so the text turns around it and the alignment offsets
        // turn along. Escapement counts counter-clockwise in tenths of a degree and Qt turns
        // clockwise, hence the sign: 900 becomes -90 degrees.
        painter_->translate(origin);
        painter_->rotate(-s.font.escapement / 10.0);
        origin = QPoint(0, 0);
    }
    DrawTextAt(QPoint(origin.x() + dx, origin.y() + dy), qtext, entry, s.bkMode == OPAQUE);
    if (clipped || rotated) {
        painter_->restore();
        // ClipVersion starts at 1 and counts up, so 0 does not match it and the next Prepare sets
        // the clip afresh.
        appliedClip_ = 0;
    }
}

int KepPainterDC::DoDrawText(std::string_view text, KepRect& rect, uint32_t format) {
    std::vector<TextLine> lines;
    int height = LayoutText(text, rect, format, lines);
    // With DT_CALCRECT the caller wants just the measurements; LayoutText has already adjusted the
    // rectangle, and nothing is drawn.
    if ((format & DT_CALCRECT) != 0) return height;
    Prepare();
    SetMode(QPainter::CompositionMode_SourceOver);
    const FontEntry& entry = CurrentFont();
    bool clip = (format & DT_NOCLIP) == 0;
    if (clip) {
        painter_->save();
        // Narrows a clip that is already set, so text cannot escape the DC's own clip region;
        // without one the rectangle becomes the clip.
        painter_->setClipRect(DeviceRect(rect), painter_->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    }
    for (const TextLine& line : lines) {
        QPoint topLeft = DevicePoint(line.origin);
        QString qtext = ToQString(line.text);
        DrawTextAt(topLeft, qtext, entry, CurrentState().bkMode == OPAQUE);
        // The underline starts where the text before the character ends. For "Save As" with index
        // 5 that is the advance of "Save ", and the line is as wide as the "A". An index of -1
        // means no underline.
        if (line.underlined >= 0 && line.underlined < int(line.text.size())) {
            const QFontMetrics& fm = entry.metrics;
            int from = fm.horizontalAdvance(ToQString(std::string_view(line.text).substr(0, size_t(line.underlined))));
            int width = fm.horizontalAdvance(ToQString(std::string_view(line.text).substr(size_t(line.underlined), 1)));
            painter_->fillRect(QRect(topLeft.x() + from, topLeft.y() + fm.ascent() + 1, width, 1),
                               ToQColor(CurrentState().textColor));
        }
    }
    if (clip) {
        painter_->restore();
        // Forces the next Prepare to set the clip again after save and restore.
        appliedClip_ = 0;
    }
    return height;
}

// ---- Pictures

void KepPainterDC::DoStretchBlt(const KepRect& destination, const KepBitmap& source, const KepRect& sourceRect,
                                uint32_t rop) {
    QRect target = DeviceRect(destination);
    if (target.isEmpty() || source.IsEmpty()) return;
    Prepare();
    QImage image = WrapBitmap(source);
    QRect from(sourceRect.left, sourceRect.top, sourceRect.right - sourceRect.left, sourceRect.bottom - sourceRect.top);
    // Source replaces the destination pixels, alpha included, instead of blending with them.
    QPainter::CompositionMode mode = QPainter::CompositionMode_Source;
    bool raster = image_ != nullptr;
    switch (rop) {
    case SRCPAINT: mode = raster ? QPainter::RasterOp_SourceOrDestination : mode; break;
    case SRCAND: mode = raster ? QPainter::RasterOp_SourceAndDestination : mode; break;
    case SRCINVERT: mode = raster ? QPainter::RasterOp_SourceXorDestination : mode; break;
    case NOTSRCCOPY: mode = raster ? QPainter::RasterOp_NotSource : mode; break;
    default: break;
    }
    // Off images the raster operations were not chosen above, so what is left is a plain drawing
    // of the picture.
    if (mode == QPainter::CompositionMode_Source && image_ == nullptr) mode = QPainter::CompositionMode_SourceOver;
    SetMode(mode);
    // The hint is on for this one call: HALFTONE smooths when scaling, the other stretch modes
    // pick single pixels. It is switched off afterwards so that later pictures are not smoothed.
    painter_->setRenderHint(QPainter::SmoothPixmapTransform, CurrentState().stretchMode == HALFTONE);
    painter_->drawImage(target, image, from);
    painter_->setRenderHint(QPainter::SmoothPixmapTransform, false);
}

void KepPainterDC::DoTransparentBlt(const KepRect& destination, const KepBitmap& source, const KepRect& sourceRect,
                                    KepColor transparent) {
    QRect target = DeviceRect(destination);
    if (target.isEmpty() || source.IsEmpty()) return;
    QRect from(sourceRect.left, sourceRect.top, sourceRect.right - sourceRect.left, sourceRect.bottom - sourceRect.top);
    // The copy owns its pixels, so clearing the key colour below leaves the caller's bitmap
    // unchanged.
    QImage piece = WrapBitmap(source).copy(from);
    // Alpha is masked out on both sides, so a pixel matches by its colour alone. Matches become 0,
    // fully transparent in premultiplied form, and SourceOver then leaves the destination as it
    // was.
    uint32_t key = KepBitmap::ToArgb(transparent) & 0x00FFFFFF;
    for (int y = 0; y < piece.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(piece.scanLine(y));
        for (int x = 0; x < piece.width(); ++x)
            if ((row[x] & 0x00FFFFFF) == key) row[x] = 0;
    }
    Prepare();
    SetMode(QPainter::CompositionMode_SourceOver);
    painter_->drawImage(target, piece);
}

void KepPainterDC::DoAlphaBlend(const KepRect& destination, const KepBitmap& source, const KepRect& sourceRect,
                                uint8_t constantAlpha) {
    QRect target = DeviceRect(destination);
    if (target.isEmpty() || source.IsEmpty()) return;
    QRect from(sourceRect.left, sourceRect.top, sourceRect.right - sourceRect.left, sourceRect.bottom - sourceRect.top);
    Prepare();
    SetMode(QPainter::CompositionMode_SourceOver);
    // The opacity multiplies with each pixel's own alpha: a constant of 128 gives about 0.5. It
    // belongs to the painter and would fade later drawing, so it goes back to 1 afterwards.
    painter_->setOpacity(constantAlpha / 255.0);
    painter_->drawImage(target, WrapBitmap(source), from);
    painter_->setOpacity(1.0);
}
