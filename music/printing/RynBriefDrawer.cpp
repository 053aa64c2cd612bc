/*
 * Turns a section's labels, lyrics and chords into lines of text for a printed sheet, splits the
 * lines into pages and draws them. Layout must run first: it sets the sizes, CollectItems gathers
 * timed and measured items, and BuildRows merges these by tick into rows with x positions, with
 * gap rows between the lines. AddPages then records ranges of row indexes in the report index, and
 * DrawFirstPage and DrawPage draw such a range. Paging and drawing both take heights from
 * GetRowHeight, so they agree on where a row stands. The indexes hold only for the layout they
 * were made from.
 */
#include "music/printing/RynBriefDrawer.h"
#include "music/printing/RynChordText.h"

#include "framework/drawing/KepPrintScaling.h"
#include "framework/settings/KepFormatSettings.h"
#include "framework/settings/KepStaticTables.h"
#include "music/basics/NoteArithmetic.h"
#include "music/basics/NoteNames.h"
#include "music/basics/NoteSpelling.h"
#include "music/events/RynChordSegment.h"
#include "music/events/RynLyricSegment.h"
#include "music/events/RynPartRecord.h"
#include "music/events/RynSongParts.h"
#include "music/events/RynTimeSigArray.h"
#include "music/events/SegmentEventKinds.h"
#include "music/settings/RynBriefSettings.h"
#include "music/song/RynSection.h"
#include "music/theory/RynFormula.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynPattern.h"
#include "music/tracks/RynControlArray.h"
#include "music/tracks/RynLinkContext.h"
#include "platform/core/MulDiv.h"
#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"

#include <algorithm>
#include <climits>

namespace {
constexpr uint16_t kFileId = 2273;
}  // namespace

namespace {
constexpr uint16_t kLabelElement = 209;
constexpr uint16_t kChordElement = 212;
constexpr uint16_t kLyricElement = 213;
// One above the highest MIDI pitch, 127, so it cannot be mistaken for a real bass note.
constexpr uint8_t kNoPitch = 128;
constexpr uint16_t kCheckItemKind = 416;
constexpr uint16_t kCheckAddedKind = 433;

// Step 1 adds a quarter, 2 a half; -1 and -2 take the same share away.
int32_t ScaleByStep50(int32_t value, int step)
{
    CVrxTraceScope trace(kFileId, 1);
    return KepScaleBySizeStep(value, step, 50);
}

KepLogFont FontAt(const CKepFormatSettings& format, uint16_t id, int32_t height)
{
    CVrxTraceScope trace(kFileId, 2);
    KepLogFont font = format.GetFont(id);
    font.height = height;
    // Width 0 leaves the letter width to follow the new height, as in a Windows LOGFONT; a width
    // kept from the format would distort the letters at the layout's own size.
    font.width = 0;
    return font;
}

// Keeps the list ascending and free of duplicates. BuildRows walks it with a single index,
// CollectItems searches it by halving, and a tick entered twice would end a line twice and leave
// an extra gap row.
void AddTick(std::vector<int32_t>& ticks, int32_t tick)
{
    CVrxTraceScope trace(kFileId, 3);
    auto at = std::lower_bound(ticks.begin(), ticks.end(), tick);
    if (at == ticks.end() || *at != tick)
        ticks.insert(at, tick);
}

// Returns the first hit, so the items must be in ascending start order. INT_MAX means nothing was
// found and loses to a real tick in a std::min.
int32_t FirstAtOrAfter(const std::vector<CRynBriefDrawer::Item>& items, int32_t tick)
{
    CVrxTraceScope trace(kFileId, 4);
    for (const auto& item : items)
        if (item.start >= tick)
            return item.start;
    return INT_MAX;
}
} // namespace

CRynBriefDrawer::CRynBriefDrawer() = default;

CRynBriefDrawer::~CRynBriefDrawer()
{
    CVrxTraceScope trace(kFileId, 5);
    Reset();
}

void CRynBriefDrawer::Reset()
{
    CVrxTraceScope trace(kFileId, 6);
    // DrawPage draws no rows while this is false. Sizes, fonts and colours are left as they were,
    // because Layout sets them again.
    laidOut_ = false;
    content_ = {};
    breaks_.clear();
    sectionTicks_.clear();
    labels_.clear();
    lyrics_.clear();
    chords_.clear();
    rows_.clear();
    banner_.Reset();
}

