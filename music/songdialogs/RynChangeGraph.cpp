/*
 * Paints a small preview of how tempo or volume changes across a span of bars. Sizes derive from
 * the height of the given rectangle, so the drawing scales with it. The bracket with its ticks and
 * labels comes first; without a change the drawing ends there. Otherwise a letter and value texts
 * are written, each one narrowing the area left over, and a sloped line or a bar-by-bar profile
 * fills the rest. The painter's state is saved at the start and restored on both ways out.
 */
#include "music/songdialogs/RynChangeGraph.h"

#include "platform/core/MulDiv.h"
#include "platform/gdi/KepPainterDC.h"
#include "common/VrxTraceScope.h"

#include <QPainter>

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2086;
}  // namespace

namespace {
// Marks a bar that has no step or no ramp, as 0 is a real volume value.
constexpr int32_t kNone = INT32_MIN;

QFont OfHeight(QFont font, int height)
{
    CVrxTraceScope trace(kFileId, 1);
    // Qt accepts only pixel sizes above zero, and a very low preview would round down to 0.
    font.setPixelSize(std::max(height, 1));
    return font;
}

KepColor KepColorOf(const QColor& color)
{
    CVrxTraceScope trace(kFileId, 3);
    return KepRgb(uint32_t(color.red()), uint32_t(color.green()), uint32_t(color.blue()));
}
} // namespace

