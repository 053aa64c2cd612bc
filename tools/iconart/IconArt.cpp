// Draws the program's icons and writes each as an icon file with a 16-colour 16 x 16 image
// and true-colour images of 16, 24 and 32 pixels. Symbols are drawn as shapes or as glyphs of
// DejaVu Sans without smoothing, so that every pixel is either opaque or transparent.
#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <functional>
#include <vector>

namespace {

// Turns a table of small drawing functions into .ico files. The main function walks the table from
// Icons and has IconFile build each file: Draw runs the icon's function once per image on a fresh
// painter scaled to that size and hardens the alpha, and the 16-colour copy is narrowed
// afterwards. The PNG bytes are made first, because the icon directory in front of them holds
// their lengths and offsets. The drawing helpers share the painter's state and leave their pens,
// brushes and fonts set, so code that draws directly sets what it needs first, and later shapes
// cover earlier ones.
const QColor kInk(0x30, 0x30, 0x30);
const QColor kPaper(0xFF, 0xFF, 0xFF);
const QColor kBlue(0x00, 0x00, 0xFF);  // hue 160: the hue a variant colour replaces
const QColor kGreen(0x10, 0x90, 0x20);
const QColor kRed(0xC0, 0x18, 0x18);
const QColor kYellow(0xE8, 0xC0, 0x30);
const QColor kGrey(0x90, 0x90, 0x90);
const QColor kBrown(0xA0, 0x70, 0x30);

// Everything is drawn on a 32 x 32 grid and scaled to the image size.
using Art = std::function<void(QPainter&)>;

// One row of the table. The id and name together make the file name, as in 5405_transfer.ico, and
// art is called four times for each file, once per image, so it must draw the same picture on
// every call.
struct Icon {
    int id;
    const char* name;
    Art art;
};

// A sheet with its top right corner cut off by 7 units. The pen is 2 wide and centred on the
// outline, so the sheet covers one unit more than r on each side: a page at 6, 3 of 20 x 26 inks
// from 5 to 27 across and from 2 to 30 down.
void Page(QPainter& p, QRectF r) {
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - 7, r.top());
    path.lineTo(r.right(), r.top() + 7);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(QPen(kInk, 2));
    p.setBrush(kPaper);
    p.drawPath(path);
}

// The size is in grid units, because the painter's scale applies to text as well: 28 comes out 14
// pixels high in the 16-pixel image. The text is centred in r, which is the whole grid unless the
// caller keeps it to a part.
void Glyph(QPainter& p, const QString& text, QColor color, int size = 26, QRectF r = QRectF(0, 0, 32, 32)) {
    QFont font("DejaVu Sans");
    font.setPixelSize(size);
    font.setStyleStrategy(QFont::NoAntialias);
    p.setFont(font);
    p.setPen(color);
    p.drawText(r, Qt::AlignCenter, text);
}

// Without a pen the fill ends at the three corners and no outline widens it. The corners may be
// given in either direction round the triangle.
void Triangle(QPainter& p, QPointF a, QPointF b, QPointF c, QColor color) {
    QPainterPath path;
    path.moveTo(a);
    path.lineTo(b);
    path.lineTo(c);
    path.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(path);
}

void Bar(QPainter& p, QRectF r, QColor color) {
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRect(r);
}

void Magnifier(QPainter& p, QPointF centre, qreal radius) {
    p.setPen(QPen(kInk, 3));
    p.setBrush(QColor(0xC8, 0xE0, 0xFF));
    p.drawEllipse(centre, radius, radius);
    p.setPen(QPen(kInk, 4, Qt::SolidLine, Qt::RoundCap));
    // The handle starts on the rim, as 0.7 of the radius both across and down is about one radius
    // along the diagonal. For a centre of 13, 13 and a radius of 9 it runs from 19.3 to 29.2 on
    // both axes, and the round cap adds 2 units, which still fits the grid.
    p.drawLine(centre + QPointF(radius * 0.7, radius * 0.7), centre + QPointF(radius * 1.8, radius * 1.8));
}

// The shaft reaches one unit into the head, whose base is at 16: it starts at 15 for the left
// arrow and ends at 17 for the right one. This keeps a gap from opening between them when the grid
// is scaled down.
void Arrow(QPainter& p, bool left, QColor color) {
    if (left) {
        Triangle(p, {4, 16}, {16, 5}, {16, 27}, color);
        Bar(p, QRectF(15, 12, 13, 8), color);
    } else {
        Triangle(p, {28, 16}, {16, 5}, {16, 27}, color);
        Bar(p, QRectF(4, 12, 13, 8), color);
    }
}

void Grid(QPainter& p, QColor fill) {
    p.setPen(QPen(kInk, 2));
    p.setBrush(fill);
    p.drawRect(QRectF(3, 6, 26, 20));
    p.drawLine(QPointF(12, 6), QPointF(12, 26));
    p.drawLine(QPointF(20, 6), QPointF(20, 26));
    p.drawLine(QPointF(3, 16), QPointF(29, 16));
}

// A grid of bars with some lines across them and a sign saying fewer or more.
void GridLines(QPainter& p, int lines, QColor sign, bool more) {
    p.setPen(QPen(kInk, 2));
    p.setBrush(kPaper);
    p.drawRect(QRectF(2, 3, 22, 18));
    p.setPen(QPen(kInk, 1.5));
    for (int i = 1; i <= lines; ++i) {
        // Spaces the lines evenly between the box's sides at 2 and 24. Two lines fall at 9.33 and
        // 16.67; five lines are 3.67 apart, from 5.67 to 20.33.
        const qreal x = 2 + 22.0 * i / (lines + 1);
        p.drawLine(QPointF(x, 3), QPointF(x, 21));
    }
    Bar(p, QRectF(17, 24, 13, 4), sign);
    // The upright shares its centre, 23.5 across and 26 down, with the flat bar above, so the
    // minus becomes a plus.
    if (more) Bar(p, QRectF(21.5, 20, 4, 12), sign);
}

