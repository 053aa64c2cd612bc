/*
 * Runs a start dialog whose rows act as one radio group described by the kRows table. OnInitDialog
 * sets up the buttons, closes the gaps of hidden rows and chooses the first shown row. Clicks,
 * presses beside a button and arrow keys then all end in ChooseRow, which keeps the check marks,
 * focus policy, command_, title fonts and painted frame in step. The caller reads command_ and
 * showAtStartup_ afterwards.
 */
#include "music/app/RynWelcomeDlg.h"

#include "common/VrxProduct.h"
#include "common/VrxTraceScope.h"
#include "common/VrxUtility.h"
#include "framework/app/KepApp.h"
#include "framework/controls/KepButton.h"
#include "framework/drawing/KepAppIcon.h"
#include "framework/drawing/KepThemeXP.h"
#include "platform/core/Cp1252.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/UiDefs.h"
#include "platform/ui/VrxApp.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2138;
constexpr int kDialogId = 8512;
constexpr int kShowAtStartup = 11633;

// Ties together the control ids of one row, its picture and the command it answers with. A row's
// index in the table is also its index in shown_ and buttons_.
struct WelcomeRow {
    int button;
    uint32_t image;
    int command;
    int title;
    int description;
    // What the button shows when the program has no picture of that id.
    QStyle::StandardPixmap fallback;
};

// The order matters: Compact expects the rows from top to bottom, and the constructor hides the
// first and last by position. The commands must differ, because the fonts and the frame find the
// chosen row by its command.
constexpr WelcomeRow kRows[CRynWelcomeDlg::kRowCount] = {
    {11636, 9478, 57600, 11640, 11924, QStyle::SP_FileIcon},
    {11634, 5394, 57601, 11637, 11925, QStyle::SP_DialogOpenButton},
    {11928, 9714, 60081, 11929, 11926, QStyle::SP_ArrowDown},
    {11635, 9530, 59776, 11638, 11927, QStyle::SP_FileDialogContentsView},
};
} // namespace

CRynWelcomeDlg::CRynWelcomeDlg(bool hideNewAndImport, QWidget* parent)
    : CKepDialog(kDialogId, parent)
{
    CVrxTraceScope trace(kFileId, 2);
    shown_ = {!hideNewAndImport, true, true, !hideNewAndImport};
}

bool CRynWelcomeDlg::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 1);
    CKepDialog::OnInitDialog();
    // Without an application object the placeholders in the title are expanded here, with a round
    // trip through Windows-1252 because VrxExpandPlaceholders works on the program's strings.
    if (const CKepApp* app = KepGetApp()) {
        app->ExpandWindowText(this);
    } else {
        const std::string title = Utf8ToCp1252(windowTitle().toStdString());
        setWindowTitle(QString::fromStdString(
            Cp1252ToUtf8(VrxExpandPlaceholders(title, VrxGetProductCode(), VrxGetBuildWord()))));
    }
    std::vector<int> ids;
    std::vector<uint32_t> images;
    for (const WelcomeRow& row : kRows) {
        ids.push_back(row.button);
        images.push_back(row.image);
    }
    // The code below indexes buttons_ by row, so it relies on one entry for each id, in the same
    // order; an entry may be null.
    KepSetupButtons(this, buttons_, ids, images, INT32_MIN, INT32_MIN);
    for (int r = 0; r < kRowCount; ++r) {
        CKepButton* button = buttons_[static_cast<size_t>(r)];
        if (button != nullptr && KepIconFromResource(kRows[r].image).isNull()) {
            const QIcon stand_in = style()->standardIcon(kRows[r].fallback);
            button->SetIcons(stand_in, stand_in);
        }
    }
    AddToolTips(ids);
    for (CKepButton* button : buttons_) {
        if (button != nullptr)
            button->installEventFilter(this);
    }
    Compact();
    // The first shown row is the initial choice. With the first and last rows hidden this is row
    // 1, so command_ starts as 57601.
    for (int r = 0; r < kRowCount; ++r) {
        if (shown_[static_cast<size_t>(r)]) {
            ChooseRow(kRows[r].button);
            break;
        }
    }
    CheckDlgButton(kShowAtStartup, showAtStartup_);
    return true;
}

