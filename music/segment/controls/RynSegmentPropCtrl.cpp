/*
 * Shows event attributes as rows of a property grid in a docked lane and hands edited values back
 * to the parent. Update takes the values and either refreshes the rows in place or rebuilds them
 * when their set or their limits have changed. List rows point at vectors held as members here, so
 * those vectors must live as long as the rows do. The grid calls back through OnMessage to format,
 * parse and draw values, and through OnCommand on changes, which are passed on as kValuesChanged;
 * GetValues then turns what is shown into stored values. Attach has to supply the layout before
 * rows can be built.
 */
#include "music/segment/controls/RynSegmentPropCtrl.h"

#include "framework/app/KepApp.h"
#include "framework/controls/KepDrawItem.h"
#include "framework/controls/KepPropGridCtrl.h"
#include "music/basics/DegreeArithmetic.h"
#include "music/basics/MusicValueTypes.h"
#include "music/basics/NoteNames.h"
#include "music/events/RynPartRecord.h"
#include "music/events/RynSegmentEvent.h"
#include "music/events/RynSymbolContext.h"
#include "music/events/RynTimeSigArray.h"
#include "music/segment/model/RynSegmentLayout.h"
#include "music/theory/RynDynamic.h"
#include "platform/core/Cp1252.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/resources/KepResources.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepTipNow.h"
#include "platform/ui/UiDefs.h"
#include "platform/ui/VrxApp.h"
#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"

#include <QApplication>
#include <QCursor>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolTip>

#include <algorithm>
#include <cstdio>

namespace {
constexpr uint16_t kFileId = 2314;
}  // namespace

namespace {
constexpr uint32_t kStrHeader = 10399;
constexpr uint32_t kStrHide = 10325;
constexpr uint32_t kStrSignedInterval = 10471;
constexpr uint32_t kStrFromPrior = 10443;
constexpr uint32_t kStrPoints = 10472;
constexpr uint32_t kStrSustain = 10586;
constexpr int kHoverTimer = 1;
constexpr int kItemPercentVelocities = 208;
// The most bytes of event text that are kept, shown and accepted from typing.
constexpr int kTextChars = 16;

// Returns one part of a list separated by '|', counted from 0. In "a|b|c", index 1 skips to
// position 2 and gives "b", while index 3 finds no further separator and gives an empty string.
// For the last part the search fails, and substr stops at the end of the text.
std::string Field(const std::string& list, int index)
{
    CVrxTraceScope trace(kFileId, 1);
    size_t start = 0;
    for (int i = 0; i < index; ++i) {
        start = list.find('|', start);
        if (start == std::string::npos)
            return {};
        ++start;
    }
    return list.substr(start, list.find('|', start) - start);
}

// Replaces the first two "%s" marks in order. The second search starts behind the inserted text,
// so a "%s" inside the first argument is not filled in. Marks that are missing are skipped, and
// the rest of the format stays.
std::string Fill2(const std::string& format, const std::string& a, const std::string& b)
{
    CVrxTraceScope trace(kFileId, 2);
    std::string text = format;
    size_t at = text.find("%s");
    if (at != std::string::npos) {
        text.replace(at, 2, a);
        at = text.find("%s", at + a.size());
        if (at != std::string::npos)
            text.replace(at, 2, b);
    }
    return text;
}

// Counts decimal digits without the sign, for sizing edit fields: 480 gives 3, and 0 gives 1.
int Digits(int64_t value)
{
    CVrxTraceScope trace(kFileId, 3);
    int digits = 1;
    for (value = value < 0 ? -value : value; value >= 10; value /= 10)
        ++digits;
    return digits;
}

// The degree code is given the interval plus one: 0 semitones is passed as 1 and 12 as 13.
std::string IntervalName(int semitones)
{
    CVrxTraceScope trace(kFileId, 4);
    return GetDegreeText(MakeDegreeCode(semitones + 1, true));
}

// Quarters, a full stop and ticks; either part may be empty; an optional leading "-".
bool ParseQuarterTicks(std::string text, int32_t resolution, int32_t& value)
{
    // Failure returns false and leaves value untouched, so the caller can keep its own marker for
    // rejected text.
    CVrxTraceScope trace(kFileId, 6);
    const size_t first = text.find_first_not_of(" \t");
    const size_t last = text.find_last_not_of(" \t");
    if (first == std::string::npos)
        return false;
    text = text.substr(first, last - first + 1);
    bool negative = false;
    if (!text.empty() && text[0] == '-') {
        negative = true;
        text.erase(0, 1);
    }
    const size_t dot = text.find('.');
    const std::string quarters = text.substr(0, dot);
    const std::string ticks = dot == std::string::npos ? std::string() : text.substr(dot + 1);
    // Text of just "-" or "." has no digits on either side and is rejected, although one empty
    // side is allowed.
    if (quarters.empty() && ticks.empty())
        return false;
    // Reads plain digits, taking an empty part as 0. The size test comes before the next digit is
    // added, so a long run of digits fails before the 64-bit number can overflow.
    auto number = [](const std::string& part, int64_t& out) {
        out = 0;
        for (char c : part) {
            if (c < '0' || c > '9' || out > 0x7FFFFFFF)
                return false;
            out = out * 10 + (c - '0');
        }
        return true;
    };
    int64_t q = 0;
    int64_t t = 0;
    if (!number(quarters, q) || !number(ticks, t))
        return false;
    // The part behind the full stop is a tick count, not a fraction. At 480 ticks per quarter,
    // "2.120" gives 960 + 120 = 1080, "1.5" gives 485 and "-.60" gives -60. Totals that do not fit
    // a positive 32-bit number are refused.
    const int64_t total = q * std::max(1, resolution) + t;
    if (total > 0x7FFFFFFF)
        return false;
    value = int32_t(negative ? -total : total);
    return true;
}

// The rows of the lane in the order they are shown.
constexpr uint32_t kRowOrder[] = {RYN_ATTR_LOCATION,   RYN_ATTR_TYPE,         RYN_ATTR_PITCH,     RYN_ATTR_HIGH_TONE,
                                  RYN_ATTR_LOW_TONE,   RYN_ATTR_DURATION,     RYN_ATTR_TIMING,    RYN_ATTR_VELOCITY,
                                  RYN_ATTR_ROLL_DYNAMIC, RYN_ATTR_EQUALIZE,   RYN_ATTR_EQ_DEPTH,  RYN_ATTR_DYNAMIC,
                                  RYN_ATTR_DYN_DEPTH,  RYN_ATTR_INTERVAL,     RYN_ATTR_SLIDE_RATE, RYN_ATTR_BEND_LIMIT,
                                  RYN_ATTR_PRECISION,  RYN_ATTR_SUSTAIN,      RYN_ATTR_TEXT};

// The right and bottom edges are outside, so a point on the border of two touching rectangles
// belongs to one of them.
bool Inside(const KepRect& rect, const QPoint& point)
{
    CVrxTraceScope trace(kFileId, 7);
    return point.x() >= rect.left && point.x() < rect.right && point.y() >= rect.top && point.y() < rect.bottom;
}

// An attribute gets a row when the map holds it, even with the value KEP_NONE, or when it is the
// data attribute. A dataAttribute of 0 stands for none and matches nothing.
bool HasRowFor(uint32_t attribute, const RynLaneValues& values)
{
    CVrxTraceScope trace(kFileId, 8);
    return values.values.count(attribute) != 0 || (attribute != 0 && attribute == values.dataAttribute);
}
} // namespace

