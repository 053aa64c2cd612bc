#include "music/songdialogs/RynSectionMarkerDlg.h"

#include "common/VrxFormat.h"
#include "framework/app/KepApp.h"
#include "framework/drawing/KepColors.h"
#include "framework/drawing/KepCompressFonts.h"
#include "framework/settings/KepConfigManager.h"
#include "framework/settings/KepDisplaySettings.h"
#include "music/basics/BarLabel.h"
#include "music/basics/NoteNames.h"
#include "music/basics/NoteSpelling.h"
#include "music/basics/StyleFragment.h"
#include "music/events/RynSegmentEvent.h"
#include "music/songdialogs/RynDialogItems.h"
#include "music/songdialogs/RynPartPageSupport.h"
#include "music/songdialogs/SongDialogText.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/KepLogFontOf.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/ui/UiDefs.h"
#include "platform/ui/VrxApp.h"
#include "common/VrxTraceScope.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPainter>

namespace {
constexpr uint16_t kFileId = 2179;
}  // namespace

namespace {
constexpr int kSubstyleText = 10357;
constexpr int kEndingText = 10423;
constexpr int kKeyText = 10511;
constexpr int kPickupText = 10359;
constexpr int kMainText = 10360;
constexpr uint8_t kEnding = 16;
constexpr int kItemScheme = 108;
constexpr uint16_t kBracketColour = 33;
constexpr int kLabelFonts = 8;
constexpr uint16_t kGroundElement = 210;

std::string Trimmed(const std::string& text)
{
    CVrxTraceScope trace(kFileId, 1);
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The display element's face, weight and slant at the height.
QFont FontOfHeight(const QFont& base, uint16_t element, int height)
{
    CVrxTraceScope trace(kFileId, 2);
    QFont font = rynpart::DisplayFont(element, base);
    font.setPixelSize(std::max(height, 1));
    return font;
}

QColor Rgb(KepColor color)
{
    CVrxTraceScope trace(kFileId, 13);
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

KepColor KepOf(const QColor& color)
{
    CVrxTraceScope trace(kFileId, 14);
    return KepRgb(uint32_t(color.red()), uint32_t(color.green()), uint32_t(color.blue()));
}
} // namespace

CRynSectionMarkerDlg::CRynSectionMarkerDlg(QWidget* parent)
    : CKepDialog(kDialogId, parent)
{
}

void CRynSectionMarkerDlg::Setup(int32_t pickupBars, int32_t bar, uint16_t substyleMask, bool styleDocument,
    uint16_t defaultKey, const CKepEventKernel* marker)
{
    CVrxTraceScope trace(kFileId, 3);
    m_pickupBars = pickupBars;
    m_bar = bar;
    m_substyleMask = substyleMask;
    m_styleDocument = styleDocument;
    m_defaultKey = defaultKey;
    m_substyle = marker != nullptr ? marker->GetByte(0) : 0;
    m_key = marker != nullptr ? marker->GetWord(1) : 0;
    m_label = marker != nullptr ? Trimmed(marker->GetDataString()).substr(0, kMaxLabel) : std::string();
    m_newLine = marker != nullptr && marker->GetLong(2) != 0;
    m_initialNewLine = m_newLine;
}

bool CRynSectionMarkerDlg::GetMarker(CKepEventKernel& marker) const
{
    CVrxTraceScope trace(kFileId, 4);
    if (m_substyle == 0 && m_key == 0 && m_label.empty() && !m_newLine)
        return false;
    CRynSegmentEvent event;
    marker = *event.MakeSectionMarker(m_substyle, m_key, m_newLine ? 1 : 0, m_label);
    return true;
}

std::string CRynSectionMarkerDlg::SubstyleText(int substyle) const
{
    CVrxTraceScope trace(kFileId, 5);
    if (substyle == kEnding)
        return RynDialogText(kEndingText);
    return VrxFormatText(RynDialogText(kSubstyleText), { std::string(1, SubstyleLetter(substyle)) });
}

bool CRynSectionMarkerDlg::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 6);
    CKepDialog::OnInitDialog();
    auto* substyles = qobject_cast<QComboBox*>(GetDlgItem(kSubstyle));
    for (int n = 1; n <= 4; ++n)
        substyles->addItem(RynQText(" " + SubstyleText(n)), n);
    substyles->addItem(RynQText(" " + SubstyleText(kEnding)), kEnding);
    auto* keys = qobject_cast<QComboBox*>(GetDlgItem(kKey));
    for (int i = 0; GetKeyAt(i) != 0; ++i)
        keys->addItem(
            RynQText(" " + VrxFormatText(RynDialogText(kKeyText), { FormatNoteName(GetKeyAt(i)) })), GetKeyAt(i));
    QRect group = GetDlgItem(kPreview)->geometry();
    const int inset = group.height() / 7;
    m_preview = group.adjusted(inset, 2 * inset, -inset, -inset);
    const QFont large = VrxGetAppFont(true, false);
    auto* label = qobject_cast<QLineEdit*>(GetDlgItem(kLabel));
    for (QWidget* control :
        { static_cast<QWidget*>(substyles), static_cast<QWidget*>(label), static_cast<QWidget*>(keys) })
        control->setFont(large);
    label->setMaxLength(kMaxLabel);
    label->installEventFilter(this);
    GetDlgItem(kLabelCheck)->installEventFilter(this);
    ShowValues(false);
    if (!m_label.empty()) {
        label->setFocus();
        label->selectAll();
        return false;
    }
    if (m_key != 0) {
        keys->setFocus();
        return false;
    }
    if (m_substyle != 0 && !m_styleDocument) {
        substyles->setFocus();
        return false;
    }
    return true;
}