// The five lines lie at 8, 12, 16, 20 and 24. The note head is centred on 20, the fourth line from
// the top, and the stem ends at that height inside the head.
void Staff(QPainter& p, QColor note) {
    p.setPen(QPen(kInk, 1.5));
    for (int i = 0; i < 5; ++i) p.drawLine(QPointF(2, 8 + 4 * i), QPointF(30, 8 + 4 * i));
    p.setPen(Qt::NoPen);
    p.setBrush(note);
    p.drawEllipse(QRectF(12, 17, 8, 6));
    Bar(p, QRectF(18, 4, 2, 16), note);
}

void Notes(QPainter& p, QColor color) { Glyph(p, QString::fromUtf8("\u266B"), color, 28); }

// Three note heads stacked as a chord with its stem, the lowest (the bass) in its own colour.
void ChordHeads(QPainter& p, QColor heads, QColor bass, qreal x = 4) {
    p.setPen(Qt::NoPen);
    p.setBrush(heads);
    p.drawEllipse(QRectF(x, 3, 10, 6));
    p.drawEllipse(QRectF(x, 12, 10, 6));
    p.setBrush(bass);
    p.drawEllipse(QRectF(x, 22, 10, 7));
    // The stem starts 1.5 units inside the right edge of the 10-unit heads and stands out by 1. It
    // comes last so that it covers the heads' edges, and it ends at 25, within the lowest head.
    Bar(p, QRectF(x + 8.5, 2, 2.5, 23), kInk);
}

// A sharp sign drawn with strokes, which stays readable at 16 pixels.
void Sharp(QPainter& p, QRectF r, QColor color) {
    // The strokes are placed as fractions of r, so the sign fits a box of any shape. In a box at
    // 18, 2 of 12 x 16 the uprights stand at 22.2 and 26.4, and the upper cross stroke climbs from
    // 8.4 at the left to 6.8 at the right.
    p.setPen(QPen(color, 2));
    p.drawLine(QPointF(r.left() + r.width() * 0.35, r.top()), QPointF(r.left() + r.width() * 0.35, r.bottom()));
    p.drawLine(QPointF(r.left() + r.width() * 0.7, r.top()), QPointF(r.left() + r.width() * 0.7, r.bottom()));
    p.setPen(QPen(color, 3));
    p.drawLine(QPointF(r.left(), r.top() + r.height() * 0.4), QPointF(r.right(), r.top() + r.height() * 0.3));
    p.drawLine(QPointF(r.left(), r.top() + r.height() * 0.75), QPointF(r.right(), r.top() + r.height() * 0.65));
}

// Captured notes as the record dialog shows them: bars in the capture colour.
void CaptureBars(QPainter& p) {
    // The bars leave most of the lower right free, where the callers then draw a cross or a tick
    // over them.
    Bar(p, QRectF(2, 3, 14, 5), kBlue);
    Bar(p, QRectF(8, 11, 12, 5), kBlue);
    Bar(p, QRectF(2, 19, 9, 5), kBlue);
}

// The segment editor's creation tools: a note, a chord or a drum in the variant hue, which
// takes the track's colour, with a mark at the right for the way the event sounds.
enum class Sound { Plain, Roll, Dynamic, Slide, Vibrato, Bend, Sustain, Strum, Human };

// The argument x is the left edge of the head, and the stem ends flush with its right edge at x +
// 11. Starting at 2, the note therefore ends at 13 and leaves the right side to SoundMark.
void ToolNote(QPainter& p, qreal x) {
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawEllipse(QRectF(x, 20, 11, 8));
    Bar(p, QRectF(x + 8.5, 4, 2.5, 20), kBlue);
}

// When staggered, the heads move right by 0, 2 and 4 units from the bottom up, and the stem moves
// from 8.5 to 12 so that it stays at the top head's right edge. The stem is in ink rather than
// blue, so it does not carry the variant hue.
void ToolChord(QPainter& p, qreal x, bool staggered) {
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawEllipse(QRectF(x + (staggered ? 4 : 0), 4, 10, 7));
    p.drawEllipse(QRectF(x + (staggered ? 2 : 0), 12.5, 10, 7));
    p.drawEllipse(QRectF(x, 21, 10, 7));
    Bar(p, QRectF(x + (staggered ? 12 : 8.5), 2, 2.5, 24), kInk);
}

