/*
 * Holds the scope of an adjustment as a track choice and two bar bounds, which the sheet reads
 * after each scope notice. The bounds mean something only once the window has been created.
 */
#pragma once
#include "music/songdialogs/RynAdjustPage.h"
#include "music/songedits/BarSpanChooser.h"

#include <string>

class CRynRangeCtrl;

// The adjust sheet's Selection page: every track the operation touches or the current track
// alone, and the span of bars.
class CRynAdjustSelectPage : public CKepPropertyPage {
public:
    static constexpr int kDialogId = 8502;
    static constexpr int kAllTracks = 11665;
    static constexpr int kTrackOnly = 11666;
    static constexpr int kSpan = 11706;

    CRynAdjustSelectPage();
    ~CRynAdjustSelectPage() override;
    void Init(const RynBarSpanSetup& span, const std::string& trackName, bool takesOperation, bool allPreselected);
    bool IsAllTracks() const { return m_allTracks; }
    int32_t GetBar(bool first) const { return first ? m_first : m_last; }
    CRynRangeCtrl* GetRangeCtrl() const { return m_range; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    bool OnKillActive() override;
    bool OnApply() override;

private:
    void TakeTypedSpan();

    // Created in the constructor so that Init can set its range before there is a window. The
    // destructor deletes it only while it has no parent.
    CRynRangeCtrl* m_range;
    std::string m_trackName;
    bool m_takes = false;
    bool m_allTracks = false;
    // INT32_MIN until OnInitDialog reads the bound from the range control.
    int32_t m_first = INT32_MIN;
    int32_t m_last = INT32_MIN;
};
