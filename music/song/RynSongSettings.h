#pragma once
#include "framework/foundation/KepEventState.h"
#include "framework/settings/KepSettings.h"
#include "music/events/RynSongParts.h"
#include "music/song/RynSongPlan.h"
#include "music/song/RynSongSections.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CKepDisplaySettings;
class CKepMidiMap;
class CKepValueMap;
class CRynIconVariantSink;
class CRynStyleManager;

// Protection bits of a song ("ProtFlags").
inline constexpr uint32_t RYN_PROTECT_LOCK_CREDITS = 0x0001;
inline constexpr uint32_t RYN_PROTECT_LOCK_STRUCTURE = 0x0002;
inline constexpr uint32_t RYN_PROTECT_PREVENT_EDITING = 0x0004;
inline constexpr uint32_t RYN_PROTECT_PREVENT_COPY = 0x0100;
inline constexpr uint32_t RYN_PROTECT_PREVENT_EXPORT = 0x0200;
inline constexpr uint32_t RYN_PROTECT_PREVENT_PRINTING = 0x0400;
inline constexpr uint32_t RYN_PROTECT_PREVENT_RESAVE = 0x1000;
inline constexpr uint32_t RYN_PROTECT_PREVENT_REPACKAGE = 0x2000;
inline constexpr int RynProtectionFlagCount = 8;
uint32_t RynProtectionFlag(int index);
// The name of one protection bit; empty for a value not in the table.
std::string RynProtectionFlagName(uint32_t bit);
// Quarter notes per sheet line that suit a meter.
int32_t RynDefaultLineLength(uint16_t meter);

// The "Song" part of a song or style: play plan, section descriptors, parts, the song
// events (master tempo and volume, meter, key) and the song-wide values. Abstract: the
// product supplies its track layout, defaults, icons, colours and allowed event kinds.
class CRynSongSettings : public CKepSettings {
public:
    // Style option bits ("StyleFlags").
    static constexpr uint16_t kUpdateSongSettings = 0x0200;
    static constexpr uint16_t kUpdateTrackSetup = 0x0400;
    static constexpr uint16_t kUpdateTrackScope = 0x0800;
    static constexpr uint16_t kSimplifyCompoundTime = 0x4000;
    static constexpr uint16_t kApplyToEachTrack = 0x8000;

    CRynSongSettings();
    ~CRynSongSettings() override;

    void WriteToMap(KepStringMap& map) const override;
    // Keys that are absent leave their values as they are; the first problem is recorded
    // as a load problem (201-209, or the descriptor and part readers' own) and fails.
    bool ReadFromMap(const KepStringMap& map) override;
    void CopyFrom(const CKepSettings& other, bool copyVariant) override;
    void ResetDefaults() override;

    // What the product supplies.
    virtual void ResetAsStyle() = 0;
    virtual int GetLayoutCount() const { return 0; }
    virtual uint16_t GetLayoutEntry(int index, RynPartRecord* record) const;
    virtual const RynLinkEntry* GetLinkTable(int& count) const;
    virtual uint16_t GetPartColourId(uint16_t trackId) const = 0;
    virtual uint16_t GetPartShadeId(uint16_t trackId) const = 0;
    virtual uint16_t GetPartIconId(uint16_t trackId) const = 0;
    virtual uint32_t GetRangeEventKind(int32_t kind) const = 0;
    virtual void SetDefaultRange(CKepEventKernel& range, uint16_t trackId) const = 0;
    virtual void SetDefaultPartEvents(CKepEventState& events, uint16_t trackId) const = 0;
    virtual bool WidenPartRange(uint16_t trackId, const CKepMidiMap& played);
    virtual void GetDefaultSection(uint16_t& id, std::string& name, int32_t& pickup) const = 0;
    virtual void SetDefaultSongEvents(CKepEventState& events) const = 0;
    virtual bool IsEventAllowed(uint16_t trackId, uint32_t kind) const = 0;

