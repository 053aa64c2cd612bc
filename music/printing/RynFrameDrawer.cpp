/*
 * Lays a section of a song out as lines of bars, each with a strip for labels, one for chords and
 * one for lyrics, and draws them page by page. Layout has to run first: it copies the bar data,
 * breaks the bars into lines, collects chords and lyrics and fits them to the lines. AddPages then
 * groups the lines into pages, and the drawing methods work from the stored results without going
 * back to the section. Text positions and widths are kept in ticks and become device units through
 * TicksToX when drawn.
 */
#include "music/printing/RynFrameDrawer.h"
#include "music/printing/RynChordText.h"

#include "common/VrxTrace.h"
#include "framework/drawing/KepDrawing.h"
#include "framework/drawing/KepPrintScaling.h"
#include "framework/settings/KepFormatSettings.h"
#include "framework/settings/KepPrintElement.h"
#include "music/basics/BarLabel.h"
#include "music/basics/NoteArithmetic.h"
#include "music/basics/NoteNames.h"
#include "music/basics/NoteSpelling.h"
#include "music/events/RynChordSegment.h"
#include "music/events/RynLyricSegment.h"
#include "music/events/RynSongParts.h"
#include "music/events/SegmentEventKinds.h"
#include "music/settings/RynFrameSettings.h"
#include "music/song/RynSection.h"
#include "music/theory/RynFormula.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynInverter.h"
#include "music/theory/RynPattern.h"
#include "music/events/RynTimeSigArray.h"
#include "music/tracks/RynControlArray.h"
#include "platform/core/MulDiv.h"
#include "common/VrxTraceScope.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2275;
}  // namespace

namespace {
constexpr uint16_t kFrameElement = 201;
constexpr uint16_t kBarNumberElement = 202;
constexpr uint16_t kTimeSigElement = 204;
constexpr uint16_t kLabelElement = 209;
constexpr uint16_t kChordElement = 212;
constexpr uint16_t kLyricElement = 213;
constexpr uint16_t kTextOutsideLine = 758;
constexpr uint8_t kNoPitch = 128;

// An element that is not found gives step 0, which the callers' (step + 5) / 5 turns into the
// natural size.
int SizeStep(const CKepFormatSettings& format, uint16_t id)
{
    CVrxTraceScope trace(kFileId, 1);
    const CKepPrintElement* element = format.GetElement(id);
    return element != nullptr ? element->GetSizeStep() : 0;
}

// Halves at -2, two thirds at -1, one and a half at 1, doubles at 2.
int32_t ScaleByStep(int32_t value, int step)
{
    CVrxTraceScope trace(kFileId, 2);
    return KepScaleBySizeStep(value, step, 100);
}

// Takes the face and style from the settings but the height from the layout. A width of 0 lets the
// font keep the natural proportions for that height.
KepLogFont FontAt(const CKepFormatSettings& format, uint16_t id, int32_t height)
{
    CVrxTraceScope trace(kFileId, 3);
    KepLogFont font = format.GetFont(id);
    font.height = height;
    font.width = 0;
    return font;
}

// Replaces the text at the same tick, else inserts it in tick order.
void PutText(std::vector<RynSheetText>& texts, RynSheetText text, bool replace)
{
    CVrxTraceScope trace(kFileId, 4);
    // Both searches rely on the list being sorted by tick. Without replacement a new text goes
    // behind those at the same tick, so equal ticks keep their order of arrival.
    auto at = std::lower_bound(texts.begin(), texts.end(), text.tick,
                               [](const RynSheetText& t, int32_t tick) { return t.tick < tick; });
    if (replace && at != texts.end() && at->tick == text.tick)
        *at = std::move(text);
    else
        texts.insert(std::upper_bound(texts.begin(), texts.end(), text.tick,
                                      [](int32_t tick, const RynSheetText& t) { return tick < t.tick; }),
                     std::move(text));
}
} // namespace

CRynFrameDrawer::CRynFrameDrawer() : chordFonts_(10), lyricFonts_(8)
{
    CVrxTraceScope trace(kFileId, 5);
    Reset();
}

