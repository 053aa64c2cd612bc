#pragma once
#include "framework/controls/KepCtrl.h"
#include "framework/controls/KepPointerClip.h"
#include "framework/drawing/KepQuadril.h"
#include "platform/core/KepWheelSteps.h"
#include "platform/gdi/KepBitmap.h"

inline constexpr uint16_t KEP_KN_CHANGED = 0x4A8;
inline constexpr uint16_t KEP_KN_DRAGEND = 0x4A9;

// A round knob for a value between a minimum and a maximum, swept over 270 degrees: the
// minimum at the lower left, the middle straight up, the maximum at the lower right.
class CKepKnobCtrl : public CKepCtrl {
public:
    explicit CKepKnobCtrl(QWidget* parent = nullptr);

    bool CreateFromItem(QWidget* parent, int itemId) { return ReplaceItem(parent, itemId); }
    void SetRange(int32_t minimum, int32_t maximum);
    void SetPos(int32_t value);
    int32_t GetPos() const { return value_; }
    int32_t GetCentre() const { return centre_; }
    KepColor GetMarkerColor() const { return marker_; }
    KepColor GetBackgroundColor() const { return background_; }
    void SetLook(KepColor marker, KepColor background, KepColor face, char leftLabel, char rightLabel, int leftIndent,
                 int rightIndent, bool hoverHighlight);

    double ValueToAngle(int32_t value) const;
    int32_t PointToValue(int x, int y) const;
    KepPoint RotatePoint(int x, int y, double angle) const;
    CKepQuadril MakePointer(int32_t value) const;
    int State() const { return state_; }
    bool IsPointerHeld() const { return clip_.IsOn(); }
    int OuterRadius() const { return EnsureLayout(), outer_; }
    KepPoint Centre() const { return EnsureLayout(), KepPoint{cx_, cy_}; }
    // A new scheme shades the ring anew.
    void SetColorScheme(uint16_t scheme) override;

protected:
    void OnSize() override;
    void OnDraw(KepDC& dc) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    KepBitmap DrawFace(bool hover) const;
    void RebuildFaces();
    bool InKnob(int x, int y) const;
    void Changed();

    KepColor marker_ = 0;
    KepColor background_;
    KepColor face_ = 0xFFFFFF;
    char leftLabel_ = ' ';
    char rightLabel_ = ' ';
    int leftIndent_ = 0;
    int rightIndent_ = 0;
    bool hoverHighlight_ = false;
    int state_ = 0;
    int32_t value_ = 0, max_ = 0, min_ = 0, centre_ = 0;
    KepRect knob_;
    int cx_ = 0, cy_ = 0, outer_ = 0, inner_ = 0;
    KepLogFont labelFont_;
    KepBitmap normalFace_;
    KepBitmap hoverFace_;
    // The pointer stays inside the knob while it is dragged.
    CKepPointerClip clip_;
    // What the wheel turned short of a whole step, kept for the next event.
    KepWheelSteps wheel_;
};