// Hides the rows that are not shown and moves everything below them up. With tops at 10, 60, 110
// and 160 and the outer rows hidden, row 0 adds 50, rows 1 and 2 move to 10 and 60, and row 3 adds
// another 50, so the dialog loses 100. A second run would measure the moved controls instead of
// the original layout.
void CRynWelcomeDlg::Compact()
{
    CVrxTraceScope trace(kFileId, 3);
    // All tops are read before anything moves, as the gaps are differences between original
    // positions.
    int tops[kRowCount + 1] = {};
    for (int r = 0; r < kRowCount; ++r) {
        QWidget* button = GetDlgItem(kRows[r].button);
        tops[r] = button != nullptr ? button->y() : 0;
    }
    // The extra entry is where a further row would begin, at the distance between the first two
    // rows. It gives the last row a height to take away when it is hidden.
    tops[kRowCount] = tops[kRowCount - 1] + tops[1] - tops[0];
    shift_ = 0;
    for (int r = 0; r < kRowCount; ++r) {
        const bool shown = shown_[static_cast<size_t>(r)];
        for (int id : {kRows[r].button, kRows[r].title, kRows[r].description}) {
            QWidget* item = GetDlgItem(id);
            if (item == nullptr)
                continue;
            item->setVisible(shown);
            if (shift_ != 0)
                item->move(item->x(), item->y() - shift_);
        }
        // Added after the row's own controls are placed, so a row moves only by the hidden rows
        // above it.
        if (!shown)
            shift_ += tops[r + 1] - tops[r];
    }
    if (shift_ <= 0)
        return;
    // 1 and 2 are the standard ids IDOK and IDCANCEL; these controls sit below the rows and move
    // by the full shift.
    for (int id : {kShowAtStartup, 1, 2}) {
        if (QWidget* item = GetDlgItem(id))
            item->move(item->x(), item->y() - shift_);
    }
    resize(width(), height() - shift_);
    PlaceCentred(width(), height(), QRect());
}

// An id that matches no shown row clears the check marks of the shown rows but leaves command_ as
// it was, so callers should pass a shown row.
void CRynWelcomeDlg::ChooseRow(int buttonId)
{
    CVrxTraceScope trace(kFileId, 4);
    const int before = command_;
    for (int r = 0; r < kRowCount; ++r) {
        if (!shown_[static_cast<size_t>(r)])
            continue;
        const bool chosen = kRows[r].button == buttonId;
        CheckDlgButton(kRows[r].button, chosen);
        // Tab reaches the group at its chosen way only; a click still gives any way the focus.
        if (QWidget* button = GetDlgItem(kRows[r].button))
            button->setFocusPolicy(chosen ? Qt::StrongFocus : Qt::ClickFocus);
        if (chosen)
            command_ = kRows[r].command;
    }
    // Fonts and frame depend on command_ alone, so choosing the same row again costs no repaint.
    // The initial 0 matches no row, so the first choice always gets here.
    if (command_ != before) {
        UpdateTitleFonts();
        update();
    }
}

void CRynWelcomeDlg::UpdateTitleFonts()
{
    CVrxTraceScope trace(kFileId, 5);
    // The application's interface fonts: the chosen way's title large, the others small.
    const QFont small = VrxGetAppFont(false, true);
    const QFont large = VrxGetAppFont(true, true);
    for (int r = 0; r < kRowCount; ++r) {
        if (!shown_[static_cast<size_t>(r)])
            continue;
        if (QWidget* title = GetDlgItem(kRows[r].title))
            title->setFont(kRows[r].command == command_ ? large : small);
    }
}

// Handles clicks on the row buttons and the startup switch; everything else, OK included, goes on
// to the base class.
bool CRynWelcomeDlg::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 6);
    if (code == BN_CLICKED) {
        for (const WelcomeRow& row : kRows) {
            if (row.button == id) {
                ChooseRow(id);
                return true;
            }
        }
        if (id == kShowAtStartup) {
            // Copied at each click, so GetShowAtStartup answers without reading the control.
            showAtStartup_ = IsDlgButtonChecked(kShowAtStartup);
            return true;
        }
    }
    return CKepDialog::OnCommand(id, code, lParam);
}

