// Style changes of a song, the part context its sheets start from, and the check of a style
// before it is saved.
#include "music/document/RynSong.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/document/KepDocHost.h"
#include "framework/foundation/KepMidiMap.h"
#include "music/basics/PartKindTraits.h"
#include "music/document/RynSectionArray.h"
#include "music/document/RynSongDialogs.h"
#include "music/events/RynSongParts.h"
#include "music/events/SegmentEventKinds.h"
#include "music/notation/RynStaffSettings.h"
#include "music/song/RynSection.h"
#include "music/song/RynSectionRefex.h"
#include "music/song/RynSongSettings.h"
#include "music/song/RynStyleLookup.h"
#include "music/song/RynUndoManager.h"

namespace {

constexpr uint16_t kFileId = 2070;
constexpr int kItemVerifyStyle = 214;
constexpr int kItemStyleNoEffect = 233;

// The traits are found from the id alone, through its kind, so no part record is needed.
bool KindHolds(uint16_t partId, uint32_t trait)
{
    CVrxTraceScope trace(kFileId, 4);
    return (GetKindTraits(RynTrackKind(partId)) & trait) != 0;
}

// The part whose first link takes its range from the given part, or null.
const RynPartRecord* FindFollower(const CRynSongParts& parts, uint16_t partId)
{
    CVrxTraceScope trace(kFileId, 5);
    // Several parts may take their range from the same part; the first in list order wins.
    for (int i = 0; i < parts.GetCount(); ++i) {
        const RynPartRecord* part = parts.GetAt(i);
        if (part->firstLink == partId && (part->linkFlags & RYN_LINK_RANGE) != 0)
            return part;
    }
    return nullptr;
}

} // namespace

void CRynSong::RevoiceAllSections(uint16_t chordTrackId)
{
    CVrxTraceScope trace(kFileId, 6);
    for (int i = 0; i < m_sections->GetCount(); ++i)
        m_sections->GetAt(i)->RevoiceChords(chordTrackId);
}

// Searches section by section and stops at the first hit. With kApplyToEachTrack set, only the
// given part's track counts; otherwise partId plays no role and the none range is handed to the
// section.
bool CRynSong::HasStyleContent(uint16_t partId) const
{
    CVrxTraceScope trace(kFileId, 1);
    // The mode comes from the stored song settings, not from an argument, so ChangeStyle has to
    // store new flags before it calls this method.
    const bool onePart = (m_songSettings->styleFlags & CRynSongSettings::kApplyToEachTrack) != 0;
    if (onePart && m_songSettings->GetParts().Find(partId) == KEP_NONE)
        return false;
    for (int i = 0; i < m_sections->GetCount(); ++i) {
        const CRynSection& section = *m_sections->GetAt(i);
        RynCellRange range = kRynNoneCellRange;
        if (onePart) {
            // The track index is looked up per section. A section without the part is passed over
            // and does not end the search.
            const int track = section.FindTrack(partId);
            if (track == KEP_NONE)
                continue;
            range.firstTrack = track;
            range.lastTrack = track;
        }
        if (section.HasStyleContent(true, range))
            return true;
    }
    return false;
}

