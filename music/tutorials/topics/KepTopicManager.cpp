/*
 * Reads topics, pictures and sounds out of a resource library and answers questions about them
 * from tables held in memory. Construction first binds the library's counts and first ids, then
 * reads one short string per entry into the tables; longer texts, bitmaps and sounds are fetched
 * from the library when asked for. A topic's or picture's position in its table is also its offset
 * from the first resource id, so these tables keep a place even for entries that fail to load.
 * Sounds are instead keyed by number and carry their own resource id. Note-list sounds are parsed
 * line by line into a MIDI track, while wave sounds go to a player function shared by the whole
 * program.
 */
#include "music/tutorials/topics/KepTopicManager.h"

#include "common/VrxTraceScope.h"
#include "framework/document/KepDocHost.h"
#include "framework/foundation/KepMidiStream.h"
#include "framework/foundation/KepSoundTrack.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/KepImageCodec.h"
#include "platform/resources/KepResources.h"

#include <cstdio>
#include <cstdlib>

namespace {
constexpr uint16_t kFileId = 1104;
constexpr int kTopicTitleFormat = 6226;
constexpr int kTopicSectionFormat = 6227;
// LoadString keeps one character less than these sizes, so entries are cut at 63, 511 and 15
// characters.
constexpr size_t kTopicEntryBuffer = 64;
constexpr size_t kImageEntryBuffer = 512;
constexpr size_t kSoundEntryBuffer = 16;
// More entries than a resource block can name (16-bit ids) mean a damaged library.
constexpr int32_t kMaxEntries = 0xFFFF;

CKepTopicManager::WavePlayer g_wavePlayer = nullptr;

// Integer resource types are below 0x10000; a named type is a pointer, which the library's
// resource block does not use.
bool IsIntegerType(uintptr_t type)
{
    CVrxTraceScope trace(kFileId, 15);
    // Zero is what the type fields hold until Bind fills them, so a library that gave no type is
    // refused here too.
    return type != 0 && type < 0x10000;
}

// Gives at least one field, even for empty text, so callers may read fields[0] unchecked. Empty
// fields are kept: "a||b" gives three.
std::vector<std::string> SplitFields(const std::string& text, char separator)
{
    CVrxTraceScope trace(kFileId, 16);
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        fields.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            return fields;
        start = at + 1;
    }
}

// Windows-1252 letters and digits, as the locale classifies them.
bool IsWordByte(unsigned char c)
{
    CVrxTraceScope trace(kFileId, 17);
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
        return true;
    switch (c) {
    case 0x83: case 0x8A: case 0x8C: case 0x8E: case 0x9A: case 0x9C: case 0x9E: case 0x9F:
    case 0xAA: case 0xB5: case 0xBA:
        return true;
    default:
        // From 0xC0 up, Windows-1252 holds letters except for the multiplication sign 0xD7 and the
        // division sign 0xF7.
        return c >= 0xC0 && c != 0xD7 && c != 0xF7;
    }
}

// Accepts a leading number and ignores what follows it, so "12x" gives 12. Text that does not
// begin with a number returns false.
bool ParseDecimal(const std::string& text, long long& value)
{
    CVrxTraceScope trace(kFileId, 18);
    if (text.empty())
        return false;
    char* end = nullptr;
    value = std::strtoll(text.c_str(), &end, 10);
    return end != text.c_str();
}

// A count outside 0 to 65535 becomes 0, not the nearest limit: 70000 gives an empty table instead
// of 65535 doubtful entries.
int32_t ClampCount(int value)
{
    CVrxTraceScope trace(kFileId, 19);
    return value < 0 || value > kMaxEntries ? 0 : value;
}
} // namespace

CKepTopicManager::CKepTopicManager()
    : CKepTopicManager(KepLoadTheoryLibrary())
{
}

CKepTopicManager::CKepTopicManager(const KepTheoryExports& exports)
{
    CVrxTraceScope trace(kFileId, 1);
    // Bind must come first, because FillTables loops over the counts and ids it sets.
    Bind(exports);
    FillTables();
}

