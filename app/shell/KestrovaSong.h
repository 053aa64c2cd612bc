#pragma once
#include "music/document/RynSong.h"

class CKepPropertySheet;
class CSongSheet;

// The program's song document: a song with the product's song and staff settings.
class CKestrovaSong : public CRynSong {
public:
    explicit CKestrovaSong(bool interactive);

    // Songs, styles and all files; songs and styles each open in their own folder of the
    // user's (folder items 201 and 202, with the last folder used for each).
    std::vector<KepFileFilter> GetFileFilter(int& folderId, std::string& typeName, bool open) const override;

    // File New: an empty song when plain, else the New Song wizard first; Cancel keeps the
    // song that is open.
    void NewSong(bool plain);
    // Song Setup: the song sheet on copies of the song's settings, run until it closes.
    void OnSongSetup() override;
    // The sheet's OK or Apply (command 0xC500): the song takes the sheet's copies, as one step
    // of the transaction the caller has open.
    void OnSongSheetApply();
    // An unprotected song offers to make a protected copy with Package Song.
    bool ShowProtection() override;
    // The sheet while it is open, else null.
    CKepPropertySheet* GetSongSheet() const { return m_sheet; }

protected:
    // The program keeps songs of one section: a file describing two or more is refused.
    bool AcceptsSectionCount(int count) const override;

private:
    void TakeSetupCopies(const CSongSheet& sheet);
    void TakeWizardCopies(const CSongSheet& sheet);

    // Any sheet that runs over the song's objects; only the song sheet may apply to it.
    CKepPropertySheet* m_sheet = nullptr;
};
