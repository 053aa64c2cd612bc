// Fonts, colours and painting of the song grid.
#include "music/grid/drawer/RynSectionDrawer.h"
#include "platform/gdi/KepSavedDC.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/drawing/KepColors.h"
#include "framework/settings/KepDisplaySettings.h"
#include "framework/settings/KepFormatSettings.h"
#include "music/basics/BarLabel.h"
#include "music/basics/MusicValueTypes.h"
#include "music/basics/NoteNames.h"
#include "music/basics/StyleFragment.h"
#include "music/events/RynCellDrawing.h"
#include "music/events/RynSegment.h"
#include "music/events/RynSongParts.h"
#include "music/grid/drawer/GridRects.h"
#include "music/events/RynTimeSigArray.h"
#include "music/song/RynSection.h"
#include "music/tracks/RynControlArray.h"
#include "platform/core/MulDiv.h"

#include <algorithm>
#include <cstdio>

namespace {
// Draws the banner, bar headers, track cells, mismatch dashes and track labels of the grid, on
// screen or in print. Colours and fonts come from the display settings for the screen and from the
// format settings for print, with small tables pairing the element ids. CreateFonts has to run
// before headers and labels are drawn, because both return at once until haveFonts_ is set.
// Positions come from the geometry methods and are shifted by the scroll offset before drawing.
// Sizes derive from the row height, eighth width and line thickness, so the drawing scales with
// the layout.
constexpr uint16_t kFileId = 3133;

// Names one element in both settings, with its font height as a percentage of the row height. The
// position in kFontSpecs is also the index into fonts_, so the table must keep the order of the
// font constants.
struct FontSpec {
    uint16_t display;
    uint16_t print;
    int percent;
};
// Bar numbers, time signatures, key signatures, track titles, tempo, volume, substyles.
constexpr FontSpec kFontSpecs[] = {{211, 202, 70}, {217, 204, 60}, {234, 205, 60}, {218, 203, 80},
                                   {221, 207, 65}, {220, 206, 65}, {224, 208, 60}};
// Kept out of the table because labels need a set of sizes to fit their strip, not one font in
// fonts_.
constexpr FontSpec kMarkerFont {225, 209, 85};

struct ColorMap {
    uint16_t display;
    uint16_t print;
};
// Lists the elements GetElementColor accepts; another id asserts there. The pairs shared with the
// font table must agree, or text would take its font and its colour from different print elements.
constexpr ColorMap kColorMap[] = {{208, 211}, {211, 202}, {217, 204}, {220, 206}, {221, 207},
                                  {224, 208}, {225, 209}, {231, 210}, {234, 205}};
constexpr uint16_t kMuteBackground = 231;
constexpr uint16_t kSongFrame = 201;
constexpr uint16_t kFrameSchemeElement = 33;
constexpr uint32_t kPrintOwnFace = 1; // a print element's definition: it has a face of its own

std::string Decimal(int32_t value)
{
    CVrxTraceScope trace(kFileId, 8);
    // The longest value, -2147483648, needs 11 characters and the terminator, so 16 is enough.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

} // namespace

// Callers pass the display id in print too, and the table turns it into the print id. Absent
// settings give 0 without a fault; only an id outside the table asserts.
KepColor CRynSectionDrawer::GetElementColor(uint16_t element) const
{
    CVrxTraceScope trace(kFileId, 6);
    const auto* entry = std::find_if(std::begin(kColorMap), std::end(kColorMap),
                                     [&](const ColorMap& m) { return m.display == element; });
    if (entry == std::end(kColorMap)) {
        AssertFail(2190);
        return 0;
    }
    if (kind_ == kScreen)
        return display_ != nullptr ? display_->GetColor(element) : 0;
    const CKepPrintElement* printed = format_ != nullptr ? format_->GetElement(entry->print) : nullptr;
    if (printed == nullptr)
        return 0;
    // A print element holds a text and a back colour. The mute element is used as a fill, so it
    // gives the back colour, while the others are used for text and lines.
    return element == kMuteBackground ? printed->GetBackColor() : printed->GetTextColor();
}

// Takes a display id for both kinds of output. CreateFonts replaces the height of the result, so
// what counts here is the face and style.
KepLogFont CRynSectionDrawer::GetElementFont(uint16_t element) const
{
    CVrxTraceScope trace(kFileId, 7);
    KepLogFont font;
    const FontSpec* spec = element == kMarkerFont.display ? &kMarkerFont : nullptr;
    for (const FontSpec& entry : kFontSpecs)
        if (entry.display == element)
            spec = &entry;
    if (spec == nullptr) {
        AssertFail(2144);
        return font;
    }
    if (kind_ == kScreen) {
        if (display_ == nullptr)
            return font;
        const KepDisplayElementDef* def = CKepDisplaySettings::GetElementDef(element);
        const CKepDisplayElement* own = display_->GetElement(element);
        if (def == nullptr || own == nullptr) {
            AssertFail(2144);
            return font;
        }
        const CKepDisplayElement* source = own;
        // An element without a face of its own borrows the font of the element named in
        // fontSource. If that element cannot be found, its own entry is used.
        if ((def->kindAndFields & kKepElementFace) == 0 && def->fontSource != 0 && def->fontSource < 0xFFFE)
            if (const CKepDisplayElement* other = display_->GetElement(def->fontSource))
                source = other;
        return CKepDisplaySettings::GetElementLogFont(*source);
    }
    // In print the element's print counterpart gives the font.
    const CKepPrintElement* printed = format_ != nullptr ? format_->GetElement(spec->print) : nullptr;
    if (printed == nullptr) {
        AssertFail(2144);
        return font;
    }
    return printed->GetLogFont();
}

// Unlike GetElementColor, the id goes straight to the settings in use, so it must already be a
// display id on screen and a print id in print. A print element that is not found gives black text
// on white.
KepColor CRynSectionDrawer::GetTrackColor(uint16_t element, bool text) const
{
    CVrxTraceScope trace(kFileId, 9);
    if (kind_ == kScreen)
        return display_ != nullptr ? display_->GetColor(element) : 0;
    const CKepPrintElement* printed = format_ != nullptr ? format_->GetElement(element) : nullptr;
    if (printed == nullptr)
        return text ? 0x000000 : 0xFFFFFF;
    return text ? printed->GetTextColor() : printed->GetBackColor();
}

// Returns a default font when the element has no face of its own. DrawTracks checks for a height
// of 0 and puts in its own size.
KepLogFont CRynSectionDrawer::GetTrackFont(uint16_t element) const
{
    CVrxTraceScope trace(kFileId, 10);
    if (kind_ == kScreen) {
        const KepDisplayElementDef* def = CKepDisplaySettings::GetElementDef(element);
        const CKepDisplayElement* own = display_ != nullptr ? display_->GetElement(element) : nullptr;
        if (def == nullptr || own == nullptr || (def->kindAndFields & kKepElementFace) == 0)
            return {};
        return CKepDisplaySettings::GetElementLogFont(*own);
    }
    // Only an element defined with a font of its own gives one.
    const CKepPrintElement* printed = format_ != nullptr ? format_->GetElement(element) : nullptr;
    if (printed == nullptr)
        return {};
    const KepPrintElementDef* def = CKepFormatSettings::GetElementDef(element);
    if (def == nullptr || (def->fields & kPrintOwnFace) == 0)
        return {};
    return printed->GetLogFont();
}

// The screen frame follows the colour scheme, not the display settings; in print it is the text
// colour of the frame element.
KepColor CRynSectionDrawer::GetFrameColor() const
{
    CVrxTraceScope trace(kFileId, 11);
    if (kind_ == kScreen)
        return GetSchemeElementColor(kFrameSchemeElement, scheme_);
    const CKepPrintElement* frame = format_ != nullptr ? format_->GetElement(kSongFrame) : nullptr;
    return frame != nullptr ? frame->GetTextColor() : 0;
}

void CRynSectionDrawer::CreateFonts(KepDC& dc)
{
    CVrxTraceScope trace(kFileId, 12);
    for (int i = 0; i < kFontCount; ++i) {
        const FontSpec& spec = kFontSpecs[i];
        KepLogFont font = GetElementFont(spec.display);
        // At a row height of 20, 70 percent gives 14. The lower limit of 1 keeps tiny rows from
        // asking for height 0, which Windows takes as a request for the default size. The heights
        // are fixed here, so a new row height needs another call.
        font.height = std::max<int32_t>(1, MulDiv(rowHeight_, spec.percent, 100));
        fonts_[size_t(i)] = font;
    }
    KepLogFont marker = GetElementFont(kMarkerFont.display);
    markerFonts_.CreateFonts(dc, marker, std::max<int32_t>(1, MulDiv(rowHeight_, kMarkerFont.percent, 100)));
    haveFonts_ = true;
}

KepRect CRynSectionDrawer::GetCellTextRect(const KepRect& cell) const
{
    CVrxTraceScope trace(kFileId, 13);
    // An eighth of the row on both sides, at least one pixel: at a row height of 24 the text is
    // inset by 3.
    const int32_t pad = std::max<int32_t>(1, rowHeight_ / 8);
    return {cell.left + pad, cell.top, cell.right - pad, cell.bottom};
}

void CRynSectionDrawer::DrawBanner(KepDC& dc, int32_t scrollX, int32_t scrollY, const std::string& caption,
                                   bool isProtected, bool published, const std::vector<std::string>& credits) const
{
    CVrxTraceScope trace(kFileId, 1);
    if (gridrect::IsEmpty(banner_) || !bannerDrawer_.IsLaidOut())
        return;
    bannerDrawer_.Draw(dc, banner_.left - scrollX, banner_.top - scrollY, caption, isProtected, published, credits);
}

// Draws bars first to last from left to right, in that order, because meter, tempo and volume are
// carried from one bar to the next. In each bar the lines come first, then the number, the meter,
// the tempo and volume, and last the marker strip.
void CRynSectionDrawer::DrawBarHeaders(KepDC& dc, int32_t scrollX, int32_t scrollY, int first, int last,
                                       bool volumePercent, uint16_t substyleMask) const
{
    CVrxTraceScope trace(kFileId, 2);
    if (section_ == nullptr || first < 0 || last >= barCount_ || first > last || !haveFonts_)
        return;
    KepSavedDC saved(dc);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextAlign(TA_LEFT | TA_TOP);
    const int32_t k = thickness_;
    const KepColor frame = GetFrameColor();
    const KepPen tempoPen {PS_SOLID, k, GetElementColor(221)};
    const KepPen volumePen {PS_SOLID, k, GetElementColor(220)};
    const CRynControlArray& bars = section_->GetBarArray();
    auto hasBarEvent = [&](int bar) {
        return !bars.GetMarkerLabel(bar).empty() || bars.GetMarkerSubstyle(bar) != 0 || bars.GetMarkerKey(bar) != 0;
    };
    // Walk back so that a marker strip beginning left of the painted bars is drawn too.
    int32_t walked = 0;
    // Sixteen row heights, or 320 pixels at a row height of 20. The walk also stops at the start
    // of the line and at a bar with a marker of its own, since no strip from further left passes
    // either.
    const int32_t walkLimit = MulDiv(rowHeight_, 48, 3);
    while (first > 0 && !hasBarEvent(first) && GetLineBar(GetLineOfBar(first), true) != first && walked < walkLimit) {
        walked += barRects_.GetAt(first).Width();
        --first;
    }
    // These starting values must be read after the walk, because first may have moved. Bar 0 is
    // compared with the section's own meter, so it shows a time signature only where it differs;
    // DrawTrackLabels draws the section's meter.
    uint16_t meter = first == 0 ? section_->GetMeter() : bars.GetTimeSig(first - 1);
    // Factors are in millionths: 1000000 leaves the section's tempo or volume as it is.
    int32_t tempoFactor = first == 0 ? 1000000 : bars.GetFactorAt(true, first);
    int32_t volumeFactor = first == 0 ? 1000000 : bars.GetFactorAt(false, first);
    const int32_t sectionTempo = section_->GetTempo();
    const int32_t sectionVolume = section_->GetVolume();
    const int32_t tickLength = MulDiv(30, rowHeight_, 100);

    // An empty text means there is no value to print. hasSlope is separate because a slope of 0 is
    // still a line to draw, a level one.
    struct Change {
        std::string start;
        std::string end;
        int32_t slope = 0;
        bool hasSlope = false;
    };
    // Reads a bar's tempo or volume event and also moves current on to the factor in force after
    // it. It must therefore run once per bar, even where nothing ends up drawn.
    auto readChange = [&](bool tempo, int bar, int32_t& current) {
        Change change;
        const CKepEventKernel* event = bars.GetFactorEvent(tempo, bar);
        if (event == nullptr)
            return change;
        auto valueText = [&](int32_t factor) {
            // The section tempo is in tenths: 1200 with a factor of 1100000 gives 1320 and prints
            // as 132.
            if (tempo)
                return Decimal(MulDiv(sectionTempo, factor, 1000000) / 10);
            // The volume's upper seven bits of fourteen are shown: 12800 at factor 500000 gives
            // 6400, and shifted by 7 that is 50.
            int32_t value = (MulDiv(sectionVolume, factor, 1000000) >> 7) & 0x7F;
            return Decimal(volumePercent ? VelocityToPercent(value) : value);
        };
        const int mode = event->GetByte(0);
        const int32_t startFactor = event->GetLong(1);
        const int32_t endFactor = event->GetLong(2);
        // Mode 0 sets a value at once, mode 1 moves from the current value to an end value, and
        // mode 2 sets a start value and then moves to the end value.
        if (mode == 0 || mode == 2) {
            change.start = valueText(startFactor);
            current = startFactor;
        }
        if (mode == 1 || mode == 2) {
            change.end = valueText(endFactor);
            // Positive when the value falls, because y grows downwards. A drop from 1000000 to
            // 750000 at a row height of 20 gives 10 pixels; larger changes are held to one row
            // height. In mode 2, current already holds the event's own start value at this point.
            change.slope = std::clamp(MulDiv(current - endFactor, 2 * rowHeight_, 1000000), -rowHeight_, rowHeight_);
            change.hasSlope = true;
            current = endFactor;
        }
        return change;
    };

    for (int bar = first; bar <= last; ++bar) {
        const uint16_t barMeter = bars.GetTimeSig(bar);
        const bool meterChanged = barMeter != meter;
        meter = barMeter;
        const Change tempo = readChange(true, bar, tempoFactor);
        const Change volume = readChange(false, bar, volumeFactor);
        const KepRect header = gridrect::Offset(GetCellRect(-1, bar), -scrollX, -scrollY);

        // Bar lines, beat ticks and the base line.
        dc.FillSolidRect({header.left, header.bottom - tickLength / 2 - k, header.left + k, header.bottom}, frame);
        // A bar draws its left line only, and the next bar closes it. The last bar of a line has
        // no neighbour to the right and needs its own closing line. The test for the last bar
        // comes first, so that no line is asked for a bar past the end.
        const bool lineEnd = bar == barCount_ - 1 || GetLineOfBar(bar + 1) != GetLineOfBar(bar);
        if (lineEnd)
            dc.FillSolidRect({header.right, header.bottom - tickLength / 2 - k, header.right + k, header.bottom}, frame);
        const int32_t eighths = std::max<int32_t>(1, bars.GetEighthCount(bar));
        const int denominator = meter & 0xFF;
        // Beat distance in eighths: 4 for halves, 2 for quarters, 1 for eighths and for other
        // denominators. A bar of eight eighths over quarters gets ticks at 2, 4 and 6; position 0
        // is the bar line itself.
        const int32_t step = denominator == 2 || denominator == 4 || denominator == 8 ? 8 / denominator : 1;
        for (int32_t e = step; e < eighths; e += step) {
            const int32_t x = header.left + MulDiv(header.Width(), e, eighths);
            dc.FillSolidRect({x, header.bottom - tickLength / 2, x + k, header.bottom}, frame);
        }
        dc.FillSolidRect({header.left, header.bottom - k + 1 - 1, header.right + k, header.bottom}, frame);

        // Bar number.
        dc.SelectFont(fonts_[kBarNumbers]);
        dc.SetTextColor(GetElementColor(211));
        const KepRect numberRect = gridrect::Offset(GetBarNumberRect(bar), -scrollX, -scrollY);
        const std::string label = GetBarLabel(bar, section_->GetDescriptor().pickupBars);
        // Widened by a row height on both sides, so that a long label stays centred on the bar
        // line without being cut.
        KepRect numberText {numberRect.left - rowHeight_, numberRect.top, numberRect.right + rowHeight_,
                            numberRect.bottom};
        dc.DrawText(label, numberText, DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);

        // Text area for meter, tempo and volume.
        KepRect area = header;
        area.left += eighthWidth_ / 2;
        area.right -= eighthWidth_ / 2;
        area.bottom -= header.Height() / 5;
        if (meterChanged) {
            const int32_t left = area.left + eighthWidth_ / 6;
            DrawTimeSig(dc, {left, area.top, left + eighthWidth_, area.bottom}, meter, false);
            // Moves the free area past the time signature, so that tempo and volume start beside
            // it.
            area.left += MulDiv(eighthWidth_, 2, 3);
        }
        const Change* changes[2] = {&tempo, &volume};
        for (int i = 0; i < 2; ++i) {
            const Change& change = *changes[i];
            // Tempo goes first, then volume in whatever space is left. A start text takes space
            // from the left and an end text from the right; once the area is empty, the rest is
            // skipped.
            if (gridrect::IsEmpty(area) || (change.start.empty() && change.end.empty()))
                continue;
            dc.SelectFont(fonts_[i == 0 ? kTempo : kVolume]);
            dc.SetTextColor(GetElementColor(i == 0 ? 221 : 220));
            const std::string start = std::string(i == 0 ? "T" : "V") + change.start;
            KepRect place = area;
            dc.DrawText(start, place, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            area.left += dc.GetTextExtent(start).cx + rowHeight_ / 6;
            if (!change.end.empty()) {
                place = area;
                dc.DrawText(change.end, place, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
                area.right -= dc.GetTextExtent(change.end).cx + rowHeight_ / 6;
            }
        }
        // A second pass, because the slope lines fill the space between the texts, and that is
        // known only after both changes have been written. Tempo and volume lines share the same
        // area.
        for (int i = 0; i < 2; ++i) {
            const Change& change = *changes[i];
            if (!change.hasSlope || gridrect::IsEmpty(area))
                continue;
            dc.SelectPen(i == 0 ? tempoPen : volumePen);
            // The line is centred on the area's height: a slope of 10 starts 5 pixels above the
            // middle and ends 5 below.
            dc.MoveTo(area.left, (area.top + area.bottom - change.slope) / 2);
            dc.LineTo(area.right, (area.top + area.bottom + change.slope) / 2);
        }

        // Marker strip: substyle box, key tag and label.
        const uint8_t substyle = bars.GetMarkerSubstyle(bar);
        const uint16_t key = bars.GetMarkerKey(bar);
        const std::string markerLabel = bars.GetMarkerLabel(bar);
        if (substyle == 0 && key == 0 && markerLabel.empty())
            continue;
        KepRect strip = gridrect::Offset(GetMarkerRect(bar), -scrollX, -scrollY);
        if (substyle != 0) {
            const int32_t h = strip.Height();
            // The box is inset by an eighth of the strip's height. At a height of 40 it is 30 wide
            // and starts 5 in, and the strip then continues 48 pixels from its old left edge.
            KepRect box {strip.left + h / 8, strip.top + h / 8, strip.left + h - h / 8, strip.bottom - h / 8};
            KepColor color = GetElementColor(224);
            // The mask counts down from bit 15: substyle 1 tests bit 15 and substyle 4 tests bit
            // 12. kRynSubstyleX counts as offered whatever the mask holds. One that is not offered
            // is still drawn, in grey.
            const bool offered = substyle == kRynSubstyleX
                                 || (substyle >= 1 && substyle <= 4 && (substyleMask & (1u << (15 - (substyle - 1)))) != 0);
            if (!offered)
                color = GrayColor(color);
            dc.SelectFont(fonts_[kSubstyles]);
            dc.SetTextColor(color);
            KepRect letterRect = box;
            dc.DrawText(std::string(1, SubstyleLetter(substyle)), letterRect,
                        DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            dc.FillSolidRect({box.left, box.top + 1, box.right - 1, box.top + 1 + k}, color);
            dc.FillSolidRect({box.left, box.bottom - k, box.right - 1, box.bottom}, color);
            dc.FillSolidRect({box.left, box.top + 1, box.left + k, box.bottom}, color);
            dc.FillSolidRect({box.right - 1 - k, box.top + 1, box.right - 1, box.bottom}, color);
            strip.left += MulDiv(h, 6, 5);
        }
        if (key != 0)
            strip.left += DrawKeyTag(dc, strip, key, false) + strip.Height() / 3;
        // Box and key tag have already moved strip.left, so the label font is fitted to the width
        // that remains, which can run on over following bars without markers.
        if (!markerLabel.empty() && !gridrect::IsEmpty(strip)) {
            dc.SelectFont(markerFonts_.SelectFittingFont(dc, strip.Width(), markerLabel));
            dc.SetTextColor(GetElementColor(225));
            dc.DrawText(markerLabel, strip, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
    }
}

// Builds one draw request per track and reuses it for the track's segments that meet the drawn
// bars. Fonts, colours and naming are set once; cell list, selection, cursor and content are set
// anew for each segment before DrawCells.
void CRynSectionDrawer::DrawTracks(KepDC& dc, int32_t scrollX, int32_t scrollY, int first, int last,
                                   const CRynFormulaSettings* chordFormulas, const CRynFormulaSettings* scaleFormulas,
                                   uint16_t harmonyB, uint16_t harmonyA, uint32_t harmonyC, bool shading,
                                   const RynCell& current, const RynCellRange& selection, bool focused,
                                   int32_t editorWidth) const
{
    CVrxTraceScope trace(kFileId, 3);
    if (section_ == nullptr || first < 0 || last >= barCount_ || first > last)
        return;
    const int32_t spanStart = GetBarStart(first);
    const int32_t spanEnd = GetBarStart(last + 1);
    const CRynSongParts& parts = section_->GetParts();
    const KepColor frame = GetFrameColor();
    CKepRectArray cells;
    for (int track = 0; track < trackCount_; ++track) {
        const RynPartRecord* part = parts.GetAt(track);
        const CRynSegmentArray* array = section_->GetTrackArray(track);
        if (part == nullptr || array == nullptr)
            continue;
        const uint8_t kind = array->GetKind();
        const bool harmony = kind == 1 || kind == 3;
        RynCellDrawRequest request;
        request.dc = &dc;
        request.cells = &cells;
        request.separatorWidth = thickness_;
        request.font = GetTrackFont(trackElements_[size_t(track)]);
        // GetTrackFont returned no usable font, so the text gets 70 percent of the row height, at
        // least one pixel.
        if (request.font.height == 0)
            request.font.height = std::max<int32_t>(1, MulDiv(rowHeight_, 70, 100));
        request.textColor = GetTrackColor(trackElements_[size_t(track)], true);
        // A muted part takes its background from the mute element instead of the track's data
        // element; the text colour stays the same.
        request.backColor = (part->stateFlags & RYN_PART_MUTED) != 0
                                ? GetElementColor(kMuteBackground)
                                : GetTrackColor(trackDataElements_[size_t(track)], false);
        request.separatorColor = frame;
        request.focus = focused;
        request.separators = true;
        request.shaded = shading;
        request.focusInset = editorWidth;
        const CKepEventKernel* range = &part->rangeSetting;
        // A part whose range setting has type 0 uses the one found through its track id instead.
        if (range->GetType() == 0)
            range = parts.GetLinkedRange(part->trackId);
        request.partSetting = range;
        request.namingA = harmony ? harmonyA : 0;
        request.namingB = harmony ? harmonyB : 0;
        request.namingC = harmony ? harmonyC : 0;
        request.formulas = kind == 1 ? chordFormulas : (kind == 3 ? scaleFormulas : nullptr);

        const int firstSegment = section_->SegmentIndexAt(track, spanStart);
        // spanEnd is the start of the bar after last, so the tick before it finds the last segment
        // that is really in the drawn bars.
        const int lastSegment = section_->SegmentIndexAt(track, spanEnd - 1);
        if (firstSegment == KEP_NONE || lastSegment == KEP_NONE)
            continue;
        for (int segment = firstSegment; segment <= lastSegment; ++segment) {
            const CRynSegment* own = section_->GetSegment(track, segment);
            if (own == nullptr)
                continue;
            // Fills the list with the cells of the whole segment, drawn or not, so firstCell and
            // lastCell can be plain indices into it.
            const int count = GetSegmentCells(cells, request.rangeFirst, request.rangeLast, request.cursorCell, track,
                                              segment, scrollX, scrollY, current, selection);
            if (count == 0)
                continue;
            const KepRange span = section_->GetSegmentRange(track, segment);
            // A segment that reaches beyond the drawn bars draws its cells from the bar holding
            // the span's start to the bar before the one holding the span's end.
            request.firstCell = span.first < spanStart ? section_->GetBarInSegment(track, segment, spanStart - span.first) : 0;
            // For a segment over bars 2 to 6 with bars 4 to 5 drawn, firstCell is 2 and lastCell
            // is 4 - 1 = 3.
            request.lastCell =
                span.last > spanEnd ? section_->GetBarInSegment(track, segment, spanEnd - span.first) - 1 : count - 1;
            const CRynSegment* sounding = section_->ResolveSegment(track, segment);
            // Set only if ResolveSegment gives a segment other than this one; null means there is
            // no substitute content.
            request.content = sounding != own ? sounding : nullptr;
            own->DrawCells(request);
            // The frame line under every run of adjacent cells.
            int runStart = request.firstCell;
            for (int i = request.firstCell; i <= request.lastCell; ++i) {
                // A gap shows where a segment wraps: cells 100 to 200 and 200 to 300 form one run,
                // and a next cell at 50 starts another. Testing for the last cell first keeps
                // GetAt(i + 1) inside the drawn cells.
                const bool runEnds = i == request.lastCell || cells.GetAt(i).right != cells.GetAt(i + 1).left;
                if (!runEnds)
                    continue;
                const KepRect& a = cells.GetAt(runStart);
                const KepRect& b = cells.GetAt(i);
                dc.FillSolidRect({a.left, b.bottom - thickness_ + 1 - 1, b.right + thickness_, b.bottom}, frame);
                runStart = i + 1;
            }
        }
    }
}

// Underlines the stretches where a linked harmony track conflicts, with dashes along the bottom of
// its row. The ticks come in pairs of start and end, so an odd count asserts and that track is
// skipped.
void CRynSectionDrawer::DrawMismatchMarks(KepDC& dc, int32_t scrollX, int32_t scrollY) const
{
    CVrxTraceScope trace(kFileId, 5);
    if (section_ == nullptr || lineCount_ == 0)
        return;
    std::vector<uint16_t> followers;
    section_->ListSecondLinkedHarmony(followers);
    const KepColor mismatch = GetElementColor(208);
    const KepColor white = GetStandardColor(15);
    // At least one pixel, since the dash loop steps by this amount and would not end with a step
    // of 0.
    const int32_t dash = std::max<int32_t>(1, rowHeight_ / 3);
    std::vector<int32_t> ticks;
    for (uint16_t id : followers) {
        const int row = section_->FindTrack(id);
        if (row == KEP_NONE || section_->FindHarmonyConflicts(ticks, id) == 0)
            continue;
        if (ticks.size() % 2 != 0) {
            AssertFail(1066);
            continue;
        }
        size_t pair = 0;
        for (int line = 0; line < lineCount_ && pair < ticks.size(); ++line) {
            const KepRect rect = gridrect::Offset(lineRects_.GetAt(line), -scrollX, -scrollY);
            const int32_t lineStart = GetLineTick(line, false);
            const int32_t lineEnd = GetLineTick(line, true);
            // At least 1, because it is the divisor in xOf.
            const int32_t lineLength = std::max<int32_t>(1, lineEnd - lineStart);
            const int32_t top = rect.top + (row + 2) * rowHeight_ - thickness_ + 1;
            auto xOf = [&](int32_t tick) {
                // Ticks are clamped to the line, so a stretch running over a line break is drawn
                // up to the right edge here and from the left edge on the next line.
                return rect.left + MulDiv(rect.Width(), std::clamp(tick, lineStart, lineEnd) - lineStart, lineLength);
            };
            size_t next = pair;
            // Stops at the first pair that starts on a later line, which relies on the pairs being
            // in ascending order.
            for (size_t i = pair; i < ticks.size() && ticks[i] < lineEnd; i += 2) {
                const int32_t left = xOf(ticks[i]) + 1;
                const int32_t right = xOf(ticks[i + 1]);
                bool coloured = true;
                for (int32_t x = left; x < right; x += dash, coloured = !coloured)
                    dc.FillSolidRect({x, top, std::min(right, x + dash), top + thickness_}, coloured ? mismatch : white);
                // A pair that ends within the line is done; one that runs on is drawn again.
                if (ticks[i + 1] <= lineEnd && next == i)
                    next = i + 2;
            }
            pair = next;
        }
    }
}

// Draws the labels left of bar 0, so they appear beside the first line only. The strip is five row
// heights wide and starts at the marker row: key on top, meter beside the header, then one name
// per track.
void CRynSectionDrawer::DrawTrackLabels(KepDC& dc, const KepRect& paint, int32_t scrollX, int32_t scrollY) const
{
    CVrxTraceScope trace(kFileId, 4);
    if (section_ == nullptr || barCount_ == 0 || !haveFonts_)
        return;
    const KepRect column = GetBarRect(0, 2);
    KepRect strip {column.left - 5 * rowHeight_, column.top, column.left, column.bottom};
    strip = gridrect::Offset(strip, -scrollX, -scrollY);
    if (!gridrect::Meets(strip, paint))
        return;
    KepSavedDC saved(dc);
    const int32_t half = rowHeight_ / 2;
    const KepRect markerRow {strip.left, strip.top, strip.right - half, strip.top + rowHeight_};
    // From here on the strip starts at the header row, so track rows are offset by (track + 1)
    // rows, as in GetCellRect. markerRow had to be taken before this step.
    strip.top += rowHeight_;
    const KepRect headerRow {strip.left, strip.top, strip.right - half, strip.top + rowHeight_};
    DrawTimeSig(dc, headerRow, section_->GetMeter(), true);
    if (section_->GetKey() != 0)
        DrawKeyTag(dc, markerRow, section_->GetKey(), true);
    dc.SelectFont(fonts_[kTrackTitles]);
    dc.SetBkMode(TRANSPARENT);
    // Unwrapped layout or pickup bars allow names of up to 10 characters; otherwise the short name
    // is cut to 3.
    const bool longNames = !wrapped_ || section_->GetDescriptor().pickupBars > 0;
    const CRynSongParts& parts = section_->GetParts();
    for (int track = 0; track < trackCount_; ++track) {
        const RynPartRecord* part = parts.GetAt(track);
        if (part == nullptr)
            continue;
        KepRect row {strip.left, strip.top + (track + 1) * rowHeight_, strip.right - half,
                     strip.top + (track + 2) * rowHeight_};
        dc.SetTextColor(GetTrackColor(trackElements_[size_t(track)], true));
        const std::string name = longNames ? part->name.substr(0, 10) : part->shortName.substr(0, 3);
        dc.DrawText(name, row, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
}

// The high byte is the upper number and the low byte the lower one: 0x0304 draws 3 over 4. Both
// use the wider number's width, so they stay centred on each other, for example in 12 over 8.
void CRynSectionDrawer::DrawTimeSig(KepDC& dc, const KepRect& rect, uint16_t timeSig, bool rightAligned) const
{
    CVrxTraceScope trace(kFileId, 14);
    KepSavedDC saved(dc);
    dc.SelectFont(fonts_[kTimeSigs]);
    dc.SetTextColor(GetElementColor(217));
    dc.SetBkMode(TRANSPARENT);
    const std::string top = Decimal(timeSig >> 8);
    const std::string bottom = Decimal(timeSig & 0xFF);
    const int32_t width = std::max(dc.GetTextExtent(top).cx, dc.GetTextExtent(bottom).cx);
    const int32_t left = rightAligned ? rect.right - width : rect.left;
    const int32_t middle = (rect.top + rect.bottom) / 2;
    const int32_t height = dc.GetTextExtent(top).cy;
    KepRect upper {left, rect.top - 1, left + width, rect.top - 1 + height};
    // The lower number starts just above the middle, and DT_NOCLIP lets both run past the rect,
    // since two lines of digits may be taller than the row.
    KepRect lower {left, middle - 2, left + width, middle - 2 + height};
    dc.DrawText(top, upper, DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
    dc.DrawText(bottom, lower, DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
}

// Draws the key name in a tag with a solid block on the left and a point on the right. Returns the
// width used, so that DrawBarHeaders can place the label after it.
int32_t CRynSectionDrawer::DrawKeyTag(KepDC& dc, const KepRect& rect, uint16_t key, bool rightAligned) const
{
    CVrxTraceScope trace(kFileId, 15);
    KepSavedDC saved(dc);
    dc.SelectFont(fonts_[kKeySigs]);
    const KepColor color = GetElementColor(234);
    dc.SetTextColor(color);
    dc.SetBkMode(TRANSPARENT);
    const std::string text = " " + FormatNoteName(key);
    // The width of the solid block grows with the layout: an eighth width of 32 with 32 eighths
    // per line gives 4 pixels.
    const int32_t e = eighthWidth_ * eighthsPerLine_ / 256;
    KepRect box = rect;
    const int32_t sixth = rect.Height() / 6;
    box.top += sixth;
    box.bottom -= sixth;
    // An odd height gives the point a true middle row: 16 becomes 17, with 8 pixels above and 8
    // below the tip.
    if (box.Height() % 2 == 0)
        box.bottom += 1;
    const int32_t h = box.Height();
    const int32_t width = dc.GetTextExtent(text).cx;
    // Right-aligned text leaves half the height for the point, whose tip then falls on box.right.
    // Left-aligned text leaves room for the block instead.
    const int32_t textLeft = rightAligned ? box.right - h / 2 - width : box.left + e;
    KepRect place {textLeft, box.top, textLeft + width, box.bottom};
    dc.DrawText(text, place, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
    const int32_t k = thickness_;
    dc.FillSolidRect({textLeft - e, box.top, textLeft, box.bottom}, color);
    dc.SelectPen({PS_SOLID, k, color});
    const int32_t right = textLeft + width;
    // The outline runs along the top, out to the tip and back along the bottom. It is left open on
    // the left, where the solid block closes it.
    dc.MoveTo(textLeft, box.top + k / 2);
    dc.LineTo(right, box.top + k / 2);
    dc.LineTo(right + h / 2, box.top + h / 2);
    dc.LineTo(right, box.bottom - k + k / 2);
    dc.LineTo(textLeft - k, box.bottom - k + k / 2);
    // Block, text and point plus half a block width of space: with e 4, h 17 and a text width of
    // 30 this is 8 + 6 + 30 = 44.
    return h / 2 + MulDiv(e, 3, 2) + width;
}
