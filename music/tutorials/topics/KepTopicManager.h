#pragma once
#include "platform/gdi/KepBitmap.h"
#include "platform/vrtheory/KepTheoryImage.h"
#include "platform/vrtheory/KepTheoryLibrary.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CKepMidiStream;

// One topic of the tutorials: its title, its number (hundreds the tutorial, the rest its
// place in it), and whether the tree shows it at the root and whether it heads a tutorial.
struct KepTopicRecord {
    std::string title;
    int32_t number = 0;
    bool topLevel = false;
    bool tutorial = false;
};

struct KepTopicSound {
    uint32_t resourceId = 0;
    bool noteList = false;
};

// The program's built-in tutorials, read from the tutorials library loaded at run time: the
// topics, picture names and sounds it holds, titles with tutorial numbers, a topic's
// tutorial, print ranges, search, and the sounds as MIDI streams. Without the library (or
// with a damaged one) every table is empty and nothing fails. Topics are named by number
// except where a function says index.
class CKepTopicManager {
public:
    // Loads the library by name.
    CKepTopicManager();
    // Reads the library behind these exports (tests pass their own).
    explicit CKepTopicManager(const KepTheoryExports& exports);
    virtual ~CKepTopicManager();
    CKepTopicManager(const CKepTopicManager&) = delete;
    CKepTopicManager& operator=(const CKepTopicManager&) = delete;

    const void* GetResourceInstance() const { return instance_; }
    // Whether the library's resource block was there and sound; false also without a library.
    bool HasLibrary() const { return image_.IsOpen(); }
    int32_t GetTopicCount() const { return static_cast<int32_t>(topics_.size()); }
    int32_t GetImageCount() const { return static_cast<int32_t>(pictureNames_.size()); }
    int32_t GetImageResourceId(int32_t index) const;

    int32_t FindTopic(int32_t number) const;
    int32_t GetTopicNumber(int32_t index) const;
    bool IsTopLevelTopic(int32_t index) const;
    bool IsTutorialTopic(int32_t index) const;
    int32_t GetTutorialStart(int32_t index) const;
    int32_t GetTutorialEnd(int32_t index) const;
    // Print ranges: scope 0 the topic, 1 its tutorial, 2 all tutorials (from index 1 with skipCover).
    int32_t GetRangeStart(int32_t number, int scope, bool skipCover) const;
    int32_t GetRangeEnd(int32_t number, int scope) const;

    bool LoadTopicEntry(std::string& out, int32_t index) const;
    bool LoadTopicText(std::string& out, int32_t number) const;
    // The title with tutorial numbers by the numbering setting: 0 none, 1 tutorials, 2 both.
    bool FormatTopicTitle(std::string& out, int32_t number, int numbering) const;

    int32_t FindImage(std::string_view name) const;
    bool LoadImageEntry(std::string& out, int32_t index) const;
    bool LoadImageEntryByName(std::string& out, std::string_view name) const;
    // The picture decoded; false when it is not in the table or its file does not decode.
    bool LoadImageBitmap(KepBitmap& bitmap, KepSize& size, std::string_view name) const;
    // The hot-spot marker in reduced (false) or full colour; size 0 x 0 without one.
    bool LoadHotSpotBitmap(KepSize& size, KepBitmap& bitmap, bool fullColour) const;

    bool LoadSoundEntry(std::string& out, int32_t index) const;
    bool IsNoteListSound(uint16_t soundNumber) const;
    void PlayWaveSound(uint16_t soundNumber) const;
    bool LoadSoundText(std::string& out, uint16_t soundNumber) const;
    // A stream playing the note list, one tick a millisecond; false when it has no text.
    bool LoadSoundTrack(CKepMidiStream& stream, uint16_t soundNumber, uint16_t volume, uint16_t reverbPercent,
                        uint8_t channelA, uint8_t channelB) const;

    // The numbers of the topics whose title or text holds the phrase at a word start.
    bool SearchTopics(std::vector<int32_t>& results, const std::string& phrase) const;
    static bool MatchSearchText(std::string_view text, std::string_view phrase);
    static std::string UpperCase(std::string_view text);

    // Where wave sounds go; none plays them until the program sets one.
    using WavePlayer = void (*)(std::string_view waveFile);
    static void SetWavePlayer(WavePlayer player);
    static WavePlayer GetWavePlayer();

private:
    void Bind(const KepTheoryExports& exports);
    void FillTables();
    bool LoadString(std::string& out, int32_t id, size_t bufferSize) const;
    bool LoadResourceText(std::string& out, uint32_t type, uint32_t id) const;

    const void* instance_ = nullptr;
    int32_t topicCount_ = 0;
    int32_t firstTopicId_ = 0;
    uintptr_t topicType_ = 0;
    int32_t imageCount_ = 0;
    int32_t firstImageId_ = 0;
    int32_t soundCount_ = 0;
    int32_t firstSoundId_ = 0;
    uintptr_t soundType_ = 0;
    int32_t hotSpotIds_[2] = {0, 0};
    KepTheoryImage image_;
    std::vector<std::unique_ptr<KepTopicRecord>> topics_;
    std::vector<std::string> pictureNames_;
    std::unordered_map<uint16_t, KepTopicSound> sounds_;
};