const std::vector<CRynBriefDrawer::Item>& CRynBriefDrawer::GetItems(int kind) const
{
    CVrxTraceScope trace(kFileId, 7);
    if (kind < kLabels || kind > kChords) {
        AssertFail(kCheckItemKind);
        // Static, so that the reference handed out for a bad kind stays valid after the call.
        static const std::vector<Item> none;
        return none;
    }
    return kind == kLabels ? labels_ : kind == kLyrics ? lyrics_ : chords_;
}

int32_t CRynBriefDrawer::GetRowHeight(int kind) const
{
    CVrxTraceScope trace(kFileId, 8);
    switch (kind) {
    case kLineGap: return lineGap_;
    case kSectionGap: return 2 * sectionGap_;
    // The extra sectionGap_ lies under the heading: DrawRow puts the text in a box of labelHeight_
    // at the top of the row.
    case kLabels: return labelHeight_ + sectionGap_;
    case kLyrics: return lyricHeight_;
    case kChords: return chordHeight_;
    default: return 0;
    }
}

// Items of one kind must arrive in ascending tick order, because a call also ends the item before
// it at this tick. With chords at 0 and 1920, the second call gives the first chord its end, 1920.
// A new item's end equals its start until the next call, or the close of CollectItems, sets it.
void CRynBriefDrawer::AddItem(int kind, int32_t tick, const std::string& text, int32_t width, bool beatMark)
{
    CVrxTraceScope trace(kFileId, 9);
    if (kind < kLabels || kind > kChords) {
        AssertFail(kCheckAddedKind);
        return;
    }
    std::vector<Item>& items = kind == kLabels ? labels_ : kind == kLyrics ? lyrics_ : chords_;
    if (!items.empty())
        items.back().end = tick;
    // An empty text still ends the previous item but adds none, which leaves a stretch of time
    // without an item.
    if (!text.empty())
        items.push_back(Item {text, tick, tick, width, beatMark, {}, 0});
}

void CRynBriefDrawer::Layout(KepDC& dc, const Request& request, const CRynBriefSettings& settings,
                             const CKepFormatSettings& format)
{
    CVrxTraceScope trace(kFileId, 10);
    Reset();
    laidOut_ = true;
    content_ = request.content;
    const int32_t width = content_.right - content_.left;
    const int32_t height = content_.bottom - content_.top;
    const CRynSection& section = *request.section;
    const int32_t count = section.GetBarCount();
    firstBar_ = request.firstBar;
    lastBar_ = request.lastBar;
    // A range that does not fit the section becomes the whole section. With no bars this gives 0
    // and -1, which CollectItems takes as nothing to collect.
    if (firstBar_ < 0 || lastBar_ >= count || lastBar_ < firstBar_) {
        firstBar_ = 0;
        lastBar_ = count - 1;
    }
    const bool hasChords = request.chordTrack != 0 && section.FindTrack(request.chordTrack) >= 0;
    const bool hasLyrics = request.lyricTrack != 0 && section.FindTrack(request.lyricTrack) >= 0;

    // Sizes follow the page: a content area 1000 wide and 1400 high gives 2400 * 2 / 160 = 30, and
    // then the size percentage applies. At 100 percent the label is 30 high and f80, the base for
    // the chord height and the gaps between lines, is 24.
    labelHeight_ = MulDiv(MulDiv(width + height, 2, 160), CRynBriefSettings::GetSizePercent(settings.sizeLine), 100);
    const int32_t f80 = MulDiv(labelHeight_, 80, 100);
    chordHeight_ = format.ScaleHeight(kChordElement, f80, 40);
    lyricHeight_ = format.ScaleHeight(kLyricElement, labelHeight_, 40);
    sectionGap_ = ScaleByStep50(f80, settings.spaceSection);
    lyricGap_ = MulDiv(lyricHeight_, 40, 100);
    chordGap_ = MulDiv(chordHeight_, 40, 100);
    // Unless chords and lyrics are both shown, lines get no gap of their own by default: steps 1
    // and 2 give half of f80 or all of it, 12 or 24 for an f80 of 24, and other steps give 0.
    if (hasChords && hasLyrics && settings.chords && settings.lyrics)
        lineGap_ = ScaleByStep50(f80, settings.spaceLine);
    else
        lineGap_ = settings.spaceLine == 1 ? f80 / 2 : settings.spaceLine == 2 ? f80 : 0;
    labelColor_ = format.GetColor(kLabelElement, true);
    lyricColor_ = format.GetColor(kLyricElement, true);
    chordColor_ = format.GetColor(kChordElement, true);
    chordPen_ = KepPen {PS_SOLID, 1, chordColor_};
    chordFont_ = FontAt(format, kChordElement, chordHeight_);
    lyricFont_ = FontAt(format, kLyricElement, lyricHeight_);
    labelFont_ = FontAt(format, kLabelElement, labelHeight_);
    // BuildRows subtracts this width when it joins two syllables, so it has to be measured in the
    // font the lyrics are drawn with.
    const KepLogFont previous = dc.SelectFont(lyricFont_);
    hyphenWidth_ = dc.GetTextExtent("-").cx;
    dc.SelectFont(previous);
    banner_.Layout(dc, CRynBannerDrawer::kPrinted, width, MulDiv(labelHeight_, 420, 100), nullptr, &format);
    // The order matters: items are measured with the fonts chosen above, and BuildRows needs the
    // finished items as well as the gaps.
    CollectItems(dc, request, settings);
    BuildRows(settings);
}

