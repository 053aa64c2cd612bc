#pragma once
#include "framework/windows/KepDialog.h"

#include <string>

class CRynStyleManager;

// Chooses the default style among the styles of the style library.
class CRynStyleOptionsDlg : public CKepDialog {
public:
    // Without a library the application's is used.
    explicit CRynStyleOptionsDlg(QWidget* parent = nullptr, CRynStyleManager* styles = nullptr);

    void SetStyleName(const std::string& name) { name_ = name; }
    // Empty for none.
    const std::string& GetStyleName() const { return name_; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    CRynStyleManager* styles_;
    std::string name_;
};
