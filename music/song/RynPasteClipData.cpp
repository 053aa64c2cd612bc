/*
 * Turns the clipboard text of a section into a paste that fits a target section. Load drives the
 * work: it clears the object, notes the target's parts, bars and range, parses the text, matches
 * the copied tracks to target parts, and selects a default paste mode. The caller may then change
 * the mode and the fit choices before UseRenderings, FitToTargetMeter and ApplyFitChoice rewrite
 * the copied cells accordingly. The target's parts and bars are held as plain pointers, so the
 * section must outlive their use here. A failure is kept as a message id until the next Clear or
 * Load.
 */
#include "music/song/RynPasteClipData.h"

#include "common/VrxTraceScope.h"
#include "common/VrxUtility.h"
#include "framework/foundation/KepTextUtility.h"
#include "music/basics/MusicTime.h"
#include "music/basics/PartKindTraits.h"
#include "music/events/RynSegment.h"
#include "music/events/RynSegmentEvent.h"
#include "music/events/SegmentEventKinds.h"
#include "music/events/RynSongParts.h"
#include "music/song/RynSection.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/tracks/RynKindArrays.h"
#include "platform/core/HexText.h"
#include "platform/core/MulDiv.h"

#include <vector>

namespace {
constexpr uint16_t kFileId = 2156;

// What a section of at most 999 bars can hold: bars of up to 16 whole notes.
constexpr int32_t kMaxBars = 999;
constexpr int32_t kMaxResolution = 960;
constexpr int32_t kMinResolution = 24;

// While this is null, CheckFailure still reports a problem by its result but shows nothing.
RynPasteMessageHook g_messageHook = nullptr;

// Splits the whole text up front so that Remaining can tell how many lines are left before a group
// of them is read. The lines are views into the caller's text, which must stay alive as long as
// the reader or a line taken from it.
class LineReader {
public:
    explicit LineReader(std::string_view text)
    {
        CVrxTraceScope trace(kFileId, 10);
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string_view::npos)
                end = text.size();
            std::string_view line = text.substr(start, end - start);
            // Text with CRLF line ends must give truly empty lines, because an empty line ends
            // each block of the format.
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            m_lines.push_back(line);
            // A newline at the very end of the text adds no extra line: "a\n" gives one line,
            // while "a\n\n" gives "a" and an empty one.
            start = end + 1;
        }
    }
    size_t Remaining() const {
        CVrxTraceScope trace(kFileId, 11);
        return m_lines.size() - m_next;
    }
    // When no line is left, the argument keeps its former content. The skipping of unknown tracks
    // in ParseBody relies on this to tell a missing end line from an empty one.
    bool Next(std::string_view& line)
    {
        CVrxTraceScope trace(kFileId, 12);
        if (m_next >= m_lines.size())
            return false;
        line = m_lines[m_next++];
        return true;
    }

private:
    std::vector<std::string_view> m_lines;
    size_t m_next = 0;
};

// The value is written only on success, so a rejected line leaves the caller's variable as it was.
bool ReadHex(std::string_view text, int32_t& value, int32_t minimum, int32_t maximum)
{
    CVrxTraceScope trace(kFileId, 13);
    int read = 0;
    if (!VrxHexTextToInt(read, text, minimum, maximum))
        return false;
    value = read;
    return true;
}

// Reads one cell of the array's class; its length must be positive and bounded.
std::unique_ptr<CRynSegment> ReadCell(const CRynSegmentArray& array, std::string_view line, int32_t resolution,
                                      int32_t maxLength)
{
    CVrxTraceScope trace(kFileId, 14);
    std::unique_ptr<CRynSegment> cell = array.CreateSegment();
    // The cell gets the resolution of the text before it is read. A length that is still zero
    // afterwards is rejected by the check below.
    cell->SetLength(0, resolution);
    int dropped = 0;
    if (!cell->FromText(dropped, line) || cell->GetLength() <= 0 || cell->GetLength() > maxLength)
        return nullptr;
    return cell;
}

} // namespace

