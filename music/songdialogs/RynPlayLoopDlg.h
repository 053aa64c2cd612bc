#pragma once
#include "framework/windows/KepDialog.h"
#include "music/songedits/BarSpanChooser.h"

#include <cstdint>
#include <string>

class CRynRangeCtrl;

// Play Special: which tracks play, which bars, how often the span loops and by how many
// semitones the performance is transposed. The song view plays what it chose.
class CRynPlayLoopDlg : public CKepDialog {
public:
    static constexpr int kDialogId = 8485;
    static constexpr int kAllTracks = 11665;
    static constexpr int kTrackSolo = 11666;
    static constexpr int kSpan = 11706;
    static constexpr int kLoop = 11949;
    static constexpr int kTranspose = 11950;

    explicit CRynPlayLoopDlg(QWidget* parent = nullptr);
    ~CRynPlayLoopDlg() override;
    void Setup(const RynBarSpanSetup& span, const std::string& trackName, bool soloAllowed, bool allTracks,
        int32_t loopChoice, int32_t transpose);
    bool GetAllTracks() const { return m_allTracks; }
    int32_t GetSpanBar(bool first) const { return first ? m_first : m_last; }
    int32_t GetLoopChoice() const { return m_loop; }
    int32_t GetTranspose() const { return m_transpose; }
    CRynRangeCtrl* GetRangeCtrl() const { return m_range; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    void OnOK() override;

private:
    CRynRangeCtrl* m_range;
    std::string m_trackName;
    bool m_soloAllowed = false;
    bool m_allTracks = true;
    int32_t m_first = INT32_MIN;
    int32_t m_last = INT32_MIN;
    int32_t m_loop = 0;
    int32_t m_transpose = 0;
};
