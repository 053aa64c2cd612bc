/*
 * Builds the sizes, fonts, colours, pens and brushes the staff notation is drawn with and hands
 * them out by element and track. Glyphs are loaded once on construction; the rest is rebuilt by
 * Prepare, which clears, measures, then creates fonts and colours from those measurements. Mode 0
 * takes its look from the display settings, other modes from the print format. The colour and
 * metric getters give useful answers only after Prepare.
 */
#include "music/staff/RynStaffGraphics.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/drawing/KepColors.h"
#include "framework/drawing/KepDrawing.h"
#include "framework/settings/KepDisplaySettings.h"
#include "framework/settings/KepFormatSettings.h"
#include "music/events/RynPartRecord.h"
#include "music/events/RynSongParts.h"
#include "music/notation/RynStaffEvent.h"
#include "music/notation/RynStaffSettings.h"
#include "platform/core/MulDiv.h"

#include <algorithm>
#include <stdexcept>

namespace {
constexpr uint16_t kFileId = 3111;
constexpr uint16_t kMuteElement = 242;

// The element fills the high 16 bits and the track the low 16, so two different pairs never share
// a key.
uint32_t ColorKey(uint16_t element, uint16_t trackId) {
    CVrxTraceScope trace(kFileId, 5);
    return uint32_t(element) << 16 | trackId;
}

int32_t AtLeastOne(int32_t value) {
    CVrxTraceScope trace(kFileId, 6);
    return std::max<int32_t>(1, value);
}

// A print element's text colour as the page prints it: black while colour printing is off,
// and for an element the format does not hold.
KepColor PrintedTextColor(const CKepFormatSettings* format, uint16_t element) {
    CVrxTraceScope trace(kFileId, 28);
    const CKepPrintElement* printed = format != nullptr ? format->GetElement(element) : nullptr;
    if (printed == nullptr || !format->IsColorPrinting())
        return 0;
    return printed->GetTextColor();
}
} // namespace

CRynStaffGraphics::CRynStaffGraphics()
{
    CVrxTraceScope trace(kFileId, 1);
    // The range runs from kBassClef to kOctave, both included. A glyph id added beyond it needs
    // the bound moved too, or GetGlyph returns null for it.
    for (uint32_t id = 8960; id <= 8994; ++id) {
        auto glyph = std::make_unique<CKepGlyph>();
        glyph->Load(id);
        m_glyphs[id] = std::move(glyph);
    }
    // Clear calls DeleteFonts on each series, so all six must exist before it runs.
    for (auto& series : m_series) series = std::make_unique<CKepCompressFonts>(10);
    Clear();
}

CRynStaffGraphics::~CRynStaffGraphics() = default;

// Translates a staff element into the id the display settings use. The two number ranges overlap,
// so an untranslated id would silently pick another element: staff element 215 is display 212,
// while staff element 212 is display 236. An element not listed gives 0, which callers treat as
// having no display element.
uint16_t CRynStaffGraphics::StaffElementDisplayId(uint16_t element)
{
    CVrxTraceScope trace(kFileId, 7);
    switch (element) {
    case 212: return 236;
    case 213: return 235;
    case 214: return 237;
    case 215: return 212;
    case 216: return 211;
    case 217: return 241;
    case 218: return 217;
    case 219: return 234;
    case 220: return 220;
    case 221: return 221;
    case 222: return 225;
    case 223: return 239;
    case 224: return 238;
    case 225: return 240;
    default: return 0;
    }
}

// Adding width and height gives the same result for a page turned sideways. A 1000 by 700 page
// gives 1700 * 100 / 170 = 1000; at stave size 84 the space is then 84000 / 12000 = 7 in mode 0
// and 84000 / 14000 = 6 otherwise.
int32_t CRynStaffGraphics::StaffSpaceFor(int32_t staveSize, int32_t pageWidth, int32_t pageHeight, uint16_t mode)
{
    CVrxTraceScope trace(kFileId, 8);
    return MulDiv(staveSize, MulDiv(pageWidth + pageHeight, 100, 170), mode == 0 ? 12000 : 14000);
}

