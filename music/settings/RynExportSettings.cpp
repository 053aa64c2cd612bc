/*
 * Keeps a set of export options per key and turns them into a flat string map and back, with
 * helpers that give each export type its file name, display text and resource ids. WriteToMap
 * stores one numbered entry per record, the hex key, a bar and the text from ExportOptionsText;
 * ReadFromMap walks the same numbers and hands the part after the bar to ReadExportOptions. The
 * positions in the writer's array and the reader's index arguments form one format, so they have
 * to change together. Both reading and callers start a record with InitExportOptions, so fields
 * that are not given have defined values.
 */
#include "music/settings/RynExportSettings.h"

#include "common/VrxTraceScope.h"
#include "common/VrxUtility.h"
#include "framework/foundation/KepTextUtility.h"
#include "framework/settings/KepSettingsKeys.h"
#include "platform/resources/KepResources.h"

#include <vector>

namespace {
constexpr uint16_t kFileId = 2208;
constexpr uint32_t kTypeNamesString = 10395;

// Accepts a single set bit from 1 to 2048. Clearing the lowest bit must leave nothing: 2048 & 2047
// is 0 and passes, while 3 & 2 is 2 and fails. Zero would pass the bit test too, so it is excluded
// first.
bool IsWavFormat(uint16_t format)
{
    CVrxTraceScope trace(kFileId, 4);
    return format != 0 && format <= 2048 && (format & (format - 1)) == 0;
}

// Null marks an unknown type, and DefaultExportPath turns it into an empty path.
const char* Extension(uint16_t type)
{
    CVrxTraceScope trace(kFileId, 5);
    switch (type) {
    case 1:
        return "mid";
    case 2:
        return "wav";
    case 3:
        return "mp3";
    default:
        return nullptr;
    }
}
} // namespace

// Resets the whole record before filling it, so fields without a parameter return to their struct
// defaults. The two views must not point into the strings of options itself, because the reset
// happens before they are read.
void InitExportOptions(RynExportOptions& options, std::string_view songFileName, std::string_view folder, int32_t gain,
    int32_t countOff, bool metronome)
{
    CVrxTraceScope trace(kFileId, 6);
    options = RynExportOptions();
    options.countOff = countOff;
    options.metronome = metronome;
    options.folder = folder;
    options.fileName = VrxPathWithoutExtension(songFileName);
    options.audioGain = gain;
}

// Free text goes through KepTextToHex so that a comma or bar in a folder or file name is not taken
// for a separator. The array index is the stored position, which differs from the declaration
// order: trimSpan and transpose come last, at 21 and 22. A new field belongs at the end, or the
// positions of existing records shift.
std::string ExportOptionsText(const RynExportOptions& o)
{
    CVrxTraceScope trace(kFileId, 7);
    // The fields in the order of their stored positions 0-22.
    const std::string fields[] = {
        VrxWordToText(o.type),
        VrxIntToText(o.countOff),
        VrxIntToText(o.loopCount),
        VrxBoolToText(o.metronome),
        VrxBoolToText(o.muteTracks),
        KepTextToHex(o.folder),
        KepTextToHex(o.fileName),
        VrxWordToText(o.midiLayout),
        VrxWordToText(o.masterVolume),
        VrxBoolToText(o.controlTrack),
        VrxBoolToText(o.lyricsTrack),
        KepTextToHex(o.fileSuffix),
        VrxIntToText(o.audioGain),
        VrxIntToText(o.samplePeriod),
        VrxWordToText(o.wavFormat),
        KepTextToHex(o.codecName),
        VrxDwordToText(o.codecFormatTag),
        VrxDwordToText(o.codecSampleRate),
        VrxDwordToText(o.codecByteRate),
        VrxWordToText(o.codecChannels),
        VrxBoolToText(o.exportTempo),
        VrxBoolToText(o.trimSpan),
        VrxIntToText(o.transpose),
    };
    std::string text;
    for (size_t index = 0; index < std::size(fields); ++index) {
        // The comma goes before every field but the first, so 23 fields get 22 commas and none at
        // either end.
        if (index != 0)
            text += ',';
        text += fields[index];
    }
    return text;
}

