/*
 * Paints the symbol of one segment event into its area of a device context, and also supplies
 * attribute captions and the three colours of a symbol. DrawSymbol reads the bound record through
 * the facade's getters and works in two stages: a body shaded by velocity, then a line or mark on
 * top for slide, bend, vibrato and sustain kinds. Colours pass through ColorsFor to
 * GetSymbolColors, so selection changes body and overlay together. The helpers leave their pens
 * and brushes selected; DrawSymbol saves the context first and restores it on each path that
 * paints.
 */
#include <algorithm>
#include <string_view>
#include <vector>

#include "common/VrxTraceScope.h"
#include "framework/drawing/KepColors.h"
#include "framework/drawing/KepCompressFonts.h"
#include "music/basics/MusicValueTypes.h"
#include "music/events/ChordHitTiming.h"
#include "music/events/RynSegmentEvent.h"
#include "music/events/RynSymbolContext.h"
#include "platform/resources/KepResources.h"
#include "music/theory/RynDynamic.h"
#include "music/theory/RynPitchBend.h"
#include "platform/gdi/KepSysColors.h"

namespace {
constexpr uint16_t kFileId = 2020;
constexpr uint32_t kMsgAttributeCaptions = 10293;
constexpr KepColor kBlack = 0x000000;

// Skips index separators, then cuts at the next one or at the end of the text. A list with too few
// items gives an empty view. The result points into the caller's text, which must outlive it.
std::string_view ListItem(std::string_view list, int index, char separator) {
    CVrxTraceScope trace(kFileId, 89);
    for (int i = 0; i < index; ++i) {
        size_t bar = list.find(separator);
        if (bar == std::string_view::npos) return {};
        list.remove_prefix(bar + 1);
    }
    return list.substr(0, list.find(separator));
}

struct Colors {
    KepColor main, light, dark;
};

// The lift reaches only the light colour: bodies pass 16 for a soft bevel, overlay lines pass 45
// to stand out from the body.
Colors ColorsFor(const RynSymbolContext& c, int32_t velocity, int lift) {
    CVrxTraceScope trace(kFileId, 90);
    Colors colors{};
    CRynSegmentEvent::GetSymbolColors(colors.main, colors.light, colors.dark, c.hueSaturation, velocity, c.selected,
                                      lift);
    return colors;
}

void FillShape(KepDC& dc, const CKepQuadril& shape, KepColor color) {
    CVrxTraceScope trace(kFileId, 91);
    dc.SelectPen(KepPen{PS_SOLID, 1, color});
    dc.SelectBrush(KepBrush::Solid(color));
    dc.Polygon(shape.GetCorners(), 4);
}

void Outline(KepDC& dc, const KepPoint* points, int count, KepColor color) {
    CVrxTraceScope trace(kFileId, 92);
    dc.SelectPen(KepPen{PS_SOLID, 1, color});
    // The null brush leaves the interior as painted, so an outline can follow the fill.
    dc.SelectBrush(KepBrush::Null());
    dc.Polygon(points, count);
}

// The bevels of a block: light along the top and left, dark along the bottom and right.
void Bevels(KepDC& dc, const CKepQuadril& area, const Colors& colors, int32_t bevel, bool top, bool bottom) {
    CVrxTraceScope trace(kFileId, 93);
    // Edge bands are cut from trapezoids only; another shape stays without bevels.
    if (!area.IsTrapezoid()) return;
    // Stacked chord tones switch top and bottom off where two tones touch; the sides are painted
    // regardless.
    if (top) FillShape(dc, area.GetEdgeBand(2, bevel + 1, false, false, false), colors.light);
    FillShape(dc, area.GetEdgeBand(1, bevel, true, true, false), colors.light);
    if (bottom) FillShape(dc, area.GetEdgeBand(4, bevel, false, false, false), colors.dark);
    FillShape(dc, area.GetEdgeBand(3, bevel, true, true, false), colors.dark);
}

void Block(KepDC& dc, const CKepQuadril& area, const Colors& colors, int32_t bevel) {
    CVrxTraceScope trace(kFileId, 94);
    // The background colour is kept and put back so that the solid fill does not change it for
    // later drawing.
    KepColor bk = dc.GetBkColor();
    dc.FillSolidRect(area.GetBoundingRect(), colors.main);
    dc.SetBkColor(bk);
    Bevels(dc, area, colors, bevel, true, true);
}

// An outlined line: four times in the dark colour, shifted, then once in the light one.
template <typename DrawLine>
void OutlinedLine(KepDC& dc, const Colors& colors, DrawLine draw) {
    CVrxTraceScope trace(kFileId, 95);
    const KepPoint shifts[4] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
    dc.SelectPen(KepPen{PS_SOLID, 1, colors.dark});
    for (const KepPoint& shift : shifts) draw(shift.x, shift.y);
    // The light pass must come last to lie over the dark copies. The callback must not select a
    // pen of its own, or both colours would be lost.
    dc.SelectPen(KepPen{PS_SOLID, 1, colors.light});
    draw(0, 0);
}

// A vertical slice of a trapezoid between fractions of its width.
CKepQuadril VerticalSlice(const CKepQuadril& area, int32_t from, int32_t to, int32_t count) {
    CVrxTraceScope trace(kFileId, 96);
    // Corners 1, 3, 5 and 7 run clockwise from the top left. Top and bottom edges are divided
    // separately, so slanted sides are shared out among the slices, but y is not interpolated,
    // which suits level edges. Neighbours meet without a gap because both compute the same
    // fraction: with width 100 and 8 slices, slice 0 ends and slice 1 starts at MulDiv(100, 1, 8)
    // = 13.
    KepPoint tl = area.GetCorner(1), tr = area.GetCorner(3), br = area.GetCorner(5), bl = area.GetCorner(7);
    CKepQuadril slice;
    slice.SetCorners(tl.x + MulDiv(tr.x - tl.x, from, count), tl.y, tl.x + MulDiv(tr.x - tl.x, to, count), tr.y,
                     bl.x + MulDiv(br.x - bl.x, to, count), br.y, bl.x + MulDiv(br.x - bl.x, from, count), bl.y);
    return slice;
}

// Thousandths, indexed by semitones minus 1: entry n is the sine of n * 7.5 degrees, so 4
// semitones give 500 and 12 give the full 1000.
constexpr int32_t kSlideSines[12] = {130, 259, 383, 500, 609, 707, 793, 866, 924, 966, 991, 1000};

}  // namespace