// Works in two passes over the affected parts: the first puts autostyle cells into the sections,
// the second writes the style name and, if the flags ask for it, the style's set-up into the part
// records. Sections are refreshed once at the end. Old states go to the undo manager just before
// the matching change.
void CRynSong::ChangeStyle(uint16_t partId, const char* styleName, uint16_t styleFlags, bool plain, bool repeat)
{
    CVrxTraceScope trace(kFileId, 2);
    // A null name counts as an empty one. The copy also stays valid if the caller's pointer leads
    // into a part record that is overwritten below.
    const std::string name = styleName ? styleName : "";
    CRynStyleManager* manager = m_refex->GetStyleManager();
    // A style the user chooses is read anew, and a problem with it told again.
    RynForgetStyleProblem(manager, name);
    // Unchanged flags leave no undo record. This must come before HasStyleContent, which reads the
    // stored flags.
    if (styleFlags != m_songSettings->styleFlags) {
        m_undo->RecordSongSettings(m_songSettings.get());
        m_songSettings->styleFlags = styleFlags;
    }
    CRynSongParts& parts = m_songSettings->GetParts();
    std::vector<uint16_t> affected;
    // In single-part mode an unknown partId leaves the list empty, so both loops below do nothing.
    if ((styleFlags & CRynSongSettings::kApplyToEachTrack) != 0) {
        if (parts.Find(partId) != KEP_NONE)
            affected.push_back(partId);
    } else {
        parts.GetIds(affected);
        // Tempo, volume and display values belong to the whole song, so they are taken over only
        // when the style goes to all parts and has a name.
        if ((styleFlags & CRynSongSettings::kUpdateSongSettings) != 0 && !name.empty()) {
            if (const CRynSongSettings* style = RynGetStyleSongSettings(manager, name)) {
                SetMasterValue(true, uint16_t(style->GetTempo()));
                SetMasterValue(false, style->GetVolume());
            }
            if (const CRynStaffSettings* staff = RynGetStyleStaffSettings(manager, name)) {
                m_undo->RecordStaffSettings(m_staffSettings.get());
                m_staffSettings->CopyDisplayValues(*staff);
            }
        }
    }
    for (const uint16_t id : affected) {
        if (!KindHolds(id, RYN_TRAIT_AUTOSTYLE))
            continue;
        // Repeating is dropped for kinds without the repeat trait. With plain false and repeat
        // true, such a part ends up with neither choice and is skipped below.
        const bool repeatCells = repeat && KindHolds(id, RYN_TRAIT_REPEAT);
        const RynPartRecord* part = parts.Lookup(id);
        if ((!plain && !repeatCells) || !RynFindStylePart(manager, name, part->stylePart, RynTrackKind(id)))
            continue;
        for (int i = 0; i < m_sections->GetCount(); ++i) {
            CRynSection& section = *m_sections->GetAt(i);
            const int track = section.FindTrack(id);
            if (track != KEP_NONE)
                section.MakeAutostyle(track, plain, repeatCells);
        }
    }
    // Asked after the autostyle cells are made, so that they count as content and the notice
    // appears only if the style still has nothing to act on.
    if (!HasStyleContent(partId)) {
        if (CKepDocHost* host = IsInteractive() ? KepGetDocHost() : nullptr)
            host->ConfirmOption(kItemStyleNoEffect, kKepMbOk | kKepMbIconInformation, kKepIdOk);
    }
    const bool takeStyleParts = (styleFlags & (CRynSongSettings::kUpdateTrackSetup | CRynSongSettings::kUpdateTrackScope)) != 0
        && !name.empty();
    bool revoice = false;
    for (const uint16_t id : affected) {
        if (!KindHolds(id, RYN_TRAIT_AUTOSTYLE))
            continue;
        const int index = parts.Find(id);
        // The record is edited as a copy: RecordPart has to see it before styleName changes, and
        // SetAt then stores the result. ApplyStylePart runs after SetAt and so finds the new name
        // in place.
        RynPartRecord copy = *parts.GetAt(index);
        m_undo->RecordPart(id, &copy);
        copy.styleName = name;
        parts.SetAt(index, copy);
        if (takeStyleParts) {
            // The style's set-up and range may land on the part whose range this one takes:
            // its record goes into the same undo step.
            if (copy.firstLink != 0 && (copy.linkFlags & RYN_LINK_RANGE) != 0) {
                if (const RynPartRecord* carrier = parts.Lookup(copy.firstLink))
                    m_undo->RecordPart(carrier->trackId, carrier);
            }
            // Collects the notes the part uses, so that ApplyStylePart can take them into account
            // with the style's set-up.
            CKepMidiMap notes;
            CollectPartNotes(notes, id, 0, KEP_NONE);
            m_songSettings->ApplyStylePart(id, manager, &notes);
        }
        // The link is read from the copy, as it was before ApplyStylePart, while the linked part
        // is looked up afresh and shows its current range.
        const RynPartRecord* linked = copy.firstLink != 0 && (copy.linkFlags & RYN_LINK_RANGE) != 0
            ? parts.Lookup(copy.firstLink) : nullptr;
        if (linked && linked->rangeSetting.GetType() == RYN_SEG_CHORD_RANGE)
            revoice = true;
    }
    // Revoicing waits until every record is stored and the sections are refreshed, and runs once
    // however many parts use a chord range.
    RefreshAllSections();
    if (revoice)
        RevoiceAllSections(0);
    SendNotice(kRynNoticeRenderings);
}

