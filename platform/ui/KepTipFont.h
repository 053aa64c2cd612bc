#pragma once
#include <QFont>
#include <QObject>

class QWidget;

// Makes the tooltips of the windows it watches show in one font. Qt keeps a single tooltip
// font for the whole program, so the font is put in place each time a watched window is
// about to show its tip; the tip then shows as usual.
class KepTipFont : public QObject {
public:
    // Gives the tips of widget the font; the object lives as long as the widget. Calling it
    // again for the same widget only changes the font.
    static void Apply(QWidget* widget, const QFont& font);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KepTipFont(QWidget* widget, const QFont& font);

    QFont font_;
};
