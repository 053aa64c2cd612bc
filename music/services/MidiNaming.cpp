#include "music/services/MidiNaming.h"

#include "common/VrxFormat.h"
#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/foundation/KepTextUtility.h"
#include "music/basics/NoteNames.h"
#include "music/tracks/RynMidiTextMap.h"
#include "platform/resources/KepResources.h"


namespace {

constexpr uint16_t kFileId = 2091;

// One run of consecutive controller numbers: names[i] belongs to controller first + i. The
// initializer_list only refers to its array of names, which holds here because the table has
// static lifetime.
struct NamedRange {
    int first;
    std::initializer_list<const char*> names;
};

// The runs do not overlap, so their order does not affect a lookup. Numbers between runs, such as
// 3 or 9, have no name. Inserting a name inside a run shifts every later name of that run by one
// controller.
const NamedRange kControllers[] = {
    {0, {"bank_sel_c", "mod_wheel_c", "breth_ctrl_c"}},
    {4, {"foot_pedal_c", "porta_time_c", "data_entry_c", "volume_c", "balance_c"}},
    {10, {"pan_pos_c", "expression_c", "effect1_c", "effect2_c"}},
    {16, {"gpslider1_c", "gpslider2_c", "gpslider3_c", "gpslider4_c"}},
    {32, {"bank_sel_f", "mod_wheel_f", "breth_ctrl_f"}},
    {36, {"foot_pedal_f", "porta_time_f", "data_entry_f", "volume_f", "balance_f"}},
    {42, {"pan_pos_f", "expression_f", "effect1_f", "effect2_f"}},
    {48, {"gpslider1_f", "gpslider2_f", "gpslider3_f", "gpslider4_f"}},
    {64, {"sustain_pedal", "portamento", "sustenuto", "soft_pedal", "legato_pedal", "hold2_pedal"}},
    {70, {"sound_var", "sound_timbre", "sound_release", "sound_attack", "sound_bright", "sound_ctrl6", "sound_ctrl7",
             "sound_ctrl8", "sound_ctrl9", "sound_ctrl10"}},
    {80, {"gpbutton1", "gpbutton2", "gpbutton3", "gpbutton4"}},
    {91, {"effect_depth", "tremelo_depth", "chorus_depth", "celeste_depth", "phaser_depth"}},
    {96, {"data_increment", "data_decrement", "nrpn_msb", "nrpn_lsb", "rpn_msb", "rpn_lsb"}},
    {120, {"all_sound_off", "all_ctlrs_off", "local_control", "all_notes_off", "omni_mode_off", "omni_mode_on",
              "mono_mode_on", "poly_mode_on"}},
};

struct MetaName {
    int type;
    const char* name;
};

constexpr MetaName kMetaNames[] = {
    {0, "seqnum"}, {1, "comment"}, {2, "copyright"}, {3, "trackname"}, {4, "instrument"}, {5, "lyric"},
    {6, "marker"}, {7, "cuepoint"}, {32, "chanprefix"}, {33, "midiport"}, {47, "== EOT =="}, {81, "tempo"},
    {84, "smpte"}, {88, "timesig"}, {89, "keysig"}, {127, "private"},
};

constexpr uint32_t kNumberAndName = 10259;
constexpr uint32_t kNumberNameAndBank = 10417;

std::string NumberAndName(int number, std::string_view name)
{
    CVrxTraceScope trace(kFileId, 2);
    return VrxFormatText(KepLoadString(kNumberAndName), {number, name});
}

std::string HexByte(int value)
{
    CVrxTraceScope trace(kFileId, 3);
    return "0x" + KepByteToHex(static_cast<uint8_t>(value));
}

} // namespace

std::string FormatBankName(std::string_view listName, int bank, bool numbered, bool force)
{
    CVrxTraceScope trace(kFileId, 4);
    if (numbered && (force || bank != 0))
        return NumberAndName(bank, listName);
    return std::string(listName);
}

// An empty name forces the numbered form even when numbered is false, so an unnamed program still
// shows its number. With fromOne, program 0 is shown as 1.
std::string FormatProgramName(std::string_view name, int program, bool numbered, bool fromOne)
{
    CVrxTraceScope trace(kFileId, 5);
    if (numbered || name.empty())
        return NumberAndName(program + (fromOne ? 1 : 0), name);
    return std::string(name);
}

