#pragma once
#include "app/shell/SongTrackPage.h"
#include "framework/windows/KepPropertySheet.h"

#include <memory>
#include <string>

class CRynCreditSettings;
class CRynFormulaSettings;
class CRynSection;
class CRynSongSettings;
class CRynStaffSettings;
class CSongLinkPage;
class CRynSongCreditPage;
class CRynSongSectionPage;
class CRynSongTypePage;
class CRynStaffPage;
struct RynSongTypeChoices;

// The "Song Setup" sheet: working copies of a song's settings, credits, staff settings and
// chord and scale types, and the pages that edit them. In its normal form it edits an open
// song (Tracks, Links, Controls, Credits, Staff) and has the song take the copies on OK and
// Apply (command 0xC500); as the New Song wizard it leads through Type, Tracks and Credits and
// the new song takes the copies when the wizard finishes.
class CSongSheet : public CKepPropertySheet {
public:
    static constexpr int kApplyCommand = 0xC500;

    CSongSheet(bool wizard, QWidget* parent = nullptr);
    ~CSongSheet() override;

    // Copies every object into the working copies and attaches the pages; the section is the
    // one the song plays first (null for a new song).
    void Attach(const CRynSongSettings& song, const CRynCreditSettings& credits, const CRynStaffSettings& staff,
                const CRynFormulaSettings& chords, const CRynFormulaSettings& scales, const CRynSection* section,
                const std::string& title);

    bool IsWizardForm() const { return wizard_; }
    CRynSongSettings& GetSongSettings() const { return *song_; }
    CRynCreditSettings& GetCreditSettings() const { return *credits_; }
    CRynStaffSettings& GetStaffSettings() const { return *staff_; }
    CRynFormulaSettings& GetFormulas(bool chords) const { return chords ? *chords_ : *scales_; }
    // The wizard's Type page choices; null in the normal form.
    const RynSongTypeChoices* GetChosenType() const;

    CSongTrackPage* GetTrackPage() const { return trackPage_.get(); }
    CSongLinkPage* GetLinkPage() const { return linkPage_.get(); }
    CRynStaffPage* GetStaffPage() const { return staffPage_.get(); }
    CRynSongTypePage* GetTypePage() const { return typePage_.get(); }
    CRynSongSectionPage* GetControlsPage() const { return controlsPage_.get(); }
    CRynSongCreditPage* GetCreditPage() const { return creditPage_.get(); }
    // How often the sheet had the song take its copies.
    int GetApplyCount() const { return applied_; }

    // Runs the sheet; the normal form opens on the Staff page when the staff view is the
    // current one.
    int DoModal();

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    LRESULT OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam) override;
    void OnPageActivated(CKepPropertyPage* page) override;

private:
    void SendApply();
    LRESULT OnPageQuestion(WPARAM code, LPARAM argument);
    void TakeStyleSettings();
    void UpdateWizardCaption(CKepPropertyPage* page);

    bool wizard_;
    std::string caption_;
    std::unique_ptr<CRynSongSettings> song_;
    std::unique_ptr<CRynStaffSettings> staff_;
    std::unique_ptr<CRynCreditSettings> credits_;
    std::unique_ptr<CRynFormulaSettings> chords_;
    std::unique_ptr<CRynFormulaSettings> scales_;
    std::unique_ptr<CRynSongTypePage> typePage_;
    std::unique_ptr<CSongTrackPage> trackPage_;
    std::unique_ptr<CRynSongSectionPage> controlsPage_;
    std::unique_ptr<CRynSongCreditPage> creditPage_;
    std::unique_ptr<CSongLinkPage> linkPage_;
    std::unique_ptr<CRynStaffPage> staffPage_;
    KesSongTypeChoice choice_;
    int applied_ = 0;
};
