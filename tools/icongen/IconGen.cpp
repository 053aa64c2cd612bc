// Draws the program's own icons and writes them into a folder: one icon file per icon id
// (PNG images of several sizes in an icon container, named "<id>_<name>.ico", the form the
// resource compiler reads), and the application icon as PNG files for the desktop.
//
// Usage: kes_icongen <icons folder> <desktop icons folder>
//
// Every picture is drawn on a 16 x 16 grid and scaled; small sizes are drawn without
// anti-aliasing so that each pixel is either opaque or clear, as icon masks are.
#include <QByteArray>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Shared palette; darker edges are derived from it with darker(), where 140 divides the colour's
// brightness by 1.4.
const QColor kInk(0x30, 0x30, 0x38);
const QColor kPaper(0xFC, 0xFC, 0xF8);
const QColor kYellow(0xE8, 0xBE, 0x48);
const QColor kBlue(0x2E, 0x64, 0xB8);
const QColor kRed(0xC8, 0x30, 0x30);
const QColor kGreen(0x2E, 0x9A, 0x3C);
const QColor kGrey(0x9A, 0x9A, 0xA4);
const QColor kWood(0xB0, 0x70, 0x38);

using Draw = std::function<void(QPainter&)>;

// Sets only the pen, so the painter keeps its last brush and callers must set or clear that
// themselves. The width is in grid units and scales with the picture. Flat caps end a line exactly
// at its end point, and mitred joins keep polygon corners sharp.
void Pen(QPainter& p, const QColor& c, double width = 1.0) {
    QPen pen(c, width);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
}

// The outline is centred on the edge of r, so a box covers half a unit more on each side: a width
// of 13 spans 14 units, or 14 pixels at size 16.
void Box(QPainter& p, const QRectF& r, const QColor& fill, const QColor& edge = kInk) {
    Pen(p, edge);
    p.setBrush(fill);
    p.drawRect(r);
}

// The outline closes itself, so the first point need not be repeated. As with Box, the pen and
// brush stay set afterwards.
void Poly(QPainter& p, std::initializer_list<QPointF> points, const QColor& fill, const QColor& edge = kInk) {
    Pen(p, edge);
    p.setBrush(fill);
    p.drawPolygon(QPolygonF(QList<QPointF>(points)));
}

// A sheet of paper with a turned corner, its top-left at (x, y).
void Page(QPainter& p, double x, double y, double w = 10, double h = 13) {
    // The outline cuts off the top right corner, and the two lines below draw the fold over that
    // cut. With x = 2, y = 1 and w = 10 the cut runs from (9, 1) to (12, 4). The width and height
    // must exceed 3.
    Poly(p, {{x, y}, {x + w - 3, y}, {x + w, y + 3}, {x + w, y + h}, {x, y + h}}, kPaper);
    Pen(p, kInk);
    p.drawLine(QPointF(x + w - 3, y), QPointF(x + w - 3, y + 3));
    p.drawLine(QPointF(x + w - 3, y + 3), QPointF(x + w, y + 3));
}

// Lines are one unit thick and two apart, leaving a one-unit gap between them. Four lines starting
// at y = 5 lie at 5, 7, 9 and 11.
void Lines(QPainter& p, double x, double y, int count, double length) {
    Pen(p, kGrey);
    for (int i = 0; i < count; ++i)
        p.drawLine(QPointF(x, y + 2 * i), QPointF(x + length, y + 2 * i));
}

// Outline and fill share one colour, so the head looks solid and is about 4 x 3 units with its
// outline.
void NoteHead(QPainter& p, double x, double y, const QColor& c = kInk) {
    Pen(p, c);
    p.setBrush(c);
    p.drawEllipse(QRectF(x, y, 3, 2));
}

// (x, y) is the left of the head and the top of the stem. The stem rises from the middle of the
// head's right side, seven units high, and the flag falls from its top.
void Note(QPainter& p, double x, double y) {
    NoteHead(p, x, y + 6);
    Pen(p, kInk);
    p.drawLine(QPointF(x + 3, y + 7), QPointF(x + 3, y));
    p.drawLine(QPointF(x + 3, y), QPointF(x + 5, y + 2));
}