// Drops what Prepare builds but keeps the glyphs, which depend on neither page nor settings.
// Pointers obtained from GetPen and GetBrush are invalid afterwards, as the maps owning the
// objects are emptied.
void CRynStaffGraphics::Clear()
{
    CVrxTraceScope trace(kFileId, 9);
    m_metrics = StaffMetrics {};
    m_mode = 0;
    m_ready = false;
    m_barNumberFont = KepLogFont {};
    m_titleFont = KepLogFont {};
    m_tempoFont = KepLogFont {};
    for (auto& series : m_series) series->DeleteFonts();
    m_colors.clear();
    m_pens.clear();
    m_brushes.clear();
    m_trackKinds.clear();
}

void CRynStaffGraphics::Prepare(KepDC& dc, uint16_t mode, const CRynSongParts* parts,
                                const std::vector<uint16_t>& colourTable, bool trackColour, int32_t left,
                                int32_t top, int32_t right, int32_t bottom, const CRynStaffSettings& settings,
                                const CKepDisplaySettings* display, const CKepFormatSettings* format)
{
    CVrxTraceScope trace(kFileId, 2);
    // Clear resets m_mode, so the mode is stored after it, and both steps below read it. The
    // metrics come first because the fonts take their heights from them. m_ready is set last, so
    // an exception on the way leaves IsReady false.
    Clear();
    m_mode = mode;
    ComputeMetrics(right - left, bottom - top, settings, format);
    BuildFontsAndColors(dc, parts, colourTable, trackColour, display, format);
    m_ready = true;
}

// Applies the print format's scaling to a size derived from the staff space. In mode 0, or for an
// element the format lacks, the value passes unchanged, so on screen sizes follow the staff space
// and the staff settings alone.
int32_t CRynStaffGraphics::ElementSize(uint16_t element, int32_t value, const CKepFormatSettings* format) const
{
    CVrxTraceScope trace(kFileId, 10);
    if (m_mode == 0 || format == nullptr || format->GetElement(element) == nullptr) return value;
    return format->ScaleHeight(element, value, 50);
}

KepColor CRynStaffGraphics::ElementColor(uint16_t element, const CKepDisplaySettings* display,
                                         const CKepFormatSettings* format) const
{
    CVrxTraceScope trace(kFileId, 11);
    if (m_mode != 0)
        return PrintedTextColor(format, element);
    const uint16_t id = StaffElementDisplayId(element);
    return display != nullptr && id != 0 && display->GetElement(id) != nullptr ? display->GetColor(id) : 0;
}

KepLogFont CRynStaffGraphics::ElementFont(uint16_t element, const CKepDisplaySettings* display,
                                          const CKepFormatSettings* format) const
{
    CVrxTraceScope trace(kFileId, 12);
    if (m_mode != 0) {
        if (format != nullptr && format->GetElement(element) != nullptr) return format->GetFont(element);
        KepLogFont font;
        font.faceName = "DejaVu Sans";
        return font;
    }
    // On screen an element without a display font writes in the program's small interface font.
    const uint16_t id = StaffElementDisplayId(element);
    const CKepDisplayElement* own = display != nullptr && id != 0 ? display->GetElement(id) : nullptr;
    if (own == nullptr || own->GetFace().empty()) return GetInterfaceLogFont(0, false);
    return CKepDisplaySettings::GetElementLogFont(*own);
}

// Takes the height in tenths of a staff space: 35 at a space of 8 gives 28.
int32_t CRynStaffGraphics::TextLineHeight(int tenths) const {
    CVrxTraceScope trace(kFileId, 13);
    return MulDiv(m_metrics.space, tenths, 10);
}

