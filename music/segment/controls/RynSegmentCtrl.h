#pragma once
#include "framework/controls/KepCtrl.h"
#include "framework/controls/KepPointerClip.h"
#include "music/segment/model/RynSegmentLayout.h"
#include "platform/core/KepWheelSteps.h"

#include <memory>
#include <string>
#include <vector>

class CKepCmdUI;
class CRynLinkContext;
class CRynSegment;
class CRynSegmentDataCtrl;
class CRynSegmentHeaderCtrl;
class CRynSegmentPropCtrl;
class CRynSegmentTimeCtrl;
class QMenu;
class QPoint;
class QScrollBar;
struct CKepToolList;
struct RynAdjustParams;
struct RynPartRecord;
struct RynSelectCriteria;

// The editor of one segment: a time ruler, a row header and the event grid of the segment's
// kind over one shared layout and state, working on a private copy of the segment that the
// host hands in and takes back. Every change is told to the parent by notifications; the
// control never writes into the song itself.
class CRynSegmentCtrl : public CKepCtrl {
public:
    // Child ids.
    static constexpr int kRulerId = 1001;
    static constexpr int kHeaderId = 1002;
    static constexpr int kGridId = 1003;
    static constexpr int kLaneId = 1004;
    // Notifications to the parent.
    static constexpr uint16_t kScrolled = 0x540;
    static constexpr uint16_t kViewChanged = 0x545;
    static constexpr uint16_t kDefaultsChanged = 0x546;
    static constexpr uint16_t kSegmentChanged = 0x547;
    static constexpr uint16_t kSelectionChanged = 0x548;
    static constexpr uint16_t kToolChanged = 0x54A;
    static constexpr uint16_t kCursorChanged = 0x54B;
    static constexpr uint16_t kStripClicked = 0x54F;
    // Commands.
    static constexpr int kCmdSelectAll = 60000;
    static constexpr int kCmdLouder = 60001;
    static constexpr int kCmdSofter = 60002;
    static constexpr int kCmdPlay = 60003;
    static constexpr int kCmdDelete = 60004;
    static constexpr int kCmdProperties = 60005;
    static constexpr int kCmdAdjust = 60006;
    static constexpr int kCmdSelectEvents = 60007;
    static constexpr int kCmdFirstTool = 60016;
    static constexpr int kCmdFirstChange = 60024;

    // The header and grid are made by the host for the segment kind; the control owns them.
    CRynSegmentCtrl(CRynSegmentHeaderCtrl* header, CRynSegmentDataCtrl* grid, QWidget* parent = nullptr);
    ~CRynSegmentCtrl() override;

    // Segment in, segment out.
    void SetSegment(const CRynSegment* segment, const RynPartRecord* part, const CKepEventKernel* partSetting,
                    const SegmentPlacement& placement, int32_t cursorBar, const CRynLinkContext* linkContext,
                    bool readOnly, uint16_t keepFlags);
    void ClearSegment();
    bool HasSegment() const { return working_ != nullptr; }
    // The working copy; stays owned by the control.
    const CRynSegment* GetSegment() const;
    // Undo and redo: the segment (same class and length) and the events to select.
    void ReplaceSegment(const CRynSegment* segment, const std::vector<int32_t>* indices);
    const CRynSegment* GetSnapshotSegment() const { return snapshot_.get(); }
    const std::vector<int32_t>& GetSnapshotSelection() const { return snapshotSelection_; }
    void TakeSnapshot();
    bool HasSelection() const;
    std::vector<int32_t> GetSelection() const;
    // The note mask (bit per pitch class) of the selected events that have a pitch.
    uint16_t GetSelectedPitchClasses() const;
    // Whether any event of the working segment carries one of the flag bits.
    bool HasFlaggedEvents(uint16_t bits) const;

