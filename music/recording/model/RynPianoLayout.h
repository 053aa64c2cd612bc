#pragma once
#include "platform/core/KepRect.h"
#include "platform/core/MulDiv.h"

#include <cstdint>

// The geometry of the on-screen piano: every semitone of the range owns one slot of key
// width pixels in a row with one empty slot on each side; white keys reach half a slot
// under their black neighbours; clicks are found by slot alone.
class CRynPianoLayout {
public:
    static constexpr uint8_t kNoKey = 128;

    // Centres the keys when they are narrower than the client; answers the total width.
    int32_t Layout(uint8_t lowest, uint8_t highest, int32_t keyWidth, int32_t clientWidth, int32_t clientHeight);
    // The scroll offset that shows the middle of the key row.
    int32_t MiddleScroll() const;

    bool IsSetUp() const { return lowest_ != kNoKey && highest_ != kNoKey; }
    uint8_t GetLowest() const { return lowest_; }
    uint8_t GetHighest() const { return highest_; }
    int32_t GetKeyWidth() const { return keyWidth_; }
    int32_t GetLeftMargin() const { return leftMargin_; }
    int32_t GetTotalWidth() const { return totalWidth_; }
    int32_t GetClientHeight() const { return clientHeight_; }

    // Slot x of a key in client coordinates at the scroll offset; KEP_NONE outside the range.
    int32_t GetKeyX(uint8_t key, int32_t scrollX) const;
    KepRect GetKeyRect(uint8_t key, int32_t scrollX) const;
    uint8_t HitTest(int32_t x, int32_t scrollX) const;
    // Where a mark, a label or the middle-C dot goes; raised moves it above the label place.
    KepRect GetMarkRect(uint8_t key, bool raised, int32_t scrollX) const;
    // The area to repaint when one key changes.
    KepRect GetKeyUpdateRect(uint8_t key, int32_t scrollX, int32_t clientWidth) const;

    // 1 (C) to 12 (B).
    static int NoteClass(uint8_t key) { return key % 12 + 1; }
    static bool IsBlack(uint8_t key);

private:
    uint8_t lowest_ = kNoKey;
    uint8_t highest_ = kNoKey;
    int32_t keyWidth_ = 0;
    int32_t leftMargin_ = 0;
    int32_t totalWidth_ = 0;
    int32_t clientWidth_ = 0;
    int32_t clientHeight_ = 0;
};
