#pragma once
#include "framework/controls/KepScrollCtrl.h"
#include "framework/controls/KepPointerClip.h"
#include "music/grid/drawer/RynHarmonyName.h"
#include "music/grid/drawer/RynSectionDrawer.h"
#include "music/song/RynCell.h"
#include "music/song/RynSection.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class CKepButton;
class CKepDisplaySettings;
class CKepDropCtrl;
class CKepDropHolder;
class QMenu;
class QPoint;
class CRynFormulaSettings;
class CRynPlayMarker;
class CRynSection;

// Notifications (WM_COMMAND codes) the grid posts to its parent.
inline constexpr uint16_t RYN_SCN_HSCROLL = 0x530;        // the user scrolled horizontally
inline constexpr uint16_t RYN_SCN_BOUNDARY = 0x533;       // GetBoundaryMove
inline constexpr uint16_t RYN_SCN_PUBLISHER = 0x534;
inline constexpr uint16_t RYN_SCN_PROTECTION = 0x535;
inline constexpr uint16_t RYN_SCN_MARKER = 0x536;         // double click in the marker row
inline constexpr uint16_t RYN_SCN_CLEAR = 0x537;          // Backspace or Delete
inline constexpr uint16_t RYN_SCN_CURSOR = 0x538;         // cursor cell or section changed
inline constexpr uint16_t RYN_SCN_RANGE = 0x539;          // GetSelection
inline constexpr uint16_t RYN_SCN_VALUE = 0x53A;          // TakeValue
inline constexpr uint16_t RYN_SCN_EDIT = 0x53B;           // double click on a cell, edit button
inline constexpr uint16_t RYN_SCN_PREVIEW = 0x53C;        // GetChosenValue while choosing
inline constexpr uint16_t RYN_SCN_PLAYCELL = 0x53D;       // a plain click on a cell
inline constexpr uint16_t RYN_SCN_ENTER = 0x53E;          // Enter
inline constexpr uint16_t RYN_SCN_AUDITION = 0x53F;       // GetAuditionCell

// A chord or scale the grid hands its parent with RYN_SCN_VALUE: the cell it is for, the
// pattern and, when it was typed, the name with its root and bass. Two names typed into one
// cell ("Gm7 C7") cut it in two: the first name goes into the first half, the second into
// the second.
struct RynGridValue {
    RynCell cell = kRynNoneCell;
    uint32_t pattern = 0;
    bool typed = false;
    RynHarmonyName name;
    bool twoNames = false;
    RynHarmonyName second;
};

// The song's main editing surface: one section as a grid of track rows by bar columns,
// with a cursor cell, a selected cell range, a play marker that follows playback, an edit
// or chooser button on the cursor cell and a chord or scale name typed into a cell. It
// never changes the song: every request leaves as a notification to the parent, which
// edits and calls back (SetSection, SetSelection, RestoreSelection, InvalidateRange).
class CRynSectionCtrl : public CKepScrollCtrl {
public:
    // Child ids.
    static constexpr int kChooserId = 1;
    static constexpr int kEditButtonId = 3;
    static constexpr int kMarkerId = 4;

    explicit CRynSectionCtrl(QWidget* parent = nullptr);
    ~CRynSectionCtrl() override;

    bool Create(uint32_t style, const KepRect& rect, QWidget* parent, int id);
    bool CreateFromItem(uint32_t style, QWidget* parent, int itemId);
    // The display settings the grid paints with; the application's when none is given.
    void SetDisplaySettings(const CKepDisplaySettings* display);

    // Content.
    void SetSection(const CRynSection* section, const std::vector<uint16_t>& trackColors,
                    const std::vector<uint16_t>& trackBackgrounds, bool isProtected, int32_t lineQuarters,
                    int32_t lineHeight, bool resetCursor);
    void ClearSection();
    // state: 0 stopped, 1 playing, 2 stopped at the play position (the cursor goes there).
    void Refresh(bool singleLine, bool interactive, int state, uint16_t markerRows);
    void SetPlayPosition(int bar, int32_t tick);
    void SetSelection(const RynCell& cell, const RynCellRange& range, bool notify);
    void RestoreSelection(const RynCell& cell, const RynCellRange& range);
    bool CancelOrClear();
    // Song caption and credits for the title heading of an interactive grid.
    void SetTitle(const std::string& caption, bool isProtected, bool published, const std::vector<std::string>& credits);
    const std::string& GetCaption() const { return caption_; }
    const std::vector<std::string>& GetCredits() const { return credits_; }

