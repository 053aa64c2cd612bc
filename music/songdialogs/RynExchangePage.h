#pragma once
#include "framework/windows/KepPropertyPage.h"

#include <cstdint>
#include <string>
#include <vector>

class CKepPropGridCtrl;
class CRynSongSettings;
struct CRynImportRequest;
struct KepDrawItemStruct;

// Exchange Tracks, step 1 "Select Destinations": for every track of the song the track that
// receives its content and, for a track whose content leaves while nothing moves in, what
// becomes of what it held (kept, cleared or removed).
class CRynExchangePage : public CKepPropertyPage {
public:
    static constexpr int kDialogId = 8517;
    static constexpr int kRows = 11672;
    static constexpr int kOriginals = 11673;
    static constexpr int kDestinationLabel = 11646;
    static constexpr int kOriginalLabel = 11649;
    static constexpr int kPreserve = 1;
    static constexpr int kClear = 2;
    static constexpr int kRemove = 3;

    CRynExchangePage();
    ~CRynExchangePage() override;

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
    // The source grid (names and destinations) and the original-content grid beside it.
    CKepPropGridCtrl* GetSourceGrid() const { return m_sources; }
    CKepPropGridCtrl* GetOriginalGrid() const { return m_originals; }

    LRESULT OnWizardNext() override;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    LRESULT WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;

private:
    struct Row {
        uint32_t key = 0;
        std::string name;
        uint32_t destination = 0;
        int original = 0;
        bool originalEnabled = false;
        std::vector<uint32_t> choices;
        std::vector<std::string> choiceNames;
        std::vector<int32_t> values;  // the choices as the grid's list holds them
    };
    void BuildRows();
    void UpdateOriginalContent();
    void UpdateChordPage();
    void ShowRows();
    void ShowOriginals();
    void DrawDestination(const KepDrawItemStruct& item) const;

    const CRynSongSettings* m_settings = nullptr;
    std::vector<Row> m_rows;
    int m_changes = 0;
    bool m_showing = false;
    CKepPropGridCtrl* m_sources = nullptr;
    CKepPropGridCtrl* m_originals = nullptr;
    std::vector<int32_t> m_originalValues {kPreserve, kClear, kRemove};
    std::vector<std::string> m_originalTexts;
};