CRynFrameDrawer::~CRynFrameDrawer()
{
    CVrxTraceScope trace(kFileId, 6);
    Reset();
}

void CRynFrameDrawer::Reset()
{
    // Bar range, pickup count, colours and fonts are not cleared here; the next Layout overwrites
    // them. Until then laidOut_ and the empty lines_ keep DrawPage from drawing, and tpq_ = 1
    // keeps TicksToX from dividing by zero.
    CVrxTraceScope trace(kFileId, 7);
    laidOut_ = false;
    content_ = {};
    width_ = totalHeight_ = 0;
    measures_ = {};
    tpq_ = 1;
    thickness_ = 1;
    lines_.clear();
    labels_.clear();
    barStarts_.clear();
    timeSigs_.clear();
    chords_.clear();
    lyrics_.clear();
    banner_.Reset();
}

// request.section must point to a section. Each stage feeds the next: the measures decide the
// lines and font sizes, the bar range decides which texts are collected, and fitting needs lines,
// fonts and texts together.
void CRynFrameDrawer::Layout(KepDC& dc, const Request& request, const CRynFrameSettings& settings,
                             const CKepFormatSettings& format)
{
    CVrxTraceScope trace(kFileId, 8);
    Reset();
    content_ = request.content;
    laidOut_ = true;
    width_ = content_.right - content_.left;
    const int32_t height = content_.bottom - content_.top;
    // A line length of 0 in the settings means the song's own; if that is not positive either, a
    // line holds 16 quarters.
    int32_t quarters = settings.lineQuarters != 0 ? settings.lineQuarters : request.songLineQuarters;
    if (quarters <= 0)
        quarters = 16;
    measures_.lineEighths = 2 * quarters;
    // Whole units per eighth: a width of 1950 with 32 eighths gives 60, and the remaining 30 units
    // are not used. The minimum of 1 matters because FitTexts divides by this value.
    measures_.eighthWidth = std::max(1, width_ / measures_.lineEighths);
    const int32_t u = measures_.eighthWidth;
    int32_t r = MulDiv(u, 8, 6);
    // The row height follows the eighth width: 60 gives 80, which sizeLine 0 leaves at 80 and
    // sizeLine 5 doubles to 160.
    measures_.rowHeight = std::max(1, MulDiv(r, settings.sizeLine + 5, 5));
    measures_.lineSpacing = ScaleByStep(u / 2, settings.spaceLine);
    measures_.sectionDivider = settings.sectionDivider;
    // The line thickness grows with the page: 2000 by 2800 gives 4800 / 1500 = 3 at step 0. The
    // minimum of 1 keeps the frame visible on small areas.
    thickness_ = std::max(1, MulDiv((width_ + height) / 1500, SizeStep(format, kFrameElement) + 5, 5));

    const CRynSection& section = *request.section;
    tpq_ = std::max(1, section.GetTicksPerQuarter());
    const CRynControlArray& bars = section.GetBarArray();
    const int32_t count = bars.GetCount();
    const CRynTimeSigArray& timeline = section.GetTimeline();
    pickupCount_ = section.GetDescriptor().pickupBars;
    std::vector<RynFrameBar> frameBars(size_t(std::max(0, count)));
    for (int32_t bar = 0; bar < count; ++bar) {
        labels_.push_back(bars.GetMarkerLabel(bar));
        frameBars[size_t(bar)].eighths = std::max(1, bars.GetEighthCount(bar));
        frameBars[size_t(bar)].labelled = !labels_.back().empty();
        barStarts_.push_back(timeline.GetBarStart(bar));
        timeSigs_.push_back(timeline.GetTimeSig(bar));
    }
    // One entry more than there are bars: the section's length closes the last bar, so BarEnd can
    // read the start of the following bar there too.
    barStarts_.push_back(section.GetLength());
    firstBar_ = request.firstBar;
    lastBar_ = request.lastBar;
    // A range that does not fit the section, such as a last bar of -1, selects the whole section.
    // With no bars the range becomes 0 to -1, which CollectTexts treats as empty.
    if (firstBar_ < 0 || lastBar_ >= count || lastBar_ < firstBar_) {
        firstBar_ = 0;
        lastBar_ = count - 1;
    }
    totalHeight_ = RynLayoutFrameLines(frameBars, pickupCount_, firstBar_, lastBar_, measures_, lines_);

    CreateTools(dc, format);
    CollectTexts(request, settings);
    FitTexts(dc, chords_, settings.fitChord, chordFonts_);
    FitTexts(dc, lyrics_, settings.fitLyric, lyricFonts_);
    banner_.Layout(dc, CRynBannerDrawer::kPrinted, width_, 4 * measures_.rowHeight, nullptr, &format);
}