void CRynBriefDrawer::CollectItems(KepDC& dc, const Request& request, const CRynBriefSettings& settings)
{
    CVrxTraceScope trace(kFileId, 11);
    const CRynSection& section = *request.section;
    if (lastBar_ < firstBar_)
        return;
    const CRynTimeSigArray& timeline = section.GetTimeline();
    const int32_t from = timeline.GetBarStart(firstBar_);
    // The range is half open: a word exactly on the bar line after the last bar is left out.
    const int32_t to = lastBar_ + 1 < section.GetBarCount() ? timeline.GetBarStart(lastBar_ + 1) : section.GetLength();
    const int32_t tpq = std::max(1, section.GetTicksPerQuarter());
    const uint16_t meter = section.GetMeter();
    // The high byte of the meter is the number of beats, the low byte the note value. 6/8 counts
    // in dotted quarters, 720 ticks at 480 per quarter; meters outside this case count in
    // quarters, 2/2 included. The floor of 1 on tpq keeps beat above zero for the division further
    // down.
    const int32_t beat = ((meter & 0xFF) == 8 && (meter >> 8) % 3 == 0) ? tpq * 3 / 2 : tpq;
    const std::string beatText(1, char(settings.beatChar));

    int32_t newlines = 0;
    uint32_t endMarks = 0;
    // Without a lyric layout in the part both values stay 0, and then neither headings nor
    // punctuation add a break through them.
    if (const RynPartRecord* part = section.GetParts().Lookup(request.lyricTrack);
        part != nullptr && part->rangeSetting.GetType() == RYN_SEG_LYRIC_LAYOUT) {
        newlines = int32_t(part->rangeSetting.GetDword(2));
        endMarks = part->rangeSetting.GetDword(3);
    }
    const KepLogFont previous = dc.SelectFont(labelFont_);
    if (settings.sections) {
        const CRynControlArray& bars = section.GetBarArray();
        for (int32_t bar = firstBar_; bar <= lastBar_; ++bar) {
            const std::string label = bars.GetMarkerLabel(bar);
            if (label.empty())
                continue;
            const int32_t tick = timeline.GetBarStart(bar);
            AddItem(kLabels, tick, label, dc.GetTextExtent(label).cx);
            // Mode 1 notes a soft break, which BuildRows obeys only after a line has wrapped; mode
            // 2 starts a new line in every case.
            if (newlines == 1)
                AddTick(sectionTicks_, tick);
            else if (newlines == 2)
                AddTick(breaks_, tick);
        }
    }

    if (const int track = request.lyricTrack != 0 ? section.FindTrack(request.lyricTrack) : -1; track >= 0) {
        dc.SelectFont(lyricFont_);
        struct Text {
            int32_t tick;
            int32_t duration;
            std::string text;
        };
        std::vector<Text> texts;
        const CRynSegmentArray& array = *section.GetTrackArray(track);
        for (int i = 0; i < array.GetCount(); ++i) {
            const CRynSegment& cell = *array.GetAt(i);
            for (int e = 0; e < cell.GetCount(); ++e) {
                const int32_t tick = array.GetStart(i) + cell.GetTime(e);
                if (cell.GetTypeAt(e) == CRynLyricSegment::kText && tick >= from && tick < to)
                    texts.push_back(Text {tick, cell.GetEvent(e)->GetInt(0), cell.GetEvent(e)->GetDataString()});
            }
        }
        // AddItem needs ascending ticks, which events gathered cell by cell need not have. The
        // stable sort keeps words on the same tick in their track order.
        std::stable_sort(texts.begin(), texts.end(), [](const Text& a, const Text& b) { return a.tick < b.tick; });
        // The end marks in the order of their bits in the lyric part's layout setting.
        const char* const marks = kKepLyricPunctuation;
        for (const Text& t : texts) {
            std::string text = t.text;
            // A leading bracket starts a new line and is not printed: "[Hello" at tick 960 gives
            // the word "Hello" and a break at 960. Breaks are noted even when lyrics are not
            // shown, so the labels can still follow them.
            if (!text.empty() && text[0] == '[') {
                text.erase(0, 1);
                AddTick(breaks_, t.tick);
            }
            if (settings.lyrics && !text.empty())
                AddItem(kLyrics, t.tick, text, dc.GetTextExtent(text).cx);
            // The break comes after the word: one that starts at 960, lasts 480 and ends in a mark
            // whose bit is set gives a break at 1440. The snapping below then moves it to the next
            // word or label.
            if (!t.text.empty())
                for (int bit = 0; bit < 4; ++bit)
                    if (t.text.back() == marks[bit] && (endMarks & (1u << bit)) != 0)
                        AddTick(breaks_, t.tick + t.duration);
        }
    }

    // Without words the chords do not flow along a text: a heading placed after a section's last
    // chords would stand over them, so every section starts its own line.
    if (lyrics_.empty())
        for (const Item& label : labels_)
            AddTick(breaks_, label.start);

    const int track = request.chordTrack != 0 ? section.FindTrack(request.chordTrack) : -1;
    const CRynFormulaSettings* formulas = section.GetFormulaSet(true);
    if (track >= 0 && settings.chords && formulas != nullptr) {
        dc.SelectFont(chordFont_);
        // The chords as they sound: a repeated cell continues the chord before it, a cell the
        // style fills gives its chord, and each item carries the chord as the part voices it.
        CRynLinkContext harmony;
        section.LinkTrack(harmony, request.chordTrack, section.GetTickSpan());
        for (int i = 0; i < harmony.GetItemCount(); ++i) {
            const CRynLinkContext::Item& item = harmony.GetItem(i);
            // Item ticks count from the start of the linked span. A chord is taken by where it
            // starts, so one held over from before the first bar is not named.
            const int32_t start = harmony.GetSpanStart() + item.start;
            if (start < from || start >= to)
                continue;
            const auto* cell = dynamic_cast<const CRynChordSegment*>(item.segment);
            const CRynPattern pattern(cell != nullptr ? cell->GetPattern() : 0);
            std::string text = "(nc)";
            // The text stays "(nc)" for a missing segment, one that is not a chord, an empty one,
            // or one with an invalid pattern.
            if (cell != nullptr && !cell->IsEmpty() && pattern.IsValid()) {
                uint16_t root = cell->GetRoot();
                if (IsNoNote(root))
                    root = SpellNote(pattern.GetRoot(), request.preference);
                text = formulas->FormatScaleName(pattern.GetValue(), root);
                uint8_t bass = kNoPitch;
                // Mode 1 takes the bass stored in the cell, mode 2 the lowest note of the voicing.
                // It is written only when it differs from the root: a C chord with E lowest
                // becomes "C/E", the same chord on C stays "C". The spelling carries the note in
                // its high byte, hence the shift.
                if (settings.slashBass == 1)
                    bass = cell->GetBass();
                else if (settings.slashBass == 2 && !item.pitches.IsEmpty())
                    bass = item.pitches.GetLowest();
                const CRynFormula* type = formulas->FindById(pattern.GetMask());
                if (bass != kNoPitch && type != nullptr && PitchToNote(bass) != 0 &&
                    PitchToNote(bass) != pattern.GetRoot())
                    text += "/" + GetNoteName(uint16_t(type->GetPitchSpelling(root, bass, request.preference, request.naming) >> 8));
            }
            // Measured as drawn: the flats and sharps are signs, not letters.
            AddItem(kChords, start, text, CRynChordText::Measure(dc, text));
            if (settings.beatMarks && beat > 0) {
                const int32_t end = harmony.GetSpanStart() + harmony.GetItemEnd(i);
                // A mark needs at least half a beat of chord after it. With a beat of 480, a chord
                // of 1920 ticks gives (1920 - 240) / 480 = 3 marks, one of 720 gives 1, and one of
                // 700 gives none.
                const int32_t marks = (end - start - beat / 2) / beat;
                const int32_t markWidth = CRynChordText::Measure(dc, beatText);
                // A line that starts inside the chord names it again, in parentheses.
                const std::string reminder = "(" + text + ")";
                const int32_t reminderWidth = CRynChordText::Measure(dc, reminder);
                for (int32_t k = 1; k <= marks; ++k) {
                    AddItem(kChords, start + k * beat, beatText, markWidth, true);
                    // beatText is exactly one character long, so AddItem has surely added the mark
                    // and back() is that mark, not the chord itself.
                    chords_.back().reminder = reminder;
                    chords_.back().reminderWidth = reminderWidth;
                }
            }
        }
    }
    dc.SelectFont(previous);

    // A break moves to the next lyric or label at or after it; chords never carry one.
    std::vector<int32_t> snapped = breaks_;
    // A break at 1440 moves to 1920 when the next word or label starts there; one with nothing
    // after it is dropped. Going backwards, targets already added lie after the tick in hand, so
    // find always meets the original entry.
    for (auto it = snapped.rbegin(); it != snapped.rend(); ++it) {
        breaks_.erase(std::find(breaks_.begin(), breaks_.end(), *it));
        const int32_t target = std::min(FirstAtOrAfter(lyrics_, *it), FirstAtOrAfter(labels_, *it));
        if (target != INT_MAX)
            AddTick(breaks_, target);
    }
    // A tick in both lists would, after a wrap, end the line twice in BuildRows and leave an extra
    // gap row.
    std::erase_if(sectionTicks_, [&](int32_t tick) { return std::binary_search(breaks_.begin(), breaks_.end(), tick); });
    // No later item ends the last one of a kind, so it runs to the end of the range. BuildRows
    // needs a true end to place other items along it.
    for (std::vector<Item>* items : {&labels_, &lyrics_, &chords_})
        if (!items->empty())
            items->back().end = to;
}

