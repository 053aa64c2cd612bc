#pragma once
#include "framework/controls/KepPointerClip.h"
#include "framework/frame/KepCmdTarget.h"
#include "framework/frame/KepViewLayout.h"
#include "platform/gdi/KepGdiTypes.h"
#include "platform/gdi/KepBitmap.h"
#include "platform/ui/KepMessageTarget.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CKepDoc;
class CKepViewZone;
class KepDC;

// One zone of the view as a switch command shows it: its key, its display name and the
// command that switches to it.
struct KepZoneEntry {
    uint16_t key = 0;
    std::string name;
    int command = 0;
};

struct KepViewGroup {
    std::string name;
    KepBitmap normalBitmap;
    KepBitmap selectedBitmap;
    int currentEntry = INT32_MIN;
};

struct KepViewEntry {
    std::string name;
    uint16_t key = 0;
    uint16_t layoutId = 0;
    CKepViewZone* zone = nullptr;  // not owned
};

// The tab labels' fonts and their metrics.
struct KepViewFonts {
    KepLogFont normal;
    KepLogFont bold;
    int averageCharWidth = 0;
    int textHeight = 0;
};

// The main window's only pane. It draws no content of its own: it divides its client area
// into a zone area and up to two tab strips (a strip of group tabs and a strip of the current
// group's entry tabs) and shows the child windows of the current entry's zone in the zone
// area, placed by the layout of the entry's layout id. The user drags the dividers between
// laid-out windows within limits the zone may set. Commands, notifications, status panes,
// focus and divider events go to the current zone.
class CKepView : public QWidget, public CKepCmdTarget, public KepMessageTarget {
public:
    static constexpr int kNone = INT32_MIN;

    explicit CKepView(CKepDoc* document = nullptr, QWidget* parent = nullptr);
    ~CKepView() override;

    CKepDoc* GetDocument() const { return document_; }
    void SetFonts(const KepViewFonts& fonts);
    // 0 hidden, 1 top, 2 bottom.
    void SetEntryTabSide(uint16_t side);
    // 0 hidden, 1 left, 2 right.
    void SetGroupTabSide(uint16_t side);
    uint16_t GetEntryTabSide() const { return entrySide_; }
    uint16_t GetGroupTabSide() const { return groupSide_; }

    bool AddGroup(const std::string& name);
    bool InsertGroup(int index, const std::string& name);
    bool RemoveGroup(int index, bool notify);
    bool AddEntry(int group, const std::string& name, uint16_t key, uint16_t layoutId, CKepViewZone* zone);
    bool InsertEntry(int group, int position, const std::string& name, uint16_t key, uint16_t layoutId,
                     CKepViewZone* zone);
    // The view takes the layout; an equal one leaves the stored one in place, null removes it.
    void SetLayout(uint16_t layoutId, CKepViewLayout* layout);
    const CKepViewLayout* GetLayout(uint16_t layoutId) const;

    int GetGroupCount() const { return static_cast<int>(groups_.size()); }
    const KepViewGroup* GetGroup(int index) const;
    int GetEntryCount(int group) const;
    const KepViewEntry* GetEntry(int group, int index) const;
    bool FindEntry(uint16_t key, int& group, int& index) const;
    CKepViewZone* GetZone(uint16_t key) const;
    const KepViewEntry* GetCurrentEntry() const;
    int GetCurrentGroup() const { return currentGroup_; }
    // The key of the current entry, 0 when there is none.
    uint16_t GetCurrentKey() const;
    // The same; kept for the callers that select zones by key.
    uint16_t GetCurrentZone() const { return GetCurrentKey(); }
    CKepViewZone* GetCurrentZoneObject() const;

    bool SelectEntry(int group, int entry, bool ensureVisible);
    bool SelectEntryByKey(uint16_t key, bool ensureVisible);
    bool SelectZone(uint16_t key) { return SelectEntryByKey(key, true); }
    void EnsureCurrentVisible();
    // Replaces every group by one unnamed group holding these entries (their zones, when the
    // view already knew one for a key, are kept).
    void SetZones(const std::vector<KepZoneEntry>& zones);
    // The zone key of a switch command given to SetZones, 0 when none.
    uint16_t ZoneOfCommand(int command) const;

    void Relayout();
    void Refresh(bool invalidate, bool update);
    // Paints what waits to be painted in the view and its children now, not at the event
    // loop's next pass; with invalidate the whole view and its children are painted first.
    void UpdateNow(bool invalidate = false, bool update = true);
    const std::vector<KepLayoutRect>& GetLaidOutWindows() const { return laidOut_; }
    const std::vector<KepLayoutOutline>& GetFrames() const { return frames_; }
    const std::vector<KepLayoutDivider>& GetDividers() const { return dividers_; }

    // Routing to the current zone: commands and their states, control notifications.
    virtual bool OnCmdMsg(int id);
    bool OnUpdateCmdUI(CKepCmdUI& ui) override;
    bool HasCommandHandler(int id) override;
    bool OnControlCommand(int id, uint16_t code);
    // WM_COMMAND from the zones' controls: notifications to the current zone, commands to the
    // zone and then the main window.
    LRESULT WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;
    // The space bar in the main window; true when the current zone took it.
    bool OnSpaceKey();
    // Lets the current zone replace a "DYNMENU" item; false when there is no zone.
    bool FillDynamicMenu(class QMenu* menu, int position);