void CRynFrameDrawer::CreateTools(KepDC& dc, const CKepFormatSettings& format)
{
    CVrxTraceScope trace(kFileId, 9);
    frameColor_ = format.GetColor(kFrameElement, true);
    timeSigColor_ = format.GetColor(kTimeSigElement, true);
    barNumberColor_ = format.GetColor(kBarNumberElement, true);
    labelColor_ = format.GetColor(kLabelElement, true);
    lyricColor_ = format.GetColor(kLyricElement, true);
    chordColor_ = format.GetColor(kChordElement, true);
    const int32_t r = measures_.rowHeight;
    // With a row height of 100, chords, lyrics and labels start from 70, bar numbers get 45 and
    // time signatures 40. Only chords and lyrics are scaled further by the size step of their
    // element.
    const int32_t base = MulDiv(r, 70, 100);
    chordFonts_.CreateFonts(dc, format.GetFont(kChordElement),
                            MulDiv(base, SizeStep(format, kChordElement) + 5, 5));
    lyricFonts_.CreateFonts(dc, format.GetFont(kLyricElement),
                            MulDiv(base, SizeStep(format, kLyricElement) + 5, 5));
    labelFont_ = FontAt(format, kLabelElement, base);
    barNumberFont_ = FontAt(format, kBarNumberElement, MulDiv(r, 45, 100));
    timeSigFont_ = FontAt(format, kTimeSigElement, MulDiv(r, 40, 100));
}

