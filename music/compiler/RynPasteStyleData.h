#pragma once
#include "music/song/RynCell.h"
#include "music/song/RynPasteData.h"

#include <cstdint>

class CRynSection;
class CRynStyle;
class CRynUndoManager;

// The choices of the Paste Style dialog, handed to the style's fill as they are.
struct RynPasteStyleValues {
    uint16_t code = 0; // the fragment to paste (kind << 8 | substyle << 4 | second)
    bool fitRange = true; // hits to the part's voices, drums to its kit
    bool loop = true; // repeat the fragment over each run of bars of one meter
    bool melody = false;
};

// Paste Style: the accompaniment a style plays over an area, built as paste data so that
// the section pastes it like clipboard data. Each styled track of the area the style feeds
// gets one plain cell, split where the track's own cells begin at bar starts.
class CRynPasteStyleData : public CRynPasteData {
public:
    void Build(const CRynSection& section, const RynCellRange& range, const CRynStyle& style,
               const RynPasteStyleValues& values, bool merge);

    // The Paste Style command after its dialog: builds the data and pastes it into the section
    // as one edit the user can undo ("Paste Style"). Answers the pasted area, or none when the
    // style feeds no track of the area.
    static RynCellRange PasteStyle(CRynSection& section, CRynUndoManager& undo, uint16_t zoneId,
                                   const RynCellRange& area, const CRynStyle& style,
                                   const RynPasteStyleValues& values, bool merge);

    static constexpr uint16_t kUndoCode = 145;
};