void RynSetPasteMessageHook(RynPasteMessageHook hook)
{
    CVrxTraceScope trace(kFileId, 15);
    g_messageHook = hook;
}

CRynPasteClipData::CRynPasteClipData() = default;

// Defined here, where CRynFormulaSettings is a complete type; the header only declares it, and
// unique_ptr cannot delete an incomplete type.
CRynPasteClipData::~CRynPasteClipData() = default;

void CRynPasteClipData::Clear()
{
    CVrxTraceScope trace(kFileId, 1);
    CRynPasteData::Clear();
    m_chords.reset();
    m_scales.reset();
    m_hasRepeats = false;
    m_hasAutostyles = false;
    m_targetPickup = 0;
    m_targetParts = nullptr;
    m_targetBars = nullptr;
    m_targetIsStyle = false;
    m_targetRange = kRynNoneCellRange;
    m_meterDiffers = false;
    m_barsFit = false;
    m_lengthFits = false;
    m_replaceAllowed = false;
    m_insertAllowed = false;
    m_needsOptions = false;
    m_failure = 0;
    barFit = 0;
    fitChoice = 0;
    useRepeatRenderings = false;
    useAutostyleRenderings = false;
}

// ParseBody appends to the tracks and formula sets, so the object must be empty beforehand; Load
// sees to that with Clear. On failure only the read content is dropped, not by this class's own
// Clear, because that would also wipe the target fields Load has just set.
int32_t CRynPasteClipData::Parse(std::string_view text, int32_t resolution)
{
    CVrxTraceScope trace(kFileId, 2);
    const int32_t result = ParseBody(text, resolution);
    if (result != 0) {
        // Nothing partly read may be pasted.
        CRynPasteData::Clear();
        m_chords.reset();
        m_scales.reset();
        m_hasRepeats = false;
        m_hasAutostyles = false;
    }
    return result;
}

