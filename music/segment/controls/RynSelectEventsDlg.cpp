/*
 * Lets the user describe which events to select and returns that as a criteria record. Setup must
 * supply the placement, row labels and kinds before OnInitDialog fills the lists and replaces the
 * edit boxes. All criteria share the two values first_ and second_, whose meaning (ticks, kind,
 * velocity or row) depends on the current criterion. Text boxes write them when editing finishes,
 * lists when an entry is picked, and SetCriterion resets them on every change of criterion.
 * GetCriteria finally copies them into the fields that fit.
 */
#include "music/segment/controls/RynSelectEventsDlg.h"

#include "framework/app/KepApp.h"
#include "framework/controls/VrxEditCtrl.h"
#include "music/basics/MusicValueTypes.h"
#include "music/events/RynSegmentEvent.h"
#include "music/events/RynSymbolContext.h"
#include "music/events/RynTimeSigArray.h"
#include "platform/core/Cp1252.h"
#include "platform/resources/KepResources.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/UiDefs.h"
#include "common/VrxTraceScope.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>

#include <algorithm>

namespace {
// Passed to each trace scope with a number that is unique within this file.
constexpr uint16_t kFileId = 2316;
}  // namespace

namespace {
// The control ids have to agree with those in the dialog template. The two ids after kReplace
// belong to the other combine radios, which the code reaches as kReplace + 1 and kReplace + 2.
constexpr int kLocationRadio = 11843;
constexpr int kTypeRadio = 11824;
constexpr int kDurationRadio = 11842;
constexpr int kVelocityRadio = 11826;
constexpr int kRowRadio = 11827;
constexpr int kFromLocation = 11828;
constexpr int kToLocation = 11829;
constexpr int kShortest = 11830;
constexpr int kLongest = 11831;
constexpr int kLowest = 11834;
constexpr int kHighest = 11835;
constexpr int kTypeList = 11832;
constexpr int kRowList = 11833;
constexpr int kLocationTo = 11839;
constexpr int kDurationTo = 11840;
constexpr int kVelocityTo = 11841;
constexpr int kReplace = 11836;
constexpr int kItemPercentVelocities = 208;
constexpr uint32_t kStrTone = 10587;
// Lies just above the highest velocity, 127, and marks a velocity bound left empty. GetCriteria
// turns it into KEP_NONE.
constexpr int32_t kNoVelocity = 128;

// The position plus one is the criterion number, so the order must match the rows of the edit
// table below and the cases of every switch on the criterion.
constexpr int kRadios[] = {kLocationRadio, kTypeRadio, kDurationRadio, kVelocityRadio, kRowRadio};
// The edits of each criterion, 0 where it has a list.
constexpr int kEdits[5][2] = {{kFromLocation, kToLocation}, {0, 0}, {kShortest, kLongest}, {kLowest, kHighest}, {0, 0}};

// The dialog's own strings are in code page 1252, while Qt needs Unicode; text going to a control
// passes through here.
QString Ui(const std::string& text)
{
    CVrxTraceScope trace(kFileId, 1);
    return QString::fromStdString(Cp1252ToUtf8(text));
}

// Returns 1 to 5, or 0 for an id that is no bound. The id must not be 0 itself, since 0 fills the
// rows of the criteria that use a list.
int CriterionOfEdit(int id)
{
    CVrxTraceScope trace(kFileId, 2);
    for (int c = 0; c < 5; ++c)
        if (kEdits[c][0] == id || kEdits[c][1] == id)
            return c + 1;
    return 0;
}

// Reads "quarters.ticks", where the part after the dot is a count of ticks and not a decimal
// fraction. At a resolution of 480, "2.30" gives 2 * 480 + 30 = 990, and ".5" gives 5. Empty text,
// a lone dot and a second dot are refused, and value is written only on success.
bool ParseQuarters(std::string text, int32_t resolution, int32_t& value)
{
    CVrxTraceScope trace(kFileId, 3);
    const size_t dot = text.find('.');
    const std::string quarters = text.substr(0, dot);
    const std::string ticks = dot == std::string::npos ? std::string() : text.substr(dot + 1);
    if (quarters.empty() && ticks.empty())
        return false;
    int64_t q = 0;
    int64_t t = 0;
    for (char c : quarters) {
        // The size is checked before each multiplication, which keeps both numbers small enough
        // for the 64-bit product below; the total is then tested against the 32-bit range.
        if (c < '0' || c > '9' || q > 0xFFFFFF)
            return false;
        q = q * 10 + (c - '0');
    }
    for (char c : ticks) {
        if (c < '0' || c > '9' || t > 0xFFFFFF)
            return false;
        t = t * 10 + (c - '0');
    }
    const int64_t total = q * std::max(1, resolution) + t;
    if (total > 0x7FFFFFFF)
        return false;
    value = int32_t(total);
    return true;
}
} // namespace

