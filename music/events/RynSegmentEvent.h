#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "framework/foundation/KepEventShell.h"
#include "music/events/ChordHitTiming.h"
#include "music/events/SegmentEventKinds.h"
#include "platform/gdi/KepGdiTypes.h"

class CKepMidiMap;
class CRynPitchArray;
struct RynSymbolContext;

// The facade of segment events, the content of every segment: builders for each kind,
// generic access to values through attribute bits, the "Change To" conversion between
// kinds of one family and the upgrade of kinds written by older files. Reading goes
// through the bound record (attached or owned); writing only through an owned record.
class CRynSegmentEvent : public CKepEventShell {
public:
    CRynSegmentEvent() = default;
    ~CRynSegmentEvent() override = default;
    CRynSegmentEvent(const CRynSegmentEvent& other) = default;
    CRynSegmentEvent& operator=(const CRynSegmentEvent& other) = default;

    // The creation function of the class: a new, unbound facade that the caller owns.
    static CKepEventShell* CreateObject();

    bool IsValid() const override { return IsKnownKind(); }
    std::string GetName(uint32_t type = 0) const override { return GetKindName(type); }

    // The bound record's kind is one of the 27 kinds of the kind table.
    bool IsKnownKind() const;
    // The display name of a kind (0: the bound record's); empty for kinds without one.
    std::string GetKindName(uint32_t kind = 0) const;

    uint32_t GetAttributes() const;
    bool HasInterval() const;
    bool HasToneRange() const;

    // 0 without a record or when the kind lacks the attribute; callers narrow the result.
    int32_t GetAttribute(uint32_t bit) const;
    int32_t GetPitch() const;
    int32_t GetDuration() const;
    int32_t GetTiming() const;
    int32_t GetVelocity() const;
    int32_t GetDynamic() const;
    int32_t GetRollDynamic() const;
    int32_t GetDynDepth() const;
    int32_t GetEqualize() const;
    int32_t GetEqDepth() const;
    int32_t GetInterval() const;
    int32_t GetSlideRate() const;
    int32_t GetLowTone() const;
    int32_t GetHighTone() const;
    int32_t GetBendLimit() const;
    int32_t GetPrecision() const;
    int32_t GetSustain() const;

    // On the owned record; nothing without one or when the kind lacks the attribute.
    // Setting Precision resamples the bend curve to the new count first.
    void SetAttribute(uint32_t bit, int32_t value);
    void SetPitch(int32_t value);
    void SetDuration(int32_t value);
    void SetVelocity(int32_t value);
    void SetLowTone(int32_t value);
    void SetHighTone(int32_t value);
    void SetTiming(int32_t value);
    void SetSustain(int32_t value);

    // The vertical scale of a bend curve drawn in a given height; 0 without Bend Limit.
    int32_t GetBendScale(int32_t height) const;

    // The main, light and dark colours of a symbol: louder is darker, a selected symbol
    // lighter and grey; the light colour is lift percent lighter.
    static void GetSymbolColors(KepColor& main, KepColor& light, KepColor& dark, uint16_t hueSaturation,
                                int32_t velocity, bool selected, int liftPercent);
    // Draws the bound event's symbol into the context's area.
    void DrawSymbol(const RynSymbolContext& context) const;