// Reads five header lines (resolution, track count, area length, offset of the area in its first
// bar, an empty line), then the chord formulas, the scale formulas and the bars, each block ended
// by an empty line, and finally one block per track. Lengths are in ticks of the text's resolution
// until the conversion at the end. An early return can leave members half filled, which Parse
// cleans up.
int32_t CRynPasteClipData::ParseBody(std::string_view text, int32_t target)
{
    CVrxTraceScope trace(kFileId, 16);
    LineReader reader(text);
    // With five lines assured, the results of the header's Next calls need no check.
    if (reader.Remaining() < 5)
        return kUnknownFormat;
    std::string_view line;
    int32_t resolution = 0;
    int32_t count = 0;
    reader.Next(line);
    if (!ReadHex(line, resolution, kMinResolution, kMaxResolution))
        return kUnknownFormat;
    reader.Next(line);
    if (!VrxTextToLong(count, line, 1, INT32_MAX))
        return kUnknownFormat;
    // The largest product, 999 * 64 * 960 = 61,378,560, still fits in 32 bits, so the resolution
    // has to be range checked before this line.
    const int32_t maxLength = kMaxBars * 64 * resolution;
    reader.Next(line);
    if (!ReadHex(line, length, 1, maxLength))
        return kUnknownFormat;
    reader.Next(line);
    if (!ReadHex(line, offset, 0, maxLength))
        return kUnknownFormat;
    reader.Next(line);
    if (!line.empty())
        return kUnknownFormat;

    for (const bool chords : {true, false}) {
        std::unique_ptr<CRynFormulaSettings>& set = chords ? m_chords : m_scales;
        for (;;) {
            if (!reader.Next(line))
                return kUnknownFormat;
            if (line.empty())
                break;
            // A set is created only for its first formula, so an empty block leaves the pointer
            // null, which NeedsFormulas takes as nothing to add.
            if (!set) {
                set = std::make_unique<CRynFormulaSettings>();
                set->Init(chords ? 3 : 2, 0);
            }
            CRynFormula type;
            std::string message;
            bool nameProblem = false;
            // Formulas are identified by their present mask; a second one with the same mask makes
            // the whole text invalid.
            if (!type.ReadText(std::string(line), chords, CRynFormula::kStandardForm) ||
                !type.Validate(message, nameProblem) || set->FindIndexById(type.GetPresentMask()) != KEP_NONE)
                return kUnknownFormat;
            set->Add(type);
        }
    }

    bars = std::make_unique<CRynControlArray>();
    int64_t barTotal = 0;
    for (;;) {
        if (!reader.Next(line))
            return kUnknownFormat;
        if (line.empty())
            break;
        std::unique_ptr<CRynSegment> bar = ReadCell(*bars, line, resolution, 64 * resolution);
        // The count is tested before the bar is added, so 999 bars pass and the thousandth is
        // refused.
        if (!bar || bars->GetCount() >= kMaxBars)
            return kUnknownFormat;
        barTotal += bar->GetLength();
        bars->Add(*bar);
    }
    // The copied area must lie within the copied bars. The sum is made in 64 bits so that it
    // cannot overflow.
    if (bars->IsEmpty() || int64_t(offset) + length > barTotal)
        return kUnknownFormat;

    for (int32_t k = 0; k < count; ++k) {
        // A track needs at least its id, name and flags lines and the empty line that ends its
        // cells, so the three Next calls below cannot run out of lines.
        if (reader.Remaining() < 4)
            return kUnknownFormat;
        RynPasteTrack track;
        reader.Next(line);
        uint32_t id = 0;
        if (!ScanHex32(line, id) || id > 0xFFFF)
            return kUnknownFormat;
        track.partId = uint16_t(id);
        reader.Next(line);
        // Hex text comes in pairs of digits. A name of odd length is dropped, leaving it empty,
        // rather than failing the paste.
        track.partName = line.size() % 2 == 0 ? KepHexToText(line) : std::string();
        reader.Next(line);
        std::vector<std::string> flags;
        VrxSplitText(flags, line, ",");
        bool startFlag = false;
        bool endFlag = false;
        if (flags.size() < 2 || !VrxTextToBool(startFlag, flags[0]) || !VrxTextToBool(endFlag, flags[1]))
            return kUnknownFormat;
        track.startInside = startFlag;
        track.endInside = endFlag;
        const RynArrayClass* arrayClass = RynGetKindArrayClass(RynTrackKind(track.partId));
        if (arrayClass == nullptr) {
            // A kind this program does not know: skip its block.
            while (reader.Next(line) && !line.empty()) {
            }
            // If the text ended before the empty line, the view still holds the last line that was
            // read, which is not empty, and the text is refused.
            if (!line.empty())
                return kUnknownFormat;
            // The skipped track counts towards the announced number but is not stored, so there
            // can be fewer tracks than the header says.
            continue;
        }
        track.cells = arrayClass->create();
        track.rendered = arrayClass->create();
        for (;;) {
            if (!reader.Next(line))
                return kUnknownFormat;
            if (line.empty())
                break;
            std::unique_ptr<CRynSegment> cell = ReadCell(*track.cells, line, resolution, length);
            if (!cell)
                return kUnknownFormat;
            const uint16_t mode = cell->GetFillMode();
            if (mode == CRynSegment::kFillEvents) {
                std::unique_ptr<CRynSegment> empty = track.rendered->CreateSegment();
                empty->SetLength(cell->GetLength(), resolution);
                track.rendered->Add(*empty);
            } else {
                (mode == CRynSegment::kFillRepeat ? m_hasRepeats : m_hasAutostyles) = true;
                if (!reader.Next(line) || line.empty())
                    return kUnknownFormat;
                std::unique_ptr<CRynSegment> sounding = ReadCell(*track.rendered, line, resolution, length);
                if (!sounding || sounding->GetLength() != cell->GetLength())
                    return kUnknownFormat;
                track.rendered->Add(*sounding);
            }
            // Tested before the cell is added, so the running total never passes the area's length
            // and cannot overflow.
            if (int64_t(track.cells->GetTotalLength()) + cell->GetLength() > length)
                return kUnknownFormat;
            track.cells->Add(*cell);
        }
        // Both arrays must fill the area exactly, since later steps address cells by their tick
        // from the area's start.
        if (track.cells->GetTotalLength() != length || track.rendered->GetTotalLength() != length)
            return kUnknownFormat;
        tracks.push_back(std::move(track));
    }
    // Lines left over after the last track mean the text does not follow the format. The list is
    // also empty when the kinds of all tracks were unknown.
    if (reader.Remaining() != 0 || tracks.empty())
        return kUnknownFormat;
    trackCount = int32_t(tracks.size());

    // All tick values are converted together: going from 480 to 960 ticks, a length of 1920
    // becomes 3840, and the bars and both arrays of every track follow.
    if (resolution != target) {
        if (target < kMinResolution || target > kMaxResolution)
            return kUnknownFormat;
        length = MulDiv(length, target, resolution);
        offset = MulDiv(offset, target, resolution);
        bars->ChangeResolution(resolution, target);
        for (RynPasteTrack& track : tracks) {
            track.cells->ChangeResolution(resolution, target);
            track.rendered->ChangeResolution(resolution, target);
        }
    }
    // One entry per track, in the same order; 0 means that the track has no target part.
    targetIds.assign(tracks.size(), 0);
    return 0;
}

