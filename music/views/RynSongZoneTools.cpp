// The song zone's theory tools: the harmony context they start from (the notes, chords and
// scales of the selection and the section's chord track), the tool commands that open them
// with it, and the part icons that follow the current track.
#include "music/views/RynSongZone.h"

#include "common/VrxTraceScope.h"
#include "framework/app/KepApp.h"
#include "framework/icons/KepIconManager.h"
#include "framework/settings/KepConfigManager.h"
#include "framework/settings/KepDisplaySettings.h"
#include "music/app/RynApp.h"
#include "music/events/RynPartRecord.h"
#include "music/events/RynSongParts.h"
#include "music/song/RynSection.h"
#include "music/song/RynSongSettings.h"
#include "music/tools/dialogs/RynChordsToScalesDlg.h"
#include "music/tools/dialogs/RynNotesToPatternsDlg.h"
#include "music/tools/dialogs/RynRelationsDlg.h"
#include "music/tools/dialogs/RynSynoPatternsDlg.h"
#include "music/views/RynHarmonyContext.h"
#include "music/views/RynSongCommands.h"
#include "music/views/RynSongView.h"

using namespace rynsongcmd;

namespace {
constexpr uint16_t kFileId = 3154; // the song zone's theory tools, functions from 31 on
constexpr uint32_t kSetupTrackIcon = 9688;
constexpr int kNotesToScales = 60033;
constexpr int kChordsToScales = 60034;
constexpr int kRelations = 60035;
constexpr int kChordSynonyms = 60038;
constexpr int kScaleSynonyms = 60039;

// Takes the map's keys in index order and drops the values, since the dialogs are given bare
// patterns. An empty map gives an empty list.
std::vector<uint32_t> Keys(const CKepValueMap& map)
{
    CVrxTraceScope trace(kFileId, 49);
    std::vector<uint32_t> keys;
    for (int i = 0; i < map.GetCount(); ++i)
        keys.push_back(map.GetKeyAt(i));
    return keys;
}
} // namespace

// Changes nothing unless the icon manager, the current song and the display settings are all
// there, so it may run before a song is open.
void CRynSongZone::UpdateCommandIcons()
{
    CVrxTraceScope trace(kFileId, 50);
    CRynApp* app = GetRynApp();
    CKepIconManager* icons = app != nullptr ? app->GetIconManager() : nullptr;
    const CRynSongSettings* song = app != nullptr ? app->GetCurrentSongSettings() : nullptr;
    const CKepConfigManager* store = app != nullptr ? app->GetSettingsStore() : nullptr;
    const CKepDisplaySettings* display = store != nullptr ? store->GetDisplaySettings() : nullptr;
    if (icons == nullptr || song == nullptr || display == nullptr)
        return;
    const uint16_t track = GetCurrentTrack();
    const uint32_t setupCommand = kTrackSetup;
    // Track 0 means no current track. The set-up command is then given icon 0, while the colour
    // below is still asked for with part 0.
    const uint32_t trackIcon = track != 0 ? song->GetPartIconId(track) : 0;
    icons->SetIconVariant(1, &kSetupTrackIcon, display->GetColor(song->GetPartColourId(track)));
    icons->SetCommandIcons(1, &setupCommand, &trackIcon);
    // Each part's own icon in its own colour, wherever the part is drawn.
    const CRynSongParts& parts = song->GetParts();
    for (int i = 0; i < parts.GetCount(); ++i) {
        const uint16_t id = parts.GetAt(i)->trackId;
        const uint32_t icon = song->GetPartIconId(id);
        // A part whose icon id is 0 has no picture to colour and is passed over.
        if (icon != 0)
            icons->SetIconVariant(1, &icon, display->GetColor(song->GetPartColourId(id)));
    }
}

// Fills the context in place. The fields are reset before the first return, so a caller that
// reuses a context never sees an earlier selection's notes or patterns.
void CRynSongZone::GetHarmonyContext(RynHarmonyContext& context) const
{
    CVrxTraceScope trace(kFileId, 31);
    context.notes = 0;
    context.chordPatterns.RemoveAll();
    context.scalePatterns.RemoveAll();
    context.chordTrack = 0;
    const CRynSection* section = Section();
    // With no section, or during playback, the context stays empty and the tools open without
    // notes, patterns or chord track.
    if (section == nullptr || IsPlaying())
        return;
    RynSongSelection selection;
    GetSelection(selection);
    // Without a selected range the notes and patterns stay empty, but the chord track is still
    // looked up below.
    if (!IsNoneRange(selection.range)) {
        context.notes = section->GetMelodyPitchMask(selection.range);
        // The same collector serves both maps: the last argument is true for chords and false for
        // scales.
        section->CollectHarmonyUse(context.chordPatterns, selection.range, true);
        section->CollectHarmonyUse(context.scalePatterns, selection.range, false);
    }
    const int chordTrack = section->GetParts().FindKind(1);
    // FindKind gives a position in the part list, which has to be turned into a track id. A
    // context value of 0 stands for no chord track.
    if (chordTrack != KEP_NONE)
        context.chordTrack = section->GetTrackId(chordTrack);
}

void CRynSongZone::OpenNotesTool(bool chords)
{
    CVrxTraceScope trace(kFileId, 32);
    RynHarmonyContext context;
    GetHarmonyContext(context);
    CRynNotesToPatternsDlg dialog(GetSongView());
    // The chord track goes along just when chords are looked for; the scales form gets 0. The note
    // mask is cut to its low 16 bits.
    dialog.Setup(chords, chords ? context.chordTrack : 0, uint16_t(context.notes), false);
    dialog.DoModal();
}

// Returns true once a tool has been shown, however its dialog was closed. An id that belongs to no
// tool returns false before CommitEdits, so asking about a foreign command leaves pending edits
// alone.
bool CRynSongZone::OpenTheoryTool(int id)
{
    CVrxTraceScope trace(kFileId, 33);
    switch (id) {
    case kFirstTool:
    case kNotesToScales:
        // Edits are committed before OpenNotesTool reads the section, because the context is
        // gathered from the section and the current selection.
        CommitEdits();
        OpenNotesTool(id == kFirstTool);
        return true;
    case kChordsToScales:
    case kRelations:
    case kChordSynonyms:
    case kScaleSynonyms:
        break;
    default:
        return false;
    }
    CommitEdits();
    RynHarmonyContext context;
    GetHarmonyContext(context);
    if (id == kChordsToScales) {
        CRynChordsToScalesDlg dialog(GetSongView());
        dialog.Setup(Keys(context.chordPatterns), context.chordTrack);
        dialog.DoModal();
    } else if (id == kRelations) {
        CRynRelationsDlg dialog(GetSongView());
        dialog.SetPatterns(Keys(context.chordPatterns), Keys(context.scalePatterns), context.chordTrack);
        dialog.DoModal();
    } else {
        const bool scales = id == kScaleSynonyms;
        // The two synonym tools share one dialog class and differ in the map they read and in
        // whether a chord track is passed.
        const CKepValueMap& found = scales ? context.scalePatterns : context.chordPatterns;
        CRynSynoPatternsDlg dialog(scales, GetSongView());
        // The dialog takes one pattern, so the first key is used: with three chords in the
        // selection the second and third are ignored. An empty map gives 0.
        dialog.Setup(found.GetCount() > 0 ? found.GetKeyAt(0) : 0, scales ? 0 : context.chordTrack);
        dialog.DoModal();
    }
    return true;
}
