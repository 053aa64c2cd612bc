// Writes the music-symbol glyph resources, one <id>.glyph file each, into a folder.
//
// Each outline comes from an installed font (Noto Music for the music symbols, DejaVu for
// the digits), or is drawn here (the tie arcs, the blocks of the half and whole rests), and
// is scaled so that its bounds fill the glyph's design box exactly; the design origin is
// then the symbol's anchor.
//
// File format, little-endian signed 16-bit words: the design box (left, top, right,
// bottom), then shape records: kind (0 move, 1 lines, 2 cubic curves), point count, points.
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QPainterPath>
#include <QRawFont>
#include <QTransform>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

enum class Source { Music, Digits, ItalicDigits, LightDigits, Drawn };

struct GlyphRecipe {
    int id;
    Source source;
    char32_t character;  // or the drawn shape: 1 arc above, 2 arc below, 3 block
    bool flip;           // mirrored top to bottom
    int left, top, right, bottom;
};

const GlyphRecipe kGlyphs[] = {
    {8960, Source::Music, 0x1D122, false, -1820, -1284, 1821, 2884},   // bass clef
    {8961, Source::Music, 0x1D158, false, -860, -657, 860, 656},       // black note head
    {8962, Source::Music, 0x266D, false, -575, -2014, 576, 1013},      // flat
    {8963, Source::Music, 0x266E, false, -447, -1720, 448, 1720},      // natural
    {8964, Source::Music, 0x1D157, false, -885, -682, 885, 681},       // open note head
    {8965, Source::Music, 0x266F, false, -628, -1728, 629, 1727},      // sharp
    {8966, Source::Music, 0x1D11E, false, -1822, -6229, 1823, 3229},   // treble clef
    {8967, Source::Music, 0x1D16E, true, 11, -3660, 1489, 0},          // flag of a downward stem
    {8968, Source::Music, 0x1D16E, false, 17, 23, 1284, 3377},         // flag of an upward stem
    {8969, Source::Digits, U'0', false, -1006, -1182, 1006, 1182},
    {8970, Source::Digits, U'1', false, -666, -1167, 666, 1166},
    {8971, Source::Digits, U'2', false, -953, -1207, 953, 1207},
    {8972, Source::Digits, U'3', false, -875, -1192, 875, 1192},
    {8973, Source::Digits, U'4', false, -986, -1175, 986, 1174},
    {8974, Source::Digits, U'5', false, -930, -1172, 931, 1171},
    {8975, Source::Digits, U'6', false, -942, -1187, 943, 1187},
    {8976, Source::Digits, U'7', false, -937, -1207, 938, 1207},
    {8977, Source::Digits, U'8', false, -907, -1187, 908, 1187},
    {8978, Source::Digits, U'9', false, -945, -1202, 945, 1202},
    {8979, Source::Music, 0x1D114, false, -193, -1727, 194, 1727},     // brace
    {8980, Source::Music, 0x1D13D, false, -661, -1946, 661, 1945},     // quarter rest
    {8981, Source::Music, 0x1D15D, false, -1171, -687, 1172, 686},     // whole note head
    {8982, Source::Music, 0x1D13E, false, -666, -1131, 666, 1131},     // eighth rest
    {8983, Source::Music, 0x1D13F, false, -922, -1704, 923, 1704},     // sixteenth rest
    {8984, Source::Music, 0x1D140, false, -1139, -2330, 1139, 2331},   // thirty-second rest
    {8985, Source::Music, 0x1D141, false, -1357, -2994, 1358, 2994},   // sixty-fourth rest
    {8986, Source::Drawn, 3, false, -706, -622, 707, -19},             // half rest
    {8987, Source::Drawn, 3, false, -706, -2, 707, 601},               // whole rest
    {8988, Source::Drawn, 1, false, -777, -572, 777, -68},             // arc bowed upward
    {8989, Source::Drawn, 2, false, -777, 70, 777, 571},               // arc bowed downward
    {8990, Source::ItalicDigits, U'3', false, -1007, -1256, 1008, 1255},
    {8991, Source::Music, 0x1D191, false, -3511, -4074, 3511, 4074},   // dynamics f
    {8992, Source::Music, 0x1D190, false, -2900, -1852, 2900, 1852},   // dynamics m
    {8993, Source::Music, 0x1D18F, false, -3070, -1948, 3070, 3948},   // dynamics p
    {8994, Source::LightDigits, U'8', false, -1724, -3104, 1724, 3104},
};

QRawFont LoadFont(const QString& family, int weight, bool italic) {
    QFont font(family);
    font.setPixelSize(1000);
    font.setWeight(QFont::Weight(weight));
    font.setItalic(italic);
    return QRawFont::fromFont(font);
}

