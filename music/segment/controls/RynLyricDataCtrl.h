#pragma once
#include "music/segment/controls/RynSegmentDataCtrl.h"

#include <QLineEdit>

#include <memory>

class CKepCompressFonts;
class CRynLyricGridModel;
class CRynLyricEdit;

// The lyric grid: one row of syllable boxes, typed in place. The edit moves from syllable to
// syllable as the user types (a space, hyphen or punctuation ends a syllable), following the
// start ticks of the linked notes when there are any, else the grid.
class QPoint;

class CRynLyricDataCtrl : public CRynSegmentDataCtrl {
public:
    static constexpr int kEditId = 601;

    explicit CRynLyricDataCtrl(QWidget* parent = nullptr);
    ~CRynLyricDataCtrl() override;

    CRynLyricGridModel& LyricModel() const;
    bool IsEditing() const { return editedEvent_ != KEP_NONE || pendingTick_ != KEP_NONE; }
    int32_t GetEditedEvent() const { return editedEvent_; }
    int32_t GetPendingTick() const { return pendingTick_; }
    QLineEdit* GetEdit() const;
    // Also rebuilds the syllable positions from the linked notes.
    void UpdateLayout() override;
    // Opens the edit on an event or a free tick (caret 1 at the start, 2 at the end).
    void OpenEdit(int32_t event, int32_t tick, int caret);
    // Opens the edit on a syllable or a free tick with the caret at the character under a
    // point of the grid (the end of the text past its last character).
    void OpenEditAt(int32_t event, int32_t tick, const QPoint& at);
    bool CloseEdit(bool silent);

    // The edit's keys, called by the edit itself.
    bool OnEditKey(int key, Qt::KeyboardModifiers modifiers, const QString& text);
    void OnEditChanged();
    // The edit lost the focus: to the grid it only closes; anywhere else the tool is released.
    void OnEditFocusLost();
    // Left or Right moved the caret: the tick under it is scrolled into view.
    void ScrollCaretIntoView();

    // Back to the selection tool closes the edit and selects the syllable it was on.
    void OnToolChanged() override;
    // Closes an open edit without notifications and returns to the selection tool.
    void CancelEdit() override;
    // Recording shows the segment without input: an open edit closes, keeping what was typed.
    void SetRecordDisplay(bool recording, bool live) override;
    void ReleaseTool() override;
    bool ScrollBy(int32_t dx, int32_t dy, bool notify) override;
    // While the Text tool is in use the lane describes the edit, not the selection.
    bool HasSelection() const override;
    void GetLaneValues(RynLaneValues& out) const override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The link strip: the linked track's cells over the row; a click there reports its tick.
    void DrawForeground(KepDC& dc, const KepRect& rect, int32_t scrollX, int32_t scrollY) override;
    LRESULT OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam) override;

private:
    bool Commit(bool enter);
    void MoveNext(int mode);
    void MovePrevious(int mode);
    void PlaceEdit();
    // Brings the syllable or free place being typed into view and places the edit over it.
    void KeepEditInView();
    // The syllable's box narrowed by a pixel on each side (a zero-width box at a free tick),
    // at the box's full height.
    KepRect EditBox() const;
    KepRect EditRect() const;
    // The widest font of the narrowing series in which the text fits the width.
    QFont FittingFont(int32_t boxHeight, int32_t width, const QString& text);
    void SwitchTool(uint32_t tool);
    // Plays the linked melody's note under a syllable at the tick, as the song plays it.
    void SoundSyllable(int32_t tick) const;

    CRynLyricEdit* edit_;
    int32_t editedEvent_ = KEP_NONE;
    int32_t pendingTick_ = KEP_NONE;
    bool changed_ = false;
    bool suppress_ = false;
    // Narrower and narrower cuts of the layout's text font, to fit a syllable into its box.
    std::unique_ptr<CKepCompressFonts> fonts_;
};
