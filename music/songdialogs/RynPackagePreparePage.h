/*
 * Declares the wizard page that gathers the packaging choices. Setup supplies the song's state
 * before the page opens, the protected handlers turn it into working values, and the sheet picks
 * those up through the getters.
 */
#pragma once
#include "framework/windows/KepPropertyPage.h"

#include <cstdint>
#include <string>

// Package Song, step 1: the packaged copy's title, four content clean-ups, and whether
// protection and a publisher link are applied (each brings its own step).
class CRynPackagePreparePage : public CKepPropertyPage {
public:
    static constexpr int kDialogId = 8520;
    enum : int {
        kTitle = 11555, kDetachStyles = 11742, kJoinSegments = 11743, kFixNoteNames = 11748,
        kOptimizeVelocities = 11750, kApplyProtection = 11744, kLinkPublisher = 11746,
    };
    // Message to the sheet; its LPARAM says which of the two optional steps are wanted.
    static constexpr int kAskOptionalPages = 1080;
    // Limit for typing in the title field and for a default taken from the document title.
    static constexpr int kTitleLimit = 64;

    CRynPackagePreparePage();
    // Call this before the page is created. Nonzero protection flags mean that the song is already
    // protected, and a zero id means that there is none.
    void Setup(const std::string& documentTitle, const std::string& songTitle, bool styleDetachUnavailable,
               uint32_t protectionFlags, uint32_t publisher, uint32_t member);

    // The results the sheet reads after Finish.
    const std::string& GetTitle() const { return m_title; }
    bool GetDetachStyles() const { return m_detachStyles; }
    bool GetJoinSegments() const { return m_joinSegments; }
    bool GetFixNoteNames() const { return m_fixNoteNames; }
    bool GetOptimizeVelocities() const { return m_optimizeVelocities; }
    bool GetApplyProtection() const { return m_applyProtection; }
    bool GetLinkPublisher() const { return m_linkPublisher; }

    LRESULT OnWizardNext() override;
    bool OnWizardFinish() override;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::string DefaultTitle() const;
    void TakeTitle();
    void ReportToSheet();

    std::string m_documentTitle;
    std::string m_songTitle;
    bool m_styleUnavailable = false;
    uint32_t m_flags = 0;
    uint32_t m_publisher = 0;
    uint32_t m_member = 0;
    std::string m_title;
    // Working values; OnInitDialog sets them anew, so these defaults matter only for a page that
    // was not opened.
    bool m_detachStyles = false;
    bool m_joinSegments = false;
    bool m_fixNoteNames = false;
    bool m_optimizeVelocities = false;
    bool m_applyProtection = true;
    bool m_linkPublisher = false;
};