// Writes straight into o while reading, so after false the record may be half changed and should
// be dropped, as ReadFromMap does with its local one. Fields past position 22 are ignored.
bool ReadExportOptions(RynExportOptions& o, std::string_view text)
{
    CVrxTraceScope trace(kFileId, 8);
    std::vector<std::string> fields;
    VrxSplitText(fields, text, ",");
    // Null stands for a position beyond the end of a short record; the readers below then leave
    // the value as it was, which is not an error.
    const auto field = [&fields](size_t index) -> const std::string* {
        return index < fields.size() ? &fields[index] : nullptr;
    };
    bool ok = true;
    // Testing ok first makes a failure stick: a later good field cannot set it back to true, and
    // nothing after the bad field is read.
    const auto word = [&](size_t i, uint16_t& value, uint16_t min, uint16_t max) {
        if (const std::string* f = field(i); ok && f)
            ok = VrxTextToWord(value, *f, min, max);
    };
    const auto number = [&](size_t i, int32_t& value, int32_t min, int32_t max) {
        if (const std::string* f = field(i); ok && f)
            ok = VrxTextToLong(value, *f, min, max);
    };
    const auto dword = [&](size_t i, uint32_t& value) {
        if (const std::string* f = field(i); ok && f)
            ok = VrxTextToDword(value, *f);
    };
    const auto flag = [&](size_t i, bool& value) {
        if (const std::string* f = field(i); ok && f)
            ok = VrxTextToBool(value, *f);
    };
    // Unlike the other readers, this one leaves ok alone, so hex text does not by itself reject a
    // record.
    const auto hexText = [&](size_t i, std::string& value) {
        if (const std::string* f = field(i); ok && f)
            value = KepHexToText(*f);
    };
    word(0, o.type, 1, 3);
    number(1, o.countOff, 0, 2);
    number(2, o.loopCount, 1, 99);
    flag(3, o.metronome);
    flag(4, o.muteTracks);
    hexText(5, o.folder);
    hexText(6, o.fileName);
    word(7, o.midiLayout, 0, 0xFFFF);
    word(8, o.masterVolume, 0, 2);
    flag(9, o.controlTrack);
    flag(10, o.lyricsTrack);
    hexText(11, o.fileSuffix);
    number(12, o.audioGain, 0, 1000);
    number(13, o.samplePeriod, 10, 2000);
    word(14, o.wavFormat, 0, 0xFFFF);
    hexText(15, o.codecName);
    dword(16, o.codecFormatTag);
    dword(17, o.codecSampleRate);
    dword(18, o.codecByteRate);
    word(19, o.codecChannels, 0, 0xFFFF);
    flag(20, o.exportTempo);
    flag(21, o.trimSpan);
    number(22, o.transpose, -12, 12);
    // These two values accept the full word range above because their valid sets are not ranges.
    // They are checked whatever the type is, so a MIDI record with wavFormat 3 is refused too. The
    // struct defaults, 2048 and 1, pass, so a record lacking these fields stays usable.
    return ok && IsWavFormat(o.wavFormat) && (o.midiLayout == 0 || o.midiLayout == 1 || o.midiLayout == 0x8000);
}

// Numbers run from 0 without gaps in the sorted order of the keys; ReadFromMap depends on that,
// since it stops at the first missing number.
void CRynExportSettings::WriteToMap(KepStringMap& map) const
{
    CVrxTraceScope trace(kFileId, 1);
    map.clear();
    int n = 0;
    for (const auto& [key, options] : m_options)
        map[KepNumberedKey("EO", n++)] = KepTextToHex(key) + "|" + ExportOptionsText(options);
}