QPainterPath DrawnBlock() {
    // The half and whole rests are plain blocks that fill their design box; the font's rests
    // carry a stretch of staff line, which would narrow the block and widen the line.
    QPainterPath path;
    path.addRect(0, 0, 100, 40);
    return path;
}

QPainterPath DrawnArc(bool above) {
    // A crescent: the outer curve out and the thinner inner curve back.
    QPainterPath path;
    path.moveTo(0, 100);
    path.cubicTo(20, 0, 80, 0, 100, 100);
    path.cubicTo(80, 30, 20, 30, 0, 100);
    path.closeSubpath();
    if (!above) path = QTransform(1, 0, 0, -1, 0, 0).map(path);
    return path;
}

void Put(QByteArray& out, int value) {
    int16_t word = int16_t(std::lround(double(value)));
    out.append(char(word & 0xFF));
    out.append(char((word >> 8) & 0xFF));
}

QByteArray Encode(const QPainterPath& path, const GlyphRecipe& recipe) {
    QRectF bounds = path.boundingRect();
    double sx = (recipe.right - recipe.left) / bounds.width();
    double sy = (recipe.bottom - recipe.top) / bounds.height();
    auto mapX = [&](double x) { return int(std::lround(recipe.left + (x - bounds.left()) * sx)); };
    auto mapY = [&](double y) { return int(std::lround(recipe.top + (y - bounds.top()) * sy)); };

    QByteArray out;
    Put(out, recipe.left);
    Put(out, recipe.top);
    Put(out, recipe.right);
    Put(out, recipe.bottom);
    int kind = -1;
    std::vector<std::pair<int, int>> points;
    auto flush = [&] {
        if (kind < 0 || points.empty()) return;
        Put(out, kind);
        Put(out, int(points.size()));
        for (auto [x, y] : points) {
            Put(out, x);
            Put(out, y);
        }
        points.clear();
    };
    for (int i = 0; i < path.elementCount(); ++i) {
        QPainterPath::Element element = path.elementAt(i);
        int elementKind = element.type == QPainterPath::MoveToElement ? 0
                          : element.type == QPainterPath::LineToElement ? 1
                                                                        : 2;
        if (elementKind != kind || elementKind == 0) {
            flush();
            kind = elementKind;
        }
        points.emplace_back(mapX(element.x), mapY(element.y));
    }
    flush();
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: kes_glyphgen <output folder>\n");
        return 2;
    }
    QGuiApplication application(argc, argv);
    QRawFont music = LoadFont("Noto Music", 400, false);
    if (!music.isValid() || music.familyName() != "Noto Music") {
        std::fprintf(stderr, "kes_glyphgen: the font Noto Music is not installed (Debian package fonts-noto-core)\n");
        return 1;
    }
    QRawFont digits = LoadFont("DejaVu Sans", 700, false);
    QRawFont italicDigits = LoadFont("DejaVu Serif", 700, true);
    QRawFont lightDigits = LoadFont("DejaVu Sans", 200, false);
    for (const GlyphRecipe& recipe : kGlyphs) {
        QPainterPath path;
        if (recipe.source == Source::Drawn) {
            path = recipe.character == 3 ? DrawnBlock() : DrawnArc(recipe.character == 1);
        } else {
            const QRawFont& font = recipe.source == Source::Music          ? music
                                   : recipe.source == Source::ItalicDigits ? italicDigits
                                   : recipe.source == Source::LightDigits  ? lightDigits
                                                                         : digits;
            char32_t code = recipe.character;
            QList<quint32> indexes = font.glyphIndexesForString(QString::fromUcs4(&code, 1));
            if (!font.isValid() || indexes.isEmpty() || indexes.front() == 0) {
                std::fprintf(stderr, "kes_glyphgen: no outline for glyph %d (U+%04X)\n", recipe.id, unsigned(code));
                return 1;
            }
            path = font.pathForGlyph(indexes.front());
        }
        if (recipe.flip) path = QTransform(1, 0, 0, -1, 0, 0).map(path);
        if (path.isEmpty() || path.boundingRect().width() <= 0 || path.boundingRect().height() <= 0) {
            std::fprintf(stderr, "kes_glyphgen: empty outline for glyph %d\n", recipe.id);
            return 1;
        }
        QFile file(QString("%1/%2.glyph").arg(QString::fromLocal8Bit(argv[1])).arg(recipe.id));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(Encode(path, recipe)) < 0) {
            std::fprintf(stderr, "kes_glyphgen: cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
    }
    return 0;
}
