#pragma once
#include "music/theory/RynFormula.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CRynPitchArray;

// Up to three chord or scale patterns laid out as notes on a grand staff joined at middle C:
// staff steps (0 middle C, growing downward, one step half a line spacing), columns in layout
// units, accidentals to draw and tone labels. A row may name another row as its reference:
// its notes that the reference does not sound are marked as mismatched.
class CRynPatternStaffLayout {
public:
    static constexpr int kMaxRows = 3;
    static constexpr int kNoRow = -1;
    static constexpr int kNatural = 128;
    static constexpr int kNoOctave = 128;
    enum Kind { kChord = 0, kScale = 1 };
    enum LabelMode { kNoLabels = 0, kDegrees = 1, kNoteNames = 2, kPitches = 3 };

    struct Note {
        uint8_t pitch = 0;
        int octave = 0;          // written octave (MIDI octave corrected by the spelling)
        uint16_t code = 0;       // spelled note: letter in the low byte, signed accidentals above
        uint16_t degreeName = 0; // spelled degree over the root, 0 without a formula
    };
    struct NoteItem {
        int column = 0;
        int step = 0;
        int accidental = 0;      // 0 none, > 0 sharps, < 0 flats, kNatural a natural sign
        bool mismatch = false;
    };
    struct LabelItem {
        int column = 0;
        int step = 0;
        uint16_t note = 0;       // spelled note (note-name and pitch modes)
        uint16_t degree = 0;     // spelled degree (degree mode)
        int octave = kNoOctave;
        bool unsounded = false;  // its degree or note is not sounded (or mismatched)
    };
    struct Row {
        int kind = kChord;
        int labelMode = kNoLabels;
        uint16_t root = 0;
        std::optional<CRynFormula> formula;
        uint32_t colour = 0;
        uint32_t mismatchColour = 0;
        int reference = kNoRow;
        std::vector<Note> notes;
        // Layout.
        std::vector<NoteItem> items;
        int largestColumn = 0;
        std::vector<LabelItem> labels;
        int largestLabelColumn = 0;
    };

    // Frees every row and makes count empty rows; false (internal check 242) outside 0..3.
    bool SetStaffMode(int count, bool lineLabels);
    // Replaces one row and spells its notes; false for a bad row (285) or reference (299), or
    // a pitch that is not a degree of the formula (788).
    bool SetPattern(int row, int kind, int labelMode, const CRynPitchArray& pitches, uint16_t root,
        const CRynFormula* formula, uint32_t colour, int reference, uint32_t mismatchColour, uint16_t flats,
        int namingStyle);
    // Lays out every row.
    void Layout(uint16_t flats, int namingStyle);
    // The y of middle C for a client of that height and line spacing, so that every note fits.
    int CalcStaffCentre(int height, int spacing) const;

    int GetRowCount() const { return int(rows_.size()); }
    // A row by index; an index outside the rows is internal check 449 and gives an empty row.
    const Row& GetRow(int index) const;
    bool HasLineLabels() const { return lineLabels_; }

    // The staff step of a spelled note in a written octave.
    static int StaffStep(uint16_t code, int octave);
    // Accidental signs an accidental value needs (1 for a natural sign).
    static int SignCount(int accidental);
    // The text of a label: the degree ("b3"), the note name ("Eb") or the note with its
    // octave ("Eb5", or "Eb4" when octaves are numbered one lower).
    static std::string LabelText(const LabelItem& label, int labelMode, bool lowerOctaves);

private:
    void LayoutRow(Row& row, uint16_t flats, int namingStyle) const;

    std::vector<Row> rows_;
    bool lineLabels_ = false;
};