    // Cursor and view.
    int32_t GetCursor() const { return state_.cursorBar; }
    void SetCursor(int32_t bar);
    const SegmentViewSettings& GetViewSettings() const { return view_; }
    // The grid's colours, with the font of foreElement (the part's colour element) when that
    // element has a face of its own; a muted part stands on the mute background (element 231).
    void ApplyViewSettings(const SegmentViewSettings& settings, KepColor foreColour, KepColor backColour,
                           uint16_t foreElement = 0);
    int32_t GetBestZoom(bool horizontal) const;
    int32_t GetCentreTick() const;
    void ScrollToTick(int32_t songTick);
    void ScrollBarIntoView(int32_t bar);
    // An event outside the visible span moves in with its start half a quarter note from the
    // left edge.
    void ScrollEventIntoView(int index);
    bool ScrollTo(int32_t x, int32_t y);
    void RecalcLayout();
    // Follows playback: the marker at the bar and tick, the rows sounding there lit in the
    // header (unless markOnly); a bar after the cell hides the marker.
    void ShowPlayPosition(int32_t bar, int32_t tick, bool markOnly = false);
    // The view origin that keeps the play position in sight: page-wise or continuous (the
    // "Scroll" setting), the played rows followed vertically.
    void FollowPosition(int32_t bar, int32_t tick, int32_t& x, int32_t& y) const;
    // Leaving record mode puts the view back where it was unless keepView.
    void SetRecordMode(bool on, bool live = false, bool keepView = false);
    // The song tick of the last click in the grid's position strip, forgotten once taken.
    int32_t TakeClickedTick();
    // Record display: the working segment becomes the given events with their mark flags,
    // without leaving record mode.
    void ShowRecordedEvents(const CRynSegment& segment);
    bool IsRecording() const { return recording_; }
    // Notes are recorded live into the grid: its marker takes the live colour.
    bool IsLiveRecording() const { return live_; }
    // Marks a row in the header, sounding it when asked; KEP_NONE clears the mark and the sound.
    void SetHoverRow(int32_t row, bool sound);
    // The pitch a row sounds at a tick of the segment; 128 for none.
    int32_t GetRowPitch(int32_t row, int32_t tick) const;

    // Commands, tools and clipboard.
    bool ExecuteCommand(int id);
    void UpdateCommand(CKepCmdUI& ui) const;
    uint32_t GetCurrentTool() const { return state_.tool; }
    void SetToolState(const uint32_t* tool, const CKepEventKernel* defaults);
    const CKepEventKernel* GetToolEventDefaults() const;
    // The tools: the selection tool, then one creation tool per event kind of the segment.
    int BuildToolList(std::vector<uint32_t>& kinds, std::vector<std::string>& names, bool suffix) const;
    // The same tools with their icons, as a tool box shows them.
    int BuildToolList(CKepToolList& list, bool suffix) const;
    bool CancelAction();
    void CopySelection(bool cut);
    bool Paste();
    void FillToolMenu(QMenu& menu) const;
    void FillContextMenu(QMenu& menu) const;
    // Fills a host's menu item's popup at run time: the tools, or the event menu.
    void UpdateToolMenu(QMenu* submenu, bool tools) const;
    void CommitPendingEdit();
    // Selects the events that the criteria the user chooses find.
    void SelectEvents();
    // Applies the adjustment the user chooses to the selected events.
    void AdjustEvents();

    // The whole editor (its face and its children) drawn at a device pixel ratio.
    QImage RenderImage(double pixelRatio);

    CRynSegmentDataCtrl* GetGrid() const { return grid_; }
    CRynSegmentHeaderCtrl* GetHeader() const { return header_; }
    // The splitter's tracker bar, shown while the lane's edge is dragged; null before the first drag.
    const QWidget* GetSplitterTracker() const { return splitterTracker_; }
    // Where the splitter drag holds the pointer; empty when no drag holds it.
    QRect GetPointerArea() const { return splitterClip_.IsOn() ? splitterClip_.Area() : QRect(); }
    CRynSegmentTimeCtrl* GetRuler() const { return ruler_; }
    CRynSegmentPropCtrl* GetLane() const { return lane_; }
    // Shows in the lane what it should show now: the selection, the tool defaults or nothing.
    // With rebuild the lane builds its rows anew, as after a change of the values' form.
    void UpdatePropertyLane(bool relayout, bool rebuild = false);
    void RefreshLane() { UpdatePropertyLane(false); }
    void RefreshLaneForm() { UpdatePropertyLane(false, true); }
    // The rows named anew from the settings, the row count kept; nothing without a segment.
    void RefreshRows();
    const CRynSegmentLayout& GetLayout() const { return layout_; }
    const SegmentEditState& GetState() const { return state_; }

