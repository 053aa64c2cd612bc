/*
 * Repositions a page's controls whenever its form is resized. Record stores each control's
 * geometry at the drawn size and installs an event filter on the form; each resize then runs
 * Follow, which computes every position afresh from the stored geometry, so repeated resizing adds
 * up no rounding or drift.
 */
#include "music/songdialogs/RynPageAnchors.h"

#include "common/VrxTraceScope.h"
#include "platform/ui/KepDispatch.h"

#include <QEvent>
#include <QLayout>
#include <QWidget>

#include <algorithm>

namespace {

constexpr uint16_t kFileId = 2313;

} // namespace

void RynPageAnchors::Record(QWidget& page, std::initializer_list<std::pair<int, const char*>> items)
{
    CVrxTraceScope trace(kFileId, 1);
    page_ = &page;
    // The page holds its form alone in its layout; the form's least size is its drawn size.
    QLayoutItem* item = page.layout() != nullptr && page.layout()->count() > 0 ? page.layout()->itemAt(0) : nullptr;
    form_ = item != nullptr ? item->widget() : nullptr;
    if (form_ == nullptr)
        return;
    drawn_ = form_->minimumSize();
    anchors_.clear();
    for (const auto& [id, edges] : items)
        if (const QWidget* control = KepGetDlgItem(&page, id))
            anchors_.emplace_back(id, KepEdgeAnchor { control->geometry(), edges });
    form_->installEventFilter(this);
    // Runs once at once, since the form may already be larger than drawn and no resize event need
    // follow.
    Follow();
}

QRect RynPageAnchors::Place(const QRect& drawn, const char* edges) const
{
    CVrxTraceScope trace(kFileId, 2);
    const QSize grown = Growth();
    return KepEdgeAnchor { drawn, edges }.Follow(grown.width(), grown.height());
}

bool RynPageAnchors::eventFilter(QObject* watched, QEvent* event)
{
    CVrxTraceScope trace(kFileId, 3);
    if (watched == form_ && event->type() == QEvent::Resize)
        Follow();
    return QObject::eventFilter(watched, event);
}

QSize RynPageAnchors::Growth() const
{
    CVrxTraceScope trace(kFileId, 4);
    if (form_ == nullptr || drawn_.isEmpty())
        return { 0, 0 };
    // Growth never goes below zero. Drawn at 400 x 300 and now 500 x 280, the form has grown by
    // 100 and 0, so controls don't move closer together than drawn.
    return { std::max(0, form_->width() - drawn_.width()), std::max(0, form_->height() - drawn_.height()) };
}

void RynPageAnchors::Follow()
{
    CVrxTraceScope trace(kFileId, 5);
    const QSize grown = Growth();
    // Controls are looked up by id each time, so one that no longer exists is skipped.
    for (const auto& [id, anchor] : anchors_)
        if (QWidget* control = KepGetDlgItem(page_, id))
            control->setGeometry(anchor.Follow(grown.width(), grown.height()));
    if (followUp_)
        followUp_();
    // Repaints the page too, because rectangles it paints through Place have moved with the
    // growth.
    if (page_ != nullptr)
        page_->update();
}
