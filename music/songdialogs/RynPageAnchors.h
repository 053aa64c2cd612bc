#pragma once
#include "framework/windows/KepEdgeAnchor.h"

#include <QObject>
#include <QRect>
#include <QSize>

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

class QWidget;

// The controls of a wizard page that follow its window as it grows: each keeps its distance to
// the edges of the page's form that it holds, so that lists and grids take the room a larger
// or maximised window gives and the buttons beside them stay at the edges.
class RynPageAnchors : public QObject {
public:
    // Records where the page's controls sit in the form as it is drawn, and follows the form
    // from then on. Call once the page's controls exist; controls it does not have are left out.
    void Record(QWidget& page, std::initializer_list<std::pair<int, const char*>> items);
    // Where a rectangle of the form as drawn (one the page paints itself) lies now.
    QRect Place(const QRect& drawn, const char* edges) const;
    // Runs after the controls have followed, for what the page places itself.
    void SetFollowUp(std::function<void()> followUp) { followUp_ = std::move(followUp); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QSize Growth() const;
    void Follow();

    QWidget* page_ = nullptr;
    QWidget* form_ = nullptr;
    QSize drawn_;
    std::vector<std::pair<int, KepEdgeAnchor>> anchors_;
    std::function<void()> followUp_;
};
