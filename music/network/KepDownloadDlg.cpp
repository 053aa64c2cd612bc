/*
 * Runs one download as a dialog, with timer ticks and socket messages driving each step. Setup
 * must come before the dialog is shown: it decides from the address whether the file type is
 * already known, and headFirst_ carries that answer through the rest. OnInitDialog makes the
 * socket and starts a timer, OnTimer sends the request, and the socket's messages come back
 * through OnMessage to OnFinished. When the type was unknown, the first round only fetches
 * headers, then OnHeadAnswered fills in the names and starts the timer again for the body. The
 * dialog ends with IDOK once the body has arrived, after which the caller can use TakeBody and
 * GetFileName.
 */
#include "music/network/KepDownloadDlg.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "common/VrxUtility.h"
#include "framework/document/KepDocHost.h"
#include "framework/foundation/KepPathUtility.h"
#include "music/network/RynNetworkIcon.h"
#include "platform/core/Cp1252.h"
#include "platform/net/KepHttpAnswer.h"
#include "platform/net/VrxHttpSocket.h"
#include "platform/resources/KepResources.h"
#include "platform/shell/PlatformFile.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/VrxApp.h"

#include <QLabel>
#include <QPainter>
#include <QProgressBar>

#include <algorithm>
#include <cstdio>

namespace {
constexpr uint16_t kFileId = 2363;
constexpr int kDialogId = 4366;
constexpr int kProgress = 7289;
constexpr int kTypeLabel = 7290;
constexpr int kFileText = 7291;
constexpr int kLocation = 7292;
constexpr int kIcon = 7295;
constexpr uint32_t kIconImage = 5407;
constexpr int kTimer = 1;
constexpr int kMsgCannotDownload = 6273;
constexpr int kMsgTransferError = 6274;
constexpr int kMsgServerResult = 6275;
constexpr int kMsgUnexpectedType = 6250;

// Does nothing when the control is missing or is not a QLabel. The text is held in code page 1252,
// so it is converted before Qt takes it as UTF-8.
void SetBoldText(QWidget* dialog, int id, const std::string& text)
{
    CVrxTraceScope trace(kFileId, 7);
    if (auto* label = qobject_cast<QLabel*>(KepGetDlgItem(dialog, id))) {
        label->setFont(VrxGetAppFont(false, true));
        label->setText(QString::fromStdString(Cp1252ToUtf8(text)));
    }
}
} // namespace

CKepDownloadDlg::CKepDownloadDlg(QWidget* parent)
    : CKepDialog(kDialogId, parent)
{
    CVrxTraceScope trace(kFileId, 6);
    // The reporter is set on the socket class, not on one socket, and is in place before
    // OnInitDialog makes this dialog's socket.
    CVrxHttpSocket::SetCheckReporter(&AssertFail);
}

// Defined here because the header only forward-declares CVrxHttpSocket, and the unique_ptr needs
// the full type to delete it.
CKepDownloadDlg::~CKepDownloadDlg() = default;

// Only the pointer to the table is kept, so the table must outlive the transfer: OnHeadAnswered
// looks into it again. An extension found there settles type and title at once; a missing table,
// an empty extension or an unknown one clears the names and asks for a HEAD round.
void CKepDownloadDlg::Setup(const std::string& address, const std::string& location, const std::string& cookie,
                            const TypeTable* types)
{
    CVrxTraceScope trace(kFileId, 1);
    address_ = address;
    location_ = location;
    cookie_ = cookie;
    types_ = types;
    const std::string decoded = KepUrlDecode(address);
    const std::string name = KepUrlFileName(decoded);
    const std::string extension = KepUrlFileExtension(decoded);
    // Without a table this is an empty iterator that must not be compared; the test below checks
    // types_ first for that reason.
    const auto found = types_ != nullptr ? types_->find(extension) : TypeTable::const_iterator();
    if (types_ != nullptr && !extension.empty() && found != types_->end()) {
        headFirst_ = false;
        extension_ = extension;
        typeName_ = found->second;
        fileTitle_ = KepSafeDownloadName(VrxPathWithoutExtension(name));
    } else {
        headFirst_ = true;
        extension_.clear();
        typeName_.clear();
        fileTitle_.clear();
    }
}