void CRynSectionMarkerDlg::ShowValues(bool labelWanted)
{
    CVrxTraceScope trace(kFileId, 7);
    m_updating = true;
    // A style document offers no substyle to choose: a substyle its marker holds is kept on OK
    // but neither listed, offered as the label nor drawn, so the list never opens for it.
    const bool substyleShown = m_substyle != 0 && !m_styleDocument;
    CheckDlgButton(kSubstyleCheck, substyleShown);
    EnableDlgItem(kSubstyleCheck, !m_styleDocument);
    CheckDlgButton(kKeyCheck, m_key != 0);
    const bool labelOn = !m_label.empty() || labelWanted;
    CheckDlgButton(kLabelCheck, labelOn);
    CheckDlgButton(kNewLine, m_newLine);
    auto* keys = qobject_cast<QComboBox*>(GetDlgItem(kKey));
    keys->setEnabled(m_key != 0);
    keys->setCurrentIndex(m_key != 0 ? keys->findData(m_key) : -1);
    auto* substyles = qobject_cast<QComboBox*>(GetDlgItem(kSubstyle));
    substyles->setEnabled(substyleShown);
    substyles->setCurrentIndex(substyleShown ? substyles->findData(m_substyle) : -1);
    auto* label = qobject_cast<QLineEdit*>(GetDlgItem(kLabel));
    label->setEnabled(labelOn);
    if (labelOn)
        label->setText(RynQText(m_label));
    else if (substyleShown)
        label->setText(RynQText(SubstyleText(m_substyle)));
    else
        label->clear();
    m_updating = false;
    update();
}

