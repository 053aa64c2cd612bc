#pragma once
#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

class QFrame;
class QTabBar;

// One zone of the view as its tab shows it: its key, its display name and the command
// that switches to it.
struct KepZoneEntry {
    uint16_t key = 0;
    std::string name;
    int command = 0;
};

// The main window's only pane: a tab strip with one tab per zone above the frame of the
// current zone. The zones' contents are drawn by the zone windows placed in the frame.
class CKepView : public QWidget {
public:
    explicit CKepView(QWidget* parent = nullptr);

    void SetZones(const std::vector<KepZoneEntry>& zones);
    const std::vector<KepZoneEntry>& GetZones() const { return zones_; }
    // The key of the current zone, 0 when there are none.
    uint16_t GetCurrentZone() const;
    // False when no zone has the key.
    bool SelectZone(uint16_t key);
    // The zone key of a switch command, 0 when none.
    uint16_t ZoneOfCommand(int command) const;
    QFrame* GetZoneFrame() const { return zoneFrame_; }
    QTabBar* GetTabStrip() const { return tabs_; }
    // The status panes' texts of the current zone.
    virtual void GetStatusPanes(std::vector<std::string>& texts, std::vector<uint32_t>& values) const;

private:
    std::vector<KepZoneEntry> zones_;
    QTabBar* tabs_;
    QFrame* zoneFrame_;
};