CRynSegmentPropCtrl::CRynSegmentPropCtrl(QWidget* parent)
    : CKepCtrl(parent)
    , grid_(new CKepPropGridCtrl(this))
{
    CVrxTraceScope trace(kFileId, 9);
    KepSetControlId(grid_, kGridId);
    // The lane has the arrow of its own: the editor's sizing cursor beside it must not carry over.
    setCursor(Qt::ArrowCursor);
    setMouseTracking(true);
    tipTimer_.setSingleShot(true);
    connect(&tipTimer_, &QTimer::timeout, this, [this] { ShowHideTip(); });
    // These fixed lists are filled once, because AddRow gives the grid pointers to them. Where a
    // text list exists, it has to match its value list entry for entry.
    for (int i = 0; i <= 4; ++i)
        dynamicValues_.push_back(i);
    for (int i = 0; i <= 5; ++i) {
        rollValues_.push_back(i);
        equalizeValues_.push_back(i);
        sustainValues_.push_back(i);
        sustainTexts_.push_back(Field(KepLoadString(kStrSustain), i));
    }
    const std::string signedFormat = KepLoadString(kStrSignedInterval);
    // Runs from 12 down to -12, so larger intervals stand at the top. The sign is filled in on its
    // own and the name is built from the size: -3 uses "-" and IntervalName(3). Zero has a text of
    // its own.
    for (int n = 12; n >= -12; --n) {
        intervalValues_.push_back(n);
        intervalTexts_.push_back(n == 0 ? KepLoadString(kStrFromPrior)
                                        : Fill2(signedFormat, n > 0 ? "+" : "-", IntervalName(n < 0 ? -n : n)));
    }
    for (int n = 1; n <= 12; ++n) {
        // The byte B1 is the plus-minus sign in Windows-1252, the single-byte encoding used for
        // the texts here.
        bendValues_.push_back(n);
        bendTexts_.push_back(Fill2(signedFormat, "\xB1", IntervalName(n)));
    }
}

CRynSegmentPropCtrl::~CRynSegmentPropCtrl() = default;

// Asks the setting on each call instead of keeping a copy. Without an application, velocities are
// shown as raw numbers.
bool CRynSegmentPropCtrl::PercentVelocities() const
{
    CVrxTraceScope trace(kFileId, 10);
    CKepApp* app = KepGetApp();
    return app != nullptr && app->GetGeneralItem(kItemPercentVelocities, 0) != 0;
}

void CRynSegmentPropCtrl::Attach(const CRynSegmentLayout* layout)
{
    CVrxTraceScope trace(kFileId, 40);
    // The lane draws and lays itself out from the shared layout from the start.
    if (layout == nullptr)
        AssertFail(178);
    // The layout is borrowed and read again on each use; it has to outlive the lane.
    layout_ = layout;
}

void CRynSegmentPropCtrl::Reposition()
{
    CVrxTraceScope trace(kFileId, 11);
    if (layout_ == nullptr)
        return;
    const KepRect& lane = layout_->GetLaneRect();
    // A lane without width or height hides the control, which leaves its parts where they were.
    // Otherwise the geometry is set before the parts are arranged, since ArrangeParts works from
    // width() and height().
    if (lane.Width() <= 0 || lane.Height() <= 0) {
        hide();
        return;
    }
    setGeometry(lane.left, lane.top, lane.Width(), lane.Height());
    show();
    ArrangeParts();
}

void CRynSegmentPropCtrl::OnSize()
{
    CVrxTraceScope trace(kFileId, 12);
    ArrangeParts();
}

