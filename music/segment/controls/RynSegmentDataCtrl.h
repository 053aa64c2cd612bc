#pragma once
#include "framework/controls/KepPointerClip.h"
#include "framework/controls/KepScrollCtrl.h"
#include "music/segment/model/RynEventGridModel.h"

#include <QPoint>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

class CRynSegmentLayout;

// The event grid of the segment editor: the working segment's events drawn over rows and
// time, selected, created, moved, resized, copied and deleted with the mouse and the keys.
// The rules live in the grid model of the segment kind; this window routes input to it,
// paints, and tells its parent (the composite control) about every change.
class CRynSegmentDataCtrl : public CKepScrollCtrl {
public:
    // Notification codes to the parent.
    static constexpr uint16_t kCursorChanged = 1507;
    static constexpr uint16_t kDragStep = 1508;
    static constexpr uint16_t kToolReset = 1509;
    static constexpr uint16_t kEditEnded = 1510;
    static constexpr uint16_t kEventCreated = 1511;
    static constexpr uint16_t kSelectionChanged = 1512;
    static constexpr uint16_t kScrolledX = 1513;
    static constexpr uint16_t kScrolledY = 1514;
    static constexpr uint16_t kRowMarkChanged = 1515;
    static constexpr uint16_t kEventMenu = 1516;
    static constexpr uint16_t kToolMenu = 1517;
    static constexpr uint16_t kEditBegins = 1518;
    static constexpr uint16_t kStripClicked = 1519;

    // Mouse states.
    enum MouseState { kIdle = 0, kBand, kCreating, kMoving, kCopying, kResizing, kTiming, kListening, kBendPoint };

    CRynSegmentDataCtrl(std::unique_ptr<CRynEventGridModel> model, QWidget* parent = nullptr);
    ~CRynSegmentDataCtrl() override;

    void Attach(CRynSegmentLayout* layout, SegmentEditState* state);
    CRynEventGridModel& Model() const { return *model_; }
    virtual void UpdateLayout();
    // Before the rows are named: the kind grid takes what the settings say about names.
    virtual void PrepareRows() {}
    // The content changed: what the recording display keeps painted in its tiles is stale too.
    void Redraw()
    {
        ClearTileCache();
        update();
    }

