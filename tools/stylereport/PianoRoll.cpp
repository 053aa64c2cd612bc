/*
 * Draws a take as a PNG picture, with time running to the right, the pitched parts above and a
 * strip for the drums below. The grid and the dividing bar are painted first and the notes over
 * them, coloured by part. The result is false when the picture can't be saved.
 */
#include "tools/stylereport/Take.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>

namespace stylereport {

bool WritePianoRoll(const Take& take, const std::string& path)
{
    constexpr int kBeatWidth = 48;
    constexpr int kRow = 4;
    constexpr int kHigh = 96;  // the highest pitch drawn
    constexpr int kLow = 24;
    // The 73 pitch rows and one more for the dividing bar: 74 * 4 puts the drums at pixel 296.
    constexpr int kDrumTop = (kHigh - kLow + 2) * kRow;
    const int width = take.bars * take.beatsPerBar * kBeatWidth;
    const int height = kDrumTop + (82 - 35 + 1) * kRow;
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(250, 250, 250));
    QPainter painter(&image);
    for (int beat = 0; beat <= take.bars * take.beatsPerBar; ++beat) {
        painter.setPen(beat % take.beatsPerBar == 0 ? QColor(120, 120, 120) : QColor(220, 220, 220));
        painter.drawLine(beat * kBeatWidth, 0, beat * kBeatWidth, height);
    }
    painter.fillRect(0, kDrumTop - kRow, width, kRow, QColor(60, 60, 60));
    static const QColor kColours[kParts] = {QColor(200, 40, 40), QColor(30, 90, 200), QColor(30, 150, 60),
        QColor(160, 80, 200)};
    for (const TakeNote& n : take.notes) {
        QColor colour = kColours[n.part];
        // Velocity sets the opacity, from a quarter up to full at 127, so a soft note still shows.
        colour.setAlphaF(0.25 + 0.75 * n.velocity / 127.0);
        const int x = int(n.beat * kBeatWidth);
        if (n.part == kDrums) {
            const int y = kDrumTop + (82 - std::clamp(n.pitch, 35, 82)) * kRow;
            // Drum hits have one width whatever their length, here 4 pixels.
            painter.fillRect(x, y, std::max(3, kBeatWidth / 12), kRow - 1, colour);
        } else {
            // A pitch outside the range is drawn on the edge row instead of being lost.
            const int y = (kHigh - std::clamp(n.pitch, kLow, kHigh)) * kRow;
            painter.fillRect(x, y, std::max(2, int(n.length * kBeatWidth)), kRow - 1, colour);
        }
    }
    painter.end();
    return image.save(QString::fromStdString(path), "PNG");
}

} // namespace stylereport