void CRynStaffGraphics::ComputeMetrics(int32_t pageWidth, int32_t pageHeight, const CRynStaffSettings& settings,
                                       const CKepFormatSettings* format)
{
    CVrxTraceScope trace(kFileId, 3);
    StaffMetrics& m = m_metrics;
    const int32_t s = StaffSpaceFor(settings.m_staveSize, pageWidth, pageHeight, m_mode);
    auto e = [&](uint16_t element, int32_t value) { return ElementSize(element, value, format); };
    // m refers to m_metrics, so this must precede the TextLineHeight calls below, which read the
    // space from there. Likewise headHeight is needed before headWidth, and headWidth before the
    // stem and ledger sizes.
    m.space = s;
    m.headWidthAtSpace = GlyphSize(kFilledHead, s).cx;
    m.staffHeight = 4 * s;
    m.lineThickness = AtLeastOne(e(215, MulDiv(s, 8, 100)));
    m.headHeight = e(223, s);
    m.headWidth = GlyphSize(kFilledHead, m.headHeight).cx;
    m.dotDiameter = AtLeastOne(MulDiv(m.headHeight, 40, 100));
    // A stem of no width would leave the notes of small staves without stems.
    m.stemThickness = AtLeastOne(MulDiv(m.headWidth, 10, 100));
    m.stemLength = AtLeastOne(e(223, MulDiv(s, 320, 100)));
    m.tieHeight = MulDiv(s, 55, 100);
    m.flagHeight = e(223, 2 * s);
    m.beamDistance = e(223, MulDiv(s, 65, 100));
    m.beamThickness = m.beamDistance * 2 / 3;
    m.tripletHeight = s;
    m.ledgerLength = MulDiv(m.headWidth, 160, 100);
    m.ledgerThickness = AtLeastOne(e(215, MulDiv(s, 12, 100)));
    const int32_t gapBase = MulDiv(m.staffHeight, settings.m_partGap, 100);
    // With a staff height of 32 and a part gap of 150, gapBase is 48: plainGap is (48 - 32) / 2 =
    // 8 and stavedGap is 48 - 10 = 38. Small settings stop at 0 instead of going negative.
    m.plainGap = std::max<int32_t>(0, gapBase - m.staffHeight) / 2;
    m.stavedGap = std::max<int32_t>(0, gapBase - m.staffHeight / 3);
    m.lineGap = MulDiv(m.staffHeight, settings.m_lineGap, 100);
    m.barLineWidth = AtLeastOne(e(215, MulDiv(s, 16, 100)));
    m.sharpHeight = e(224, 2 * s);
    m.flatHeight = e(224, 2 * s);
    m.naturalHeight = e(224, 2 * s);
    // The order is the index order GetRestGlyph reads. A space of 6 gives 3, 3, 15, 10, 14, 18 and
    // 22 before the format's scaling.
    m.restHeights = {e(225, s / 2), e(225, s / 2), e(225, 5 * s / 2), e(225, 5 * s / 3),
                     e(225, 7 * s / 3), e(225, 9 * s / 3), e(225, 11 * s / 3)};
    m.clefWidth = MulDiv(s, 380, 100);
    m.trebleHeight = MulDiv(s, 700, 100);
    m.bassHeight = MulDiv(s, 330, 100);
    m.barNumberFont = e(216, 3 * s / 2);
    m.titleFont = e(217, 3 * s / 2);
    m.markerFont = e(222, MulDiv(TextLineHeight(30), 90, 100));
    m.tempoFont = e(221, MulDiv(TextLineHeight(30), 60, 100));
    m.dynamicsHeight = e(220, MulDiv(TextLineHeight(30), 70, 100));
    m.chordFont = e(212, MulDiv(TextLineHeight(35), 70, 100));
    m.scaleFont = e(214, MulDiv(TextLineHeight(35), 70, 100));
    m.lyricFont = e(213, MulDiv(TextLineHeight(30), 70, 100));
    // Applied after AtLeastOne, so in mode 1 staff lines are at least 3 units thick and stems at
    // least 2; ledger and bar lines keep their widths.
    if (m_mode == 1) {
        m.lineThickness *= 3;
        m.stemThickness *= 2;
    }
}

void CRynStaffGraphics::StoreColor(uint16_t element, uint16_t trackId, KepColor color, bool withPen)
{
    CVrxTraceScope trace(kFileId, 14);
    m_colors[ColorKey(element, trackId)] = color;
    // Pens and brushes are kept once per distinct colour. An element stored without them gets null
    // from GetPen, unless another element stored the same colour with a pen.
    if (withPen) EnsurePenAndBrush(color);
}

void CRynStaffGraphics::EnsurePenAndBrush(KepColor color)
{
    CVrxTraceScope trace(kFileId, 27);
    if (m_pens.find(color) == m_pens.end()) m_pens[color] = KepPen {PS_SOLID, 1, color};
    if (m_brushes.find(color) == m_brushes.end()) m_brushes[color] = KepBrush::Solid(color);
}