void CRynFrameDrawer::CollectTexts(const Request& request, const CRynFrameSettings& settings)
{
    CVrxTraceScope trace(kFileId, 10);
    const CRynSection& section = *request.section;
    if (lastBar_ < firstBar_)
        return;
    // The range is half open: a text exactly on the end tick belongs to the bar after it and is
    // left out.
    const int32_t from = BarStart(firstBar_);
    const int32_t to = BarEnd(lastBar_);

    if (const int track = request.lyricTrack != 0 ? section.FindTrack(request.lyricTrack) : -1; track >= 0) {
        const CRynSegmentArray& array = *section.GetTrackArray(track);
        for (int i = 0; i < array.GetCount(); ++i) {
            const CRynSegment& cell = *array.GetAt(i);
            const int32_t start = array.GetStart(i);
            for (int e = 0; e < cell.GetCount(); ++e) {
                if (cell.GetTypeAt(e) != CRynLyricSegment::kText)
                    continue;
                // Event times count from the start of their segment, so the segment's start is
                // added to get a tick in the section.
                const int32_t tick = start + cell.GetTime(e);
                if (tick < from || tick >= to)
                    continue;
                const CKepEventKernel& event = *cell.GetEvent(e);
                std::string text = event.GetDataString();
                // A leading "[" is a marker and is not printed: "[Hello" is stored as " Hello".
                // Where two lyrics share a tick, the later one read replaces the earlier.
                if (!text.empty() && text[0] == '[')
                    text.erase(0, 1);
                PutText(lyrics_, RynSheetText {tick, " " + text, event.GetInt(0)}, true);
            }
        }
    }

    const int track = request.chordTrack != 0 ? section.FindTrack(request.chordTrack) : -1;
    const CRynFormulaSettings* formulas = section.GetFormulaSet(true);
    if (track < 0 || formulas == nullptr)
        return;
    // The inversion choice prints the lowest note the chord part voices.
    CRynInverter inverter;
    const RynPartRecord* part = section.GetParts().Lookup(request.chordTrack);
    // The inverter is used only when the part has a chord range to voice in. Otherwise the choice
    // falls back to names without a slash, because bass then stays at kNoPitch.
    const bool inversions =
        settings.slashChord == 2 && part != nullptr && part->rangeSetting.GetType() == RYN_SEG_CHORD_RANGE;
    if (inversions)
        inverter.Setup(formulas, &part->rangeSetting);
    const CRynSegmentArray& array = *section.GetTrackArray(track);
    for (int i = 0; i < array.GetCount(); ++i) {
        const int32_t start = array.GetStart(i);
        const auto* cell = dynamic_cast<const CRynChordSegment*>(array.GetAt(i));
        if (start < from || start >= to || cell == nullptr)
            continue;
        // Each printed chord is voiced after the printed ones before it.
        if (inversions)
            cell->VoiceInto(inverter, false);
        const CRynPattern pattern(cell->GetPattern());
        if (!pattern.IsValid())
            continue;
        uint16_t root = cell->GetRoot();
        // A chord without a spelled root of its own gets one from its pattern, following the
        // preference for flats or sharps.
        if (IsNoNote(root))
            root = SpellNote(pattern.GetRoot(), request.preference);
        std::string text = " " + formulas->FormatScaleName(pattern.GetValue(), root);
        uint8_t bass = kNoPitch;
        if (settings.slashChord == 1) {
            bass = cell->GetBass();
        } else if (inversions) {
            bass = inverter.GetVoicing().GetLowest();
        }
        const CRynFormula* type = formulas->FindById(pattern.GetMask());
        // The slash is added only for a real pitch whose note differs from the root: a C chord
        // with E lowest gets "/E", one with C lowest gets nothing. The spelling carries the note
        // in its high byte, hence the shift.
        if (bass != kNoPitch && type != nullptr) {
            const int note = PitchToNote(bass);
            if (note != 0 && note != int(pattern.GetRoot()))
                text += "/" + GetNoteName(uint16_t(type->GetPitchSpelling(root, bass, request.preference, request.naming) >> 8));
        }
        // Chords are not replaced, so two that start on the same tick are both kept, in the order
        // of their segments.
        PutText(chords_, RynSheetText {start, std::move(text), array.GetLength(i)}, false);
    }
}

int32_t CRynFrameDrawer::BarStart(int32_t bar) const
{
    CVrxTraceScope trace(kFileId, 11);
    if (barStarts_.empty())
        return 0;
    // Out of range bars are clamped: a negative bar gives the start of the first, and a bar past
    // the end gives the section's length.
    return barStarts_[size_t(std::clamp<int32_t>(bar, 0, int32_t(barStarts_.size()) - 1))];
}

int32_t CRynFrameDrawer::BarEnd(int32_t bar) const
{
    CVrxTraceScope trace(kFileId, 12);
    return BarStart(bar + 1);
}

int32_t CRynFrameDrawer::LineStartTick(int line) const
{
    CVrxTraceScope trace(kFileId, 13);
    return BarStart(lines_[size_t(line)].startBar);
}

int32_t CRynFrameDrawer::LineEndTick(int line) const
{
    CVrxTraceScope trace(kFileId, 14);
    // A line ends where the next one starts, and the last line ends with lastBar_. The lines thus
    // join without gaps, and a tick within the range belongs to one line only.
    return line + 1 < int(lines_.size()) ? LineStartTick(line + 1) : BarEnd(lastBar_);
}

int32_t CRynFrameDrawer::TicksToX(int32_t ticks) const
{
    CVrxTraceScope trace(kFileId, 15);
    // A quarter is two eighths wide: with 480 ticks per quarter and an eighth width of 60, 480
    // ticks become 120 units.
    return MulDiv(ticks, 2 * measures_.eighthWidth, tpq_);
}

