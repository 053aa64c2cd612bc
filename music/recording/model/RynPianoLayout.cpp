/*
 * Works out where the keys of an on-screen piano lie and which key a point hits. Layout must run
 * first, as it sets the range, sizes and margin the other calculations read. Until then GetKeyX
 * answers KEP_NONE, which the rectangle methods turn into a default rectangle. Those methods build
 * on the slot from GetKeyX, and HitTest reverses the same formula. The scroll offset is passed
 * with each call and not kept.
 */
#include "music/recording/model/RynPianoLayout.h"

#include "common/VrxTrace.h"
#include "platform/core/MulDiv.h"
#include "common/VrxTraceScope.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2199;
}  // namespace

bool CRynPianoLayout::IsBlack(uint8_t key)
{
    CVrxTraceScope trace(kFileId, 1);
    switch (NoteClass(key)) {
    case 2:
    case 4:
    case 7:
    case 9:
    case 11:
        return true;
    default:
        return false;
    }
}

int32_t CRynPianoLayout::Layout(uint8_t lowest, uint8_t highest, int32_t keyWidth, int32_t clientWidth,
                                int32_t clientHeight)
{
    CVrxTraceScope trace(kFileId, 2);
    lowest_ = lowest;
    highest_ = highest;
    keyWidth_ = keyWidth;
    clientWidth_ = clientWidth;
    clientHeight_ = clientHeight;
    leftMargin_ = keyWidth;
    // The 3 is one to count both end keys plus two empty slots. Keys 48 to 72 at width 10 take 270
    // pixels; in a client of 400 the margin becomes 10 + 65 = 75 and the total 400.
    totalWidth_ = keyWidth * (int32_t(highest) - int32_t(lowest) + 3);
    if (totalWidth_ < clientWidth) {
        leftMargin_ += (clientWidth - totalWidth_) / 2;
        totalWidth_ = clientWidth;
    }
    return totalWidth_;
}

int32_t CRynPianoLayout::MiddleScroll() const
{
    CVrxTraceScope trace(kFileId, 3);
    // Without the lower bound of 0, a key row narrower than the client would give a negative
    // offset.
    return std::max(0, totalWidth_ - clientWidth_) / 2;
}

int32_t CRynPianoLayout::GetKeyX(uint8_t key, int32_t scrollX) const
{
    CVrxTraceScope trace(kFileId, 4);
    if (!IsSetUp())
        return KEP_NONE;
    // Only the keys of the range have a slot.
    if (key < lowest_ || key > highest_) {
        AssertFail(637);
        return KEP_NONE;
    }
    return leftMargin_ + (int32_t(key) - lowest_) * keyWidth_ - scrollX;
}

KepRect CRynPianoLayout::GetKeyRect(uint8_t key, int32_t scrollX) const
{
    CVrxTraceScope trace(kFileId, 5);
    const int32_t x = GetKeyX(key, scrollX);
    if (x == KEP_NONE)
        return {};
    const int32_t w = keyWidth_;
    if (IsBlack(key))
        return {x, 2, x + w, clientHeight_ * 70 / 100};
    KepRect rect{x, 2, x + w, clientHeight_};
    // C and F widen to the right, E and B to the left, and the other white keys both ways. The
    // left side takes the larger half of an odd width so that neighbours meet: at width 7, D
    // reaches 3 right and E 4 left across the black slot.
    switch (NoteClass(key)) {
    case 1:
    case 6:
        rect.right += w / 2;
        break;
    case 5:
    case 12:
        rect.left -= w - w / 2;
        break;
    default:
        rect.right += w / 2;
        rect.left -= w - w / 2;
        break;
    }
    // One more pixel makes adjacent white keys overlap by a column.
    rect.right += 1;
    return rect;
}

uint8_t CRynPianoLayout::HitTest(int32_t x, int32_t scrollX) const
{
    CVrxTraceScope trace(kFileId, 6);
    if (!IsSetUp() || keyWidth_ < 1)
        return kNoKey;
    const int32_t at = x + scrollX;
    // The left bound must be tested before dividing, as truncation would count a point just left
    // of the margin as the lowest key.
    if (at < leftMargin_ || at >= leftMargin_ + (int32_t(highest_) - lowest_ + 1) * keyWidth_)
        return kNoKey;
    return uint8_t(lowest_ + (at - leftMargin_) / keyWidth_);
}

KepRect CRynPianoLayout::GetMarkRect(uint8_t key, bool raised, int32_t scrollX) const
{
    CVrxTraceScope trace(kFileId, 7);
    const int32_t slot = GetKeyX(key, scrollX);
    if (slot == KEP_NONE)
        return {};
    const int32_t w = keyWidth_;
    const int32_t s = std::clamp(w * 5 / 7, 3, 8);
    const bool black = IsBlack(key);
    const int32_t base = black ? clientHeight_ * 70 / 100 : clientHeight_;
    const int note = NoteClass(key);
    int32_t x = slot;
    // The mark follows the key's visible shape. At width 10 its size is 7: on C and F it moves 4
    // right, on E and B it stays at the slot's edge, and on the others it moves 2.
    if (note == 1 || note == 6)
        x += (3 * w - 2 * s) / 5 + 1;
    else if (note != 5 && note != 12)
        x += (2 * w - 2 * s) / 5 + 1;
    const int32_t bottom = base - s / 2;
    KepRect rect{x, bottom - s, x + s, bottom};
    if (raised) {
        // Raised by one and a half mark sizes, so the raised mark clears the normal one.
        const int32_t up = MulDiv(s, 3, 2);
        rect.top -= up;
        rect.bottom -= up;
        if (!black) {
            const int32_t side = (note == 1 || note == 6) ? -(s / 3) : s / 3;
            rect.left += side;
            rect.right += side;
        }
    }
    return rect;
}

KepRect CRynPianoLayout::GetKeyUpdateRect(uint8_t key, int32_t scrollX, int32_t clientWidth) const
{
    CVrxTraceScope trace(kFileId, 8);
    const int32_t x = GetKeyX(key, scrollX);
    if (x == KEP_NONE)
        return {};
    const int32_t w = keyWidth_;
    // Reaches half a slot to each side whatever the key's colour, then is clipped to the client's
    // width: a slot at 100 of width 10 gives 95 to 115.
    return {std::max(0, x - w / 2), 1, std::min(clientWidth, x + 2 * w - w / 2), clientHeight_};
}