    // The grid hands the keys on (Tab without a selection): to the lane when it is shown.
    void FocusFromGrid();

protected:
    void OnDraw(KepDC& dc) override;
    void OnSize() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    // Plays one event of the working segment (after an edit, a selection step, Play).
    // The Play command asks for a missing output and plays with the sound action off.
    virtual void PlayEvent(int32_t index, bool ask = false);
    // Auditions a row while the header is pressed, as it sounds at the start of the cursor bar;
    // KEP_NONE silences it.
    void PlayRowNote(int32_t row);
    // Sounds a row as it sounds at the tick of the segment (a rhythm row's pitch depends on the
    // chord there; KEP_NONE for no particular place); the null row silences the one sounding.
    virtual void SoundRow(int32_t row, int32_t tick);
    // The Select Events dialog; false when it was cancelled.
    virtual bool ChooseCriteria(RynSelectCriteria& criteria);
    // The adjust sheet for the selected events; false when it was cancelled or has nothing to do.
    virtual bool ChooseAdjustment(RynAdjustParams& params);
    // The follow settings of the MIDI settings: the display step of "DispFreq" and whether
    // "Scroll" is continuous (else page-wise).
    virtual void GetFollowSettings(int32_t& step, bool& continuous) const;
    // Asks or tells the user; answers the button chosen.
    virtual int AskUser(const std::string& text, uint32_t type);
    // Shows a context menu at the point; answers the command chosen, 0 for none.
    virtual int ChooseFromMenu(QMenu& menu, const QPoint& globalPos);

private:
    void Notify(uint16_t code, bool send = false);
    void ShowContextMenu(bool tools);
    void OnScrollBar(bool horizontal, int value);
    void OnBarAction(bool horizontal, int action);
    void SyncChildren();
    void ZoomBy(int steps);
    void OnLaneValues();
    bool LaneShown() const;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void MoveSplitterTracker(int32_t x);
    void mouseReleaseEvent(QMouseEvent* event) override;
    int32_t ViewToLayoutHeight() const;
    // The editor's horizontal middle in the grid's view coordinates.
    int32_t ControlCentreX() const;

    CRynSegmentTimeCtrl* ruler_;
    CRynSegmentHeaderCtrl* header_;
    CRynSegmentDataCtrl* grid_;
    CRynSegmentPropCtrl* lane_;
    QScrollBar* hbar_;
    QScrollBar* vbar_;
    CRynSegmentLayout layout_;
    SegmentEditState state_;
    std::unique_ptr<CRynSegment> working_;
    std::unique_ptr<CRynSegment> snapshot_;
    std::vector<int32_t> snapshotSelection_;
    // The shown cell's part, copied: the song it came from may be replaced while the editor is
    // hidden, and the layout and the rows are built from this copy.
    std::unique_ptr<RynPartRecord> part_;
    SegmentViewSettings view_;
    KepRect glyphBox_{};
    int32_t centreRow_ = KEP_NONE;
    bool updatingBars_ = false;
    // The lane's width being dragged by its splitter: the press x and the width then.
    int32_t splitterStartX_ = KEP_NONE;
    int32_t splitterStartWidth_ = 0;
    // The bar that shows where the lane's edge would go while the splitter is dragged.
    QWidget* splitterTracker_ = nullptr;
    CKepPointerClip splitterClip_;
    bool recording_ = false;
    bool live_ = false;
    int32_t savedTick_ = KEP_NONE;
    bool verticalFollowOff_ = false;
    int32_t playBar_ = KEP_NONE;
    int32_t playTick_ = KEP_NONE;
    int32_t soundingPitch_ = 128;
    // Set while the grid passes the focus on, so that it goes to the lane.
    bool focusFromGrid_ = false;
    // What the wheel turned short of a whole step, kept for the next event.
    KepWheelSteps wheel_;
};
