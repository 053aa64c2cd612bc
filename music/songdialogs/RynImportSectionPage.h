#pragma once
#include "framework/windows/KepPropertyPage.h"
#include "music/songdialogs/RynTrackKeys.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CRynSection;
class CRynSectionRefex;
class CRynSongSettings;
class CRynUndoManager;
struct CRynImportRequest;

// Import Midi, step 2: the file's tracks as the importer reads them, and for each the song
// track it goes to; the file's comments and copyright.
class CRynImportSectionPage : public CKepPropertyPage {
public:
    static constexpr int kDialogId = 8480;
    static constexpr int kRows = 12210;
    static constexpr int kInfo = 12211;
    static constexpr int kComments = 12212;
    static constexpr int kCopyright = 12213;
    static constexpr int kAutoselect = 11512;

    CRynImportSectionPage();
    ~CRynImportSectionPage() override;
    // Source items and destinations, one pair per row that goes somewhere; the page's revision.
    int GetRequest(CRynImportRequest& request) const;
    std::string GetCreditText(int index) const;
    int GetRowCount() const { return int(m_rows.size()); }
    // The destination track key of a row (0 for none), and a new one.
    uint32_t GetDestination(int row) const { return m_rows[size_t(row)].destination; }
    void SetDestination(int row, uint32_t key);
    // Every row's destination chosen afresh: drums and lyrics by kind, the most polyphonic
    // melody to the Rhythm track when there are more melodies than Melody tracks, the other
    // melodies by pitch.
    void Autoselect();

    bool OnSetActive() override;
    bool OnKillActive() override;
    LRESULT OnWizardNext() override;

protected:
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;

private:
    struct Row {
        uint16_t source = 0;
        uint32_t destination = 0;
    };
    void Rebuild();
    void ShowRows();
    // Asks the sheet for the chord page while some track goes to a Rhythm track.
    void UpdateChordPage();

    std::unique_ptr<CRynSectionRefex> m_refex;
    std::unique_ptr<CRynUndoManager> m_undo;
    std::unique_ptr<CRynSection> m_section;
    std::unique_ptr<CRynSongSettings> m_layout;
    std::vector<RynLayoutTrack> m_layoutTracks;
    std::vector<Row> m_rows;
    std::string m_comments;
    std::string m_copyright;
    std::string m_error;
    int m_sourceRevision = 0;
    int m_revision = 1;
};
