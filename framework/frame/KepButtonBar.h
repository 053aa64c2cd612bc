#pragma once
#include "framework/frame/KepDialogBar.h"

#include <cstdint>
#include <vector>

class CKepButton;
class CKepCmdTarget;
class QIcon;

// One entry of a button bar's table: a command (0 marks a gap between groups), the image
// id of its icon and the button's extra style (4: a two-state button).
struct KepButtonEntry {
    int command = 0;
    uint32_t icon = 0;
    uint32_t style = 0;
};

// A bar of framework buttons made from a table: each shows an icon and sends its command
// to the main window. The buttons stretch to fill the bar's length and keep gaps between
// groups; a button is enabled only while an update handler enables its command.
class CKepButtonBar : public CKepDialogBar {
public:
    explicit CKepButtonBar(QWidget* parent = nullptr);
    ~CKepButtonBar() override;

    // Sizes in dialog units; the button area lies inside the bar. Once, before Create.
    void SetUp(bool centre, const std::vector<KepButtonEntry>& table, int barWidth, int barHeight, const KepRect& buttonArea);
    // Makes the buttons with their tips (the second line of each command's string) and icons.
    bool Create(int barId);
    void SetToolTipText(int command, const std::string& text);
    // Brings the buttons' enabled and checked states up to date through the target.
    void OnUpdateCmdUI(CKepCmdTarget& target);

    KepRect GetDialogRect() const override { return {0, 0, barWidth_, barHeight_}; }
    void GetSeparatorPositions(std::vector<int>& positions) const override;
    void LayoutButtons();
    int GetRowLength(int buttonSize) const;
    CKepButton* GetButton(int command) const;
    int GetButtonSize() const { return buttonSize_; }
    // Asks the icon source for every button's icons again (after the icons' colours or depth
    // changed).
    void RefreshIcons();

    // Where the icons come from: the image id to the normal and the disabled picture; false
    // when there is none. The default reads the program's icon resources.
    using IconSource = bool (*)(uint32_t imageId, QIcon& normal, QIcon& disabled);
    static void SetIconSource(IconSource source) { iconSource_ = source; }

protected:
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    void OnSize() override;

private:
    static IconSource iconSource_;
    bool centre_ = false;
    std::vector<KepButtonEntry> table_;
    int barWidth_ = 0;
    int barHeight_ = 0;
    KepRect area_{};
    int buttonCount_ = 0;
    int gapCount_ = 0;
    int pairCount_ = 0;
    std::vector<CKepButton*> buttons_;  // children, in table order
    int buttonSize_ = 0;
    int groupGap_ = 0;
    int buttonGap_ = 0;
    int extraGaps_ = 0;
};

// The 16-pixel icon of an image id from the program's icon resources, with its disabled look.
bool KepLoadIconResource(uint32_t imageId, QIcon& normal, QIcon& disabled);
