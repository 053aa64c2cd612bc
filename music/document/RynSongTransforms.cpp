// Song-wide changes of ranges, key, tracks and meter, each one undoable step.
#include "music/document/RynSong.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/foundation/KepMidiMap.h"
#include "music/basics/MusicTime.h"
#include "music/basics/NoteSpelling.h"
#include "music/document/RynSectionArray.h"
#include "music/document/RynSongDialogs.h"
#include "music/events/RynSongParts.h"
#include "music/song/RynSection.h"
#include "music/song/RynSongSettings.h"
#include "music/song/RynUndoManager.h"
#include "music/tracks/RynControlArray.h"
#include "music/tracks/RynSegmentArray.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint16_t kFileId = 2069;
constexpr int kMsgMixedMeters = 10301;

} // namespace

// Widens the ranges of the parts to hold the notes in the given cells, and returns the area of the
// section's tracks touched by it. The result stays the none range when the section is unknown or
// no range had to grow.
RynCellRange CRynSong::WidenTrackRanges(const std::vector<RynTrackEntry>& tracks, uint16_t sectionId)
{
    CVrxTraceScope trace(kFileId, 1);
    RynCellRange result = kRynNoneCellRange;
    const CRynSection* section = m_sections->FindSection(sectionId);
    if (!section)
        return result;
    const CRynSongParts& parts = m_songSettings->GetParts();
    CKepMidiMap notes;
    for (const RynTrackEntry& entry : tracks) {
        if (entry.partId == 0 || entry.cells == nullptr)
            continue;
        // One map serves all entries, so it is cleared each time; otherwise notes of an earlier
        // track would widen the range of a later part.
        notes.Fill(0);
        entry.cells->CollectUsedNotes(notes, entry.cells->GetWholeRange());
        uint16_t partId = entry.partId;
        int linkedTrack = KEP_NONE;
        const RynPartRecord* part = parts.Lookup(partId);
        // A rhythm part whose range comes from its first link widens that part instead.
        if (part && RynTrackKind(partId) == 2 && (part->linkFlags & RYN_LINK_RANGE) != 0 && part->firstLink != 0) {
            partId = part->firstLink;
            linkedTrack = section->FindTrack(partId);
        }
        if (!WidenPartRange(partId, notes))
            continue;
        // Both tracks join the result: the one whose notes caused the change and the one whose
        // part holds the widened range. linkedTrack is KEP_NONE when the part has its own range or
        // the linked part has no track here.
        const int track = section->FindTrack(entry.partId);
        for (const int changed : {track, linkedTrack}) {
            if (changed == KEP_NONE)
                continue;
            const RynCellRange whole = section->MakeCellRange(changed, KEP_NONE, KEP_NONE);
            // The first area replaces the none range, which is a marker and not an area to unite
            // with.
            if (IsNoneRange(result))
                result = whole;
            else
                UnionCellRect(result, whole);
        }
    }
    return result;
}

// Needs a song with exactly one section and operation 1; anything else asserts and changes
// nothing. The key and the part ranges are changed first, each recorded for undo beforehand, and
// the section is refreshed once from the finished settings.
void CRynSong::TransposeSong(const RynSongTranspose& transpose)
{
    CVrxTraceScope trace(kFileId, 2);
    if (m_sections->GetCount() != 1) {
        AssertFail(1199);
        return;
    }
    if (transpose.operation != 1) {
        AssertFail(1200);
        return;
    }
    CRynSection& section = *m_sections->GetAt(0);
    // endBar is inclusive: in a section of 16 bars, fromBar 0 and endBar 15 cover the whole, as 15
    // + 1 = 16.
    const bool whole = !transpose.fromBar && section.GetBarCount() == transpose.endBar + 1;
    CRynSongParts& parts = m_songSettings->GetParts();
    std::vector<uint16_t> ids;
    if (transpose.partId != 0)
        ids.push_back(transpose.partId);
    else
        parts.GetAdjustableParts(ids, 1);
    // The key signature is song-wide, so it moves only when all bars of all adjustable parts move.
    // One part or a few bars leave it alone.
    if (whole && transpose.partId == 0) {
        const uint16_t key = m_songSettings->GetKeySignature();
        const uint16_t moved = TransposeKey(key, transpose.semitones);
        if (moved != key) {
            m_undo->RecordSongSettings(m_songSettings.get());
            m_songSettings->SetKeySignature(moved);
        }
    }
    for (const uint16_t id : ids) {
        const int index = parts.Find(id);
        // A requested part may not exist in the song. Parts of kind 1 are moved only together with
        // the whole section.
        if (index == KEP_NONE || (RynTrackKind(id) == 1 && !whole))
            continue;
        // The range is changed in a copy, so that the undo manager gets the old record before
        // SetAt stores the new one.
        RynPartRecord copy = *parts.GetAt(index);
        m_undo->RecordPart(id, &copy);
        m_songSettings->TransposePartRange(copy.rangeSetting, index, transpose.semitones, whole);
        parts.SetAt(index, copy);
    }
    m_sections->RefreshSection(0, *m_songSettings, KEP_NONE, nullptr);
}

