#pragma once
#include "framework/controls/KepCtrl.h"
#include "framework/controls/KepPointerClip.h"
#include "music/tools/model/RynMatrixData.h"
#include "platform/core/KepWheelSteps.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

class CKepDisplaySettings;
class CRynFormulaSettings;
class CKepValueMap;
class QPoint;
class QScrollBar;

// A cell of the chooser: column 0 the type headings, 1-12 the roots in the user's note
// order; row 0 the root headings, 1..N the types. {0, 0} is the corner and means none.
struct RynMatrixCell {
    int32_t column = 0;
    int32_t row = 0;
    bool operator==(const RynMatrixCell&) const = default;
};

// What a drop-down of the chooser is filled with.
struct RynMatrixDropData {
    const CRynFormulaSettings* formulas = nullptr;
    const CKepValueMap* counts = nullptr;  // per-pattern counts, null for none
    int32_t dotsMode = 0;
    uint8_t referenceRoot = 0;
    uint16_t countColor = 0;
};

// Notifications to the parent, or in a drop-down to the holder.
inline constexpr uint16_t RYN_MXN_KILLFOCUS = 0x501;
inline constexpr uint16_t RYN_MXN_COMMIT = 0x502;
inline constexpr uint16_t RYN_MXN_CANCEL = 0x503;
inline constexpr uint16_t RYN_MXN_TAB = 0x504;
inline constexpr uint16_t RYN_MXN_RIGHTCHOSEN = 0x507;
inline constexpr uint16_t RYN_MXN_CHOSEN = 0x508;
inline constexpr uint16_t RYN_MXN_AUDITION = 0x509;

// The chord and scale chooser: the types of a formula set by the twelve roots. A cell is
// chosen by click or Enter, the focus moves with the keys, and dragging with the middle
// button (or Ctrl and the left) auditions the pattern under the pointer.
class CRynMatrixCtrl : public CKepCtrl {
public:
    explicit CRynMatrixCtrl(QWidget* parent = nullptr);

    void SetData(bool multiple, bool headings, bool fitFonts, const CRynFormulaSettings* formulas);
    void SetCellStyle(bool boxStyle, bool crosshair, bool readOnly);
    // The first flag of the cell style: a chosen cell is outlined rather than filled.
    bool IsBoxStyle() const { return boxStyle_; }
    // The second flag of the cell style: the cells between the single selection and its
    // headings are shaded (off for a repeat cell, whose repeated chord is still marked).
    bool IsSelectionShown() const { return crosshair_; }
    void SetLabelOptions(bool keepScrollBarSpace, bool showToneCount);
    bool IsScrollBarSpaceKept() const { return keepScrollBarSpace_; }
    bool IsToneCountShown() const { return showToneCount_; }
    // Per-cell counts from a map of pattern to count (null clears them), drawn as numbers or,
    // in dots mode, as squares, larger in the match colour where a cell fits the reference
    // pattern; the colours are display element ids (0: the chooser's background).
    void SetCellCounts(const CKepValueMap* counts, bool dotsMode, uint32_t reference, uint16_t countColour,
                       uint16_t matchColour);
    // The count shown in a cell, 0 for none.
    int32_t GetCellCount(const RynMatrixCell& cell) const;
    bool IsDotsMode() const { return dotsMode_; }
    uint32_t GetReferencePattern() const { return reference_; }
    uint16_t GetCountColour() const { return countColour_; }
    void SetDisplaySettings(const CKepDisplaySettings* display) { display_ = display; }
    void SelectPattern(uint32_t pattern);
    // The note order starts on another note (general item 201): the columns follow it.
    void RefreshNoteOrder();
    uint32_t GetSelectedPattern() const { return CellToPattern(chosen_); }
    uint32_t GetAuditionPattern() const { return audition_; }
    // Where an audition drag holds the pointer (the chooser's own rectangle); empty otherwise.
    QRect GetPointerArea() const { return clip_.IsOn() ? clip_.Area() : QRect(); }
    bool IsMultiSelect() const { return multiple_; }
    // The chosen patterns of multiple selection: with selectable headings a full column is
    // its root alone and a full row its type alone, their cells not repeated.
    int GetSelectedPatterns(std::vector<uint32_t>& patterns) const;
    bool HasSeveralSelected() const;
    // Marks the cells of the patterns (a whole column for a root whose type is no row) and
    // scrolls the first listed row into view.
    void SetSelectedPatterns(const std::vector<uint32_t>& patterns);
    bool IsRowFull(int row) const;
    bool IsColumnFull(int column) const;
    bool IsCellSelected(const RynMatrixCell& cell) const;
    int GetRowCount() const { return int(rows_.size()); }
    int GetIdealHeight() const;
    int GetRowHeight() const { return rowHeight_; }
    // The fonts fitted to the width in fit-fonts mode (the row headings and the counts).
    const KepLogFont& GetTextFont() const { return textFont_; }
    const KepLogFont& GetValueFont() const { return valueFont_; }
    // The display settings changed: fitted fonts are made anew from their elements.
    void OnSettingsChanged();
    RynMatrixCell GetChosenCell() const { return chosen_; }
    RynMatrixCell GetFocusCell() const { return focus_; }
    int GetFirstVisibleRow() const { return top_; }
    RynMatrixCell HitTest(int32_t x, int32_t y) const;
    KepRect GetCellRect(const RynMatrixCell& cell) const;
    uint32_t CellToPattern(const RynMatrixCell& cell) const;
    bool SelectCell(const RynMatrixCell& cell, bool notify, bool byRightButton);