// Derives the header, grid and hide button rectangles from the lane's size and the grid's row
// height. It has to run again when either the size or the number of rows changes, which is why
// OnSize, Reposition and Update end up here.
void CRynSegmentPropCtrl::ArrangeParts()
{
    CVrxTraceScope trace(kFileId, 13);
    const int32_t w = width();
    const int32_t h = height();
    const int32_t rowHeight = std::max(1, grid_->GetRowHeight());
    // The header is about a third taller than a row: a row height of 18 gives 73 / 3 + 1 = 25. The
    // grid then starts at 2 + 25 + 3 = 30.
    const int32_t headerHeight = (rowHeight * 4 + 1) / 3 + 1;
    // Docked: the header at the top of the lane and the rows under it, not a box floating in
    // the middle of the editor's height.
    const int32_t top = 2 + headerHeight + 3;
    // The grid takes the height of its rows but stops 4 pixels above the foot of the lane. In a
    // lane 200 high with top at 30, at most 166 remain, and a very low lane gives 0.
    const int32_t rowsHeight = std::min(grid_->GetTotalHeight(), std::max(0, h - top - 4));
    gridRect_ = KepRect{2, top, std::max(2, w - 2), top + rowsHeight};
    headerRect_ = KepRect{0, gridRect_.top - 3 - headerHeight, w, gridRect_.top - 3};
    // The button is a square centred in the header's height at the right end. A header of 25 gives
    // a side of min(17, 21, 15) = 15 and an offset of 5, so the button covers w - 20 to w - 5.
    const int32_t side = std::min({17, headerHeight - 4, headerHeight * 3 / 5});
    const int32_t offset = (headerHeight - side) / 2;
    hideRect_ = KepRect{headerRect_.right - headerHeight + offset, headerRect_.top + offset,
                        headerRect_.right - headerHeight + offset + side, headerRect_.top + offset + side};
    grid_->setGeometry(gridRect_.left, gridRect_.top, gridRect_.Width(), std::max(0, gridRect_.Height()));
    // Without a mode there are no rows to show, and a grid squeezed to no height is hidden as
    // well.
    grid_->setVisible(mode_ != 0 && gridRect_.Height() > 0);
    update();
}

KepRect CRynSegmentPropCtrl::GetSplitterRect(int32_t width) const
{
    CVrxTraceScope trace(kFileId, 14);
    // The whole docked pane can be dragged wider or narrower.
    return KepRect{x() - width, y() + headerRect_.top, x(), y() + height()};
}

// Decides whether the present rows can take the new values. Limits are built into the rows and
// tone lists, so a changed limit needs new rows, as does a changed mode or an attribute that gains
// or loses its row. Changed values alone do not. Mode 0 reports true in each case.
bool CRynSegmentPropCtrl::NeedsRebuild(int mode, const RynLaneValues& values, int32_t timingLimit) const
{
    CVrxTraceScope trace(kFileId, 15);
    if (mode == 0 || mode != mode_ || timingLimit != timingLimit_ || values.minimumDuration != minimumDuration_ ||
        values.lowestHighTone != lowCeiling_ || values.highestLowTone != highFloor_)
        return true;
    for (uint32_t attribute : kRowOrder) {
        if (HasRowFor(attribute, values) != (grid_->FindRow(int32_t(attribute)) != KEP_NONE))
            return true;
    }
    return false;
}

void CRynSegmentPropCtrl::Update(int mode, const RynLaneValues& values, int32_t timingLimit, bool force)
{
    CVrxTraceScope trace(kFileId, 16);
    // Without a placed segment the rows have nothing to refer to, so the mode falls back to 0 and
    // the grid ends up empty.
    if (layout_ == nullptr || !layout_->HasPlacement()) {
        if (mode != 0)
            AssertFail(235);
        mode = 0;
    }
    // This has to be worked out before the members below are overwritten, because NeedsRebuild
    // compares the new limits with the old ones held there.
    const bool rebuild = force || NeedsRebuild(mode, values, timingLimit);
    mode_ = mode;
    timingLimit_ = timingLimit;
    minimumDuration_ = values.minimumDuration;
    lowCeiling_ = values.lowestHighTone;
    highFloor_ = values.highestLowTone;
    // The text is stored ahead of both paths, since a text row gets its display from dataBytes_
    // through FormatRow.
    dataBytes_ = values.dataBytes.substr(0, kTextChars);
    if (!rebuild) {
        RefreshValues(values);
        return;
    }
    // Remembers the current row by its attribute, because its index may differ after the rebuild.
    // It is selected again if the new rows still contain that attribute.
    const int current = grid_->GetCurrentRow();
    const int32_t currentId = current != KEP_NONE ? grid_->GetRowId(current) : 0;
    const KepColor text = layout_ != nullptr ? layout_->GetForeColour() : KepGetSysColor(COLOR_WINDOWTEXT);
    const KepColor back = layout_ != nullptr ? layout_->GetColour(false) : KepGetSysColor(COLOR_WINDOW);
    const KepColor line = layout_ != nullptr ? layout_->GetColour(true) : KepGetSysColor(COLOR_BTNFACE);
    const KepColor system = KepGetSysColor(COLOR_WINDOWTEXT);
    // The rows are rebuilt with the values of the new content: text typed into the old ones is
    // not stored over them.
    grid_->DropEdit();
    grid_->SetColors(text, back, true, text, back, system, line, false, true, line, back);
    grid_->Reset(12, 16, 2);
    if (mode_ != 0)
        BuildRows(values);
    if (currentId != 0) {
        const int row = grid_->FindRow(currentId);
        if (row != KEP_NONE)
            grid_->SelectRow(row);
    }
    // The total height of the rows may have changed, so the grid's rectangle is worked out again
    // before repainting.
    ArrangeParts();
    grid_->update();
    update();
}