// The dialog delivers a complete set of new settings and a section with the new track contents.
// Until it returns with both, nothing is recorded or changed, so a cancelled dialog leaves the
// song as it was.
bool CRynSong::ExchangeTracks()
{
    CVrxTraceScope trace(kFileId, 3);
    if (!m_songSettings->HasTrackLayout()) {
        AssertFail(1254);
        return false;
    }
    if (m_sections->GetCount() != 1) {
        AssertFail(1255);
        return false;
    }
    CRynSongDialogs* dialogs = GetDialogs();
    RynExchangeChoice choice;
    if (!dialogs || !dialogs->ExchangeTracks(*m_sections->GetAt(0), *m_songSettings, GetTitle(), choice)
        || !choice.properties || !choice.section)
        return false;
    m_undo->RecordSongSettings(m_songSettings.get());
    m_songSettings->CopyFrom(*choice.properties, false);
    // The section is refreshed from the new settings first, so that the track arrays copied
    // afterwards go into the new layout. Batch mode spans both steps and must be switched off
    // again on any path added here.
    CRynSection& section = *m_sections->GetAt(0);
    section.SetBatchMode(true);
    m_sections->RefreshSection(0, *m_songSettings, KEP_NONE, nullptr);
    // The smaller count keeps the index valid on both sides: with 6 tracks here and 5 in the
    // chosen section, tracks 0 to 4 are copied.
    const int count = std::min(section.GetTrackCount(), choice.section->GetTrackCount());
    for (int track = 0; track < count; ++track)
        section.SetTrackArray(track, *choice.section->GetTrackArray(track));
    section.SetBatchMode(false);
    UpdateFormulaSets();
    SendNotice(kRynNoticeSongStructure);
    return true;
}

// Collects the present state, asks for the new meter, and then changes the settings, line length,
// pickups and sections in that order. All refusals come before the undo record, so a false result
// means an unchanged song.
bool CRynSong::ConvertMeter()
{
    CVrxTraceScope trace(kFileId, 4);
    RynMeterDialogState state;
    bool first = true;
    const CRynSongSections& descriptors = m_songSettings->GetSections();
    // The dialog gets one pickup value for the song, the largest among the section descriptors.
    for (int i = 0; i < descriptors.GetCount(); ++i)
        state.pickupBars = std::max(state.pickupBars, descriptors.GetAt(i)->pickupBars);
    for (int i = 0; i < m_sections->GetCount(); ++i) {
        const CRynSection& section = *m_sections->GetAt(i);
        for (int bar = 0; bar < section.GetBarCount(); ++bar) {
            const uint16_t meter = section.GetBarArray().GetTimeSig(bar);
            // The first bar found sets the meter that every later bar, in all sections, must
            // match. A single 3/4 bar among 4/4 bars ends the conversion with a message.
            if (first) {
                state.meter = meter;
                first = false;
            } else if (meter != state.meter) {
                Message(kMsgMixedMeters, {}, kKepMbOk | kKepMbIconExclamation);
                return false;
            }
        }
    }
    state.tempo = m_songSettings->GetTempo();
    CRynSongDialogs* dialogs = GetDialogs();
    RynMeterChoice choice;
    if (!dialogs || !dialogs->ConvertMeter(state, choice))
        return false;
    m_undo->RecordSongSettings(m_songSettings.get());
    m_songSettings->SetMeter(choice.meter, false);
    m_songSettings->SetTempo(choice.tempo);
    // A song without sections converts from meter 0, which has no bar length.
    const double oldLength = state.meter == 0 ? 0.0 : double(GetBarTicks(state.meter, 2)) * (choice.fromDouble ? 2 : 1);
    const double newLength = choice.meter == 0 ? 0.0 : double(GetBarTicks(choice.meter, 2)) * (choice.toDouble ? 2 : 1);
    if (oldLength > 0 && newLength > 0) {
        // Scales the line length with the bar length, rounded and kept within 8 to 24. A length of
        // 16 becomes 12 when bars shrink to three quarters; when they double, it would be 32 and
        // is held at 24.
        const double lines = std::round(double(m_songSettings->lineLength) * newLength / oldLength);
        m_songSettings->lineLength = int32_t(std::clamp(lines, 8.0, 24.0));
    }
    CRynSongSections& sections = m_songSettings->GetSections();
    for (int i = 0; i < sections.GetCount(); ++i) {
        RynSectionDescriptor descriptor = *sections.GetAt(i);
        // Pickups follow the change of bar size: 2 becomes 1 when coming from double bars, and 1
        // becomes 2 when only the new meter is doubled. Other values stay.
        if (choice.fromDouble && descriptor.pickupBars == 2)
            descriptor.pickupBars = 1;
        else if (!choice.fromDouble && choice.toDouble && descriptor.pickupBars == 1)
            descriptor.pickupBars = 2;
        sections.SetAt(i, descriptor);
    }
    // The cells are converted only if the meter itself differs; a change of tempo or doubling
    // alone leaves them. Meter 0 means that no bar was found, so there is nothing to convert.
    if (state.meter != 0 && state.meter != choice.meter) {
        for (int i = 0; i < m_sections->GetCount(); ++i) {
            CRynSection& section = *m_sections->GetAt(i);
            section.SetBatchMode(true);
            section.ConvertMeter(state.meter, choice.meter);
            section.SetBatchMode(false);
        }
    }
    RefreshAllSections();
    SendNotice(kRynNoticeSongStructure);
    return true;
}