void CRynPasteClipData::Load(std::string_view text, const CRynSection& target, bool targetIsStyle,
                             const RynCellRange& range)
{
    CVrxTraceScope trace(kFileId, 3);
    Clear();
    m_targetPickup = target.GetDescriptor().pickupBars;
    m_targetParts = &target.GetParts();
    m_targetBars = &target.GetBarArray();
    m_targetIsStyle = targetIsStyle;
    m_targetRange = range;
    m_failure = Parse(text, target.GetTicksPerQuarter());
    if (m_failure != 0)
        return;
    MatchTracks();
    if (m_failure != 0)
        return;
    // MatchTracks has already failed if neither kind of mode is possible, so Insert is allowed
    // whenever Replace is not.
    SetPasteMode(m_replaceAllowed ? kReplace : kInsert, true);
}

// Gives each copied track the best free target part of its own kind, in the order of the copied
// tracks, then works out where the paste starts and which modes are possible. A part is used at
// most once, so an earlier track can take the part a later one would have matched.
void CRynPasteClipData::MatchTracks()
{
    CVrxTraceScope trace(kFileId, 4);
    const CRynSongParts& parts = *m_targetParts;
    // A range that starts on the bar row, or no range at all, gives id 0, meaning no preferred
    // part.
    const uint16_t cursorId =
        m_targetRange.firstTrack >= 0 && m_targetRange.firstTrack < parts.GetCount()
            ? parts.GetAt(m_targetRange.firstTrack)->trackId
            : 0;
    std::vector<bool> chosen(size_t(parts.GetCount()), false);
    bool anyMatched = false;
    bool otherId = false;
    for (size_t k = 0; k < tracks.size(); ++k) {
        const int32_t kind = RynTrackKind(tracks[k].partId);
        const bool onlyOfKind = CountTracksOfKind(kind) == 1;
        int best = KEP_NONE;
        int bestScore = -1;
        for (int p = 0; p < parts.GetCount(); ++p) {
            const uint16_t id = parts.GetAt(p)->trackId;
            if (RynTrackKind(id) != kind || chosen[size_t(p)])
                continue;
            // The part at the range's first track outweighs the part with the copied id, but only
            // for a kind counted once. With the range on another part of the same kind, that part
            // scores 2 against 1 for the part with the copied id; without such a preference the
            // same id wins.
            const int score = (onlyOfKind && id == cursorId ? 2 : 0) + (id == tracks[k].partId ? 1 : 0);
            // Only a higher score replaces the candidate, so among equals the first part is taken.
            if (score > bestScore) {
                best = p;
                bestScore = score;
            }
        }
        if (best == KEP_NONE) {
            // The track has no counterpart in the target. Other tracks can still be pasted, but
            // the options are then needed.
            targetIds[k] = 0;
            otherId = true;
            continue;
        }
        chosen[size_t(best)] = true;
        targetIds[k] = parts.GetAt(best)->trackId;
        otherId = otherId || targetIds[k] != tracks[k].partId;
        anyMatched = true;
    }
    if (!anyMatched) {
        m_failure = kNoCompatibleTrack;
        return;
    }
    const int32_t kind = RynTrackKind(tracks[0].partId);
    // A lone cell of these kinds is pasted at the exact tick of the range, while everything else
    // starts at a bar.
    singleCell = tracks.size() == 1 && tracks[0].cells->GetCount() == 1 && (kind == 1 || kind == 3);
    const int32_t start = m_targetRange.firstPosition == KEP_NONE ? 0 : m_targetRange.firstPosition;
    firstTargetBar = m_targetBars->IndexAt(start);
    // A start outside the target's bars counts as the position behind the last bar.
    if (firstTargetBar == KEP_NONE)
        firstTargetBar = m_targetBars->GetCount();
    pastePosition = singleCell ? start
                    : firstTargetBar < m_targetBars->GetCount() ? m_targetBars->GetStart(firstTargetBar)
                                                                : m_targetBars->GetTotalLength();
    const int32_t targetBars = m_targetBars->GetCount();
    const int32_t copiedBars = bars->GetCount();
    // Pickup bars come on top of the 999: a target of 990 bars without pickup can take 9 more
    // bars, and with one pickup bar 10.
    m_insertAllowed = targetBars + copiedBars <= m_targetPickup + kMaxBars;
    if (singleCell) {
        m_replaceAllowed = true;
        m_barsFit = true;
        m_lengthFits = true;
    } else {
        extendsPastEnd = copiedBars + firstTargetBar > targetBars;
        m_barsFit = copiedBars + firstTargetBar <= m_targetPickup + kMaxBars;
        m_lengthFits = int64_t(pastePosition) + offset + length <= m_targetBars->GetTotalLength();
        // One of the two is enough, because the fits differ in need: stretching and padding keep
        // the number of bars, while re-cutting only needs enough ticks in the target.
        m_replaceAllowed = m_barsFit || m_lengthFits;
        // Only bars that meet an existing target bar are compared; bars past the target's end have
        // no other meter to fit.
        for (int i = 0; i < copiedBars && firstTargetBar + i < targetBars; ++i) {
            if (bars->GetTimeSig(i) != m_targetBars->GetTimeSig(firstTargetBar + i))
                m_meterDiffers = true;
        }
    }
    if (!m_replaceAllowed && !m_insertAllowed) {
        m_failure = kTooLarge;
        return;
    }
    // When inserting is the only possibility, the options are needed in any case.
    m_needsOptions = m_replaceAllowed ? (m_meterDiffers || extendsPastEnd != 0) : true;
    if (otherId)
        m_needsOptions = true;
}