// Works in three steps: texts that cross a line's end are moved or cut, widths are adjusted to
// what the text needs, and modes 2 and 3 then shift the texts within each line to make room for
// narrow ones. Texts must come in tick order, and their order is kept.
void CRynFrameDrawer::FitTexts(KepDC& dc, std::vector<RynSheetText>& texts, uint16_t mode,
                               const CKepCompressFonts& fonts)
{
    CVrxTraceScope trace(kFileId, 16);
    if (texts.empty() || fonts.GetFont() == nullptr)
        return;
    const int32_t u = measures_.eighthWidth;
    // Measuring uses the device's current font, so the unfitted font is selected for the whole
    // pass and the caller's is put back at the end.
    const KepLogFont previous = dc.SelectFont(*fonts.GetFont());
    const auto measured = [&](const RynSheetText& t) { return dc.GetTextExtent(t.text).cx; };

    // Texts running past a line's end move to the next line when they begin just before
    // it, and are cut at the end otherwise.
    for (int line = 1; line < int(lines_.size()); ++line) {
        const int32_t e = LineStartTick(line);
        auto after = std::lower_bound(texts.begin(), texts.end(), e,
                                      [](const RynSheetText& t, int32_t tick) { return t.tick < tick; });
        if (after == texts.begin())
            continue;
        RynSheetText& last = *(after - 1);
        const int32_t d = last.tick;
        if (d + last.width <= e)
            continue;
        // The limit is twice the text's printed width, but at most an eighth. With 480 ticks per
        // quarter and a long text the limit is 240: one starting 100 ticks before the line's end
        // moves to the next line, one starting 300 before it stays and is cut to 300.
        const int32_t m = std::min(MulDiv(measured(last), tpq_, u), tpq_ / 2);
        if (e - d < m) {
            if (after != texts.end()) {
                // The text already on the line's first tick steps back by one, so the moved text
                // comes before it and the ticks stay in rising order. The moved text gets no more
                // than the space up to its follower.
                if (after->tick == e)
                    after->tick = e + 1;
                last.width = std::min(last.width, after->tick - e);
            }
            last.tick = e;
        } else {
            last.width = e - d;
        }
    }

    for (int line = 0; line < int(lines_.size()); ++line) {
        const int32_t s = LineStartTick(line);
        const int32_t z = LineEndTick(line);
        std::vector<RynSheetText*> own;
        for (RynSheetText& t : texts)
            if (t.tick >= s && t.tick < z)
                own.push_back(&t);
        if (own.empty())
            continue;
        std::vector<int32_t> needs;
        for (size_t i = 0; i < own.size(); ++i) {
            RynSheetText& t = *own[i];
            const int32_t f = i + 1 < own.size() ? own[i + 1]->tick : z;
            // The printed width in ticks: 90 units at an eighth width of 60 need 90 * 480 / 120 =
            // 360.
            const int32_t need = MulDiv(measured(t), tpq_, 2 * u);
            // A short text grows towards its need but not into the next text: needing 360 with the
            // next one 300 ticks away, it gets 300. A long one is cut to 110 percent of its need,
            // here 396, which frees the rest of a held note for its neighbours.
            if (t.width < need && t.width < f - t.tick)
                t.width = std::min(need, f - t.tick);
            else if (t.width > MulDiv(need, 11, 10))
                t.width = MulDiv(need, 11, 10);
            // Mode 3 is content with three quarters of the need, 270 instead of 360, and leaves
            // the rest to the narrower fonts chosen in DrawTexts.
            needs.push_back(mode == 3 ? MulDiv(need, 3, 4) : need);
        }
        // Other modes stop here: widths are adjusted, but the texts stay on their own ticks.
        if (mode != 2 && mode != 3)
            continue;
        std::vector<int32_t> gaps;
        int64_t sumW = 0;
        int64_t sumNeed = 0;
        for (size_t i = 0; i < own.size(); ++i) {
            // The empty ticks before each text, counted for the first one from the start of the
            // line.
            gaps.push_back(i == 0 ? own[i]->tick - s : own[i]->tick - (own[i - 1]->tick + own[i - 1]->width));
            sumW += own[i]->width;
            sumNeed += std::max(own[i]->width, needs[i]);
        }
        // free is all the empty space in the line, including that after the last text. target is
        // the total width wanted, limited to the line's length, so target - sumW is what has to be
        // taken from the gaps.
        const int64_t free = int64_t(z - s) - sumW;
        const int64_t target = std::min<int64_t>(z - s, sumNeed);
        int64_t r = s;
        // Gaps shrink and narrow texts grow in proportion. In a line of 1920 ticks, take texts at
        // 0, 240 and 1320 with widths 240, 480 and 480, each needing 480. sumW is 1200, target
        // 1440 and free 720. The first grows to 480 and pushes the second to 480; the third's gap
        // of 600 loses 240 * 600 / 720 = 200, which puts it at 1360.
        for (size_t i = 0; i < own.size(); ++i) {
            RynSheetText& t = *own[i];
            int64_t tick = r + gaps[i];
            // With no free space there is no gap to take from, and the division by free has to be
            // skipped.
            if (free != 0)
                tick -= MulDiv(int32_t(target - sumW), gaps[i], int32_t(free));
            if (needs[i] > t.width && target > sumW && sumNeed > sumW)
                t.width += MulDiv(int32_t(target - sumW), needs[i] - t.width, int32_t(sumNeed - sumW));
            t.tick = int32_t(tick);
            r = tick + t.width;
        }
        // A text starting at or after the line's end would fail the range test in DrawTexts and be
        // missing from this line.
        if (own.back()->tick >= z)
            AssertFail(kTextOutsideLine);
    }
    dc.SelectFont(previous);
}

