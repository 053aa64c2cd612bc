#pragma once
#include "platform/gdi/KepGdiTypes.h"
#include "platform/core/KepRect.h"
#include "platform/ui/KepWnd.h"

class KepDC;

// The playback position as a coloured bar over a grid; its owner moves it with the play
// position. The empty rectangle hides it.
class CRynPlayMarker : public KepWnd {
public:
    explicit CRynPlayMarker(QWidget* parent = nullptr);

    // Hidden, as child id of the parent.
    bool Create(QWidget* parent, int id);
    void SetMarkerColor(KepColor color, bool shaded);
    KepColor GetMarkerColor() const { return color_; }
    KepColor GetEdgeColor() const { return edge_; }
    bool IsShaded() const { return shaded_; }
    // A rectangle in the parent's client coordinates; (0, 0, 0, 0) hides the marker.
    void MoveMarker(const KepRect& rect);
    // Paints the marker's face into a device context of its size; the paint handler's work.
    void Draw(KepDC& dc) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    KepColor color_;
    bool shaded_ = false;
    KepColor edge_ = 0;
};