// (x, y) is the middle of the blunt end. The sign d mirrors the shape, so one list of points
// serves both directions: from x = 1 with length 13 the tip is at 14 and the head begins at 11;
// leftward from 14 they are at 1 and 4. The length must exceed 3, the length of the head.
void Arrow(QPainter& p, double x, double y, double length, bool right, const QColor& c) {
    const double d = right ? 1 : -1;
    const double tip = x + d * length;
    Poly(p, {{x, y - 1}, {tip - d * 3, y - 1}, {tip - d * 3, y - 3}, {tip, y}, {tip - d * 3, y + 3}, {tip - d * 3, y + 1},
             {x, y + 1}},
         c, c.darker(140));
}

// Arrow turned onto the y axis. Since y grows downward, up is the negative direction: from y = 14
// with length 13 the tip is at 1.
void VerticalArrow(QPainter& p, double x, double y, double length, bool up, const QColor& c) {
    const double d = up ? -1 : 1;
    const double tip = y + d * length;
    Poly(p, {{x - 1, y}, {x - 1, tip - d * 3}, {x - 3, tip - d * 3}, {x, tip}, {x + 3, tip - d * 3}, {x + 1, tip - d * 3},
             {x + 1, y}},
         c, c.darker(140));
}

void Plus(QPainter& p, double x, double y, const QColor& c) {
    Box(p, QRectF(x + 2, y, 2, 6), c, c.darker(140));
    Box(p, QRectF(x, y + 2, 6, 2), c, c.darker(140));
    // The bar drawn last leaves its dark outline across the upright one. This square, with its
    // pen, covers exactly the 2 x 2 units where the bars cross, so the sign reads as one shape.
    Pen(p, c);
    p.setBrush(c);
    p.drawRect(QRectF(x + 2.5, y + 2.5, 1, 1));
}

// Uses the same place and size as the level bar of Plus, so both signs line up when given the same
// x and y.
void Minus(QPainter& p, double x, double y, const QColor& c) { Box(p, QRectF(x, y + 2, 6, 2), c, c.darker(140)); }

void Magnifier(QPainter& p, double x, double y) {
    // The handle goes first, because its inner end lies under the rim of the lens drawn next.
    Pen(p, kInk, 2);
    p.drawLine(QPointF(x + 6, y + 6), QPointF(x + 9, y + 9));
    Pen(p, kInk);
    p.setBrush(QColor(0xC8, 0xE0, 0xF8));
    p.drawEllipse(QRectF(x, y, 7, 7));
}

void Speaker(QPainter& p, double x, double y) {
    Poly(p, {{x, y + 4}, {x + 3, y + 4}, {x + 7, y}, {x + 7, y + 12}, {x + 3, y + 8}, {x, y + 8}}, kGrey);
}

// The lines are 3 units apart, the same step as the heads in Chord, so a chord can be lined up
// with them.
void Staff(QPainter& p, double top) {
    Pen(p, kGrey);
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(0, top + 3 * i), QPointF(15, top + 3 * i));
}

// Three note heads stacked as a chord, bottom-left at (x, y).
void Chord(QPainter& p, double x, double y, const QColor& c = kInk) {
    // y is the top of the lowest head and the others go upward: y = 10 gives heads at 10, 7 and 4.
    for (int i = 0; i < 3; ++i)
        NoteHead(p, x, y - 3 * i, c);
}

// Note heads rising step by step as a scale.
void Scale(QPainter& p, double x, double y) {
    for (int i = 0; i < 4; ++i)
        NoteHead(p, x + 3 * i, y - 2 * i, kBlue);
}

// Leaves most of the top right corner free for the Plus or Minus that the callers draw over it
// afterwards.
void BarLines(QPainter& p) {
    Box(p, QRectF(0, 4, 11, 8), kPaper);
    Pen(p, kInk);
    p.drawLine(QPointF(4, 4), QPointF(4, 12));
    p.drawLine(QPointF(8, 4), QPointF(8, 12));
}

// The id and name make up the file name. The name is only a pointer, so it must outlive the list,
// as string literals do. The draw function expects the grid that Render sets up.
struct IconSpec {
    int id;
    const char* name;
    Draw draw;
};

