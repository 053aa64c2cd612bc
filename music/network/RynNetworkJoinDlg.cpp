/*
 * Collects a name and a twice-typed email, checks them locally and then asks the site to create
 * the account. Setup supplies the address formats first. The Join button leads to JoinNow, which
 * runs the connect dialog modally and picks a message from the first token of the reply. Fields
 * are trimmed as editing ends, so JoinNow reads them as they stand. Failed checks and most
 * refusals leave the form open for another try.
 */
#include "music/network/RynNetworkJoinDlg.h"

#include "common/VrxTraceScope.h"
#include "framework/document/KepDocHost.h"
#include "framework/foundation/KepPathUtility.h"
#include "music/network/RynNetworkAddress.h"
#include "music/network/RynNetworkConnectDlg.h"
#include "music/network/RynNetworkLoginDlg.h"
#include "platform/core/Cp1252.h"

#include <QLabel>
#include <QLineEdit>

#include <cctype>

namespace {
constexpr uint16_t kFileId = 2352;
constexpr int kDialogId = 8533;
constexpr int kEmail = 11650;
constexpr int kExplanation = 11866;
constexpr int kConfirm = 11867;
constexpr int kName = 11868;
constexpr int kJoinNow = 11869;
constexpr int kMsgNoName = 10593;
constexpr int kMsgNoEmail = 10594;
constexpr int kMsgBadEmail = 10595;
constexpr int kMsgMismatch = 10596;
constexpr int kMsgNoConnection = 10597;
constexpr int kMsgEmailTaken = 10598;
constexpr int kMsgNameTaken = 10599;
constexpr int kMsgJoined = 10600;

// Without a document host nothing is shown and the answer is Cancel, so a question is never taken
// as answered with Yes.
int Show(int id, unsigned style)
{
    CVrxTraceScope trace(kFileId, 3);
    CKepDocHost* host = KepGetDocHost();
    return host != nullptr ? host->ShowMessage(id, {}, style) : kKepIdCancel;
}

// " a b " becomes "a b", inner blanks stay, and a text of blanks only becomes empty. The casts
// keep isspace from getting negative values.
std::string Trimmed(const std::string& text)
{
    CVrxTraceScope trace(kFileId, 4);
    size_t first = 0;
    size_t last = text.size();
    while (first < last && std::isspace(static_cast<unsigned char>(text[first])))
        ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1])))
        --last;
    return text.substr(first, last - first);
}
} // namespace

CRynNetworkJoinDlg::CRynNetworkJoinDlg(QWidget* parent)
    : CKepDialog(kDialogId, parent)
{
}

CRynNetworkJoinDlg::~CRynNetworkJoinDlg() = default;

void CRynNetworkJoinDlg::Setup(const std::string& joinFormat, const std::string& reminderFormat,
                               const std::string& baseAddress)
{
    CVrxTraceScope trace(kFileId, 5);
    joinFormat_ = joinFormat;
    reminderFormat_ = reminderFormat;
    baseAddress_ = baseAddress;
}

bool CRynNetworkJoinDlg::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 1);
    CKepDialog::OnInitDialog();
    if (CKepDocHost* host = KepGetDocHost())
        SetDlgItemText(kExplanation, host->ExpandPlaceholders(GetDlgItemText(kExplanation)));
    for (const auto& [id, limit] : {std::pair{kName, 30}, std::pair{kEmail, 100}, std::pair{kConfirm, 100}}) {
        if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(id))) {
            edit->setMaxLength(limit);
            // A plain copy, because a structured binding cannot be captured by a lambda in C++17.
            const int field = id;
            connect(edit, &QLineEdit::editingFinished, this, [this, field] { Trim(field); });
        }
    }
    return true;
}

void CRynNetworkJoinDlg::Trim(int id)
{
    CVrxTraceScope trace(kFileId, 6);
    const std::string text = GetDlgItemText(id);
    const std::string trimmed = Trimmed(text);
    // Writing only a changed text spares the field a needless update.
    if (trimmed != text)
        SetDlgItemText(id, trimmed);
}

bool CRynNetworkJoinDlg::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 7);
    if (id == kJoinNow && code == BN_CLICKED) {
        JoinNow();
        return true;
    }
    return CKepDialog::OnCommand(id, code, lParam);
}

void CRynNetworkJoinDlg::JoinNow()
{
    CVrxTraceScope trace(kFileId, 2);
    // Stored at each attempt, so GetEmail returns the last address tried, even if it was refused.
    name_ = GetDlgItemText(kName);
    email_ = GetDlgItemText(kEmail);
    confirmation_ = GetDlgItemText(kConfirm);
    const unsigned warn = kKepMbOk | kKepMbIconExclamation;
    if (name_.empty())
        return (void)Show(kMsgNoName, warn);
    if (email_.empty())
        return (void)Show(kMsgNoEmail, warn);
    if (!KepIsEmailAddress(email_))
        return (void)Show(kMsgBadEmail, warn);
    // The comparison is exact, so a difference in letter case counts as a mismatch.
    if (email_ != confirmation_)
        return (void)Show(kMsgMismatch, warn);
    CRynNetworkConnectDlg connect(this);
    // The join format must take its fields in this order: base address, email, name.
    connect.SetAddress(RynFillAddress(joinFormat_, {baseAddress_, email_, name_}));
    const int result = connect.DoModal();
    // A cancelled request returns to the form without a message.
    if (result == CRynNetworkConnectDlg::kCancelled)
        return;
    // GetToken throws when there are no tokens, so it is called only after kReplied. A failure
    // becomes an empty reply, which ends in the last branch as no connection.
    const std::string reply = result == CRynNetworkConnectDlg::kReplied ? connect.GetToken(0) : std::string();
    if (reply == "LEM") {
        // Yes opens the reminder page in the outside browser and closes the form as cancelled; No
        // keeps the form open for another email.
        if (Show(kMsgEmailTaken, kKepMbYesNo | kKepMbIconQuestion) == kKepIdYes) {
            RynOpenOutside(RynFillAddress(reminderFormat_, {baseAddress_}));
            EndDialog(IDCANCEL);
        }
    } else if (reply == "ALS") {
        Show(kMsgNameTaken, kKepMbOk);
    } else if (reply == "OK") {
        Show(kMsgJoined, kKepMbOk | kKepMbIconInformation);
        // Of the branches here, only this one ends with IDOK, which tells the caller that the
        // account exists.
        EndDialog(IDOK);
    } else {
        Show(kMsgNoConnection, kKepMbOk);
    }
}
