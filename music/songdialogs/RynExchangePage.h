#pragma once
#include "framework/windows/KepPropertyPage.h"

#include <cstdint>
#include <string>
#include <vector>

class CRynSongSettings;
class QComboBox;
struct CRynImportRequest;

// Exchange Tracks, step 1 "Select Destinations": for every track of the song the track that
// receives its content and, for a track whose content leaves while nothing moves in, what
// becomes of what it held (kept, cleared or removed).
class CRynExchangePage : public CKepPropertyPage {
public:
    static constexpr int kDialogId = 8517;
    static constexpr int kRows = 11672;
    static constexpr int kPreserve = 1;
    static constexpr int kClear = 2;
    static constexpr int kRemove = 3;

    CRynExchangePage();

    void SetSongSettings(const CRynSongSettings* settings) { m_settings = settings; }
    // The pairs (source key, destination key) of the exchange; answers the change counter.
    int GetSetup(CRynImportRequest& setup) const;
    int GetRowCount() const { return int(m_rows.size()); }
    uint32_t GetRowKey(int row) const { return m_rows[size_t(row)].key; }
    // What a user does on a row: choose its destination, or what its original content becomes
    // (0 for none). False when the row does not offer the value.
    bool SetDestination(int row, uint32_t key);
    bool SetOriginal(int row, int value);
    int GetOriginal(int row) const { return m_rows[size_t(row)].original; }
    bool IsOriginalEnabled(int row) const { return m_rows[size_t(row)].originalEnabled; }

    LRESULT OnWizardNext() override;

protected:
    bool OnInitDialog() override;

private:
    struct Row {
        uint32_t key = 0;
        std::string name;
        uint32_t destination = 0;
        int original = 0;
        bool originalEnabled = false;
        std::vector<uint32_t> choices;
        std::vector<std::string> choiceNames;
    };
    void BuildRows();
    void UpdateOriginalContent();
    void UpdateChordPage();
    void ShowRows();
    void ShowOriginals();

    const CRynSongSettings* m_settings = nullptr;
    std::vector<Row> m_rows;
    int m_changes = 0;
    bool m_showing = false;
};