// Fills the choices for one end of a tone range so that the low tone cannot pass the high one;
// equal tones are allowed. With five labels, a highFloor_ of 2 offers 4, 3, 2 for the high tone,
// and a lowCeiling_ of 3 offers 3, 2, 1, 0 for the low one.
void CRynSegmentPropCtrl::BuildToneList(bool low)
{
    CVrxTraceScope trace(kFileId, 17);
    std::vector<int32_t>& values = low ? lowValues_ : highValues_;
    std::vector<std::string>& texts = low ? lowTexts_ : highTexts_;
    values.clear();
    texts.clear();
    const std::vector<std::string>& labels = layout_->GetRowLabels();
    const int32_t top = low ? lowCeiling_ : int32_t(labels.size()) - 1;
    const int32_t bottom = low ? 0 : highFloor_;
    for (int32_t row = top; row >= bottom; --row) {
        // A limit outside the labels is tolerated: rows without a label are left out instead of
        // being indexed.
        if (row < 0 || row >= int32_t(labels.size()))
            continue;
        values.push_back(row);
        texts.push_back(labels[size_t(row)]);
    }
}

// Refills the lists that depend on the layout and the values before adding rows that point to
// them. It relies on Update having set the limits, which BuildToneList and AddRow read from the
// members.
void CRynSegmentPropCtrl::BuildRows(const RynLaneValues& values)
{
    CVrxTraceScope trace(kFileId, 18);
    const std::vector<std::string>& labels = layout_->GetRowLabels();
    const std::vector<uint8_t>& bytes = layout_->GetRowBytes();
    pitchValues_.clear();
    pitchTexts_.clear();
    for (int32_t row = int32_t(labels.size()) - 1; row >= 0; --row) {
        // The stored value is the layout's byte for the row, or the row number where there is
        // none. Values and labels are added together from the top row down, so equal positions
        // belong together.
        pitchValues_.push_back(row < int32_t(bytes.size()) ? bytes[size_t(row)] : row);
        pitchTexts_.push_back(labels[size_t(row)]);
    }
    BuildToneList(true);
    BuildToneList(false);
    auto type = values.values.find(RYN_ATTR_TYPE);
    // A type missing from the list set by SetKinds is appended, so the row can still name the
    // event's present type. The entry stays until SetKinds fills the list again.
    if (type != values.values.end() && type->second != KEP_NONE &&
        std::find(typeValues_.begin(), typeValues_.end(), type->second) == typeValues_.end()) {
        CRynSegmentEvent facade;
        typeValues_.push_back(type->second);
        typeTexts_.push_back(facade.GetKindName(uint32_t(type->second)));
    }
    for (uint32_t attribute : kRowOrder) {
        if (HasRowFor(attribute, values))
            AddRow(attribute, values);
    }
}

void CRynSegmentPropCtrl::SetKinds(const std::vector<uint32_t>& kinds)
{
    CVrxTraceScope trace(kFileId, 19);
    typeValues_.clear();
    typeTexts_.clear();
    CRynSegmentEvent facade;
    for (uint32_t kind : kinds) {
        // Kind 0 is left out of the choices.
        if (kind == 0)
            continue;
        typeValues_.push_back(int32_t(kind));
        typeTexts_.push_back(facade.GetKindName(kind));
    }
}