void CRynBriefDrawer::BuildRows(const CRynBriefSettings& settings)
{
    CVrxTraceScope trace(kFileId, 12);
    const int32_t w = content_.right - content_.left;
    if (labels_.empty() && lyrics_.empty() && chords_.empty()) {
        // A single gap row gives AddPages a block to make a page from, so an empty sheet still has
        // its banner page.
        rows_.push_back(Row {kLineGap, {}, {}});
        return;
    }
    // What the row being built holds of each kind, by item index; a lyric that joined the
    // syllable before it took that syllable's final hyphen.
    struct Placed {
        size_t item;
        bool joined;
    };
    Row labelRow {kLabels, {}, {}};
    Row lyricRow {kLyrics, {}, {}};
    Row chordRow {kChords, {}, {}};
    std::vector<Placed> placedLabels, placedLyrics, placedChords;
    // The first free x in the lyric row (z) and in the chord row (c).
    int32_t z = 0;
    int32_t c = 0;
    // The ticks and the x positions over which the item placed last extends, whatever its kind;
    // the next item's x is read off between them.
    int32_t t0 = 0, t1 = 0, x0 = 0, x1 = 0;
    // True once a full line has wrapped, until the next section tick, line break or label that
    // starts a new line.
    bool wrap = false;
    size_t nextSection = 0, nextBreak = 0, nextLabel = 0, nextLyric = 0, nextChord = 0;

    const auto flush = [&] {
        // The gap is added before the line, not after it, because its size depends on whether this
        // line carries a heading. The first line has none.
        if (!rows_.empty())
            rows_.push_back(Row {labelRow.texts.empty() ? kLineGap : kSectionGap, {}, {}});
        if (!labelRow.texts.empty())
            rows_.push_back(labelRow);
        const Row& firstRow = settings.lyricsBelow ? chordRow : lyricRow;
        const Row& secondRow = settings.lyricsBelow ? lyricRow : chordRow;
        if (!firstRow.texts.empty())
            rows_.push_back(firstRow);
        if (!secondRow.texts.empty())
            rows_.push_back(secondRow);
        for (Row* row : {&labelRow, &lyricRow, &chordRow})
            row->texts.clear(), row->xs.clear();
        placedLabels.clear(), placedLyrics.clear(), placedChords.clear();
        z = c = 0;
        // An empty time span with x at 0 puts the next item at the left edge, whether its tick
        // lies after t0 or, when a wrap took items back, before it. It also keeps the
        // interpolation from dividing by zero.
        x0 = x1 = 0;
        t1 = t0;
    };

    // A full row ends before the item at tick that does not fit. Its line breaks with what
    // belongs to that item: the chord sounding there comes along with every word and beat under
    // it, and so does a heading with no words or chords after it yet, so that a chord never
    // stands apart from its words nor a heading over another section's words. When that would
    // leave the row empty, only the items from the tick on move.
    const auto wrapBefore = [&](int32_t tick) {
        int32_t from = tick;
        // Finds the last real chord at or before the tick and checks that it still sounds. With
        // chords at 0, 960 and 1920 and a word at 1440 that does not fit, the line breaks at 960.
        // Were the third chord at 1440, the second would be over by then and would stay.
        for (auto it = placedChords.rbegin(); it != placedChords.rend(); ++it) {
            const Item& chord = chords_[it->item];
            if (chord.beatMark || chord.start > tick)
                continue;
            size_t next = it->item + 1;
            while (next < chords_.size() && chords_[next].beatMark)
                ++next;
            if (next == chords_.size() || chords_[next].start > tick)
                from = chord.start;
            break;
        }
        const auto wordsOrChordsFrom = [&](int32_t at) {
            for (const Placed& p : placedLyrics)
                if (lyrics_[p.item].start >= at && lyrics_[p.item].start < from)
                    return true;
            for (const Placed& p : placedChords)
                if (chords_[p.item].start >= at && chords_[p.item].start < from)
                    return true;
            return false;
        };
        // A heading at 480 with no word or chord before a break at 960 pulls the break back to
        // 480.
        for (auto it = placedLabels.rbegin(); it != placedLabels.rend(); ++it) {
            const int32_t at = labels_[it->item].start;
            if (at < from && !wordsOrChordsFrom(at))
                from = at;
        }
        int32_t rowStart = INT_MAX;
        for (const auto* placed : {&placedLabels, &placedLyrics, &placedChords})
            if (!placed->empty()) {
                const std::vector<Item>& items = placed == &placedLabels ? labels_
                                                 : placed == &placedLyrics ? lyrics_
                                                                          : chords_;
                rowStart = std::min(rowStart, items[placed->front().item].start);
            }
        // Breaking at or before the row's first item would empty it, so the break falls back to
        // the tick. If the tick is no later than that item either, INT_MAX takes nothing back. The
        // finished row thus keeps at least one item, and the loop moves on.
        if (from <= rowStart)
            from = tick > rowStart ? tick : INT_MAX;
        // Removes the items from the break on and winds the index back, so that the main loop
        // places them again on the next line. Undoing a join restores the hyphen: "Hal" and "lo"
        // become "Hal-" at the line's end and "lo" on the next.
        const auto takeBack = [&](std::vector<Placed>& placed, Row& row, const std::vector<Item>& items,
                                  size_t& next) {
            while (!placed.empty() && items[placed.back().item].start >= from) {
                if (placed.back().joined && row.texts.size() > 1)
                    row.texts[row.texts.size() - 2] += '-';
                next = placed.back().item;
                placed.pop_back();
                row.texts.pop_back();
                row.xs.pop_back();
            }
        };
        takeBack(placedLabels, labelRow, labels_, nextLabel);
        takeBack(placedLyrics, lyricRow, lyrics_, nextLyric);
        takeBack(placedChords, chordRow, chords_, nextChord);
        wrap = true;
        flush();
    };

    for (;;) {
        // min_element returns the first of equal values, so this order settles ties: breaks act
        // before the items on their tick, and labels and lyrics are placed before the chord that
        // takes its x from them.
        const int32_t candidates[5] = {
            nextSection < sectionTicks_.size() ? sectionTicks_[nextSection] : INT_MAX,
            nextBreak < breaks_.size() ? breaks_[nextBreak] : INT_MAX,
            nextLabel < labels_.size() ? labels_[nextLabel].start : INT_MAX,
            nextLyric < lyrics_.size() ? lyrics_[nextLyric].start : INT_MAX,
            nextChord < chords_.size() ? chords_[nextChord].start : INT_MAX,
        };
        const int event = int(std::min_element(std::begin(candidates), std::end(candidates)) - std::begin(candidates));
        const int32_t tick = candidates[event];
        if (tick == INT_MAX) {
            flush();
            break;
        }
        // Past the last item's end the new one starts at its right edge; inside it, x is in
        // proportion to time. After an item from tick 0 to 960 lying between x 0 and 200, a chord
        // at 480 goes to 100, and one at 0 stands at the item's left edge.
        int32_t x = tick > t1 ? x1 : (t1 == t0 ? x0 : x0 + MulDiv(tick - t0, x1 - x0, t1 - t0));
        switch (event) {
        case 0:
            ++nextSection;
            // A section keeps running on the same line as long as the text has not wrapped since
            // the last new line that was asked for.
            if (wrap) {
                wrap = false;
                flush();
            }
            break;
        case 1:
            ++nextBreak;
            wrap = false;
            flush();
            break;
        case 2: {
            const Item& item = labels_[nextLabel];
            // A non-zero markLabel allows one heading per line. nextLabel is not advanced, so the
            // next pass places this heading on the fresh line.
            if (settings.markLabel != 0 && !labelRow.texts.empty()) {
                wrap = false;
                flush();
                break;
            }
            // The test for a label wider than the page comes first because std::clamp needs its
            // upper limit not below its lower one.
            x = item.width > w ? 0 : std::clamp(x, 0, w - item.width);
            labelRow.texts.push_back(item.text);
            labelRow.xs.push_back(x);
            placedLabels.push_back({nextLabel, false});
            t0 = item.start, t1 = item.end, x0 = x, x1 = std::min(x + item.width, w);
            ++nextLabel;
            break;
        }
        case 3: {
            const Item& item = lyrics_[nextLyric];
            bool join = false;
            // The word would touch the one before it, so it moves to the first free x. After a
            // hyphen it may close up instead: with z at 100, a gap of 12 and a hyphen 8 wide it
            // goes to 80, where the syllable ends without its hyphen.
            if (z >= x) {
                x = z;
                if (settings.joinHyphens && !lyricRow.texts.empty() && !lyricRow.texts.back().empty() &&
                    lyricRow.texts.back().back() == '-') {
                    x = z - lyricGap_ - hyphenWidth_;
                    join = true;
                }
            }
            // A word wider than the whole line is placed all the same, since a new line would not
            // make it fit and the loop would never end.
            if (x + item.width > w && item.width <= w) {
                wrapBefore(item.start);
                break;
            }
            // The hyphen goes only once the word is sure to stay on this line; a wrap before this
            // point leaves it in place.
            if (join)
                lyricRow.texts.back().pop_back();
            lyricRow.texts.push_back(item.text);
            lyricRow.xs.push_back(x);
            placedLyrics.push_back({nextLyric, join});
            // A final underscore asks for no space before the next word; DrawRow shows it as a
            // hyphen. back() is valid because AddItem stores no empty texts.
            const int32_t gap = item.text.back() == '_' ? 0 : lyricGap_;
            z = std::min(w, x + item.width + gap);
            t0 = item.start, t1 = item.end, x0 = x, x1 = z;
            ++nextLyric;
            break;
        }
        default: {
            const Item& item = chords_[nextChord];
            // Decided when the mark is placed, not when it is collected, because only now is it
            // known which mark opens a line.
            const bool remind = item.beatMark && chordRow.texts.empty();
            const std::string& text = remind ? item.reminder : item.text;
            const int32_t width = remind ? item.reminderWidth : item.width;
            x = std::max(x, c);
            if (x + width > w && width <= w) {
                wrapBefore(item.start);
                break;
            }
            chordRow.texts.push_back(text);
            chordRow.xs.push_back(x);
            placedChords.push_back({nextChord, false});
            c = std::min(w, x + chordGap_ + width);
            t0 = item.start, t1 = item.end, x0 = x, x1 = c;
            ++nextChord;
            break;
        }
        }
    }
}