    // Song events.
    int32_t GetTempo() const;
    uint16_t GetVolume() const;
    uint16_t GetMeter() const;
    uint16_t GetKeySignature() const;
    void SetTempo(uint16_t value);
    void SetMasterVolume(uint16_t value);
    void SetKeySignature(uint16_t value);
    void SetMeter(uint16_t meter, bool setLineLength);
    int32_t GetTimingTicks(bool prefix) const;
    bool HasProtection(uint32_t mask, bool any) const;
    void SetStyleFlag(uint16_t bits, bool on);
    bool TestStyleFlag(uint16_t bits) const;
    void SetPickupBars(int32_t bars);
    // Removes event kinds the product does not allow, counting them per track id in the
    // tally (0 for the song level); true when nothing was removed.
    bool DropUnknownEvents(CKepValueMap& tally);

    // Parts and the product's track layout.
    uint16_t GetUsedChannelMask() const;
    bool HasLyricTrack() const;
    uint8_t GetPartSetup(uint16_t trackId, CKepEventState* events) const;
    uint8_t GetPartCentrePitch(uint16_t trackId) const;
    void TransposePartRange(CKepEventKernel& range, int index, int32_t semitones, bool bothEnds) const;
    // Gives the part (and the part its first link leads to) the set-up events and range of
    // its style part, as the style flags ask; the range carrier is then widened to the notes.
    void ApplyStylePart(uint16_t trackId, CRynStyleManager* manager, const CKepMidiMap* played);
    bool AssignStyle(const std::string& name, bool allParts, std::vector<uint16_t>& changed);
    std::string GetMainStyleName() const;
    bool IsGeneralMidiLayout() const;
    // Each part's icon takes the colour of the part's display element as its variant.
    void ColourPartIcons(CRynIconVariantSink& icons, const CKepDisplaySettings& display) const;
    void ListPartDisplayIds(std::vector<uint16_t>& colours, std::vector<uint16_t>& shades) const;
    void ListStyleChannelParts(std::vector<uint16_t>& ids, bool withChords) const;
    bool HasTrackLayout() const { return GetLayoutCount() > 0; }
    int32_t GetLayoutKind(int index) const;
    int FindLayoutTrack(uint16_t trackId) const;
    int FindLayoutKind(int32_t kind) const;
    int CountLayoutKind(int32_t kind) const;
    // The layout's parts of the listed track ids, in the layout's order.
    void CreateLayoutParts(const std::vector<uint16_t>& trackIds);
    // Puts the parts in the layout's order (parts outside it last, as they stood); answers
    // whether any moved.
    bool SortPartsByLayout();
    uint32_t GetPartCaption(std::string& text, uint16_t trackId) const;

    CRynSongPlan& GetPlan() { return *m_plan; }
    const CRynSongPlan& GetPlan() const { return *m_plan; }
    CRynSongSections& GetSections() { return *m_sections; }
    const CRynSongSections& GetSections() const { return *m_sections; }
    CRynSongParts& GetParts() { return *m_parts; }
    const CRynSongParts& GetParts() const { return *m_parts; }
    CKepEventState& GetSongEvents() { return *m_songEvents; }
    const CKepEventState& GetSongEvents() const { return *m_songEvents; }

    // Song-wide values, as the song page names them.
    bool isStyle = false;
    uint32_t protectionFlags = 0;
    std::string protectionPassword;
    uint32_t publisher = 0;
    int32_t resolution = 144;
    bool metronome = false;
    uint16_t styleFlags = 0x4E00;
    uint16_t countOff = 1;
    int32_t streamPrefix = 0;
    int32_t controlTiming = 0;
    int32_t lineLength = 16;
    int32_t cellHeight = 100;
    uint16_t partialNotes = 2;
    bool pickupLoop = true;
    int32_t songReverb = 40;

private:
    bool ReadValues(const KepStringMap& map);
    bool SongEventsInRange() const;
    bool PartsAreInLayout() const;

    std::unique_ptr<CRynSongPlan> m_plan;
    std::unique_ptr<CRynSongSections> m_sections;
    std::unique_ptr<CRynSongParts> m_parts;
    std::unique_ptr<CKepEventState> m_songEvents;
};