bool CRynPasteClipData::CheckFailure(bool show) const
{
    CVrxTraceScope trace(kFileId, 17);
    if (m_failure == 0)
        return true;
    if (show && g_messageHook != nullptr)
        g_messageHook(m_failure);
    return false;
}

bool CRynPasteClipData::IsModeAllowed(uint16_t mode) const
{
    CVrxTraceScope trace(kFileId, 9);
    if (mode < kReplace || mode > kAppend) {
        AssertFail(170);
        return false;
    }
    // Relies on the order of the mode values: those up to kMerge write over existing bars, the
    // later ones add bars.
    return mode <= kMerge ? m_replaceAllowed : m_insertAllowed;
}

// Sets the defaults that go with a mode, overwriting the earlier choice of bar fit and renderings;
// fitChoice survives unless resetChoice is set. It does not test whether the mode is allowed, so
// callers ask IsModeAllowed first.
void CRynPasteClipData::SetPasteMode(uint16_t mode, bool resetChoice)
{
    CVrxTraceScope trace(kFileId, 5);
    pasteMode = mode;
    if (resetChoice)
        fitChoice = 0;
    const bool autostyleForStyle = m_targetIsStyle && m_hasAutostyles;
    // Stretching is the default for differing meters. If the bars do not fit, replacing was
    // allowed because the length does, and that is what fit 0 needs.
    const uint16_t replaceFit = m_meterDiffers && m_barsFit ? 1 : 0;
    switch (mode) {
    case kReplace:
        pasteBars = 0;
        useRepeatRenderings = false;
        useAutostyleRenderings = autostyleForStyle;
        barFit = replaceFit;
        break;
    case kMerge:
        pasteBars = 0;
        useRepeatRenderings = m_hasRepeats;
        useAutostyleRenderings = m_hasAutostyles;
        barFit = replaceFit;
        break;
    case kInsert:
    case kAppend:
        pasteBars = 1;
        useRepeatRenderings = false;
        useAutostyleRenderings = autostyleForStyle;
        barFit = 0;
        break;
    default:
        break;
    }
}