void CRynBriefDrawer::AddPages(CKepReportIndex& index, const CRynBriefSettings& settings, bool showFooter) const
{
    CVrxTraceScope trace(kFileId, 13);
    struct Block {
        int first;  // first row
        int gap;    // its trailing gap row, -1 for none
        int32_t height;
        int32_t gapHeight;
        bool endsSection;
    };
    std::vector<Block> blocks;
    // A block is one line: its text rows and the gap row after them. BuildRows puts a section gap
    // only before a line with a heading, so a block followed by one ends its section.
    for (int row = 0; row < int(rows_.size());) {
        Block block {row, -1, 0, 0, false};
        while (row < int(rows_.size()) && rows_[size_t(row)].kind > kSectionGap)
            block.height += GetRowHeight(rows_[size_t(row++)].kind);
        if (row < int(rows_.size())) {
            block.gap = row;
            block.gapHeight = GetRowHeight(rows_[size_t(row)].kind);
            block.endsSection = rows_[size_t(row)].kind == kSectionGap;
            ++row;
        }
        blocks.push_back(block);
    }
    if (blocks.empty())
        return;
    blocks.back().endsSection = true;
    const int32_t pageHeight = content_.bottom - content_.top;
    const auto firstRowOf = [&](int block) {
        return block < int(blocks.size()) ? blocks[size_t(block)].first : int(rows_.size());
    };
    // room is what the page has left after the lines settled on it. used is the height of lines
    // placed for now, which may still move to the next page with the rest of their section.
    int32_t room = pageHeight - MulDiv(labelHeight_, 620, 100);
    int32_t used = 0;
    int pageFirst = 0;
    int sectionFirst = 0;
    bool firstPage = true;
    for (int i = 0; i < int(blocks.size());) {
        const Block& b = blocks[size_t(i)];
        if (used + b.height + b.gapHeight <= room) {
            // Lines of an unfinished section stay provisional; otherwise the height is settled and
            // the next section, or simply the next line, starts after this one.
            if (settings.wholeSections && !b.endsSection) {
                used += b.height + b.gapHeight;
            } else {
                room -= used + b.height + b.gapHeight;
                used = 0;
                sectionFirst = i + 1;
            }
            ++i;
            continue;
        }
        int next;
        // The last line of a section may lose its trailing gap at the foot of a page. Failing
        // that, the section moves as a whole if what has been read of it fits on an empty page;
        // else the page ends before this line.
        if (used + b.height <= room && b.endsSection)
            next = i + 1;
        else if (settings.wholeSections && used + b.height + b.gapHeight <= pageHeight)
            next = sectionFirst;
        else
            next = i;
        // A page already starting with this section or block gets it anyway, so that
        // pagination always moves on; only the first page may hold the banner alone.
        if (next == pageFirst && !firstPage)
            next = i > pageFirst ? i : i + 1;
        // The last row is the one before the next block, so a trailing gap stays with this page.
        // When the first page holds no lines the range is 0 to -1, and DrawPage then draws no
        // rows.
        index.AddPage(nullptr, firstRowOf(pageFirst), nullptr, firstRowOf(next) - 1, showFooter, false, false);
        firstPage = false;
        room = pageHeight;
        used = 0;
        pageFirst = sectionFirst = next;
        i = next;
    }
    if (pageFirst < int(blocks.size()) || index.GetPageCount() == 0)
        index.AddPage(nullptr, firstRowOf(pageFirst), nullptr, int(rows_.size()) - 1, showFooter, false, false);
}

