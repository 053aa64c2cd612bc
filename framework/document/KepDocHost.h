#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Message-box styles and answers, with the values the program's message boxes use.
inline constexpr unsigned kKepMbOk = 0x0000;
inline constexpr unsigned kKepMbYesNoCancel = 0x0003;
inline constexpr unsigned kKepMbYesNo = 0x0004;
inline constexpr unsigned kKepMbIconQuestion = 0x0020;
inline constexpr unsigned kKepMbIconExclamation = 0x0030;
inline constexpr unsigned kKepMbIconInformation = 0x0040;
inline constexpr unsigned kKepMbIconProtection = 0x0080;
inline constexpr int kKepIdOk = 1;
inline constexpr int kKepIdCancel = 2;
inline constexpr int kKepIdYes = 6;
inline constexpr int kKepIdNo = 7;

// One row of a document's file-type table: the string id of "extension|type name|description"
// and the id of the folder the dialog starts in.
struct KepFileFilter {
    int stringId = 0;
    int folderId = 0;
};

// A "%s" field of a message: a text, or the text of another string id.
struct KepMessageField {
    KepMessageField(std::string value) // NOLINT: texts convert implicitly
        : text(std::move(value))
    {
    }
    static KepMessageField FromString(int id)
    {
        KepMessageField field{std::string()};
        field.stringId = id;
        return field;
    }
    std::string text;
    int stringId = 0;
};

// What a document asks of a file dialog, and what the user chose.
struct KepFileDialogRequest {
    bool open = true;
    int captionId = 0; // 6229 "Open %s" or 6230 "Save %s As"
    std::string typeName; // fills the caption
    int folderId = 0;
    std::vector<KepFileFilter> filters;
    int filterIndex = 0;
    std::string initialFolder;
    std::string initialName;
};

struct KepFileDialogResult {
    std::string path;
    bool openInNewWindow = false;
    std::string extension; // of the chosen filter
};

// The services of the application that a document relies on: questions and messages, the
// file dialog, the frame title, the recent-file list, the shared new-document number and the
// status-bar progress. The application installs one; tests install their own to answer the
// questions. Without one, a document asks nothing and every question counts as Cancel.
class CKepDocHost {
public:
    virtual ~CKepDocHost() = default;

    // Shows the message with string id and its "%s" fields filled in order (string id 0
    // shows the first field as it stands); answers one of kKepId*. A message that cannot be
    // shown answers kKepIdCancel.
    virtual int ShowMessage(int stringId, const std::vector<KepMessageField>& fields, unsigned style) = 0;
    // False when the user cancelled.
    virtual bool PromptFileName(const KepFileDialogRequest& request, KepFileDialogResult& result) = 0;
    // Adds n to the number of new documents shared by the program's processes; the number before.
    virtual int GetNewDocCount(int add) = 0;
    virtual void UpdateFrameTitle() = 0;
    virtual void AddRecentFile(const std::string& path) = 0;
    // Opens the file in another process of the program.
    virtual void NewWindow(const std::string& path) = 0;
    // Sends (post false) or posts a command id to the main window.
    virtual void SendAppCommand(int commandId, bool post) = 0;
    virtual void BeginStatusProgress(int labelId, int steps) = 0;
    virtual void EndStatusProgress() = 0;
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;
    // The value of a general settings item; a host that keeps no settings answers the fallback.
    virtual int32_t GetGeneralItem(int itemId, int32_t fallback) { (void)itemId; return fallback; }
    // Asks the question of an on/off general item while the item is on, with its "Check each
    // time in future" switch; answers the default without asking while it is off.
    // A text with its placeholders replaced ("#Bar#" by the bar term the options choose and
    // the product's names); unchanged without an application.
    virtual std::string ExpandPlaceholders(const std::string& text) const { return text; }
    virtual int ConfirmOption(int itemId, unsigned style, int defaultAnswer)
    {
        (void)itemId;
        (void)style;
        return defaultAnswer;
    }
};

// The installed host, or null.
CKepDocHost* KepGetDocHost();
void KepSetDocHost(CKepDocHost* host);
