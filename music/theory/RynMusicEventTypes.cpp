/*
 * One constant table of music-event kinds decides which kinds belong to the family, what they are
 * called and which get registered. Lookups go through RynFindMusicKind, so a kind absent from the
 * table counts as foreign even when its top byte is 0x20. RynRegisterMusicEventTypes walks the
 * same rows, while the display names load only when one is first asked for. The split test at the
 * end stands apart and works on plain tick numbers.
 */
#include "music/theory/RynMusicEventTypes.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/foundation/KepEventKindMap.h"
#include "framework/foundation/KepMidiKinds.h"
#include "common/VrxUtility.h"
#include "platform/resources/KepResources.h"

#include <string>
#include <vector>

namespace {
constexpr uint16_t kFileId = 2113;

// The display names, items of one "|" list.
constexpr uint32_t kMsgKindNames = 10314;

// The length comes from RYN_MUSIC_KIND_COUNT: an extra row fails to compile, but a missing one
// leaves a zeroed row that would still be listed and registered, so the rows and the count change
// together. Row order is also the order in which RynListMusicEventTypes hands the kinds out.
constexpr RynMusicKindRow kKinds[RYN_MUSIC_KIND_COUNT] = {
    { RYN_MUSIC_SONG_POS, "SongPos", 0 },
    { RYN_MUSIC_MASTER_VOLUME, "MasterVol", 0 },
    { RYN_MUSIC_TEMPO, "Tempo", 0 },
    { RYN_MUSIC_TIME_SIG, "TimeSig", 0 },
    { RYN_MUSIC_SUSTAIN_MODE, "SustMode", 5 },
    { RYN_MUSIC_CHANGE_MODE, "ChangeMode", 6 },
    { RYN_MUSIC_REPEAT_MODE, nullptr, 7 },
    { RYN_MUSIC_NOTE, "Note", 0 },
    { RYN_MUSIC_KEY_PRESSURE, "KeyPress", 0 },
    { RYN_MUSIC_VOICE_BANK, "VoiceBank", 1 },
    { RYN_MUSIC_MOD_WHEEL, "ModWheel", 0 },
    { RYN_MUSIC_PORTA_TIME, "PortaTime", 8 },
    { RYN_MUSIC_CHAN_VOLUME, "ChanVol", 0 },
    { RYN_MUSIC_BALANCE, "Balance", 0 },
    { RYN_MUSIC_PAN, "PanPos", 0 },
    { RYN_MUSIC_EXPRESSION, "Expression", 0 },
    { RYN_MUSIC_SUSTAIN, "Sustain", 0 },
    { RYN_MUSIC_PORTAMENTO, "Portamento", 8 },
    { RYN_MUSIC_SOSTENUTO, "Sustenuto", 0 },
    { RYN_MUSIC_SOFT_PEDAL, "SoftPedal", 0 },
    { RYN_MUSIC_REVERB, "Reverb", 3 },
    { RYN_MUSIC_CHORUS, "Chorus", 4 },
    { RYN_MUSIC_RPN, "Rpn", 0 },
    { RYN_MUSIC_ALL_CTLR_OFF, "AllCtlrOff", 0 },
    { RYN_MUSIC_ALL_NOTE_OFF, "AllNoteOff", 0 },
    { RYN_MUSIC_VOICE, "Voice", 2 },
    { RYN_MUSIC_CHAN_PRESSURE, "ChanPress", 0 },
    { RYN_MUSIC_BEND_LIMITS, "BendLimits", 10 },
    { RYN_MUSIC_PITCH_BEND, "PitchBend", 0 },
    { RYN_MUSIC_COMMENT, "Comment", 0 },
    { RYN_MUSIC_COPYRIGHT, "Copyright", 0 },
    { RYN_MUSIC_TRACK_NAME, "TrackName", 0 },
    { RYN_MUSIC_LYRIC, "Lyric", 0 },
    { RYN_MUSIC_MARKER, "Marker", 0 },
    { RYN_MUSIC_KEY_SIG, "KeySig", 0 },
};
} // namespace

const RynMusicKindRow* RynMusicKindTable()
{
    CVrxTraceScope trace(kFileId, 1);
    return kKinds;
}

const RynMusicKindRow* RynFindMusicKind(uint32_t kind)
{
    CVrxTraceScope trace(kFileId, 2);
    // The top byte rejects other families before the linear scan.
    if ((kind >> 24) != 0x20)
        return nullptr;
    for (const RynMusicKindRow& row : kKinds)
        if (row.kind == kind)
            return &row;
    return nullptr;
}

bool RynIsMusicEventType(uint32_t kind)
{
    CVrxTraceScope trace(kFileId, 3);
    return RynFindMusicKind(kind) != nullptr;
}

int RynListMusicEventTypes(std::vector<uint32_t>* kinds, bool withNotes)
{
    CVrxTraceScope trace(kFileId, 4);
    if (kinds == nullptr) {
        AssertFail(217);
        return 0;
    }
    kinds->clear();
    for (const RynMusicKindRow& row : kKinds)
        if (withNotes || row.kind != RYN_MUSIC_NOTE)
            kinds->push_back(row.kind);
    return int(kinds->size());
}

const char* RynMusicKindName(uint32_t kind)
{
    CVrxTraceScope trace(kFileId, 5);
    const RynMusicKindRow* row = RynFindMusicKind(kind);
    if (row == nullptr)
        return "";
    // Loaded once and kept: callers hold the name beyond the call.
    static const std::vector<std::string> names = [] {
        CVrxTraceScope load(kFileId, 8);
        std::vector<std::string> items;
        VrxSplitText(items, KepLoadString(kMsgKindNames), "|");
        return items;
    }();
    // Many rows share item 0. The bound check covers a loaded list with fewer items than the rows
    // refer to.
    return size_t(row->nameIndex) < names.size() ? names[size_t(row->nameIndex)].c_str() : "";
}

void RynRegisterMusicEventTypes()
{
    CVrxTraceScope trace(kFileId, 6);
    for (const RynMusicKindRow& row : kKinds)
        KepRegisterEventKind(row.kind, 0);
    KepRegisterMidiKinds();
}

// A part is refused only when it is both shorter than a quarter unit and shorter than the other
// part, so equal halves are kept. With start 0, length 480, split 400 and unit 480, the 80 ticks
// after the split give false (80 < 120 and 80 < 400), the 400 before it true.
bool RynIsSplitPartSignificant(int32_t start, int32_t length, int32_t split, int32_t unit, bool before)
{
    CVrxTraceScope trace(kFileId, 7);
    // Widened to 64 bits so that ticks far apart cannot overflow the subtraction.
    int64_t beforePart = int64_t(split) - start;
    int64_t afterPart = int64_t(length) - beforePart;
    int64_t asked = before ? beforePart : afterPart;
    int64_t other = before ? afterPart : beforePart;
    return !(asked < unit / 4 && asked < other);
}