void CRynBriefDrawer::DrawFirstPage(KepDC& dc, const ReportPage& page, const CRynBriefSettings& settings, int32_t x,
                                    int32_t y, const std::string& title,
                                    const std::vector<std::string>& credits) const
{
    CVrxTraceScope trace(kFileId, 14);
    banner_.Draw(dc, x, y, title, false, false, credits);
    DrawPage(dc, page, settings, x, y, true);
}

void CRynBriefDrawer::DrawPage(KepDC& dc, const ReportPage& page, const CRynBriefSettings& settings, int32_t x,
                               int32_t y, bool firstPage) const
{
    CVrxTraceScope trace(kFileId, 15);
    // Turns down a page whose rows lie outside the present layout, as can happen with an index
    // made from an earlier, longer one.
    if (!laidOut_ || page.firstItem < 0 || page.lastItem >= int(rows_.size()))
        return;
    const int saved = dc.SaveDC();
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextAlign(TA_LEFT | TA_TOP);
    // Must stay the same share of the label height that AddPages takes off the first page, or the
    // last rows would run past the foot of the page.
    int32_t top = firstPage ? MulDiv(labelHeight_, 620, 100) : 0;
    for (int row = page.firstItem; row <= page.lastItem; ++row) {
        const Row& r = rows_[size_t(row)];
        if (r.kind >= kLabels)
            DrawRow(dc, r, x, y + top, settings);
        top += GetRowHeight(r.kind);
    }
    dc.RestoreDC(saved);
}

