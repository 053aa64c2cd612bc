#pragma once
#include "framework/controls/KepCtrl.h"

#include <cstdint>
#include <deque>
#include <vector>

// Notifications to the parent (WM_COMMAND, the code in the high word).
inline constexpr uint16_t RYN_FSN_KILLFOCUS = 0x5B0;
inline constexpr uint16_t RYN_FSN_ENTER = 0x5B2;
inline constexpr uint16_t RYN_FSN_ESCAPE = 0x5B3;
inline constexpr uint16_t RYN_FSN_TAB = 0x5B4;
inline constexpr uint16_t RYN_FSN_UP = 0x5B6;
inline constexpr uint16_t RYN_FSN_DOWN = 0x5B7;
inline constexpr uint16_t RYN_FSN_CHANGED = 0x5B8;

// A one-line editor of a guitar chord shape: a character cell per string, lowest string
// first, holding a fret (0 open; 10-19 shown as the last digit over a bar), "x" for a muted
// string or "?" for an undecided one. Digits enter a fret and move on (Shift adds ten), X
// mutes, Backspace and Delete clear, the arrows, Home and End move the caret.
class CRynFretShapeCtrl : public CKepCtrl {
public:
    static constexpr uint8_t kUndecided = 126;
    static constexpr uint8_t kMuted = 127;

    explicit CRynFretShapeCtrl(QWidget* parent = nullptr);

    // The control's font at that height (the large interface font's when 0), and the size
    // it wants with it.
    QSize MeasureFont(bool bold, int height);
    // arrowsAndChars: Tab, Enter and Escape stay with the dialog; undecided: "?" is allowed and
    // a cleared entry becomes undecided rather than muted.
    void SetModes(bool arrowsAndChars, bool undecided);
    void SetStrings(int highestFret, int firstStringFloor, int count);
    void SetColors(KepColor text, KepColor background);
    KepColor GetTextColor() const { return text_; }
    KepColor GetBackgroundColor() const { return background_; }
    uint8_t GetStringFret(int string) const;
    void SetStringFret(int string, uint8_t fret);
    int GetStringCount() const { return int(entries_.size()); }
    // The string of the change notification being handled: every change is told with its own
    // string, even when further keys arrived before the owner read the first.
    int GetCurrentString() const;
    int GetCaret() const { return caret_; }
    bool IsAllUndecided() const;
    bool HasFret() const;

protected:
    void OnDraw(KepDC& dc) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    LRESULT WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;

private:
    void Changed(int string);
    int Margin() const;
    int CellLeft(int string) const { return string * cellWidth_ + margin_; }

    std::vector<uint8_t> entries_;
    int highestFret_ = 14;
    int firstStringFloor_ = 0;
    uint8_t emptyValue_ = kMuted;
    bool undecidedMode_ = false;
    bool arrowsAndChars_ = false;
    KepColor text_;
    KepColor background_;
    int caret_ = -1; // none while the control has no focus
    int lastChanged_ = 0;
    std::deque<int> untold_; // changed strings whose notification is still on its way, oldest first
    int cellWidth_ = 1;
    int charHeight_ = 1;
    int margin_ = 0;
    KepLogFont font_;
};