// Builds the list anew on each call. A picture may leave any pen, brush or transform behind, since
// Render gives each drawing a painter of its own. Within a picture, later shapes cover earlier
// ones, so the order of calls matters.
std::vector<IconSpec> Icons() {
    std::vector<IconSpec> icons;
    auto add = [&](int id, const char* name, Draw draw) { icons.push_back({id, name, std::move(draw)}); };
    // Kept in a variable because two ids use the same picture, and each gets its own file.
    const Draw newSong = [](QPainter& p) {
        Page(p, 2, 1);
        Note(p, 4, 4);
        // The ten points alternate between the star's outer tips and inner corners, mirrored about
        // x = 12.
        Poly(p, {{12, 0}, {13, 3}, {16, 3}, {13.5, 5}, {14.5, 8}, {12, 6}, {9.5, 8}, {10.5, 5}, {8, 3}, {11, 3}}, kYellow,
             kYellow.darker(150));
    };
    add(5393, "new_song", newSong);
    add(9478, "new_song", newSong);
    add(5394, "open_song", [](QPainter& p) {
        Poly(p, {{0, 3}, {5, 3}, {6, 4}, {13, 4}, {13, 14}, {0, 14}}, kYellow.darker(115));
        // The front of the folder is drawn second so that it covers the lower part of the back.
        Poly(p, {{2, 7}, {15, 7}, {13, 14}, {0, 14}}, kYellow);
    });
    add(5395, "save_song", [](QPainter& p) {
        Box(p, QRectF(1, 1, 13, 13), kBlue);
        Box(p, QRectF(4, 1, 7, 5), kPaper);
        Box(p, QRectF(3, 9, 9, 5), kGrey);
        Box(p, QRectF(8, 2, 2, 3), kInk);
    });
    add(5396, "print", [](QPainter& p) {
        Page(p, 4, 0, 8, 6);
        Box(p, QRectF(0, 6, 15, 6), kGrey);
        Box(p, QRectF(3, 10, 9, 5), kPaper);
        Pen(p, kGreen);
        p.drawPoint(QPointF(12.5, 7.5));
    });
    add(5389, "print_preview", [](QPainter& p) {
        Page(p, 0, 0);
        Lines(p, 2, 5, 4, 5);
        Magnifier(p, 6, 6);
    });
    add(5397, "cut", [](QPainter& p) {
        Pen(p, kInk);
        // The handles must stay open rings, and Pen does not clear the brush.
        p.setBrush(Qt::NoBrush);
        p.drawLine(QPointF(4, 0), QPointF(10, 10));
        p.drawLine(QPointF(11, 0), QPointF(5, 10));
        Pen(p, kRed, 2);
        p.drawEllipse(QRectF(1, 10, 4, 4));
        p.drawEllipse(QRectF(10, 10, 4, 4));
    });
    add(5398, "copy", [](QPainter& p) {
        Page(p, 0, 0, 9, 11);
        Page(p, 6, 4, 9, 11);
        Lines(p, 8, 9, 3, 5);
    });
    add(5399, "paste", [](QPainter& p) {
        Box(p, QRectF(1, 2, 11, 13), kWood);
        Box(p, QRectF(4, 0, 5, 4), kGrey);
        Page(p, 6, 6, 9, 9);
    });
    const auto turn = [](QPainter& p, bool undo) {
        if (!undo) {
            // Mirrors the undo picture: x becomes 16 - x, so the arrow's tip moves from 1 to 15.
            // The translation must come before the scaling; the other way round the picture would
            // land left of the image.
            p.translate(16, 0);
            p.scale(-1, 1);
        }
        QPainterPath path;
        path.moveTo(13, 13);
        path.cubicTo(15, 6, 9, 2, 4, 6);
        Pen(p, kBlue, 2);
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        // Drawn after the curve, whose end at (4, 6) lies inside this head and is hidden by it.
        Poly(p, {{1, 4}, {7, 3}, {5, 9}}, kBlue, kBlue.darker(140));
    };
    add(5400, "undo", [turn](QPainter& p) { turn(p, true); });
    add(5401, "redo", [turn](QPainter& p) { turn(p, false); });
    add(5410, "prior_topic", [](QPainter& p) { Arrow(p, 14, 8, 13, false, kGreen); });
    add(5411, "next_topic", [](QPainter& p) { Arrow(p, 1, 8, 13, true, kGreen); });
    // Both pictures share the level stroke; the upright one added for expand turns the minus in
    // the box into a plus.
    const auto tree = [](QPainter& p, bool expand) {
        Box(p, QRectF(1, 1, 8, 8), kPaper);
        Pen(p, kInk);
        p.drawLine(QPointF(3, 5), QPointF(7, 5));
        if (expand)
            p.drawLine(QPointF(5, 3), QPointF(5, 7));
        Pen(p, kGrey);
        p.drawLine(QPointF(5, 9), QPointF(5, 14));
        p.drawLine(QPointF(5, 14), QPointF(9, 14));
        p.drawLine(QPointF(5, 11), QPointF(9, 11));
        Box(p, QRectF(10, 10, 5, 2), kBlue);
        Box(p, QRectF(10, 13, 5, 2), kBlue);
    };
    add(5383, "collapse_all", [tree](QPainter& p) { tree(p, false); });
    add(5384, "expand_all", [tree](QPainter& p) { tree(p, true); });
    add(5424, "search_topics", [](QPainter& p) {
        Page(p, 0, 0, 9, 12);
        Magnifier(p, 5, 5);
    });
    add(5390, "cancel_sound", [](QPainter& p) {
        Speaker(p, 0, 2);
        Pen(p, kRed, 2);
        p.drawLine(QPointF(9, 5), QPointF(15, 11));
        p.drawLine(QPointF(15, 5), QPointF(9, 11));
    });
    add(5408, "check_sound", [](QPainter& p) {
        Speaker(p, 0, 2);
        Pen(p, kBlue);
        p.setBrush(Qt::NoBrush);
        // Angles count in sixteenths of a degree from the three o'clock position, so each arc runs
        // from -50 to +50 degrees and bulges to the right, away from the speaker.
        p.drawArc(QRectF(4, 4, 8, 8), -50 * 16, 100 * 16);
        p.drawArc(QRectF(3, 1, 12, 14), -50 * 16, 100 * 16);
    });
    // The tutorials' contents: a topic is a page, a tutorial a book, closed or open.
    add(5377, "topic_page", [](QPainter& p) {
        Page(p, 2, 1, 12, 14);
        Lines(p, 4, 6, 4, 7);
    });
    add(5376, "book_closed", [](QPainter& p) {
        Poly(p, {{3, 1}, {14, 1}, {14, 13}, {3, 13}}, kBlue, kBlue.darker(160));
        Box(p, QRectF(3, 13, 11, 2), kPaper);
        Pen(p, kBlue.darker(160));
        // The spine goes over both the cover and the page edges below it, so it must follow them.
        p.drawLine(QPointF(3, 1), QPointF(3, 15));
        Box(p, QRectF(6, 4, 6, 3), kYellow, kYellow.darker(150));
    });
    add(5378, "book_open", [](QPainter& p) {
        Poly(p, {{0, 3}, {7, 4}, {7, 15}, {0, 14}}, kPaper);
        Poly(p, {{15, 3}, {8, 4}, {8, 15}, {15, 14}}, kPaper);
        Lines(p, 2, 7, 3, 3);
        Lines(p, 10, 7, 3, 3);
        Pen(p, kBlue.darker(160), 2);
        // The two halves mirror each other about x = 7.5; this two-unit line covers the gap
        // between them.
        p.drawLine(QPointF(7.5, 4), QPointF(7.5, 15));
    });
    add(5402, "bookmark_topic", [](QPainter& p) {
        Page(p, 1, 1, 12, 14);
        Poly(p, {{7, 0}, {11, 0}, {11, 9}, {9, 7}, {7, 9}}, kRed, kRed.darker(140));
    });
    add(5385, "play", [](QPainter& p) { Poly(p, {{4, 2}, {13, 8}, {4, 14}}, kGreen, kGreen.darker(150)); });
    add(5391, "setup", [](QPainter& p) {
        Pen(p, kInk);
        for (int i = 0; i < 3; ++i) {
            const double x = 3 + 5 * i;
            p.drawLine(QPointF(x, 1), QPointF(x, 15));
            // The knobs sit at heights 3, 9 and 7 on sliders at x = 3, 8 and 13, so that no two
            // are level.
            Box(p, QRectF(x - 2, i == 1 ? 9 : 3 + 2 * i, 4, 3), kBlue);
        }
    });
    add(5425, "web", [](QPainter& p) {
        Pen(p, kBlue.darker(130));
        p.setBrush(QColor(0x80, 0xB8, 0xF0));
        p.drawEllipse(QRectF(1, 1, 14, 14));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(5, 1, 6, 14));
        p.drawLine(QPointF(1, 8), QPointF(15, 8));
        p.drawLine(QPointF(8, 1), QPointF(8, 15));
    });
    add(9571, "song_setup", [](QPainter& p) {
        Page(p, 0, 0, 10, 14);
        Note(p, 2, 3);
        Pen(p, kInk);
        p.drawLine(QPointF(13, 2), QPointF(13, 15));
        Box(p, QRectF(11, 6, 4, 3), kBlue);
    });
    add(9521, "insert_bars", [](QPainter& p) {
        BarLines(p);
        Plus(p, 10, 0, kGreen);
    });
    add(9513, "delete_bars", [](QPainter& p) {
        BarLines(p);
        Minus(p, 10, 0, kRed);
    });
    add(9542, "section_marker", [](QPainter& p) {
        Pen(p, kInk);
        p.drawLine(QPointF(3, 1), QPointF(3, 15));
        Poly(p, {{4, 1}, {14, 4}, {4, 8}}, kRed, kRed.darker(140));
    });
    add(9580, "volume_change", [](QPainter& p) {
        Poly(p, {{1, 13}, {15, 3}, {15, 13}}, kGreen, kGreen.darker(150));
    });
    add(9581, "tempo_change", [](QPainter& p) {
        Poly(p, {{5, 1}, {10, 1}, {14, 15}, {1, 15}}, kWood);
        Pen(p, kInk);
        p.drawLine(QPointF(7, 13), QPointF(12, 3));
        Box(p, QRectF(9, 6, 2, 2), kInk);
    });
    add(9511, "split", [](QPainter& p) {
        Box(p, QRectF(0, 4, 6, 8), kBlue);
        Box(p, QRectF(9, 4, 6, 8), kBlue);
        Pen(p, kRed);
        p.drawLine(QPointF(7.5, 1), QPointF(7.5, 15));
    });
    add(9520, "join", [](QPainter& p) {
        // As wide as the two boxes of the split picture together, with a short seam where that one
        // has its cut.
        Box(p, QRectF(0, 4, 15, 8), kBlue);
        Pen(p, kPaper);
        p.drawLine(QPointF(7.5, 6), QPointF(7.5, 10));
    });
    add(9519, "repeat", [](QPainter& p) {
        Box(p, QRectF(2, 2, 2, 12), kInk);
        Pen(p, kInk);
        p.drawLine(QPointF(6, 2), QPointF(6, 14));
        p.setBrush(kInk);
        p.drawRect(QRectF(9, 5, 2, 2));
        p.drawRect(QRectF(9, 9, 2, 2));
    });
    add(9514, "autostyle", [](QPainter& p) {
        Pen(p, kBlue, 2);
        p.drawLine(QPointF(2, 15), QPointF(6, 3));
        p.drawLine(QPointF(6, 3), QPointF(10, 15));
        p.drawLine(QPointF(4, 11), QPointF(8, 11));
        Poly(p, {{13, 0}, {14, 2}, {16, 3}, {14, 4}, {13, 6}, {12, 4}, {10, 3}, {12, 2}}, kYellow, kYellow.darker(150));
    });
    add(9711, "next_chord", [](QPainter& p) {
        Staff(p, 4);
        Chord(p, 1, 10);
        Arrow(p, 6, 8, 9, true, kGreen);
    });
    add(9537, "guitar_chord", [](QPainter& p) {
        Box(p, QRectF(2, 1, 11, 14), kPaper);
        Pen(p, kInk);
        for (int i = 1; i < 5; ++i)
            p.drawLine(QPointF(2, 1 + 3 * i), QPointF(13, 1 + 3 * i));
        for (int i = 1; i < 4; ++i)
            p.drawLine(QPointF(2 + 3 * i, 1), QPointF(2 + 3 * i, 15));
        p.setBrush(kRed);
        Pen(p, kRed);
        // Each mark is centred on an upright line of the grid, here x = 5 and then x = 8.
        p.drawRect(QRectF(4, 5, 2, 2));
        p.drawRect(QRectF(7, 8, 2, 2));
    });
    add(9534, "notes_to_chords", [](QPainter& p) {
        NoteHead(p, 0, 7);
        Arrow(p, 4, 8, 6, true, kGreen);
        Chord(p, 12, 12);
    });
    add(9535, "notes_to_scales", [](QPainter& p) {
        NoteHead(p, 0, 2);
        VerticalArrow(p, 2, 6, 6, false, kGreen);
        Scale(p, 4, 13);
    });
    add(9536, "chords_to_scales", [](QPainter& p) {
        Chord(p, 0, 7);
        VerticalArrow(p, 2, 10, 5, false, kGreen);
        Scale(p, 4, 13);
    });
    add(9481, "relations", [](QPainter& p) {
        Pen(p, kInk);
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
        // The boxes cover the ends of the crossed lines. Equal coordinates pick out (1, 1) and (9,
        // 9), so one diagonal is blue and the other yellow.
        for (const QPointF at : {QPointF(1, 1), QPointF(9, 1), QPointF(1, 9), QPointF(9, 9)})
            Box(p, QRectF(at, QSizeF(6, 6)), at.x() == at.y() ? kBlue : kYellow);
    });
    add(9528, "raise_inversion", [](QPainter& p) {
        Chord(p, 1, 12);
        VerticalArrow(p, 11, 14, 13, true, kGreen);
    });
    add(9529, "lower_inversion", [](QPainter& p) {
        Chord(p, 1, 12);
        VerticalArrow(p, 11, 1, 13, false, kRed);
    });
    return icons;
}

