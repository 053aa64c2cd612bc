// Draws the tutorials' pictures and writes their note lists.
//
//   kes_topicpictures <pictures folder> <sounds.txt>
//
// Writes one PNG per example, the picture list (pictures.txt, with each picture's hot spot
// and the two hot-spot markers) and the sound list, and beside the sound list the wave files
// of the recorded sounds. Run it after changing Examples.cpp and commit what it writes; the
// build packs the committed files.
#include "Examples.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {
// The left column keeps room for the 16-pixel hot-spot marker, which main places at x 4; the
// drawings start to the right of it.
constexpr int kMarkerColumn = 24;
constexpr int kCaptionHeight = 18;
const QColor kInk(40, 40, 40);
const QColor kMark(30, 90, 200);

// Tests the pitch class, with C at 0: C#, Eb, F#, Ab and Bb are black.
bool IsBlack(int pitch)
{
    const int pc = pitch % 12;
    return pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
}

// The size is set in pixels, not points, so that the text keeps its size whatever the screen's
// resolution is.
QFont Font(int pixels, bool bold = false)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Gives a white picture with the caption drawn. The width asked for is a minimum, so callers must
// not take it for the final width.
QImage Canvas(int width, int height, const std::string& caption)
{
    // Wide enough for the caption too.
    width = std::max(width, kMarkerColumn + QFontMetrics(Font(12, true)).horizontalAdvance(QString::fromStdString(caption)) + 6);
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(kInk);
    painter.setFont(Font(12, true));
    painter.drawText(QRect(kMarkerColumn, 0, width - kMarkerColumn, kCaptionHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     QString::fromStdString(caption));
    return image;
}

// White keys are drawn first, then black keys over them, then dots and labels on top. The order
// matters twice: black keys overlap the white ones, and their places come from the white keys'
// edges.
QImage DrawKeyboard(const Example& example)
{
    constexpr int white = 18, height = 64, blackWidth = 11, blackHeight = 40, labelRow = 13;
    // Seven white keys an octave and the closing C: 8 for one octave, 15 for two.
    const int whites = example.octaves * 7 + 1;
    const std::vector<int> rows = KeyLabelRows(example);
    // The picture grows by one label row only if some label was sent to row 1.
    const int labelRows = std::count(rows.begin(), rows.end(), 1) > 0 ? 2 : 1;
    QImage image = Canvas(kMarkerColumn + whites * white + 4, kCaptionHeight + height + 18 + (labelRows - 1) * labelRow,
                          example.caption);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const int top = kCaptionHeight;
    // Left edge of each white key by pitch; black keys keep -1, so the table must not be read for
    // them directly.
    std::vector<int> whiteX(128, -1);
    int x = kMarkerColumn;
    for (int pitch = example.low; pitch <= example.low + example.octaves * 12; ++pitch) {
        if (IsBlack(pitch))
            continue;
        whiteX[size_t(pitch)] = x;
        const bool marked = std::count(example.keys.begin(), example.keys.end(), pitch) > 0;
        painter.setPen(kInk);
        painter.setBrush(marked ? QColor(190, 215, 250) : Qt::white);
        painter.drawRect(x, top, white, height);
        x += white;
    }
    // A black key is centred on the left edge of the white key above it, and pitch + 1 is always
    // white. With low at 60, C# is centred at 42, where D begins, and C at 33.
    const auto centre = [&](int pitch) {
        return IsBlack(pitch) ? whiteX[size_t(pitch + 1)] : whiteX[size_t(pitch)] + white / 2;
    };
    for (int pitch = example.low; pitch <= example.low + example.octaves * 12; ++pitch) {
        if (!IsBlack(pitch))
            continue;
        const bool marked = std::count(example.keys.begin(), example.keys.end(), pitch) > 0;
        painter.setPen(kInk);
        painter.setBrush(marked ? kMark : kInk);
        painter.drawRect(centre(pitch) - blackWidth / 2, top, blackWidth, blackHeight);
    }
    painter.setFont(Font(10, true));
    for (size_t i = 0; i < example.keys.size(); ++i) {
        const int pitch = example.keys[i];
        const int cx = centre(pitch);
        // The dot sits near the foot of the key, where a white key is not covered by its black
        // neighbours.
        const int cy = top + (IsBlack(pitch) ? blackHeight - 8 : height - 9);
        painter.setPen(Qt::NoPen);
        // A marked black key is already filled with the marking colour, so its dot has to be white
        // to show.
        painter.setBrush(IsBlack(pitch) ? QColor(Qt::white) : kMark);
        painter.drawEllipse(QPoint(cx, cy), 4, 4);
        painter.setPen(kInk);
        // The box is wider than a white key so that names like F# fit; rows[i] and labels[i]
        // belong to keys[i].
        painter.drawText(QRect(cx - 14, top + height + 1 + rows[i] * labelRow, 28, 16), Qt::AlignCenter,
                         QString::fromStdString(example.labels[i]));
    }
    return image;
}

// Cells run left to right, six to a row. Each takes 58 by 48 pixels, with its number in the strip
// above the box.
QImage DrawChords(const Example& example)
{
    constexpr int cell = 58, row = 34;
    const int perRow = 6;
    const int count = int(example.cells.size());
    // Rounds up, so 7 cells and 12 cells both take two rows.
    const int rows = (count + perRow - 1) / perRow;
    // A short progression makes a narrower picture: four cells need 24 + 4 * 58 + 4 = 260 pixels,
    // unless the caption is wider.
    const int columns = std::min(count, perRow);
    QImage image = Canvas(kMarkerColumn + columns * cell + 4, kCaptionHeight + rows * (row + 14) + 2, example.caption);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < count; ++i) {
        const int x = kMarkerColumn + (i % perRow) * cell;
        const int y = kCaptionHeight + (i / perRow) * (row + 14);
        painter.setPen(QColor(120, 120, 120));
        painter.setFont(Font(9));
        painter.drawText(QRect(x + 2, y, cell, 12), Qt::AlignLeft | Qt::AlignVCenter, QString::number(i + 1));
        painter.setPen(kInk);
        painter.setBrush(QColor(255, 248, 225));
        painter.drawRect(x, y + 12, cell - 4, row);
        painter.setFont(Font(15, true));
        painter.drawText(QRect(x, y + 12, cell - 4, row), Qt::AlignCenter, QString::fromStdString(example.cells[size_t(i)]));
    }
    return image;
}

