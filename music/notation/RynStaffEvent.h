#pragma once
#include "framework/foundation/KepEventShell.h"

#include <cstdint>
#include <string>

// Kinds of the staff items: private records that the staff layout writes into a staff
// track's item arrays and the drawer reads. Not entered in the event kind registry.
inline constexpr uint32_t RYN_STAFF_NOTE = 0x40380001;
inline constexpr uint32_t RYN_STAFF_REST = 0x40120002;
inline constexpr uint32_t RYN_STAFF_TEXT = 0x40900003;
inline constexpr uint32_t RYN_STAFF_MARK = 0x40820004;

// The accidental code of a natural sign; other codes count sharps (+) or flats (-).
inline constexpr int32_t RYN_STAFF_NATURAL = 0x80;

// Note value codes: a fraction of a quarter note, numerator << 16 | denominator.
inline constexpr int32_t RYN_VALUE_WHOLE = 0x40001;

bool IsStaffKind(uint32_t kind);
bool IsDottedValue(int32_t value);
bool IsTripletValue(int32_t value);
bool ValueHasStem(int32_t value);
int ValueFlagCount(int32_t value);
// One of the eight dynamics marks, "ppp" to "fff"; empty for a negative percentage.
const char* GetDynamicsMark(int32_t percent);

// The facade of the staff items. The static readers take a record directly, so that the
// layout passes can read the arrays without binding a facade to every item.
class CRynStaffEvent : public CKepEventShell {
public:
    CRynStaffEvent() = default;
    ~CRynStaffEvent() override;
    // Made by class, as the other event facades are: unbound until it builds or attaches an item.
    static CKepEventShell* CreateObject();

    bool IsValid() const override;
    std::string GetName(uint32_t type = 0) const override;

    void MakeNote(int pitch, int32_t headUp, int32_t headDown, int32_t position, int32_t octaveShift,
                  int32_t accidental, int32_t accidentalOffset, int32_t duration, int32_t tieIn, int32_t tieOut,
                  int32_t value);
    void MakeRest(int32_t duration, int32_t offset, int32_t value);
    void MakeText(int32_t duration, const std::string& text);
    void MakeControlMark(int32_t volume, int32_t tempo, const std::string& text);

    int32_t GetDuration() const { return Duration(GetKernel()); }
    int32_t GetNoteValue() const { return NoteValue(GetKernel()); }
    int32_t GetHeadOffset() const { return HeadOffset(GetKernel()); }
    int32_t GetHeadOffsetDown() const { return HeadOffsetDown(GetKernel()); }
    int GetPitch() const { return Pitch(GetKernel()); }
    int32_t GetPosition() const { return Position(GetKernel()); }
    int32_t GetOctaveShift() const { return OctaveShift(GetKernel()); }
    int32_t GetAccidental() const { return Accidental(GetKernel()); }
    int32_t GetAccidentalOffset() const { return AccidentalOffset(GetKernel()); }
    // Tie-in length with the flag set, tie-out length with it clear.
    int32_t GetTie(bool tieIn) const { return Tie(GetKernel(), tieIn); }
    int32_t GetVolume() const { return Volume(GetKernel()); }
    int32_t GetTempo() const { return Tempo(GetKernel()); }
    std::string GetText() const { return Text(GetKernel()); }

    // Setters change the owned record only, and only a kind that carries the value.
    void SetDuration(int32_t duration) { WriteDuration(GetOwnedKernel(), duration); }
    void SetNoteValue(int32_t value) { WriteNoteValue(GetOwnedKernel(), value); }
    void SetHeadOffset(int32_t offset) { WriteHeadOffset(GetOwnedKernel(), offset); }
    void SetHeadOffsetDown(int32_t offset) { WriteHeadOffsetDown(GetOwnedKernel(), offset); }
    void SetAccidental(int32_t accidental) { WriteAccidental(GetOwnedKernel(), accidental); }
    void SetAccidentalOffset(int32_t offset) { WriteAccidentalOffset(GetOwnedKernel(), offset); }
    void SetTies(int32_t tieIn, int32_t tieOut) { WriteTies(GetOwnedKernel(), tieIn, tieOut); }
    void SetVolume(int32_t volume);
    void SetTempo(int32_t tempo);

    static int32_t Duration(const CKepEventKernel* item);
    static int32_t NoteValue(const CKepEventKernel* item);
    static int32_t HeadOffset(const CKepEventKernel* item);
    static int32_t HeadOffsetDown(const CKepEventKernel* item);
    static int Pitch(const CKepEventKernel* item);
    static int32_t Position(const CKepEventKernel* item);
    static int32_t OctaveShift(const CKepEventKernel* item);
    static int32_t Accidental(const CKepEventKernel* item);
    static int32_t AccidentalOffset(const CKepEventKernel* item);
    static int32_t Tie(const CKepEventKernel* item, bool tieIn);
    static int32_t Volume(const CKepEventKernel* item);
    static int32_t Tempo(const CKepEventKernel* item);
    static std::string Text(const CKepEventKernel* item);

    static void WriteDuration(CKepEventKernel* item, int32_t duration);
    static void WriteNoteValue(CKepEventKernel* item, int32_t value);
    static void WriteHeadOffset(CKepEventKernel* item, int32_t offset);
    static void WriteHeadOffsetDown(CKepEventKernel* item, int32_t offset);
    static void WriteAccidental(CKepEventKernel* item, int32_t accidental);
    static void WriteAccidentalOffset(CKepEventKernel* item, int32_t offset);
    static void WriteTies(CKepEventKernel* item, int32_t tieIn, int32_t tieOut);
};