bool CRynPasteClipData::NeedsMeterFit() const
{
    CVrxTraceScope trace(kFileId, 18);
    return (pasteMode == kReplace || pasteMode == kMerge) && m_meterDiffers && singleCell == 0;
}

// Rebuilds the copied bars with the target's meters and makes the cells of each track follow. With
// barFit 0 the cells keep their ticks and are re-cut at the new bar lines; 1 stretches each bar's
// content to the new length, and 2 pads or trims it. Nothing is changed if a check fails, since
// the new bars are built aside and stored at the end.
void CRynPasteClipData::FitToTargetMeter()
{
    CVrxTraceScope trace(kFileId, 6);
    if (!NeedsMeterFit()) {
        AssertFail(294);
        return;
    }
    const int32_t resolution = bars->IsEmpty() ? 0 : bars->GetAt(0)->GetResolution();
    const int targetBars = m_targetBars->GetCount();
    auto fitted = std::make_unique<CRynControlArray>();
    std::vector<int32_t> oldLengths;
    for (int i = 0; i < bars->GetCount(); ++i) {
        std::unique_ptr<CRynSegment> cell = fitted->CreateSegment();
        cell->Copy(*bars->GetAt(i), false);
        if (firstTargetBar + i < targetBars) {
            const uint16_t meter = m_targetBars->GetTimeSig(firstTargetBar + i);
            cell->SetLength(GetBarTicks(meter, resolution), resolution);
            fitted->Add(*cell);
            CRynSegmentEvent event;
            fitted->SetCellEvent(fitted->GetCount() - 1, RYN_SEG_TIME_SIG, event.MakeTimeSig(meter));
        } else {
            fitted->Add(*cell);
        }
        // Parallel to the fitted bars: the length each one had when copied, needed as the source
        // length of the stretch.
        oldLengths.push_back(bars->GetLength(i));
    }
    if (barFit == 0) {
        if (!m_lengthFits) {
            AssertFail(313);
            return;
        }
        // Shorter target bars need more of them to cover the area. Two copied 4/4 bars at 480
        // ticks per quarter hold 3840 ticks; over 3/4 bars the fitted two hold 2880, so a third is
        // added, making 4320.
        for (int next = firstTargetBar + bars->GetCount();
             fitted->GetTotalLength() < offset + length && next < targetBars; ++next) {
            std::unique_ptr<CRynSegment> cell = fitted->CreateSegment();
            cell->Copy(*fitted->GetAt(fitted->GetCount() - 1), false);
            cell->SetLength(m_targetBars->GetLength(next), resolution);
            fitted->Add(*cell);
            // The bar takes the target bar's meter with its length.
            CRynSegmentEvent event;
            fitted->SetCellEvent(fitted->GetCount() - 1, RYN_SEG_TIME_SIG,
                                 event.MakeTimeSig(m_targetBars->GetTimeSig(next)));
            // An added bar has no copied counterpart and therefore no old length.
            oldLengths.push_back(KEP_NONE);
        }
    }
    // An area that starts inside a bar gets a front of that length, so that its cells line up
    // with the bars while each bar is fitted.
    const int32_t front = offset;
    if (front > 0) {
        for (RynPasteTrack& track : tracks) {
            for (CRynSegmentArray* array : {track.cells.get(), track.rendered.get()}) {
                if (array != nullptr)
                    PadFront(*array, front);
            }
        }
    }
    // Bars are handled from front to back, and the position advances by the new length, because
    // everything before it already has its fitted size.
    int32_t start = 0;
    for (int i = 0; i < fitted->GetCount(); ++i) {
        const int32_t newLength = fitted->GetLength(i);
        const int32_t oldLength = oldLengths[size_t(i)];
        for (RynPasteTrack& track : tracks) {
            for (CRynSegmentArray* array : {track.cells.get(), track.rendered.get()}) {
                // A track can end before the last fitted bar, and then has nothing there to fit.
                if (array == nullptr || start >= array->GetTotalLength())
                    continue;
                if (barFit != 0 && oldLength != KEP_NONE)
                    array->StretchSegment(start, newLength, oldLength, barFit == 2);
                else if (barFit == 0)
                    array->JoinSpan(start, newLength);
            }
        }
        start += newLength;
    }
    if (front > 0) {
        // The padding has done its work and is cut off again, but by its fitted length, which can
        // differ from the length that was put in.
        offset = FittedOffset(front, fitted->GetLength(0), oldLengths[0], resolution);
        for (RynPasteTrack& track : tracks) {
            for (CRynSegmentArray* array : {track.cells.get(), track.rendered.get()}) {
                if (array != nullptr && offset > 0 && offset < array->GetTotalLength())
                    array->DeleteRange(0, offset);
            }
        }
    }
    bars = std::move(fitted);
    // From here on the area reaches to the end of the last fitted bar, even if the copied one
    // ended inside a bar.
    length = bars->GetTotalLength() - offset;
}

