#pragma once
#include "framework/foundation/KepEventKernel.h"
#include "framework/settings/KepSettings.h"

#include <array>
#include <cstdint>
#include <map>

// How the segment editor last showed a track: zooms, grid, snap, a further switch, the
// properties panel and a layout size.
struct RynSegmentView {
    int32_t horizontalZoom = 100;
    int32_t verticalZoom = 100;
    int32_t grid = 2;
    int32_t snap = 1;
    int32_t flag2 = 0;
    int32_t properties = 0;
    int32_t size = 170;

    bool operator==(const RynSegmentView&) const = default;
};

// Per track id (kind in the high byte): the segment editor's view and the tool defaults
// of new events (group 205).
class CRynSegmentSettings : public CKepSettings {
    KEP_SETTINGS_CLASS(CRynSegmentSettings)
public:
    void ResetDefaults() override { Clear(); }
    void WriteToMap(KepStringMap& map) const override;
    bool ReadFromMap(const KepStringMap& map) override;
    void CopyFrom(const CKepSettings& other, bool copyVariant) override;

    // The stored view, else the built-in default view.
    const RynSegmentView& GetView(uint16_t trackId) const;
    void SetView(uint16_t trackId, const RynSegmentView* view);
    // The stored tool defaults, else the built-in ones of the track's kind, else null.
    const CKepEventKernel* GetToolDefaults(uint16_t trackId) const;
    void SetToolDefaults(uint16_t trackId, const CKepEventKernel* kernel);
    void Clear();
    const std::map<uint16_t, RynSegmentView>& Views() const { return m_views; }
    const std::map<uint16_t, CKepEventKernel>& ToolDefaults() const { return m_toolDefaults; }

private:
    std::map<uint16_t, RynSegmentView> m_views;
    std::map<uint16_t, CKepEventKernel> m_toolDefaults;
};

int GridCommandId(int index);
int GridIndexOfCommand(int command);
int GridDivisions(int index);
const RynSegmentView& DefaultSegmentView();
// The built-in tool defaults of a track kind, or null.
const CKepEventKernel* BuiltInToolDefaults(int trackKind);
// The product publishes its built-in view and tool defaults once; later calls change nothing.
void PublishSegmentDefaults(const RynSegmentView& view, const std::array<const CKepEventKernel*, 8>& toolDefaults);
bool SegmentDefaultsPublished();
