// Song-level edits and the replay of their undo transactions.
#include "music/document/RynSong.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/foundation/KepEventState.h"
#include "music/basics/PartKindTraits.h"
#include "music/document/RynCreditSettings.h"
#include "music/document/RynSectionArray.h"
#include "music/events/RynSongParts.h"
#include "music/notation/RynStaffSettings.h"
#include "framework/foundation/KepMidiMap.h"
#include "music/song/RynSection.h"
#include "music/song/RynSongSettings.h"
#include "music/song/RynUndoItem.h"
#include "music/song/RynUndoManager.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynMusicEvent.h"
#include "music/theory/RynMusicEventTypes.h"

#include <vector>

namespace {

// Paired with a number that differs for each method in its CVrxTraceScope, so a new method here
// needs a number not yet taken, 12 being the next.
constexpr uint16_t kFileId = 2064;
constexpr uint16_t kMuteBit = 0x8000;
// Tells tempo from volume in a recorded master value. ApplyUndo compares the item's id with this
// constant, so recording and replay must keep the same pair.
constexpr int32_t kTempoId = 1;
constexpr int32_t kVolumeId = 0;

} // namespace

void CRynSong::RefreshAllSections()
{
    CVrxTraceScope trace(kFileId, 9);
    m_sections->RefreshAll(*m_songSettings);
}

// Flips the mute bit on a copy of the part record and stores the whole record back. An unknown
// part id leaves the song untouched. ApplyUndo replays a mute by calling this again, so a second
// flip restores the state and the recorded value is not read there.
void CRynSong::ToggleMute(uint16_t partId)
{
    CVrxTraceScope trace(kFileId, 1);
    const RynPartRecord* part = m_songSettings->GetParts().Lookup(partId);
    if (!part)
        return;
    RynPartRecord copy = *part;
    // Must come before the flip, so that the undo item holds the old state: 1 for a muted part, 0
    // for an audible one.
    m_undo->RecordPartValue(partId, (copy.stateFlags & kMuteBit) != 0 ? 1 : 0);
    copy.stateFlags ^= kMuteBit;
    m_songSettings->GetParts().SetAt(m_songSettings->GetParts().Find(partId), copy);
    RefreshAllSections();
    SendNotice(kRynNoticePartMute);
    SetModifiedFlag(true);
}

// Handles both controllers in one path: the flag picks the event kind, and the old value goes to
// the undo manager before the new event replaces it. ApplyUndo comes back through here with the
// recorded value, so the present value is recorded in turn.
void CRynSong::SetPartPanOrLevel(uint16_t partId, bool pan, uint16_t value)
{
    CVrxTraceScope trace(kFileId, 2);
    const int index = m_songSettings->GetParts().Find(partId);
    if (index == KEP_NONE)
        return;
    RynPartRecord copy = *m_songSettings->GetParts().GetAt(index);
    const uint32_t kind = pan ? RYN_MUSIC_PAN : RYN_MUSIC_CHAN_VOLUME;
    const CKepEventKernel* current = copy.controllerState.Find(kind);
    // A part with no such event yet counts as 0 for undo.
    const uint16_t old = current ? current->GetWord(0) : 0;
    // The test for an existing event matters when value is 0: a part without the event gets an
    // explicit 0 stored, while a part already holding 0 is left alone with no undo item and no
    // notice.
    if (current && old == value)
        return;
    m_undo->RecordPartValue(partId, old);
    CRynMusicEvent event;
    copy.controllerState.SetEvent(pan ? event.SetPanPos(value) : event.SetChanVolume(value));
    m_songSettings->GetParts().SetAt(index, copy);
    // The sections get the new controller state directly, which spares the full RefreshAllSections
    // that a mute or a replaced part goes through.
    for (int i = 0; i < m_sections->GetCount(); ++i)
        m_sections->GetAt(i)->SetPartState(partId, copy.controllerState);
    SendNotice(kRynNoticePanLevel);
    SetModifiedFlag(true);
}