    // Queries.
    bool HasSection() const { return section_ != nullptr; }
    uint16_t GetSectionId() const;
    RynCell GetCursor() const { return cursor_; }
    uint16_t GetCursorTrack() const;
    RynCellRange GetSelection() const;
    bool GetSelectedBars(int& first, int& last) const;
    bool HasFocusWithin() const;
    uint16_t GetTrackElement(uint16_t trackId, bool colour) const;
    uint32_t GetChosenValue() const { return chosenValue_; }
    // The chord or scale typed into the cursor cell with the last RYN_SCN_VALUE, null when
    // that value came from the chooser list.
    const RynHarmonyName* GetTypedValue() const { return typedValid_ ? &typed_ : nullptr; }
    // The oldest value of a RYN_SCN_VALUE not yet taken, with the cell it was chosen or typed
    // in: the cursor may have left that cell before the parent reads it. False when none.
    bool TakeValue(RynGridValue& value);
    RynBoundaryMove GetBoundaryMove() const { return boundaryMove_; }
    RynCell GetAuditionCell() const { return auditionCell_; }
    int32_t GetRowHeight() const { return drawer_.GetRowHeight(); }
    int32_t GetRowsTop() const;
    int GetFirstVisibleBar() const;
    int32_t GetCentreTick() const;
    void ScrollToTick(int32_t tick);
    bool IsPlaying() const { return playing_; }
    const RynCellRange& GetRange() const { return range_; }
    const CRynSectionDrawer& GetDrawer() const { return drawer_; }
    CRynPlayMarker* GetPlayMarker() const { return marker_; }
    // Where a drag holds the pointer, in the control's coordinates; empty when no drag holds it.
    QRect GetPointerArea() const { return clip_.IsOn() ? clip_.Area() : QRect(); }
    // The chord or scale list dropped down from the cursor cell, null when closed.
    QWidget* GetChooserList() const;
    // The text being typed into the cursor cell; empty when no name is being typed.
    const std::string& GetTypedText() const { return typing_; }
    // The message shown for the last name that named no chord or scale.
    const std::string& GetLastMessage() const { return lastMessage_; }
    // The tip shown at a point of the control: the edit button's, the title's protection or
    // publisher area's, or the whole text of a cell too narrow for it; empty for none.
    std::string ToolTipAt(const QPoint& pos) const;
    // The face at a device pixel ratio, as the screen shows it; for pictures of the grid.
    QImage RenderImage(double pixelRatio);

    // Repaints.
    void InvalidateRange(const RynCellRange& range);
    void Repaint();
    void RepaintAll();
    void RepaintBars();
    void RepaintFactorBars();
    void OnColorsChanged();
    void OnSchemeChanged();