QImage DrawRhythm(const Example& example)
{
    constexpr int step = 11, rowHeight = 28;
    // A negative low marks a piano roll, in which keys, labels and accents hold pitches, lengths
    // and timing offsets; otherwise the hits are drawn as dots on one line.
    const bool roll = example.low < 0;
    const int sixteenths = example.beats * 4 * example.bars;
    int low = 127, high = 0;
    // Without a roll these limits stay unused, as the grid then has a fixed height. A melody from
    // 60 to 67 takes eight pitch rows and is 8 * 6 + 8 = 56 high.
    for (int pitch : example.keys) {
        low = std::min(low, pitch);
        high = std::max(high, pitch);
    }
    const int pitchRow = 6;
    const int gridHeight = roll ? (high - low + 1) * pitchRow + 8 : rowHeight;
    QImage image = Canvas(kMarkerColumn + sixteenths * step + 6, kCaptionHeight + gridHeight + 16, example.caption);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const int top = kCaptionHeight;
    const int left = kMarkerColumn;
    const int perBar = example.beats * 4;
    // 6/8 is counted in eighths: a beat line every two sixteenths, a strong one every six.
    const bool compound = example.beats == 6;
    // Runs one step past the last sixteenth to draw the closing bar line.
    for (int s = 0; s <= sixteenths; ++s) {
        // A bar line falls on a beat as well; the test for the bar decides the pen, so it gets the
        // darker and thicker line.
        const bool bar = s % perBar == 0;
        const bool beat = compound ? s % 2 == 0 : s % 4 == 0;
        if (!bar && !beat)
            continue;
        painter.setPen(QPen(bar ? kInk : QColor(180, 180, 180), bar ? 2 : 1));
        painter.drawLine(left + s * step, top, left + s * step, top + gridHeight);
    }
    painter.setPen(QColor(180, 180, 180));
    painter.drawLine(left, top, left + sixteenths * step, top);
    painter.drawLine(left, top + gridHeight, left + sixteenths * step, top + gridHeight);
    painter.setFont(Font(9));
    painter.setPen(QColor(110, 110, 110));
    for (int s = 0; s < sixteenths; s += compound ? 2 : 4) {
        // The count starts again in each bar: in 4/4, sixteenth 20 is 4 into its bar and is
        // numbered 2.
        const int count = compound ? (s % perBar) / 2 + 1 : (s % perBar) / 4 + 1;
        painter.drawText(QRect(left + s * step, top + gridHeight + 1, 4 * step, 14), Qt::AlignLeft | Qt::AlignVCenter,
                         QString::number(count));
    }
    if (roll) {
        for (size_t i = 0; i < example.hits.size(); ++i) {
            const int length = std::stoi(example.labels[i]);
            // Higher pitches lie higher up: the top tone starts 4 pixels below the grid's edge,
            // and each half step down adds 6.
            const int y = top + 4 + (high - example.keys[i]) * pitchRow;
            painter.setPen(kInk);
            painter.setBrush(kMark);
            // A sixteenth lasts 125 milliseconds in the examples' sounds.
            const int late = i < example.accents.size() ? example.accents[i] * step / 125 : 0;
            // The offset turns milliseconds into pixels, 60 into 5 and -45 into -3, so an early
            // tone moves left. The bar is 2 pixels short of its length, which separates it from
            // the next.
            painter.drawRect(left + example.hits[i] * step + 1 + late, y, length * step - 2, pitchRow);
        }
        return image;
    }
    for (int hit : example.hits) {
        const bool accent = std::count(example.accents.begin(), example.accents.end(), hit) > 0;
        painter.setPen(Qt::NoPen);
        painter.setBrush(accent ? QColor(200, 60, 40) : kMark);
        // An offbeat eighth sits where it is played: halfway through the beat, or later when it swings.
        int x = left + hit * step + step / 2;
        // At 50 percent this gives the same place as the line above. At 67 percent, hit 2 moves
        // from 27 to 34 pixels right of the grid's edge.
        if (hit % 4 == 2)
            x = left + (hit - 2) * step + 4 * step * example.offbeatPercent / 100 + step / 2;
        painter.drawEllipse(QPoint(x, top + rowHeight / 2), accent ? 6 : 4, accent ? 6 : 4);
    }
    return image;
}