    // A chooser opened over a dialog as its list keeps Enter and Escape; otherwise a dialog
    // gets them for its default and Cancel buttons, and Space chooses the focus cell.
    void SetWantAllKeys(bool want) { wantAllKeys_ = want; }

    LRESULT WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;

protected:
    void OnDraw(KepDC& dc) override;
    void OnSize() override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void OnTimer(int id) override;

private:
    struct Row {
        uint32_t key = 0;
        std::string name;
        int tones = 0;
    };
    void Report(uint16_t code, uint16_t dropCode, bool send);
    bool DialogTakesKeys() const;
    void Relayout();
    void UpdateCursorShape(Qt::KeyboardModifiers modifiers);
    void RebuildFonts();
    void ScrollToRow(int row);
    void Audition(int32_t x, int32_t y);
    void TrackHotCell(const QPoint& p);
    void ShowChosenCell();
    int Unit() const;
    int GridRight() const;
    bool HeadingsLeft() const;
    int FirstNote() const;
    int VisibleRows() const { return std::max(1, (height() - 1) / rowHeight_); }
    int LastTopRow() const;
    int PitchClassOfColumn(int column) const;
    KepColor Element(uint16_t chordId, uint16_t scaleId) const;
    KepColor ElementColour(uint16_t id, KepColor fallback) const;
    void DrawCounts(KepDC& dc, KepColor background);

    const CKepDisplaySettings* display_ = nullptr;
    KepLogFont textFont_;
    KepLogFont valueFont_;
    QWidget* dropOwner_ = nullptr;
    bool dropMode_ = false;
    bool wantAllKeys_ = false;
    bool scales_ = false;
    bool multiple_ = false;
    bool fitFonts_ = false;
    bool headings_ = false;
    bool keepScrollBarSpace_ = false;
    bool showToneCount_ = false;
    bool boxStyle_ = false;
    bool crosshair_ = true;
    bool readOnly_ = false;
    int rowHeight_ = 18;
    std::vector<Row> rows_;
    // The cells picked, by type and pitch class, and the weights a host marks, over the rows.
    CRynMatrixData selection_;
    CRynMatrixData marks_;
    RynMatrixCell chosen_;
    RynMatrixCell focus_;
    // The note of the first column, read once and again on RefreshNoteOrder; 0 not yet read.
    mutable int firstNote_ = 0;
    RynMatrixCell hot_;
    int top_ = 1;
    bool auditioning_ = false;
    CKepPointerClip clip_;
    uint32_t audition_ = 0;
    // Count per (row, pitch class 1-12).
    std::map<std::pair<int, int>, int32_t> counts_;
    bool dotsMode_ = false;
    uint32_t reference_ = 0;
    uint16_t countColour_ = 0;
    uint16_t matchColour_ = 0;
    QScrollBar* bar_ = nullptr;
    // What the wheel turned short of a whole step, kept for the next event.
    KepWheelSteps wheel_;
};