// Describes one attribute to the grid, with its editor type, limits, display width and texts, and
// then adds it with its value. A missing placement or an attribute without a case adds no row.
void CRynSegmentPropCtrl::AddRow(uint32_t attribute, const RynLaneValues& values)
{
    CVrxTraceScope trace(kFileId, 20);
    const SegmentPlacement* placement = layout_->GetPlacement();
    if (placement == nullptr)
        return;
    // The part's track decides the kind when a part is attached; otherwise the placement's own
    // segment kind is used. The kind affects the row's name and the timing limits.
    const int partKind = layout_->GetPart() != nullptr ? RynTrackKind(layout_->GetPart()->trackId)
                                                        : placement->segmentKind;
    // Raised to at least 1 because the field widths below divide by it.
    const int32_t resolution = std::max(1, layout_->GetResolution());
    const int32_t length = layout_->GetLength();
    CKepPropRow row;
    row.id = int32_t(attribute);
    row.name = GetAttributeName(attribute, partKind);
    auto list = [&row](const std::vector<int32_t>& v, const std::vector<std::string>* t) {
        row.type = KEP_ROW_LIST;
        row.values = &v;
        row.texts = t;
    };
    auto percent = [&row]() {
        row.type = KEP_ROW_INTEGER;
        row.minimum = 0;
        row.maximum = 100;
        row.suffix = "%";
    };
    switch (attribute) {
    case RYN_ATTR_LOCATION: {
        // Wide enough for the song's longest bar label, not only the cell's own bar count.
        const int32_t bars = placement->timeSigs != nullptr ? placement->timeSigs->GetBarCount()
                                                            : placement->lastBar - placement->firstBar + 1;
        row.type = KEP_ROW_FORMATTED;
        row.flags = KEP_ROWF_POINT | KEP_ROWF_I;
        row.minimum = 0;
        // Positions are ticks from the start of the cell, so the last one is length - 1: a cell of
        // 1920 ticks allows 0 to 1919.
        row.maximum = std::max(0, length - 1);
        // The bar number gets at least two digits and the rest of the position seven more: 8 bars
        // give 9 characters and 120 bars give 10.
        row.parameter = std::max(2, Digits(bars)) + 7;
        break;
    }
    case RYN_ATTR_TYPE: list(typeValues_, &typeTexts_); break;
    case RYN_ATTR_PITCH: list(pitchValues_, &pitchTexts_); break;
    case RYN_ATTR_HIGH_TONE: list(highValues_, &highTexts_); break;
    case RYN_ATTR_LOW_TONE: list(lowValues_, &lowTexts_); break;
    case RYN_ATTR_DURATION:
        row.type = KEP_ROW_FORMATTED;
        row.flags = KEP_ROWF_POINT;
        row.minimum = minimumDuration_;
        row.maximum = length;
        // Sized by the whole quarters of the longest duration: 1920 ticks at 480 per quarter is 4,
        // one digit, so the field is 5 wide.
        row.parameter = Digits(length / resolution) + 4;
        break;
    case RYN_ATTR_TIMING: {
        const bool rhythm = partKind == 2;
        row.type = KEP_ROW_FORMATTED;
        row.flags = rhythm ? KEP_ROWF_POINT | KEP_ROWF_SIGNS : KEP_ROWF_POINT;
        // Part kind 2 allows timing in both directions, so a limit of 240 gives -240 to 240. Other
        // kinds start at 1 and go up to 240.
        row.minimum = rhythm ? -timingLimit_ : 1;
        row.maximum = timingLimit_;
        row.parameter = Digits(timingLimit_ / resolution) + 5;
        break;
    }
    case RYN_ATTR_VELOCITY:
        row.type = KEP_ROW_INTEGER;
        // The shown range has to match ShownValue and GetValues, which test the same setting: 0 to
        // 100 with a percent sign, or the raw 0 to 127 in brackets.
        if (PercentVelocities()) {
            percent();
        } else {
            row.minimum = 0;
            row.maximum = 127;
            row.prefix = "[";
            row.suffix = "]";
        }
        break;
    case RYN_ATTR_ROLL_DYNAMIC:
        // This list and the two below have no texts. Their entries are drawn as shapes through
        // WM_DRAWITEM in OnMessage.
        list(rollValues_, nullptr);
        row.flags = KEP_ROWF_OWNERDRAW;
        break;
    case RYN_ATTR_EQUALIZE:
        list(equalizeValues_, nullptr);
        row.flags = KEP_ROWF_OWNERDRAW;
        break;
    case RYN_ATTR_DYNAMIC:
        list(dynamicValues_, nullptr);
        row.flags = KEP_ROWF_OWNERDRAW;
        break;
    case RYN_ATTR_EQ_DEPTH:
    case RYN_ATTR_DYN_DEPTH:
    case RYN_ATTR_SLIDE_RATE: percent(); break;
    case RYN_ATTR_INTERVAL: list(intervalValues_, &intervalTexts_); break;
    case RYN_ATTR_BEND_LIMIT: list(bendValues_, &bendTexts_); break;
    case RYN_ATTR_PRECISION:
        row.type = KEP_ROW_INTEGER;
        row.minimum = kRynMinBendPoints;
        row.maximum = kRynMaxBendPoints;
        row.suffix = " " + KepLoadString(kStrPoints);
        break;
    case RYN_ATTR_SUSTAIN: list(sustainValues_, &sustainTexts_); break;
    case RYN_ATTR_TEXT:
        row.type = KEP_ROW_TEXT;
        row.flags = KEP_ROWF_NOSPACE;
        row.parameter = kTextChars;
        break;
    default: AssertFail(663); return;
    }
    // The data attribute has no number. Its row carries 0 as a filler, and the visible text comes
    // from dataBytes_.
    if (attribute == values.dataAttribute) {
        grid_->AddRow(row, 0, false);
        return;
    }
    // The lookup throws for a missing key, so callers test HasRowFor first. KEP_NONE marks an
    // attribute without a single value; its row is added as unset, with the minimum as a filler.
    const int32_t value = values.values.at(attribute);
    if (value == KEP_NONE)
        grid_->AddRow(row, row.minimum, true);
    else
        grid_->AddRow(row, ShownValue(attribute, value), false);
}

// Converts a stored value to the number in the grid, and GetValues does the reverse, so a change
// to one needs the matching change in the other. The slide rate is read from bits 7 to 13 and
// turned round, so a larger stored value shows a smaller percentage. From 8256, for example, 64 is
// taken.
int32_t CRynSegmentPropCtrl::ShownValue(uint32_t attribute, int32_t value) const
{
    CVrxTraceScope trace(kFileId, 21);
    switch (attribute) {
    case RYN_ATTR_SLIDE_RATE: return 100 - VelocityToPercent((value >> 7) & 0x7F);
    case RYN_ATTR_VELOCITY: return PercentVelocities() ? VelocityToPercent(value) : value;
    case RYN_ATTR_EQ_DEPTH:
    case RYN_ATTR_DYN_DEPTH: return VelocityToPercent(value);
    default: return value;
    }
}

// Writes new values into the existing rows without touching their limits or lists. It relies on
// NeedsRebuild having found the same set of rows.
void CRynSegmentPropCtrl::RefreshValues(const RynLaneValues& values)
{
    CVrxTraceScope trace(kFileId, 22);
    for (uint32_t attribute : kRowOrder) {
        const int row = grid_->FindRow(int32_t(attribute));
        if (row == KEP_NONE || !HasRowFor(attribute, values))
            continue;
        if (attribute == values.dataAttribute) {
            // The number stays 0 whatever the text is, so the row is redrawn explicitly to show
            // the new bytes.
            grid_->SetValue(row, 0);
            grid_->RedrawRow(row);
            continue;
        }
        const int32_t value = values.values.at(attribute);
        if (value == KEP_NONE)
            grid_->SetValueUnset(row);
        else
            grid_->SetValue(row, ShownValue(attribute, value));
    }
    grid_->update();
}

