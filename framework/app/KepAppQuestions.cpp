// The application's texts and questions: placeholder expansion, the questions the user may
// silence, the sound check at start-up and the check for a newer build.
#include "framework/app/KepApp.h"

#include "common/VrxProduct.h"
#include "common/VrxRegistry.h"
#include "common/VrxTraceScope.h"
#include "common/VrxUtility.h"
#include "framework/app/KepAppCommands.h"
#include "framework/app/KepFrame.h"
#include "framework/app/KepSoundFixerDlg.h"
#include "framework/devices/KepSoundCheck.h"
#include "framework/frame/KepCmdUI.h"
#include "framework/settings/KepConfigManager.h"
#include "framework/settings/KepGeneralSettings.h"
#include "platform/core/Cp1252.h"
#include "platform/net/KepWebClient.h"
#include "platform/resources/KepResources.h"
#include "platform/ui/VrxMessageBox.h"
#include "platform/ui/VrxWindowTree.h"

#include <QAction>
#include <QWidget>

#include <cstdio>

namespace {
constexpr uint16_t kFileId = 9280;
constexpr int kCheckEachTime = 6295;
constexpr int kVersionRequest = 1;

// A box of the program: over the active window, in the interface face, placeholders expanded.
VrxMessageBoxRequest BoxRequest(const CKepApp& app, const std::string& text, unsigned type)
{
    CVrxTraceScope trace(kFileId, 20);
    VrxMessageBoxRequest request;
    request.owner = app.GetActivePopup();
    request.text = app.ExpandPlaceholders(text);
    request.style = type;
    request.caption = app.GetAppName();
    request.face = CKepApp::SetUiFaceName(nullptr);
    return request;
}
} // namespace

std::string CKepApp::ExpandPlaceholders(const std::string& text) const
{
    CVrxTraceScope trace(kFileId, 7);
    return VrxExpandPlaceholders(text, VrxGetProductCode(), VrxGetBuildWord());
}

std::string CKepApp::LoadExpandedString(int stringId) const
{
    CVrxTraceScope trace(kFileId, 8);
    return ExpandPlaceholders(KepLoadString(static_cast<uint32_t>(stringId)));
}

void CKepApp::ExpandWindowText(QWidget* window) const
{
    CVrxTraceScope trace(kFileId, 1);
    if (window == nullptr)
        return;
    // Top-level windows show their title; controls their label.
    const char* property = window->isWindow() ? "windowTitle" : "text";
    const QVariant current = window->property(property);
    if (!current.isValid())
        return;
    const std::string expanded = ExpandPlaceholders(Utf8ToCp1252(current.toString().toStdString()));
    window->setProperty(property, QString::fromStdString(Cp1252ToUtf8(expanded)));
}

void CKepApp::ExpandCommandText(CKepCmdUI& ui) const
{
    CVrxTraceScope trace(kFileId, 9);
    // The state object stands for a menu item (its action) or for a control window.
    auto* object = static_cast<QObject*>(ui.m_pOther);
    std::string shown;
    if (const auto* item = qobject_cast<const QAction*>(object))
        shown = Utf8ToCp1252(item->text().toStdString());
    else if (const auto* control = qobject_cast<const QWidget*>(object))
        shown = VrxGetWindowText(control);
    else
        return;
    ui.SetText(ExpandPlaceholders(shown));
}

int CKepApp::DoMessageBox(const std::string& prompt, uint32_t type, uint32_t promptId)
{
    CVrxTraceScope trace(kFileId, 10);
    return CVrxApp::DoMessageBox(ExpandPlaceholders(prompt), type, promptId);
}

void CKepApp::SetGeneralItem(int itemId, int32_t value)
{
    CVrxTraceScope trace(kFileId, 11);
    if (store_ && itemId > 0 && itemId <= 0xFFFF)
        store_->SetGeneralItem(static_cast<uint16_t>(itemId), value);
}

int CKepApp::AskWithCheck(int itemId, const std::string* text, unsigned type, int defaultAnswer)
{
    CVrxTraceScope trace(kFileId, 2);
    if (GetGeneralItem(itemId, 0) == 0)
        return defaultAnswer;
    std::string question;
    if (text != nullptr) {
        question = *text;
    } else {
        const CKepGeneralSettings* general = store_ ? store_->GetGeneralSettings() : nullptr;
        const uint32_t textId = general != nullptr ? general->GetQuestionText(static_cast<uint16_t>(itemId)) : 0;
        if (textId == 0)
            return defaultAnswer;
        question = LoadExpandedString(static_cast<int>(textId));
    }
    bool keep = true;
    const int answer = ShowCheckedMessage(question, type, keep);
    // Clearing the box silences the question until the options switch it on again.
    if (!keep)
        SetGeneralItem(itemId, 0);
    return answer;
}

