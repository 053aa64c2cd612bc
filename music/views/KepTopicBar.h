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

private:
    bool preview_;
};
