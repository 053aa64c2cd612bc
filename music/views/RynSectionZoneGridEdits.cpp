// The section zone's answers to the grid's boundary drags and chooser auditions, and the
// command icons tinted for the cursor track.
#include "music/views/RynSectionZone.h"

#include "common/VrxTraceScope.h"
#include "framework/app/KepApp.h"
#include "framework/document/KepDocHost.h"
#include "framework/icons/KepIconManager.h"
#include "framework/settings/KepConfigManager.h"
#include "framework/settings/KepDisplaySettings.h"
#include "music/app/RynApp.h"
#include "music/document/RynSong.h"
#include "music/events/RynChordSegment.h"
#include "music/events/RynSegment.h"
#include "music/grid/controls/RynSectionCtrl.h"
#include "music/song/RynSection.h"
#include "music/song/RynSongSettings.h"
#include "music/theory/RynInverter.h"
#include "music/theory/RynPattern.h"
#include "music/tools/dialogs/RynToolServices.h"
#include "music/tracks/RynSegmentArray.h"
#include "platform/resources/KepResources.h"

#include <algorithm>
#include <array>

namespace {
// Serves the grid while the user works in it: a boundary drag becomes a song edit, a chord or
// scale candidate is sounded, icons take the track's colour and the selected size becomes text.
// The methods share no state of their own; they read the cursor and range from the grid and the
// cells from the current section, and return early when a piece they need is missing. MoveBoundary
// alone changes the song, and it does so between BeginEdit and EndEdit. PreviewValue works on a
// copy of the cell, so auditioning leaves the song as it was.
constexpr uint16_t kFileId = 3166;
constexpr uint16_t kOpMoveBoundary = 127;
// Track kinds, compared with the high byte of a track id: 0x0302 >> 8 gives 3, a scale track.
constexpr uint16_t kChordKind = 1;
constexpr uint16_t kScaleKind = 3;
// The editing icons that take the cursor track's colour.
constexpr std::array<uint32_t, 10> kTintedIcons{9507, 9508, 9516, 9515, 9525, 9523, 9524, 9533, 9528, 9529};
constexpr int kToolIconCount = 7;
constexpr int kItemAutostyleWarning = 233;
// The tool commands and their menu twins are two runs of consecutive ids, indexed alike, so slot 2
// is 60019 in one and 60027 in the other.
constexpr int kFirstToolCommand = 60017;
constexpr int kFirstToolMenuCommand = 60025;
constexpr uint32_t kStrSelectionStatus = 10568;
} // namespace

void CRynSectionZone::MoveBoundary()
{
    CVrxTraceScope trace(kFileId, 1);
    CRynSong* song = Song();
    CRynSection* section = Section();
    if (song == nullptr || section == nullptr || !song->CheckEditAllowed(4, true))
        return;
    const RynBoundaryMove move = grid_->GetBoundaryMove();
    // Read before the section changes, because the tests below compare the old range with the
    // drag's old tick.
    RynSongSelection after;
    GetSelection(after);
    const RynCellRange selected = after.range;
    BeginEdit(kOpMoveBoundary, false);
    const RynCellRange changed = section->MoveBoundary(move, selected);
    // A drag off the selected tracks or positions leaves the selection alone. A tick equal to
    // either end still counts as inside, since those ends are the ones that may have to follow.
    const bool outside = move.lastTrack < selected.firstTrack || move.firstTrack > selected.lastTrack ||
                         move.tick < selected.firstPosition || move.tick > selected.lastPosition;
    if (!outside) {
        // A range end that sat on the boundary follows it, unless the range would close up.
        RynCellRange moved = selected;
        // With a range of 0 to 1920, a boundary dragged from 1920 by -480 pulls the end to 1440.
        // With 960 to 1920, dragging 960 by +960 would make both ends 1920, so the start stays at
        // 960.
        if (moved.firstPosition == move.tick && moved.firstPosition + move.delta < moved.lastPosition)
            moved.firstPosition += move.delta;
        if (moved.lastPosition == move.tick && moved.lastPosition + move.delta > moved.firstPosition)
            moved.lastPosition += move.delta;
        // The aligned range comes first because the cursor is then constrained to it. Both are
        // kept in the selection that EndEdit receives, so the grid and the edit step agree.
        after.range = section->AlignRange(moved);
        after.cursor = section->ConstrainCell(after.cursor, after.range);
        grid_->SetSelection(after.cursor, after.range, false);
    }
    EndEdit(false, after);
    song->SetModifiedFlag(true);
    SetSelection(2, changed, RynSongSelection{});
    grid_->InvalidateRange(changed);
}

