#pragma once
#include "framework/document/KepDocHost.h"
#include "platform/shell/DiskFile.h"

#include <string>
#include <string_view>
#include <vector>

class CKepArchive;
class CPlatformFile;

// Message ids of the document's file sequences.
inline constexpr int kKepMsgOpenCaption = 6229;
inline constexpr int kKepMsgSaveCaption = 6230;
inline constexpr int kKepMsgUntitled = 6231;
inline constexpr int kKepMsgSaveChanges = 6232;
inline constexpr int kKepMsgCannotCreate = 6233;
inline constexpr int kKepMsgWriteError = 6234;
inline constexpr int kKepMsgCannotOpen = 6235;
inline constexpr int kKepMsgReadError = 6236;
inline constexpr int kKepMsgDiskFull = 6242;
inline constexpr int kKepMsgChangedOnDisk = 6243;
inline constexpr int kKepMsgFileType = 6255;
inline constexpr int kKepMsgLoading = 6279;

// The framework's document: its file path, title and modified state, and the New, Open,
// Save and Save As sequences of the program's archive files with their questions and
// messages. What a document holds is written and read by the hooks a derived document
// implements. Only an interactive document asks questions or shows anything; it does so
// through the installed document host.
class CKepDoc {
public:
    explicit CKepDoc(bool interactive);
    virtual ~CKepDoc();
    CKepDoc(const CKepDoc&) = delete;
    CKepDoc& operator=(const CKepDoc&) = delete;

    bool IsInteractive() const { return m_interactive; }
    const std::string& GetPath() const { return m_path; }
    int GetSerial() const { return m_serial; }

    virtual bool OnNewDocument();
    // An empty path asks the user for one.
    virtual bool OnOpenDocument(std::string_view path);
    virtual bool OpenFromFile(CPlatformFile& file, std::string_view name);
    virtual bool DoFileSave();
    // An empty path asks the user for one.
    virtual bool DoSaveAs(std::string_view path);
    virtual bool SaveToFile(CPlatformFile& file, std::string& name);
    virtual bool IsModified() const;
    virtual std::string GetDefaultName() const;
    virtual std::string GetDisplayName(std::string_view text) const;
    // The folder id, type name and file-type table of the file dialog.
    virtual std::vector<KepFileFilter> GetFileFilter(int& folderId, std::string& typeName, bool forOpen) const;
    // The type name and extension of the document kind's own file type; its index in the
    // table, -1 when none.
    virtual int GetTypeNames(std::string& typeName, std::string& extension) const;
    virtual void DeleteContents();
    virtual bool SetModifiedFlag(bool modified);
    virtual bool SaveModified();
    virtual void OnDocumentReplaced() = 0;
    virtual void WriteContents(CKepArchive& archive) = 0;
    // 0, or the string id of the message that says why the document could not be read.
    virtual int ReadContents(CKepArchive& archive, int progressSpan) = 0;
    virtual bool AcceptArchiveError(CKepArchive& archive, CPlatformFile& file);
    virtual bool WriteToFile(CPlatformFile& file, std::string_view path, std::string_view extension);
    virtual bool ReadFromFile(CPlatformFile& file, std::string_view path);

    std::string GetTitle() const;
    std::string GetDefaultFileName() const;
    std::string MakeTitleFromPath(std::string_view path) const;
    // The chosen filter's extension; empty with an empty path when the user cancelled.
    std::string PromptFileName(std::string& path, bool& openInNewWindow, bool open);
    bool CanClose() { return SaveModified(); }

protected:
    // Shows a message for an interactive document; answers Cancel otherwise.
    int Message(int stringId, const std::vector<KepMessageField>& fields, unsigned style) const;
    void SetPathAndTitle(std::string_view path, std::string_view title);

    // The write-error message, with the cause when the file knows it.
    void ShowWriteError(std::string_view path, const CPlatformFile& file) const;

private:
    bool WriteNewFile(std::string_view path, std::string_view extension);
    // Before Save writes over the document's file: when another window or program changed it
    // since it was opened or saved here, asks whether to replace it. True to go on.
    bool ConfirmReplaceChanged();

    bool m_interactive;
    bool m_modified = false;
    int m_serial = 0;
    std::string m_path;
    std::string m_title;
    // The file as this document last read or wrote it.
    DiskFileStamp m_stamp;
};