std::string FormatProgramBankName(std::string_view name, int program, int bank, bool force, bool fromOne)
{
    CVrxTraceScope trace(kFileId, 6);
    const int shown = program + (fromOne ? 1 : 0);
    if (force || bank != 0)
        return VrxFormatText(KepLoadString(kNumberNameAndBank), {shown, name, bank});
    return NumberAndName(shown, name);
}

std::string GetControllerName(int controller)
{
    CVrxTraceScope trace(kFileId, 7);
    for (const NamedRange& range : kControllers) {
        // Controller 66 against the run starting at 64 gives index 2, "sustenuto"; a negative
        // index means that the run starts above the number.
        const int index = controller - range.first;
        if (index >= 0 && index < static_cast<int>(range.names.size()))
            return range.names.begin()[index];
    }
    return "???";
}

std::string GetMetaTypeName(int type)
{
    CVrxTraceScope trace(kFileId, 8);
    for (const MetaName& meta : kMetaNames) {
        if (meta.type == type)
            return meta.name;
    }
    return "???";
}

std::string GetSysExName(uint32_t value)
{
    CVrxTraceScope trace(kFileId, 9);
    // All four bytes must match, so the same message with a second byte other than 7F gets no
    // name.
    switch (value) {
    case 0x7E7F0901:
        return "genmidi_on";
    case 0x7E7F0902:
        return "genmidi_off";
    case 0x7F7F0401:
        return "master_vol";
    case 0x7F7F0402:
        return "master_bal";
    default:
        return {};
    }
}

std::string FormatChannelMessage(uint8_t status, uint8_t data1, uint8_t data2, int width, uint16_t notePreference,
    bool lowerOctave, const CRynMidiTextMap* patchNames)
{
    CVrxTraceScope trace(kFileId, 1);
    static const char* const kNames[] = {"Note_Off", "Note_On", "Key_Press", "Ctrl_Chg", "Patch_Chg", "Chan_Press", "Pitch_Adj"};
    if (status < 0x80 || status > 0xE0 || (status & 0x0F) != 0) {
        AssertFail(351);
        return {};
    }
    // Maps the status class to its place in kNames: 0xB0 gives 11 - 8 = 3, "Ctrl_Chg". The check
    // above keeps the result within 0 to 6.
    const int kind = (status >> 4) - 8;
    std::string text = KepLeftAlignText(kNames[kind], 11);
    std::string first;
    std::string second;
    bool hasSecond = false;
    switch (status) {
    case 0x80:
    case 0x90:
    case 0xA0:
        first = FormatPitch(data1 & 0x7F, notePreference, lowerOctave);
        second = std::to_string(data2);
        hasSecond = true;
        break;
    case 0xB0:
        first = HexByte(data1);
        second = std::to_string(data2);
        hasSecond = true;
        break;
    case 0xC0:
    case 0xD0:
        first = std::to_string(data1);
        break;
    default:
        // Pitch bend is a 14-bit value centred on data2 = 64: 64 and 0 give 0, 0 and 0 give -8192,
        // 127 and 127 give 8191.
        first = std::to_string((data2 - 64) * 128 + data1);
        break;
    }
    // Both branches use 8 columns for the operands, 4 + 4 or a single 8, so lines of different
    // kinds stay aligned.
    if (hasSecond)
        text += KepLeftAlignText(first, 4) + KepRightAlignText(second, 4);
    else
        text += KepLeftAlignText(first, 8);
    std::string trailing;
    if (status == 0xB0) {
        trailing = "{" + GetControllerName(data1) + "}";
    } else if (status == 0xC0) {
        // Without a map, or with data1 above 127, the name stays empty and FormatProgramName falls
        // back to the number, so a patch change still gets its braces.
        const std::string name = patchNames && data1 < 128 ? patchNames->GetNameOrEmpty(data1) : std::string();
        trailing = "{" + FormatProgramName(name, data1, false, false) + "}";
    }
    // Only lines with a braced name are aligned to width; the others end after their operands.
    if (!trailing.empty())
        text = KepLeftAlignText(text, width) + trailing;
    return text;
}

std::string FormatMetaEvent(uint8_t type, int width)
{
    CVrxTraceScope trace(kFileId, 10);
    return KepLeftAlignText(KepLeftAlignText("Meta_Event", 11) + HexByte(type), width) + "{" + GetMetaTypeName(type) + "}";
}

std::string FormatSysExEvent(uint32_t value, int width)
{
    CVrxTraceScope trace(kFileId, 11);
    const std::string name = GetSysExName(value);
    if (name.empty())
        return "Sys_Ex";
    return KepLeftAlignText("Sys_Ex", width) + "{" + name + "}";
}
