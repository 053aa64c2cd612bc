/*
 * A coloured bar that marks the playback position on top of a parent widget. It stays hidden until
 * MoveMarker gives it a rectangle that isn't all zeros, and mouse events pass through it to the
 * grid below. SetMarkerColor stores the colours and asks for a repaint; paintEvent has Draw fill
 * an off-screen image and then copies that to the widget.
 */
#include "music/grid/controls/RynPlayMarker.h"

#include "framework/drawing/KepColors.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/ui/KepDispatch.h"
#include "common/VrxTraceScope.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QPainter>

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2286;
}  // namespace

CRynPlayMarker::CRynPlayMarker(QWidget* parent) : KepWnd(parent), color_(GetStandardColor(9))
{
    CVrxTraceScope trace(kFileId, 1);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

bool CRynPlayMarker::Create(QWidget* parent, int id)
{
    CVrxTraceScope trace(kFileId, 2);
    setParent(parent);
    KepSetControlId(this, id);
    setGeometry(0, 0, 0, 0);
    hide();
    return true;
}

void CRynPlayMarker::SetMarkerColor(KepColor color, bool shaded)
{
    CVrxTraceScope trace(kFileId, 3);
    if (color == color_ && shaded == shaded_)
        return;
    color_ = color;
    shaded_ = shaded;
    // The edge is the same hue 30 steps darker in lightness. The black set for a flat marker is
    // not painted, because Draw uses edge_ only when shaded_ is set.
    edge_ = shaded ? HlsToColor(AdjustHls(ColorToHls(color), 0, -30)) : 0x000000;
    update();
}

void CRynPlayMarker::MoveMarker(const KepRect& rect)
{
    CVrxTraceScope trace(kFileId, 4);
    QWidget* parent = parentWidget();
    if (parent == nullptr)
        return;
    const bool empty = rect.left == 0 && rect.top == 0 && rect.right == 0 && rect.bottom == 0;
    const bool visible = !isHidden();
    const QRect target(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    // visible == empty is true when the marker shows but should be hidden, or is hidden but should
    // show, so an unchanged rectangle still gets through in those cases.
    const bool change = geometry() != target || visible == empty;
    if (change) {
        setGeometry(target);
        if (empty && visible)
            hide();
        else if (!empty && !visible) {
            show();
            raise();
        }
    }
    // The marker follows playback: the grid under it and the marker itself are painted now,
    // not after the next position has come in. Hiding it leaves the painting to the owner,
    // which hides it while it changes what it shows.
    if (!empty && parent->isVisible()) {
        // sendEvent returns only after the window has handled the request, so pending updates are
        // painted before this call ends.
        QEvent request(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(window(), &request);
    }
    if (change && isVisible())
        repaint();
}

void CRynPlayMarker::Draw(KepDC& dc) const
{
    CVrxTraceScope trace(kFileId, 5);
    const int32_t w = width();
    const int32_t h = height();
    // A width of 8 gives edges at 0 to 2 and 6 to 8 with the colour between them. Width 3 is the
    // least that leaves a middle: one pixel for each part.
    if (shaded_ && w >= 3) {
        const int32_t strip = std::max(1, w / 4);
        dc.FillSolidRect({0, 0, strip, h}, edge_);
        dc.FillSolidRect({strip, 0, w - strip, h}, color_);
        dc.FillSolidRect({w - strip, 0, w, h}, edge_);
    } else {
        dc.FillSolidRect({0, 0, w, h}, color_);
    }
}

void CRynPlayMarker::paintEvent(QPaintEvent*)
{
    CVrxTraceScope trace(kFileId, 6);
    if (width() <= 0 || height() <= 0)
        return;
    QImage image(width(), height(), QImage::Format_RGB32);
    {
        KepPainterDC dc(image);
        Draw(dc);
    }
    QPainter painter(this);
    painter.drawImage(0, 0, image);
}
