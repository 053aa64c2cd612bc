#pragma once
#include "framework/windows/KepPropertyPage.h"

#include <cstdint>
#include <string>

// Package Song: the aspects the packaged copy protects, and whether and with which password
// its author may remove the protection. A song already protected is shown, not edited.
class CRynPackageProtectPage : public CKepPropertyPage {
public:
    static constexpr int kDialogId = 8511;
    enum : int {
        kLockCredits = 11747, kLockStructure = 11749, kPreventEditing = 11751, kPreventResave = 11756,
        kPreventRepackage = 11758, kPreventCopy = 11752, kPreventPrinting = 11754, kPreventExport = 11755,
        kPermit = 11757, kPasswordLabel = 11660, kPassword = 11745,
    };
    static constexpr uint32_t kPermitBit = 0x10000;
    static constexpr uint32_t kNewPackageFlags = 0x2001;
    static constexpr int kPasswordLimit = 12;

    CRynPackageProtectPage();
    void Setup(bool creditsComplete, uint32_t currentFlags);
    uint32_t GetFlags() const { return m_flags; }
    const std::string& GetPassword() const { return m_password; }
    bool IsReadOnly() const { return m_current != 0; }

    LRESULT OnWizardNext() override;
    bool OnWizardFinish() override;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;

private:
    void Refresh();
    bool Validate();

    bool m_creditsComplete = false;
    uint32_t m_current = 0;
    uint32_t m_flags = kNewPackageFlags;
    std::string m_password;
    bool m_refreshing = false;
};