    // Builders: each makes the facade own a fresh record of the kind holding the
    // arguments, and answers that record.
    CKepEventKernel* MakeTimeSig(int32_t timeSig);
    CKepEventKernel* MakeTempoChange(int32_t mode, int32_t startFactor, int32_t endFactor);
    CKepEventKernel* MakeVolumeChange(int32_t mode, int32_t startFactor, int32_t endFactor);
    CKepEventKernel* MakeSectionMarker(int32_t substyle, int32_t keySignature, int32_t newLine,
        std::string_view label);
    // The twelve values in position order: Velocity, Dynamic, Dynamic (roll), Dyn Depth,
    // Timing (a packed fraction of a reference length), Equalize, EQ Depth, Interval,
    // Slide Rate, Bend Limit, Precision, Sustain.
    CKepEventKernel* MakeToolDefaults(const int32_t (&values)[12]);
    CKepEventKernel* MakeChordRange(int32_t voices, int32_t bassPitch, int32_t spacing, int32_t continuity,
        int32_t option);
    // The root is a spelled note code, stored with its two bytes exchanged; the voicing's
    // pitch bytes, when given, become the data.
    CKepEventKernel* MakeChord(int32_t pattern, int32_t root, int32_t bassPitch, const CRynPitchArray* voicing);
    CKepEventKernel* MakeChordHit(int32_t duration, int32_t lowTone, int32_t highTone, int32_t velocity,
        int32_t equalize, int32_t eqDepth);
    CKepEventKernel* MakeStrumChord(int32_t duration, int32_t timing, int32_t lowTone, int32_t highTone,
        int32_t velocity, int32_t equalize, int32_t eqDepth);
    CKepEventKernel* MakeSlideChord(int32_t duration, int32_t lowTone, int32_t highTone, int32_t velocity,
        int32_t equalize, int32_t eqDepth, int32_t interval, int32_t slideRate);
    CKepEventKernel* MakeVibratoChord(int32_t duration, int32_t lowTone, int32_t highTone, int32_t velocity,
        int32_t equalize, int32_t eqDepth, int32_t dynamic, int32_t depth);
    // The precision is held to 3..48; points (precision 16-bit values) or null for a flat curve.
    CKepEventKernel* MakeBendChord(int32_t duration, int32_t lowTone, int32_t highTone, int32_t velocity,
        int32_t equalize, int32_t eqDepth, int32_t bendLimit, int32_t precision, const uint16_t* points);
    CKepEventKernel* MakeHumanChord(int32_t duration, int32_t timing, int32_t lowTone, int32_t highTone,
        int32_t velocity, int32_t equalize, int32_t eqDepth);
    CKepEventKernel* MakeSustainChord(int32_t duration, int32_t lowTone, int32_t highTone, int32_t velocity,
        int32_t equalize, int32_t eqDepth, int32_t sustain);
    CKepEventKernel* MakeScale(int32_t pattern, int32_t root);
    CKepEventKernel* MakeNoteRange(int32_t lowestPitch, int32_t highestPitch);
    CKepEventKernel* MakeNote(int32_t duration, int32_t note, int32_t velocity);
    CKepEventKernel* MakeNoteRoll(int32_t duration, int32_t timing, int32_t note, int32_t velocity,
        int32_t rollDynamic, int32_t depth);
    CKepEventKernel* MakeDynamicNote(int32_t duration, int32_t note, int32_t velocity, int32_t dynamic,
        int32_t depth);
    CKepEventKernel* MakeSlideNote(int32_t duration, int32_t note, int32_t velocity, int32_t interval,
        int32_t slideRate);
    CKepEventKernel* MakeVibratoNote(int32_t duration, int32_t note, int32_t velocity, int32_t dynamic,
        int32_t depth);
    CKepEventKernel* MakeBendNote(int32_t duration, int32_t note, int32_t velocity, int32_t bendLimit,
        int32_t precision, const uint16_t* points);
    CKepEventKernel* MakeSustainNote(int32_t duration, int32_t note, int32_t velocity, int32_t sustain);
    CKepEventKernel* MakeDrumKit(int32_t count, const uint8_t* drums);
    CKepEventKernel* MakeDrumBeat(int32_t duration, int32_t drum, int32_t velocity);
    CKepEventKernel* MakeDrumRoll(int32_t duration, int32_t timing, int32_t drum, int32_t velocity,
        int32_t rollDynamic, int32_t depth);
    CKepEventKernel* MakeLyricLayout(int32_t characterWidth, int32_t minimumDuration, int32_t sectionNewlines,
        int32_t lineEndMarks);
    CKepEventKernel* MakeText(int32_t duration, std::string_view text);

    // "Change To": turns the owned record into another kind of its family, keeping the
    // values both kinds carry and taking the others from a tool defaults record.
    bool ConvertTo(uint32_t newKind, const CKepEventKernel* toolDefaults, int32_t referenceLength);
    // Rebuilds a record of a legacy kind as its current kind; false for any other kind.
    bool Upgrade(const CKepEventKernel* legacy);

    // The time a chord hit covers before and after its tick.
    void GetSpread(int32_t& before, int32_t& after) const;
    // Resamples the bend curve of the owned record to count points.
    void ResampleBendCurve(int32_t count);

private:
    CKepEventKernel* Build(uint32_t kind);
    CKepEventKernel* BuildChordHit(uint32_t kind, int32_t duration, int32_t lowTone, int32_t highTone,
        int32_t velocity, int32_t equalize, int32_t eqDepth);
    void SetBendCurve(CKepEventKernel* kernel, int32_t precision, const uint16_t* points);
};

// Widens a part's range setting to hold every value a segment uses (the map marks them
// with 1): voice count, note range or drum kit. True when the setting changed.
bool WidenRangeSetting(CKepEventKernel* setting, const CKepMidiMap* used);