CKepTopicManager::~CKepTopicManager()
{
    CVrxTraceScope trace(kFileId, 20);
    sounds_.clear();
    pictureNames_.clear();
    topics_.clear();
}

// Each export is optional, and a missing one leaves its field at zero, which later reads as none.
void CKepTopicManager::Bind(const KepTheoryExports& exports)
{
    CVrxTraceScope trace(kFileId, 2);
    if (exports.getResourceInstance != nullptr)
        instance_ = exports.getResourceInstance();
    // The block is checked before any count is trusted: a damaged block leaves every value zero.
    if (!image_.Open(instance_)) {
        // The loaders test instance_ before looking anything up, so clearing it makes them return
        // false when the block could not be opened.
        instance_ = nullptr;
        return;
    }
    if (exports.getNumTopics != nullptr)
        topicCount_ = ClampCount(exports.getNumTopics());
    if (exports.getFirstTopicRsrcId != nullptr)
        firstTopicId_ = exports.getFirstTopicRsrcId();
    if (exports.getTopicResourceType != nullptr)
        topicType_ = reinterpret_cast<uintptr_t>(exports.getTopicResourceType());
    if (exports.getNumImages != nullptr)
        imageCount_ = ClampCount(exports.getNumImages());
    if (exports.getFirstImageRsrcId != nullptr)
        firstImageId_ = exports.getFirstImageRsrcId();
    if (exports.getNumSounds != nullptr)
        soundCount_ = ClampCount(exports.getNumSounds());
    if (exports.getFirstSoundRsrcId != nullptr)
        firstSoundId_ = exports.getFirstSoundRsrcId();
    if (exports.getSoundResourceType != nullptr)
        soundType_ = reinterpret_cast<uintptr_t>(exports.getSoundResourceType());
    if (exports.getHotSpotImageRsrcId != nullptr) {
        hotSpotIds_[0] = exports.getHotSpotImageRsrcId(0);
        hotSpotIds_[1] = exports.getHotSpotImageRsrcId(1);
    }
}

void CKepTopicManager::FillTables()
{
    CVrxTraceScope trace(kFileId, 3);
    for (int32_t i = 0; i < topicCount_; ++i) {
        auto record = std::make_unique<KepTopicRecord>();
        std::string entry;
        if (LoadTopicEntry(entry, i)) {
            const std::vector<std::string> fields = SplitFields(entry, '|');
            record->title = fields[0];
            long long number = 0;
            if (fields.size() > 1 && ParseDecimal(fields[1], number))
                record->number = static_cast<int32_t>(number);
            record->topLevel = fields.size() > 2 && fields[2] == "1";
            record->tutorial = fields.size() > 3 && fields[3] == "1";
        }
        // The record is added even when its entry did not load. Skipping it would shift later
        // topics down, and LoadTopicText would then fetch the wrong resource, as it adds the table
        // index to firstTopicId_.
        topics_.push_back(std::move(record));
    }
    for (int32_t i = 0; i < imageCount_; ++i) {
        std::string entry;
        LoadString(entry, firstImageId_ + i, kImageEntryBuffer);
        // Only the part before the first bar is the name; LoadImageEntry gives the whole entry. A
        // failed load adds an empty name, so that indexes still match resource ids.
        pictureNames_.push_back(entry.substr(0, entry.find('|')));
    }
    for (int32_t i = 0; i < soundCount_; ++i) {
        std::string entry;
        if (!LoadSoundEntry(entry, i))
            continue;
        const std::vector<std::string> fields = SplitFields(entry, '|');
        long long number = 0;
        long long kind = 0;
        // A malformed sound may be dropped without upsetting the others, since the map stores each
        // resource id outright. With firstSoundId_ 500, entry 3 reading "12|1" makes sound 12 a
        // note list in resource 503. If a number occurs twice, the later entry replaces the
        // earlier.
        if (fields.size() < 2 || !ParseDecimal(fields[0], number) || !ParseDecimal(fields[1], kind) || number < 0
            || kind < 0)
            continue;
        sounds_[static_cast<uint16_t>(number)] = {static_cast<uint32_t>(firstSoundId_ + i), kind != 0};
    }
}