CRynSelectEventsDlg::CRynSelectEventsDlg(QWidget* parent)
    : CKepDialog(kTemplateId, parent)
{
    CVrxTraceScope trace(kFileId, 4);
    CKepApp* app = KepGetApp();
    // Read once here, so a change of the setting does not affect a dialog that already exists.
    percent_ = app != nullptr && app->GetGeneralItem(kItemPercentVelocities, 0) != 0;
}

void CRynSelectEventsDlg::Setup(int partKind, const SegmentPlacement& placement,
                                const std::vector<std::string>& rowLabels, const std::vector<uint32_t>& kinds)
{
    CVrxTraceScope trace(kFileId, 5);
    // Only the addresses are stored, so passing temporaries would leave the dialog with dangling
    // pointers.
    placement_ = &placement;
    rows_ = &rowLabels;
    kinds_ = &kinds;
    // Part kinds 2, 4 and 5 offer the velocity and row criteria; for the others OnInitDialog hides
    // both.
    noRowCriterion_ = partKind != 2 && partKind != 4 && partKind != 5;
    rowLabel_ = partKind == 2 ? KepLoadString(kStrTone) : GetAttributeName(RYN_ATTR_PITCH, partKind);
}

QLineEdit* CRynSelectEventsDlg::Edit(int id) const
{
    // Gives null when the item is missing or is not a line edit. After OnInitDialog has replaced
    // the boxes, the same ids lead to the new ones.
    CVrxTraceScope trace(kFileId, 6);
    return qobject_cast<QLineEdit*>(GetDlgItem(id));
}

