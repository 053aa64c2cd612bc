/*
 * Reduces a picture to the nearest of 16 fixed opaque colours without dithering, then takes
 * transparency from the original in a second pass, since the palette step keeps none.
 */
#include "framework/drawing/KepVgaColours.h"
#include "common/VrxTraceScope.h"

#include <QList>

namespace {
constexpr uint16_t kFileId = 1087;
}  // namespace

QImage KepToVgaColours(const QImage& image)
{
    CVrxTraceScope trace(kFileId, 1);
    static const QList<QRgb> kVga = {0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080,
        0xFF008080, 0xFFC0C0C0, 0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00, 0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF,
        0xFFFFFFFF};
    QImage indexed = image.convertToFormat(QImage::Format_Indexed8, kVga, Qt::ThresholdDither | Qt::AvoidDither);
    QImage result = indexed.convertToFormat(QImage::Format_ARGB32);
    const QImage alpha = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < result.height(); ++y) {
        auto* out = reinterpret_cast<QRgb*>(result.scanLine(y));
        const auto* in = reinterpret_cast<const QRgb*>(alpha.constScanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            // Alpha becomes all or nothing: 127 clears the pixel to transparent black, 128 leaves
            // the opaque palette colour.
            if (qAlpha(in[x]) < 128)
                out[x] = 0;
        }
    }
    return result;
}
