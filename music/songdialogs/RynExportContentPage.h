#pragma once
#include "framework/windows/KepPropertyPage.h"

#include <cstdint>
#include <string>

struct RynExportOptions;

// The bar span an export covers, as the section offers it.
struct RynSpanSetup {
    int32_t pickupBars = 0;
    int32_t barCount = 0;
    std::string markers;
    int32_t firstBar = 0;
    int32_t lastBar = 0;
};

// Export Song, step 1: what goes into the export (type, bars, muted tracks, metronome,
// count-off, loops, transposition) and the tracks that result.
class CRynExportContentPage : public CKepPropertyPage {
public:
    static constexpr int kDialogId = 8492;
    static constexpr int kType = 12001;
    static constexpr int kFirstBar = 12002;
    static constexpr int kLastBar = 12003;
    static constexpr int kMuted = 12004;
    static constexpr int kMetronome = 12005;
    static constexpr int kCountOff = 12006;
    static constexpr int kTranspose = 12007;
    static constexpr int kLoops = 12008;
    static constexpr int kTracks = 12010;

    CRynExportContentPage();
    void SetSpan(const RynSpanSetup& span, RynExportOptions* options);
    // The first bar (first set) or last bar of the span, as section bar indexes.
    int32_t GetBound(bool first) const;
    // Reads the controls into the options.
    void Collect();

    bool OnSetActive() override;
    bool OnKillActive() override;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;

private:
    void ShowTracks();

    RynSpanSetup m_span;
    RynExportOptions* m_options = nullptr;
};