bool CRynSelectEventsDlg::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 7);
    CKepDialog::OnInitDialog();
    auto* types = qobject_cast<QComboBox*>(GetDlgItem(kTypeList));
    auto* rows = qobject_cast<QComboBox*>(GetDlgItem(kRowList));
    CRynSegmentEvent facade;
    // Entry 0 is skipped, so list position n stands for kinds entry n + 1; the handler for a
    // picked type adds that one back.
    if (kinds_ != nullptr && types != nullptr)
        for (size_t i = 1; i < kinds_->size(); ++i)
            types->addItem(Ui(" " + facade.GetKindName((*kinds_)[i])));
    // Inserting each label at the front reverses the order, which puts row 0 at the bottom. With
    // three rows, list position 2 is row 0.
    if (rows_ != nullptr && rows != nullptr)
        for (const std::string& label : *rows_)
            rows->insertItem(0, Ui(" " + label));
    // The bounds are typed into the program's filtered boxes, in place of the form's items: a
    // click or the focus selects a box's whole text, so that what is typed replaces it.
    const auto filter = [this](int id, int length, const char* allowed, bool digits) {
        QLineEdit* item = Edit(id);
        if (item == nullptr)
            return;
        auto* edit = new CVrxEditCtrl(item->parentWidget());
        edit->setFont(item->font());
        KepReplaceDlgItem(this, id, edit);
        edit->setMaxLength(length);
        edit->SetFilter(false, digits, allowed, "");
        // Qt also emits editingFinished when the focus leaves an untouched box, which is why
        // EditFinished checks for a modification first.
        connect(edit, &QLineEdit::editingFinished, this, [this, id]() { EditFinished(id); });
    };
    // Lengths and extra characters follow what ParseValue accepts for each criterion: durations
    // need the dot, and three digits are enough for a velocity up to 127 or 100 percent.
    filter(kFromLocation, 10, ".i", true);
    filter(kToLocation, 10, ".i", true);
    filter(kShortest, 6, ".", true);
    filter(kLongest, 6, ".", true);
    filter(kLowest, 3, "", true);
    filter(kHighest, 3, "", true);
    // Without percentages, paintEvent draws an opening bracket to the left of each velocity box,
    // so the boxes move right by a fifth of their width.
    if (!percent_)
        for (int id : {kLowest, kHighest})
            if (QLineEdit* edit = Edit(id))
                edit->move(edit->x() + edit->width() / 5, edit->y());
    if (noRowCriterion_) {
        for (int id : {kVelocityRadio, kLowest, kHighest, kVelocityTo, kRowRadio, kRowList})
            if (QWidget* item = GetDlgItem(id))
                item->hide();
    } else if (auto* radio = qobject_cast<QAbstractButton*>(GetDlgItem(kRowRadio))) {
        // The label is in code page 1252, so the radio's text is brought to that encoding for the
        // replacement and converted back by Ui.
        std::string text = Utf8ToCp1252(radio->text().toStdString());
        const size_t at = text.find("%s");
        if (at != std::string::npos)
            text.replace(at, 2, rowLabel_);
        radio->setText(Ui(text));
    }
    // Qt emits activated for a choice by the user and not for setCurrentIndex, so SetCriterion has
    // to set the values itself. The list has entries only if kinds_ was given, which makes the
    // dereference valid.
    if (types != nullptr)
        connect(types, &QComboBox::activated, this, [this](int index) { first_ = second_ = int32_t((*kinds_)[size_t(index) + 1]); });
    // Undoes the reversed order of the list: with three rows, position 0 is row 2 and position 2
    // is row 0.
    if (rows != nullptr)
        connect(rows, &QComboBox::activated, this, [this, rows](int index) { first_ = second_ = rows->count() - 1 - index; });
    // The criterion and how its events combine with the selection are two choices: the form's
    // radios are siblings, so each choice gets a group of its own, or a click in one would clear the other.
    const auto group = [this](std::initializer_list<int> ids) {
        auto* buttons = new QButtonGroup(this);
        for (int id : ids)
            if (auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(id)))
                buttons->addButton(button);
    };
    group({kLocationRadio, kTypeRadio, kDurationRadio, kVelocityRadio, kRowRadio});
    group({kReplace, kReplace + 1, kReplace + 2});
    combine_ = 1;
    CheckDlgButton(kReplace, true);
    CheckDlgButton(kLocationRadio, true);
    // paintEvent draws nothing of its own until this is set, when the boxes it measures have been
    // replaced and moved.
    initialised_ = true;
    // Comes last because it fills, enables and focuses the controls prepared above.
    SetCriterion(1);
    return false;
}

// Turns a clicked radio into its number: the position in kRadios plus one for a criterion, or 1 to
// 3 for the way of combining. Everything else goes to the base class.
bool CRynSelectEventsDlg::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 8);
    if (code == BN_CLICKED) {
        for (int c = 0; c < 5; ++c)
            if (id == kRadios[c]) {
                SetCriterion(c + 1);
                return true;
            }
        if (id >= kReplace && id <= kReplace + 2) {
            SetCombine(id - kReplace + 1);
            return true;
        }
    }
    return CKepDialog::OnCommand(id, code, lParam);
}