// Both ways make the array longer by the given ticks, so that its tick 0 becomes the start of the
// first bar instead of the start of the area.
void CRynPasteClipData::PadFront(CRynSegmentArray& array, int32_t front)
{
    CVrxTraceScope trace(kFileId, 20);
    if (array.IsEmpty())
        return;
    const CRynSegment& first = *array.GetAt(0);
    // A harmony track takes an empty cell of its own in front: its stretch moves every cell
    // boundary of a bar. The other kinds stretch the one cell at a bar's start, so their first
    // cell is lengthened at its front instead, keeping its fill mode and its events in place.
    if (KindIsHarmony(array.GetTraits())) {
        std::unique_ptr<CRynSegment> empty = array.CreateSegment();
        empty->SetLength(front, first.GetResolution());
        array.InsertAt(0, *empty);
        return;
    }
    std::unique_ptr<CRynSegment> padded = array.CreateSegment();
    padded->Copy(first, true);
    // Lengthened before the shift, so that the moved events still lie within the cell.
    padded->SetLength(first.GetLength() + front, first.GetResolution());
    padded->ShiftTimes(front);
    array.SetAt(0, *padded);
}

// For a stretched bar the offset is scaled and rounded down to the grid: at 480 ticks per quarter
// the grid is 80, so an offset of 480 in a bar going from 1920 to 1440 becomes 360 and then 320.
// When trimmed to 1440, an offset of 1680 becomes 1440, the end of the bar. A re-cut leaves it
// unchanged.
int32_t CRynPasteClipData::FittedOffset(int32_t front, int32_t newLength, int32_t oldLength, int32_t resolution) const
{
    CVrxTraceScope trace(kFileId, 21);
    if (barFit == 1 && oldLength > 0) {
        // Stretched with its bar, on the grid of a sixth of a quarter note that harmony
        // changes keep.
        const int32_t grid = std::max(1, MulDiv(resolution, 1, 6));
        return MulDiv(front, newLength, oldLength) / grid * grid;
    }
    // Padded, trimmed or re-cut, the events keep their ticks in the bar, and so does the
    // start of the area; a trim that cuts the bar before it leaves the area at the next bar.
    return barFit == 2 ? std::min(front, newLength) : front;
}

