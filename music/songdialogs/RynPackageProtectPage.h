#pragma once
#include "framework/windows/KepPropertyPage.h"

#include <cstdint>
#include <string>

// Package Song: the aspects the packaged copy protects, whether its owner may remove the
// protection, and the password for that.
class CRynPackageProtectPage : public CKepPropertyPage {
public:
    static constexpr int kDialogId = 8511;
    static constexpr int kFirstAspect = 12310; // one check box per aspect, in the listed order
    static constexpr int kRemovable = 12320;
    static constexpr int kPassword = 12321;
    static constexpr int kCreditsNote = 12322;

    CRynPackageProtectPage();
    void Setup(bool creditsComplete, uint32_t flags);
    void Collect();
    uint32_t GetFlags() const { return m_flags; }
    const std::string& GetPassword() const { return m_password; }

    bool OnKillActive() override;
    bool OnWizardFinish() override;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;

private:
    void UpdateControls();

    bool m_creditsComplete = false;
    uint32_t m_flags = 0;
    std::string m_password;
};