std::string GetAttributeName(uint32_t bit, int partKind) {
    CVrxTraceScope trace(kFileId, 97);
    // Pairs an attribute bit with its position in the caption string, so this table and the string
    // resource must keep the same order. An unlisted bit, or several bits combined, gives an empty
    // name without loading the string.
    static const std::pair<uint32_t, int> kItems[] = {
        {0x80000000, 0}, {0x40000000, 1}, {0x00800000, 2}, {0x00200000, 3},  {0x08000000, 4},
        {0x02000000, 5}, {0x04000000, 6}, {0x00020000, 7}, {0x00100000, 8},  {0x00010000, 9},
        {0x00400000, 10}, {0x00000008, 11}, {0x00080000, 12}, {0x00040000, 13}, {0x00008000, 14},
        {0x00004000, 15}, {0x00002000, 16}, {0x00001000, 17}, {0x00000800, 18}};
    for (const auto& [itemBit, index] : kItems) {
        if (itemBit != bit) continue;
        const std::string captions = KepLoadString(kMsgAttributeCaptions);
        std::string_view caption = ListItem(captions, index, '|');
        // Item 4 holds two captions split by a comma; part kind 4 takes the first, other kinds the
        // second.
        if (index == 4) caption = ListItem(caption, partKind == 4 ? 0 : 1, ',');
        return std::string(caption);
    }
    return {};
}

