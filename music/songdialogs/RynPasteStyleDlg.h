#pragma once
#include "framework/windows/KepDialog.h"
#include "music/document/RynSongDialogs.h"

#include <string>
#include <vector>

class CKepButton;
class CKepDropValueCtrl;
class QComboBox;

// Paste Style: a style and one of its sections, auditioned on the selected tracks, and how it is
// pasted into the selected cells. It changes no song data; the caller pastes what it chose.
class CRynPasteStyleDlg : public CKepDialog {
public:
    enum : int {
        kStyle = 11617,
        kSectionLabel = 11932,
        kSection = 11931,
        kTestStyle = 11385,
        kReplace = 11836,
        kMerge = 11549,
        kRepeat = 11933,
        kExpandScope = 11648,
        kOmitMelody = 11934,
    };

    CRynPasteStyleDlg(const RynPasteStyleRequest& request, QWidget* parent = nullptr);
    ~CRynPasteStyleDlg() override;

    std::string GetStyleName() const { return m_styleName; }
    CKepDropValueCtrl* GetStyleList() const { return m_styles; }
    uint16_t GetFragmentCode() const;
    bool GetMerge() const { return m_merge; }
    bool GetOmitMelody() const { return m_omitMelody; }
    bool GetRepeatToFill() const { return m_repeat; }
    bool GetKeepScope() const { return m_keepScope; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    void OnOK() override;
    void paintEvent(QPaintEvent* event) override;

private:
    QComboBox* Combo(int id) const;
    void OnStyleChanged();
    void FillSections();
    void SaveData();
    void UpdateEnabled();
    void Audition(bool asked);

    RynPasteStyleRequest m_request;
    std::string m_styleName;
    std::vector<std::string> m_sections;
    int m_sectionIndex = -1;
    bool m_keepScope = false;
    bool m_repeat = true;
    bool m_omitMelody = true;
    bool m_merge = false;
    bool m_started = false;
    std::vector<CKepButton*> m_buttons;
    CKepDropValueCtrl* m_styles = nullptr;
};