// A speaker with sound waves: in plain black and grey for the reduced-colour marker, in
// colour for the full one.
QImage DrawMarker(bool colour)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(colour ? QColor(255, 236, 160) : QColor(Qt::white));
    QPainter painter(&image);
    // Smoothing would blend in shades between the colours, so the plain marker is drawn without
    // it.
    painter.setRenderHint(QPainter::Antialiasing, colour);
    painter.setPen(QPen(colour ? QColor(120, 80, 0) : QColor(Qt::black), 1));
    // With a one-pixel pen the outline reaches one pixel beyond the given size, so 15 covers the
    // full 16.
    painter.drawRect(0, 0, 15, 15);
    QPainterPath speaker;
    speaker.moveTo(3, 6);
    speaker.lineTo(6, 6);
    speaker.lineTo(9, 3);
    speaker.lineTo(9, 13);
    speaker.lineTo(6, 10);
    speaker.lineTo(3, 10);
    speaker.closeSubpath();
    painter.setBrush(colour ? QColor(30, 90, 200) : QColor(Qt::black));
    painter.drawPath(speaker);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colour ? QColor(200, 60, 40) : QColor(Qt::black), 1));
    // Qt counts arc angles in sixteenths of a degree from three o'clock, so both waves span -60 to
    // +60 degrees and open away from the speaker.
    painter.drawArc(QRect(8, 5, 5, 6), -60 * 16, 120 * 16);
    painter.drawArc(QRect(8, 3, 7, 10), -60 * 16, 120 * 16);
    return image;
}