// The first and last item of a page are indexes into lines_, which DrawPage uses directly. The
// pages are therefore valid only until the next Layout or Reset.
void CRynFrameDrawer::AddPages(CKepReportIndex& index, const CRynFrameSettings& settings, bool showFooter) const
{
    CVrxTraceScope trace(kFileId, 17);
    std::vector<std::pair<int, int>> pages;
    RynPaginateFrameLines(lines_, measures_.rowHeight, content_.bottom - content_.top, settings.sectionDivider,
                          pages);
    for (const auto& [first, last] : pages)
        index.AddPage(nullptr, first, nullptr, last, showFooter, false, false);
}

void CRynFrameDrawer::DrawFirstPage(KepDC& dc, const ReportPage& page, const CRynFrameSettings& settings, int32_t x,
                                    int32_t y, const std::string& title,
                                    const std::vector<std::string>& credits) const
{
    CVrxTraceScope trace(kFileId, 18);
    banner_.Draw(dc, x, y, title, false, false, credits);
    DrawPage(dc, page, settings, x, y, true);
}

void CRynFrameDrawer::DrawPage(KepDC& dc, const ReportPage& page, const CRynFrameSettings& settings, int32_t x,
                               int32_t y, bool firstPage) const
{
    CVrxTraceScope trace(kFileId, 19);
    if (!laidOut_ || page.firstItem < 0 || page.lastItem < page.firstItem ||
        page.lastItem >= int(lines_.size()))
        return;
    const int saved = dc.SaveDC();
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextAlign(TA_LEFT | TA_TOP);
    // The first page keeps each line's laid-out distance from y. Later pages move their first line
    // up to y: a line laid out at 5000 with y = 300 gives an offset of -4700.
    const int32_t offset = firstPage ? y : y - lines_[size_t(page.firstItem)].rect.top;
    const int32_t r = measures_.rowHeight;
    const int32_t t = thickness_;
    for (int line = page.firstItem; line <= page.lastItem; ++line) {
        KepRect rect = lines_[size_t(line)].rect;
        rect = {rect.left + x, rect.top + offset, rect.right + x, rect.bottom + offset};
        const auto strip = [&](int k) {
            // Each strip reaches half a thickness beyond its row on both sides, so neighbouring
            // boxes share one border. With rows of 80 and a thickness of 4, strip 1 covers 78 to
            // 162 and strip 2 starts at 158.
            return KepRect {rect.left, rect.top + k * r - t / 2, rect.right, rect.top + (k + 1) * r + t / 2};
        };
        const KepRect top = strip(0);
        // The opening time signature stands in the margin left of the first line, a third of a row
        // away from it. Later changes are drawn inside the label strip.
        if (line == 0 && settings.frameCover != 0 && settings.timeSignatures && !timeSigs_.empty()) {
            const int32_t right = rect.left - r / 3;
            DrawTimeSig(dc, timeSigs_[size_t(lines_[0].startBar)], KepRect {right - 4 * r, top.top, right, top.bottom},
                        true);
        }
        DrawLabelStrip(dc, line, top, settings);
        // frameCover decides what is framed and where bar marks go: 2 frames chords and lyrics
        // with the marks in the label strip, 1 frames only the lyrics with the marks in the chord
        // strip, and 0 draws neither frames nor marks.
        if (settings.frameCover == 2 && settings.barMarks != 0)
            DrawBarMarks(dc, line, top);
        const KepRect middle = strip(1);
        if (settings.frameCover == 2)
            DrawBox(dc, middle);
        DrawTexts(dc, line, middle, true);
        if (settings.frameCover == 1 && settings.barMarks != 0)
            DrawBarMarks(dc, line, middle);
        const KepRect bottom = strip(2);
        if (settings.frameCover != 0)
            DrawBox(dc, bottom);
        DrawTexts(dc, line, bottom, false);
    }
    dc.RestoreDC(saved);
}

