#pragma once
#include "setup/wizard/SetupPage.h"

#include <QFont>

class CVrxLinkCtrl;

// The welcome page: the picture, the product's name and version, and the maker's web link.
class CIntroPage : public CSetupPage {
public:
    CIntroPage() : CSetupPage(24833) {}
    bool OnSetActive() override;
    CVrxLinkCtrl* Link() const { return link_; }

protected:
    bool OnInitDialog() override;
    void paintEvent(QPaintEvent* event) override;

private:
    QFont underlined_;
    CVrxLinkCtrl* link_ = nullptr;
    int textLeft_ = 0;
};