// Copies at most bufferSize - 1 characters, so bufferSize must be at least 1. On failure out is
// empty.
bool CKepTopicManager::LoadString(std::string& out, int32_t id, size_t bufferSize) const
{
    CVrxTraceScope trace(kFileId, 21);
    out.clear();
    std::string_view text;
    if (instance_ == nullptr || id <= 0 || !image_.FindString(static_cast<uint32_t>(id), text))
        return false;
    out.assign(text.substr(0, bufferSize - 1));
    return true;
}

bool CKepTopicManager::LoadResourceText(std::string& out, uint32_t type, uint32_t id) const
{
    CVrxTraceScope trace(kFileId, 22);
    out.clear();
    std::string_view bytes;
    if (instance_ == nullptr || !image_.Find(type, id, bytes) || bytes.empty())
        return false;
    // The last byte always becomes a line feed; the text ends at the first zero byte.
    out.assign(bytes.substr(0, bytes.size() - 1));
    const size_t zero = out.find('\0');
    if (zero != std::string::npos)
        out.resize(zero);
    else
        out.push_back('\n');
    return true;
}

int32_t CKepTopicManager::GetImageResourceId(int32_t index) const
{
    CVrxTraceScope trace(kFileId, 6);
    if (index < 0 || index >= imageCount_)
        AssertFail(454);
    return firstImageId_ + index;
}

// Returns the first match in table order. Topics whose entry gave no number keep 0, so several may
// share it and only the first of them is found.
int32_t CKepTopicManager::FindTopic(int32_t number) const
{
    CVrxTraceScope trace(kFileId, 23);
    for (size_t i = 0; i < topics_.size(); ++i) {
        if (topics_[i]->number == number)
            return static_cast<int32_t>(i);
    }
    return KEP_NONE;
}

int32_t CKepTopicManager::GetTopicNumber(int32_t index) const
{
    CVrxTraceScope trace(kFileId, 7);
    if (index < 0 || index >= GetTopicCount()) {
        AssertFail(167);
        return 0;
    }
    return topics_[static_cast<size_t>(index)]->number;
}

bool CKepTopicManager::IsTopLevelTopic(int32_t index) const
{
    CVrxTraceScope trace(kFileId, 8);
    if (index < 0 || index >= GetTopicCount()) {
        AssertFail(191);
        return false;
    }
    return topics_[static_cast<size_t>(index)]->topLevel;
}

bool CKepTopicManager::IsTutorialTopic(int32_t index) const
{
    CVrxTraceScope trace(kFileId, 9);
    if (index < 0 || index >= GetTopicCount()) {
        AssertFail(179);
        return false;
    }
    return topics_[static_cast<size_t>(index)]->tutorial;
}

// The topic itself is tested by its topLevel flag, while the topics before it are tested by their
// tutorial flag. The result is KEP_NONE when no earlier topic heads a tutorial.
int32_t CKepTopicManager::GetTutorialStart(int32_t index) const
{
    CVrxTraceScope trace(kFileId, 10);
    if (index < 0 || index >= GetTopicCount()) {
        AssertFail(209);
        return KEP_NONE;
    }
    if (topics_[static_cast<size_t>(index)]->topLevel)
        return index;
    for (int32_t i = index - 1; i >= 0; --i) {
        if (topics_[static_cast<size_t>(i)]->tutorial)
            return i;
    }
    return KEP_NONE;
}

int32_t CKepTopicManager::GetTutorialEnd(int32_t index) const
{
    CVrxTraceScope trace(kFileId, 11);
    if (index < 0 || index >= GetTopicCount()) {
        AssertFail(240);
        return KEP_NONE;
    }
    // The search starts after index, so a topic that heads a tutorial does not end its own range.
    // With heads at 0, 1 and 5, index 2 gives 4; after the last head the range runs to the end of
    // the table.
    for (int32_t i = index + 1; i < GetTopicCount(); ++i) {
        if (topics_[static_cast<size_t>(i)]->tutorial)
            return i - 1;
    }
    return GetTopicCount() - 1;
}

