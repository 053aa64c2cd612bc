/*
 * Writes a rectangle of ticks and tracks as lines of text and keeps that text on a clipboard.
 * MakeClipboardText builds it and CopyToClipboard passes it on. Putting, getting and the
 * availability test go through the installed access table or, while none is set, through a string
 * held in this process. The text has a fixed order of header, chord and scale formulas in use,
 * bars, then tracks, so whatever reads it depends on that order.
 */
#include "music/song/RynSectionClipboard.h"

#include "common/VrxTraceScope.h"
#include "common/VrxUtility.h"
#include "framework/foundation/KepTextUtility.h"
#include "framework/foundation/KepValueMap.h"
#include "music/basics/PartKindTraits.h"
#include "music/events/RynSegment.h"
#include "music/events/RynSongParts.h"
#include "music/song/RynSection.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynPattern.h"
#include "music/tracks/RynControlArray.h"
#include "platform/core/HexText.h"
#include "platform/core/MulDiv.h"

#include <algorithm>
#include <optional>

namespace {
constexpr uint16_t kFileId = 2170;
constexpr const char* kLineEnd = "\r\n";

// Only the pointer is kept, so the table must outlive its use here or be replaced by null first.
const RynClipboardAccess* g_access = nullptr;
// The optional tells an empty stored text from no text at all.
std::optional<std::string> g_store;

} // namespace

void RynSetSectionClipboardAccess(const RynClipboardAccess* access)
{
    CVrxTraceScope trace(kFileId, 7);
    g_access = access;
}

bool RynPutSectionClipboardText(const std::string& text)
{
    CVrxTraceScope trace(kFileId, 1);
    if (g_access != nullptr)
        return g_access->put(text);
    g_store = text;
    return true;
}

bool IsSectionClipboardAvailable()
{
    CVrxTraceScope trace(kFileId, 8);
    return g_access != nullptr ? g_access->available() : g_store.has_value();
}

bool GetSectionClipboardText(std::string& text)
{
    CVrxTraceScope trace(kFileId, 2);
    if (g_access != nullptr)
        return g_access->get(text);
    if (!g_store)
        return false;
    // The text ends at the first null character. Without one, find returns npos and substr yields
    // the whole string.
    text = g_store->substr(0, g_store->find('\0'));
    return true;
}

void RynClearSectionClipboard()
{
    CVrxTraceScope trace(kFileId, 9);
    g_store.reset();
}

std::string CRynSection::MakeClipboardText(const RynCellRange& range) const
{
    CVrxTraceScope trace(kFileId, 4);
    // Only a span of this section's ticks and tracks is copied; the none range and other
    // values out of it would make the sums below overflow.
    if (range.firstPosition < 0 || range.lastPosition <= range.firstPosition || range.lastPosition > GetLength() ||
        range.firstTrack < 0 || range.lastTrack < range.firstTrack || range.lastTrack >= GetTrackCount())
        return {};
    const int firstBar = m_bars->IndexAt(range.firstPosition);
    const int lastBar = m_bars->IndexAt(range.lastPosition - 1);
    if (firstBar == KEP_NONE || lastBar == KEP_NONE)
        return {};
    // The bars are copied whole even if the range starts inside one, and the fourth header line
    // gives the offset. With bars of 1920 ticks, the range 2400 to 4800 takes the bars from 1920
    // to 5760 and writes a length of 2400 and an offset of 480.
    const KepRange bars = m_bars->GetSpan(firstBar, lastBar);
    std::string text;
    text += FormatHex32(uint32_t(m_resolution)) + kLineEnd;
    text += std::to_string(range.lastTrack - range.firstTrack + 1) + kLineEnd;
    text += FormatHex32(uint32_t(range.lastPosition - range.firstPosition)) + kLineEnd;
    text += FormatHex32(uint32_t(range.firstPosition - bars.first)) + kLineEnd;
    text += kLineEnd;

    std::string line;
    // Chords come first, then scales. Each list ends with an empty line even if nothing was
    // written, so the lines after it keep their meaning.
    for (const bool chords : {true, false}) {
        const int harmony = m_parts->FindKind(chords ? 1 : 3);
        const CRynFormulaSettings* types = GetFormulaSet(chords);
        if (harmony != KEP_NONE && harmony >= range.firstTrack && harmony <= range.lastTrack && types != nullptr) {
            CKepValueMap used;
            m_tracks[size_t(harmony)]->CollectHarmonyUse(used, {range.firstPosition, range.lastPosition});
            std::vector<uint32_t> written;
            for (int k = 0; k < used.GetCount(); ++k) {
                const uint32_t id = RynGetPatternMask(used.GetKeyAt(k));
                const CRynFormula* type = types->FindById(id);
                // Several keys can share one pattern mask, so each formula is written once; masks
                // without a formula in the set are skipped.
                if (type == nullptr || std::find(written.begin(), written.end(), id) != written.end())
                    continue;
                written.push_back(id);
                type->WriteText(line, CRynFormula::kStandardForm);
                text += line + kLineEnd;
            }
        }
        text += kLineEnd;
    }

    m_bars->GetTrackText(line, bars.first, bars.last, nullptr, nullptr);
    text += line;
    text += kLineEnd;

    for (int track = range.firstTrack; track <= range.lastTrack; ++track) {
        const RynPartRecord& part = *m_parts->GetAt(track);
        const CRynSegmentArray& array = *m_tracks[size_t(track)];
        text += VrxWordToText(part.trackId) + kLineEnd;
        text += KepTextToHex(part.name) + kLineEnd;
        // The two flags tell whether the range's ends fall on segment boundaries of this track:
        // "1,0" means that the end cuts through a segment.
        text += std::string(array.IsBoundary(range.firstPosition) ? "1" : "0") + "," +
                (array.IsBoundary(range.lastPosition) ? "1" : "0") + kLineEnd;
        array.GetTrackText(line, range.firstPosition, range.lastPosition, GetRepeatArray(track),
                          GetAutostyleArray(track));
        text += line;
        text += kLineEnd;
    }
    return text;
}

bool CRynSection::CopyToClipboard(const RynCellRange& range) const
{
    CVrxTraceScope trace(kFileId, 5);
    const std::string text = MakeClipboardText(range);
    // An empty text means that the range was refused, and the clipboard then keeps its former
    // content.
    return !text.empty() && RynPutSectionClipboardText(text);
}
