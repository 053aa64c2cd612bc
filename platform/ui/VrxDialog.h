#pragma once
#include "platform/ui/KepDialogWnd.h"

#include <QFont>

// The common library's dialog: every control gets the application's small interface
// font when the dialog initialises.
class CVrxDialog : public KepDialogWnd {
public:
    explicit CVrxDialog(int templateId, QWidget* parent = nullptr);

protected:
    bool OnInitDialog() override;
    QFont dialogFont_;
};