// Takes a topic number but returns an index. An unknown number gives KEP_NONE for scopes 0 and 1;
// the widest scope does not depend on the number at all.
int32_t CKepTopicManager::GetRangeStart(int32_t number, int scope, bool skipCover) const
{
    CVrxTraceScope trace(kFileId, 24);
    const int32_t index = FindTopic(number);
    if (scope == 0)
        return index;
    if (scope == 1)
        return index == KEP_NONE ? KEP_NONE : GetTutorialStart(index);
    return skipCover ? 1 : 0;
}

int32_t CKepTopicManager::GetRangeEnd(int32_t number, int scope) const
{
    CVrxTraceScope trace(kFileId, 25);
    const int32_t index = FindTopic(number);
    if (scope == 0)
        return index;
    if (scope == 1)
        return index == KEP_NONE ? KEP_NONE : GetTutorialEnd(index);
    // With no topics this is -1, below either possible start of the widest scope, so the range is
    // empty.
    return GetTopicCount() - 1;
}

bool CKepTopicManager::LoadTopicEntry(std::string& out, int32_t index) const
{
    CVrxTraceScope trace(kFileId, 12);
    // The check uses topicCount_ and not GetTopicCount(), because FillTables calls this while
    // topics_ is still growing.
    if (index < 0 || index >= topicCount_) {
        AssertFail(307);
        return false;
    }
    if (firstTopicId_ == 0)
        return false;
    return LoadString(out, firstTopicId_ + index, kTopicEntryBuffer);
}

bool CKepTopicManager::LoadTopicText(std::string& out, int32_t number) const
{
    CVrxTraceScope trace(kFileId, 26);
    out.clear();
    const int32_t index = FindTopic(number);
    if (index == KEP_NONE || !IsIntegerType(topicType_) || firstTopicId_ == 0)
        return false;
    // A topic's entry string and its text share one id and differ only in resource type.
    return LoadResourceText(out, static_cast<uint32_t>(topicType_), static_cast<uint32_t>(firstTopicId_ + index));
}

// Number 203 splits into chapter 2 and section 3. It gets both numbers with numbering 2 and the
// bare title otherwise, while 200 gets its chapter number with numbering 1 or 2. Numbers below 100
// have no chapter and show the bare title.
bool CKepTopicManager::FormatTopicTitle(std::string& out, int32_t number, int numbering) const
{
    CVrxTraceScope trace(kFileId, 27);
    const int32_t index = FindTopic(number);
    if (index == KEP_NONE)
        return false;
    const std::string& title = topics_[static_cast<size_t>(index)]->title;
    const uint32_t chapter = static_cast<uint32_t>(number) / 100;
    const uint32_t section = static_cast<uint32_t>(number) % 100;
    char buffer[160];
    if (chapter != 0 && section != 0 && numbering == 2) {
        // The loaded format must take two integers and then a string, in that order; the chapter
        // format below takes one integer and a string. Text beyond 159 bytes is cut off.
        std::snprintf(buffer, sizeof buffer, KepLoadString(kTopicSectionFormat).c_str(), int(chapter), int(section),
                      title.c_str());
        out = buffer;
    } else if (chapter != 0 && section == 0 && numbering != 0) {
        std::snprintf(buffer, sizeof buffer, KepLoadString(kTopicTitleFormat).c_str(), int(chapter), title.c_str());
        out = buffer;
    } else {
        out = title;
    }
    return true;
}

// Compares names exactly, including case, and returns the first match.
int32_t CKepTopicManager::FindImage(std::string_view name) const
{
    CVrxTraceScope trace(kFileId, 28);
    for (size_t i = 0; i < pictureNames_.size(); ++i) {
        if (pictureNames_[i] == name)
            return static_cast<int32_t>(i);
    }
    return KEP_NONE;
}

bool CKepTopicManager::LoadImageEntry(std::string& out, int32_t index) const
{
    CVrxTraceScope trace(kFileId, 13);
    if (index < 0 || index >= imageCount_) {
        AssertFail(487);
        return false;
    }
    return LoadString(out, firstImageId_ + index, kImageEntryBuffer);
}

