/*
 * Edits an email and password in one of two modes: logging in, or changing the stored login
 * settings. Setup must come first; it fills a private copy of the settings, and UpdateControls
 * shows the fields from that copy or, in login mode, from email_ and password_. Typing only raises
 * the edited flags; CommitEmail and CommitPassword move the texts into the state when a field's
 * editing ends or OK is pressed. OnOK then checks the email and decides whether there is anything
 * to report.
 */
#include "music/network/RynNetworkLoginDlg.h"

#include "common/VrxTraceScope.h"
#include "framework/document/KepDocHost.h"
#include "framework/foundation/KepPathUtility.h"
#include "music/settings/RynNetworkSettings.h"
#include "platform/core/Cp1252.h"
#include "platform/resources/KepResources.h"

#include <QLineEdit>

#include <cctype>

namespace {
constexpr uint16_t kFileId = 2230;
constexpr int kDialogId = 8514;
constexpr int kEmail = 11650;
constexpr int kPassword = 11652;
constexpr int kRemember = 11654;
constexpr int kMultipleUsers = 11657;
constexpr int kEmailLabel = 11659;
constexpr int kPasswordLabel = 11660;
constexpr int kModeNames = 10445;
constexpr int kMsgBadEmail = 10447;
constexpr int kEmailLimit = 100;
constexpr int kPasswordLimit = 20;

std::string Trimmed(const std::string& text)
{
    CVrxTraceScope trace(kFileId, 6);
    size_t first = 0;
    size_t last = text.size();
    while (first < last && std::isspace(static_cast<unsigned char>(text[first])))
        ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1])))
        --last;
    return text.substr(first, last - first);
}

} // namespace

CRynNetworkLoginDlg::CRynNetworkLoginDlg(QWidget* parent)
    : CKepDialog(kDialogId, parent)
    , settings_(std::make_unique<CRynNetworkSettings>())
{
    CVrxTraceScope trace(kFileId, 8);
    settings_->ResetDefaults();
}

CRynNetworkLoginDlg::~CRynNetworkLoginDlg() = default;

void CRynNetworkLoginDlg::Setup(int mode, const CRynNetworkSettings& settings, const std::string& email,
    const std::string& password)
{
    CVrxTraceScope trace(kFileId, 1);
    mode_ = mode;
    // Help shows the topic of the current mode.
    SetHelpContext(static_cast<uint16_t>(mode));
    settings_->CopyFrom(settings, false);
    // An argument that is not empty wins over the stored value; an empty one falls back to it. The
    // settings copy itself keeps the stored login.
    email_ = email.empty() ? settings_->loginEmail : email;
    password_ = password.empty() ? settings_->password : password;
}

// In settings mode these are still the values from Setup, since edits there go into the settings
// copy only.
void CRynNetworkLoginDlg::GetLogin(std::string& email, std::string& password) const
{
    CVrxTraceScope trace(kFileId, 9);
    email = email_;
    password = password_;
}

bool CRynNetworkLoginDlg::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 2);
    CKepDialog::OnInitDialog();
    const std::string names = KepLoadString(kModeNames);
    const size_t split = names.find('|');
    // The string holds two names around a bar: "A|B" gives B in login mode and A otherwise. The
    // missing bar is tested because npos + 1 wraps to 0 and would return the whole string.
    const std::string piece = LoginMode() ? (split == std::string::npos ? std::string() : names.substr(split + 1))
                                          : names.substr(0, split);
    if (LoginMode()) {
        if (QWidget* multiple = GetDlgItem(kMultipleUsers))
            multiple->hide();
        SetDlgItemText(IDOK, piece);
    }
    // The title is converted to the program's code page so that the piece, already in it, can be
    // inserted, and then back for Qt.
    std::string caption = Utf8ToCp1252(windowTitle().toStdString());
    if (const size_t field = caption.find("%s"); field != std::string::npos)
        caption.replace(field, 2, piece);
    setWindowTitle(QString::fromStdString(Cp1252ToUtf8(caption)));
    auto* email = qobject_cast<QLineEdit*>(GetDlgItem(kEmail));
    auto* password = qobject_cast<QLineEdit*>(GetDlgItem(kPassword));
    if (email != nullptr) {
        email->setMaxLength(kEmailLimit);
        connect(email, &QLineEdit::editingFinished, this, [this] { CommitEmail(); });
    }
    if (password != nullptr) {
        password->setMaxLength(kPasswordLimit);
        password->setEchoMode(QLineEdit::Password);
        connect(password, &QLineEdit::editingFinished, this, [this] { CommitPassword(); });
    }
    UpdateControls();
    // With the email known and the password missing, typing starts in the password field.
    // Returning false tells the dialog that the focus has already been set.
    if (password != nullptr && !GetDlgItemText(kEmail).empty() && GetDlgItemText(kPassword).empty()) {
        password->setFocus();
        return false;
    }
    return true;
}