// Sets the tempo or the master volume, in the song settings first and then in each section. An
// unchanged value returns before anything is recorded, so it leaves no undo item, notice or
// modified flag behind.
void CRynSong::SetMasterValue(bool tempo, uint16_t value)
{
    CVrxTraceScope trace(kFileId, 3);
    const uint16_t old = tempo ? static_cast<uint16_t>(m_songSettings->GetTempo()) : m_songSettings->GetVolume();
    if (old == value)
        return;
    m_undo->RecordMasterValue(tempo ? kTempoId : kVolumeId, old);
    if (tempo)
        m_songSettings->SetTempo(value);
    else
        m_songSettings->SetMasterVolume(value);
    for (int i = 0; i < m_sections->GetCount(); ++i)
        m_sections->GetAt(i)->SetTempoOrVolume(tempo, value);
    SendNotice(kRynNoticeMasterValue);
    SetModifiedFlag(true);
}

// Serves as its own undo: ApplyUndo calls it for code 111 and the second flip restores the
// setting. The result is whatever SetModifiedFlag returns, not the new metronome state.
bool CRynSong::ToggleMetronome()
{
    CVrxTraceScope trace(kFileId, 10);
    m_undo->RecordMetronome(m_songSettings->metronome ? 1 : 0);
    m_songSettings->metronome = !m_songSettings->metronome;
    return SetModifiedFlag(true);
}

// Swaps in a complete part record after three checks, each with its own assert number. The record
// must carry the id it replaces, the track kind must be neither 1 nor 3, and the part must exist.
// Nothing is recorded or changed until all three hold.
void CRynSong::ReplacePart(uint16_t partId, const RynPartRecord& record)
{
    CVrxTraceScope trace(kFileId, 4);
    if (record.trackId != partId) {
        AssertFail(604);
        return;
    }
    const int32_t kind = RynTrackKind(partId);
    if (kind == 1 || kind == 3) {
        AssertFail(606);
        return;
    }
    const int index = m_songSettings->GetParts().Find(partId);
    if (index == KEP_NONE) {
        AssertFail(608);
        return;
    }
    // Taken while the old record is still in the list, since SetAt overwrites it on the next step.
    m_undo->RecordPart(partId, m_songSettings->GetParts().GetAt(index));
    m_songSettings->GetParts().SetAt(index, record);
    RefreshAllSections();
    SetModifiedFlag(true);
    SendNotice(kRynNoticePartRecord);
}

void CRynSong::SetStaffSettings(const CRynStaffSettings& staff)
{
    CVrxTraceScope trace(kFileId, 5);
    m_undo->RecordStaffSettings(m_staffSettings.get());
    // The comparison has to precede CopyFrom, because afterwards both sides would hold the same
    // content and the choice of notice would be lost.
    const bool differs = m_staffSettings->DiffersInContent(staff);
    m_staffSettings->CopyFrom(staff, true);
    SetModifiedFlag(true);
    SendNotice(differs ? kRynNoticeStaffChanged : kRynNoticeStaffSame);
}

// Steps one transaction back, or forward when the flag is false, and returns false if there is
// none in that direction. The replay runs between StartUndoRedo and FinishUndoRedo, so the records
// that ApplyUndo makes of the present state fall inside that bracket.
bool CRynSong::Undo(bool undo)
{
    CVrxTraceScope trace(kFileId, 11);
    if (m_undo->GetCount(undo) == 0)
        return false;
    const CRynUndoTransact* transaction = m_undo->StartUndoRedo(undo);
    ApplyUndo(transaction);
    m_undo->FinishUndoRedo();
    SetModifiedFlag(true);
    return true;
}