void CRynSegmentEvent::GetSymbolColors(KepColor& main, KepColor& light, KepColor& dark, uint16_t hueSaturation,
                                       int32_t velocity, bool selected, int liftPercent) {
    CVrxTraceScope trace(kFileId, 98);
    // Velocity 0 gives 216, 100 gives 216 - 151 = 65 and 127 gives 24.
    int32_t luminance = 216 - MulDiv(192, velocity, 127);
    uint32_t hs = hueSaturation;
    if (selected) {
        luminance = std::min(luminance + 80, 240);
        // Only the low byte, the hue, is kept; saturation 0 is what makes the colour grey.
        hs &= 0xFF;
    }
    luminance = std::clamp(luminance, 0, 240);
    main = HlsToColor(hs | (uint32_t(luminance) << 16));
    // The lift is a percentage of the full scale of 240, not of the current luminance: at velocity
    // 100 a lift of 16 adds 38, giving 103, while the dark colour falls by a fixed 40 to 25. Both
    // are held to 0..240, so very light or dark symbols lose some contrast.
    light = HlsToColor(hs | (uint32_t(std::min(luminance + MulDiv(240, liftPercent, 100), 240)) << 16));
    dark = HlsToColor(hs | (uint32_t(std::max(luminance - 40, 0)) << 16));
}