void SoundMark(QPainter& p, Sound sound) {
    // ToolNote and ToolChord leave a blue brush behind, and drawPath fills with the current brush.
    // Without this line the open curves of the vibrato, bend and strum marks would come out as
    // filled blue areas.
    p.setBrush(Qt::NoBrush);
    switch (sound) {
    case Sound::Plain: break;
    case Sound::Roll:
        p.setPen(QPen(kInk, 3));
        // Two parallel strokes that climb to the right: from 17, 11 to 29, 7 and from 17, 17 to
        // 29, 13.
        for (qreal y : {7.0, 13.0}) p.drawLine(QPointF(17, y + 4), QPointF(29, y));
        break;
    case Sound::Dynamic:
        p.setPen(QPen(kInk, 2.5));
        // Both lines start at the same point and open to the right, as a crescendo sign does.
        p.drawLine(QPointF(18, 16), QPointF(30, 8));
        p.drawLine(QPointF(18, 16), QPointF(30, 24));
        break;
    case Sound::Slide:
        p.setPen(QPen(kInk, 2.5));
        p.drawLine(QPointF(17, 26), QPointF(28, 8));
        Triangle(p, {30, 4}, {24, 9}, {30, 12}, kInk);
        break;
    case Sound::Vibrato: {
        p.setPen(QPen(kInk, 2.5));
        QPainterPath wave;
        wave.moveTo(16, 16);
        // The zigzag swings between 10 and 22 about its start height of 16, through 19, 22.5, 26
        // and 29.5 across.
        for (int i = 0; i < 4; ++i) wave.lineTo(19 + 3.5 * i, i % 2 == 0 ? 10 : 22);
        p.drawPath(wave);
        break;
    }
    case Sound::Bend: {
        p.setPen(QPen(kInk, 2.5));
        QPainterPath curve;
        curve.moveTo(16, 24);
        // The control point is level with the start and straight below the end, so the curve
        // leaves flat and arrives upright. The arrowhead drawn next can then point straight up,
        // with its base at 10 covering the end of the curve at 9.
        curve.quadTo(28, 24, 28, 9);
        p.drawPath(curve);
        Triangle(p, {28, 3}, {23, 10}, {33, 10}, kInk);
        break;
    }
    case Sound::Sustain: Bar(p, QRectF(14, 23, 17, 3), kInk); break;
    case Sound::Strum: {
        p.setPen(QPen(kInk, 2.5));
        QPainterPath wave;
        wave.moveTo(28, 29);
        // Draws from the bottom up: seven points, each 3.5 higher than the one before, from 25 to
        // 4, swinging between 24 and 30 across.
        for (int i = 0; i < 7; ++i) wave.lineTo(i % 2 == 0 ? 24 : 30, 25 - 3.5 * i);
        p.drawPath(wave);
        break;
    }
    case Sound::Human: Glyph(p, "~", kInk, 20, QRectF(16, 4, 16, 16)); break;
    }
}

// The returned function holds its own copy of sound, because it is kept in the icon table and runs
// long after this call has ended. A plain note has no mark beside it and stands near the middle;
// the others start at 2 to make room.
Art NoteTool(Sound sound) {
    return [sound](QPainter& p) {
        ToolNote(p, sound == Sound::Plain ? 9 : 2);
        SoundMark(p, sound);
    };
}

// Works as NoteTool does, with the chord 11 units wide and so at 10 when it stands alone. The
// human variant is shown twice over: by the staggered heads and by the tilde that SoundMark adds.
Art ChordTool(Sound sound) {
    return [sound](QPainter& p) {
        ToolChord(p, sound == Sound::Plain ? 10 : 2, sound == Sound::Human);
        SoundMark(p, sound);
    };
}

