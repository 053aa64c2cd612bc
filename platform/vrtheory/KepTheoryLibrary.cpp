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

// A loaded library stays loaded for the whole process after its QLibrary object is gone (only
// unload() would release it), so the bound functions stay valid without keeping the object.
KepTheoryExports LoadAndBind(const QString& file, bool& loaded)
{
    QLibrary library(file);
    loaded = library.load();
    return loaded ? BindExports(library) : KepTheoryExports{};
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
        bool loaded = false;
        KepTheoryExports exports = LoadAndBind(candidate, loaded);
        if (loaded)
            return exports;
    }
    return {};
}

KepTheoryExports KepLoadTheoryLibraryFile(const std::string& path)
{
    if (!QFileInfo::exists(QString::fromStdString(path)))
        return {};
    bool loaded = false;
    return LoadAndBind(QString::fromStdString(path), loaded);
}

void KepSetTheoryLibraryFolder(const std::string& folder)
{
    ExtraFolder() = folder;
}
