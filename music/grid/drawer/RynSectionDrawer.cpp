/*
 * Computes the geometry of one section's grid and answers which line a bar stands on, where lines
 * and bars start in ticks, and how far a tick moves between lines. Layout checks its input, clears
 * the old state, derives the line thickness, eighth width and row height, then hands over to the
 * wrapped or the single-line layout. Both of these append bar rectangles in bar order and close
 * each line through CloseLine, which builds the line tables. The queries read only those tables,
 * the bar starts and the section pointer, so they mean something only after a successful Layout,
 * and the section must outlive them.
 */
#include "music/grid/drawer/RynSectionDrawer.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/settings/KepFormatSettings.h"
#include "music/grid/drawer/GridRects.h"
#include "music/events/RynTimeSigArray.h"
#include "music/song/RynSection.h"
#include "music/tracks/RynControlArray.h"
#include "platform/core/MulDiv.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 3130;
constexpr uint16_t kSongFramePrint = 201;
} // namespace

CRynSectionDrawer::CRynSectionDrawer() {
    CVrxTraceScope trace(kFileId, 5);
    Reset();
}

CRynSectionDrawer::~CRynSectionDrawer() {
    CVrxTraceScope trace(kFileId, 6);
    Reset();
}

// Returns the grid to its state without a section. The minimum row height is left alone, so a
// value set once holds through every later Layout, which itself starts with a reset.
void CRynSectionDrawer::Reset()
{
    CVrxTraceScope trace(kFileId, 7);
    section_ = nullptr;
    kind_ = kScreen;
    display_ = nullptr;
    format_ = nullptr;
    scheme_ = 0;
    trackElements_.clear();
    trackDataElements_.clear();
    layout_ = {};
    wrapped_ = false;
    eighthsPerLine_ = thickness_ = hMargin_ = vMargin_ = eighthWidth_ = rowHeight_ = 0;
    gridLeft_ = gridTop_ = lineGap_ = 0;
    lineFirstBars_.RemoveAll();
    lineRects_.RemoveAll();
    lineTops_.RemoveAll();
    barRects_.RemoveAll();
    barStarts_.clear();
    lineCount_ = barCount_ = trackCount_ = 0;
    banner_ = {};
    totalWidth_ = totalHeight_ = 0;
    fonts_ = {};
    haveFonts_ = false;
    markerFonts_.DeleteFonts();
    bannerDrawer_.Reset();
}