bool CKepTopicManager::LoadImageEntryByName(std::string& out, std::string_view name) const
{
    CVrxTraceScope trace(kFileId, 29);
    const int32_t index = FindImage(name);
    if (index == KEP_NONE) {
        out.clear();
        return false;
    }
    return LoadImageEntry(out, index);
}

// Both outputs are reset first, so a failure leaves an empty bitmap and a size of 0 x 0. An
// unlisted name fails quietly, while a listed picture that cannot be read also raises an
// assertion.
bool CKepTopicManager::LoadImageBitmap(KepBitmap& bitmap, KepSize& size, std::string_view name) const
{
    CVrxTraceScope trace(kFileId, 30);
    bitmap = KepBitmap();
    size = {0, 0};
    const int32_t index = FindImage(name);
    if (index == KEP_NONE)
        return false;
    // A listed picture without a bitmap that decodes is a damaged library.
    std::string_view bytes;
    if (!image_.Find(KepTheoryImage::kTypeBitmap, static_cast<uint32_t>(GetImageResourceId(index)), bytes)
        || !KepDecodeImage(bytes, bitmap)) {
        bitmap = KepBitmap();
        AssertFail(548);
        return false;
    }
    size = {bitmap.Width(), bitmap.Height()};
    return true;
}

bool CKepTopicManager::LoadHotSpotBitmap(KepSize& size, KepBitmap& bitmap, bool fullColour) const
{
    CVrxTraceScope trace(kFileId, 31);
    bitmap = KepBitmap();
    size = {0, 0};
    const int32_t id = hotSpotIds_[fullColour ? 1 : 0];
    std::string_view bytes;
    // Id 0 means the library offers no marker and is no error; a negative id falls through to the
    // assertion below.
    if (instance_ == nullptr || id == 0)
        return false;
    // The library names a marker it does not hold (or one that does not decode): damaged.
    if (id < 0 || !image_.Find(KepTheoryImage::kTypeBitmap, static_cast<uint32_t>(id), bytes)
        || !KepDecodeImage(bytes, bitmap)) {
        bitmap = KepBitmap();
        AssertFail(755);
        return false;
    }
    size = {bitmap.Width(), bitmap.Height()};
    return true;
}

bool CKepTopicManager::LoadSoundEntry(std::string& out, int32_t index) const
{
    CVrxTraceScope trace(kFileId, 14);
    if (index < 0 || index >= soundCount_) {
        AssertFail(587);
        return false;
    }
    return LoadString(out, firstSoundId_ + index, kSoundEntryBuffer);
}

// False also covers numbers missing from the table, so it does not prove that a wave sound exists.
bool CKepTopicManager::IsNoteListSound(uint16_t soundNumber) const
{
    CVrxTraceScope trace(kFileId, 32);
    const auto found = sounds_.find(soundNumber);
    return found != sounds_.end() && found->second.noteList;
}

void CKepTopicManager::PlayWaveSound(uint16_t soundNumber) const
{
    CVrxTraceScope trace(kFileId, 33);
    const auto found = sounds_.find(soundNumber);
    std::string_view bytes;
    // An unknown number, a note list, no player set or a missing resource ends in silence, without
    // any report to the caller.
    if (found == sounds_.end() || found->second.noteList || g_wavePlayer == nullptr
        || !image_.Find(KepTheoryImage::kTypeWave, found->second.resourceId, bytes))
        return;
    g_wavePlayer(bytes);
}

void CKepTopicManager::SetWavePlayer(WavePlayer player)
{
    CVrxTraceScope trace(kFileId, 34);
    // The player is one global for the program, so setting it changes where every manager sends
    // its waves.
    g_wavePlayer = player;
}

CKepTopicManager::WavePlayer CKepTopicManager::GetWavePlayer()
{
    CVrxTraceScope trace(kFileId, 35);
    return g_wavePlayer;
}

