#include "music/songdialogs/RynExportContentPage.h"

#include "music/settings/RynExportSettings.h"
#include "music/songdialogs/RynExportSheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QSpinBox>

#include <algorithm>

namespace {

QSpinBox* Spin(const CKepPropertyPage& page, int id)
{
    return qobject_cast<QSpinBox*>(page.GetDlgItem(id));
}

QCheckBox* Check(const CKepPropertyPage& page, int id)
{
    return qobject_cast<QCheckBox*>(page.GetDlgItem(id));
}

} // namespace

CRynExportContentPage::CRynExportContentPage()
    : CKepPropertyPage(kDialogId, 0)
{
}

void CRynExportContentPage::SetSpan(const RynSpanSetup& span, RynExportOptions* options)
{
    m_span = span;
    m_options = options;
    const int32_t last = std::max(0, m_span.barCount - 1);
    m_span.firstBar = std::clamp(m_span.firstBar, 0, last);
    m_span.lastBar = m_span.lastBar < m_span.firstBar ? last : std::min(m_span.lastBar, last);
}

int32_t CRynExportContentPage::GetBound(bool first) const
{
    // Bars are shown counted from 1 after the pickup bars, as the song numbers them.
    if (const QSpinBox* spin = Spin(*this, first ? kFirstBar : kLastBar))
        return spin->value() + m_span.pickupBars - 1;
    return first ? m_span.firstBar : m_span.lastBar;
}

bool CRynExportContentPage::OnInitDialog()
{
    CKepPropertyPage::OnInitDialog();
    const int lowest = 1 - m_span.pickupBars;
    const int highest = m_span.barCount - m_span.pickupBars;
    for (const int id : {kFirstBar, kLastBar}) {
        if (QSpinBox* spin = Spin(*this, id)) {
            spin->setRange(lowest, std::max(lowest, highest));
            spin->setValue((id == kFirstBar ? m_span.firstBar : m_span.lastBar) - m_span.pickupBars + 1);
            QObject::connect(spin, &QSpinBox::valueChanged, this, [this, id](int) {
                // The span never turns round: moving one end past the other takes it along.
                QSpinBox* first = Spin(*this, kFirstBar);
                QSpinBox* last = Spin(*this, kLastBar);
                if (first->value() > last->value())
                    (id == kFirstBar ? last : first)->setValue(id == kFirstBar ? first->value() : last->value());
                ShowTracks();
            });
        }
    }
    if (auto* type = qobject_cast<QComboBox*>(GetDlgItem(kType))) {
        type->clear();
        for (uint16_t t = 1; t <= 3; ++t)
            type->addItem(QString::fromStdString(RynExportTypeName(t)));
        type->setCurrentIndex(m_options != nullptr ? std::clamp(int(m_options->type) - 1, 0, 2) : 0);
    }
    if (m_options != nullptr) {
        Check(*this, kMuted)->setChecked(m_options->muteTracks);
        Check(*this, kMetronome)->setChecked(m_options->metronome);
        Spin(*this, kCountOff)->setValue(m_options->countOff);
        Spin(*this, kTranspose)->setValue(m_options->transpose);
        Spin(*this, kLoops)->setValue(m_options->loopCount);
    }
    QObject::connect(Spin(*this, kCountOff), &QSpinBox::valueChanged, this, [this](int) { ShowTracks(); });
    ShowTracks();
    return true;
}

void CRynExportContentPage::Collect()
{
    if (!HasWindow() || m_options == nullptr)
        return;
    if (const auto* type = qobject_cast<QComboBox*>(GetDlgItem(kType)))
        m_options->type = uint16_t(type->currentIndex() + 1);
    m_options->muteTracks = Check(*this, kMuted)->isChecked();
    m_options->metronome = Check(*this, kMetronome)->isChecked();
    m_options->countOff = Spin(*this, kCountOff)->value();
    m_options->transpose = Spin(*this, kTranspose)->value();
    m_options->loopCount = Spin(*this, kLoops)->value();
    m_span.firstBar = GetBound(true);
    m_span.lastBar = GetBound(false);
}

void CRynExportContentPage::ShowTracks()
{
    auto* list = qobject_cast<QListWidget*>(GetDlgItem(kTracks));
    auto* sheet = dynamic_cast<CRynExportSheet*>(GetSheet());
    if (list == nullptr || sheet == nullptr)
        return;
    Collect();
    std::vector<std::string> names;
    sheet->ListTrackNames(names);
    list->clear();
    for (const std::string& name : names)
        list->addItem(QString::fromStdString(name));
}

bool CRynExportContentPage::OnSetActive()
{
    ShowTracks();
    return CKepPropertyPage::OnSetActive();
}

bool CRynExportContentPage::OnKillActive()
{
    Collect();
    return CKepPropertyPage::OnKillActive();
}

bool CRynExportContentPage::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    if (id == kMuted || id == kMetronome || id == kType) {
        ShowTracks();
        return true;
    }
    return CKepPropertyPage::OnCommand(id, code, lParam);
}
