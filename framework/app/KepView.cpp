#include "framework/app/KepView.h"

#include <QFrame>
#include <QTabBar>
#include <QVBoxLayout>

CKepView::CKepView(QWidget* parent)
    : QWidget(parent)
    , tabs_(new QTabBar(this))
    , zoneFrame_(new QFrame(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 0);
    layout->setSpacing(0);
    tabs_->setDrawBase(true);
    tabs_->setExpanding(false);
    tabs_->setFocusPolicy(Qt::NoFocus);
    zoneFrame_->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    zoneFrame_->setAutoFillBackground(true);
    zoneFrame_->setBackgroundRole(QPalette::Base);
    layout->addWidget(tabs_);
    layout->addWidget(zoneFrame_, 1);
    setFocusPolicy(Qt::StrongFocus);
}

void CKepView::SetZones(const std::vector<KepZoneEntry>& zones)
{
    zones_ = zones;
    const QSignalBlocker block(tabs_);
    while (tabs_->count() > 0)
        tabs_->removeTab(0);
    for (const KepZoneEntry& zone : zones_)
        tabs_->addTab(QString::fromStdString(zone.name));
}

uint16_t CKepView::GetCurrentZone() const
{
    const int index = tabs_->currentIndex();
    if (index < 0 || index >= static_cast<int>(zones_.size()))
        return 0;
    return zones_[static_cast<size_t>(index)].key;
}

bool CKepView::SelectZone(uint16_t key)
{
    for (size_t i = 0; i < zones_.size(); ++i) {
        if (zones_[i].key == key) {
            tabs_->setCurrentIndex(static_cast<int>(i));
            return true;
        }
    }
    return false;
}

uint16_t CKepView::ZoneOfCommand(int command) const
{
    for (const KepZoneEntry& zone : zones_) {
        if (zone.command == command)
            return zone.key;
    }
    return 0;
}

void CKepView::GetStatusPanes(std::vector<std::string>& texts, std::vector<uint32_t>& values) const
{
    texts.clear();
    values.clear();
}