bool CKepDownloadDlg::TakeBody(CPlatformFile& file) const
{
    CVrxTraceScope trace(kFileId, 8);
    if (!socket_)
        return false;
    int32_t length = 0;
    const char* body = socket_->GetBody(length);
    return body == nullptr || file.Write(body, static_cast<size_t>(length));
}

// While a HEAD answer is still awaited, both parts are empty and the result is just ".".
std::string CKepDownloadDlg::GetFileName() const
{
    CVrxTraceScope trace(kFileId, 9);
    return fileTitle_ + "." + extension_;
}

bool CKepDownloadDlg::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 2);
    CKepDialog::OnInitDialog();
    ShowNames();
    SetBoldText(this, kLocation, location_);
    iconRect_ = RynTakePlaceholder(this, kIcon);
    icon_ = RynNetworkIcon(kIconImage);
    // The bar stays hidden until OnMessage hears that the body request has connected.
    if (QWidget* bar = GetDlgItem(kProgress))
        bar->hide();
    socket_ = std::make_unique<CVrxHttpSocket>(this);
    // Sending from the timer lets this method return first, so a request that fails at once ends a
    // dialog that is already set up.
    SetTimer(kTimer, 50);
    return true;
}

// Called at the start and again after a HEAD answer. Empty names leave the labels as they are, so
// the first call changes neither label when the type is unknown.
void CKepDownloadDlg::ShowNames()
{
    CVrxTraceScope trace(kFileId, 10);
    if (!typeName_.empty())
        SetDlgItemText(kTypeLabel, typeName_ + " :");
    if (!fileTitle_.empty())
        SetBoldText(this, kFileText, fileTitle_);
}

// Most messages are formatted by the host from the id, the file title and the second text. The
// server result is put together here, because the host's fields are strings: a status of 404
// replaces "%d", then the title and the third text each fill the next "%s". Without a host nothing
// is shown and the answer is cancel.
int CKepDownloadDlg::Message(int id, const std::string& second, unsigned style, int number, const std::string& third)
{
    CVrxTraceScope trace(kFileId, 11);
    CKepDocHost* host = KepGetDocHost();
    if (host == nullptr)
        return kKepIdCancel;
    if (id != kMsgServerResult)
        return host->ShowMessage(id, {fileTitle_, second}, style);
    // The server's code is a number in the message.
    std::string text = KepLoadString(static_cast<uint32_t>(id));
    const size_t code = text.find("%d");
    if (code != std::string::npos)
        text.replace(code, 2, std::to_string(number));
    for (const std::string& field : {fileTitle_, third}) {
        const size_t at = text.find("%s");
        if (at != std::string::npos)
            text.replace(at, 2, field);
    }
    return host->ShowMessage(0, {text}, style);
}

void CKepDownloadDlg::OnTimer(int id)
{
    if (id != kTimer)
        return CKepDialog::OnTimer(id);
    CVrxTraceScope trace(kFileId, 3);
    // Stopped before anything else, so that each start of the timer sends one request.
    KillTimer(kTimer);
    // The second round after a HEAD answer comes through here too and creates the socket only if
    // it is not there already.
    if (!socket_->IsCreated() && !socket_->CreateSocket()) {
        Message(kMsgCannotDownload, {}, kKepMbOk | kKepMbIconExclamation);
        EndDialog(IDCANCEL);
        return;
    }
    if (!socket_->SendRequest(0, address_, cookie_, headFirst_)) {
        Message(kMsgCannotDownload, {}, kKepMbOk);
        EndDialog(IDCANCEL);
    }
}

