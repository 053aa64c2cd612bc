#pragma once
#include <cstdint>
#include <string>
#include <vector>

class QFileDialog;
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
// last folder, and in open mode a check box that asks for another window.
class CKepFileDialog {
public:
    explicit CKepFileDialog(QWidget* parent = nullptr) : parent_(parent) {}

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

    QWidget* parent_;
    KepFileDialogSetup setup_;
    std::vector<std::string> qtFilters_;
    std::string path_;
    int current_ = 0;
    bool openInNew_ = false;
};

// The field of a "|"-separated text at a position; empty when missing.
std::string KepField(const std::string& text, int position);
