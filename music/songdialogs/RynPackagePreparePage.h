#pragma once
#include "framework/windows/KepPropertyPage.h"

#include <cstdint>
#include <string>

// Package Song, step 1: the packaged copy's title and content changes, and whether to apply
// protection or link it to a publisher (each brings its own step).
class CRynPackagePreparePage : public CKepPropertyPage {
public:
    static constexpr int kDialogId = 8520;
    static constexpr int kTitle = 12300;
    static constexpr int kPath = 12301;
    static constexpr int kDetachStyles = 12302;
    static constexpr int kJoinSegments = 12303;
    static constexpr int kFixNoteNames = 12304;
    static constexpr int kOptimizeVelocities = 12305;
    static constexpr int kApplyProtection = 12306;
    static constexpr int kLinkPublisher = 12307;
    static constexpr int kAskOptionalPages = 1080;

    CRynPackagePreparePage();
    void Setup(const std::string& title, const std::string& path, bool isStyle, uint32_t protectionFlags,
               uint32_t publisher, uint32_t member);
    void Collect();

    std::string title;
    bool detachStyles = false;
    bool joinSegments = false;
    bool fixNoteNames = false;
    bool optimizeVelocities = false;
    bool applyProtection = false;
    bool linkPublisher = false;

    bool OnKillActive() override;
    bool OnWizardFinish() override;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;

private:
    std::string m_path;
    bool m_isStyle = false;
    uint32_t m_protectionFlags = 0;
    uint32_t m_publisher = 0;
    uint32_t m_member = 0;
};