// Puts the sounding content in place of repeat and autostyle cells, each kind only if its flag is
// set. Cells and renderings are paired by index, as ParseBody stored them.
void CRynPasteClipData::UseRenderings()
{
    CVrxTraceScope trace(kFileId, 7);
    if (!useRepeatRenderings && !useAutostyleRenderings) {
        AssertFail(397);
        return;
    }
    for (RynPasteTrack& track : tracks) {
        if (!track.rendered)
            continue;
        for (int i = 0; i < track.cells->GetCount() && i < track.rendered->GetCount(); ++i) {
            const uint16_t mode = track.cells->GetAt(i)->GetFillMode();
            if ((mode == CRynSegment::kFillRepeat && useRepeatRenderings) ||
                (mode == CRynSegment::kFillAutostyle && useAutostyleRenderings))
                track.cells->SetAt(i, *track.rendered->GetAt(i));
        }
    }
}

// Adapts the cells of each matched track to the range setting of its target part. Choices 1 and 2
// differ only in the flag handed to ApplyPartChange; 0 means no adaptation, and the method must
// not be called with it.
void CRynPasteClipData::ApplyFitChoice()
{
    CVrxTraceScope trace(kFileId, 8);
    if (fitChoice != 1 && fitChoice != 2) {
        AssertFail(435);
        return;
    }
    for (size_t k = 0; k < tracks.size(); ++k) {
        if (targetIds[k] == 0)
            continue;
        const RynPartRecord* part = m_targetParts->Lookup(targetIds[k]);
        if (part == nullptr) {
            AssertFail(447);
            continue;
        }
        // A part linked with this flag takes the range setting of the part it links to. Only one
        // link is followed.
        if (part->firstLink != 0 && (part->linkFlags & 0x8000) != 0) {
            part = m_targetParts->Lookup(part->firstLink);
            if (part == nullptr) {
                AssertFail(451);
                continue;
            }
        }
        const bool chords = RynTrackKind(tracks[k].partId) == 1;
        // Only tracks of kind 1 get the copied chord formulas; the others get null, as does kind 1
        // when the text had none.
        tracks[k].cells->ApplyPartChange(&part->rangeSetting, fitChoice == 1, chords ? m_chords.get() : nullptr);
    }
}

// Copied formulas matter only if a track that uses them is really pasted: kind 1 for chords, kind
// 3 for scales. If the only such track found no target part, the answer is false even though the
// set has entries.
bool CRynPasteClipData::NeedsFormulas(bool chords) const
{
    CVrxTraceScope trace(kFileId, 19);
    const CRynFormulaSettings* set = chords ? m_chords.get() : m_scales.get();
    if (set == nullptr || set->GetCount() == 0)
        return false;
    for (size_t k = 0; k < tracks.size(); ++k) {
        if (RynTrackKind(tracks[k].partId) == (chords ? 1 : 3) && targetIds[k] != 0)
            return true;
    }
    return false;
}
