#include "platform/ui/VrxShellUi.h"

#include "platform/core/KepTraceHooks.h"
#include "platform/core/Cp1252.h"
#include "platform/ui/VrxApp.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QUrl>

namespace {
// The common library's utilities: their trace codes carry its file number.
constexpr uint16_t kFileId = 5;
} // namespace

int VrxShellOpen(const std::string& target, bool) {
    KepHookedTraceScope trace(kFileId, 43);
    if (target.empty())
        return 2;
    const QString text = QString::fromStdString(Cp1252ToUtf8(target));
    QUrl url;
    if (QFileInfo(text).isAbsolute()) {
        if (!QFileInfo::exists(text))
            return 2;
        url = QUrl::fromLocalFile(text);
    } else {
        url = QUrl(text, QUrl::StrictMode);
        // Only whole addresses of a scheme the desktop opens; a bare word is no target.
        if (!url.isValid() || url.scheme().isEmpty())
            return 2;
    }
    return QDesktopServices::openUrl(url) ? 42 : 31;
}

bool VrxBrowseForFolder(std::string& buffer, size_t size, const std::string& title, QWidget* owner) {
    QFileDialog dialog(owner, QString::fromStdString(Cp1252ToUtf8(title)));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    // The buffer holds a path as the file system spells it; one kept as the program's
    // Windows-1252 text by an older version still finds its folder.
    QString start = QFile::decodeName(QByteArray::fromStdString(buffer));
    if (!QFileInfo(start).isDir())
        start = QString::fromStdString(Cp1252ToUtf8(buffer));
    if (!start.isEmpty() && QFileInfo(start).isDir())
        dialog.setDirectory(start);
    // The whole path of the folder the user is on, kept up to date as the selection moves.
    auto* pathLine = new QLabel(&dialog);
    pathLine->setObjectName("14146");
    pathLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    const auto showPath = [pathLine](const QString& path) {
        if (!path.isEmpty())
            pathLine->setText(QDir::toNativeSeparators(path));
    };
    showPath(dialog.directory().absolutePath());
    QObject::connect(&dialog, &QFileDialog::currentChanged, pathLine, showPath);
    QObject::connect(&dialog, &QFileDialog::directoryEntered, pathLine, showPath);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(pathLine, grid->rowCount(), 0, 1, grid->columnCount());
    // Its controls take the program's normal interface font, as the file dialogs' do.
    VrxSetFontTree(&dialog, VrxGetAppFont(false, false));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const std::string picked = QFile::encodeName(QDir::toNativeSeparators(dialog.selectedFiles().front())).toStdString();
    if (picked.size() < size)
        buffer = picked;
    return true;
}