    // Moves, for the parent and the keyboard.
    void SetCursorCell(const RynCell& cell, bool keepRange, bool notify);
    void SetRange(const RynCellRange& range);
    void SelectBar(int bar, bool notify);
    void SelectTrack(int track, bool notify);
    void EnsureBarVisible(int bar);
    void EnsureCursorVisible();
    bool ScrollBy(int32_t dx, int32_t dy, bool fromUser) override;

protected:
    void PaintContent(KepDC& dc, const KepRect& rect, int32_t offsetX, int32_t offsetY) override;
    void PaintOverlay(KepDC& dc, const KepRect& rect, int32_t scrollX, int32_t scrollY) override;
    void paintEvent(QPaintEvent* event) override;
    void OnSize() override;
    void moveEvent(QMoveEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void OnTimer(int id) override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    // Shows the message for a typed name that cannot go into the cell (it names nothing, or
    // two names meet a cell too short to cut); tests record it instead.
    virtual void ShowBadName(const std::string& message);
    // Shows the context menu at a screen point and answers the chosen command, 0 for none.
    virtual int ChooseFromMenu(QMenu& menu, const QPoint& globalPos);

private:
    void UpdateLayout();
    void PlaceButtons();
    void MoveMarker();
    KepRect ViewRect() const;
    KepRect ToView(const KepRect& rect) const;
    RynCellRange OneCellRange(const RynCell& cell) const;
    bool IsCursorValid() const;
    bool IsHarmonyCell(const RynCell& cell) const;
    void MoveCursorByKey(int key, bool ctrl);
    void ExtendRangeByKey(int key, bool ctrl);
    RynCell KeyTarget(const RynCell& from, int key, bool ctrl) const;
    void StepTab(bool backward);
    void OpenContextMenu(const QPoint& globalPos);
    void OpenChooser(bool open);
    void CancelChooser(bool committed);
    bool InChooserStrip(const RynCell& cell, int32_t x) const;
    void StepBoundary(int32_t x, int32_t y);
    void FinishBoundary();
    void DragStep(int32_t x, int32_t y);
    KepRect InnerView() const;
    // Holds the pointer inside the view (and, for a boundary, inside the span it may move in)
    // while a drag lasts.
    void ConfinePointer();
    void UpdateCursorShape(int32_t x, int32_t y, Qt::KeyboardModifiers modifiers);
    // After a key: the shape for the pointer where it is, with the key's modifier as it now is.
    void UpdateCursorShapeForKey(int key, bool down, Qt::KeyboardModifiers modifiers);
    void StartTyping(const std::string& text);
    void CommitTyping(bool reportBadName = true);
    void CancelTyping();
    void GetFollowScroll(int bar, int32_t tick, int32_t& dx, int32_t& dy) const;
    KepRect MarkerRect() const;
    void InvalidateCellRange(const RynCellRange& range);
    const CKepDisplaySettings* Display() const;
    const CRynFormulaSettings* Formulas(bool chords) const;
    void Notify(uint16_t code);
    void NotifyValue(const RynCell& cell);

    CRynSectionDrawer drawer_;
    bool singleLine_ = false;
    bool forceWrap_ = false;
    bool interactive_ = true;
    bool chooserEnabled_ = false;
    const CRynSection* section_ = nullptr;
    std::vector<uint16_t> trackColors_;
    std::vector<uint16_t> trackBackgrounds_;
    bool protected_ = false;
    uint32_t chosenValue_ = 0;
    RynHarmonyName typed_;
    bool typedValid_ = false;
    RynHarmonyName second_;  // the second of two names typed into one cell
    bool secondValid_ = false;
    std::deque<RynGridValue> values_;
    RynBoundaryMove boundaryMove_;
    RynCell auditionCell_ = kRynNoneCell;
    RynCell cursor_ = kRynNoneCell;
    // The cell the chooser was opened on: its value goes there wherever the cursor went since.
    RynCell chooserCell_ = kRynNoneCell;
    // A chord or scale was picked in the open chooser list (and written to its cell).
    bool chooserPicked_ = false;
    RynCellRange range_ = kRynNoneCellRange;
    uint16_t cursorTrackId_ = 0;
    bool playing_ = false;
    uint8_t markerFirstRow_ = 0;
    uint8_t markerRowCount_ = 0;
    int playBar_ = KEP_NONE;
    int32_t playTick_ = KEP_NONE;
    int32_t eighthsPerLine_ = 32;
    int32_t lineHeight_ = 100;
    int32_t markerWidth_ = 2;
    int dragMode_ = 0;
    CKepPointerClip clip_;
    RynCell dragAnchor_ = kRynNoneCell;
    RynCellRange boundaryLimits_ = kRynNoneCellRange;
    int32_t grabTick_ = KEP_NONE;
    int32_t lastDrawnTick_ = KEP_NONE;
    std::string typing_;
    std::string lastMessage_;
    std::string caption_;
    bool captionProtected_ = false;
    bool captionPublished_ = false;
    std::vector<std::string> credits_;
    const CKepDisplaySettings* display_ = nullptr;
    std::unique_ptr<CKepDisplaySettings> ownDisplay_;
    CKepDropCtrl* chooser_ = nullptr;
    CKepDropHolder* holder_ = nullptr;  // owned; moves into the main window while a list is open
    CKepButton* editButton_ = nullptr;
    CRynPlayMarker* marker_ = nullptr;
};