    virtual void GetStatusPanes(std::vector<std::string>& texts, std::vector<uint32_t>& values) const;
    virtual void OnFrameDisabled();
    // The application has agreed to close (CKepApp::CanExit); the windows still stand.
    virtual void OnAppExit();
    virtual bool CanActivate(int group, int entry);
    virtual void OnActivate(int group, int entry);
    virtual bool GetDividerLimits(uint32_t& limits, uint16_t layoutId, int item);
    virtual void OnDividerMoved(uint16_t layoutId, int item, int percent);
    virtual void OnTabRightClick(int group, int entry);

    // Geometry, strips and painting.
    KepRect GetZoneArea() const { return zoneArea_; }
    KepRect GetEntryStrip() const { return entryStrip_; }
    KepRect GetGroupStrip() const { return groupStrip_; }
    KepRect GetCorner() const { return corner_; }
    int GetEntrySlope() const { return entrySlope_; }
    int GetGroupSlope() const { return groupSlope_; }
    int GetFirstVisibleEntry() const { return firstEntry_; }
    int GetEntryScrollLimit() const { return entryLimit_; }
    int GetFirstVisibleGroup() const { return firstGroup_; }
    int GetGroupScrollLimit() const { return groupLimit_; }
    void RecalcRects();
    void RecalcTabSizes();
    void UpdateEntryScroll();
    void UpdateGroupScroll();
    bool HitTestTab(KepPoint point, int& group, int& entry) const;
    bool GetScrollButtonRect(int button, KepRect& rect) const;
    bool HitTestScrollButton(KepPoint point, int& button) const;
    void ScrollTabs(int button);
    // Everything the view paints: background, corner, strips, separators and frames.
    void Paint(KepDC& dc, uint16_t scheme) const;
    static KepBitmap MakeRotatedTextBitmap(int width, int height, KepColor text, KepColor back, const KepLogFont& font,
                                           const std::string& name, bool counterClockwise, bool clockwise);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    KepViewEntry* CurrentEntry();
    void InvalidateEntryStrip();
    void InvalidateGroupStrip();
    void Invalidate(const KepRect& rect);
    void BuildGroupBitmaps(bool remake);
    void PaintEntryTabs(KepDC& dc, uint16_t scheme) const;
    void PaintGroupTabs(KepDC& dc, uint16_t scheme) const;
    void DrawScrollButton(KepDC& dc, const KepRect& rect, bool horizontal, bool end, bool pressed,
                          uint16_t scheme) const;
    void OnSizeChanged();
    bool StartDividerDrag(KepPoint point);
    void MoveDividerDrag(KepPoint point);
    void EndDividerDrag(KepPoint point);
    void UpdateCursor(KepPoint point);
    int EntryPitch() const { return entrySlope_ + entryTabWidth_; }
    int GroupPitch() const { return groupSlope_ + groupTabLength_; }
    uint16_t Scheme() const;

    CKepDoc* document_;
    KepViewFonts fonts_;
    bool hasFonts_ = false;
    int groupTabLength_ = 0;
    int groupSlope_ = 0;
    int entryTabWidth_ = 0;
    int entrySlope_ = 0;
    int groupBitmapWidth_ = 0;
    int groupBitmapHeight_ = 0;
    int border_ = 2;
    KepRect zoneArea_;
    KepRect entryStrip_;
    KepRect groupStrip_;
    KepRect corner_;
    uint16_t entrySide_ = 2;
    uint16_t groupSide_ = 1;
    int entryTabChars_ = 15;
    int groupTabChars_ = 15;
    int pressedButton_ = 0;
    bool pressedIn_ = false;
    int firstGroup_ = 0;
    int groupLimit_ = 0;
    int firstEntry_ = 0;
    int entryLimit_ = 0;
    int currentGroup_ = kNone;
    std::vector<std::unique_ptr<KepViewGroup>> groups_;
    std::vector<std::vector<std::unique_ptr<KepViewEntry>>> entries_;
    std::map<uint16_t, std::unique_ptr<CKepViewLayout>> layouts_;
    bool wideFrames_ = false;
    std::vector<KepLayoutRect> laidOut_;
    std::vector<KepLayoutOutline> frames_;
    std::vector<KepLayoutDivider> dividers_;
    std::vector<KepZoneEntry> zoneCommands_;
    // The divider drag under way.
    uint16_t dragLayout_ = 0;
    int vItem_ = -1;
    int vOrigin_ = 0;
    int vFar_ = 0;
    int vTop_ = 0;
    int vBottom_ = 0;
    int hItem_ = -1;
    int hOrigin_ = 0;
    int hFar_ = 0;
    int hLeft_ = 0;
    int hRight_ = 0;
    KepRect dragRange_;
    KepPoint dragPoint_;
    // The pointer is held to the divider's range while it is dragged.
    CKepPointerClip pointerClip_;
    // Drawn over the zone's windows while a divider is dragged.
    QWidget* dragLines_ = nullptr;
    // Kept between paints: a fresh window-sized image each time costs its pages again.
    QImage paintBuffer_;
    // The window that held the focus before the view took it.
    QPointer<QWidget> lastFocus_;
    QMetaObject::Connection focusWatch_;

public:
    // The lines of the drag under way (each 4 pixels across); none when there is no drag.
    std::vector<KepRect> GetDragLines() const;
    // Where the pointer is held during a divider drag (client coordinates); empty when free.
    QRect GetPointerArea() const { return pointerClip_.IsOn() ? pointerClip_.Area() : QRect(); }
};