void CRynStaffGraphics::BuildFontsAndColors(KepDC& dc, const CRynSongParts* parts,
                                            const std::vector<uint16_t>& colourTable, bool trackColour,
                                            const CKepDisplaySettings* display, const CKepFormatSettings* format)
{
    CVrxTraceScope trace(kFileId, 4);
    auto e = [&](uint16_t element, int32_t value) { return ElementSize(element, value, format); };
    // These belong to no single track and are filed under track 0, so they must be asked for with
    // that id too.
    for (uint16_t element : {215, 216, 221, 220})
        StoreColor(element, 0, ElementColor(element, display, format), true);
    StoreColor(222, 0, ElementColor(222, display, format), false);

    m_barNumberFont = ElementFont(216, display, format);
    m_barNumberFont.height = AtLeastOne(e(216, m_metrics.barNumberFont));
    m_tempoFont = ElementFont(221, display, format);
    m_tempoFont.height = AtLeastOne(e(221, m_metrics.tempoFont));
    m_series[0]->CreateFonts(dc, ElementFont(222, display, format), AtLeastOne(e(222, m_metrics.markerFont)));
    m_titleFont = ElementFont(217, display, format);
    m_titleFont.height = AtLeastOne(e(217, m_metrics.titleFont));

    if (parts == nullptr) return;
    // The table is read by part index, not by track id, so it needs an entry for each part.
    // Checking before the loop means no track colours are stored when this throws.
    if (int(colourTable.size()) < parts->GetCount()) throw std::invalid_argument("staff colour table too short");
    const bool formatHasElements = format != nullptr && !format->Elements().empty();
    for (int i = 0; i < parts->GetCount(); ++i) {
        const RynPartRecord* part = parts->GetAt(i);
        const uint16_t id = part->trackId;
        const int kind = RynTrackKind(id);
        m_trackKinds[id] = kind;
        KepColor track = 0;
        if (m_mode == 0) {
            if ((part->stateFlags & RYN_PART_MUTED) != 0) {
                track = display != nullptr ? display->GetColor(kMuteElement) : 0;
            } else {
                const KepColor base = display != nullptr ? display->GetColor(colourTable[size_t(i)]) : 0;
                // Only unmuted tracks on screen get this adjustment; the mute colour and printed
                // colours are used as they come.
                track = HlsToColor(AdjustHls(ColorToHls(base), 0, -10));
            }
        } else {
            track = PrintedTextColor(format, colourTable[size_t(i)]);
        }
        const bool useTrack = trackColour && (m_mode == 0 || formatHasElements);
        auto colourOf = [&](uint16_t element) { return useTrack ? track : ElementColor(element, display, format); };
        // Symbol fonts are made per kind, not per track, in the slots GetSymbolFont reads back, so
        // the two switches must stay in step. Kinds 2 and 4 get colours but no symbol font.
        switch (kind) {
        case 1:
        case 3: {
            const uint16_t element = kind == 1 ? 212 : 214;
            const int32_t height = AtLeastOne(kind == 1 ? m_metrics.chordFont : m_metrics.scaleFont);
            const KepLogFont font = ElementFont(element, display, format);
            KepLogFont small = font;
            small.weight = FW_NORMAL;
            m_series[kind == 1 ? 2 : 4]->CreateFonts(dc, font, height);
            m_series[kind == 1 ? 3 : 5]->CreateFonts(dc, small, AtLeastOne(height * 3 / 4));
            StoreColor(element, id, colourOf(element), true);
            break;
        }
        case 6:
            m_series[1]->CreateFonts(dc, ElementFont(213, display, format), AtLeastOne(m_metrics.lyricFont));
            StoreColor(213, id, colourOf(213), false);
            break;
        case 2:
        case 4:
            for (uint16_t element : {219, 218, 223, 224, 225, 217})
                StoreColor(element, id, colourOf(element), true);
            break;
        default:
            break;
        }
    }
}

// A pair that was never stored gives 0, which cannot be told apart from a stored black.
KepColor CRynStaffGraphics::GetColor(uint16_t trackId, uint16_t element) const
{
    CVrxTraceScope trace(kFileId, 15);
    const auto it = m_colors.find(ColorKey(element, trackId));
    return it != m_colors.end() ? it->second : 0;
}

// Finds the colour first, then the pen of that colour. The pointer belongs to m_pens and stays
// valid until the next Clear or Prepare.
const KepPen* CRynStaffGraphics::GetPen(uint16_t trackId, uint16_t element) const
{
    CVrxTraceScope trace(kFileId, 16);
    const auto it = m_colors.find(ColorKey(element, trackId));
    if (it == m_colors.end()) return nullptr;
    const auto pen = m_pens.find(it->second);
    return pen != m_pens.end() ? &pen->second : nullptr;
}

