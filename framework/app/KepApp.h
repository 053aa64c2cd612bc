#pragma once
#include "framework/document/KepDocHost.h"
#include "platform/ui/VrxApp.h"

#include <memory>
#include <string>
#include <vector>

class CKepDoc;
class CKepFrame;

// The framework's level of the application object: it owns the one document and the main
// frame of the process, runs start-up and shutdown, handles the file commands, and is the
// document's host for questions, file dialogs, the window title, the recent files and the
// status-bar progress.
class CKepApp : public CVrxApp, public CKepDocHost {
public:
    explicit CKepApp(std::string appName);
    ~CKepApp() override;

    // Creates the document and the main window, starts a new document and opens the
    // command line's file when there is one, and shows the window. False ends the process.
    virtual bool InitInstance(const std::vector<std::string>& args);
    virtual int ExitInstance();

    CKepDoc* GetDocument() const { return document_.get(); }
    CKepFrame* GetFrame() const { return frame_.get(); }

    // A command of the application or its document: true when handled.
    virtual bool OnCmdMsg(int id);
    // Leaves enabled alone for commands the application does not decide.
    virtual void OnUpdateCommand(int id, bool& enabled);
    // Whether the process may end: the document may ask to save its changes.
    virtual bool CanExit();
    // Sends the command to the main window now, or posts it to be run from the event loop.
    void PostAppCommand(int commandId, bool send);
    const std::vector<std::string>& GetRecentFiles() const { return recentFiles_; }

    // CKepDocHost
    int ShowMessage(int stringId, const std::vector<KepMessageField>& fields, unsigned style) override;
    bool PromptFileName(const KepFileDialogRequest& request, KepFileDialogResult& result) override;
    int GetNewDocCount(int add) override;
    void UpdateFrameTitle() override;
    void AddRecentFile(const std::string& path) override;
    void NewWindow(const std::string& path) override;
    void SendAppCommand(int commandId, bool post) override;
    void BeginStatusProgress(int labelId, int steps) override;
    void EndStatusProgress() override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;

    // The text of a message: the string with its "%s" fields filled in order.
    static std::string FormatMessage(int stringId, const std::vector<KepMessageField>& fields);

protected:
    virtual std::unique_ptr<CKepDoc> CreateDocument() = 0;
    virtual std::unique_ptr<CKepFrame> CreateFrame();
    // The program started for another window, with arguments, in another process.
    virtual bool StartProcess(const std::vector<std::string>& args);

private:
    std::unique_ptr<CKepDoc> document_;
    std::unique_ptr<CKepFrame> frame_;
    std::vector<std::string> recentFiles_;
    int newDocCount_ = 0;
    int waitDepth_ = 0;
};

// The process's application object, or null.
CKepApp* KepGetApp();
