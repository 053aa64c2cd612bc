/*
 * Offers three radio buttons for a level counted from 1, while choice_ counts from 0. SetLevel has
 * to run before the dialog opens, because OnInitDialog turns the level and caption into the
 * checked button and title. OnOK turns the checked button back into the level, so leaving by
 * another way keeps the old one.
 */
#include "music/app/RynPlayingLevelDlg.h"

#include "platform/core/Cp1252.h"
#include "common/VrxTraceScope.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2019;
}  // namespace

namespace {
constexpr int kDialogId = 8461;
constexpr int kFirstRadio = 11380;
constexpr int kRadioCount = 3;
} // namespace

CRynPlayingLevelDlg::CRynPlayingLevelDlg(QWidget* parent)
    : CKepDialog(kDialogId, parent)
{
}

void CRynPlayingLevelDlg::SetLevel(uint16_t level, const char* caption)
{
    CVrxTraceScope trace(kFileId, 1);
    caption_ = caption != nullptr ? caption : "";
    // The clamp keeps the button id computed in OnInitDialog within 11380 to 11382: level 7
    // becomes 3, which checks 11382.
    level_ = std::clamp<uint16_t>(level, 1, 3);
}

bool CRynPlayingLevelDlg::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 2);
    CKepDialog::OnInitDialog();
    if (!caption_.empty())
        setWindowTitle(QString::fromStdString(Cp1252ToUtf8(caption_)));
    choice_ = level_ - 1;
    CheckDlgButton(kFirstRadio + choice_, true);
    return true;
}

void CRynPlayingLevelDlg::OnOK()
{
    CVrxTraceScope trace(kFileId, 3);
    for (int i = 0; i < kRadioCount; ++i) {
        if (IsDlgButtonChecked(kFirstRadio + i))
            choice_ = i;
    }
    // With no button checked, choice_ still holds the value from OnInitDialog and the level stays
    // as it was.
    level_ = static_cast<uint16_t>(choice_ + 1);
    CKepDialog::OnOK();
}