// The accidental signs drawn in text, in black on clear: text drawing recolours them.
struct Accidental {
    int id;
    const char* name;
    bool sharp;
};

// Works in whole pixels of the wanted height instead of scaling the 16-unit grid, so stems and
// beams stay sharp at each size.
QImage DrawAccidental(bool sharp, int height) {
    // Two thirds or half of the height, rounded up: a height of 16 gives a sharp 11 wide and a
    // flat 8 wide.
    const int width = sharp ? (height * 2 + 2) / 3 : (height + 1) / 2;
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // Whole-pixel thicknesses, never below 1. Heights 9, 12, 16 and 24 give stems of 1, 1, 1 and 2
    // and beams of 1, 1, 2 and 2.
    const int thin = std::max(1, height / 12);
    const int thick = std::max(1, (height + 5) / 10);
    auto bar = [&](int x, int y, int w, int h) { p.fillRect(QRect(x, y, w, h), Qt::black); };
    if (sharp) {
        // Two stems, two beams a little thicker than the stems.
        const int a = width * 3 / 10;
        // Mirrors the first stem. At height 24 the width is 16 and the stems fill columns 4 to 5
        // and 10 to 11, leaving four columns outside each.
        const int b = width - 1 - a - (thin - 1);
        bar(a, 0, thin, height);
        bar(b, 0, thin, height);
        bar(0, height * 3 / 10, width, thick);
        bar(0, height * 6 / 10, width, thick);
    } else {
        // A stem, and a bowl stroked as one curve from its middle down to its foot.
        bar(0, 0, thin, height);
        // Smoothing is on only to measure coverage: the loop at the end makes pixels with an alpha
        // of 96 or more black and clears the rest.
        p.setRenderHint(QPainter::Antialiasing, true);
        QPen pen(Qt::black, std::max(1.0, height / 9.0));
        pen.setCapStyle(Qt::FlatCap);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        const double x0 = thin;
        const double top = height * 0.55;
        const double foot = height - 0.7;
        QPainterPath bowl;
        bowl.moveTo(x0, top + height * 0.05);
        // With both control points 0.9 of the width out, the curve itself reaches 0.675 of it. At
        // height 24 that is 2 + 8.1 = 10.1, and half the stroke still fits inside the width of 12.
        bowl.cubicTo(x0 + width * 0.9, top - height * 0.15, x0 + width * 0.9, top + height * 0.25, x0, foot);
        p.drawPath(bowl);
    }
    // Painting has to be finished before the pixels are changed directly.
    p.end();
    // Clear or opaque only.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, image.pixelColor(x, y).alpha() >= 96 ? QColor(Qt::black) : QColor(Qt::transparent));
    return image;
}

