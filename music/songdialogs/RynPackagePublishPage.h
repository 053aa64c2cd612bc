#pragma once
#include "framework/windows/KepPropertyPage.h"

#include <cstdint>
#include <map>
#include <string>

class CRynNetworkSettings;

// Package Song: which member account of the community network is recorded as the package's
// publisher.
class CRynPackagePublishPage : public CKepPropertyPage {
public:
    static constexpr int kDialogId = 8530;
    enum : int { kAccounts = 11804, kLabel = 11865 };

    CRynPackagePublishPage();
    // The accounts are those of the network settings given, else of the program's.
    void Setup(uint32_t publisher, uint32_t member, const CRynNetworkSettings* network = nullptr);
    uint32_t GetChosen() const { return m_chosen; }

    bool OnWizardFinish() override;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;

private:
    const std::map<uint32_t, std::string>* Accounts() const;

    uint32_t m_publisher = 0;
    uint32_t m_member = 0;
    uint32_t m_chosen = 0;
    const CRynNetworkSettings* m_network = nullptr;
};