void CRynWelcomeDlg::mousePressEvent(QMouseEvent* event)
{
    CVrxTraceScope trace(kFileId, 7);
    CKepDialog::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // Only the height of the press counts: anywhere across the dialog level with a shown row's
    // button chooses that row.
    const int y = static_cast<int>(event->position().y());
    for (int r = 0; r < kRowCount; ++r) {
        QWidget* button = GetDlgItem(kRows[r].button);
        if (shown_[static_cast<size_t>(r)] && button != nullptr) {
            const QRect area(button->mapTo(this, QPoint(0, 0)), button->size());
            if (y >= area.top() && y <= area.bottom()) {
                ChooseRow(kRows[r].button);
                return;
            }
        }
    }
}

// Sees the keys of the row buttons before the buttons do. Returning true consumes a key, so the
// button does not act on it as well; other keys, and those with Ctrl or Alt, go to the base class.
bool CRynWelcomeDlg::eventFilter(QObject* watched, QEvent* event)
{
    CVrxTraceScope trace(kFileId, 10);
    auto* button = qobject_cast<QWidget*>(watched);
    const bool row = button != nullptr && std::find(buttons_.begin(), buttons_.end(), button) != buttons_.end();
    if (!row || event->type() != QEvent::KeyPress)
        return CKepDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return CKepDialog::eventFilter(watched, event);
    const int id = KepControlId(button);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Sends the same command as a click on OK, so Enter takes the normal closing path.
        WindowProc(WM_COMMAND, MakeWParam(IDOK, BN_CLICKED), 0);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Left:
    case Qt::Key_Down:
    case Qt::Key_Right: {
        const bool back = key->key() == Qt::Key_Up || key->key() == Qt::Key_Left;
        const int next = StepRow(id, back ? -1 : 1);
        if (next >= 0) {
            ChooseRow(kRows[next].button);
            GetDlgItem(kRows[next].button)->setFocus(Qt::TabFocusReason);
        }
        return true;
    }
    default:
        return CKepDialog::eventFilter(watched, event);
    }
}

// Meant for steps of 1 and -1. Adding kRowCount keeps the remainder from going negative: from row
// 0 a step of -1 gives (0 - 1 + 4) % 4 = 3. With only rows 1 and 2 shown, a step of 1 from row 2
// passes 3 and 0 and answers 1. A lone shown row answers itself, an unknown button -1.
int CRynWelcomeDlg::StepRow(int buttonId, int step) const
{
    CVrxTraceScope trace(kFileId, 11);
    int from = -1;
    for (int r = 0; r < kRowCount; ++r) {
        if (kRows[r].button == buttonId)
            from = r;
    }
    if (from < 0)
        return -1;
    for (int r = (from + step + kRowCount) % kRowCount; r != from; r = (r + step + kRowCount) % kRowCount) {
        if (shown_[static_cast<size_t>(r)])
            return r;
    }
    return from;
}

void CRynWelcomeDlg::paintEvent(QPaintEvent* event)
{
    CVrxTraceScope trace(kFileId, 8);
    // The base class paints first, so the frame lands on top of the background.
    CKepDialog::paintEvent(event);
    for (int r = 0; r < kRowCount; ++r) {
        if (!shown_[static_cast<size_t>(r)] || kRows[r].command != command_)
            continue;
        if (GetDlgItem(kRows[r].button) == nullptr || GetDlgItem(kRows[r].title) == nullptr)
            return;
        const KepRect frame = ChosenFrame(r);
        QPainter painter(this);
        KepPainterDC dc(painter);
        // The read-only edit box look the program's other dialogs frame their panels with.
        CKepThemeXP().DrawPanelFrames(dc, 0, this, {frame}, 0, 0);
        return;
    }
}

// The row must be within 0 to kRowCount - 1. A missing button or title gives an empty rectangle.
KepRect CRynWelcomeDlg::ChosenFrame(int row) const
{
    CVrxTraceScope trace(kFileId, 9);
    // From the title's left to its right edge and from the button's top to its bottom, widened
    // by 8 pixels at the sides and 2 at the top and bottom.
    const QWidget* button = GetDlgItem(kRows[row].button);
    const QWidget* title = GetDlgItem(kRows[row].title);
    if (button == nullptr || title == nullptr)
        return KepRect {};
    const QPoint buttonAt = button->mapTo(this, QPoint(0, 0));
    const QPoint titleAt = title->mapTo(this, QPoint(0, 0));
    // A title at x 80, 200 wide, beside a button at y 20, 40 high, gives the frame 72, 18, 288,
    // 62.
    return KepRect {titleAt.x() - 8, buttonAt.y() - 2, titleAt.x() + title->width() + 8,
                    buttonAt.y() + button->height() + 2};
}