void CRynSectionDrawer::Layout(KepDC& dc, uint16_t gridKind, const CRynSection* section,
                               const std::vector<uint16_t>& trackElements,
                               const std::vector<uint16_t>& trackDataElements, int32_t left, int32_t top,
                               int32_t right, int32_t bottom, int32_t horizontalMargin, int32_t verticalMargin,
                               bool forceSingleLine, bool forceWrap, int32_t eighthsPerLine, int32_t rowRatio,
                               bool bannerShown, uint16_t colorScheme, const CKepDisplaySettings* display,
                               const CKepFormatSettings* format)
{
    CVrxTraceScope trace(kFileId, 1);
    const bool print = gridKind == kPreview || gridKind == kPrinter;
    // Refused settings return before the reset, so the previous layout stays in force. The later
    // checks return after it and leave the grid without a section.
    if ((print && (format == nullptr || display != nullptr)) || (gridKind == kScreen && (display == nullptr || format != nullptr))
        || gridKind > kPrinter) {
        AssertFail(175);
        return;
    }
    Reset();
    if (section == nullptr || eighthsPerLine <= 0)
        return;
    trackCount_ = section->GetTrackCount();
    if (int(trackElements.size()) != trackCount_ || int(trackDataElements.size()) != trackCount_) {
        AssertFail(175);
        return;
    }
    kind_ = gridKind;
    scheme_ = colorScheme;
    section_ = section;
    display_ = display;
    format_ = format;
    trackElements_ = trackElements;
    trackDataElements_ = trackDataElements;
    layout_ = {left, top, right, bottom};
    eighthsPerLine_ = eighthsPerLine;
    hMargin_ = horizontalMargin;
    vMargin_ = verticalMargin;

    barCount_ = section->GetBarCount();
    const CRynTimeSigArray& timeline = section->GetTimeline();
    // The extra entry holds the section's length, so a bar's length is always the next entry minus
    // its own, the last bar included.
    barStarts_.resize(size_t(barCount_) + 1);
    for (int bar = 0; bar < barCount_; ++bar)
        barStarts_[size_t(bar)] = timeline.GetBarStart(bar);
    barStarts_[size_t(barCount_)] = section->GetLength();

    if (!print) {
        thickness_ = 1;
    } else {
        // Paper lines scale with the page: 4 ten-thousandths of width plus height, so 2000 by 3000
        // gives 2. The size step then adds fifths of that, so step 5 doubles it, and a preview
        // doubles the result again. The final maximum keeps a strongly negative step from making
        // the line vanish.
        int32_t t = std::max<int32_t>(1, MulDiv(right - left + bottom - top, 4, 10000));
        int step = 0;
        if (const CKepPrintElement* frame = format->GetElement(kSongFramePrint))
            step = frame->GetSizeStep();
        t = MulDiv(t, step + 5, 5);
        if (gridKind == kPreview)
            t *= 2;
        thickness_ = std::max<int32_t>(1, t);
    }
    // Whole units only: a width of 1000 with margins of 20 and 33 eighths per line gives 960 / 33
    // = 29. The grid is then 957 wide, and the 3 left over go into the centring, (1000 - 957) / 2
    // = 21.
    eighthWidth_ = std::max<int32_t>(1, (right - left - 2 * horizontalMargin) / eighthsPerLine);
    const int32_t gridWidth = eighthWidth_ * eighthsPerLine;
    const int32_t centring = ((right - left) - gridWidth) / 2;
    // RowFloor depends on kind_, which therefore has to be set before this point.
    rowHeight_ = std::max<int32_t>(RowFloor(), MulDiv(gridWidth, rowRatio, 3600));
    lineGap_ = 2 * rowHeight_;
    if (forceSingleLine)
        wrapped_ = false;
    else if (forceWrap)
        wrapped_ = true;
    else
        wrapped_ = rowHeight_ * trackCount_ + lineGap_ + verticalMargin <= bottom - top;

    if (wrapped_)
        LayoutWrapped(gridWidth, centring, bannerShown);
    else
        LayoutSingleLine(gridWidth, centring, bannerShown);
    CreateFonts(dc);
    // The banner's size is known only once one of the two layouts has run. Preview and printer
    // share the banner's printed mode.
    if (bannerShown && !gridrect::IsEmpty(banner_))
        bannerDrawer_.Layout(dc, kind_ == kScreen ? CRynBannerDrawer::kScreen : CRynBannerDrawer::kPrinted,
                             banner_.Width(), banner_.Height(), display_, format_);
}

KepRect CRynSectionDrawer::GetBannerIconRect(bool right) const
{
    CVrxTraceScope trace(kFileId, 8);
    if (gridrect::IsEmpty(banner_) || !bannerDrawer_.IsLaidOut())
        return {};
    return bannerDrawer_.GetIconRect(banner_.left, banner_.top, right);
}

// Ends the current line with bars whose rectangles are already stored. The bars of a line abut at
// the same height, so the union of the first and last covers them all. LayoutWrapped takes
// lineCount_ as the index of the line being filled, so the count must rise before the next bar is
// placed.
void CRynSectionDrawer::CloseLine(int firstBar, int lastBar)
{
    CVrxTraceScope trace(kFileId, 9);
    lineFirstBars_.Append(firstBar);
    const KepRect rect = gridrect::Union(barRects_.GetAt(firstBar), barRects_.GetAt(lastBar));
    lineRects_.Add(rect);
    lineTops_.Append(rect.top);
    ++lineCount_;
}

