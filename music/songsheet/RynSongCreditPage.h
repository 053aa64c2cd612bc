#pragma once
#include "framework/windows/KepPropertyPage.h"

#include <string>

class CKepPropGridCtrl;
class CRynCreditSettings;
class CVrxEditCtrl;
class QPlainTextEdit;

// The "Credits" page of the song sheet: the song's title (or its file name in its place), the
// numbered credits in a grid, the comments and whether they pop up when the song is opened.
// Every change goes straight into the sheet's working credits.
class CRynSongCreditPage : public CKepPropertyPage {
public:
    static constexpr int kDialogId = 8498;
    static constexpr int kTitle = 11555;
    static constexpr int kUseFilename = 11618;
    static constexpr int kGrid = 11411;
    static constexpr int kComments = 11619;
    static constexpr int kPopup = 11639;
    static constexpr int kTitleLimit = 64;
    static constexpr int kCreditLimit = 40;

    CRynSongCreditPage();
    ~CRynSongCreditPage() override;

    // Before the page is shown: the working credits, the song's file name and whether the
    // song's credits are locked.
    void SetCredits(CRynCreditSettings* credits, const std::string& fileName, bool isProtected);
    CKepPropGridCtrl* GetGrid() const { return m_grid; }

protected:
    bool OnInitDialog() override;
    bool OnKillActive() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    LRESULT OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LoadValues();
    void BuildRows();
    void OnUseFilename();
    void OnGridLeave(uint16_t code);
    void TakeTitle();
    void TakeComments();

    CRynCreditSettings* m_credits = nullptr;
    std::string m_fileName;
    bool m_protected = false;
    CVrxEditCtrl* m_title = nullptr;
    QPlainTextEdit* m_comments = nullptr;
    CKepPropGridCtrl* m_grid = nullptr;
    // The text last given to the grid; valid until the next request.
    std::string m_formatted;
};
