#pragma once
#include "platform/ui/KepMessageTarget.h"
#include "platform/ui/KepTimerSet.h"

#include <QDialog>

#include <string>

// A dialog built from the form of its resource id. Modal (DoModal) or modeless (Create);
// OnInitDialog runs once the controls exist; OK and Cancel are controls 1 and 2, and
// Escape or closing the window count as Cancel. Enter presses the focused button, else the
// default button, else (a form that names none) arrives as the OK command.
class KepDialogWnd : public QDialog, public KepMessageTarget {
public:
    explicit KepDialogWnd(int formId, QWidget* parent = nullptr);

    int GetDialogId() const { return formId_; }
    // Runs the dialog; answers the code it ended with, -1 when its form cannot be loaded.
    int DoModal();
    // Shows the dialog without waiting; false when its form cannot be loaded.
    bool Create();
    bool IsCreated() const { return created_; }
    void EndDialog(int result);
    int GetResult() const { return result_; }

    LRESULT WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;

    QWidget* GetDlgItem(int id) const;
    std::string GetDlgItemText(int id) const;  // Windows-1252
    void SetDlgItemText(int id, const std::string& text);
    bool IsDlgButtonChecked(int id) const;
    void CheckDlgButton(int id, bool checked);
    void EnableDlgItem(int id, bool enable);

    // A dialog keeps the size its form gives it while it is shown: the window manager offers
    // no sizing border and no maximise for it. A sizable dialog (one that keeps its controls
    // anchored to its edges) lets the user size it.
    void SetSizable(bool sizable);
    bool IsSizable() const { return sizable_; }

    void SetTimer(int id, int milliseconds) { timers_.Set(this, id, milliseconds); }
    bool KillTimer(int id) { return timers_.Kill(id); }

protected:
    virtual bool OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    virtual bool OnCommand(int id, uint16_t code, LPARAM lParam);
    virtual void OnTimer(int id);
    virtual LRESULT OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam);

    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool Build();
    void HoldSize(bool hold);

    int formId_;
    bool created_ = false;
    int result_ = 0;
    // Set when the dialog ends, so that one ended while it is set up is never shown.
    bool ended_ = false;
    bool sizable_ = false;
    bool holding_ = false;       // the window's size is held at its form's
    QSize heldMinimum_;          // the limits it had before
    QSize heldMaximum_;
    KepTimerSet timers_;
};