// Reads the grid back into stored units. Unset rows are left out, so an attribute missing from the
// result means no value was chosen. The limits in the caller's record are not changed.
void CRynSegmentPropCtrl::GetValues(RynLaneValues& out) const
{
    CVrxTraceScope trace(kFileId, 23);
    out.values.clear();
    out.dataAttribute = 0;
    out.dataBytes.clear();
    for (int i = 0; i < grid_->GetRowCount(); ++i) {
        if (grid_->IsValueUnset(i))
            continue;
        const auto attribute = uint32_t(grid_->GetRowId(i));
        const int32_t shown = grid_->GetValue(i);
        switch (attribute) {
        case RYN_ATTR_TEXT:
            out.dataAttribute = RYN_ATTR_TEXT;
            out.dataBytes = dataBytes_;
            break;
        // Reverses ShownValue and writes the same 7-bit number into both halves, since 129 is 128
        // + 1: 64 * 129 = 8256, which is 64 in the upper seven bits and 64 in the lower.
        case RYN_ATTR_SLIDE_RATE: out.values[attribute] = (PercentToVelocity(100 - shown) & 0x7F) * 129; break;
        case RYN_ATTR_VELOCITY:
            out.values[attribute] = PercentVelocities() ? PercentToVelocity(shown) : shown;
            break;
        case RYN_ATTR_EQ_DEPTH:
        case RYN_ATTR_DYN_DEPTH: out.values[attribute] = PercentToVelocity(shown); break;
        default: out.values[attribute] = shown; break;
        }
    }
}

void CRynSegmentPropCtrl::EditCurrentRow()
{
    CVrxTraceScope trace(kFileId, 24);
    const int row = grid_->GetCurrentRow();
    if (row != KEP_NONE)
        grid_->BeginEdit(row);
}

std::string CRynSegmentPropCtrl::GetRowText(uint32_t attribute) const
{
    CVrxTraceScope trace(kFileId, 25);
    const int row = grid_->FindRow(int32_t(attribute));
    return row == KEP_NONE ? std::string() : grid_->GetValueText(row);
}

// Builds the text of a formatted row for the grid. Positions come in relative to the cell, so the
// layout's start is added first: start 3840 and value 480 look up tick 4320. An empty string
// stands for a position that cannot be named.
std::string CRynSegmentPropCtrl::FormatRow(uint32_t attribute, int32_t value) const
{
    CVrxTraceScope trace(kFileId, 26);
    const int32_t resolution = layout_ != nullptr ? layout_->GetResolution() : 1;
    switch (attribute) {
    case RYN_ATTR_LOCATION: {
        const SegmentPlacement* placement = layout_ != nullptr ? layout_->GetPlacement() : nullptr;
        if (placement == nullptr || placement->timeSigs == nullptr)
            return {};
        RynBarBeat position;
        if (!placement->timeSigs->TickToBarBeat(position, layout_->GetStart() + value))
            return {};
        std::string text;
        placement->timeSigs->FormatPosition(text, position, placement->pickupBars);
        return text;
    }
    case RYN_ATTR_DURATION:
    case RYN_ATTR_TIMING: return RynFormatTicks(value, std::max(1, resolution));
    case RYN_ATTR_TEXT: {
        // The text ends at the first zero byte or after 16 bytes, whichever comes first. If there
        // is no zero byte, find gives npos and the minimum picks 16.
        const size_t end = dataBytes_.find('\0');
        return dataBytes_.substr(0, std::min<size_t>(kTextChars, end));
    }
    default: return {};
    }
}

// The counterpart of FormatRow for typed text. KEP_NONE tells the grid that the text was not
// understood; other results are in the row's own units.
int32_t CRynSegmentPropCtrl::ParseRow(uint32_t attribute, const std::string& text) const
{
    CVrxTraceScope trace(kFileId, 27);
    const int32_t resolution = layout_ != nullptr ? layout_->GetResolution() : 1;
    switch (attribute) {
    case RYN_ATTR_LOCATION: {
        const SegmentPlacement* placement = layout_ != nullptr ? layout_->GetPlacement() : nullptr;
        if (placement == nullptr || placement->timeSigs == nullptr)
            return KEP_NONE;
        RynBarBeat position;
        if (!placement->timeSigs->ParsePosition(position, text, placement->pickupBars))
            return KEP_NONE;
        const int32_t tick = placement->timeSigs->BarBeatToTick(position);
        if (tick == KEP_NONE)
            return KEP_NONE;
        // Turns the song position back into one relative to the cell. With start 3840 and length
        // 1920, tick 4320 gives 480, while 3839 and 5760 lie outside and are refused.
        const int32_t relative = tick - layout_->GetStart();
        // A bar outside the edited cell names no place in it.
        return relative < 0 || relative >= layout_->GetLength() ? KEP_NONE : relative;
    }
    case RYN_ATTR_DURATION:
    case RYN_ATTR_TIMING: {
        int32_t value = 0;
        return ParseQuarterTicks(text, resolution, value) ? value : KEP_NONE;
    }
    case RYN_ATTR_TEXT: {
        const size_t first = text.find_first_not_of(" \t\r\n");
        const size_t last = text.find_last_not_of(" \t\r\n");
        // The text cannot travel in the integer result, so it is stored in dataBytes_ from this
        // const method and 0 is returned as the row's value. Blank input is accepted and clears
        // the text; longer input is cut to 16 bytes after trimming.
        auto* self = const_cast<CRynSegmentPropCtrl*>(this);
        self->dataBytes_ = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
        self->dataBytes_.resize(std::min<size_t>(self->dataBytes_.size(), kTextChars));
        return 0;
    }
    default: return KEP_NONE;
    }
}

