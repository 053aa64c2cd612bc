/*
 * Shows what a song's protection covers and decides whether the user may remove it. Setup reduces
 * the flags to three cases: not removable, removable freely, or removable with a password.
 * OnInitDialog picks the message and enables the controls to match, and OnOK applies the same rule
 * again before it closes with IDOK. The list of protected aspects is painted by hand over the
 * place of a hidden form item.
 */
#include "music/songdialogs/RynSongProtectionDlg.h"

#include "common/VrxFormat.h"
#include "music/songdialogs/SongDialogText.h"
#include "platform/core/Cp1252.h"
#include "platform/ui/UiDefs.h"
#include "platform/ui/VrxApp.h"
#include "common/VrxTraceScope.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

#include <algorithm>
#include <cctype>

namespace {
constexpr uint16_t kFileId = 2182;
}  // namespace

namespace {

constexpr int kMsgNoRemove = 10503;
constexpr int kMsgFreeRemove = 10504;
constexpr int kMsgPasswordRemove = 10505;
constexpr int kMsgWrongPassword = 10506;
constexpr int kAspectNames = 10507;
constexpr int kPasswordLimit = 12;
// The aspects in the order they are listed, with the field of their name.
constexpr uint32_t kAspectBits[] = {0x1, 0x2, 0x4, 0x1000, 0x2000, 0x100, 0x200, 0x400};
// The publisher's name follows the eight aspect names, which take fields 0 to 7 in the order of
// kAspectBits. A new aspect moves this index along with the text.
constexpr int kPublisherField = 8;

} // namespace

CRynSongProtectionDlg::CRynSongProtectionDlg(QWidget* parent)
    : CKepDialog(kDialogId, parent)
{
}

void CRynSongProtectionDlg::Setup(const std::string& kindWord, uint32_t flags, bool hasPassword, PasswordCheck check,
                                  bool published)
{
    CVrxTraceScope trace(kFileId, 1);
    m_kind = kindWord;
    // Converted through unsigned char because tolower is undefined for negative values, which
    // accented characters can have as plain char.
    std::transform(m_kind.begin(), m_kind.end(), m_kind.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    m_flags = flags;
    m_hasPassword = hasPassword;
    m_check = std::move(check);
    m_published = published;
    m_permit = (flags & kRemovable) != 0;
}

// The position in kAspectBits, not the bit itself, selects the name. Flags of 0x1004 on a
// published song give fields 2, 3 and 8.
std::vector<std::string> CRynSongProtectionDlg::ListAspects() const
{
    CVrxTraceScope trace(kFileId, 2);
    const std::string names = RynDialogText(kAspectNames);
    std::vector<std::string> aspects;
    for (size_t i = 0; i < std::size(kAspectBits); ++i) {
        if ((m_flags & kAspectBits[i]) != 0)
            aspects.push_back(RynTextField(names, int(i)));
    }
    if (m_published)
        aspects.push_back(RynTextField(names, kPublisherField));
    return aspects;
}

bool CRynSongProtectionDlg::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 3);
    CKepDialog::OnInitDialog();
    const int message = !m_permit ? kMsgNoRemove : (m_hasPassword ? kMsgPasswordRemove : kMsgFreeRemove);
    QWidget* text = GetDlgItem(kMessage);
    RynSetWidgetText(text, VrxFormatText(RynDialogText(message), {m_kind}));
    text->setFont(VrxGetAppFont(false, true));
    if (QWidget* area = GetDlgItem(kAspects)) {
        // The item only reserves the space: its rectangle is kept in dialog coordinates for
        // paintEvent, and the item is hidden so that it does not cover the drawing.
        m_area = QRect(area->mapTo(this, QPoint(0, 0)), area->size());
        area->hide();
    }
    auto* password = qobject_cast<QLineEdit*>(GetDlgItem(kPassword));
    password->setMaxLength(kPasswordLimit);
    password->setEchoMode(QLineEdit::Password);
    const bool typed = m_permit && m_hasPassword;
    password->setEnabled(typed);
    GetDlgItem(kPasswordLabel)->setEnabled(typed);
    // OK is available from the start only when no password is needed; otherwise it waits for text
    // in the password field.
    EnableDlgItem(IDOK, m_permit && !m_hasPassword);
    return true;
}