int CKepApp::ConfirmOption(int itemId, unsigned style, int defaultAnswer)
{
    CVrxTraceScope trace(kFileId, 12);
    return AskWithCheck(itemId, nullptr, style, defaultAnswer);
}

int CKepApp::ShowCheckedMessage(const std::string& text, unsigned type, bool& keep)
{
    CVrxTraceScope trace(kFileId, 13);
    VrxMessageBoxRequest request = BoxRequest(*this, text, type);
    request.checkText = KepLoadString(kCheckEachTime);
    request.checkState = &keep;
    const bool shown = !VrxIsMessageBoxOpen();
    const int answer = VrxMessageBox(request);
    // A box that could not be shown answers as the item switched off would, and keeps it on.
    // Escape in a box with only OK answers nothing too, but there the user's check box counts.
    if (answer == 0) {
        if (!shown)
            keep = true;
        return VrxUnshownAnswer(type);
    }
    return answer;
}

int CKepApp::ShowPlainMessage(const std::string& text, unsigned type)
{
    CVrxTraceScope trace(kFileId, 19);
    VrxMessageBoxRequest request = BoxRequest(*this, text, type);
    const int answer = VrxMessageBox(request);
    return answer != 0 ? answer : VrxUnshownAnswer(type);
}

bool CKepApp::RunSoundCheck(KepSoundCheck& check)
{
    CVrxTraceScope trace(kFileId, 14);
    return KepCheckSound(check, HasMidiOut(false));
}

void CKepApp::CheckSoundAtStartup()
{
    CVrxTraceScope trace(kFileId, 3);
    // The dialog it offers belongs to the Help menu: without help there is nothing to offer.
    if (!helpManager_)
        return;
    KepSoundCheck check;
    if (!RunSoundCheck(check) || check.problem == 0)
        return;
    if (ConfirmOption(kKepItemSoundQuestion, kKepMbYesNo | kKepMbIconExclamation, kKepIdNo) == kKepIdYes)
        ShowSoundFixer();
}

bool CKepApp::ShowMidiOutputOptions()
{
    CVrxTraceScope trace(kFileId, 15);
    return false;
}

void CKepApp::ShowSoundFixer()
{
    CVrxTraceScope trace(kFileId, 4);
    CKepSoundFixerDlg dialog(this, GetActivePopup());
    dialog.SetMidiOutputOptions([this] {
        if (!ShowMidiOutputOptions())
            SelectDefaultMidiOutput();
    });
    dialog.DoModal();
}

std::string CKepApp::GetVersionCheckAddress()
{
    CVrxTraceScope trace(kFileId, 16);
    char address[200];
    std::snprintf(address, sizeof address, "%s/app.aspx?req=RVR&eid=%d", VrxGetWebBase(false).c_str(),
        static_cast<int>(VrxGetProductNumber() & 0xFF));
    return address;
}

bool CKepApp::ReadBuildWordAnswer(const std::string& text, uint16_t& build)
{
    CVrxTraceScope trace(kFileId, 17);
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    size_t first = 0;
    size_t last = text.size();
    while (first < last && blank(text[first]))
        ++first;
    while (last > first && blank(text[last - 1]))
        --last;
    if (last == first || last - first > 4)
        return false;
    uint32_t value = 0;
    for (size_t i = first; i < last; ++i) {
        const char c = text[i];
        const int digit = c >= '0' && c <= '9' ? c - '0'
            : c >= 'A' && c <= 'F'             ? c - 'A' + 10
            : c >= 'a' && c <= 'f'             ? c - 'a' + 10
                                               : -1;
        if (digit < 0)
            return false;
        value = value * 16 + static_cast<uint32_t>(digit);
    }
    build = static_cast<uint16_t>(value);
    return true;
}

void CKepApp::RequestVersionCheck()
{
    CVrxTraceScope trace(kFileId, 5);
    if (GetGeneralItem(kKepItemVersionCheck, 0) == 0)
        return;
    StartWebRequest(kVersionRequest, GetVersionCheckAddress());
}

bool CKepApp::StartWebRequest(int requestId, const std::string& url)
{
    CVrxTraceScope trace(kFileId, 18);
    // The answer decides what the program offers the user: it is asked only of the site
    // itself, over https, and never while web access is switched off.
    if (!KepWebClient::IsAllowedAddress(url) || !KepWebClient::IsWebAccessEnabled())
        return false;
    CKepFrame* frame = KepGetMainFrame();
    return frame != nullptr && frame->StartWebRequest(static_cast<uint32_t>(requestId), url);
}

void CKepApp::OnWebAnswer(int requestId, int status, const std::string& text)
{
    CVrxTraceScope trace(kFileId, 6);
    if (requestId != kVersionRequest || KepWebClient::StatusFailed(status))
        return;
    uint16_t build = 0;
    if (ReadBuildWordAnswer(text, build) && build > VrxGetBuildWord())
        updateAvailable_ = true;
}
