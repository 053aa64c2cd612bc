#include "platform/ui/KepForms.h"

#include "platform/core/Cp1252.h"

#include <QFile>
#include <QXmlStreamReader>
#include <QCoreApplication>
#include <QStringList>
#include <QUiLoader>
#include <QWidget>

namespace {
std::vector<std::string>& FolderList() {
    static std::vector<std::string> folders{":/dialogs"};
    return folders;
}

QString FormPath(int formId) {
    for (const std::string& folder : FolderList()) {
        const QString path = QString::fromStdString(folder) + "/" + QString::number(formId) + ".ui";
        if (QFile::exists(path))
            return path;
    }
    return {};
}
}  // namespace

namespace KepForms {

void SetFolders(const std::vector<std::string>& folders) { FolderList() = folders; }

void AddFolder(const std::string& folder) {
    for (const std::string& known : FolderList()) {
        if (known == folder)
            return;
    }
    FolderList().push_back(folder);
}

const std::vector<std::string>& Folders() { return FolderList(); }

bool Exists(int formId) { return !FormPath(formId).isEmpty(); }

std::string Title(int formId) {
    QFile file(FormPath(formId));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The top widget's windowTitle property: <widget><property name="windowTitle"><string>.
    QXmlStreamReader xml(&file);
    int widgetDepth = 0;
    bool inTitle = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"widget" && ++widgetDepth > 1)
                return {};
            if (widgetDepth == 1 && xml.name() == u"property" && xml.attributes().value("name") == u"windowTitle")
                inTitle = true;
            else if (inTitle && xml.name() == u"string")
                return Utf8ToCp1252(xml.readElementText().toStdString());
        } else if (xml.isEndElement() && xml.name() == u"property") {
            inTitle = false;
        }
    }
    return {};
}

QWidget* Load(int formId, QWidget* parent) {
    const QString path = FormPath(formId);
    if (path.isEmpty())
        return nullptr;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    // Our forms hold only standard widgets. A loader made with the program's library paths
    // loads every designer plugin installed on the machine, the web engine and Qt Quick among
    // them, which is slow and starts the web engine in a program that did not ask for it.
    const QStringList libraryPaths = QCoreApplication::libraryPaths();
    QCoreApplication::setLibraryPaths({});
    QUiLoader loader;
    QCoreApplication::setLibraryPaths(libraryPaths);
    QWidget* form = loader.load(&file, parent);
    if (form == nullptr)
        return nullptr;
    // A form drawn as a dialog becomes the content of ours.
    form->setWindowFlags(Qt::Widget);
    return form;
}

}  // namespace KepForms