void CRynBriefDrawer::DrawRow(KepDC& dc, const Row& row, int32_t x, int32_t y, const CRynBriefSettings& settings) const
{
    CVrxTraceScope trace(kFileId, 16);
    const bool label = row.kind == kLabels;
    const bool chord = row.kind == kChords;
    const KepLogFont previous = dc.SelectFont(label ? labelFont_ : chord ? chordFont_ : lyricFont_);
    dc.SetTextColor(label ? labelColor_ : chord ? chordColor_ : lyricColor_);
    const int32_t height = label ? labelHeight_ : chord ? chordHeight_ : lyricHeight_;
    int32_t next = 0;
    for (size_t i = 0; i < row.texts.size(); ++i) {
        std::string text = row.texts[i];
        int32_t left = row.xs[i];
        // Ignores the x from BuildRows and starts at the left edge. If the layout was built with
        // the same markLabel, the row has one heading and this puts it at 0.
        if (label && settings.markLabel == 1) {
            left = next;
            next += labelHeight_ / 2 + dc.GetTextExtent(text).cx;
        }
        if (row.kind == kLyrics && !text.empty() && text.back() == '_')
            text.back() = '-';
        // The box reaches to the right edge of the content, not just the text's own width, so a
        // text too wide for the line is bounded there. DT_NOPREFIX below keeps an ampersand in a
        // lyric from being read as an underline mark.
        KepRect box {x + left, y, x + content_.right - content_.left, y + height};
        if (chord)
            CRynChordText::Draw(dc, text, box, false, 100, chordPen_);
        else
            dc.DrawText(text, box, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    dc.SelectFont(previous);
}