// Turns a stored bound into the text of its box. An absent bound, an id without a box or a
// position that cannot be converted gives empty text.
std::string CRynSelectEventsDlg::FormatValue(int id, int32_t value) const
{
    CVrxTraceScope trace(kFileId, 9);
    switch (CriterionOfEdit(id)) {
    case 1: {
        if (value == KEP_NONE || placement_ == nullptr || placement_->timeSigs == nullptr)
            return {};
        RynBarBeat position;
        // Location bounds count from the start of the placement's first bar, so that start is
        // added before looking up bar and beat.
        const int32_t start = placement_->timeSigs->GetBarSpan(placement_->firstBar).first;
        if (!placement_->timeSigs->TickToBarBeat(position, start + value))
            return {};
        std::string text;
        placement_->timeSigs->FormatPosition(text, position, placement_->pickupBars);
        return text;
    }
    case 3: {
        if (value == KEP_NONE)
            return {};
        return RynFormatTicks(value, std::max(1, placement_ != nullptr ? placement_->resolution : 1));
    }
    case 4:
        if (value == kNoVelocity)
            return {};
        return std::to_string(percent_ ? VelocityToPercent(value) : value);
    default: return {};
    }
}

// The counterpart of FormatValue: reads what the user typed into the same unit that first_ and
// second_ hold. False means the text cannot be used, and EditFinished then keeps the former value.
bool CRynSelectEventsDlg::ParseValue(int id, const std::string& text, int32_t& value) const
{
    CVrxTraceScope trace(kFileId, 10);
    switch (CriterionOfEdit(id)) {
    case 1: {
        if (placement_ == nullptr || placement_->timeSigs == nullptr)
            return false;
        RynBarBeat position;
        if (!placement_->timeSigs->ParsePosition(position, text, placement_->pickupBars))
            return false;
        const int32_t tick = placement_->timeSigs->BarBeatToTick(position);
        if (tick == KEP_NONE)
            return false;
        const int32_t start = placement_->timeSigs->GetBarSpan(placement_->firstBar).first;
        const int32_t end = placement_->timeSigs->GetBarSpan(placement_->lastBar).last;
        // A position outside the placement is moved to its nearest tick and made relative. With
        // bars from 1920 to 5760, tick 6000 becomes 5759 - 1920 = 3839, and tick 0 becomes 0.
        value = std::clamp(tick, start, end - 1) - start;
        return true;
    }
    case 3: {
        const int32_t resolution = placement_ != nullptr ? placement_->resolution : 1;
        if (!ParseQuarters(text, resolution, value))
            return false;
        // A bound longer than the cell's bars becomes their length.
        const int32_t length = placement_ != nullptr && placement_->timeSigs != nullptr
                                   ? placement_->timeSigs->GetBarSpan(placement_->lastBar).last -
                                         placement_->timeSigs->GetBarSpan(placement_->firstBar).first
                                   : value;
        // A duration is at least one tick. The upper limit is raised to 1 as well, because
        // std::clamp requires that it is not below the lower one.
        value = std::clamp(value, 1, std::max(1, length));
        return true;
    }
    case 4: {
        int64_t number = 0;
        for (char c : text) {
            if (c < '0' || c > '9')
                return false;
            // Capping at every digit keeps a long number from overflowing.
            number = std::min<int64_t>(number * 10 + (c - '0'), 0x7FFFFFFF);
        }
        // Too large an entry is lowered and not refused: 150 becomes 127 in either mode.
        if (percent_)
            value = number <= 100 ? PercentToVelocity(int32_t(number)) : 127;
        else
            value = int32_t(std::min<int64_t>(number, 127));
        return true;
    }
    default: return false;
    }
}

