#pragma once
#include "framework/frame/KepButtonBar.h"

#include <string>

// The Tutorials zone's button bar: prior and next topic, collapse and expand all, search,
// cancel sound and the bookmark, and with the preview flag the print preview button.
class CKepTopicBar : public CKepButtonBar {
public:
    explicit CKepTopicBar(bool preview, QWidget* parent = nullptr);

    bool HasPreview() const { return preview_; }
    // The print preview button's text; only with the preview flag.
    void SetPreviewText(const std::string& text);
    // Shows the buttons' enabled and checked states as the main window's command route gives them.
    void OnUpdateControls();

protected:
    // The view sends its children the idle update; the bar answers it like the other bars.
    LRESULT WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;

private:
    bool preview_;
};