// Fills the context in layers: empty values first, then the part's own data, then the matching
// style part, and last the song's defaults wherever the style gave nothing or the flags do not let
// it count.
void CRynSong::GetPartContext(RynPartContext& context, uint16_t partId) const
{
    CVrxTraceScope trace(kFileId, 3);
    // Everything is reset before the lookup, so a part id of 0 or an unknown one yields a context
    // with only the owner set, and nothing is left over from an earlier use.
    context.part = nullptr;
    context.owner = const_cast<CRynSong*>(this);
    context.followerState = nullptr;
    context.linkedRange = nullptr;
    context.values[0] = context.values[1] = context.values[2] = 0;
    context.record = CKepEventKernel();
    context.state.RemoveAll();
    const CRynSongParts& parts = m_songSettings->GetParts();
    RynPartRecord* part = partId == 0 ? nullptr : parts.Lookup(partId);
    if (part == nullptr)
        return;
    context.part = part;
    context.linkedRange = parts.GetLinkedRange(partId);
    context.values[0] = m_songSettings->GetPartColourId(partId);
    context.values[1] = m_songSettings->GetPartShadeId(partId);
    context.values[2] = m_songSettings->GetPartIconId(partId);
    const int32_t kind = RynTrackKind(partId);
    // A chord part takes its style name from the part that follows its range, but keeps its own
    // stylePart. Without a follower that has a style, it falls through to the defaults, as a scale
    // part does.
    const RynPartRecord* follower = FindFollower(parts, partId);
    if (follower && kind == RYN_PART_CHORD)
        context.followerState = &follower->controllerState;
    CRynStyleManager* manager = m_refex->GetStyleManager();
    const RynPartRecord* style = nullptr;
    if (kind == RYN_PART_CHORD) {
        if (follower && !follower->styleName.empty())
            style = RynFindStylePart(manager, follower->styleName, part->stylePart, RYN_PART_CHORD);
    } else if (kind != RYN_PART_SCALE) {
        style = RynFindStylePart(manager, part->styleName, part->stylePart, kind);
    }
    if (style) {
        context.state.Copy(style->controllerState);
        context.record = style->rangeSetting;
    }
    // Set-up and range are judged separately. With only kUpdateTrackScope set, the state just
    // copied from the style is thrown away for the defaults, while the style's range stays unless
    // it is null.
    if (context.state.GetCount() == 0 || (m_songSettings->styleFlags & CRynSongSettings::kUpdateTrackSetup) == 0) {
        context.state.RemoveAll();
        m_songSettings->SetDefaultPartEvents(context.state, partId);
    }
    if (context.record.IsNull() || (m_songSettings->styleFlags & CRynSongSettings::kUpdateTrackScope) == 0)
        m_songSettings->SetDefaultRange(context.record, partId);
}

// Returns true without asking when the song is no style, the session is not interactive, the host
// or dialogs are absent, or the option is 0. Only the dialog itself can give false.
bool CRynSong::VerifyStyleBeforeSave(const std::string& path)
{
    CVrxTraceScope trace(kFileId, 7);
    if (!IsStyle() || !IsInteractive())
        return true;
    CKepDocHost* host = KepGetDocHost();
    CRynSongDialogs* dialogs = GetDialogs();
    if (!host || !dialogs || host->GetGeneralItem(kItemVerifyStyle, 1) == 0)
        return true;
    return dialogs->VerifyStyle(path, *m_sections);
}
