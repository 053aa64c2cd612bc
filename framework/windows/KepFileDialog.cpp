#include "framework/windows/KepFileDialog.h"

#include "common/VrxTrace.h"
#include "framework/windows/KepWindowServices.h"
#include "platform/core/Cp1252.h"
#include "platform/ui/VrxApp.h"
#include "common/VrxTraceScope.h"

#include <QCheckBox>
#include <algorithm>

#include <QFileDialog>
#include <QPixmapCache>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScreen>
#include <QTreeView>
#include <QGridLayout>

#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QFont>

#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace {
constexpr uint16_t kFileId = 1130;
}  // namespace

namespace {
constexpr uint16_t kCheckBadFilter = 1131;

QString FromCp(const std::string& text) {
    CVrxTraceScope trace(kFileId, 1);
    return QString::fromStdString(Cp1252ToUtf8(text));
}

// Whether the toolkit can spell these file-system bytes: they come back the same.
bool Spells(const std::string& bytes) {
    CVrxTraceScope trace(kFileId, 2);
    return QFile::encodeName(QFile::decodeName(QByteArray::fromStdString(bytes))).toStdString() == bytes;
}

// A name as the dialog shows it: as the file system spells it where it can, else read as the
// program's own text (a title that became the proposed name).
QString NameToQt(const std::string& bytes) {
    CVrxTraceScope trace(kFileId, 3);
    return Spells(bytes) ? QFile::decodeName(QByteArray::fromStdString(bytes)) : FromCp(bytes);
}

std::string NameFromQt(const QString& text) {
    CVrxTraceScope trace(kFileId, 4);
    return QFile::encodeName(text).toStdString();
}

std::string WithoutExtension(const std::string& name) {
    CVrxTraceScope trace(kFileId, 5);
    const size_t dot = name.find_last_of('.');
    const size_t slash = name.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return name;
    return name.substr(0, dot);
}
}  // namespace

std::string KepField(const std::string& text, int position) {
    CVrxTraceScope trace(kFileId, 6);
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

CKepFileDialog::CKepFileDialog(const QFont* font, QWidget* parent)
    : font_(font != nullptr ? std::make_unique<QFont>(*font) : nullptr), parent_(parent) {}

CKepFileDialog::~CKepFileDialog() {
    CVrxTraceScope trace(kFileId, 7);
    if (standInFd_ >= 0)
        ::close(standInFd_);
}

QString CKepFileDialog::FolderForDialog(const std::string& folder) {
    CVrxTraceScope trace(kFileId, 8);
    if (folder.empty() || Spells(folder))
        return QFile::decodeName(QByteArray::fromStdString(folder));
    // The toolkit cannot name this folder: it is shown the folder through a descriptor this
    // process holds open while the dialog runs.
    if (standInFd_ >= 0 && standInFolder_ == folder)
        return standInPath_;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return {};
    if (standInFd_ >= 0)
        ::close(standInFd_);
    standInFd_ = fd;
    standInFolder_ = folder;
    standInPath_ = QStringLiteral("/proc/self/fd/%1").arg(fd);
    return standInPath_;
}

std::string CKepFileDialog::PathFromDialog(const QString& chosen) const {
    CVrxTraceScope trace(kFileId, 9);
    QString rest = chosen;
    std::string folder;
    if (!standInPath_.isEmpty() && chosen.startsWith(standInPath_ + QLatin1Char('/'))) {
        folder = standInFolder_ + "/";
        rest = chosen.mid(standInPath_.size() + 1);
    } else {
        const qsizetype slash = chosen.lastIndexOf(QLatin1Char('/'));
        folder = NameFromQt(chosen.left(slash + 1));
        rest = chosen.mid(slash + 1);
    }
    // The proposed name kept as it was shown is the name it was given, byte for byte.
    if (!shownName_.isEmpty() && !Spells(givenName_) &&
        (rest == shownName_ || rest.startsWith(shownName_ + QLatin1Char('.'))))
        return folder + givenName_ + NameFromQt(rest.mid(shownName_.size()));
    return folder + NameFromQt(rest);
}

std::string CKepFileDialog::FilterString(size_t index) const {
    CVrxTraceScope trace(kFileId, 10);
    const uint32_t id = setup_.filters[index].stringId;
    return KepLoadStringOr(id, id == KEP_ALL_FILES_STRING ? "*|File|All Files (*.*)" : "");
}

void CKepFileDialog::Prepare(const KepFileDialogSetup& setup) {
    CVrxTraceScope trace(kFileId, 11);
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
    CVrxTraceScope trace(kFileId, 12);
    if (current_ < 0 || static_cast<size_t>(current_) >= setup_.filters.size())
        return {};
    return KepField(FilterString(static_cast<size_t>(current_)), 0);
}

void CKepFileDialog::OnTypeChange(QFileDialog& dialog, int index) {
    CVrxTraceScope trace(kFileId, 13);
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
        if (!folder.empty() && Spells(folder))
            dialog.setDirectory(QFile::decodeName(QByteArray::fromStdString(folder)));
        // The name box offers the default name again in save mode; in open mode a name typed
        // for the other folder is dropped, so that OK does not open a file of that folder.
        if (!setup_.open && !setup_.defaultName.empty())
            dialog.selectFile(NameToQt(WithoutExtension(setup_.defaultName)));
        else if (auto* nameBox = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            nameBox->clear();
    }
    dialog.setDefaultSuffix(FromCp(GetFilterExtension() == "*" ? "" : GetFilterExtension()));
}

bool CKepFileDialog::OnFileNameOK(QFileDialog& dialog, const QCheckBox* check) {
    CVrxTraceScope trace(kFileId, 22);
    openInNew_ = check != nullptr && check->isChecked();
    return setup_.open || SaveFolderExists(dialog);
}

bool CKepFileDialog::SaveFolderExists(QFileDialog& dialog) const {
    CVrxTraceScope trace(kFileId, 16);
    // A name typed with a folder that is not there would only fail when the file is written:
    // the dialog says so and stays open, as it does for a file it cannot open.
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty())
        return true;
    const QString folder = QFileInfo(files.front()).absolutePath();
    if (QFileInfo(folder).isDir())
        return true;
    QMessageBox::warning(&dialog, dialog.windowTitle(),
                         folder + QStringLiteral("\nThis folder does not exist.\nCheck the path and try again."));
    return false;
}