void RynChangeGraph::Draw(QPainter& painter, const QRect& p) const
{
    CVrxTraceScope trace(kFileId, 2);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (paintBackground)
        painter.fillRect(p, background);
    const int h = p.height();
    const int third = h / 3;
    const int sixth = h / 6;
    // At least 1, because the count divides the span's width below even when there are no bars.
    const int count = std::max(int(bars.size()), 1);
    // The bracket over the span, a tick between each two bars. Its area is the preview less a
    // third of the height at the sides and a sixth above and below; rectangles exclude their
    // right and bottom edges, lines their end points.
    const KepRect area{p.left(), p.top(), p.right() + 1, p.bottom() + 1};
    // A preview 300 by 60 at the origin gives third 20 and sixth 10, so the span runs from 20 to
    // 280 and from 10 to 50, with the ticks starting at 40.
    const KepRect span{area.left + third, area.top + sixth, area.right - third, area.bottom - sixth};
    const QRect b(span.left, span.top, span.Width(), span.Height());
    const int tickTop = span.bottom - sixth;
    {
        KepPainterDC dc(painter);
        const KepPen oldPen = dc.SelectPen(KepPen{PS_SOLID, 1, KepColorOf(bracket)});
        dc.MoveTo(span.left, tickTop);
        dc.LineTo(span.left, span.bottom);
        dc.LineTo(span.right, span.bottom);
        // The end point is not drawn, so going up one pixel further makes this leg as tall as the
        // left one.
        dc.LineTo(span.right, tickTop - 1);
        for (int k = 1; k < count; ++k) {
            const int x = span.left + MulDiv(span.Width(), k, count);
            dc.MoveTo(x, tickTop);
            dc.LineTo(x, span.bottom);
        }
        dc.SelectPen(oldPen);
    }
    painter.setPen(labels);
    painter.setFont(OfHeight(labelFont, 2 * sixth));
    const int labelHeight = sixth * 5 / 2;
    // Twice a third wide and centred about the span's left end; moved by the span's width it
    // centres on the right end for the next label.
    const QRect firstBox(span.left - third + 1, tickTop - labelHeight, 2 * third, labelHeight);
    painter.drawText(firstBox, Qt::AlignCenter, firstLabel);
    if (!nextLabel.isEmpty())
        painter.drawText(firstBox.translated(span.Width(), 0), Qt::AlignCenter, nextLabel);
    if (change.mode == kRynChangeNone) {
        painter.restore();
        return;
    }
    // The value area: the kind's letter and the step value, then the line to the end value.
    QRect g(p.left() + 2 * third, p.top() + sixth, 0, 0);
    g.setRight(p.right() - 2 * third);
    g.setBottom(p.bottom() - 2 * sixth);
    // Only the width of this range matters for the slopes: 3750000 for tempo and 1000000 for
    // volume.
    const int minimum = tempo ? 250000 : 0;
    const int maximum = tempo ? 4000000 : 1000000;
    painter.setPen(QPen(values, 1));
    const QFont shownFont = OfHeight(valueFont, g.height() * 3 / 5);
    painter.setFont(shownFont);
    const QFontMetrics metrics(shownFont);
    QString head = tempo ? QStringLiteral("T") : QStringLiteral("V");
    if (change.mode == kRynChangeStep || change.mode == kRynChangeStepRamp)
        head += stepText;
    painter.drawText(g, Qt::AlignLeft | Qt::AlignVCenter, head);
    // Each text takes its width plus 2 pixels from the area, so the line drawn later does not run
    // through it.
    g.setLeft(g.left() + metrics.horizontalAdvance(head) + 2);
    const int middle = g.top() + g.height() / 2;
    if (change.mode == kRynChangeRamp || change.mode == kRynChangeStepRamp) {
        painter.drawText(g, Qt::AlignRight | Qt::AlignVCenter, endText);
        g.setRight(g.right() - metrics.horizontalAdvance(endText) - 2);
        // A plain ramp starts at the value in force before the span, a step with ramp at the value
        // stepped to.
        const int32_t start = change.mode == kRynChangeRamp ? current : change.step;
        const int half = g.height() / 2;
        // For tempo with a height of 30, a change of 500000 gives 60 * 500000 / 3750000 = 8, so
        // the line climbs from 8 below the middle to 8 above it. A falling value gives a negative
        // rise, and the clamp keeps steep changes inside the area.
        const int rise = std::clamp(MulDiv(2 * g.height(), change.end - start, maximum - minimum), -half, half);
        painter.drawLine(g.left(), middle + rise, g.right(), middle - rise);
    } else if (change.mode == kRynChangeMixed) {
        int32_t hi = std::clamp(current, minimum, maximum);
        int32_t lo = hi;
        for (const RynBarChange& bar : bars)
            for (const int32_t value : { bar.step, bar.ramp })
                if (value != kNone) {
                    hi = std::max(hi, value);
                    lo = std::min(lo, value);
                }
        const int32_t mid = (lo + hi) / 2;
        // Scales the profile by the spread of its values and leaves 2 pixels free at the top and
        // bottom. With a height of 40 and tempo values from 750000 to 1250000 this gives 11, so
        // the highest value lies 11 above the middle.
        const int amplitude = std::min(MulDiv(2 * g.height(), hi - lo, maximum - minimum), g.height() / 2 - 2);
        // When all values are equal hi equals mid, and the test gives a flat line instead of a
        // division by zero.
        const auto y
            = [&](int32_t value) { return hi == mid ? middle : middle - MulDiv(amplitude, value - mid, hi - mid); };
        painter.setClipRect(g.adjusted(0, -1, 0, 1));
        QPoint at(g.left(), y(current));
        // The second bound is needed because count is 1 for an empty list.
        for (int i = 0; i < count && i < int(bars.size()); ++i) {
            // A step is a vertical line at the bar's start; the ramp then slopes to the bar's end,
            // or the level stays flat without one.
            if (bars[size_t(i)].step != kNone) {
                const QPoint to(at.x(), y(bars[size_t(i)].step));
                painter.drawLine(at, to);
                at = to;
            }
            const int level = bars[size_t(i)].ramp != kNone ? y(bars[size_t(i)].ramp) : at.y();
            // Measured on the bracket rather than the value area, so each bar's end lines up with
            // its tick.
            const QPoint to(b.left() + MulDiv(b.width(), i + 1, count), level);
            painter.drawLine(at, to);
            at = to;
        }
    }
    painter.restore();
}