LRESULT CRynSegmentPropCtrl::OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 28);
    if (message == KEP_GRID_PARSE) {
        const auto* text = reinterpret_cast<const char*>(lParam);
        // The result goes back as an unsigned 32-bit pattern, so a negative number is not
        // sign-extended in a wider LRESULT. Null text is parsed as empty.
        return LRESULT(uint32_t(ParseRow(uint32_t(wParam), text != nullptr ? text : "")));
    }
    if (message == KEP_GRID_FORMAT) {
        // The string is kept in a member because the grid gets a bare pointer to it. That pointer
        // holds until the next format request replaces the text.
        formatted_ = FormatRow(uint32_t(wParam), int32_t(lParam));
        return reinterpret_cast<LRESULT>(formatted_.c_str());
    }
    if (message == WM_DRAWITEM) {
        const auto* item = reinterpret_cast<const KepDrawItemStruct*>(lParam);
        if (item == nullptr || item->dc == nullptr)
            return 0;
        const auto attribute = uint32_t(item->itemId);
        if (attribute != RYN_ATTR_DYNAMIC && attribute != RYN_ATTR_ROLL_DYNAMIC && attribute != RYN_ATTR_EQUALIZE)
            return 1;
        RynOwnerDrawItem draw;
        draw.dc = item->dc;
        draw.rect = item->rcItem;
        // The value 0x80000000 means there is no shape to draw. It is used for control type 0 and
        // for numbers at or above the shape count, and it leads to a plain background fill.
        draw.itemData = item->ctlType == 0 ? 0x80000000u : uint32_t(item->itemData);
        draw.selected = (item->itemState & ODS_SELECTED) != 0;
        draw.focused = (item->itemState & ODS_FOCUS) != 0;
        if (draw.itemData != 0x80000000u && int(draw.itemData) >= RYN_DYNAMIC_SHAPE_COUNT)
            draw.itemData = 0x80000000u;
        if (draw.itemData == 0x80000000u)
            item->dc->FillSolidRect(item->rcItem, layout_ != nullptr ? layout_->GetColour(false) : 0xFFFFFF);
        else
            RynDrawDynamicItem(draw, attribute == RYN_ATTR_EQUALIZE);
        return 1;
    }
    return CKepCtrl::OnMessage(message, wParam, lParam);
}

bool CRynSegmentPropCtrl::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 29);
    if (id != kGridId)
        return CKepCtrl::OnCommand(id, code, lParam);
    switch (code) {
    case KEP_GN_CHANGED: {
        const int current = grid_->GetCurrentRow();
        const auto attribute = current != KEP_NONE ? uint32_t(grid_->GetRowId(current)) : 0u;
        // Changing one end of the tone range moves the limit of the other. A low tone set to 50
        // makes highFloor_ 50, and the high list is rebuilt to end there. This comes before the
        // parent is notified, so the partner's choices already fit. An unset value changes no
        // limit.
        if (attribute == RYN_ATTR_LOW_TONE || attribute == RYN_ATTR_HIGH_TONE) {
            const bool low = attribute == RYN_ATTR_LOW_TONE;
            const int partner = grid_->FindRow(int32_t(low ? RYN_ATTR_HIGH_TONE : RYN_ATTR_LOW_TONE));
            if (partner == KEP_NONE) {
                AssertFail(1135);
            } else if (!grid_->IsValueUnset(current)) {
                if (low)
                    highFloor_ = grid_->GetValue(current);
                else
                    lowCeiling_ = grid_->GetValue(current);
                BuildToneList(!low);
                grid_->RedrawRow(partner);
            }
        }
        KepNotifyParent(this, kValuesChanged);
        break;
    }
    // Tab past the rows gives the focus back to the parent, while moving up or down past the end
    // wraps round to the last or first row.
    case KEP_GN_TABOUT:
        if (parentWidget() != nullptr)
            parentWidget()->setFocus();
        break;
    case KEP_GN_UPOUT:
        if (grid_->GetRowCount() > 0)
            grid_->SelectRow(grid_->GetRowCount() - 1);
        break;
    case KEP_GN_DOWNOUT:
        if (grid_->GetRowCount() > 0)
            grid_->SelectRow(0);
        break;
    default: break;
    }
    return true;
}

void CRynSegmentPropCtrl::focusInEvent(QFocusEvent* event)
{
    CVrxTraceScope trace(kFileId, 30);
    CKepCtrl::focusInEvent(event);
    // The lane passes the focus on instead of keeping it: to the grid when it has rows, otherwise
    // back to the parent.
    if (grid_->GetRowCount() > 0)
        grid_->setFocus();
    else if (parentWidget() != nullptr)
        parentWidget()->setFocus();
}

void CRynSegmentPropCtrl::keyPressEvent(QKeyEvent* event)
{
    CVrxTraceScope trace(kFileId, 31);
    // F2 without modifiers opens the current row for editing; other keys go to the base class.
    if (event->key() == Qt::Key_F2 && event->modifiers() == Qt::NoModifier && grid_->GetCurrentRow() != KEP_NONE) {
        EditCurrentRow();
        event->accept();
        return;
    }
    CKepCtrl::keyPressEvent(event);
}