void CRynSectionDrawer::LayoutWrapped(int32_t gridWidth, int32_t centring, bool bannerShown)
{
    CVrxTraceScope trace(kFileId, 10);
    // One row more than the tracks, for the header row.
    const int32_t lineHeight = (trackCount_ + 1) * rowHeight_;
    gridLeft_ = centring;
    gridTop_ = vMargin_;
    totalWidth_ = gridWidth + 2 * centring;
    if (bannerShown) {
        // The banner is an eighth as high as the grid is wide, with half its height free below:
        // for a width of 800 and a margin of 20 it spans 20 to 120 and the grid starts at 170.
        banner_ = {centring, vMargin_, centring + gridWidth, vMargin_ + gridWidth / 8};
        gridTop_ = vMargin_ + gridWidth / 8 + (gridWidth / 8) / 2;
    }
    const CRynControlArray& bars = section_->GetBarArray();
    const int pickups = std::clamp<int>(section_->GetDescriptor().pickupBars, 0, std::min(2, barCount_));
    // Pickup bars stand alone on the first line, flush right.
    if (pickups > 0) {
        std::vector<KepRect> rects(static_cast<size_t>(pickups));
        int32_t right = gridLeft_ + gridWidth;
        // Positions run from the right edge leftwards, so the last pickup bar is placed first. The
        // rectangles are collected and added afterwards in ascending order because barRects_ is
        // indexed by bar.
        for (int bar = pickups - 1; bar >= 0; --bar) {
            const int32_t width = bars.GetEighthCount(bar) * eighthWidth_;
            rects[size_t(bar)] = {right - width, gridTop_, right, gridTop_ + lineHeight};
            right -= width;
        }
        for (const KepRect& rect : rects)
            barRects_.Add(rect);
        CloseLine(0, pickups - 1);
    }
    int32_t filled = 0;
    int lineStart = pickups;
    for (int bar = pickups; bar < barCount_; ++bar) {
        const int32_t length = bars.GetEighthCount(bar);
        // At 32 eighths per line, four bars of 8 fill the line and the fifth, 32 + 8, opens a new
        // one, as does a marker that asks for it. Requiring something on the line first keeps a
        // bar longer than the line from closing an empty one; it runs past the right edge instead.
        if (filled > 0 && (filled + length > eighthsPerLine_ || bars.GetMarkerNewLine(bar) != 0)) {
            CloseLine(lineStart, bar - 1);
            lineStart = bar;
            filled = 0;
        }
        const int32_t left = gridLeft_ + filled * eighthWidth_;
        const int32_t top = gridTop_ + (lineGap_ + lineHeight) * lineCount_;
        barRects_.Add({left, top, left + length * eighthWidth_, top + lineHeight});
        filled += length;
    }
    // Closes the line still open at the end; there is none when the section has no bars or only
    // pickup bars.
    if (lineStart < barCount_)
        CloseLine(lineStart, barCount_ - 1);
    totalHeight_ = (lineCount_ - 1) * lineGap_ + lineCount_ * lineHeight + vMargin_ + gridTop_;
}

void CRynSectionDrawer::LayoutSingleLine(int32_t gridWidth, int32_t centring, bool bannerShown)
{
    CVrxTraceScope trace(kFileId, 11);
    const int32_t height = layout_.bottom - layout_.top;
    // The divisor is the header row, the tracks and three spare rows, which leaves a row and a
    // half above and below. Four tracks in a height of 160 give rows of 20, a line of 100 and
    // margins of 30.
    rowHeight_ = std::max<int32_t>(RowFloor(), std::min(rowHeight_, height / (trackCount_ + 4)));
    const int32_t lineHeight = (trackCount_ + 1) * rowHeight_;
    // Rows too many for the window keep the room above them for the markers; the line scrolls.
    vMargin_ = std::max((height - lineHeight) / 2, rowHeight_ * 3 / 2);
    lineGap_ = 0;
    gridTop_ = vMargin_;
    totalHeight_ = lineHeight + 2 * vMargin_;
    if (bannerShown) {
        // The banner grows with the track count but stays between three and five rows high,
        // centred on the height of the line.
        const int32_t rows = std::clamp(trackCount_ + 1, 3, 5);
        const int32_t bannerHeight = rows * rowHeight_;
        const int32_t bannerTop = (totalHeight_ - bannerHeight) / 2;
        banner_ = {centring, bannerTop, centring + MulDiv(gridWidth, 3, 4), bannerTop + bannerHeight};
        gridLeft_ = banner_.right + 6 * rowHeight_;
    } else {
        gridLeft_ = centring + 6 * rowHeight_;
    }
    // Without a banner (the Track view's navigator) the line's eighths fit beside the track
    // labels, so that a line's worth of bars shows whole: four bars of 4/4 at sixteen quarters.
    if (!bannerShown) {
        // The grid width is still the product made in Layout, so this recovers the eighths per
        // line. With a width of 960, 32 eighths and rows of 20, the six rows kept for labels leave
        // 840 / 32 = 26 per eighth. The row height must be final by now, and the bars below use
        // the new width.
        const int32_t perLine = gridWidth / std::max<int32_t>(1, eighthWidth_);
        eighthWidth_ = std::max<int32_t>(1, (gridWidth - 6 * rowHeight_) / std::max<int32_t>(1, perLine));
    }
    const CRynControlArray& bars = section_->GetBarArray();
    int32_t x = gridLeft_;
    int32_t eighths = 0;
    for (int bar = 0; bar < barCount_; ++bar) {
        const int32_t width = bars.GetEighthCount(bar) * eighthWidth_;
        barRects_.Add({x, gridTop_, x + width, gridTop_ + lineHeight});
        x += width;
        eighths += bars.GetEighthCount(bar);
    }
    if (barCount_ > 0)
        CloseLine(0, barCount_ - 1);
    totalWidth_ = eighths * eighthWidth_ + centring + gridLeft_;
}