// The socket packs its news into lParam: a high word of 1 is progress with the percentage in the
// low word, and 2 means the request has ended. So 0x0001002A sets the bar to 42, and values above
// 100 are capped. A connection made for the HEAD request does not show the bar.
LRESULT CKepDownloadDlg::OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 12);
    if (message != CVrxHttpSocket::kMessage)
        return CKepDialog::OnMessage(message, wParam, lParam);
    const auto value = static_cast<uintptr_t>(lParam);
    auto* bar = qobject_cast<QProgressBar*>(GetDlgItem(kProgress));
    if (value == CVrxHttpSocket::kConnected && !headFirst_ && bar != nullptr) {
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->show();
    } else if (value >> 16 == 1 && bar != nullptr) {
        bar->setValue(std::min<int>(static_cast<int>(value & 0xFFFF), 100));
    } else if (value >> 16 == 2) {
        OnFinished();
    }
    return 0;
}

// The order matters: a transfer error is handled before any header is read, and the HEAD round
// branches off before the status check, which applies to the body request alone.
void CKepDownloadDlg::OnFinished()
{
    CVrxTraceScope trace(kFileId, 4);
    std::string error;
    if (socket_->GetErrorText(&error)) {
        Message(kMsgTransferError, error, kKepMbOk | kKepMbIconExclamation);
        EndDialog(IDCANCEL);
        return;
    }
    if (headFirst_) {
        OnHeadAnswered();
        return;
    }
    std::string reason;
    const int status = socket_->GetStatus(&reason);
    if (CVrxHttpSocket::HttpStatusFailed(status)) {
        Message(kMsgServerResult, {}, kKepMbOk | kKepMbIconInformation, status, reason);
        EndDialog(IDCANCEL);
        return;
    }
    EndDialog(IDOK);
}

// The part after "text/" is the key into the type table, so "text/abc" looks up "abc". That key,
// not the ending of the server's file name, becomes the extension.
void CKepDownloadDlg::OnHeadAnswered()
{
    CVrxTraceScope trace(kFileId, 5);
    const std::string type = socket_->GetHeaderValue("content-type");
    const auto found = types_ != nullptr && type.rfind("text/", 0) == 0 ? types_->find(type.substr(5))
                                                                        : TypeTable::const_iterator();
    // Repeats the conditions of the lookup in the same order, so the empty iterator is never
    // compared.
    if (types_ == nullptr || type.rfind("text/", 0) != 0 || found == types_->end()) {
        if (CKepDocHost* host = KepGetDocHost())
            host->ShowMessage(kMsgUnexpectedType, {}, kKepMbOk | kKepMbIconExclamation);
        EndDialog(IDCANCEL);
        return;
    }
    extension_ = found->first;
    typeName_ = found->second;
    // The name comes from the server: only a plain name inside the chosen folder is taken.
    const std::string name = KepSafeDownloadName(KepHttpDispositionName(socket_->GetHeaderValue("content-disposition")));
    // The name check runs again on the title without its extension, since that is what GetFileName
    // puts together. If nothing remains, "file" stands in, giving "file.abc" for the type "abc".
    fileTitle_ = name.empty() ? std::string() : KepSafeDownloadName(VrxPathWithoutExtension(name));
    if (fileTitle_.empty())
        fileTitle_ = "file";
    ShowNames();
    // From here the timer sends the body request, OnMessage may show the bar, and OnFinished
    // checks the status.
    headFirst_ = false;
    SetTimer(kTimer, 50);
}

void CKepDownloadDlg::OnCancel()
{
    CVrxTraceScope trace(kFileId, 13);
    // The socket exists only from OnInitDialog on; its transfer is stopped before the dialog
    // closes.
    if (socket_)
        socket_->Cancel();
    CKepDialog::OnCancel();
}

void CKepDownloadDlg::paintEvent(QPaintEvent* event)
{
    CVrxTraceScope trace(kFileId, 14);
    CKepDialog::paintEvent(event);
    // The icon goes where the placeholder control stood, over what the base class painted; without
    // a picture or a place there is nothing to draw.
    if (icon_.isNull() || iconRect_.isEmpty())
        return;
    QPainter painter(this);
    painter.drawPixmap(iconRect_.topLeft(), icon_);
}