// Replays a transaction in one of two ways. Codes listed in kSingles go back through the ordinary
// edit method and return at once. Others run in two passes, settings first and section contents
// second, because tracks can only be found once the sections match the restored parts. Notices
// gathered on the way go out at the end, when the song is consistent again.
void CRynSong::ApplyUndo(const CRynUndoTransact* transaction)
{
    CVrxTraceScope trace(kFileId, 6);
    if (!transaction) {
        AssertFail(1416);
        return;
    }
    const int count = transaction->GetItemCount();
    if (count == 0) {
        AssertFail(1418);
        return;
    }
    const uint16_t code = transaction->GetCode();
    const CRynUndoItem* first = transaction->GetItem(0);
    struct Single {
        uint16_t code;
        uint16_t kind;
        uint16_t check;
    };
    // Each row gives a transaction code, the one item kind it may hold and the assert number
    // reported if it holds something else.
    static constexpr Single kSingles[] = {
        {111, CRynUndoItem::kMetronome, 1425}, {113, CRynUndoItem::kPartValue, 1442}, {114, CRynUndoItem::kPartValue, 1447},
        {115, CRynUndoItem::kPartValue, 1452}, {116, CRynUndoItem::kMasterValue, 1436}, {117, CRynUndoItem::kMasterValue, 1430},
    };
    for (const Single& single : kSingles) {
        if (single.code != code)
            continue;
        // Code 117 must carry the tempo id and 116 must not. With code 116 and id 1 the two sides
        // are true and false, so the item is rejected; kinds other than master values pass this
        // test.
        const bool masterMatches = single.kind != CRynUndoItem::kMasterValue
            || (first->GetMasterId() == kTempoId) == (code == 117);
        if (count != 1 || first->GetKind() != single.kind || !masterMatches) {
            AssertFail(single.check);
            return;
        }
        switch (code) {
        case 111:
            ToggleMetronome();
            break;
        case 113:
            ToggleMute(first->GetTrackId());
            break;
        case 114:
        case 115:
            SetPartPanOrLevel(first->GetTrackId(), code == 114, first->GetPartValue());
            break;
        default:
            SetMasterValue(code == 117, first->GetMasterValue());
            break;
        }
        return;
    }

    std::vector<int> notices;
    bool partsChanged = false;
    // Items run from last to first, so when one setting was recorded twice the oldest value wins.
    // Tempo 100 recorded before 120 is replayed as 120, then 100.
    for (int i = count - 1; i >= 0; --i) {
        const CRynUndoItem& item = *transaction->GetItem(i);
        switch (item.GetKind()) {
        case CRynUndoItem::kMasterValue:
            // Goes through the ordinary edit, which records the present value and sends its notice
            // at once instead of queueing it in notices.
            SetMasterValue(item.GetMasterId() == kTempoId, item.GetMasterValue());
            break;
        case CRynUndoItem::kPart: {
            const int index = m_songSettings->GetParts().Find(item.GetTrackId());
            if (index == KEP_NONE) {
                AssertFail(1483);
                break;
            }
            m_undo->RecordPart(item.GetTrackId(), m_songSettings->GetParts().GetAt(index));
            m_songSettings->GetParts().SetAt(index, *item.GetPart());
            partsChanged = true;
            break;
        }
        case CRynUndoItem::kSongSettings:
            m_undo->RecordSongSettings(m_songSettings.get());
            m_songSettings->CopyFrom(*item.GetSettings(CRynUndoItem::kSongSettings), false);
            partsChanged = true;
            break;
        case CRynUndoItem::kCredits:
            m_undo->RecordCredits(m_credits.get());
            m_credits->CopyFrom(*item.GetSettings(CRynUndoItem::kCredits), false);
            notices.push_back(kRynNoticeCredits);
            break;
        case CRynUndoItem::kStaffSettings: {
            m_undo->RecordStaffSettings(m_staffSettings.get());
            // The cast is to a reference, so settings of another type would throw std::bad_cast
            // rather than yield null.
            const auto& staff = dynamic_cast<const CRynStaffSettings&>(*item.GetSettings(CRynUndoItem::kStaffSettings));
            notices.push_back(m_staffSettings->DiffersInContent(staff) ? kRynNoticeStaffChanged : kRynNoticeStaffSame);
            m_staffSettings->CopyFrom(staff, true);
            break;
        }
        case CRynUndoItem::kChordFormulas:
        case CRynUndoItem::kScaleFormulas: {
            // The copy holds the put-aside types too: the rebuild below sorts them out again,
            // and the sections are refreshed with the types that name their cells.
            const bool chords = item.GetKind() == CRynUndoItem::kChordFormulas;
            RecordFormulaSet(chords);
            GetSongFormulas(chords).CopyFrom(*item.GetSettings(item.GetKind()), true);
            (chords ? m_spareChords : m_spareScales)->RemoveAll();
            partsChanged = true;
            break;
        }
        default:
            break;
        }
    }
    // Updates stay suspended and batch mode stays on through the refresh and the whole second
    // pass, so the sections are released only after the last track is in place.
    for (int i = 0; i < m_sections->GetCount(); ++i) {
        m_sections->GetAt(i)->SetSuspendUpdates(true);
        m_sections->GetAt(i)->SetBatchMode(true);
    }
    if (partsChanged)
        RefreshAllSections();
    // Second pass, again from last to first, so the oldest contents of a twice recorded segment
    // are the ones that remain.
    for (int i = count - 1; i >= 0; --i) {
        const CRynUndoItem& item = *transaction->GetItem(i);
        if (item.GetKind() != CRynUndoItem::kSegment && item.GetKind() != CRynUndoItem::kTrackArray)
            continue;
        CRynSection* section = m_sections->FindSection(item.GetSectionId());
        if (!section) {
            AssertFail(1537);
            continue;
        }
        const uint16_t partId = item.GetTrackId();
        // Id 0 stands for the bar track, which has its own setters and needs no lookup among the
        // parts.
        if (partId == 0) {
            if (item.GetKind() == CRynUndoItem::kSegment)
                section->SetBar(item.GetSegmentIndex(), *item.GetSegment());
            else
                section->SetBarArray(*item.GetTrackArray());
            continue;
        }
        const int track = section->FindTrack(partId);
        if (track == KEP_NONE || m_songSettings->GetParts().Find(partId) == KEP_NONE)
            continue; // the part was removed since
        if (item.GetKind() == CRynUndoItem::kSegment)
            section->SetSegment(track, item.GetSegmentIndex(), *item.GetSegment());
        else
            section->SetTrackArray(track, *item.GetTrackArray());
    }
    for (int i = 0; i < m_sections->GetCount(); ++i) {
        m_sections->GetAt(i)->SetBatchMode(false);
        m_sections->GetAt(i)->SetSuspendUpdates(false);
    }
    UpdateFormulaSets();
    // Only the multi-item transactions get here. The code adds the notice that the items
    // themselves could not decide.
    switch (code) {
    case 105:
    case 131:
    case 139:
    case 141:
        notices.push_back(kRynNoticeSongStructure);
        break;
    case 112:
        notices.push_back(kRynNoticePartRecord);
        break;
    case 125:
        notices.push_back(kRynNoticeRenderings);
        break;
    default:
        break;
    }
    for (int notice : notices)
        SendNotice(notice);
}

