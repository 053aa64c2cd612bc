/*
 * Formats the bound event as one line of text: a padded label, a padded value and, for some kinds,
 * a remark in braces. Describe finds the label by kind, reads the parameters with the numbers and
 * widths the setters used, and joins the parts at the end. The record is only read, and a kind
 * without a case of its own still gives a line, with its code in hex.
 */
#include "music/theory/RynMusicEvent.h"

#include "common/VrxTraceScope.h"
#include "common/VrxUtility.h"
#include "music/basics/NoteNames.h"
#include "music/theory/RynMusicEventTypes.h"
#include "platform/core/HexText.h"
#include "platform/resources/KepResources.h"

#include <cctype>
#include <cstdio>

namespace {
constexpr uint16_t kFileId = 2112;

constexpr uint32_t kMsgChangeModes = 10262;

// Formats with fewer placeholders leave the later arguments unused. Output is cut at 63
// characters, which three integers with their separators do not reach.
std::string Format(const char* format, int a, int b = 0, int c = 0)
{
    CVrxTraceScope trace(kFileId, 2);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, a, b, c);
    return buffer;
}

// Never shortens: text at or over the width stays as it is, with no blank after it. The signed
// comparison also makes a negative width do nothing.
void Pad(std::string& text, int width)
{
    CVrxTraceScope trace(kFileId, 3);
    if (int(text.size()) < width)
        text.append(size_t(width) - text.size(), ' ');
}
} // namespace

// The caller's string is replaced, not extended, and stays empty when no record is bound.
void CRynMusicEvent::Describe(std::string& text, int labelWidth, int valueWidth, uint16_t preference,
    bool lowerOctave, const std::function<std::string(int)>& voiceName) const
{
    CVrxTraceScope trace(kFileId, 1);
    text.clear();
    const CKepEventKernel* record = GetKernel();
    if (record == nullptr)
        return;
    uint32_t kind = record->GetType();
    const RynMusicKindRow* row = RynFindMusicKind(kind);
    std::string label = row != nullptr && row->label != nullptr ? row->label : "*UNKNOWN*";
    std::string value;
    std::string comment;
    switch (kind) {
    case RYN_MUSIC_TIME_SIG:
        value = Format("%d/%d", record->GetWord(0) >> 8, record->GetWord(0) & 0xFF);
        break;
    case RYN_MUSIC_SUSTAIN_MODE:
        value = Format("%d", record->GetWord(0));
        comment = record->GetWord(0) != 0 ? "on" : "off";
        break;
    case RYN_MUSIC_SUSTAIN:
    case RYN_MUSIC_PORTAMENTO:
    case RYN_MUSIC_SOSTENUTO:
    case RYN_MUSIC_SOFT_PEDAL:
        value = Format("%d", record->GetByte(0));
        comment = record->GetByte(0) != 0 ? "on" : "off";
        break;
    case RYN_MUSIC_CHANGE_MODE:
        value = Format("%d", record->GetWord(0));
        // The resource list is asked for modes 0 to 2 only; a higher mode shows its number without
        // a remark.
        comment = record->GetWord(0) < 3 ? VrxListField(KepLoadString(kMsgChangeModes), record->GetWord(0)) : "";
        break;
    case RYN_MUSIC_KEY_SIG:
        value = GetNoteName(record->GetWord(0));
        break;
    case RYN_MUSIC_VOICE_BANK:
        value = Format("%X", record->GetWord(0));
        break;
    case RYN_MUSIC_BALANCE:
    case RYN_MUSIC_PAN:
        // Shown relative to the middle: 8192 prints as 0, 0 as -8192 and 16383 as 8191.
        value = Format("%d", record->GetWord(0) - 8192);
        break;
    case RYN_MUSIC_REPEAT_MODE:
    case RYN_MUSIC_MOD_WHEEL:
    case RYN_MUSIC_PORTA_TIME:
    case RYN_MUSIC_CHAN_VOLUME:
    case RYN_MUSIC_EXPRESSION:
        value = Format("%d", record->GetWord(0));
        break;
    case RYN_MUSIC_REVERB:
    case RYN_MUSIC_CHORUS:
    case RYN_MUSIC_CHAN_PRESSURE:
        value = Format("%d", record->GetByte(0));
        break;
    case RYN_MUSIC_PITCH_BEND:
        value = Format("%d", record->GetShort(0));
        break;
    case RYN_MUSIC_VOICE:
        value = Format("%d", record->GetByte(0));
        // Without a namer the remark repeats the number, so program 5 shows {5}.
        comment = voiceName ? voiceName(record->GetByte(0)) : value;
        break;
    case RYN_MUSIC_MASTER_VOLUME:
    case RYN_MUSIC_TEMPO:
        value = Format("%d (%d)", record->GetWord(0), record->GetWord(1));
        break;
    case RYN_MUSIC_BEND_LIMITS:
        value = Format("%d.%d", record->GetByte(0), record->GetByte(1));
        break;
    case RYN_MUSIC_KEY_PRESSURE:
        value = FormatPitch(record->GetByte(0) & 0x7F, preference, lowerOctave) + Format(",%d", record->GetByte(1));
        break;
    case RYN_MUSIC_RPN:
        value = Format("%d=%d", record->GetWord(0), record->GetWord(1));
        break;
    case RYN_MUSIC_SONG_POS:
        // The section is in hex and the bar is signed: section 31, bar 4, offset 10 give 1F-4:10.
        value = Format("%X-%d:%d", record->GetWord(0), record->GetShort(1), record->GetWord(2));
        break;
    case RYN_MUSIC_NOTE:
        value = FormatPitch(record->GetByte(1) & 0x7F, preference, lowerOctave)
            + Format(",%d,%d", record->GetByte(2), record->GetInt(0));
        break;
    case RYN_MUSIC_COMMENT:
    case RYN_MUSIC_COPYRIGHT:
    case RYN_MUSIC_TRACK_NAME:
    case RYN_MUSIC_LYRIC:
    case RYN_MUSIC_MARKER:
        value = record->GetDataString();
        break;
    case RYN_MUSIC_ALL_CTLR_OFF:
    // These kinds have no parameters, so padding alone fills the value column.
    case RYN_MUSIC_ALL_NOTE_OFF:
        break;
    default:
        // End count and stream control also arrive here, having no case above.
        value = FormatHex32(kind);
        break;
    }
    Pad(label, labelWidth);
    Pad(value, valueWidth);
    text = label + value;
    if (!comment.empty()) {
        // tolower is undefined for negative values other than EOF, hence the cast through unsigned
        // char.
        for (char& c : comment)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        text += "{" + comment + "}";
    }
}
