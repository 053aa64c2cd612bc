#pragma once
#include <QObject>

#include <functional>

// F1 anywhere in the program, modal dialogs included, asks for help. A shortcut of the main
// window is silent while a modal dialog shadows it; a filter of the application's sees the key
// wherever it goes.
class CKepHelpKeyFilter : public QObject {
public:
    CKepHelpKeyFilter(QObject* owner, std::function<void()> onHelp);
    ~CKepHelpKeyFilter() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> onHelp_;
};
