#pragma once
#include "framework/windows/KepPropertyPage.h"

#include <cstdint>

// Package Song: the publisher the packaged copy is linked to.
class CRynPackagePublishPage : public CKepPropertyPage {
public:
    static constexpr int kDialogId = 8530;
    static constexpr int kPublisher = 12330;

    CRynPackagePublishPage();
    void Setup(uint32_t publisher, uint32_t member);
    void Collect();
    uint32_t GetPublisher() const { return m_publisher; }

    bool OnKillActive() override;
    bool OnWizardFinish() override;

protected:
    bool OnInitDialog() override;

private:
    uint32_t m_publisher = 0;
    uint32_t m_member = 0;
};