void CRynSegmentEvent::DrawSymbol(const RynSymbolContext& c) const {
    CVrxTraceScope trace(kFileId, 60);
    // The bound record: one the editor attaches, or one the facade built itself (samples).
    const CKepEventKernel* kernel = GetKernel();
    if (kernel == nullptr || c.dc == nullptr) return;
    KepDC& dc = *c.dc;
    const uint32_t kind = kernel->GetType();
    const CKepQuadril& area = c.area;
    const KepRect bounds = area.GetBoundingRect();
    const int32_t width = bounds.Width();
    const int32_t height = bounds.Height();
    const int32_t middle = (bounds.top + bounds.bottom) / 2;
    const bool hasVelocity = (GetAttributes() & RYN_ATTR_VELOCITY) != 0;
    const int32_t velocity = GetVelocity();
    const bool isChord = kind == RYN_SEG_CHORD_HIT || kind == RYN_SEG_STRUM_CHORD || kind == RYN_SEG_SLIDE_CHORD ||
                         kind == RYN_SEG_VIBRATO_CHORD || kind == RYN_SEG_BEND_CHORD || kind == RYN_SEG_SUSTAIN_CHORD ||
                         kind == RYN_SEG_HUMAN_CHORD;
    // Every return below this point has to restore the saved state, including the clip region that
    // chords narrow.
    int saved = dc.SaveDC();

    // The body.
    if (kind == RYN_SEG_TEXT) {
        dc.FillSolidRect(bounds, c.background);
        if (!c.noBorder) dc.FrameRect(bounds, KepBrush::Solid(KepGetSysColor(COLOR_BTNSHADOW)));
        // One font set is shared by all calls, so it is set up for the current font and height
        // before each use.
        static CKepCompressFonts fonts(8);
        fonts.CreateFonts(dc, c.font, MulDiv(height, 75, 100));
        const std::string text = kernel->GetDataString();
        fonts.SelectFittingFont(dc, width - 2, text);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(HlsToColor(c.hueSaturation | (uint32_t(c.luminance) << 16)));
        KepRect box{bounds.left + 1, bounds.top + 1, bounds.right - 1, bounds.bottom - 1};
        dc.DrawText(text, box, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
        dc.RestoreDC(saved);
        return;
    }
    // A silent event is drawn hollow and gets no overlay. A silent Dynamic Note goes on, because
    // its shape is still shown further down.
    if (hasVelocity && velocity == 0 && kind != RYN_SEG_DYNAMIC_NOTE) {
        CKepQuadril inner(area);
        inner.Inflate(-1, -1);
        uint32_t hs = c.selected ? 0 : c.hueSaturation;
        Outline(dc, inner.GetCorners(), 4, HlsToColor(hs | (uint32_t(c.luminance) << 16)));
        Outline(dc, area.GetCorners(), 4, kBlack);
        dc.RestoreDC(saved);
        return;
    }
    const Colors blockColors = ColorsFor(c, velocity, 16);
    if (isChord) {
        // Shifted human bands may leave the symbol's area; the clip keeps them from painting over
        // neighbours. It stays in force for the chord's overlay too.
        dc.IntersectClipRect(bounds);
        // At least one tone keeps the slicing and the balance valid when the context gives no
        // count.
        const int32_t tones = std::max(1, c.toneCount);
        CRynDynamic balance;
        balance.BuildAround(GetEqualize(), tones, velocity,
                            uint16_t(GetHumanSeed(c.trackTick != KEP_NONE ? c.trackTick : c.tick)), 127,
                            VelocityToPercent(GetEqDepth()));
        std::vector<int32_t> offsets;
        // For other chord kinds the offsets stay empty, which leaves the bands unshifted below.
        if (kind == RYN_SEG_HUMAN_CHORD)
            MakeHumanOffsets(offsets, tones, GetTiming(), GetDuration(), c.tick);
        std::vector<KepPoint> outline;
        for (int tone = 0; tone < tones; ++tone) {
            CKepQuadril band = area.IsTrapezoid() ? area.GetSlice(tone, tones) : area;
            if (!offsets.empty() && GetDuration() > 0) {
                // Offsets are in ticks and are scaled to pixels: an offset of 12 in a duration of
                // 120 moves a 100 pixel wide band by 10. Only the left corners 1 and 7 move, so
                // each tone starts at its own time while the right ends stay in line.
                int32_t shift = MulDiv(width, offsets[size_t(tone)], GetDuration());
                band.SetCorner(band.GetCorner(1).x + shift, band.GetCorner(1).y, 1);
                band.SetCorner(band.GetCorner(7).x + shift, band.GetCorner(7).y, 7);
            }
            const Colors colors = ColorsFor(c, balance.IsBuilt() ? balance.GetValue(tone) : velocity, 16);
            KepColor bk = dc.GetBkColor();
            FillShape(dc, band, colors.main);
            dc.SetBkColor(bk);
            // Tone 0 is the bottom band and the last tone the top one, so only these get the outer
            // horizontal bevels.
            Bevels(dc, band, colors, c.bevel, tone == tones - 1, tone == 0);
            // Collects the left edge from bottom to top; the two right corners added after the
            // loop close it into one stepped outline.
            outline.push_back(band.GetCorner(7));
            outline.push_back(band.GetCorner(1));
        }
        if (kind == RYN_SEG_HUMAN_CHORD) {
            outline.push_back(area.GetCorner(3));
            outline.push_back(area.GetCorner(5));
            Outline(dc, outline.data(), int(outline.size()), kBlack);
        } else {
            Outline(dc, area.GetCorners(), 4, kBlack);
        }
    } else if (kind == RYN_SEG_DYNAMIC_NOTE || kind == RYN_SEG_NOTE_ROLL || kind == RYN_SEG_DRUM_ROLL) {
        const bool roll = kind != RYN_SEG_DYNAMIC_NOTE;
        const int32_t duration = GetDuration();
        const int32_t rate = roll ? GetTiming() : c.defaultRollRate;
        // The shape runs over every hit (or step) of the event; a narrow symbol shows fewer
        // slices, each taking the shape's value at its share of the way.
        const int32_t steps = rate <= 0 || rate > duration ? 1 : duration / rate;
        int32_t slices = steps;
        if (width < 2 * slices) slices = std::max(1, width / 2);
        // Separates the strokes of a roll by up to a quarter of a slice, at least one pixel: width
        // 80 with 8 slices gives 2.
        const int32_t gap = roll ? std::max(1, std::min(width / (4 * slices), width / slices - 1)) : 0;
        const int32_t loudness = velocity == 0 ? 96 : velocity;
        // Shaded as it plays: the shape falls below the velocity, a roll's Human pattern seeded by
        // its Dyn Depth, a Dynamic Note's expression seeded by 0.
        CRynDynamic shape;
        shape.BuildBelow(roll ? GetRollDynamic() : GetDynamic(), steps, loudness,
                         roll ? uint16_t(GetDynDepth()) : uint16_t(0), 127, VelocityToPercent(GetDynDepth()));
        for (int32_t i = 0; i < slices; ++i) {
            // Spreads the slices over the steps so that the first and last steps are both shown: 5
            // slices for 8 steps read steps 0, 2, 4, 5 and 7. A single slice reads step 0 and
            // avoids dividing by zero.
            int32_t step = slices > 1 ? MulDiv(i, steps - 1, slices - 1) : 0;
            const Colors colors = ColorsFor(c, shape.IsBuilt() ? shape.GetValue(step) : loudness, 16);
            CKepQuadril slice = VerticalSlice(area, i, i + 1, slices);
            if (roll && slices > 1) slice.Widen(0, -gap);
            // A silent note keeps its interior unfilled; only the bevels show its shape.
            if (velocity != 0) {
                KepColor bk = dc.GetBkColor();
                FillShape(dc, slice, colors.main);
                dc.SetBkColor(bk);
            }
            if (area.IsTrapezoid()) {
                FillShape(dc, slice.GetEdgeBand(2, c.bevel + 1, false, false, false), colors.light);
                FillShape(dc, slice.GetEdgeBand(4, c.bevel, false, false, false), colors.dark);
            }
        }
        // A silent note shows its bevels at velocity 96, the sides too.
        const Colors sides = ColorsFor(c, loudness, 16);
        // The side bevels belong to the whole symbol, not to a slice, so they are painted after
        // the slices.
        if (area.IsTrapezoid()) {
            FillShape(dc, area.GetEdgeBand(1, c.bevel, true, true, false), sides.light);
            FillShape(dc, area.GetEdgeBand(3, c.bevel, true, true, false), sides.dark);
        }
        Outline(dc, area.GetCorners(), 4, kBlack);
    } else {
        Block(dc, area, blockColors, c.bevel);
        Outline(dc, area.GetCorners(), 4, kBlack);
    }

    // The overlays.
    const int32_t left = bounds.left;
    const int32_t right = bounds.right;
    if (kind == RYN_SEG_SLIDE_NOTE || kind == RYN_SEG_SLIDE_CHORD) {
        const Colors colors = ColorsFor(c, velocity, 45);
        // The percentage moves both inner control points: a higher slide rate holds the line near
        // its starting height for longer.
        const int32_t p = VelocityToPercent(GetSlideRate() / 128);
        const int32_t interval = GetInterval();
        std::vector<int32_t> starts;
        if (kind == RYN_SEG_SLIDE_NOTE) {
            // Interval 0 has no direction, so two curves are drawn, from above and from below.
            // Otherwise one semitone is one symbol height, and the line may start well outside the
            // symbol.
            if (interval == 0)
                starts = {height * 3 / 2, -height * 3 / 2};
            else
                starts = {height * interval};
        } else {
            // A chord's curve stays inside its symbol: the sine table compresses the interval into
            // half the height. With height 42 and interval 3 this is MulDiv(20, 383, 1000) = 8
            // pixels.
            int32_t semitones = std::clamp(std::abs(interval), 1, 12);
            int32_t d = MulDiv(height / 2 - 1, kSlideSines[semitones - 1], 1000);
            if (interval == 0)
                starts = {MulDiv(height / 2 - 1, 130, 1000), -MulDiv(height / 2 - 1, 130, 1000)};
            else
                starts = {interval > 0 ? d : -d};
        }
        for (int32_t d : starts) {
            const int32_t inner = left + MulDiv(width, p, 100);
            // With width 100, d = 20 and p = 50 the points are 20 above the middle at the left, 20
            // and then 10 above it at half width, and on the middle at the right. A negative d
            // mirrors this below.
            const KepPoint curve[4] = {{left, middle - d}, {inner, middle - d}, {inner, middle - MulDiv(d, p, 100)},
                                       {right, middle}};
            OutlinedLine(dc, colors, [&](int32_t dx, int32_t dy) {
                KepPoint moved[4];
                for (int i = 0; i < 4; ++i) moved[i] = {curve[i].x + dx, curve[i].y + dy};
                dc.PolyBezier(moved, 4);
            });
        }
    } else if (kind == RYN_SEG_BEND_NOTE || kind == RYN_SEG_BEND_CHORD) {
        const Colors colors = ColorsFor(c, std::max(velocity, 96), 45);
        const std::vector<uint8_t>& packed = kernel->GetDataArray();
        CRynPitchBend bend;
        bend.SetForDrawing(width - 1, GetBendScale(height - 2), GetPrecision(), packed.empty() ? nullptr : packed.data());
        std::vector<RynBendPoint> bendPoints;
        bend.GetDrawPoints(bendPoints, left + 1, middle, bend.GetDrawPointCount());
        if (bendPoints.size() >= 4) {
            OutlinedLine(dc, colors, [&](int32_t dx, int32_t dy) {
                std::vector<KepPoint> moved;
                for (const RynBendPoint& point : bendPoints) moved.push_back({point.x + dx, point.y + dy});
                // PolyBezier takes one start point plus three for each curve, so surplus points
                // are dropped: 12 points become 10.
                int usable = int(moved.size()) - (int(moved.size()) - 1) % 3;
                dc.PolyBezier(moved.data(), usable);
            });
        }
    } else if (kind == RYN_SEG_VIBRATO_NOTE || kind == RYN_SEG_VIBRATO_CHORD) {
        const Colors colors = ColorsFor(c, velocity, 45);
        const int32_t w = width - 1;
        int32_t n = std::max(w / 10, 3);
        // An even count gives as many swings up as down, and the minimum of 4 keeps the divisor 2
        // * n - 4 above zero.
        if (n % 2 != 0) ++n;
        const int32_t range = kind == RYN_SEG_VIBRATO_CHORD ? height / 2 - 1 : height * 3 / 2;
        const int32_t amplitude = MulDiv(range, GetDynDepth(), 127);
        const int shape = GetDynamic();
        if (shape < 0 || shape > 4) AssertFail(612);
        std::vector<KepPoint> zigzag;
        zigzag.push_back({left + 1, middle});
        for (int32_t i = 1; i < n - 1; ++i) {
            const int32_t x = MulDiv(w, 2 * i - 1, 2 * n - 4);
            int32_t envelope = amplitude;
            // Scales each swing by its place: 1 grows, 2 fades, 3 peaks in the middle, 4 is
            // weakest there, and 0 stays level. With w = 100, x = 25 and amplitude 20 they give 5,
            // 15, 10, 10 and 20.
            switch (shape) {
            case 1: envelope = MulDiv(amplitude, x, w); break;
            case 2: envelope = MulDiv(amplitude, w - x, w); break;
            case 3: envelope = MulDiv(amplitude, w - std::abs(2 * x - w), w); break;
            case 4: envelope = MulDiv(amplitude, std::abs(2 * x - w), w); break;
            default: break;
            }
            zigzag.push_back({left + 1 + x, i % 2 == 0 ? middle + envelope : middle - envelope});
        }
        zigzag.push_back({left + 1 + w, middle});
        OutlinedLine(dc, colors, [&](int32_t dx, int32_t dy) {
            std::vector<KepPoint> moved;
            for (const KepPoint& point : zigzag) moved.push_back({point.x + dx, point.y + dy});
            dc.Polyline(moved);
        });
    } else if ((kind == RYN_SEG_SUSTAIN_NOTE || kind == RYN_SEG_SUSTAIN_CHORD) && width > 1) {
        const Colors colors = ColorsFor(c, 100, 45);
        // A chord's triangle takes half the height of one tone, a note's nearly the full height;
        // neither may be wider than the symbol.
        int32_t size = kind == RYN_SEG_SUSTAIN_CHORD ? height / std::max(1, c.toneCount) / 2 : height - 2;
        size = std::min(size, width);
        const int32_t sustain = GetSustain();
        auto mark = [&](bool press, bool atStart) {
            // The triangle sits in a corner and points inward: a press hangs from the top in
            // black, the other mark rises from the bottom in white.
            const int32_t x = atStart ? left : right - 1;
            const int32_t dir = atStart ? 1 : -1;
            const int32_t y = press ? bounds.top : bounds.bottom - 1;
            const int32_t ydir = press ? 1 : -1;
            const KepPoint triangle[3] = {{x, y}, {x + dir * size, y}, {x, y + ydir * size}};
            dc.SelectPen(KepPen{PS_SOLID, 1, press ? colors.light : colors.dark});
            dc.SelectBrush(KepBrush::Solid(press ? kBlack : 0xFFFFFF));
            dc.Polygon(triangle, 3);
        };
        // Values 0 to 3 draw one mark. Value 4 combines 0 and 3, a press at the start and the
        // opposite at the end; value 5 combines 1 and 2, the reverse.
        if (sustain == 0 || sustain == 4) mark(true, true);
        if (sustain == 1 || sustain == 5) mark(false, true);
        if (sustain == 2 || sustain == 5) mark(true, false);
        if (sustain == 3 || sustain == 4) mark(false, false);
    }
    dc.RestoreDC(saved);
}