bool CRynSectionMarkerDlg::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 8);
    auto* label = qobject_cast<QLineEdit*>(GetDlgItem(kLabel));
    if (id == kSubstyleCheck && code == BN_CLICKED) {
        const bool on = IsDlgButtonChecked(kSubstyleCheck);
        m_substyle = on ? 1 : 0;
        ShowValues(false);
        if (on)
            GetDlgItem(kSubstyle)->setFocus();
        return true;
    }
    if (id == kSubstyle && code == CBN_SELCHANGE) {
        m_substyle = uint8_t(qobject_cast<QComboBox*>(GetDlgItem(kSubstyle))->currentData().toInt());
        ShowValues(false);
        return true;
    }
    if (id == kKeyCheck && code == BN_CLICKED) {
        const bool on = IsDlgButtonChecked(kKeyCheck);
        m_key = on ? m_defaultKey : 0;
        // A section without a key in force still offers one: C.
        if (on && m_key == 0)
            m_key = GetKeyAt(7);
        ShowValues(false);
        if (on)
            GetDlgItem(kKey)->setFocus();
        return true;
    }
    if (id == kKey && code == CBN_SELCHANGE) {
        m_key = uint16_t(qobject_cast<QComboBox*>(GetDlgItem(kKey))->currentData().toUInt());
        ShowValues(false);
        return true;
    }
    if (id == kLabelCheck && code == BN_CLICKED) {
        const bool on = IsDlgButtonChecked(kLabelCheck);
        m_label.clear();
        if (on && m_substyle != 0 && !m_styleDocument)
            m_label = SubstyleText(m_substyle);
        ShowValues(on);
        if (on) {
            label->setFocus();
            if (!m_label.empty())
                label->selectAll();
        }
        return true;
    }
    if (id == kLabel && code == EN_CHANGE) {
        if (!m_updating) {
            m_label = Trimmed(RynCpText(label->text()));
            update();
        }
        return true;
    }
    if (id == kNewLine && code == BN_CLICKED) {
        m_newLine = IsDlgButtonChecked(kNewLine);
        return true;
    }
    return CKepDialog::OnCommand(id, code, lParam);
}

void CRynSectionMarkerDlg::LabelFocusLeft(QWidget* next)
{
    CVrxTraceScope trace(kFileId, 9);
    if (!m_label.empty() || next == GetDlgItem(kLabel) || next == GetDlgItem(kLabelCheck))
        return;
    ShowValues(false);
}

bool CRynSectionMarkerDlg::eventFilter(QObject* watched, QEvent* event)
{
    CVrxTraceScope trace(kFileId, 10);
    if (event->type() == QEvent::FocusOut && (watched == GetDlgItem(kLabel) || watched == GetDlgItem(kLabelCheck))) {
        // The label switches itself off once the focus has gone elsewhere.
        QMetaObject::invokeMethod(
            this, [this] { LabelFocusLeft(QApplication::focusWidget()); }, Qt::QueuedConnection);
    }
    return CKepDialog::eventFilter(watched, event);
}

void CRynSectionMarkerDlg::PaintPreviewGround(QPainter& painter) const
{
    CVrxTraceScope trace(kFileId, 12);
    // The ground as the user set the element up: its colour, its shading or its picture.
    CKepApp* app = KepGetApp();
    const CKepConfigManager* store = app != nullptr ? app->GetSettingsStore() : nullptr;
    const CKepDisplaySettings* display = store != nullptr ? store->GetDisplaySettings() : nullptr;
    const CKepDisplayElement* ground = display != nullptr ? display->GetElement(kGroundElement) : nullptr;
    if (ground == nullptr) {
        painter.fillRect(m_preview, Qt::white);
        return;
    }
    KepPainterDC dc(painter);
    const KepRect area { m_preview.left(), m_preview.top(), m_preview.right() + 1, m_preview.bottom() + 1 };
    app->DrawElementBackground(dc, area.left, area.top, area, *ground, false);
}