// Fills the map with the notes the part uses across all sections, leaving out the one segment
// named by sectionId and segment. A negative or too large segment leaves nothing out.
void CRynSong::CollectPartNotes(CKepMidiMap& notes, uint16_t partId, uint16_t sectionId, int32_t segment) const
{
    CVrxTraceScope trace(kFileId, 7);
    notes.Fill(0);
    const CRynSongParts& parts = m_songSettings->GetParts();
    uint16_t source = partId;
    // If some part links to partId with the top link flag set, that part's tracks are read
    // instead. The first match ends the search.
    for (int i = 0; i < parts.GetCount(); ++i) {
        const RynPartRecord& part = *parts.GetAt(i);
        if (part.firstLink == partId && (part.linkFlags & 0x8000) != 0) {
            source = part.trackId;
            break;
        }
    }
    if (parts.Find(source) == KEP_NONE) {
        AssertFail(472);
        return;
    }
    for (int i = 0; i < m_sections->GetCount(); ++i) {
        const CRynSection& section = *m_sections->GetAt(i);
        const int track = section.FindTrack(source);
        if (track == KEP_NONE)
            continue;
        const CRynSegmentArray& array = *section.GetTrackArray(track);
        if (section.GetDescriptor().id == sectionId && segment >= 0 && segment < array.GetCount()) {
            // Reads on both sides of the segment. For one spanning 960 to 1440 in an array of
            // length 3840, the ranges passed are 0 to 960 and 1440 to 3840.
            const KepRange left = array.GetRange(segment);
            array.CollectUsedNotes(notes, KepRange{0, left.first});
            array.CollectUsedNotes(notes, KepRange{left.last, array.GetTotalLength()});
        } else {
            array.CollectUsedNotes(notes, array.GetWholeRange());
        }
    }
}

bool CRynSong::WidenPartRange(uint16_t partId, const CKepMidiMap& notes)
{
    CVrxTraceScope trace(kFileId, 8);
    const RynPartRecord* part = m_songSettings->GetParts().Lookup(partId);
    if (!part)
        return false;
    // A copy by value, because the call below may change the record in place. Undo is recorded
    // only after that call reports a change, so a range that already fits leaves no empty undo
    // step.
    const RynPartRecord kept = *part;
    if (!m_songSettings->WidenPartRange(partId, notes))
        return false;
    m_undo->RecordPart(partId, &kept);
    RefreshAllSections();
    if (RynTrackKind(partId) == 1) {
        for (int i = 0; i < m_sections->GetCount(); ++i)
            m_sections->GetAt(i)->RevoiceChords(partId);
    }
    SetModifiedFlag(true);
    return true;
}