// Commits one box to first_ or second_, then rewrites it from the stored value, so the box shows
// what was understood after any clamping.
void CRynSelectEventsDlg::EditFinished(int id)
{
    CVrxTraceScope trace(kFileId, 11);
    QLineEdit* edit = Edit(id);
    if (edit == nullptr || !edit->isModified())
        return;
    edit->setModified(false);
    const int criterion = CriterionOfEdit(id);
    // The table index needs a criterion of at least 1, which holds because only the boxes listed
    // in kEdits are connected to this method.
    const bool isFirst = kEdits[criterion - 1][0] == id;
    // References to the members themselves, so the assignments below change first_ and second_
    // directly, whichever box was edited.
    int32_t& mine = isFirst ? first_ : second_;
    int32_t& other = isFirst ? second_ : first_;
    const int32_t none = criterion == 4 ? kNoVelocity : KEP_NONE;
    const std::string text = Utf8ToCp1252(edit->text().trimmed().toStdString());
    // Clearing a box removes that bound, whereas unreadable text leaves the old value, which then
    // reappears in the box.
    if (text.empty()) {
        mine = none;
    } else {
        int32_t value = 0;
        if (ParseValue(id, text, value))
            mine = value;
    }
    edit->setText(Ui(FormatValue(id, mine)));
    // Bounds out of order: the other one follows the one just typed.
    if (mine != none && other != none && (isFirst ? mine > other : mine < other)) {
        // If the bounds are 0 and 480 and the first is changed to 960, the second becomes 960 too.
        // Its text is selected, ready to be typed over. An absent bound takes no part in this
        // comparison.
        other = mine;
        if (QLineEdit* partner = Edit(kEdits[criterion - 1][isFirst ? 1 : 0])) {
            partner->setText(edit->text());
            partner->setFocus();
            partner->selectAll();
        }
    }
}

void CRynSelectEventsDlg::SetCombine(int combine)
{
    CVrxTraceScope trace(kFileId, 15);
    // A number out of range leaves the former choice in place.
    if (combine < 1 || combine > 3) {
        AssertFail(237);
        return;
    }
    combine_ = combine;
}

// Switches the dialog to one criterion and starts it with default bounds. What was entered for the
// former criterion is lost, since all of them share first_ and second_.
void CRynSelectEventsDlg::SetCriterion(int criterion)
{
    CVrxTraceScope trace(kFileId, 12);
    if (criterion < 1 || criterion > 5) {
        AssertFail(218);
        return;
    }
    criterion_ = criterion;
    auto* types = qobject_cast<QComboBox*>(GetDlgItem(kTypeList));
    auto* rows = qobject_cast<QComboBox*>(GetDlgItem(kRowList));
    // Boxes of every criterion are emptied, and those of the chosen one are filled again further
    // down.
    for (int c = 0; c < 5; ++c)
        for (int id : kEdits[c])
            if (QLineEdit* edit = Edit(id)) {
                edit->setEnabled(c + 1 == criterion);
                edit->clear();
            }
    for (int id : {kLocationTo, kDurationTo, kVelocityTo})
        EnableDlgItem(id, (id == kLocationTo && criterion == 1) || (id == kDurationTo && criterion == 3) ||
                              (id == kVelocityTo && criterion == 4));
    if (types != nullptr) {
        types->setEnabled(criterion == 2);
        // An index of -1 leaves the list showing no entry, so a disabled list does not suggest a
        // choice.
        types->setCurrentIndex(-1);
    }
    if (rows != nullptr) {
        rows->setEnabled(criterion == 5);
        rows->setCurrentIndex(-1);
    }
    QWidget* focus = nullptr;
    switch (criterion) {
    case 1: first_ = second_ = 0; focus = Edit(kFromLocation); break;
    case 2:
        // Matches list position 0 selected below, since kinds entry 0 is not in the list.
        first_ = second_ = kinds_ != nullptr && kinds_->size() > 1 ? int32_t((*kinds_)[1]) : 0;
        if (types != nullptr && types->count() > 0)
            types->setCurrentIndex(0);
        focus = types;
        break;
    case 3:
        // The resolution is the number of ticks in a quarter, so both duration bounds start at one
        // quarter.
        first_ = second_ = placement_ != nullptr ? placement_->resolution : 1;
        focus = Edit(kShortest);
        break;
    // Stored as a velocity; with percentages on, FormatValue converts it for display.
    case 4: first_ = second_ = 100; focus = Edit(kLowest); break;
    case 5:
        // Row 0 is the last entry of the reversed list, hence the index count - 1 below.
        first_ = second_ = 0;
        if (rows != nullptr && rows->count() > 0)
            rows->setCurrentIndex(rows->count() - 1);
        focus = rows;
        break;
    default: break;
    }
    for (int id : kEdits[criterion - 1])
        if (QLineEdit* edit = Edit(id)) {
            edit->setText(Ui(FormatValue(id, id == kEdits[criterion - 1][0] ? first_ : second_)));
            // Filling a box is not an edit by the user; with the flag clear, merely leaving the
            // box does not make EditFinished parse its text.
            edit->setModified(false);
        }
    if (focus != nullptr) {
        focus->setFocus();
        if (auto* edit = qobject_cast<QLineEdit*>(focus))
            edit->selectAll();
    }
    // The signs that paintEvent draws beside the velocity boxes change colour with the criterion.
    update();
}