// The order builds the drum: the body, then the lower rim centred on its bottom edge at 26, then
// the paper-coloured skin centred on its top edge at 16, which hides the body's straight top line.
// The stick comes last so that it lies over the skin.
void Drum(QPainter& p) {
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(kBlue);
    p.drawRect(QRectF(3, 16, 20, 10));
    p.drawEllipse(QRectF(3, 26 - 5, 20, 10));
    p.setBrush(kPaper);
    p.drawEllipse(QRectF(3, 11, 20, 10));
    p.setPen(QPen(kBrown, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(14, 15), QPointF(28, 3));
}

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. The order of its rows decides only the order in which the files are written.
const std::vector<Icon>& Icons() {
    static const std::vector<Icon> icons = {
        // The framework's commands.
        {5405, "transfer", [](QPainter& p) { Glyph(p, QString::fromUtf8("\u21C5"), kGreen, 28); }},
        {5407, "connect", [](QPainter& p) { Glyph(p, QString::fromUtf8("\u21C4"), kBlue, 28); }},
        // The music layer's commands.
        {9530, "import_midi", [](QPainter& p) { Page(p, QRectF(6, 3, 20, 26)); Notes(p, kBlue); }},
        {9499, "go_to_start",
         [](QPainter& p) {
             // The bar's right edge at 9 is also where the triangle's tip lies, so the two shapes
             // touch.
             Bar(p, QRectF(5, 6, 4, 20), kInk);
             Triangle(p, {9, 16}, {27, 6}, {27, 26}, kInk);
         }},
        {9501, "prior_cell", [](QPainter& p) { Triangle(p, {6, 16}, {24, 6}, {24, 26}, kInk); }},
        {9502, "next_cell", [](QPainter& p) { Triangle(p, {26, 16}, {8, 6}, {8, 26}, kInk); }},
        {9517, "snap_to_grid", [](QPainter& p) { Grid(p, kPaper); }},
        {9503, "time_location", [](QPainter& p) { Glyph(p, QString::fromUtf8("\u231A"), kInk, 28); }},
        {9518, "zoom_to_width", [](QPainter& p) { Glyph(p, QString::fromUtf8("\u2194"), kInk, 30); }},
        {9505, "zoom_to_height", [](QPainter& p) { Glyph(p, QString::fromUtf8("\u2195"), kInk, 30); }},
        {9482, "zoom_in",
         [](QPainter& p) {
             // The lens is centred on 13, 13, and so are both bars of the plus sign: each is 10
             // long and 3 thick, from 8 to 18 and from 11.5 to 14.5.
             Magnifier(p, {13, 13}, 9);
             Bar(p, QRectF(8, 11.5, 10, 3), kInk);
             Bar(p, QRectF(11.5, 8, 3, 10), kInk);
         }},
        {9483, "zoom_out",
         [](QPainter& p) {
             Magnifier(p, {13, 13}, 9);
             Bar(p, QRectF(8, 11.5, 10, 3), kInk);
         }},
        {5421, "less_grid_lines", [](QPainter& p) { GridLines(p, 2, kRed, false); }},
        {5422, "more_grid_lines", [](QPainter& p) { GridLines(p, 5, kGreen, true); }},
        {9577, "wrap_staves", [](QPainter& p) { Staff(p, kInk); }},
        {9578, "fixed_bars", [](QPainter& p) { Grid(p, kPaper); }},
        {9576, "auto_resolution", [](QPainter& p) { Glyph(p, "A", kInk, 26); }},
        {9486, "play", [](QPainter& p) { Triangle(p, {8, 5}, {8, 27}, {27, 16}, kGreen); }},
        {9487, "pause",
         [](QPainter& p) {
             Bar(p, QRectF(8, 6, 6, 20), kInk);
             Bar(p, QRectF(18, 6, 6, 20), kInk);
         }},
        {9488, "stop", [](QPainter& p) { Bar(p, QRectF(7, 7, 18, 18), kRed); }},
        {9504, "play_options",
         [](QPainter& p) {
             Triangle(p, {8, 5}, {8, 27}, {27, 16}, kGreen);
             Glyph(p, "*", kInk, 18, QRectF(16, 0, 16, 16));
         }},
        {9538, "metronome",
         [](QPainter& p) {
             Triangle(p, {9, 29}, {23, 29}, {16, 3}, kBrown);
             p.setPen(QPen(kInk, 2));
             p.drawLine(QPointF(16, 24), QPointF(23, 7));
         }},
        {9510, "play_bar", [](QPainter& p) { Triangle(p, {8, 5}, {8, 27}, {27, 16}, kBlue); }},
        {5427, "song_protection",
         [](QPainter& p) {
             p.setPen(QPen(kInk, 3));
             p.setBrush(Qt::NoBrush);
             // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three
             // o'clock, so 0 and 180 * 16 give the upper half of the oval. It ends at 11 on both
             // sides, where the two straight lines carry the shackle down to 15, just under the
             // top of the body that is drawn over it.
             p.drawArc(QRectF(9, 3, 14, 16), 0, 180 * 16);
             p.drawLine(QPointF(9, 11), QPointF(9, 15));
             p.drawLine(QPointF(23, 11), QPointF(23, 15));
             Bar(p, QRectF(6, 14, 20, 15), kYellow);
         }},
        {9689, "song_publisher", [](QPainter& p) { Page(p, QRectF(6, 3, 20, 26)); Glyph(p, "P", kBlue, 16); }},
        {9688, "track", [](QPainter& p) { Bar(p, QRectF(3, 8, 26, 16), kBlue); Notes(p, kPaper); }},
        {9526, "play_solo", [](QPainter& p) { Glyph(p, "S", kGreen, 26); }},
        // The metronome's own Play and Stop.
        {9568, "metronome_play", [](QPainter& p) { Triangle(p, {8, 5}, {8, 27}, {27, 16}, kGreen); }},
        {9569, "metronome_stop", [](QPainter& p) { Bar(p, QRectF(7, 7, 18, 18), kRed); }},
        // Calibrating a device: a loudspeaker and the sound it sends out.
        {9694, "calibrate_device",
         [](QPainter& p) {
             Bar(p, QRectF(3, 11, 6, 10), kInk);
             // The cone is a four-cornered shape made of two triangles, which share the edge from
             // 8, 11 to 16, 28.
             Triangle(p, {8, 11}, {8, 21}, {16, 28}, kInk);
             Triangle(p, {8, 11}, {16, 4}, {16, 28}, kInk);
             p.setPen(QPen(kGreen, 2));
             p.setBrush(Qt::NoBrush);
             // Both waves run from 60 degrees below three o'clock to 60 above it, so they bulge to
             // the right, away from the cone.
             p.drawArc(QRectF(12, 9, 10, 14), -60 * 16, 120 * 16);
             p.drawArc(QRectF(12, 4, 18, 24), -60 * 16, 120 * 16);
         }},
        // The chord and scale types page: a type switched on and off.
        {5423, "activate",
         [](QPainter& p) {
             p.setPen(QPen(kGreen, 5));
             p.drawLine(QPointF(5, 16), QPointF(13, 25));
             p.drawLine(QPointF(13, 25), QPointF(27, 6));
         }},
        {5419, "deactivate",
         [](QPainter& p) {
             p.setPen(QPen(kRed, 5));
             p.drawLine(QPointF(7, 7), QPointF(25, 25));
             p.drawLine(QPointF(25, 7), QPointF(7, 25));
         }},
        // What a tutorials print covers: the topic, its tutorial, every tutorial.
        {5388, "print_topic", [](QPainter& p) { Page(p, QRectF(7, 3, 18, 26)); }},
        {5386, "print_tutorial",
         [](QPainter& p) {
             Page(p, QRectF(2, 5, 14, 22));
             Page(p, QRectF(16, 5, 14, 22));
         }},
        {5387, "print_all_tutorials",
         [](QPainter& p) {
             // The pages are stacked from back to front, each 5 units further right and 3 lower,
             // so the last one is the page seen whole.
             Page(p, QRectF(2, 2, 18, 22));
             Page(p, QRectF(7, 5, 18, 22));
             Page(p, QRectF(12, 8, 18, 22));
         }},
        // Moving a track or a note in a list: arrows up and down.
        {5417, "move_up", [](QPainter& p) { Triangle(p, {4, 24}, {28, 24}, {16, 6}, kInk); }},
        {5413, "move_down", [](QPainter& p) { Triangle(p, {4, 8}, {28, 8}, {16, 26}, kInk); }},
        {5418, "note_up", [](QPainter& p) { Triangle(p, {8, 22}, {24, 22}, {16, 9}, kGreen); }},
        {5414, "note_down", [](QPainter& p) { Triangle(p, {8, 10}, {24, 10}, {16, 23}, kRed); }},
        {5415, "add_drums",
         [](QPainter& p) {
             Bar(p, QRectF(13, 5, 6, 22), kGreen);
             Bar(p, QRectF(5, 13, 22, 6), kGreen);
         }},
        {5416, "remove_drums", [](QPainter& p) { Bar(p, QRectF(5, 13, 22, 6), kRed); }},
        {9532, "import_options", [](QPainter& p) { Glyph(p, QString::fromUtf8("\u2699"), kInk, 28); }},
        {9573, "play_sources",
         [](QPainter& p) {
             Triangle(p, {3, 5}, {3, 27}, {19, 16}, kGreen);
             Glyph(p, QString::fromUtf8("\u266A"), kInk, 18, QRectF(16, 10, 16, 22));
         }},
        {9693, "autoselect",
         [](QPainter& p) {
             Glyph(p, "A", kInk, 24, QRectF(0, 0, 24, 28));
             p.setPen(QPen(kGreen, 3));
             p.drawLine(QPointF(17, 24), QPointF(22, 29));
             p.drawLine(QPointF(22, 29), QPointF(30, 17));
         }},
        // The three kinds of export: a MIDI file, a wave file and a compressed sound file.
        {9550, "export_midi", [](QPainter& p) { Page(p, QRectF(6, 3, 20, 26)); Notes(p, kInk); }},
        {9549, "export_wave",
         [](QPainter& p) {
             Page(p, QRectF(6, 3, 20, 26));
             QPainterPath wave(QPointF(8, 16));
             // The two halves meet at 16, 16 with their control points on one straight line, 3
             // across and 10 down on either side, so the wave passes through the middle without a
             // kink.
             wave.cubicTo(QPointF(11, 6), QPointF(13, 6), QPointF(16, 16));
             wave.cubicTo(QPointF(19, 26), QPointF(21, 26), QPointF(24, 16));
             p.setPen(QPen(kGreen, 2));
             p.setBrush(Qt::NoBrush);
             p.drawPath(wave);
         }},
        {9582, "export_mp3",
         [](QPainter& p) {
             Page(p, QRectF(6, 3, 20, 26));
             Glyph(p, "3", kRed, 18);
         }},
        // Plays the tracks ticked in the list: the play triangle with a tick.
        {9527, "play_selected",
         [](QPainter& p) {
             Triangle(p, {4, 5}, {4, 27}, {23, 16}, kGreen);
             p.setPen(QPen(kInk, 3));
             p.drawLine(QPointF(17, 24), QPointF(22, 29));
             p.drawLine(QPointF(22, 29), QPointF(30, 17));
         }},
        {9509, "play_bar_solo", [](QPainter& p) { Glyph(p, "S", kBlue, 26); }},
        {9522, "edit_segment", [](QPainter& p) { Glyph(p, QString::fromUtf8("\u270E"), kInk, 28); }},
        {9500, "record_segment",
         [](QPainter& p) {
             p.setPen(Qt::NoPen);
             p.setBrush(kRed);
             p.drawEllipse(QRectF(6, 6, 20, 20));
         }},
        // The segment record dialog's buttons.
        {9540, "record_loop",
         [](QPainter& p) {
             p.setPen(QPen(kGreen, 3));
             p.setBrush(Qt::NoBrush);
             // The arc starts at 100 degrees and runs 300 counter-clockwise, to 40, which leaves a
             // gap of 60 degrees at the top. The triangle sits on the starting end, just left of
             // the top, and points right into the gap, so the loop reads as turning clockwise.
             p.drawArc(QRectF(3, 3, 26, 26), 100 * 16, 300 * 16);
             Triangle(p, {12, 0}, {19, 4}, {12, 9}, kGreen);
             p.setPen(Qt::NoPen);
             p.setBrush(kRed);
             p.drawEllipse(QRectF(10, 10, 12, 12));
         }},
        {5403, "record_options",
         [](QPainter& p) {
             p.setPen(Qt::NoPen);
             p.setBrush(kRed);
             p.drawEllipse(QRectF(4, 8, 20, 20));
             Glyph(p, "*", kInk, 18, QRectF(16, 0, 16, 16));
         }},
        {5420, "clear_capture",
         [](QPainter& p) {
             CaptureBars(p);
             p.setPen(QPen(kRed, 3.5, Qt::SolidLine, Qt::RoundCap));
             p.drawLine(QPointF(14, 14), QPointF(28, 28));
             p.drawLine(QPointF(28, 14), QPointF(14, 28));
         }},
        {5412, "store_capture",
         [](QPainter& p) {
             CaptureBars(p);
             p.setPen(QPen(kGreen, 3.5, Qt::SolidLine, Qt::RoundCap));
             p.drawLine(QPointF(13, 21), QPointF(19, 27));
             p.drawLine(QPointF(19, 27), QPointF(29, 13));
         }},
        {9539, "keep_original_events",
         [](QPainter& p) {
             Bar(p, QRectF(3, 5, 12, 5), kGrey);
             // The three bars step down to the right, and the frame drawn after them stays just
             // inside the grid: with its pen it reaches from 0.75 to 31.25 across.
             Bar(p, QRectF(10, 13, 14, 5), kGrey);
             Bar(p, QRectF(17, 21, 12, 5), kGrey);
             p.setPen(QPen(kInk, 1.5));
             p.setBrush(Qt::NoBrush);
             p.drawRect(QRectF(1.5, 2.5, 29, 27));
         }},
        {9551, "reset_tempo",
         [](QPainter& p) {
             Triangle(p, {5, 29}, {19, 29}, {12, 3}, kBrown);
             p.setPen(QPen(kInk, 2));
             p.drawLine(QPointF(12, 25), QPointF(12, 7));
             Glyph(p, QString::fromUtf8("\u21BA"), kGreen, 18, QRectF(16, 0, 16, 18));
         }},
        {9508, "select_all", [](QPainter& p) { Grid(p, kBlue); }},
        {9507, "properties",
         [](QPainter& p) {
             Page(p, QRectF(6, 3, 20, 26));
             Bar(p, QRectF(10, 11, 12, 2), kBlue);
             Bar(p, QRectF(10, 16, 12, 2), kBlue);
             Bar(p, QRectF(10, 21, 12, 2), kBlue);
         }},
        {9695, "play_event", [](QPainter& p) { Glyph(p, QString::fromUtf8("\u266A"), kGreen, 28); }},
        {9687, "selection_tool",
         [](QPainter& p) {
             QPainterPath path;
             path.moveTo(8, 3);
             path.lineTo(8, 26);
             path.lineTo(14, 20);
             path.lineTo(19, 29);
             path.lineTo(22, 27);
             path.lineTo(17, 18);
             path.lineTo(25, 18);
             path.closeSubpath();
             p.setPen(QPen(kInk, 1.5));
             p.setBrush(kPaper);
             p.drawPath(path);
         }},
        {9560, "back", [](QPainter& p) { Arrow(p, true, kBlue); }},
        {9561, "forward", [](QPainter& p) { Arrow(p, false, kBlue); }},
        {9562, "refresh", [](QPainter& p) { Glyph(p, QString::fromUtf8("\u21BB"), kGreen, 28); }},
        {9531, "search", [](QPainter& p) { Magnifier(p, {13, 13}, 8); }},
        {9570, "upload_song", [](QPainter& p) { Glyph(p, QString::fromUtf8("\u21E7"), kGreen, 30); }},
        {9563, "home", [](QPainter& p) {
             Triangle(p, {3, 16}, {16, 4}, {29, 16}, kRed);
             Bar(p, QRectF(7, 16, 18, 13), kBrown);
         }},
        {9583, "songs", [](QPainter& p) { Notes(p, kInk); }},
        {9564, "forums", [](QPainter& p) { Glyph(p, QString::fromUtf8("\u2709"), kInk, 28); }},
        {9559, "logout", [](QPainter& p) { Glyph(p, QString::fromUtf8("\u2716"), kRed, 24); }},
        {9712, "metronome_bar",
         [](QPainter& p) {
             Triangle(p, {9, 29}, {23, 29}, {16, 3}, kGrey);
             p.setPen(QPen(kInk, 2));
             // The hand leans to 9 where the plain metronome's leans to 23, a mirror image about
             // the middle at 16.
             p.drawLine(QPointF(16, 24), QPointF(9, 7));
         }},
        {9579, "staff", [](QPainter& p) { Staff(p, kBlue); }},
        {9572, "network", [](QPainter& p) { Glyph(p, QString::fromUtf8("\u21C5"), kBlue, 28); }},
        // The kinds of new song on the song sheet's Type page.
        {9544, "standard_song",
         [](QPainter& p) {
             Page(p, QRectF(5, 2, 22, 28));
             Glyph(p, QString::fromUtf8("\u266B"), kInk, 18, QRectF(5, 6, 22, 24));
         }},
        {9543, "autostyle_song",
         [](QPainter& p) {
             Page(p, QRectF(5, 2, 22, 28));
             Glyph(p, QString::fromUtf8("\u266B"), kBlue, 18, QRectF(5, 6, 22, 24));
             // Drawn after the page, so that the green triangle lies over the page's cut corner
             // and stands out beyond its right edge at 27.
             Triangle(p, {21, 1}, {31, 6}, {21, 11}, kGreen);
         }},
        {9545, "new_style",
         [](QPainter& p) {
             Page(p, QRectF(5, 2, 22, 28));
             Glyph(p, QString::fromUtf8("\u2605"), kYellow, 18, QRectF(5, 6, 22, 24));
         }},
        // The pattern bar's buttons.
        {9525, "set_root_name",
         [](QPainter& p) {
             Glyph(p, "C", kInk, 24, QRectF(0, 5, 20, 27));
             Sharp(p, QRectF(18, 2, 12, 16), kBlue);
         }},
        {9523, "set_bass_pitch",
         [](QPainter& p) {
             ChordHeads(p, kGrey, kRed);
             p.setPen(QPen(kRed, 3));
             // The arrow runs at 25.5, the middle height of the lowest head, so that it points
             // away from the bass note.
             p.drawLine(QPointF(17, 25.5), QPointF(25, 25.5));
             Triangle(p, {31, 25.5}, {24, 19.5}, {24, 31.5}, kRed);
         }},
        {9524, "set_inversion",
         [](QPainter& p) {
             ChordHeads(p, kInk, kInk);
             p.setPen(QPen(kGreen, 3));
             p.setBrush(Qt::NoBrush);
             // The arc starts at the bottom of its oval and runs counter-clockwise up the right
             // side, stopping 10 degrees short of the top. There it meets the base of the
             // arrowhead at 24, which points left, back to the chord.
             p.drawArc(QRectF(16, 6, 12, 20), -90 * 16, 170 * 16);
             Triangle(p, {16, 6}, {24, 0}, {24, 12}, kGreen);
         }},
        {9533, "custom_inversion",
         [](QPainter& p) {
             ChordHeads(p, kBlue, kBlue);
             p.setPen(QPen(kGreen, 3.5));
             p.drawLine(QPointF(17, 17), QPointF(22, 24));
             p.drawLine(QPointF(22, 24), QPointF(30, 8));
         }},
        {9515, "repeat", [](QPainter& p) { Glyph(p, "%", kInk, 26); }},
        {9516, "autostyle",
         [](QPainter& p) {
             Glyph(p, "A", kBlue, 24, QRectF(0, 4, 26, 28));
             Glyph(p, QString::fromUtf8("\u2605"), kYellow, 16, QRectF(18, 0, 14, 16));
         }},
        // The printed reports.
        {9574, "staff_sheet",
         [](QPainter& p) {
             Page(p, QRectF(5, 2, 22, 28));
             for (int y : {9, 12, 15, 18, 21}) Bar(p, QRectF(8, y, 16, 1), kInk);
             p.setPen(Qt::NoPen);
             p.setBrush(kBlue);
             p.drawEllipse(QRectF(11, 14.5, 7, 5));
             Bar(p, QRectF(16.5, 6, 1.5, 11), kBlue);
         }},
        {9547, "lyric_sheet",
         [](QPainter& p) {
             Page(p, QRectF(5, 2, 22, 28));
             for (int y : {8, 12, 16}) Bar(p, QRectF(9, y, 14, 2), kGrey);
             Glyph(p, "a", kBlue, 13, QRectF(9, 18, 14, 10));
         }},
        {9715, "chord_sheet",
         [](QPainter& p) {
             Page(p, QRectF(5, 2, 22, 28));
             Glyph(p, "C", kBlue, 15, QRectF(6, 6, 13, 18));
             Glyph(p, "7", kBlue, 10, QRectF(18, 13, 7, 14));
         }},
        // The welcome box's way in from the network: a song coming down.
        {9714, "download_song",
         [](QPainter& p) {
             Page(p, QRectF(5, 2, 22, 28));
             Glyph(p, QString::fromUtf8("\u266B"), kInk, 14, QRectF(5, 3, 16, 14));
             Bar(p, QRectF(19, 12, 6, 10), kGreen);
             // The triangle's base at 21 lies one unit above the end of the shaft at 22, so the
             // two join, and both are centred on 22 across.
             Triangle(p, {14, 21}, {30, 21}, {22, 30}, kGreen);
         }},
        {5406, "tutorials",
         [](QPainter& p) {
             Page(p, QRectF(5, 2, 22, 28));
             Glyph(p, "?", kBlue, 20, QRectF(5, 4, 22, 26));
         }},
        {9565, "network_page",
         [](QPainter& p) {
             Page(p, QRectF(5, 2, 22, 28));
             Glyph(p, QString::fromUtf8("\u21C5"), kBlue, 20, QRectF(5, 4, 22, 26));
         }},
        // The segment editor's creation tools.
        {9497, "note_tool", NoteTool(Sound::Plain)},
        {9554, "dynamic_note_tool", NoteTool(Sound::Dynamic)},
        {9555, "slide_note_tool", NoteTool(Sound::Slide)},
        {9556, "vibrato_note_tool", NoteTool(Sound::Vibrato)},
        {9566, "bend_note_tool", NoteTool(Sound::Bend)},
        {9498, "note_roll_tool", NoteTool(Sound::Roll)},
        {9685, "sustain_note_tool", NoteTool(Sound::Sustain)},
        {9490, "chord_tool", ChordTool(Sound::Plain)},
        {9489, "strum_chord_tool", ChordTool(Sound::Strum)},
        {9584, "human_chord_tool", ChordTool(Sound::Human)},
        {9557, "slide_chord_tool", ChordTool(Sound::Slide)},
        {9558, "vibrato_chord_tool", ChordTool(Sound::Vibrato)},
        {9567, "bend_chord_tool", ChordTool(Sound::Bend)},
        {9686, "sustain_chord_tool", ChordTool(Sound::Sustain)},
        {9491, "drum_beat_tool", [](QPainter& p) { Drum(p); }},
        {9492, "drum_roll_tool",
         [](QPainter& p) {
             Drum(p);
             // Two sticks: beats in quick alternation.
             p.setPen(QPen(kBrown, 3, Qt::SolidLine, Qt::RoundCap));
             // The mirror image of Drum's own stick about 13, the middle of the drum. Its outer
             // end lies at -2, left of the grid, so the image's edge cuts it off.
             p.drawLine(QPointF(12, 15), QPointF(-2, 3));
         }},
        // The type editor's degree marks, in black so that they take the grid's text colour.
        {9476, "required_degree",
         [](QPainter& p) {
             p.setPen(Qt::NoPen);
             p.setBrush(Qt::black);
             p.drawEllipse(QRectF(6, 6, 20, 20));
         }},
        {9477, "present_degree",
         [](QPainter& p) {
             p.setPen(QPen(Qt::black, 4));
             p.setBrush(Qt::NoBrush);
             // The pen is 4 wide on a circle from 8 to 24, so the ring's outer edge runs from 6 to
             // 26, the same size as the filled disc of the required degree.
             p.drawEllipse(QRectF(8, 8, 16, 16));
         }},
        {9548, "text_tool",
         [](QPainter& p) {
             Glyph(p, "A", kBlue, 24, QRectF(0, 0, 32, 26));
             Bar(p, QRectF(4, 27, 24, 3), kInk);
         }},
    };
    return icons;
}

// Draws each size afresh from the shapes instead of shrinking one large picture, so edges are not
// blended by resampling. The scale is 0.5 for 16 pixels, 0.75 for 24 and 1 for 32. The painter's
// shape smoothing is off by default, and Glyph turns it off for text.
QImage Draw(const Icon& icon, int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    // A new QImage starts with undefined pixels, so the background has to be cleared before
    // drawing.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(size / 32.0, size / 32.0);
    icon.art(painter);
    // Painting has to be finished before the loop below reads and rewrites the pixels.
    painter.end();
    // Pixels are either opaque or transparent: the icon's mask has one bit.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            QRgb pixel = image.pixel(x, y);
            // Half opacity is the border: 0x80C01818 becomes 0xFFC01818, while 0x7FC01818 becomes
            // 0, which clears the colour along with the alpha.
            image.setPixel(x, y, qAlpha(pixel) >= 128 ? (pixel | 0xFF000000u) : 0u);
        }
    return image;
}