int CRynSectionDrawer::GetLineOfBar(int bar) const
{
    CVrxTraceScope trace(kFileId, 2);
    if (bar < 0 || bar >= barCount_) {
        AssertFail(1259);
        return KEP_NONE;
    }
    const std::vector<int32_t>& firsts = lineFirstBars_.GetArray();
    auto it = std::upper_bound(firsts.begin(), firsts.end(), bar);
    return int(it - firsts.begin()) - 1;
}

int CRynSectionDrawer::GetLineBar(int line, bool first) const
{
    CVrxTraceScope trace(kFileId, 3);
    if (line < 0 || line >= lineCount_) {
        AssertFail(1260);
        return KEP_NONE;
    }
    if (first)
        return lineFirstBars_.GetAt(line);
    return line + 1 < lineCount_ ? lineFirstBars_.GetAt(line + 1) - 1 : barCount_ - 1;
}

// The end is exclusive: it is the start of the next line, or the section's length for the last
// one.
int32_t CRynSectionDrawer::GetLineTick(int line, bool end) const
{
    CVrxTraceScope trace(kFileId, 4);
    if (line < 0 || line >= lineCount_) {
        AssertFail(1260);
        return KEP_NONE;
    }
    if (!end)
        return GetBarStart(lineFirstBars_.GetAt(line));
    return line + 1 < lineCount_ ? GetBarStart(lineFirstBars_.GetAt(line + 1)) : barStarts_.back();
}

// The ticks to add to a position on the source line to reach the same horizontal place on the
// target line. Both lines must exist.
int32_t CRynSectionDrawer::GetLineShift(int targetLine, int sourceLine) const
{
    CVrxTraceScope trace(kFileId, 12);
    int32_t shift = GetLineTick(targetLine, false) - GetLineTick(sourceLine, false);
    if (section_->GetDescriptor().pickupBars > 0 && lineCount_ > 1 && (targetLine == 0 || sourceLine == 0)) {
        const int32_t indent = MulDiv(section_->GetTicksPerQuarter(), lineRects_.GetAt(0).left - lineRects_.GetAt(1).left,
                                      2 * eighthWidth_);
        if (sourceLine == 0)
            shift += indent;
        if (targetLine == 0)
            shift -= indent;
    }
    return shift;
}

// The bar count itself is accepted and gives the section's end; anything else out of range gives
// KEP_NONE without an assertion.
int32_t CRynSectionDrawer::GetBarStart(int bar) const
{
    CVrxTraceScope trace(kFileId, 13);
    return bar >= 0 && bar <= barCount_ ? barStarts_[size_t(bar)] : KEP_NONE;
}

int32_t CRynSectionDrawer::GetBarLength(int bar) const
{
    CVrxTraceScope trace(kFileId, 14);
    return bar >= 0 && bar < barCount_ ? barStarts_[size_t(bar) + 1] - barStarts_[size_t(bar)] : 0;
}