bool CKepTopicManager::LoadSoundText(std::string& out, uint16_t soundNumber) const
{
    CVrxTraceScope trace(kFileId, 36);
    out.clear();
    const auto found = sounds_.find(soundNumber);
    if (found == sounds_.end() || !found->second.noteList || !IsIntegerType(soundType_))
        return false;
    return LoadResourceText(out, static_cast<uint32_t>(soundType_), found->second.resourceId);
}

// Reads the note list one line at a time, adds what each line describes to a single track, then
// builds the stream from it. Once the text has loaded the result is true, even if no line added a
// note.
bool CKepTopicManager::LoadSoundTrack(CKepMidiStream& stream, uint16_t soundNumber, uint16_t volume,
                                      uint16_t reverbPercent, uint8_t channelA, uint8_t channelB) const
{
    CVrxTraceScope trace(kFileId, 4);
    std::string text;
    if (!LoadSoundText(text, soundNumber))
        return false;
    // This value is given back to KepSeedRandom before each line of kind 80 that is used, so those
    // lines start from the same seed. Kind 82 does not reseed.
    const uint32_t seed = KepSeedRandom(0);
    CKepSoundTrack track;
    uint16_t channelMask = 0;
    int lastProgram[2] = {-1, -1};
    for (const std::string& line : SplitFields(text, '\n')) {
        int kind = 0, start = 0, pitch = 0, extra = 0, program = 0, part = 0, velocity = 0, step = 0, duration = 0;
        unsigned long mask = 0;
        // A line needs all ten fields, the fifth in hexadecimal; others are skipped.
        // "78,0,60,0,0,0,0,100,0,500" is a single note of pitch 60 at tick 0, with velocity 100
        // and duration 500.
        if (line.empty()
            || std::sscanf(line.c_str(), "%d,%d,%d,%d,%lX,%d,%d,%d,%d,%d", &kind, &start, &pitch, &extra, &mask,
                           &program, &part, &velocity, &step, &duration)
                   < 10)
            continue;
        // Values from the file are brought into MIDI's ranges before they reach a builder.
        const int slot = part == 0 ? 0 : 1;
        // Part 0 plays on channelA and any other part on channelB. Keeping the low four bits holds
        // the channel in 0 to 15, so the shift below fits the 16-bit mask; channels 0 and 3 give
        // 0x0009.
        const uint8_t channel = (slot == 0 ? channelA : channelB) & 0x0F;
        channelMask = static_cast<uint16_t>(channelMask | (1u << channel));
        // 128 lies outside MIDI's programs 0 to 127 and stands for no change. The last program is
        // remembered per part, so a program is passed on only when it differs from that part's
        // previous one.
        uint8_t programToSend = 128;
        if (program >= 0 && program < 128 && program != lastProgram[slot]) {
            programToSend = static_cast<uint8_t>(program);
            lastProgram[slot] = program;
        }
        const auto byte = [](int value) { return static_cast<uint8_t>(value < 0 ? 0 : value > 127 ? 127 : value); };
        const uint8_t note = byte(pitch);
        const uint8_t loudness = byte(velocity);
        const uint32_t mask32 = static_cast<uint32_t>(mask);
        if (start < 0 || duration < 0 || step < 0)
            continue;
        switch (kind) {
        case 67:
            track.AddChord(start, note, mask32, duration, step, channel, loudness, extra > 1 ? extra : 1, programToSend);
            break;
        case 73: {
            const KepSoundDyad dyad{start, note, byte(extra), duration, step, channel, loudness, programToSend};
            track.AddDyad(dyad);
            break;
        }
        // A run or scale without a step is not a run: every note but the top one would sound
        // for a single tick. Such lines add nothing.
        case 75:
            // extra is the top note here, and a range whose top lies below its start is left out.
            // The comparison uses the values before they are limited to 0 to 127.
            if (step > 0 && extra >= pitch)
                track.AddRange(start, note, byte(extra), duration, step, channel, loudness, programToSend);
            break;
        case 78: {
            const KepSoundNote single{start, note, duration, channel, loudness, programToSend};
            track.AddNote(single);
            break;
        }
        case 80:
        case 82:
            if (step > 0) {
                if (kind == 80)
                    KepSeedRandom(seed);
                track.AddRandom(start, note, mask32, duration, step, channel, loudness, extra != 0, programToSend);
            }
            break;
        case 83:
            if (step > 0)
                track.AddScale(start, note, mask32, duration, step, channel, loudness, byte(extra), programToSend);
            break;
        default:
            break;
        }
    }
    // The setup has to wait until the loop is done, because channelMask then holds the channels
    // collected from the lines. Reverb is scaled from percent to 0 to 127: 40 gives 50.8, rounded
    // to 51.
    track.InsertSetup(0x4000, channelMask, volume, 16383, static_cast<uint8_t>(MulDiv(127, reverbPercent, 100)), true);
    stream.BuildFromTracks(1, &track, 600, 16383, reverbPercent, 1000, 0, KEP_NONE, true, 0);
    return true;
}