void CRynNetworkLoginDlg::UpdateControls()
{
    CVrxTraceScope trace(kFileId, 10);
    // What the dialog writes into the fields is not the user's edit.
    updating_ = true;
    SetDlgItemText(kEmail, LoginMode() ? email_ : settings_->loginEmail);
    SetDlgItemText(kPassword, LoginMode() ? password_ : settings_->password);
    updating_ = false;
    CheckDlgButton(kMultipleUsers, settings_->multiUser);
    CheckDlgButton(kRemember, settings_->storePassword);
    const bool emailOn = LoginMode() || !settings_->multiUser;
    EnableDlgItem(kEmail, emailOn);
    EnableDlgItem(kEmailLabel, emailOn);
    // In settings mode the password field needs a single user and a remembered password; with one
    // user and nothing remembered, only the email can be edited. Login mode keeps both fields on.
    const bool passwordOn = LoginMode() || (!settings_->multiUser && settings_->storePassword);
    EnableDlgItem(kPassword, passwordOn);
    EnableDlgItem(kPasswordLabel, passwordOn);
    EnableDlgItem(kRemember, !settings_->multiUser);
    UpdateOk();
}

// Login mode needs some text in both fields. Settings mode leaves OK enabled, as an empty email is
// valid there.
void CRynNetworkLoginDlg::UpdateOk()
{
    CVrxTraceScope trace(kFileId, 11);
    EnableDlgItem(IDOK, !LoginMode() || (!GetDlgItemText(kEmail).empty() && !GetDlgItemText(kPassword).empty()));
}

bool CRynNetworkLoginDlg::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 12);
    if (id == kMultipleUsers && code == BN_CLICKED) {
        OnMultipleUsers();
        return true;
    }
    if (id == kRemember && code == BN_CLICKED) {
        OnRememberPassword();
        return true;
    }
    if ((id == kEmail || id == kPassword) && code == EN_CHANGE) {
        // Writes by UpdateControls arrive here as changes too. They must not raise a flag, or the
        // next commit would take them for input and mark the settings as changed.
        if (!updating_)
            (id == kEmail ? emailEdited_ : passwordEdited_) = true;
        UpdateOk();
        return true;
    }
    return CKepDialog::OnCommand(id, code, lParam);
}

void CRynNetworkLoginDlg::OnMultipleUsers()
{
    CVrxTraceScope trace(kFileId, 3);
    const bool checked = IsDlgButtonChecked(kMultipleUsers);
    // Several users share no stored login, so checking the box wipes it from the settings copy.
    // Going back to one user turns password storing on again and moves the focus to the email.
    if (checked) {
        settings_->storePassword = false;
        settings_->loginEmail.clear();
        settings_->password.clear();
    } else {
        settings_->storePassword = true;
    }
    settings_->multiUser = checked;
    changed_ = true;
    UpdateControls();
    if (!checked) {
        if (QWidget* email = GetDlgItem(kEmail))
            email->setFocus();
    }
}

void CRynNetworkLoginDlg::OnRememberPassword()
{
    CVrxTraceScope trace(kFileId, 4);
    const bool checked = IsDlgButtonChecked(kRemember);
    // Unchecking drops the stored password but leaves password_ alone, so a login in progress
    // keeps what was typed. Checking in login mode stores the password already committed.
    if (!checked)
        settings_->password.clear();
    else if (LoginMode())
        settings_->password = password_;
    changed_ = true;
    settings_->storePassword = checked;
    UpdateControls();
    if (checked && !LoginMode()) {
        if (QWidget* password = GetDlgItem(kPassword))
            password->setFocus();
    }
}

// Can run twice for one edit, when the field finishes editing and again from OnOK; the flag makes
// the second call do nothing. Leaving an untouched field does not mark the settings as changed
// either.
void CRynNetworkLoginDlg::CommitEmail()
{
    CVrxTraceScope trace(kFileId, 13);
    if (!emailEdited_)
        return;
    emailEdited_ = false;
    const std::string text = Trimmed(GetDlgItemText(kEmail));
    if (LoginMode())
        email_ = text;
    // With several users a login email stays in email_ and does not reach the settings.
    if (!settings_->multiUser) {
        settings_->loginEmail = text;
        changed_ = true;
    }
}

void CRynNetworkLoginDlg::CommitPassword()
{
    CVrxTraceScope trace(kFileId, 14);
    if (!passwordEdited_)
        return;
    passwordEdited_ = false;
    // Blanks at either end are removed from the password as well.
    const std::string text = Trimmed(GetDlgItemText(kPassword));
    if (LoginMode())
        password_ = text;
    // The password enters the settings only for a single user who has it remembered; in login mode
    // password_ holds it in any case.
    if (!settings_->multiUser && settings_->storePassword) {
        settings_->password = text;
        changed_ = true;
    }
}

void CRynNetworkLoginDlg::OnOK()
{
    CVrxTraceScope trace(kFileId, 5);
    // Enter in a field that still has the focus takes its text too.
    CommitEmail();
    CommitPassword();
    // Login mode demands a valid address. Settings mode also accepts several users or an empty
    // email, and checks the address only when neither applies.
    const bool valid = LoginMode() ? KepIsEmailAddress(email_)
                                   : settings_->multiUser || settings_->loginEmail.empty()
            || KepIsEmailAddress(settings_->loginEmail);
    if (!valid) {
        if (CKepDocHost* host = KepGetDocHost())
            host->ShowMessage(kMsgBadEmail, {}, kKepMbOk | kKepMbIconExclamation);
        if (QWidget* email = GetDlgItem(kEmail))
            email->setFocus();
        return;
    }
    // Settings closed with OK but without a change end as a cancel, so the caller sees nothing to
    // save.
    if (!LoginMode() && !changed_) {
        EndDialog(IDCANCEL);
        return;
    }
    CKepDialog::OnOK();
}