    // Commands run by the composite.
    virtual void OnToolChanged();
    // Drops a key edit, an event under creation or a drag without notifications.
    virtual void CancelEdit();
    // Ends an in-place edit that holds the focus, as when the focus moves elsewhere.
    virtual void ReleaseTool() {}
    // Whether the lane has something to describe: selected events (or an edit of the kind's own).
    virtual bool HasSelection() const { return model_->HasSelection(); }
    // Escape during a drag: the segment goes back to what it was when the drag began.
    bool CancelDrag();
    void SelectAllEvents(bool select);
    void ChangeVelocity(bool louder);
    void ConvertSelection(uint32_t kind);
    // The adjust sheet's record applied to the selected events as one edit.
    void AdjustSelection(const RynAdjustParams& params);
    void DeleteSelection();
    bool PasteEvents(const CKepEventArray& events);
    void SelectNext(bool backwards);
    // The property lane's exchange: what it shows (the event under creation or the
    // selection), and its values written into the selected events.
    virtual void GetLaneValues(RynLaneValues& out) const;
    bool ApplyLaneValues(const RynLaneValues& values);
    int GetMouseState() const { return mouseState_; }
    // Where the pointer is held during the drag (client coordinates); empty when it is free.
    QRect GetPointerArea() const { return clip_.IsOn() ? clip_.Area() : QRect(); }
    int32_t GetRowMark(bool creation) const;
    // The row at the grid's vertical centre; past the rows, the end row next to the ruler.
    int32_t GetCentreRow() const;
    // Brings a tick to at least half a quarter note inside the view's nearer edge; true when
    // the view moved.
    bool ScrollTickIntoView(int32_t tick, bool notify);
    // Brings an event out of view in: whole, half a quarter note from the nearer edge; when it is
    // longer than the view, its start first going forwards and its end first going backwards.
    void ScrollEventIntoView(int32_t index, bool backwards);
    int32_t TickAtX(int32_t x) const;
    int32_t GetHandleUnit() const { return handleUnit_; }
    bool IsCreating() const { return newEvent_ != nullptr; }
    bool ScrollBy(int32_t dx, int32_t dy, bool notify) override;
    // Moves the play marker to a tick of the segment; KEP_NONE hides it.
    void MovePlayMarker(int32_t tick);
    int32_t GetPlayMarkerTick() const { return playTick_; }
    // The recording display: no editing input, the content drawn through 4 cached tiles, and
    // the play marker in the colours of display element 226 (live) or 219 (recording).
    virtual void SetRecordDisplay(bool recording, bool live);
    bool IsRecordDisplay() const { return recordDisplay_; }
    KepColor GetMarkerColour() const { return markerColour_; }
    bool IsMarkerShaded() const { return markerShaded_; }
    // The marker's rectangle in client coordinates; empty when hidden.
    KepRect GetPlayMarkerRect() const;
    // The song tick of the last click in the position strip, forgotten once taken.
    int32_t TakeClickedTick();
    // The event kind a tool command (kFirstToolCommand + 1 + i) or a change-kind command
    // (kFirstChangeCommand + 1 + i) stands for: the working segment's kind i; 0 for any other id.
    static constexpr int kFirstToolCommand = 60016;
    static constexpr int kFirstChangeCommand = 60024;
    uint32_t ToolCommandToKind(int id) const;
    uint32_t ChangeCommandToKind(int id) const;
    // Row tips over the grid: the composite turns them on when its header has piano keys, and
    // off while recording.
    void SetRowTips(bool on) { rowTips_ = on; }
    // The hovered row's label (at most 79 characters) while row tips are on; empty otherwise.
    std::string GetRowTip() const;
    // The row tip's timing: it shows 800 ms after the pointer came to rest, 500 ms when it moved
    // on from a tip shown, and hides after 5000 ms. The delay now pending, 0 for none.
    static constexpr int kTipInitialMs = 800;
    static constexpr int kTipReshowMs = 500;
    static constexpr int kTipShownMs = 5000;
    int GetPendingTipDelay() const { return tipTimer_.isActive() ? tipTimer_.interval() : 0; }
    // Where the row tip stands (client): left of the grid over the header's keys, a quarter of
    // the header's width and the outer margin away, at the hovered row's vertical centre.
    QPoint GetTipPoint() const;
    // Plays one event of the segment after an edit or a selection step (the composite sounds it).
    void SetPlayHook(std::function<void(int32_t index)> hook) { playHook_ = std::move(hook); }
    // Sounds a row while the middle button is held (KEP_NONE silences it).
    // Sounds a row at a tick of the segment (the null row silences, the null tick means no
    // particular place).
    void SetAuditionHook(std::function<void(int32_t row, int32_t tick)> hook) { auditionHook_ = std::move(hook); }

protected:
    void PaintContent(KepDC& dc, const KepRect& rect, int32_t scrollX, int32_t scrollY) override;
    bool event(QEvent* event) override;
    void PaintOverlay(KepDC& dc, const KepRect& rect, int32_t scrollX, int32_t scrollY) override;
    // Under the grid lines and events; the melody grid draws the harmony there.
    virtual void DrawBackground(KepDC& dc, const KepRect& rect, int32_t scrollX, int32_t scrollY);
    // Over everything else; the rhythm and lyric grids draw their strips there.
    virtual void DrawForeground(KepDC&, const KepRect&, int32_t, int32_t) {}
    void DrawEvents(KepDC& dc, const KepRect& rect, int32_t scrollX, int32_t scrollY);
    void DrawOneEvent(KepDC& dc, const CKepEventKernel& event, int32_t tick, int32_t drawTick, int32_t scrollX,
                      int32_t scrollY, bool marked);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void OnTimer(int id) override;

