#pragma once
#include <QObject>

class QString;
class QWidget;

// Keeps out of the program's text boxes the characters its texts cannot hold. Texts are
// Windows-1252 inside the program and in its files, so a Greek or CJK letter would be shown
// while typed and then kept as "?". Typed and pasted letters without a Windows-1252 form are
// refused with a beep instead; the rest of a pasted text is taken. File dialogs (file names
// are the file system's bytes) and web pages (their text goes to the site) are left alone.
// One guard serves the whole program: it watches the application's events.
class KepTextInputGuard : public QObject {
public:
    explicit KepTextInputGuard(QObject* owner);
    ~KepTextInputGuard() override;

    // The text without the characters Windows-1252 has no byte for.
    static QString Keepable(const QString& text);
    // Whether typing into the widget is the program's own text.
    static bool Guards(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