// The draw function must not be empty, since calling an empty std::function throws.
QImage Render(const Draw& draw, int size, bool smooth) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, smooth);
    // Scaling comes first, so the shift that follows is in grid units: half a pixel at size 16,
    // one pixel at 32. A line at y = 8 then fills row 8, or rows 16 and 17.
    p.scale(size / 16.0, size / 16.0);
    // Pixel centres: a one-unit line at a whole coordinate covers one pixel row.
    p.translate(0.5, 0.5);
    draw(p);
    return image;
}

QByteArray Png(const QImage& image) {
    QByteArray bytes;
    // The buffer writes straight into bytes, so it is declared after it and destroyed first.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// An icon file: a header, one 16-byte entry per image, then each image as PNG.
QByteArray IconFile(const std::vector<QImage>& images) {
    QByteArray file;
    // Low byte first, as the icon format requires, whatever the machine's own byte order: 32
    // becomes 20 00 in hex.
    auto put16 = [&](int v) {
        file.append(char(v & 0xFF));
        file.append(char((v >> 8) & 0xFF));
    };
    auto put32 = [&](uint32_t v) {
        put16(int(v & 0xFFFF));
        put16(int(v >> 16));
    };
    std::vector<QByteArray> data;
    // All images are encoded before anything is written, because the entries need each one's size
    // and position.
    for (const QImage& image : images)
        data.push_back(Png(image));
    put16(0);
    put16(1);
    put16(int(images.size()));
    // Image data starts right after the header and the entries: at 6 + 2 * 16 = 38 for two images.
    // Each entry then moves the offset on by its image's size.
    uint32_t offset = 6 + 16 * uint32_t(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        // The field is a single byte, in which 0 stands for 256.
        file.append(char(images[i].width() >= 256 ? 0 : images[i].width()));
        file.append(char(images[i].height() >= 256 ? 0 : images[i].height()));
        file.append(char(0));
        file.append(char(0));
        put16(1);
        put16(32);
        put32(uint32_t(data[i].size()));
        put32(offset);
        offset += uint32_t(data[i].size());
    }
    // Must keep the order of the entries and add no padding, or the offsets would point to the
    // wrong bytes.
    for (const QByteArray& bytes : data)
        file.append(bytes);
    return file;
}

// The tutorials page's next-topic button: a raised push button, 100 x 25 at scale 1, with its
// label and a green arrow. Its edges are the classic shadow and highlight, so that the icon
// manager's recolouring gives them the system's button colours.
QImage NextTopicButton(int scale) {
    const int w = 100 * scale;
    const int h = 25 * scale;
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(QColor(0xEC, 0xEC, 0xEC));
    QPainter p(&image);
    // Without a pen, each rectangle fills exactly the size given, which the edge strips rely on.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(0, 0, w - 1, scale);
    p.drawRect(0, 0, scale, h - 1);
    p.setBrush(QColor(0x80, 0x80, 0x80));
    p.drawRect(scale, h - 2 * scale, w - scale, scale);
    p.drawRect(w - 2 * scale, scale, scale, h - scale);
    // The darkest edge comes last, so it wins where the strips meet at the corners.
    p.setBrush(QColor(0x40, 0x40, 0x40));
    p.drawRect(0, h - scale, w, scale);
    p.drawRect(w - scale, 0, scale, h);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    QFont font(QStringLiteral("DejaVu Sans"));
    // A pixel size keeps the label independent of the screen's resolution.
    font.setPixelSize(11 * scale);
    font.setBold(true);
    p.setFont(font);
    p.setPen(kInk);
    p.drawText(QRect(6 * scale, 0, 72 * scale, h), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Next Topic"));
    // Up to here sizes were multiplied by hand; Arrow uses plain units, so the painter is scaled
    // now. The label's area ends at 78 and the arrow runs from 80 to 93, centred at 4.5 + 8 =
    // 12.5, half the button's height.
    p.scale(scale, scale);
    p.translate(80, 4.5);
    Arrow(p, 0, 8, 13, true, kGreen);
    return image;
}

// Replaces an existing file. A failure is reported here, so callers only need to keep the result.
bool Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "kes_icongen: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// The application's mark: a kestrel-blue rounded square with a white eighth-note pair.
void AppMark(QPainter& p) {
    // Coordinates here are edges on the 0 to 16 grid, not pixel centres. Many are fractions, so
    // the mark is rendered with smoothing.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1F, 0x4E, 0x8C));
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    p.setBrush(QColor(0xF2, 0xA8, 0x3A));
    p.drawRect(QRectF(5.5, 3, 7, 1.6));
    p.setBrush(Qt::white);
    // The stems cover the ends of the beam, which spans 5.5 to 12.5, and each head's right side
    // ends flush with its stem: 2.6 + 4.1 = 5.5 + 1.2.
    p.drawRect(QRectF(5.5, 3, 1.2, 8.5));
    p.drawRect(QRectF(11.3, 3, 1.2, 7.5));
    p.drawEllipse(QRectF(2.6, 10.2, 4.1, 3.1));
    p.drawEllipse(QRectF(8.4, 9.2, 4.1, 3.1));
}

}  // namespace

// Returns 0 on success, 1 if a folder or file could not be written and 2 for wrong usage.
int main(int argc, char** argv) {
    // Needed before any font is used, and made before the arguments are counted because it removes
    // the options Qt itself understands.
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: kes_icongen <icons folder> <desktop icons folder>\n");
        return 2;
    }
    const QDir icons(QString::fromLocal8Bit(argv[1]));
    const QDir desktop(QString::fromLocal8Bit(argv[2]));
    // Missing parent folders are created too, and a folder that already exists counts as success.
    if (!QDir().mkpath(icons.path()) || !QDir().mkpath(desktop.path()))
        return 1;
    bool ok = true;
    for (const IconSpec& icon : Icons()) {
        const std::vector<QImage> images{Render(icon.draw, 16, false), Render(icon.draw, 32, false)};
        // With &= the write on the right always runs, so one failure does not stop the remaining
        // files but still sets the exit code.
        ok &= Write(icons.filePath(QString("%1_%2.ico").arg(icon.id).arg(icon.name)), IconFile(images));
    }
    for (const Accidental& sign : {Accidental{9690, "sharp", true}, Accidental{9691, "flat", false}}) {
        std::vector<QImage> images;
        for (int height : {9, 12, 16, 24})
            images.push_back(DrawAccidental(sign.sharp, height));
        ok &= Write(icons.filePath(QString("%1_%2.ico").arg(sign.id).arg(sign.name)), IconFile(images));
    }
    ok &= Write(icons.filePath(QStringLiteral("5409_next_topic_button.ico")),
                IconFile({NextTopicButton(1), NextTopicButton(2)}));
    // The window's icon as an icon group, and the desktop's sizes as PNG files.
    const Draw mark = [](QPainter& p) {
        // Cancels the half-unit shift made by Render, because AppMark measures from edges.
        p.translate(-0.5, -0.5);
        AppMark(p);
    };
    std::vector<QImage> window;
    for (int size : {16, 24, 32, 48})
        window.push_back(Render(mark, size, true));
    ok &= Write(icons.filePath("128_kestrova.ico"), IconFile(window));
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        ok &= Write(desktop.filePath(QString("kestrova-%1.png").arg(size)), Png(Render(mark, size, true)));
    return ok ? 0 : 1;
}
