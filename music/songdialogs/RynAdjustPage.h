#pragma once
#include "framework/windows/KepPropertyPage.h"
#include "music/songedits/AdjustChoice.h"

class QEvent;
struct RynAdjustStats;

// Notices of the adjust sheet's pages to their sheet.
inline constexpr WPARAM kRynAdjustOperationPicked = 1070;
inline constexpr WPARAM kRynAdjustScopeChanged = 1071;

// The page of one adjust operation: whether it has something to do, the values it adds to
// the sheet's choice, and what it takes from the sheet's scope.
class CRynAdjustPage : public CKepPropertyPage {
public:
    using CKepPropertyPage::CKepPropertyPage;

    virtual bool IsNothingToDo() const = 0;
    virtual void ReadInto(RynAdjustChoice& choice) const = 0;
    virtual void SetStats(const RynAdjustStats& stats) { (void)stats; }
    virtual void SetHarmony(bool harmony) { (void)harmony; }

protected:
    // The OK button follows what the page has to do.
    void UpdateSheetOK() { EnableSheetOK(!IsNothingToDo()); }
};

// What an operation does with an event it moves past its segment's edge: the "At Segment
// Limits" choice of the time-moving pages (the segment's own rule numbers). None where
// locations stay or the scope holds harmony tracks; Transfer only in the song grid.
enum RynSegmentLimitMode : uint16_t {
    RYN_LIMIT_NONE = 0,
    RYN_LIMIT_EVENTS = 1,
    RYN_LIMIT_WRAP = 2,
    RYN_LIMIT_DELETE = 3,
    RYN_LIMIT_TRANSFER = 4,
};

// The segment-limit choices of the time-moving pages: their combo box and its default.
void RynFillLimitModes(QWidget* combo, bool segmentUse);
void RynSelectLimitMode(QWidget* combo, RynSegmentLimitMode mode);
// The mode the combo box has chosen; none when it shows no item.
RynSegmentLimitMode RynChosenLimitMode(QWidget* combo);
RynSegmentLimitMode RynDefaultLimitMode(bool segmentUse);
// A number typed into an edit, false when the text holds none.
bool RynReadEditNumber(QWidget* edit, int32_t& value);
// Whether the event ends a box's typing: the focus leaving it, or Enter confirming it on its
// way to the sheet's default button, which then takes what was typed.
bool RynEndsTyping(const QEvent* event);