// Scale values play directly as a pattern. Chord values are voiced through a copy of the cursor's
// cell and played on the track's part. A value of 0 and tracks of other kinds stay silent.
void CRynSectionZone::PreviewValue(uint32_t value)
{
    CVrxTraceScope trace(kFileId, 2);
    CRynApp* app = GetRynApp();
    CRynSection* section = Section();
    if (app == nullptr || section == nullptr || value == 0 || !app->HasMidiOut(false))
        return;
    const uint16_t trackId = GetCurrentTrack();
    const RynCell cursor = grid_->GetCursor();
    if ((trackId >> 8) == kScaleKind) {
        app->PlayChordSample(CRynPattern(value), true);
        return;
    }
    // Only the chord path needs an existing cell, as the copy is made from it.
    const CRynSegment* current = section->GetSegment(cursor.track, cursor.segment);
    if ((trackId >> 8) != kChordKind || current == nullptr)
        return;
    // The chord voiced as the cell would voice it after the chords before it.
    CRynInverter inverter;
    section->PrimeInverter(inverter, cursor.segment);
    // Copy runs before the fill mode and pattern are set, so that the candidate value replaces the
    // copied one and not the other way round.
    std::unique_ptr<CRynSegment> copy = section->GetTrackArray(cursor.track)->CreateSegment();
    copy->Copy(*current, true);
    copy->SetFillMode(CRynSegment::kFillEvents);
    copy->SetPattern(value);
    const auto* chord = dynamic_cast<const CRynChordSegment*>(copy.get());
    if (chord == nullptr || chord->VoiceInto(inverter, false) <= 0)
        return;
    const CRynPitchArray& voicing = inverter.GetVoicing();
    std::vector<int> pitches;
    // MIDI note numbers end at 127, so a voiced pitch of 127 is kept and 128 is dropped.
    for (int i = 0; i < voicing.GetCount(); ++i)
        if (voicing.GetAt(i) < 128)
            pitches.push_back(voicing.GetAt(i));
    ryntools::PlayChordOnPart(trackId, pitches);
}

// Stays quiet when CanSetFillMode sets its present flag or the section reports style content in
// the range; the message needs both to be false.
void CRynSectionZone::WarnIfAutostyleIdle(const RynCellRange& range)
{
    CVrxTraceScope trace(kFileId, 3);
    CKepApp* app = KepGetApp();
    const CRynSection* section = Section();
    if (app == nullptr || section == nullptr || app->GetGeneralItem(kItemAutostyleWarning, 1) == 0)
        return;
    bool applicable = false;
    bool present = false;
    section->CanSetFillMode(range, RynFillMode::kAutostyle, applicable, present);
    if (present || section->HasStyleContent(false, range))
        return;
    // The box gets the same setting item that was tested above, where a value of 0 keeps the
    // notice from appearing.
    app->ConfirmOption(kItemAutostyleWarning, kKepMbOk | kKepMbIconInformation, kKepIdOk);
}