const KepBrush* CRynStaffGraphics::GetBrush(uint16_t trackId, uint16_t element) const
{
    CVrxTraceScope trace(kFileId, 17);
    const auto it = m_colors.find(ColorKey(element, trackId));
    if (it == m_colors.end()) return nullptr;
    const auto brush = m_brushes.find(it->second);
    return brush != m_brushes.end() ? &brush->second : nullptr;
}

const CKepCompressFonts* CRynStaffGraphics::GetSymbolFont(uint16_t trackId, bool small) const
{
    CVrxTraceScope trace(kFileId, 18);
    switch (RynTrackKind(trackId)) {
    case 1: return m_series[small ? 3 : 2].get();
    case 3: return m_series[small ? 5 : 4].get();
    case 6: return m_series[1].get();
    default: return nullptr;
    }
}

const CKepGlyph* CRynStaffGraphics::GetGlyph(uint32_t id) const
{
    CVrxTraceScope trace(kFileId, 19);
    const auto it = m_glyphs.find(id);
    return it != m_glyphs.end() ? it->second.get() : nullptr;
}

KepSize CRynStaffGraphics::GlyphSize(uint32_t id, int32_t height) const
{
    CVrxTraceScope trace(kFileId, 20);
    const CKepGlyph* glyph = GetGlyph(id);
    if (glyph == nullptr || height <= 0) return {0, 0};
    return glyph->GetSizeForHeight(height);
}

// Values hold a numerator in the high 16 bits and a denominator in the low 16, counted in quarter
// notes: 0x30001 is a dotted half and 0x40003, or 4/3, a half-note triplet, so both get the open
// head. Unlisted values get the filled head.
uint32_t CRynStaffGraphics::GetHeadGlyph(int32_t value) const
{
    CVrxTraceScope trace(kFileId, 21);
    switch (value) {
    case 0x20001: case 0x30001: case 0x40003: return kOpenHead;
    case 0x40001: case 0x60001: return kWholeHead;
    default: return kFilledHead;
    }
}

// Unlike the heads, unlisted values get no symbol: 0x30001 sets height to 0 and returns 0. Triplet
// values share the plain rest, as 0x10003 does with 0x10002. Shorter rests count on from
// kEighthRest, so 0x10008 gives 8984 and those four ids must stay consecutive.
uint32_t CRynStaffGraphics::GetRestGlyph(int32_t value, int32_t& height) const
{
    CVrxTraceScope trace(kFileId, 22);
    const auto& h = m_metrics.restHeights;
    switch (value) {
    case 0x40001: height = h[0]; return kWholeRest;
    case 0x20001: case 0x40003: height = h[1]; return kHalfRest;
    case 0x10001: case 0x20003: height = h[2]; return kQuarterRest;
    case 0x10002: case 0x10003: height = h[3]; return kEighthRest;
    case 0x10004: case 0x10006: height = h[4]; return kEighthRest + 1;
    case 0x10008: case 0x1000C: height = h[5]; return kEighthRest + 2;
    case 0x10010: case 0x10018: height = h[6]; return kEighthRest + 3;
    default: height = 0; return 0;
    }
}

uint32_t CRynStaffGraphics::GetAccidentalGlyph(int32_t accidental) const
{
    CVrxTraceScope trace(kFileId, 23);
    // The natural marker is itself a number, so it is tested before the signs. After that only the
    // sign counts; the size of the alteration does not change the glyph.
    if (accidental == RYN_STAFF_NATURAL) return kNatural;
    if (accidental < 0) return kFlat;
    if (accidental > 0) return kSharp;
    return 0;
}

KepSize CRynStaffGraphics::GetAccidentalSize(int32_t accidental) const
{
    CVrxTraceScope trace(kFileId, 24);
    const uint32_t glyph = GetAccidentalGlyph(accidental);
    if (glyph == kNatural) return GlyphSize(glyph, m_metrics.naturalHeight);
    if (glyph == kFlat) return GlyphSize(glyph, m_metrics.flatHeight);
    if (glyph == kSharp) return GlyphSize(glyph, m_metrics.sharpHeight);
    return {0, 0};
}

KepSize CRynStaffGraphics::GetTripletSize() const {
    CVrxTraceScope trace(kFileId, 25);
    return GlyphSize(kTriplet, m_metrics.tripletHeight);
}

KepSize CRynStaffGraphics::GetClefSize(bool treble) const
{
    CVrxTraceScope trace(kFileId, 26);
    return treble ? GlyphSize(kTrebleClef, m_metrics.trebleHeight) : GlyphSize(kBassClef, m_metrics.bassHeight);
}