void CRynSectionMarkerDlg::paintEvent(QPaintEvent* event)
{
    CVrxTraceScope trace(kFileId, 11);
    CKepDialog::paintEvent(event);
    if (m_preview.isEmpty())
        return;
    QPainter painter(this);
    PaintPreviewGround(painter);
    // The preview's measures; rectangles exclude their right and bottom edges, lines their end
    // points, as the marker is drawn above its bar in the song.
    const KepRect p{m_preview.left(), m_preview.top(), m_preview.right() + 1, m_preview.bottom() + 1};
    const int h = p.Height();
    const int third = h / 3;
    const int sixth = h / 6;
    const auto box = [](const KepRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); };
    KepPainterDC dc(painter);
    // The bracket of the bar, its label above it.
    const KepRect bracket{p.left + third, p.top + sixth, p.right - third, p.bottom - sixth};
    const int bracketTop = bracket.bottom - sixth;
    const auto scheme = uint16_t(rynpart::GeneralItem(kItemScheme, 0));
    const KepPen oldPen = dc.SelectPen(KepPen{PS_SOLID, 1, GetSchemeElementColor(kBracketColour, scheme)});
    dc.MoveTo(bracket.left, bracketTop);
    dc.LineTo(bracket.left, bracket.bottom);
    dc.LineTo(bracket.right, bracket.bottom);
    dc.LineTo(bracket.right, bracketTop - 1);
    const QFont base = dialogFont_;
    painter.setFont(FontOfHeight(base, 211, 2 * sixth));
    painter.setPen(RynElementColor(211, Qt::black));
    const int labelHeight = MulDiv(sixth, 5, 2);
    painter.drawText(QRect(bracket.left - third + 1, bracketTop - labelHeight, 2 * third, labelHeight),
        Qt::AlignCenter, RynQText(GetBarLabel(m_bar, m_pickupBars)));
    // The marker row: substyle, key, label.
    KepRect m{p.left + 2 * third, p.top + sixth, p.right - 2 * third + third / 2, p.bottom - 2 * sixth};
    const int mh = m.Height();
    if (m_substyle != 0 && !m_styleDocument) {
        const KepRect square{m.left + mh / 8, m.top + mh / 8, m.left + mh - mh / 8, m.top + mh - mh / 8};
        const bool provided = m_substyle == kEnding || (m_substyle <= 4 && (m_substyleMask >> (16 - m_substyle)) & 1);
        const QColor colour = provided ? RynElementColor(224, QColor(0, 0, 160)) : Rgb(KepGetSysColor(COLOR_BTNSHADOW));
        painter.setPen(colour);
        painter.setFont(FontOfHeight(base, 224, square.Height()));
        painter.drawText(box(square), Qt::AlignCenter, QString(QChar(SubstyleLetter(m_substyle))));
        // Its frame, a pixel left and down of the letter's square.
        dc.SelectPen(KepPen{PS_SOLID, 1, KepOf(colour)});
        const KepBrush oldBrush = dc.SelectBrush(KepBrush::Null());
        dc.Rectangle({square.left - 1, square.top + 1, square.right - 1, square.bottom + 1});
        dc.SelectBrush(oldBrush);
        m.left += MulDiv(mh, 9, 8);
    }
    if (m_key != 0) {
        const QColor colour = RynElementColor(234, QColor(160, 0, 0));
        KepRect tag{m.left + mh / 8, m.top + mh / 8, m.right - mh / 8, m.bottom - mh / 8};
        const QFont font = FontOfHeight(base, 234, tag.Height());
        const QString text = RynQText(" " + FormatNoteName(m_key));
        tag.right = tag.left + QFontMetrics(font).horizontalAdvance(text) + 3;
        painter.setFont(font);
        painter.setPen(colour);
        painter.drawText(box(tag), Qt::AlignLeft | Qt::AlignVCenter, text);
        // The pole left of the tag, the pennant around it.
        dc.SelectPen(KepPen{PS_SOLID, 1, KepOf(colour)});
        dc.MoveTo(tag.left - 1, tag.bottom);
        dc.LineTo(tag.left - 1, tag.top);
        const int half = tag.Height() / 2;
        const KepPoint pennant[] = { { tag.right - 1, tag.bottom - 1 }, { tag.left, tag.bottom - 1 },
            { tag.left, tag.top + 1 }, { tag.right, tag.top + 1 }, { tag.right - 1 + half, tag.top + half },
            { tag.right - 1, tag.bottom } };
        dc.Polyline(pennant, 6);
        m.left += tag.Width() + MulDiv(mh, 4, 5);
    }
    dc.SelectPen(oldPen);
    std::string text = m_label;
    if (text.empty() && m_bar == 0)
        text = RynDialogText(m_pickupBars > 0 ? kPickupText : kMainText);
    else if (text.empty() && m_bar == m_pickupBars && m_pickupBars != 0)
        text = RynDialogText(kMainText);
    if (text.empty() || m.Width() <= 0)
        return;
    // The widest of eight ever narrower fonts that fits the row.
    CKepCompressFonts fonts(kLabelFonts);
    fonts.CreateFonts(dc, KepLogFontOf(rynpart::DisplayFont(225, base)), std::max(mh * 8 / 9, 1));
    fonts.SelectFittingFont(dc, m.Width(), text);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RynElementKepColor(225, Qt::black));
    dc.DrawText(text, m, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}