// The base class runs first and in every case; the tinting is added only when the whole chain of
// settings objects and a cursor track are there.
void CRynSectionZone::UpdateCommandIcons()
{
    CVrxTraceScope trace(kFileId, 4);
    CRynSongZone::UpdateCommandIcons();
    CRynApp* app = GetRynApp();
    // Each lookup passes a null on to the next, so the single test further down covers a failure
    // anywhere in the chain.
    CKepIconManager* icons = app != nullptr ? app->GetIconManager() : nullptr;
    const CRynSongSettings* song = app != nullptr ? app->GetCurrentSongSettings() : nullptr;
    const CKepConfigManager* store = app != nullptr ? app->GetSettingsStore() : nullptr;
    const CKepDisplaySettings* display = store != nullptr ? store->GetDisplaySettings() : nullptr;
    const CRynSection* section = Section();
    const uint16_t trackId = GetCurrentTrack();
    if (icons == nullptr || song == nullptr || display == nullptr || section == nullptr || trackId == 0)
        return;
    const uint32_t colour = display->GetColor(song->GetPartColourId(trackId));
    icons->SetIconVariant(int(kTintedIcons.size()), kTintedIcons.data(), colour);
    // The cursor cell's tools: their icons in the same colour on the tool commands, in order;
    // commands past the cell's last tool lose the icon of an earlier track's.
    std::array<uint32_t, kToolIconCount> toolIcons{};
    std::array<uint32_t, kToolIconCount> commands{};
    std::array<uint32_t, kToolIconCount> menuCommands{};
    const RynCell cursor = grid_->GetCursor();
    const CRynSegment* segment = section->GetSegment(cursor.track, cursor.segment);
    // No cell gives 0 tools, and a cell with 9 event kinds is cut to the 7 slots the arrays hold.
    const int count = segment != nullptr ? std::min(segment->GetEventKindCount(), kToolIconCount) : 0;
    // Command ids are filled for all seven slots, while icons past the count stay 0. With 3 tools,
    // 60017 to 60019 get icons and 60020 to 60023 get 0.
    for (int i = 0; i < kToolIconCount; ++i) {
        commands[size_t(i)] = uint32_t(kFirstToolCommand + i);
        menuCommands[size_t(i)] = uint32_t(kFirstToolMenuCommand + i);
        if (i < count) {
            uint32_t kind = 0;
            int icon = 0;
            segment->GetEventKindAt(i, kind, icon);
            toolIcons[size_t(i)] = uint32_t(icon);
        }
    }
    // Only the filled slots are tinted, but the two calls below pass all seven so that leftover
    // icons are replaced too.
    icons->SetIconVariant(count, toolIcons.data(), colour);
    icons->SetCommandIcons(kToolIconCount, commands.data(), toolIcons.data());
    icons->SetCommandIcons(kToolIconCount, menuCommands.data(), toolIcons.data());
}

std::string CRynSectionZone::SelectionStatus() const
{
    CVrxTraceScope trace(kFileId, 5);
    const RynCellRange range = GetGrid()->GetRange();
    if (!GetGrid()->HasSection() || !GetGrid()->HasFocusWithin() || IsNoneRange(range))
        return {};
    int first = 0;
    int last = KEP_NONE;
    GetGrid()->GetSelectedBars(first, last);
    // Both bars are included, so bars 4 to 7 count as 4. A last bar still at KEP_NONE counts as
    // one bar.
    const int bars = last == KEP_NONE ? 1 : last - first + 1;
    const int tracks = range.lastTrack - range.firstTrack + 1;
    if (bars <= 1 && tracks <= 1)
        return {};
    std::string text = KepLoadString(kStrSelectionStatus);
    // Each pass fills the first placeholder left, so the order of the list matters: "%d by %d"
    // with 4 bars and 2 tracks becomes "4 by 2". A text with fewer placeholders just leaves a
    // value out.
    for (const int value : {bars, tracks})
        if (const size_t at = text.find("%d"); at != std::string::npos)
            text.replace(at, 2, std::to_string(value));
    return text;
}
