#pragma once
#include <QFont>
#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>

class QTimer;
class QWidget;

// The tip of a window whose text depends on where the pointer rests: asked for once the pointer
// has rested for the initial delay (the reshow delay once a tip was shown), shown for a set time
// in a set font, and taken away by every move of the pointer to a new place. Other windows
// (buttons on the owner) can be watched too; their points are given in the owner's coordinates.
class KepRestingTip : public QObject {
public:
    using TextAt = std::function<QString(const QPoint& ownerPoint)>;
    using FontOf = std::function<QFont()>;

    KepRestingTip(QWidget* owner, TextAt textAt, FontOf font, int initialMs, int reshowMs, int shownMs);

    void Watch(QWidget* other);
    bool IsShown() const { return shown_; }
    // Takes a shown tip away and forgets the wait under way.
    void Pop();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Show();

    QWidget* owner_;
    TextAt textAt_;
    FontOf font_;
    int initialMs_;
    int reshowMs_;
    int shownMs_;
    QTimer* wait_;
    QPoint lastGlobal_ {-1, -1};
    bool shown_ = false;
    bool shownBefore_ = false;
};