void CKepFileDialog::ShowWholeColumns(QFileDialog& dialog) {
    CVrxTraceScope trace(kFileId, 14);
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
    CVrxTraceScope trace(kFileId, 15);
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
    // The toolkit keeps the types without their leading blank: they are found again by the
    // texts it kept, in the same order.
    filters = dialog.nameFilters();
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
    const QString shownFolder = FolderForDialog(folder);
    if (!shownFolder.isEmpty())
        dialog.setDirectory(shownFolder);
    if (!setup_.open && !setup_.defaultName.empty()) {
        givenName_ = WithoutExtension(setup_.defaultName);
        shownName_ = NameToQt(givenName_);
        dialog.selectFile(shownFolder.isEmpty() ? shownName_ : shownFolder + QLatin1Char('/') + shownName_);
    }

    QCheckBox* check = nullptr;
    if (setup_.showCheckBox) {
        check = new QCheckBox(FromCp(KepLoadStringOr(6252, " Open in New Window")), &dialog);
        check->setObjectName("1040");
        check->setEnabled(!(services.isAtWindowLimit && services.isAtWindowLimit()));
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
            grid->addWidget(check, grid->rowCount(), 0, 1, grid->columnCount());
    }
    if (font_ != nullptr) {
        dialog.setFont(*font_);
        VrxSetFontTree(&dialog, *font_);
    }
    ShowWholeColumns(dialog);
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [this, &dialog, filters](const QString& filter) { OnTypeChange(dialog, static_cast<int>(filters.indexOf(filter))); });
    int result = 2;
    do {
        result = dialog.exec() == QDialog::Accepted ? 1 : 2;
    } while (result == 1 && !OnFileNameOK(dialog, check));
    // Each file dialog makes its own icons, and their pictures stay in the shared pixmap cache
    // under keys nobody asks for again (some 25 kB a dialog); what the program's own windows
    // cached is drawn again when next needed.
    QPixmapCache::clear();
    if (result != 1)
        return result;
    const QStringList files = dialog.selectedFiles();
    path_ = files.isEmpty() ? std::string() : PathFromDialog(files.front());
    const uint16_t kindNow = current_ >= 0 && static_cast<size_t>(current_) < setup_.filters.size()
                                 ? setup_.filters[static_cast<size_t>(current_)].folderId
                                 : 0;
    if (kindNow != 0 && services.setFolderMRU)
        services.setFolderMRU(kindNow, std::filesystem::path(path_).parent_path().string());
    return result;
}