RynSelectCriteria CRynSelectEventsDlg::GetCriteria() const
{
    CVrxTraceScope trace(kFileId, 13);
    RynSelectCriteria criteria;
    // Both come from radios only; anything else would select by a criterion nobody chose.
    if (criterion_ < 1 || criterion_ > 5)
        AssertFail(255);
    if (combine_ < 1 || combine_ > 3)
        AssertFail(272);
    // Only the fields of the chosen criterion are filled in below; the others keep the defaults of
    // the record.
    criteria.criterion = int16_t(criterion_);
    criteria.mode = int16_t(combine_);
    switch (criterion_) {
    case 1: criteria.fromTick = first_; criteria.toTick = second_; break;
    case 2: criteria.kind = uint32_t(first_); break;
    case 3: criteria.shortest = first_; criteria.longest = second_; break;
    case 4:
        // The dialog's own mark for an empty velocity bound is replaced by KEP_NONE, the value
        // location and duration bounds already use for it.
        criteria.lowestVelocity = first_ == kNoVelocity ? KEP_NONE : first_;
        criteria.highestVelocity = second_ == kNoVelocity ? KEP_NONE : second_;
        break;
    case 5: criteria.row = first_; break;
    default: break;
    }
    return criteria;
}

void CRynSelectEventsDlg::paintEvent(QPaintEvent* event)
{
    CVrxTraceScope trace(kFileId, 14);
    CKepDialog::paintEvent(event);
    // Nothing is drawn beside the velocity boxes when they are hidden or not yet set up.
    if (noRowCriterion_ || !initialised_)
        return;
    QPainter painter(this);
    // The signs are painted and not controls, so their enabled or disabled look has to be chosen
    // here by hand.
    painter.setPen(palette().color(criterion_ == 4 ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    for (int id : {kLowest, kHighest}) {
        QLineEdit* edit = Edit(id);
        if (edit == nullptr)
            continue;
        const QRect r = edit->geometry();
        // Placed relative to the box's current geometry, so the signs follow the shift made in
        // OnInitDialog: a percent sign after the box, or a bracket on either side.
        if (percent_) {
            painter.drawText(QRect(r.right() + 3, r.top(), 16, r.height()), Qt::AlignLeft | Qt::AlignVCenter, "%");
        } else {
            painter.drawText(QRect(r.left() - 14, r.top(), 11, r.height()), Qt::AlignRight | Qt::AlignVCenter, "[");
            painter.drawText(QRect(r.right() + 3, r.top(), 12, r.height()), Qt::AlignLeft | Qt::AlignVCenter, "]");
        }
    }
}
