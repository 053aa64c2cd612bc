/*
 * Sends one HTTP GET while the dialog is up and ends with a code that tells how it went.
 * SetAddress comes before DoModal; OnInitDialog then creates the socket and starts a timer, whose
 * first tick sends the request. The socket reports through OnMessage, which either changes the
 * status text or lets OnFinished split the body into tokens. Callers read those tokens once the
 * dialog has ended.
 */
#include "music/network/RynNetworkConnectDlg.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "music/network/RynNetworkIcon.h"
#include "platform/core/Cp1252.h"
#include "platform/net/KepHttpAnswer.h"
#include "platform/net/VrxHttpSocket.h"
#include "platform/resources/KepResources.h"
#include "platform/ui/VrxApp.h"

#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <stdexcept>

namespace {
constexpr uint16_t kFileId = 2355;
constexpr int kDialogId = 8515;
constexpr int kStatus = 11662;
constexpr int kIcon = 11664;
constexpr uint32_t kIconImage = 9572;
constexpr int kTimer = 1;
constexpr int kStrConnected = 10446;
} // namespace

CRynNetworkConnectDlg::CRynNetworkConnectDlg(QWidget* parent)
    : CKepDialog(kDialogId, parent)
{
    CVrxTraceScope trace(kFileId, 14);
    CVrxHttpSocket::SetCheckReporter(&AssertFail);
}

CRynNetworkConnectDlg::~CRynNetworkConnectDlg() = default;

void CRynNetworkConnectDlg::SetAddress(const std::string& address)
{
    CVrxTraceScope trace(kFileId, 15);
    address_ = address;
    // A reused dialog must not offer the previous reply's tokens.
    tokens_.clear();
}

const std::string& CRynNetworkConnectDlg::GetToken(int index) const
{
    CVrxTraceScope trace(kFileId, 16);
    if (index < 0 || index >= GetTokenCount())
        throw std::invalid_argument("reply token");
    return tokens_[static_cast<size_t>(index)];
}

// With tokens a, b, c, a first index of 1 gives "b c". A negative index counts as 0, and one past
// the end gives an empty text.
std::string CRynNetworkConnectDlg::JoinTokens(int first) const
{
    CVrxTraceScope trace(kFileId, 17);
    std::string text;
    const int start = std::max(first, 0);
    for (int i = start; i < GetTokenCount(); ++i) {
        if (i > start)
            text += ' ';
        text += tokens_[static_cast<size_t>(i)];
    }
    return text;
}

bool CRynNetworkConnectDlg::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 1);
    CKepDialog::OnInitDialog();
    if (QWidget* status = GetDlgItem(kStatus))
        status->setFont(VrxGetAppFont(false, true));
    iconRect_ = RynTakePlaceholder(this, kIcon);
    icon_ = RynNetworkIcon(kIconImage);
    socket_ = std::make_unique<CVrxHttpSocket>(this);
    if (address_.empty())
        QTimer::singleShot(0, this, [this] { EndDialog(kCancelled); });
    else
        SetTimer(kTimer, 50);
    return true;
}

void CRynNetworkConnectDlg::OnTimer(int id)
{
    CVrxTraceScope trace(kFileId, 18);
    if (id != kTimer)
        return CKepDialog::OnTimer(id);
    // Stopped before the request, so that it is sent only once.
    KillTimer(kTimer);
    if (!socket_->CreateSocket() || !socket_->RequestGet(0, address_, {}))
        EndDialog(kFailed);
}

LRESULT CRynNetworkConnectDlg::OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 19);
    if (message != CVrxHttpSocket::kMessage)
        return CKepDialog::OnMessage(message, wParam, lParam);
    const auto value = static_cast<uintptr_t>(lParam);
    // Values from 0x20000 to 0x2FFFF mark the end of the request. After a cancel they are ignored,
    // so that a late answer cannot replace the kCancelled result.
    if (value < CVrxHttpSocket::kProgress)
        SetDlgItemText(kStatus, KepLoadString(kStrConnected));
    else if (value >> 16 == 2 && !cancelled_)
        OnFinished();
    return 0;
}

void CRynNetworkConnectDlg::OnFinished()
{
    CVrxTraceScope trace(kFileId, 2);
    int32_t length = 0;
    const char* body = socket_->GetBody(length);
    if (socket_->GetErrorText() || socket_->IsFailure()) {
        EndDialog(kFailed);
        return;
    }
    // The site reads the program's requests in UTF-8 and may answer in it; the tokens are texts
    // of the program.
    const std::string reply = OutsideTextToCp1252(body == nullptr ? std::string_view()
                                                                  : std::string_view(body, static_cast<size_t>(length)));
    // A null body was turned into an empty view above. Ending with kReplied only when tokens exist
    // lets callers use GetToken(0) after that result without checking the count.
    tokens_ = KepSplitReplyTokens(reply);
    EndDialog(tokens_.empty() ? kFailed : kReplied);
}

void CRynNetworkConnectDlg::OnCancel()
{
    CVrxTraceScope trace(kFileId, 20);
    // Set before the socket is cancelled, so that an end message arriving meanwhile is already
    // ignored.
    cancelled_ = true;
    if (socket_)
        socket_->Cancel();
    EndDialog(kCancelled);
}

void CRynNetworkConnectDlg::paintEvent(QPaintEvent* event)
{
    CVrxTraceScope trace(kFileId, 21);
    CKepDialog::paintEvent(event);
    if (icon_.isNull() || iconRect_.isEmpty())
        return;
    QPainter painter(this);
    painter.drawPixmap(iconRect_.topLeft(), icon_);
}
