#include "platform/vrtheory/KepTheoryLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace {
std::string& ExtraFolder()
{
    static std::string folder;
    return folder;
}

template <typename Function>
void Bind(QLibrary& library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(library.resolve(name));
}

KepTheoryExports BindExports(QLibrary& library)
{
    KepTheoryExports exports;
    Bind(library, "Vrt_GetResourceInstance", exports.getResourceInstance);
    Bind(library, "Vrt_GetNumTopics", exports.getNumTopics);
    Bind(library, "Vrt_GetFirstTopicRsrcID", exports.getFirstTopicRsrcId);
    Bind(library, "Vrt_GetTopicResourceType", exports.getTopicResourceType);
    Bind(library, "Vrt_GetNumImages", exports.getNumImages);
    Bind(library, "Vrt_GetFirstImageRsrcID", exports.getFirstImageRsrcId);
    Bind(library, "Vrt_GetNumSounds", exports.getNumSounds);
    Bind(library, "Vrt_GetFirstSoundRsrcID", exports.getFirstSoundRsrcId);
    Bind(library, "Vrt_GetSoundResourceType", exports.getSoundResourceType);
    Bind(library, "Vrt_GetHotSpotImageRsrcID", exports.getHotSpotImageRsrcId);
    return exports;
}

// Loaded libraries stay loaded for the whole process: the bound functions point into them.
bool LoadInto(QLibrary*& out, const QString& file)
{
    auto* library = new QLibrary(file);
    if (!library->load()) {
        delete library;
        return false;
    }
    out = library;
    return true;
}
} // namespace

KepTheoryExports KepLoadTheoryLibrary()
{
    QStringList candidates;
    const QString name = QString::fromLatin1(kKepTheoryLibraryName);
    if (QCoreApplication::instance() != nullptr)
        candidates << QDir(QCoreApplication::applicationDirPath()).filePath(name);
    if (!ExtraFolder().empty())
        candidates << QDir(QString::fromStdString(ExtraFolder())).filePath(name);
    candidates << name;
    for (const QString& candidate : candidates) {
        QLibrary* library = nullptr;
        if (LoadInto(library, candidate))
            return BindExports(*library);
    }
    return {};
}

KepTheoryExports KepLoadTheoryLibraryFile(const std::string& path)
{
    QLibrary* library = nullptr;
    if (!QFileInfo::exists(QString::fromStdString(path)) || !LoadInto(library, QString::fromStdString(path)))
        return {};
    return BindExports(*library);
}

void KepSetTheoryLibraryFolder(const std::string& folder)
{
    ExtraFolder() = folder;
}