// Works byte by byte on Windows-1252 whatever the locale, and the length stays the same. The
// division sign 0xF7 is left out because subtracting 0x20 would turn it into the multiplication
// sign. The letters at 0x9A, 0x9C and 0x9E lie 0x10 above their capitals, and 0xFF has its capital
// at 0x9F.
std::string CKepTopicManager::UpperCase(std::string_view text)
{
    CVrxTraceScope trace(kFileId, 37);
    std::string upper(text);
    for (char& c : upper) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 'a' && byte <= 'z')
            c = static_cast<char>(byte - 0x20);
        else if (byte >= 0xE0 && byte <= 0xFE && byte != 0xF7)
            c = static_cast<char>(byte - 0x20);
        else if (byte == 0x9A || byte == 0x9C || byte == 0x9E)
            c = static_cast<char>(byte - 0x10);
        else if (byte == 0xFF)
            c = static_cast<char>(0x9F);
    }
    return upper;
}

// Compares case exactly, so callers pass both strings through UpperCase first. An empty phrase
// matches nothing.
bool CKepTopicManager::MatchSearchText(std::string_view text, std::string_view phrase)
{
    CVrxTraceScope trace(kFileId, 38);
    if (phrase.empty())
        return false;
    size_t from = 0;
    for (;;) {
        const size_t at = text.find(phrase, from);
        if (at == std::string_view::npos)
            return false;
        if (at == 0)
            return true;
        const auto before = static_cast<unsigned char>(text[at - 1]);
        const bool pictureMark = before == '@' || before == 0xA9;
        // A match counts when the byte before it is no letter or digit. In "BACHORD CHORD" the
        // phrase "CHORD" is refused at 2, after an A, and accepted at 8, after the space. A mark
        // that opens a line is the exception: "@CHORD" there does not match "CHORD", so words
        // directly after such a mark stay out of the results.
        if (!IsWordByte(before) && !(pictureMark && (at == 1 || text[at - 2] == '\n')))
            return true;
        // Moving on by one byte, not by the phrase's length, also finds matches that overlap a
        // refused one.
        from = at + 1;
    }
}

bool CKepTopicManager::SearchTopics(std::vector<int32_t>& results, const std::string& phrase) const
{
    CVrxTraceScope trace(kFileId, 5);
    CKepDocHost* host = KepGetDocHost();
    if (host != nullptr)
        host->BeginWaitCursor();
    results.clear();
    const std::string upperPhrase = UpperCase(phrase);
    for (int32_t i = 0; i < GetTopicCount(); ++i) {
        const int32_t number = GetTopicNumber(i);
        std::string title;
        // Numbering 0 gives the bare title, so tutorial numbers added for display cannot match the
        // phrase.
        FormatTopicTitle(title, number, 0);
        std::string text;
        // The result may be ignored: a failed load leaves text empty, and the topic can still be
        // found by its title.
        LoadTopicText(text, number);
        if (MatchSearchText(UpperCase(title), upperPhrase) || MatchSearchText(UpperCase(text), upperPhrase))
            results.push_back(number);
    }
    // Ends the wait cursor begun above; an early return added between the two would leave them
    // unpaired.
    if (host != nullptr)
        host->EndWaitCursor();
    return !results.empty();
}
