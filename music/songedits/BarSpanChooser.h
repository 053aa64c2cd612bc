#pragma once
#include "music/tracks/RynMarkerIndex.h"

#include <cstdint>
#include <string>

// What a bar span chooser starts from: the section's bars and markers and an initial span.
struct RynBarSpanSetup {
    int32_t pickups = 0;
    int32_t bars = 0;
    std::string markers; // the text form of the section's marker index
    int32_t first = 0;
    int32_t last = INT32_MIN; // none
};

// The bar span chooser without its window: the entire song, a first and last bar, or one
// marker's span, each resolved from the initial span.
class CRynBarSpanChooser {
public:
    static constexpr int kEntireSong = 1;
    static constexpr int kBars = 2;
    static constexpr int kMarker = 3;

    void SetRange(const RynBarSpanSetup& setup);
    const RynBarSpanSetup& GetSetup() const { return m_setup; }
    const CRynMarkerIndex& GetMarkers() const { return m_markers; }

    // Mode 0 chooses the mode that fits the initial span; the span starts again from it.
    void SetMode(int mode);
    int GetMode() const { return m_mode; }
    int32_t GetBound(bool first) const { return first ? m_first : m_last; }
    // The marker the span shows in marker mode, -1 for none.
    int GetMarker() const { return m_marker; }

    // A bar chosen in the from or to list; the other end follows so that first <= last.
    void SetFirst(int32_t bar);
    void SetLast(int32_t bar);
    void SetMarker(int index);

private:
    int32_t MarkerEnd(int index) const;

    RynBarSpanSetup m_setup;
    CRynMarkerIndex m_markers;
    int m_mode = kEntireSong;
    int32_t m_first = INT32_MIN;
    int32_t m_last = INT32_MIN;
    int m_marker = -1;
};

// The Go To Location dialog's opening choice: 1 bar, 2 marker.
int RynGotoOpeningMode(const CRynMarkerIndex& markers, int32_t location, bool preferBar, bool preferMarker);
