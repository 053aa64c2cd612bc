/*
 * SetUp copies the sample files to a temporary folder, starts the server on it and installs the
 * recording host and the outside opener for the whole program. TearDown takes both out again
 * before the members they refer to are destroyed. Tests queue answers in the host and then read
 * what the client showed, asked or opened. A fixture that overrides SetUp or TearDown has to call
 * these.
 */
#pragma once
// The community server of the tests on a free loopback port with two members and a song and a
// style to serve, and a host that records the messages the network client shows.
#include "framework/document/KepDocHost.h"
#include "music/network/RynNetworkAddress.h"
#include "platform/ui/KepForms.h"
#include "tests/support/TestData.h"
#include "tools/communityserver/KesCommunityServer.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace nettest {

class RecordingHost : public CKepDocHost {
public:
    int ShowMessage(int stringId, const std::vector<KepMessageField>& fields, unsigned style) override
    {
        // The message is recorded before it is answered. Answers leave the queue in order and an
        // empty queue means OK: with {No}, the first message gets No and the next gets OK.
        ids.push_back(stringId);
        styles.push_back(style);
        // Each field is closed with "|", so a message with the single field "a" is recorded as
        // "a|".
        std::string text;
        for (const KepMessageField& field : fields)
            text += field.text + "|";
        texts.push_back(text);
        if (answers.empty())
            return kKepIdOk;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // An empty chosenPath plays the user who cancels the file dialog.
    bool PromptFileName(const KepFileDialogRequest& request, KepFileDialogResult& result) override
    {
        requests.push_back(request);
        result.path = chosenPath;
        return !chosenPath.empty();
    }
    int GetNewDocCount(int) override { return 0; }
    void UpdateFrameTitle() override {}
    void AddRecentFile(const std::string&) override {}
    void NewWindow(const std::string& path) override { newWindows.push_back(path); }
    void SendAppCommand(int id, bool) override { commands.push_back(id); }
    void BeginStatusProgress(int, int) override {}
    void EndStatusProgress() override {}
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}

    std::deque<int> answers;
    std::vector<int> ids;
    std::vector<unsigned> styles;
    std::vector<std::string> texts;
    std::vector<int> commands;
    std::vector<std::string> newWindows;
    std::vector<KepFileDialogRequest> requests;
    std::string chosenPath;
};

class NetworkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KepForms::AddFolder(std::string(KES_TEST_DATA) + "/../../app/resources/dialogs");
        ASSERT_TRUE(songs_.isValid());
        for (const char* name : {"small.vrs", "small.vry"})
            QFile::copy(QString(KES_TEST_DATA) + "/document/" + name, songs_.filePath(name));
        server_.SetSongFolder(songs_.path());
        ASSERT_TRUE(server_.Listen());
        // Tests take Ann as Members()[0], so she has to be added first.
        server_.AddMember("ann@example.org", "secret", "Ann Example");
        server_.AddMember("bob@example.org", "hunter2", "Bob");
        KepSetDocHost(&host_);
        RynSetOutsideOpener([this](const std::string& address) { outside_.push_back(address); });
    }
    void TearDown() override
    {
        RynSetOutsideOpener(nullptr);
        KepSetDocHost(nullptr);
    }

    // The site's base address with its "/".
    std::string Base() const { return server_.BaseAddress().toStdString() + "/"; }
    std::string Address(const std::string& path) const { return Base() + path; }
    // An unreadable file gives an empty array.
    QByteArray Song(const char* name) const
    {
        QFile file(songs_.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Declared before the server, so the folder is removed after the server is gone.
    QTemporaryDir songs_;
    KesCommunityServer server_;
    RecordingHost host_;
    std::vector<std::string> outside_;  // addresses handed to the desktop's web browser
};

} // namespace nettest
