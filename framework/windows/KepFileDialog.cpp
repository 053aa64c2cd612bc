#include "framework/windows/KepFileDialog.h"

#include "common/VrxTrace.h"
#include "framework/windows/KepWindowServices.h"
#include "platform/core/Cp1252.h"
#include "common/VrxTraceScope.h"

#include <QCheckBox>
#include <algorithm>

#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTreeView>
#include <QGridLayout>

#include <filesystem>

namespace {
constexpr uint16_t kFileId = 1087;
}  // namespace

namespace {
constexpr uint16_t kCheckBadFilter = 1131;

QString FromCp(const std::string& text) {
    CVrxTraceScope trace(kFileId, 1);
    return QString::fromStdString(Cp1252ToUtf8(text));
}
std::string ToCp(const QString& text) {
    CVrxTraceScope trace(kFileId, 2);
    return Utf8ToCp1252(text.toStdString());
}

std::string WithoutExtension(const std::string& name) {
    CVrxTraceScope trace(kFileId, 3);
    const size_t dot = name.find_last_of('.');
    const size_t slash = name.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return name;
    return name.substr(0, dot);
}
}  // namespace

std::string KepField(const std::string& text, int position) {
    CVrxTraceScope trace(kFileId, 4);
    size_t start = 0;
    for (int i = 0; i < position; ++i) {
        const size_t bar = text.find('|', start);
        if (bar == std::string::npos)
            return {};
        start = bar + 1;
    }
    const size_t end = text.find('|', start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string CKepFileDialog::FilterString(size_t index) const {
    CVrxTraceScope trace(kFileId, 5);
    const uint32_t id = setup_.filters[index].stringId;
    return KepLoadStringOr(id, id == KEP_ALL_FILES_STRING ? "*|File|All Files (*.*)" : "");
}

void CKepFileDialog::Prepare(const KepFileDialogSetup& setup) {
    CVrxTraceScope trace(kFileId, 6);
    setup_ = setup;
    openInNew_ = false;
    // Any number of types fits: the list is built as texts, not into a fixed buffer.
    qtFilters_.clear();
    for (size_t i = 0; i < setup_.filters.size(); ++i) {
        const std::string text = FilterString(i);
        const std::string ext = KepField(text, 0);
        std::string description = KepField(text, 2);
        // Every file matches the all-files pattern here, with or without a dot in its name.
        const std::string pattern = ext == "*" ? "*" : "*." + ext;
        const size_t paren = description.find(" (");
        if (paren != std::string::npos)
            description.erase(paren);
        qtFilters_.push_back(" " + description + " (" + pattern + ")");
    }
    current_ = setup_.initialFilter;
}

std::string CKepFileDialog::GetFilterExtension() const {
    CVrxTraceScope trace(kFileId, 7);
    if (current_ < 0 || static_cast<size_t>(current_) >= setup_.filters.size())
        return {};
    return KepField(FilterString(static_cast<size_t>(current_)), 0);
}

void CKepFileDialog::OnTypeChange(QFileDialog& dialog, int index) {
    CVrxTraceScope trace(kFileId, 8);
    if (index < 0 || static_cast<size_t>(index) >= setup_.filters.size()) {
        AssertFail(kCheckBadFilter);
        return;
    }
    const int before = current_;
    const KepFilterEntry& entry = setup_.filters[static_cast<size_t>(index)];
    // The all-files type keeps the previous type's extension and folder.
    if (entry.stringId != KEP_ALL_FILES_STRING)
        current_ = index;
    const uint16_t previousKind =
        before >= 0 && static_cast<size_t>(before) < setup_.filters.size() ? setup_.filters[static_cast<size_t>(before)].folderId : 0;
    if (entry.folderId != 0 && entry.folderId != previousKind) {
        const auto& services = KepGetWindowServices();
        const std::string folder = services.getFolderMRU ? services.getFolderMRU(entry.folderId) : std::string();
        if (!folder.empty())
            dialog.setDirectory(FromCp(folder));
        if (!setup_.open && !setup_.defaultName.empty())
            dialog.selectFile(FromCp(WithoutExtension(setup_.defaultName)));
    }
    dialog.setDefaultSuffix(FromCp(GetFilterExtension() == "*" ? "" : GetFilterExtension()));
}

void CKepFileDialog::ShowWholeColumns(QFileDialog& dialog) {
    CVrxTraceScope trace(kFileId, 9);
    // Qt's own size leaves the names cut and the dates hidden: the details in a window large
    // enough for them, the name taking the room the other columns leave.
    dialog.setViewMode(QFileDialog::Detail);
    const QScreen* screen = parent_ != nullptr ? parent_->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    dialog.resize(std::min(860, area.width() * 9 / 10), std::min(540, area.height() * 9 / 10));
    if (auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = tree->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
    }
}

int CKepFileDialog::DoModal() {
    CVrxTraceScope trace(kFileId, 10);
    const auto& services = KepGetWindowServices();
    QFileDialog dialog(parent_, FromCp(setup_.title));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(setup_.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(setup_.open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, setup_.open);
    if (!setup_.okText.empty())
        dialog.setLabelText(QFileDialog::Accept, FromCp(setup_.okText));
    QStringList filters;
    for (const std::string& f : qtFilters_)
        filters << FromCp(f);
    dialog.setNameFilters(filters);
    if (current_ >= 0 && current_ < filters.size())
        dialog.selectNameFilter(filters[current_]);
    const std::string ext = GetFilterExtension();
    dialog.setDefaultSuffix(FromCp(ext == "*" ? "" : ext));

    std::string folder = setup_.folderOverride;
    const uint16_t kind = current_ >= 0 && static_cast<size_t>(current_) < setup_.filters.size()
                              ? setup_.filters[static_cast<size_t>(current_)].folderId
                              : 0;
    if (folder.empty() && kind != 0 && services.getFolderMRU)
        folder = services.getFolderMRU(kind);
    if (!folder.empty())
        dialog.setDirectory(FromCp(folder));
    if (!setup_.open && !setup_.defaultName.empty())
        dialog.selectFile(FromCp((std::filesystem::path(folder) / WithoutExtension(setup_.defaultName)).string()));

    QCheckBox* check = nullptr;
    if (setup_.showCheckBox) {
        check = new QCheckBox(FromCp(KepLoadStringOr(6252, " Open in New Window")), &dialog);
        check->setObjectName("1040");
        check->setEnabled(!(services.isAtWindowLimit && services.isAtWindowLimit()));
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
            grid->addWidget(check, grid->rowCount(), 0, 1, grid->columnCount());
    }
    ShowWholeColumns(dialog);
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [this, &dialog, filters](const QString& filter) { OnTypeChange(dialog, static_cast<int>(filters.indexOf(filter))); });
    const int result = dialog.exec() == QDialog::Accepted ? 1 : 2;
    if (result != 1)
        return result;
    openInNew_ = check != nullptr && check->isChecked();
    const QStringList files = dialog.selectedFiles();
    path_ = files.isEmpty() ? std::string() : ToCp(files.front());
    const uint16_t kindNow = current_ >= 0 && static_cast<size_t>(current_) < setup_.filters.size()
                                 ? setup_.filters[static_cast<size_t>(current_)].folderId
                                 : 0;
    if (kindNow != 0 && services.setFolderMRU)
        services.setFolderMRU(kindNow, std::filesystem::path(path_).parent_path().string());
    return result;
}