void CRynFrameDrawer::DrawBox(KepDC& dc, const KepRect& rect) const
{
    CVrxTraceScope trace(kFileId, 20);
    DrawFrame(dc, rect, thickness_, frameColor_, KepColor(0xFFFFFFFF));
}

void CRynFrameDrawer::DrawLabelStrip(KepDC& dc, int line, const KepRect& strip,
                                     const CRynFrameSettings& settings) const
{
    CVrxTraceScope trace(kFileId, 21);
    const int32_t h = strip.bottom - strip.top;
    const int32_t lineStart = LineStartTick(line);
    // The first bar beyond this line; the last line runs through lastBar_, hence the + 1.
    const int32_t end = line + 1 < int(lines_.size()) ? lines_[size_t(line) + 1].startBar : lastBar_ + 1;
    for (int32_t bar = lines_[size_t(line)].startBar; bar < end; ++bar) {
        KepRect box {strip.left + TicksToX(BarStart(bar) - lineStart), strip.top,
                     strip.left + TicksToX(BarEnd(bar) - lineStart), strip.bottom};
        if (settings.barMarks == 2 && settings.frameCover != 0) {
            dc.SelectFont(barNumberFont_);
            dc.SetTextColor(barNumberColor_);
            const std::string number = GetBarLabel(bar, pickupCount_);
            const int32_t w = dc.GetTextExtent(number).cx;
            // The number is centred on the bar's left edge: 30 wide, it reaches from 16 before the
            // edge to 16 after it. The box then gives up half the number and a quarter of the
            // strip's height on both sides, the right one making room for the next bar's number.
            KepRect text {box.left - (w + 2) / 2, box.top, box.left - (w + 2) / 2 + w + 2, box.bottom};
            dc.DrawText(number, text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
            box.left += w / 2 + h / 4;
            box.right -= w / 2 + h / 4;
        }
        // Only a change from the bar before is drawn, also across a line break. The test for bar >
        // 0 must come before the look at the previous bar. What follows in the strip moves right
        // by the width drawn.
        if (settings.timeSignatures && settings.frameCover != 0 && bar > 0 &&
            timeSigs_[size_t(bar)] != timeSigs_[size_t(bar) - 1])
            box.left += DrawTimeSig(dc, timeSigs_[size_t(bar)], box, false) + h / 4;
        if (!labels_[size_t(bar)].empty()) {
            dc.SelectFont(labelFont_);
            dc.SetTextColor(labelColor_);
            // The label starts after the number and time signature and is not clipped, so a long
            // one may run on over the following bars.
            KepRect text = box;
            dc.DrawText(labels_[size_t(bar)], text, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
        }
    }
}

int32_t CRynFrameDrawer::DrawTimeSig(KepDC& dc, uint16_t timeSig, KepRect rect, bool right) const
{
    CVrxTraceScope trace(kFileId, 22);
    dc.SelectFont(timeSigFont_);
    dc.SetTextColor(timeSigColor_);
    // The high byte is the upper number and the low byte the lower one: 0x0304 prints as 3 over 4.
    const std::string upper = std::to_string(timeSig >> 8);
    const std::string lower = std::to_string(timeSig & 0xFF);
    // The wider number sets the width for both, which are centred over each other. It is returned
    // so that the label strip can continue behind them.
    const int32_t w = std::max(dc.GetTextExtent(upper).cx, dc.GetTextExtent(lower).cx);
    const int32_t shrink = (rect.bottom - rect.top) / 12;
    rect.top += shrink;
    rect.bottom -= shrink;
    if (right)
        rect.left = rect.right - w - 1;
    else
        rect.right = rect.left + w + 1;
    const int32_t middle = (rect.top + rect.bottom) / 2;
    KepRect top {rect.left, rect.top, rect.right, middle};
    KepRect bottom {rect.left, middle, rect.right, rect.bottom};
    dc.DrawText(upper, top, DT_CENTER | DT_BOTTOM | DT_SINGLELINE | DT_NOCLIP);
    dc.DrawText(lower, bottom, DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOCLIP);
    return w;
}

void CRynFrameDrawer::DrawTexts(KepDC& dc, int line, const KepRect& strip, bool chords) const
{
    CVrxTraceScope trace(kFileId, 23);
    const std::vector<RynSheetText>& texts = chords ? chords_ : lyrics_;
    const CKepCompressFonts& fonts = chords ? chordFonts_ : lyricFonts_;
    if (texts.empty() || fonts.GetFont() == nullptr)
        return;
    const KepLogFont previous = dc.SelectFont(*fonts.GetFont());
    dc.SetTextColor(chords ? chordColor_ : lyricColor_);
    const int32_t s = LineStartTick(line);
    const int32_t z = LineEndTick(line);
    for (const RynSheetText& t : texts) {
        // The same half-open test as in FitTexts, so a text is drawn on the line it was fitted to.
        if (t.tick < s || t.tick >= z)
            continue;
        std::string text = t.text;
        // A lyric ending in "_" is printed with a hyphen, "hel_" as "hel-". The change is made on
        // a copy and the stored text stays as it was.
        if (!chords && !text.empty() && text.back() == '_')
            text.back() = '-';
        KepRect box {strip.left + TicksToX(t.tick - s), strip.top, strip.left + TicksToX(t.tick + t.width - s),
                     strip.bottom};
        const int32_t room = TicksToX(t.width);
        // The signs in chord names are glyphs rather than letters of the font, so Draw has to be
        // told how far the fitted font is narrowed. Lyrics are plain text and need no percentage;
        // what still does not fit their box is clipped.
        const int percent = chords ? fonts.GetFittingPercent(dc, room, text) : 100;
        fonts.SelectFittingFont(dc, room, text);
        if (chords)
            CRynChordText::Draw(dc, text, box, true, percent, KepPen {PS_SOLID, 1, chordColor_});
        else
            dc.DrawText(text, box, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    dc.SelectFont(previous);
}

void CRynFrameDrawer::DrawBarMarks(KepDC& dc, int line, const KepRect& strip) const
{
    CVrxTraceScope trace(kFileId, 24);
    const KepBrush brush = KepBrush::Solid(frameColor_);
    const int32_t lineStart = LineStartTick(line);
    const int32_t end = line + 1 < int(lines_.size()) ? lines_[size_t(line) + 1].startBar : lastBar_ + 1;
    // Each mark stands on the bottom edge and takes a fifth of the strip: in a strip 84 high it is
    // 16 high.
    const int32_t rise = (strip.bottom - strip.top) / 5;
    for (int32_t bar = lines_[size_t(line)].startBar; bar < end; ++bar) {
        // A mark stands at the start of each bar, including the first of the line; the line's end
        // gets none from this loop.
        const int32_t x = strip.left + TicksToX(BarStart(bar) - lineStart);
        dc.FillRect(KepRect {x, strip.bottom - rise, x + thickness_, strip.bottom}, brush);
    }
}
