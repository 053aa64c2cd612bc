#pragma once
#include "framework/windows/KepDialog.h"
#include "platform/core/KepRect.h"

#include <array>
#include <vector>

class CKepButton;

// Greets the user when the program starts without a file: four ways to begin, each a large
// button with a title and a description, and a "Show at Startup" switch. It only answers
// the command of the chosen way; the application runs it.
class CRynWelcomeDlg : public CKepDialog {
public:
    static constexpr int kRowCount = 4;

    // hideNewAndImport leaves out the first and the last way.
    explicit CRynWelcomeDlg(bool hideNewAndImport, QWidget* parent = nullptr);

    int GetCommand() const { return command_; }
    bool GetShowAtStartup() const { return showAtStartup_; }
    bool IsRowShown(int row) const { return shown_[static_cast<size_t>(row)]; }
    // Chooses the shown row of that button; others are cleared.
    void ChooseRow(int buttonId);
    // The height the hidden rows took away.
    int GetShift() const { return shift_; }
    // The frame drawn around a chosen row, in client coordinates.
    KepRect ChosenFrame(int row) const;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // The ways to begin are one group of radio buttons: the arrow keys move through the shown
    // rows and choose them, and Enter on a way is the dialog's OK.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Compact();
    void UpdateTitleFonts();
    // The shown row step rows away from the row of that button, wrapping round.
    int StepRow(int buttonId, int step) const;

    std::vector<CKepButton*> buttons_;  // the rows' buttons, owned by the dialog as its children
    std::array<bool, kRowCount> shown_{};
    int command_ = 0;
    bool showAtStartup_ = true;
    int shift_ = 0;
};