// Replaces the current records and returns true even if some were skipped. A record that fails is
// left out while the loop goes on to the next number.
bool CRynExportSettings::ReadFromMap(const KepStringMap& map)
{
    CVrxTraceScope trace(kFileId, 2);
    ResetDefaults();
    for (int n = 0;; ++n) {
        const auto found = map.find(KepNumberedKey("EO", n));
        if (found == map.end())
            break;
        const std::string_view value = found->second;
        const size_t bar = value.find('|');
        const std::string_view hexKey = value.substr(0, bar);
        if (hexKey.empty())
            continue;
        const std::string key = KepHexToText(hexKey);
        RynExportOptions options;
        // Gain starts at 100 here, not at the struct's 0, so a record with 12 fields or fewer
        // keeps 100.
        InitExportOptions(options, {}, {}, 100, 0, false);
        // Without a bar the whole value is the key and the field text is empty.
        const std::string_view fields = bar == std::string_view::npos ? std::string_view() : value.substr(bar + 1);
        if (!key.empty() && ReadExportOptions(options, fields))
            m_options[key] = options;
    }
    return true;
}

void CRynExportSettings::CopyFrom(const CKepSettings& other, bool copyVariant)
{
    CVrxTraceScope trace(kFileId, 3);
    // An object of another class is refused before anything is copied, so this one stays
    // unchanged.
    const auto* source = dynamic_cast<const CRynExportSettings*>(&other);
    if (source == nullptr) {
        AssertFail(475);
        return;
    }
    CKepSettings::CopyFrom(other, copyVariant);
    m_options = source->m_options;
}

// The pointer leads into the map: a Store under another key leaves it valid, but Clear,
// ReadFromMap or CopyFrom can end its life.
const RynExportOptions* CRynExportSettings::Find(const std::string& key) const
{
    CVrxTraceScope trace(kFileId, 9);
    const auto found = m_options.find(key);
    return found == m_options.end() ? nullptr : &found->second;
}

void CRynExportSettings::Store(const std::string& key, const RynExportOptions& options)
{
    CVrxTraceScope trace(kFileId, 10);
    m_options[key] = options;
}

std::string DefaultExportPath(const RynExportOptions& options)
{
    CVrxTraceScope trace(kFileId, 11);
    const char* extension = Extension(options.type);
    return extension == nullptr ? std::string() : VrxJoinPath(options.folder, options.fileName + "." + extension);
}

// Ends in .mid whatever options.type says: name "Bass" with suffix "-1" gives "Bass-1.mid" in the
// folder.
std::string TrackExportPath(const RynExportOptions& options, std::string_view name)
{
    CVrxTraceScope trace(kFileId, 12);
    return VrxJoinPath(options.folder, std::string(name) + options.fileSuffix + ".mid");
}

std::string ExportTypeName(uint16_t type)
{
    CVrxTraceScope trace(kFileId, 13);
    // Keeps 0 from wrapping around in the subtraction below. Type 2 reads names[1], and a resource
    // string with too few parts gives an empty name.
    if (type < 1 || type > 3)
        return {};
    std::vector<std::string> names;
    VrxSplitText(names, KepLoadString(kTypeNamesString), "|");
    return size_t(type) <= names.size() ? names[size_t(type) - 1] : std::string();
}

uint32_t ExportFilterStringId(uint16_t type)
{
    CVrxTraceScope trace(kFileId, 14);
    return type == 1 ? 10304 : type == 2 ? 10390 : type == 3 ? 10540 : 0;
}

uint32_t ExportTypeIconId(uint16_t type)
{
    CVrxTraceScope trace(kFileId, 15);
    return type == 1 ? 9550 : type == 2 ? 9549 : type == 3 ? 9582 : 0;
}

const uint32_t* ExportCodecFormatTags(uint16_t type, int& count)
{
    CVrxTraceScope trace(kFileId, 16);
    // Static storage keeps the returned pointer valid after the call.
    static constexpr uint32_t kMp3[] = { 0x0055 };
    count = type == 3 ? 1 : 0;
    return type == 3 ? kMp3 : nullptr;
}