void CRynSegmentPropCtrl::OnDraw(KepDC& dc)
{
    CVrxTraceScope trace(kFileId, 32);
    const KepColor back = layout_ != nullptr ? layout_->GetColour(false) : KepGetSysColor(COLOR_WINDOW);
    const KepColor text = layout_ != nullptr ? layout_->GetForeColour() : KepGetSysColor(COLOR_WINDOWTEXT);
    const KepColor faint = layout_ != nullptr ? layout_->GetLightFore() : text;
    dc.FillSolidRect(KepRect{0, 0, width(), height()}, back);
    const KepBrush ink = KepBrush::Solid(text);
    // The lane's own pane, from its header to the foot of the editor.
    dc.FrameRect(KepRect{0, headerRect_.top, width(), height()}, KepBrush::Solid(faint));
    if (mode_ != 0)
        dc.FrameRect(KepRect{gridRect_.left - 2, gridRect_.top - 4, gridRect_.right + 2, gridRect_.bottom + 2}, ink);
    dc.FrameRect(headerRect_, ink);
    // The outline marks the button under the pointer. The pressed look, with colours swapped,
    // needs pressed_ as well.
    if (hover_)
        dc.FrameRect(KepRect{hideRect_.left - 1, hideRect_.top - 1, hideRect_.right + 1, hideRect_.bottom + 1},
                     KepBrush::Solid(faint));
    KepColor crossColour = text;
    if (pressed_ && hover_) {
        dc.FillSolidRect(hideRect_, text);
        crossColour = back;
    } else {
        dc.FrameRect(hideRect_, ink);
    }
    KepRect cross{hideRect_.left + 2, hideRect_.top + 2, hideRect_.right - 2, hideRect_.bottom - 2};
    // The cross is drawn in by a further ninth of its width on each side. A button of 15 leaves 11
    // after the first inset, and a ninth of 1 makes it 9 wide.
    const int32_t ninth = cross.Width() / 9;
    cross = KepRect{cross.left + ninth, cross.top + ninth, cross.right - ninth, cross.bottom - ninth};
    // The cross gets thicker with the button by repeating both diagonals one pixel to the right: a
    // side of 15 gives 15 / 7 + 1 = 3 strokes.
    const int strokes = hideRect_.Width() / 7 + 1;
    KepPen pen;
    pen.color = crossColour;
    dc.SelectPen(pen);
    for (int i = 0; i < strokes; ++i) {
        dc.MoveTo(cross.left + i, cross.top);
        dc.LineTo(cross.right + i, cross.bottom);
        dc.MoveTo(cross.left + i, cross.bottom - 1);
        dc.LineTo(cross.right + i, cross.top - 1);
    }
    KepLogFont font = grid_->GetValueFont();
    font.weight = mode_ != 0 ? 700 : 400;
    dc.SelectFont(font);
    dc.SetTextColor(text);
    dc.SetBkMode(TRANSPARENT);
    // The caption stops 2 pixels before the hide button. The mode is the index into the caption
    // list; mode 0 is centred in normal weight, the others are bold at the left and shortened with
    // an ellipsis.
    KepRect label{headerRect_.left, headerRect_.top, hideRect_.left - 2, headerRect_.bottom};
    const std::string caption = Field(KepLoadString(kStrHeader), mode_);
    if (mode_ == 0)
        dc.DrawText(caption, label, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    else
        dc.DrawText("  " + caption, label, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
}

void CRynSegmentPropCtrl::SetHover(bool hover)
{
    CVrxTraceScope trace(kFileId, 33);
    if (hover == hover_)
        return;
    hover_ = hover;
    // Leaving the button also cancels a press, so coming back with the button still down does not
    // arm it again.
    if (!hover)
        pressed_ = false;
    if (hover)
        SetTimer(kHoverTimer, 100);
    else
        KillTimer(kHoverTimer);
    update();
}

void CRynSegmentPropCtrl::OnTimer(int id)
{
    CVrxTraceScope trace(kFileId, 34);
    if (id != kHoverTimer)
        return;
    // A pointer that leaves the lane straight from the button sends no further moves here. The
    // timer therefore checks its position every 100 ms while the button is hovered.
    const QPoint at = mapFromGlobal(QCursor::pos());
    if (!Inside(hideRect_, at))
        SetHover(false);
}

void CRynSegmentPropCtrl::mousePressEvent(QMouseEvent* event)
{
    CVrxTraceScope trace(kFileId, 35);
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        KepPostNotify(this, kRightButton);
        return;
    }
    if (event->button() == Qt::LeftButton && Inside(hideRect_, at)) {
        pressed_ = true;
        // Cleared so that SetHover does not return early: it then starts the polling timer again
        // and repaints. SetHover(true) leaves pressed_ as set above.
        hover_ = false;
        SetHover(true);
        update();
    }
}

void CRynSegmentPropCtrl::mouseMoveEvent(QMouseEvent* event)
{
    CVrxTraceScope trace(kFileId, 36);
    const QPoint at = event->position().toPoint();
    // A move pops the tip; it comes back once the pointer rests on the button again.
    const bool realMove = at != lastMouse_;
    if (realMove) {
        lastMouse_ = at;
        // Qt lets a tip fade out; the pointer's move takes it away at once.
        KepHideTipNow();
        tipTimer_.stop();
    }
    // The hover state is updated before the tip delay is started, because the delay applies just
    // while the pointer is on the button.
    SetHover(Inside(hideRect_, at));
    if (realMove && hover_)
        tipTimer_.start(kTipDelayMs);
}

void CRynSegmentPropCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    CVrxTraceScope trace(kFileId, 37);
    const QPoint at = event->position().toPoint();
    const bool inside = Inside(hideRect_, at);
    // A click counts when it was pressed and released on the button. Dragging off has already
    // cleared pressed_ through SetHover.
    if (event->button() == Qt::LeftButton && inside && pressed_)
        KepPostNotify(this, kHideClicked);
    pressed_ = false;
    update();
}

bool CRynSegmentPropCtrl::event(QEvent* event)
{
    CVrxTraceScope trace(kFileId, 38);
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // The lane keeps its own delay: a request while it runs waits for it.
        if (hover_ && Inside(hideRect_, help->pos())) {
            if (!tipTimer_.isActive())
                ShowHideTip();
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return CKepCtrl::event(event);
}

void CRynSegmentPropCtrl::ShowHideTip()
{
    CVrxTraceScope trace(kFileId, 39);
    // The delay may run out after the polling timer has ended the hover, so the state is checked
    // again before the tip appears.
    if (!hover_)
        return;
    QToolTip::setFont(VrxGetAppFont(false, false));
    QToolTip::showText(QCursor::pos(), QString::fromStdString(Cp1252ToUtf8(KepLoadString(kStrHide))), this, QRect(),
                       kTipShownMs);
}
