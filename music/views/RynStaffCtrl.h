#pragma once
#include "framework/controls/KepPointerClip.h"
#include "framework/controls/KepScrollCtrl.h"
#include "music/staff/RynStaffDrawer.h"
#include "platform/gdi/KepBitmap.h"

#include <QPoint>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CKepDisplaySettings;
class CRynDisplaySettings;
class CRynPlayMarker;
class CRynSection;
class CRynStaffSettings;

// A cell of the staff view: a part index (-1: the whole bar column) and a bar.
struct StaffCell {
    int track = INT32_MIN;
    int bar = INT32_MIN;
    bool IsNone() const { return track == INT32_MIN && bar == INT32_MIN; }
    bool operator==(const StaffCell&) const = default;
};

// Bars by part indexes, inclusive; all none: no range.
struct StaffRange {
    int firstBar = INT32_MIN;
    int firstTrack = INT32_MIN;
    int lastBar = INT32_MIN;
    int lastTrack = INT32_MIN;
    bool IsNone() const { return firstBar == INT32_MIN && lastBar == INT32_MIN; }
    bool Contains(const StaffCell& cell) const
    {
        return !IsNone() && cell.bar >= firstBar && cell.bar <= lastBar && cell.track >= firstTrack &&
               cell.track <= lastTrack;
    }
    bool operator==(const StaffRange&) const = default;
};

// The staff view: one section as staff notation with a banner, in systems that wrap at the
// window's width or run as one long line; a cursor cell and a selection of bars by tracks,
// a play marker that follows playback, and the mouse and keys that move them. It changes no
// song data: it notifies its parent (codes below), whose zone does the work.
class CRynStaffCtrl : public CKepScrollCtrl {
public:
    // The tip for the pointer at a client point: the banner icons' names; empty elsewhere.
    std::string GetTipText(const QPoint& at) const;
    static constexpr uint16_t kNotifyPublisher = 0x624;
    static constexpr uint16_t kNotifyProtection = 0x625;
    static constexpr uint16_t kNotifyMarker = 0x626;
    static constexpr uint16_t kNotifyClear = 0x627;
    static constexpr uint16_t kNotifyCursor = 0x628;
    static constexpr uint16_t kNotifySelection = 0x629;
    static constexpr uint16_t kNotifyPlayCell = 0x62D;
    static constexpr uint16_t kNotifyEnter = 0x62E;
    static constexpr uint16_t kNotifyAudition = 0x62F;
    static constexpr int kMarkerId = 1;

    explicit CRynStaffCtrl(QWidget* parent = nullptr);
    ~CRynStaffCtrl() override;

    bool Create(uint32_t style, const KepRect& rect, QWidget* parent, int id);
    void SetDisplaySettings(const CKepDisplaySettings* display);
    // The song's staff settings, read at every layout; not owned.
    void SetStaffSettings(const CRynStaffSettings* settings) { staffSettings_ = settings; }
    void SetSection(const CRynSection* section, const std::vector<uint16_t>& colours,
                    const std::vector<uint16_t>& shades, bool isProtected, bool reset);
    void ClearSection();
    void SetTitle(const std::string& caption, bool published, const std::vector<std::string>& credits);
    const std::string& GetCaption() const { return caption_; }
    const std::vector<std::string>& GetCredits() const { return credits_; }
    bool HasSection() const { return section_ != nullptr; }
    const CRynSection* GetSection() const { return section_; }
    const CRynStaffDrawer& GetDrawer() const { return drawer_; }

    uint16_t GetSectionId() const;
    StaffCell GetCurrentCell() const { return cursor_; }
    StaffRange GetSelection() const;
    bool HasSelectionRange() const { return !selection_.IsNone(); }
    bool GetBarSpan(int& first, int& last) const;
    uint16_t GetCurrentTrackId() const;
    int GetAutoBarsPerLine() const { return drawer_.GetDefaultStaveBars(); }
    StaffCell GetAuditionCell() const { return audition_; }
    int32_t GetFitStaveSize() const;
    std::string GetLayoutStatusText() const;
    bool IsPlaying() const { return playing_; }

    void SetCursorAndSelection(const StaffCell& cell, const StaffRange& range, bool notify);
    void ResetCursorAndSelection(const StaffCell& cell, const StaffRange& range);
    void EnsureLayout();
    bool DropSelection();
    // 1 playing, 2 stopped after playback (the cursor goes to the play bar), else idle.
    void SetPlayState(int state, uint16_t trackId);
    void SetPlayPosition(int bar, int32_t tick);