bool CRynSongProtectionDlg::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 4);
    if (id == kPassword && code == EN_CHANGE) {
        // Emptying the field disables OK again.
        EnableDlgItem(IDOK, m_permit && !GetDlgItemText(kPassword).empty());
        return true;
    }
    return CKepDialog::OnCommand(id, code, lParam);
}

void CRynSongProtectionDlg::OnOK()
{
    CVrxTraceScope trace(kFileId, 5);
    // Removal that is not permitted is refused here too, whatever state the button is in.
    if (!m_permit)
        return;
    // If a password is needed but no check function was given, every entry counts as wrong.
    if (!m_hasPassword || (m_check && m_check(GetDlgItemText(kPassword)))) {
        EndDialog(IDOK);
        return;
    }
    ++m_wrong;
    RynAsk(kMsgWrongPassword, {}, kKepMbOk | kKepMbIconInformation);
    // The message comes first, then the count is tested. As many wrong entries as the limit are
    // tolerated, and the next one closes the dialog as cancelled.
    if (m_wrong > kMaxWrongPasswords)
        EndDialog(IDCANCEL);
}

void CRynSongProtectionDlg::paintEvent(QPaintEvent* event)
{
    CVrxTraceScope trace(kFileId, 6);
    CKepDialog::paintEvent(event);
    // The rectangle stays empty until OnInitDialog has found the item, and there is nothing to
    // list before that.
    if (m_area.isEmpty())
        return;
    QPainter painter(this);
    const QFont font = VrxGetAppFont(false, false);
    painter.setFont(font);
    const QColor ink = palette().color(QPalette::WindowText);
    painter.setPen(ink);
    painter.setBrush(ink);
    const int h = m_area.height();
    const int line = QFontMetrics(font).height() * 4 / 3;
    const std::vector<std::string> aspects = ListAspects();
    const std::vector<QRect> places = AspectTextRects(m_area, line, int(aspects.size()));
    for (size_t i = 0; i < aspects.size(); ++i) {
        const QRect& place = places[i];
        // The bullet starts h / 8 left of the text, which is the column's own left edge. With h =
        // 96 and line = 20 it is 6 pixels wide, 12 left of the text and 6 below the top of the
        // row.
        painter.drawEllipse(QRect(place.left() - h / 8, place.top() + line / 2 - h / 24, h / 16, h / 16));
        painter.drawText(place, Qt::AlignLeft | Qt::TextSingleLine, QString::fromStdString(Cp1252ToUtf8(aspects[i])));
    }
}

// Fills the left column downwards and moves to the right one when another full line no longer
// fits. With an area of 400 by 96 at the origin and lines of 20, the rows start at 0, 20, 40 and
// 60; then 16 pixels are left, so the fifth entry goes to the top of the right column, at x = 222.
std::vector<QRect> CRynSongProtectionDlg::AspectTextRects(const QRect& area, int lineHeight, int count)
{
    CVrxTraceScope trace(kFileId, 7);
    const int w = area.width();
    const int h = area.height();
    const int areaBottom = area.top() + h;
    const int columns[2][2] = {{area.left() + h / 8, area.left() + w * 21 / 40},
                               {area.left() + w * 21 / 40 + h / 8, area.left() + w}};
    std::vector<QRect> places;
    int column = 0;
    int top = area.top();
    for (int i = 0; i < count; ++i) {
        const int start = columns[column][0];
        places.emplace_back(start, top, columns[column][1] - start, lineHeight);
        top += lineHeight;
        if (column == 0 && areaBottom - top < lineHeight) {
            column = 1;
            top = area.top();
        }
    }
    return places;
}