    void Send(uint16_t code);
    void Post(uint16_t code);
    KepRect Client() const { return KepRect{0, 0, width(), height()}; }
    bool CanEdit() const;
    void PlaySelected();

private:
    uint32_t KindOfCommand(int index) const;
    void SelectToolDown(int32_t x, int32_t y, bool shift, bool ctrl);
    void BeginCreate(int32_t x, int32_t y, bool shift);
    // clip: where the drag may take the pointer (client coordinates); empty for anywhere.
    void BeginDrag(int state, int32_t x, int32_t y, const RynGridHit& hit, const KepRect& clip = KepRect{});
    // The drag's clip as the pointer is held to it: inside the client area grown by half a
    // scroll bar's width, so that the pointer can reach past an edge to scroll.
    void ConfinePointer();
    // The clip of a press on the selection, for the state it starts.
    KepRect SelectionClip(int state, int32_t x, int32_t referenceY, const RynGridHit& hit) const;
    void EndDrag();
    void CreateMove(int32_t x, int32_t y);
    void CreateUp();
    void DragMove(int32_t x, int32_t y);
    void DragUp();
    void TimingMove(int32_t x, int32_t y);
    void BendPointMove(int32_t y);
    void ListenMove(int32_t x, int32_t y);
    int32_t HarmonyItemAt(int32_t tick) const;
    void BandUp();
    void HandleMove(int32_t x, int32_t y);
    void DragScrollStep();
    void KeyMove(int key, bool ctrl);
    void KeyResize(int key, bool ctrl);
    // After a keyboard move: scrolls with the move when the selection is mostly beyond that edge.
    void FollowKeyMove(int32_t tickDelta, int32_t rowDelta);
    void EndKeyEdit();
    void BeginEditOnce();
    void SetCursorBarOf(int32_t bar);
    // Shift or Ctrl went down or up: the cursor is chosen again for the new modifiers.
    void UpdateCursorFromKey(int key, bool down, Qt::KeyboardModifiers modifiers);
    void UpdateCursor(int32_t x, int32_t y, Qt::KeyboardModifiers modifiers);
    // The cursor chosen again where the pointer is now.
    void ChooseCursorHere();
    KepRect GetDragRect() const;
    void ShowRowTip();
    static void HideTipNow();

    std::unique_ptr<CRynEventGridModel> model_;
    CRynSegmentLayout* layout_ = nullptr;
    SegmentEditState* state_ = nullptr;
    int32_t handleUnit_ = 1;
    int mouseState_ = kIdle;
    RynGridHit hit_;
    KepPoint dragStart_{};
    KepPoint dragPoint_{};
    int32_t referenceTick_ = KEP_NONE;
    int32_t referenceRow_ = KEP_NONE;
    bool dragChanged_ = false;
    bool editBegun_ = false;
    bool copyDone_ = false;
    std::unique_ptr<CKepEventKernel> newEvent_;
    int32_t newEventTick_ = KEP_NONE;
    int32_t creationRow_ = KEP_NONE;
    int32_t hoveredRow_ = KEP_NONE;
    int keyEditKey_ = 0;
    bool keyEditChanged_ = false;
    bool scrollTimer_ = false;
    // The drag's clip in client coordinates, and the pointer held to it.
    KepRect dragClip_{};
    CKepPointerClip clip_;
    int32_t playTick_ = KEP_NONE;
    // The segment's text before the drag, so that a cancelled drag can put it back.
    std::string dragOrigin_;
    std::vector<int32_t> dragOriginSelection_;
    std::function<void(int32_t index)> playHook_;
    std::function<void(int32_t row, int32_t tick)> auditionHook_;
    int32_t listenRow_ = KEP_NONE;
    // The harmony item under the pointer while auditioning: a rhythm row sounds in its chord.
    int32_t listenItem_ = KEP_NONE;
    bool rowTips_ = false;
    QTimer tipTimer_;
    QPoint lastMouse_{-1, -1};
    bool recordDisplay_ = false;
    KepColor markerColour_ = 0x0000C0;
    int32_t markerWidth_ = 2;
    bool markerShaded_ = false;
    int32_t clickedTick_ = KEP_NONE;
};