// The nearest of the 16 standard colours, for the 4-bit image.
QImage SixteenColours(const QImage& source) {
    static const QRgb palette[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                     0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                     0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    // The copy shares its pixels with the source until the first setPixel, so the source stays
    // unchanged. The result keeps the 32-bit format; only its colours are narrowed.
    QImage image = source;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            QRgb pixel = image.pixel(x, y);
            // A transparent pixel is stored as 0, which would match black exactly and then be made
            // opaque, turning the background black.
            if (qAlpha(pixel) == 0) continue;
            int best = 0;
            // A negative distance means that nothing has been compared yet, so the first palette
            // entry is always taken.
            long bestDistance = -1;
            for (int i = 0; i < 16; ++i) {
                long dr = qRed(pixel) - qRed(palette[i]);
                long dg = qGreen(pixel) - qGreen(palette[i]);
                long db = qBlue(pixel) - qBlue(palette[i]);
                // The squared distance is enough to rank the colours, so no root is needed. For
                // kRed, 0x800000 gives 64² + 24² + 24² = 5248 and 0xFF0000 gives 63² + 24² + 24² =
                // 5121, so the bright red wins. On a tie the earlier entry stays.
                long distance = dr * dr + dg * dg + db * db;
                if (bestDistance < 0 || distance < bestDistance) {
                    bestDistance = distance;
                    best = i;
                }
            }
            // The palette entries hold no alpha, so it is added here; without it the pixel would
            // be fully transparent.
            image.setPixel(x, y, palette[best] | 0xFF000000u);
        }
    return image;
}

