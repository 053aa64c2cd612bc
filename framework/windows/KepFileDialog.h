#pragma once
#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QFileDialog;
class QFont;
class QWidget;

// One file type of the dialog: a string "ext|Type name|Description" by id, and the kind of
// the folder history it remembers its last folder in (0 none).
struct KepFilterEntry {
    uint32_t stringId = 0;
    uint16_t folderId = 0;
};

struct KepFileDialogSetup {
    bool open = true;
    std::string okText;
    std::string title;
    bool showCheckBox = false;
    std::string folderOverride;
    std::string defaultName;
    std::vector<KepFilterEntry> filters;
    int initialFilter = 0;
};

inline constexpr uint32_t KEP_ALL_FILES_STRING = 6251;

// The program's open and save dialog: file types from string resources, each with its own
// last folder, and in open mode a check box that asks for another window. Its controls take
// the interface font it is given (none: the toolkit's own). Folders and names are file-system
// bytes: a folder whose name the toolkit cannot spell is still where the dialog starts, and
// what the user picks there is written where it was picked.
class CKepFileDialog {
public:
    explicit CKepFileDialog(const QFont* font = nullptr, QWidget* parent = nullptr);
    ~CKepFileDialog();
    CKepFileDialog(const CKepFileDialog&) = delete;
    CKepFileDialog& operator=(const CKepFileDialog&) = delete;

    void Prepare(const KepFileDialogSetup& setup);
    // 1 for OK, 2 for Cancel.
    int DoModal();
    const std::string& GetFilePath() const { return path_; }
    bool GetOpenInNewWindow() const { return openInNew_; }
    std::string GetFilterExtension() const;
    int GetCurrentFilter() const { return current_; }
    // What the dialog shows for each type, in order.
    const std::vector<std::string>& Filters() const { return qtFilters_; }
    // Another type was picked in the dialog (index from 0).
    void OnTypeChange(QFileDialog& dialog, int index);

private:
    std::string FilterString(size_t index) const;
    void ShowWholeColumns(QFileDialog& dialog);
    // OK was pressed: keeps the Open in New Window box's state and answers whether the name
    // may be taken (in save mode its folder must exist).
    bool OnFileNameOK(QFileDialog& dialog, const QCheckBox* check);
    // In save mode: whether the chosen file's folder exists; tells the user when not.
    bool SaveFolderExists(QFileDialog& dialog) const;

    // The folder as the toolkit can name it; a stand-in for one whose bytes it cannot spell.
    QString FolderForDialog(const std::string& folder);
    // The chosen path back as file-system bytes.
    std::string PathFromDialog(const QString& chosen) const;

    std::unique_ptr<QFont> font_;
    QWidget* parent_;
    int standInFd_ = -1;
    std::string standInFolder_;  // the folder the stand-in names
    QString standInPath_;
    QString shownName_;          // the proposed name as the dialog shows it
    std::string givenName_;      // and as it was given
    KepFileDialogSetup setup_;
    std::vector<std::string> qtFilters_;
    std::string path_;
    int current_ = 0;
    bool openInNew_ = false;
};

// The field of a "|"-separated text at a position; empty when missing.
std::string KepField(const std::string& text, int position);
