#pragma once
#include "framework/controls/KepGeneralPage.h"

class CGeneralSettings;

// The General page of the Workspace Options: the general options in five groups, and the
// buttons that open the note names, default style, folders and playing level dialogs.
class CGeneralPage : public CKepGeneralPage {
public:
    // The sheet's working copy; the page edits it in place.
    explicit CGeneralPage(CGeneralSettings* settings);

    static constexpr int kRowCount = 31;
    // The item of a row (0 for a heading) and its text; an empty text for an unnamed item.
    static uint16_t GetRow(int index, std::string& text);
    void OnButton(int index) override;

protected:
    int GetItemCount() const override { return kRowCount; }
    uint16_t GetItemAt(std::string& name, int index) const override { return GetRow(index, name); }
    bool GetButtonText(std::string& caption, int index) const override;

private:
    void EditNoteNames();
    void EditDefaultStyle();
    void EditLevel();
};

// The sheet notification that resets the chord and scale types to a playing level.
inline constexpr int kKepAskResetTypesToLevel = 1018;
