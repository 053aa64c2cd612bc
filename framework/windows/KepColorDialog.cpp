/*
 * Shows Qt's colour dialog modally, converting the colour on the way in and out. The choice is
 * stored only on acceptance, so after a cancel GetColor still gives the earlier colour.
 */
#include "framework/windows/KepColorDialog.h"

#include "common/VrxTraceScope.h"
#include "platform/ui/VrxApp.h"

#include <QAbstractSpinBox>
#include <QColorDialog>
#include <QLineEdit>

namespace {
constexpr uint16_t kFileId = 1008;
}  // namespace

// The font is kept as a pointer and must live until DoModal has run.
CKepColorDialog::CKepColorDialog(const QFont* font, KepColor initial, uint32_t, QWidget* parent)
    : font_(font), color_(initial), parent_(parent) {}

int CKepColorDialog::DoModal() {
    CVrxTraceScope trace(kFileId, 1);
    QColorDialog dialog(QColor(static_cast<int>(KepRed(color_)), static_cast<int>(KepGreen(color_)),
                               static_cast<int>(KepBlue(color_))),
                        parent_);
    // OnInitDialog restyles Qt child widgets, which a native dialog would not show.
    dialog.setOption(QColorDialog::DontUseNativeDialog, true);
    OnInitDialog(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return 2;
    const QColor chosen = dialog.selectedColor();
    color_ = KepRgb(static_cast<uint32_t>(chosen.red()), static_cast<uint32_t>(chosen.green()),
                    static_cast<uint32_t>(chosen.blue()));
    return 1;
}

bool CKepColorDialog::OnInitDialog(QColorDialog& dialog) const {
    CVrxTraceScope trace(kFileId, 2);
    // The font goes first because the size hints depend on it; a hint of 50 then gives a width of
    // 60.
    if (font_ != nullptr)
        VrxSetFontTree(&dialog, *font_);
    // The value fields a fifth wider than the layout makes them.
    for (QWidget* field : dialog.findChildren<QAbstractSpinBox*>())
        field->setMinimumWidth(field->sizeHint().width() * 6 / 5);
    for (QWidget* field : dialog.findChildren<QLineEdit*>())
        field->setMinimumWidth(field->sizeHint().width() * 6 / 5);
    return true;
}
