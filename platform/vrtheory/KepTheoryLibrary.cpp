#include "platform/vrtheory/KepTheoryLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>

#include <elf.h>
#include <link.h>

#include <cstring>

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

// Whether every part of a shared object that the loader maps lies inside the file. The loader
// maps a file cut short (an interrupted copy, a damaged disk) without noticing and then faults
// reading past its end, which would end the program; such a file is taken for a missing one.
// A file of another kind or class is left to the loader, which refuses it itself.
bool IsWholeSharedObject(const QString& file)
{
    // A bare name goes to the system's search path: there is no file of ours to look at.
    if (!file.contains(QLatin1Char('/')))
        return true;
    // A name without the platform's prefix and suffix is loaded as "lib<name>.so" in its folder.
    QFile in(file);
    if (!in.exists()) {
        const QFileInfo info(file);
        in.setFileName(info.dir().filePath(QStringLiteral("lib") + info.fileName() + QStringLiteral(".so")));
    }
    if (!in.exists())
        return true;
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const uint64_t size = uint64_t(in.size());
    const QByteArray bytes = in.readAll();
    ElfW(Ehdr) header;
    if (size < sizeof header) {
        // Not even a header: the loader says so itself, unless it looks like the start of one.
        return size < SELFMAG || std::memcmp(bytes.constData(), ELFMAG, SELFMAG) != 0;
    }
    std::memcpy(&header, bytes.constData(), sizeof header);
    const unsigned char nativeClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != nativeClass)
        return true;
    const auto inside = [size](uint64_t offset, uint64_t length) {
        return offset <= size && length <= size - offset;
    };
    if (header.e_phentsize != sizeof(ElfW(Phdr))
        || !inside(header.e_phoff, uint64_t(header.e_phnum) * sizeof(ElfW(Phdr))))
        return false;
    for (int i = 0; i < header.e_phnum; ++i) {
        ElfW(Phdr) segment;
        std::memcpy(&segment, bytes.constData() + header.e_phoff + uint64_t(i) * sizeof segment, sizeof segment);
        if (segment.p_type != PT_NULL && !inside(segment.p_offset, segment.p_filesz))
            return false;
    }
    return header.e_shnum == 0 || inside(header.e_shoff, uint64_t(header.e_shnum) * header.e_shentsize);
}

// A loaded library stays loaded for the whole process after its QLibrary object is gone (only
// unload() would release it), so the bound functions stay valid without keeping the object.
KepTheoryExports LoadAndBind(const QString& file, bool& loaded)
{
    loaded = false;
    if (!IsWholeSharedObject(file))
        return {};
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