    // What the settings and song notices ask of the control: the tiles painted again, the
    // layout or only the arrangement of systems redone, the play position dropped.
    void RefreshColors();
    void RefreshTiles();
    void RefreshBannerIcons();
    void RefreshAll();
    void RefreshLayout();
    void RefreshArrangement();
    void ResetPlayAndLayout();
    void ResetPlayAndArrangement();

    void SetCurrentCell(const StaffCell& cell, bool keepSelection, bool notify);
    void SetSelection(const StaffRange& range);
    void SelectBarColumn(int bar, bool notify);
    void SelectTrackRow(int track, bool notify);

    // Staff lines are the drawer's tracks; the line of the control track stands for the
    // whole bar column (track -1).
    int LineToTrack(int line) const;
    int TrackToLine(int track) const;
    // The hit under a point in client coordinates: a cell, a column (track -1), a row header
    // (bar none) or nothing (false).
    bool HitCell(StaffCell& cell, int32_t x, int32_t y) const;
    StaffRange MakeRange(const StaffCell& a, const StaffCell& b) const;

protected:
    void PaintContent(KepDC& dc, const KepRect& rect, int32_t offsetX, int32_t offsetY) override;
    void OnSize() override;
    // The staff background is anchored to the notation: a moved view is painted again whole.
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    // The user's scrolling (wheel, scroll bars) rests while a song plays or nothing is shown.
    bool ScrollBy(int32_t dx, int32_t dy, bool fromUser) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void Relayout(bool full);
    const CKepDisplaySettings* Display() const;
    KepRect PageRect() const;
    // How far the notation moves to follow a new play position (content movement).
    KepPoint GetFollowScroll(int bar, int32_t tick) const;
    // How much the staff context magnifies at a staff space (1: not at all).
    static int MagnifyFactor(int32_t staffSpace);
    void Notify(uint16_t code);
    void ValidateCurrentCell(bool reset);
    void EnsureVisible(int line, int bar);
    void ScrollToCurrentCell();
    KepRect ClientCellRect(const StaffCell& cell) const;
    void InvalidateRange(const StaffRange& range);
    KepColor TrackColor(int track) const;
    bool MoveCursorByKey(int key, bool control, StaffCell& cell) const;
    void ExtendByKey(int key, bool control);
    void TabStep(bool forward);
    void UpdateMarker();
    void FindMarkerLine();
    // The pointer shape for a point in client coordinates and the keys held.
    void UpdatePointer(int32_t x, int32_t y, bool control);
    // Starts or stops the 100 ms auto-scroll of a drag as the pointer leaves the inner area.
    void CheckAutoScroll(int32_t x, int32_t y);
    void StopAutoScroll();
    // Starts a drag of a mode with the button that holds it: the mouse captured, the pointer
    // held inside the page.
    void BeginDrag(int mode, Qt::MouseButton button);
    const CRynStaffSettings& ReadableSettings(const KepRect& page);
    // Percent by which the stave sizes are shown larger so that the standard size stays
    // readable in this page (100 when it already is).
    static int32_t ReadableScale(const KepRect& page);

    const CRynSection* section_ = nullptr;
    const CRynStaffSettings* staffSettings_ = nullptr;
    // The settings laid out: the song's, with staves no smaller than the screen can read.
    std::unique_ptr<CRynStaffSettings> shownSettings_;
    const CKepDisplaySettings* display_ = nullptr;
    std::unique_ptr<CRynDisplaySettings> ownDisplay_;
    bool protected_ = false;
    bool published_ = false;
    std::string caption_;
    std::vector<std::string> credits_;
    std::vector<uint16_t> colours_;
    std::vector<uint16_t> shades_;
    StaffCell cursor_;
    StaffRange selection_;
    uint16_t cursorTrackId_ = 0;
    StaffCell audition_;
    bool playing_ = false;
    int markerLine_ = INT32_MIN;
    // The part played alone, whose staff the marker covers: its line is found again after
    // every layout.
    uint16_t markerTrackId_ = 0;
    int playBar_ = INT32_MIN;
    int32_t playTick_ = INT32_MIN;
    // The client-sized bitmap smoothed symbols are drawn into before they are averaged down.
    KepBitmap work_;
    int32_t frameThickness_ = 1;
    int32_t markerWidth_ = 2;
    int dragMode_ = 0;
    Qt::MouseButton dragButton_ = Qt::NoButton;
    CKepPointerClip clip_;
    StaffCell anchor_;
    int autoScrollTimer_ = 0;

    QPoint lastPointer_;
    CRynPlayMarker* marker_ = nullptr;
    CRynStaffDrawer drawer_;
};
