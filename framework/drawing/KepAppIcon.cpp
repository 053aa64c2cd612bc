/*
 * Decodes an icon resource through Qt's ICO reader and collects its images in one QIcon.
 */
#include "framework/drawing/KepAppIcon.h"

#include "platform/resources/KepResources.h"
#include "common/VrxTraceScope.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QPixmap>

namespace {
constexpr uint16_t kFileId = 1070;
}  // namespace

QIcon KepIconFromResource(uint32_t groupId) {
    CVrxTraceScope trace(kFileId, 1);
    const std::string_view bytes = KepFindResource("ICON", groupId);
    if (bytes.empty())
        return {};
    // fromRawData does not copy, so the resource bytes must stay valid while the reader works; the
    // decoded pixmaps no longer depend on them.
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    QIcon icon;
    for (int i = 0; i < reader.imageCount(); ++i) {
        // The reader already stands on image 0, so jumping starts with the second. An image that
        // fails to decode is skipped.
        if (i > 0 && !reader.jumpToNextImage())
            break;
        const QImage image = reader.read();
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}
