/*
 * Converts between encoded image data and a KepBitmap by way of QImage, with premultiplied ARGB as
 * the common pixel layout.
 */
#include "platform/gdi/KepImageCodec.h"

#include <QBuffer>
#include <QImage>
#include <cstring>
#include <string>

bool KepDecodeImage(std::string_view bytes, KepBitmap& bitmap) {
    QImage image;
    if (!image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), int(bytes.size()))) return false;
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    bitmap.Create(image.width(), image.height());
    // The bitmap's rows follow each other without gaps: at width 10, row 2 starts at pixel 20.
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(bitmap.Bits() + size_t(y) * size_t(image.width()), image.constScanLine(y), size_t(image.width()) * 4);
    return true;
}

bool KepEncodePng(const KepBitmap& bitmap, std::string& bytes) {
    // The image borrows the bitmap's pixels, so the bitmap must stay alive until save returns.
    QImage image(reinterpret_cast<const uchar*>(bitmap.Bits()), bitmap.Width(), bitmap.Height(), bitmap.BytesPerLine(),
                 QImage::Format_ARGB32_Premultiplied);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return false;
    bytes.assign(data.constData(), size_t(data.size()));
    return true;
}
