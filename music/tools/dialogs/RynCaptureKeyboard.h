#pragma once
#include "framework/controls/KepCtrl.h"

#include <array>
#include <string>

// Notifications to the parent (WM_COMMAND, the code in the high word).
inline constexpr uint16_t RYN_CKN_KEYDOWN = 0x60B;
inline constexpr uint16_t RYN_CKN_KEYUP = 0x60C;

// The on-screen keyboard of the pattern record dialog: it shows the keys held on the MIDI
// input in the pressed colour and plays a key clicked with the mouse (reported on press and
// release); keys may carry the computer keyboard's letters.
class CRynCaptureKeyboard : public CKepCtrl {
public:
    static constexpr int kNoKey = 128;

    explicit CRynCaptureKeyboard(QWidget* parent = nullptr);

    void SetRange(int lowest, int highest);
    int GetLowest() const { return lowest_; }
    int GetHighest() const { return highest_; }
    void SetPressedColor(KepColor color);
    // One letter per key from the lowest up; empty for none.
    void SetKeyLabels(const std::string& labels);
    void SetKeyStates(const std::array<bool, 128>& held);
    bool IsKeyShown(int key) const { return key >= 0 && key < 128 && held_[size_t(key)]; }
    // The key being played with the mouse, kNoKey for none.
    int GetSelectedKey() const { return selected_; }
    // The key under a point of the client area, kNoKey for none.
    int KeyAtPoint(const QPoint& point) const;
    // The rectangle of a key within the client area.
    KepRect KeyRect(int key) const;

protected:
    void OnDraw(KepDC& dc) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    static bool IsBlack(int key);
    int WhiteIndex(int key) const;
    int WhiteCount() const;

    int lowest_ = 36;
    int highest_ = 95;
    KepColor pressed_ = 0x00C0C0;
    std::string labels_;
    std::array<bool, 128> held_ {};
    int selected_ = kNoKey;
};
