#include "framework/app/KepApp.h"

#include "common/VrxProduct.h"
#include "common/VrxResourceText.h"
#include "framework/app/KepAppCommands.h"
#include "framework/app/KepFrame.h"
#include "framework/app/KepStatusBar.h"
#include "framework/document/KepDoc.h"
#include "framework/windows/KepFileDialog.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QProcess>
#include <QTimer>

#include <algorithm>

namespace {

CKepApp* g_app = nullptr;
constexpr size_t kRecentFileCount = 4;

std::string LoadText(int id)
{
    return VrxLoadExpandedString(static_cast<uint32_t>(id), VrxGetProductCode(), VrxGetBuildWord());
}

} // namespace

CKepApp* KepGetApp()
{
    return g_app;
}

CKepApp::CKepApp(std::string appName)
    : CVrxApp(std::move(appName))
{
    g_app = this;
    KepSetDocHost(this);
}

CKepApp::~CKepApp()
{
    if (KepGetDocHost() == this)
        KepSetDocHost(nullptr);
    // The frame goes first: its close and destroy handlers may still ask for the document.
    frame_.reset();
    document_.reset();
    if (g_app == this)
        g_app = nullptr;
}

std::unique_ptr<CKepFrame> CKepApp::CreateFrame()
{
    return std::make_unique<CKepFrame>();
}

bool CKepApp::InitInstance(const std::vector<std::string>& args)
{
    document_ = CreateDocument();
    frame_ = CreateFrame();
    if (!document_ || !frame_ || !frame_->CreateMainWindow(GetAppName(), false, QPoint()))
        return false;
    SetMainWindow(frame_.get());
    if (!document_->OnNewDocument())
        return false;
    if (!args.empty() && !args.front().empty())
        document_->OnOpenDocument(args.front());
    UpdateFrameTitle();
    frame_->show();
    return true;
}

int CKepApp::ExitInstance()
{
    return 0;
}

bool CKepApp::OnCmdMsg(int id)
{
    if (!document_)
        return false;
    switch (id) {
    case kKepCmdFileNew:
        document_->OnNewDocument();
        return true;
    case kKepCmdFileOpen:
        document_->OnOpenDocument({});
        return true;
    case kKepCmdFileSave:
        document_->DoFileSave();
        return true;
    case kKepCmdFileSaveAs:
        document_->DoSaveAs({});
        return true;
    case kKepCmdFileClose:
        if (frame_)
            frame_->close();
        return true;
    case kKepCmdNewWindow:
        StartProcess({});
        return true;
    default:
        break;
    }
    if (id >= kKepCmdFileMruFirst && id <= kKepCmdFileMruLast) {
        const auto index = static_cast<size_t>(id - kKepCmdFileMruFirst);
        if (index < recentFiles_.size())
            document_->OnOpenDocument(recentFiles_[index]);
        return true;
    }
    return false;
}

void CKepApp::OnUpdateCommand(int id, bool& enabled)
{
    if (id >= kKepCmdFileMruFirst && id <= kKepCmdFileMruLast)
        enabled = static_cast<size_t>(id - kKepCmdFileMruFirst) < recentFiles_.size();
}

bool CKepApp::CanExit()
{
    return !document_ || document_->CanClose();
}

void CKepApp::PostAppCommand(int commandId, bool send)
{
    SendAppCommand(commandId, !send);
}

std::string CKepApp::FormatMessage(int stringId, const std::vector<KepMessageField>& fields)
{
    const std::string format = LoadText(stringId);
    std::string text;
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's') {
            if (next < fields.size()) {
                const KepMessageField& field = fields[next];
                text += field.stringId != 0 ? LoadText(field.stringId) : field.text;
            }
            ++next;
            ++i;
        } else {
            text += format[i];
        }
    }
    return text;
}

int CKepApp::ShowMessage(int stringId, const std::vector<KepMessageField>& fields, unsigned style)
{
    return DoMessageBox(FormatMessage(stringId, fields), style, static_cast<uint32_t>(stringId));
}

bool CKepApp::PromptFileName(const KepFileDialogRequest& request, KepFileDialogResult& result)
{
    KepFileDialogSetup setup;
    setup.open = request.open;
    setup.title = FormatMessage(request.captionId, {request.typeName});
    setup.showCheckBox = request.open;
    setup.folderOverride = request.initialFolder;
    setup.defaultName = request.initialName;
    for (const KepFileFilter& filter : request.filters)
        setup.filters.push_back({static_cast<uint32_t>(filter.stringId), static_cast<uint16_t>(filter.folderId)});
    setup.initialFilter = request.filterIndex;
    CKepFileDialog dialog(GetActivePopup());
    dialog.Prepare(setup);
    if (dialog.DoModal() != 1)
        return false;
    result.path = dialog.GetFilePath();
    result.openInNewWindow = dialog.GetOpenInNewWindow();
    result.extension = dialog.GetFilterExtension();
    return !result.path.empty();
}

int CKepApp::GetNewDocCount(int add)
{
    const int before = newDocCount_;
    newDocCount_ += add;
    return before;
}

void CKepApp::UpdateFrameTitle()
{
    if (frame_ && document_)
        frame_->SetDocTitle(document_->GetTitle());
}

void CKepApp::AddRecentFile(const std::string& path)
{
    recentFiles_.erase(std::remove(recentFiles_.begin(), recentFiles_.end(), path), recentFiles_.end());
    recentFiles_.insert(recentFiles_.begin(), path);
    if (recentFiles_.size() > kRecentFileCount)
        recentFiles_.resize(kRecentFileCount);
}

void CKepApp::NewWindow(const std::string& path)
{
    StartProcess({path});
}

bool CKepApp::StartProcess(const std::vector<std::string>& args)
{
    QStringList list;
    for (const std::string& arg : args)
        list << QString::fromStdString(arg);
    // The program's own file, and the path as one argument: nothing goes through a shell.
    return QProcess::startDetached(QCoreApplication::applicationFilePath(), list);
}

void CKepApp::SendAppCommand(int commandId, bool post)
{
    if (!frame_)
        return;
    if (!post) {
        frame_->OnCmdMsg(commandId);
        return;
    }
    CKepFrame* frame = frame_.get();
    QTimer::singleShot(0, frame, [frame, commandId] { frame->OnCmdMsg(commandId); });
}

void CKepApp::BeginStatusProgress(int labelId, int steps)
{
    if (frame_ && frame_->GetStatusBar() != nullptr)
        frame_->GetStatusBar()->BeginProgress(LoadText(labelId), steps);
}

void CKepApp::EndStatusProgress()
{
    if (frame_ && frame_->GetStatusBar() != nullptr)
        frame_->GetStatusBar()->EndProgress();
}

void CKepApp::BeginWaitCursor()
{
    if (waitDepth_++ == 0 && QApplication::instance() != nullptr)
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

void CKepApp::EndWaitCursor()
{
    if (waitDepth_ > 0 && --waitDepth_ == 0 && QApplication::instance() != nullptr)
        QApplication::restoreOverrideCursor();
}