// Appends the low byte first, the order icon files use, whatever the machine's own order: 0x0120
// is written as 20 01. Bits above the lowest 16 are dropped.
void Put16(QByteArray& bytes, int value) {
    bytes.append(char(value & 0xFF));
    bytes.append(char((value >> 8) & 0xFF));
}

// Writes the low word before the high one, so that all four bytes run from lowest to highest: 70
// is written as 46 00 00 00.
void Put32(QByteArray& bytes, int value) {
    Put16(bytes, value & 0xFFFF);
    Put16(bytes, (value >> 16) & 0xFFFF);
}

// Returns the whole file in memory: a header of 6 bytes, a directory entry of 16 bytes per image,
// then the PNG data in the same order as the entries.
QByteArray IconFile(const Icon& icon) {
    struct Entry {
        int size;
        int depth;
        QByteArray png;
    };
    std::vector<Entry> entries;
    // The first pair is spelled out to give the list its type; the others then need only braces.
    // The number of pairs sets the image count and the directory size below, so a size can be
    // added here alone.
    for (auto [size, depth] : {std::pair{16, 4}, {16, 32}, {24, 32}, {32, 32}}) {
        QImage image = Draw(icon, size);
        if (depth == 4) image = SixteenColours(image);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // The format must be named, because a buffer has no file name whose ending could tell it.
        image.save(&buffer, "PNG");
        entries.push_back({size, depth, png});
    }
    QByteArray file;
    Put16(file, 0);
    // Type 1 marks an icon; the zero before it is a reserved word, and the number of images
    // follows.
    Put16(file, 1);
    Put16(file, int(entries.size()));
    // Offsets count from the start of the file. With four images the first one begins at 6 + 16 *
    // 4 = 70, and each later one begins where the one before it ends.
    int offset = 6 + 16 * int(entries.size());
    for (const Entry& entry : entries) {
        // Width and height have one byte each, and the format reads 0 as 256, so sizes up to 255
        // can be written as they are.
        file.append(char(entry.size));
        file.append(char(entry.size));
        // The number of colours is given for the 4-bit image; 0 means that there is no such limit.
        // The next byte is reserved.
        file.append(char(entry.depth == 4 ? 16 : 0));
        file.append(char(0));
        // One colour plane, followed by the bits per pixel, by which a reader can tell the two
        // 16-pixel images apart.
        Put16(file, 1);
        Put16(file, entry.depth);
        Put32(file, int(entry.png.size()));
        Put32(file, offset);
        offset += int(entry.png.size());
    }
    // This must follow the order of the loop above, since the offsets were added up in that order.
    for (const Entry& entry : entries) file.append(entry.png);
    return file;
}

}  // namespace

// Returns 2 for wrong arguments and 1 when the folder or a file cannot be written. It stops at the
// first failure, and the icons written before it stay in the folder.
int main(int argc, char** argv) {
    // Fonts and text drawing need this object, so it comes before any icon is drawn. It also
    // removes the options Qt itself understands from argc and argv, which is why the count is
    // checked after it.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kes_iconart <icon folder>\n");
        return 2;
    }
    QDir folder(QString::fromLocal8Bit(argv[1]));
    // Creates missing parent folders too, and succeeds when the folder is already there.
    if (!folder.mkpath(".")) return 1;
    for (const Icon& icon : Icons()) {
        QFile file(folder.filePath(QString("%1_%2.ico").arg(icon.id).arg(icon.name)));
        // Opening for writing alone empties an existing file, so a second run replaces the icons.
        // The icon is built only once its file is open, and write returns -1 on an error.
        if (!file.open(QIODevice::WriteOnly) || file.write(IconFile(icon)) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
    }
    return 0;
}