QImage DrawCover()
{
    QImage image(400, 230, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(kInk);
    painter.setFont(Font(30, true));
    painter.drawText(QRect(0, 20, 400, 44), Qt::AlignCenter, QStringLiteral("Kestrova"));
    painter.setFont(Font(20));
    painter.drawText(QRect(0, 64, 400, 30), Qt::AlignCenter, QStringLiteral("Music Tutorials"));
    constexpr int white = 16;
    // Fifteen keys of 16 pixels are 240 wide, which leaves 80 on each side.
    const int left = (400 - 15 * white) / 2;
    for (int i = 0; i < 15; ++i) {
        // Every seventh key from the first is a C, so keys 0, 7 and 14 are tinted.
        painter.setBrush(i % 7 == 0 ? QColor(190, 215, 250) : QColor(Qt::white));
        painter.drawRect(left + i * white, 110, white, 70);
    }
    painter.setBrush(kInk);
    for (int i = 0; i < 14; ++i) {
        const int pc = i % 7;
        // No black key follows E or B. The loop also stops one key early, as nothing follows the
        // last C.
        if (pc == 2 || pc == 6)
            continue;
        // Each black key is 10 wide and straddles the border between white key i and the next.
        painter.drawRect(left + (i + 1) * white - 5, 110, 10, 44);
    }
    painter.setFont(Font(12));
    painter.drawText(QRect(0, 192, 400, 24), Qt::AlignCenter, QStringLiteral("Chords, scales, rhythm and arranging"));
    return image;
}

// Reports a failure and returns false without stopping the program, so the caller decides whether
// to go on.
bool Save(const QImage& image, const QString& path)
{
    // Eight-bit palettes keep the library small.
    const QImage indexed = image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    if (!indexed.save(path, "PNG")) {
        std::fprintf(stderr, "%s: cannot be written\n", qPrintable(path));
        return false;
    }
    return true;
}
// A metronome's clicks as a 16-bit mono wave file at 11025 Hz: each click a short burst of
// a damped tone, the accents higher and louder.
QByteArray RenderClicks(const Example& example)
{
    // The samples start as silence and each click is written over them. The extra 400 milliseconds
    // let the last click die away: 32 sixteenths of 125 give 4400 milliseconds, or 48510 samples.
    constexpr int rate = 11025;
    constexpr double pi = 3.14159265358979323846;
    const int sixteenths = example.beats * 4 * example.bars;
    std::vector<int16_t> samples(size_t(rate) * size_t(sixteenths * example.waveSixteenthMs + 400) / 1000);
    for (int hit : example.hits) {
        const bool accent = std::find(example.accents.begin(), example.accents.end(), hit) != example.accents.end();
        const double pitch = accent ? 2400.0 : 1600.0;
        const double level = accent ? 20000.0 : 13000.0;
        // Positions are computed from the hit itself, not added up, so rounding never accumulates:
        // hit 4 at 125 starts at sample 5512.
        const size_t start = size_t(rate) * size_t(hit * example.waveSixteenthMs) / 1000;
        // A click lasts 551 samples, about 50 milliseconds, and stops at the end of the buffer.
        // Samples are assigned, not mixed, so a closer click would overwrite the tail of the one
        // before.
        for (size_t i = 0; i < size_t(rate) / 20 && start + i < samples.size(); ++i) {
            const double t = double(i) / rate;
            // A fast-fading main tone and a weaker one an octave lower that fades more slowly and
            // gives the click some body.
            const double value = level * std::exp(-t * 90.0) * std::sin(2 * pi * pitch * t)
                               + level * 0.3 * std::exp(-t * 40.0) * std::sin(2 * pi * pitch * 0.5 * t);
            // The two parts together stay below 1.3 * 20000 = 26000; the clamp guards the
            // conversion if the levels are raised.
            samples[start + i] = int16_t(std::clamp(value, -32767.0, 32767.0));
        }
    }
    QByteArray file;
    // Writes the lowest byte first, as the wave format needs, whatever the byte order of the
    // machine.
    const auto put = [&file](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            file.append(char((value >> (8 * i)) & 0xFF));
    };
    // Two bytes a sample; the size must be known here because the header comes before the samples.
    const uint32_t data = uint32_t(samples.size() * 2);
    file.append("RIFF");
    // The 36 counts what follows this field before the samples: 4 for WAVE, 24 for the format
    // chunk and 8 for the data chunk's heading.
    put(36 + data, 4);
    file.append("WAVEfmt ");
    put(16, 4);
    put(1, 2);         // PCM
    put(1, 2);         // mono
    put(rate, 4);
    put(rate * 2, 4);  // bytes a second
    put(2, 2);         // bytes a frame
    put(16, 2);        // bits a sample
    file.append("data");
    put(data, 4);
    for (int16_t sample : samples)
        put(uint16_t(sample), 2);
    return file;
}

} // namespace

