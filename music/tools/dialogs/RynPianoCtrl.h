#pragma once
#include "framework/controls/KepScrollCtrl.h"
#include "framework/foundation/KepMidiMap.h"
#include "music/recording/model/RynPianoLayout.h"

#include <QRect>

#include <string>

// An on-screen piano over a range of MIDI keys: keys held on the input or by the owner,
// the keys in use for the task, marks on single keys, a dot on middle C and, for the
// computer keyboard, the computer key of each piano key. Played with the mouse, it posts
// key-pressed and key-released notifications to its owner, which reads the key.
class CRynPianoCtrl : public CKepScrollCtrl {
public:
    static constexpr uint16_t kKeyPressed = 0x60B;
    static constexpr uint16_t kKeyReleased = 0x60C;
    static constexpr uint16_t kRightClick = 0x60D;

    explicit CRynPianoCtrl(QWidget* parent = nullptr);

    // Takes the place of a form's placeholder item with the item's id.
    bool CreateOverItem(QWidget* dialog, int itemId);
    // False (nothing changed) for an invalid range or a key width below 1. The labels are
    // one character per key from the lowest upward; empty for none.
    bool Setup(uint8_t lowest, uint8_t highest, int32_t keyWidth, KepColor pressed, KepColor background,
               const CKepMidiMap& enabled, bool readOnly, const std::string& labels);
    void SetKeyStates(const CKepMidiMap& states);
    void SetKeyMarks(const CKepMidiMap& marks);
    uint8_t GetSelectedKey() const { return selected_; }
    // The key of the last key-pressed notice, kept after the key is let go: a quick click is
    // released before its notice arrives, and the owner still learns which key sounded.
    uint8_t GetPressedKey() const { return lastPressedKey_; }
    KepColor GetPressedColour() const { return pressed_; }
    bool IsKeyDown(uint8_t key) const;
    bool IsKeyEnabled(uint8_t key) const;
    const CRynPianoLayout& GetLayout() const { return layout_; }
    const CKepMidiMap& GetKeyMarks() const { return marks_; }
    // Where the mouse cursor is kept while a key is played with the mouse, in client
    // coordinates: the client's height, and across the keys as far as the client shows them.
    QRect GetPlayArea() const;

protected:
    // Puts the mouse cursor at a point of the screen (the play area's hold on it).
    virtual void MoveCursorTo(const QPoint& global);
    void PaintContent(KepDC& dc, const KepRect& rect, int32_t offsetX, int32_t offsetY) override;
    void OnSize() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void RecalcLayout();
    void InvalidateKey(uint8_t key);
    void UpdateCursor(uint8_t keyUnderMouse);
    void DrawMark(KepDC& dc, const KepRect& rect, int kind) const;
    void DrawLabel(KepDC& dc, uint8_t key, char label, int32_t scrollX) const;

    CRynPianoLayout layout_;
    KepColor pressed_;
    KepColor background_;
    bool readOnly_ = false;
    std::string labels_;
    bool playing_ = false;
    uint8_t selected_ = CRynPianoLayout::kNoKey;
    uint8_t lastPressedKey_ = CRynPianoLayout::kNoKey;
    bool sounding_ = false;
    CKepMidiMap states_;
    CKepMidiMap enabled_;
    CKepMidiMap marks_;
};
