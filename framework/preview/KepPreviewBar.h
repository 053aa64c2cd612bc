#pragma once
#include "framework/frame/KepDialogBar.h"

#include <functional>
#include <vector>

class CKepButton;

// The button bar above the print preview: nine framework buttons, text only, in the colour
// scheme of the program's bars; always raised, whatever border style the bars take. A click
// or the button's Alt key goes to the command handler with the button's id.
class CKepPreviewBar : public CKepDialogBar {
public:
    static constexpr int kBarId = 0xE802;

    explicit CKepPreviewBar(QWidget* parent = nullptr);

    void SetCommandHandler(std::function<void(int)> handler) { command_ = std::move(handler); }
    CKepButton* GetButton(int id) const;
    const std::vector<CKepButton*>& Buttons() const { return buttons_; }
    // Alt and a letter: the one enabled button with that underlined letter runs its command;
    // where several share it, the focus moves on to the next of them instead. False when none
    // has it.
    bool PressMnemonic(QChar letter);

protected:
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    void OnSize() override;

private:
    void LayoutButtons();

    std::vector<CKepButton*> buttons_;
    std::function<void(int)> command_;
};