int main(int argc, char** argv)
{
    // Must exist before any font is measured or text drawn. It also takes Qt's own options out of
    // argc, so the count below sees only the program's arguments.
    QGuiApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: kes_topicpictures <pictures folder> <sounds.txt>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QFile pictures(folder + QStringLiteral("/pictures.txt"));
    QFile sounds(QString::fromLocal8Bit(argv[2]));
    // The folders are not created here, so they must exist. Opening empties the old lists at once.
    if (!pictures.open(QIODevice::WriteOnly | QIODevice::Truncate) || !sounds.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    // The streams are declared after their files and so are destroyed first, writing out what they
    // still hold before the files close.
    QTextStream pictureList(&pictures);
    QTextStream soundList(&sounds);
    pictureList << "// Written by kes_topicpictures: <name>|<file>|<hot spot x,y,sound>\n";
    soundList << "// Written by kes_topicpictures: one note list per sound, or the wave file of a recorded one\n";
    // The markers and the cover have no third field, as they carry no hot spot.
    pictureList << "marker0|marker0.png\nmarker1|marker1.png\ncover|cover.png\n";
    // The chain stops at the first picture that cannot be written; the examples below are still
    // attempted.
    bool ok = Save(DrawMarker(false), folder + QStringLiteral("/marker0.png")) && Save(DrawMarker(true), folder + QStringLiteral("/marker1.png"))
           && Save(DrawCover(), folder + QStringLiteral("/cover.png"));
    for (const Example& example : TutorialExamples()) {
        const QImage image = example.kind == Example::kKeyboard ? DrawKeyboard(example)
                           : example.kind == Example::kChords   ? DrawChords(example)
                                                                : DrawRhythm(example);
        const QString file = QString::fromStdString(example.name) + QStringLiteral(".png");
        // Save stands first so that it runs even after an earlier failure; ok only remembers that
        // something went wrong.
        ok = Save(image, folder + QLatin1Char('/') + file) && ok;
        // The marker sits in the picture's left column, beside the caption's line.
        pictureList << QString::fromStdString(example.name) << '|' << file << "|4," << (kCaptionHeight + 2) << ','
                    << example.sound << '\n';
        if (example.waveSixteenthMs > 0) {
            const QString wave = QString::fromStdString(example.name) + QStringLiteral(".wav");
            // The wave goes beside the sound list, not into the picture folder, and the list names
            // it without a path.
            QFile waveFile(QFileInfo(sounds).absolutePath() + QLatin1Char('/') + wave);
            const QByteArray bytes = RenderClicks(example);
            // The number of bytes written is compared too, so a short write counts as a failure.
            ok = waveFile.open(QIODevice::WriteOnly | QIODevice::Truncate) && waveFile.write(bytes) == bytes.size() && ok;
            soundList << "#wave " << example.sound << ' ' << wave << '\n';
            // A recorded sound has its one #wave line and no note lines, so the rest is skipped.
            continue;
        }
        soundList << "#sound " << example.sound << '\n';
        for (const std::string& line : example.notes)
            soundList << QString::fromStdString(line) << '\n';
    }
    return ok ? 0 : 1;
}
