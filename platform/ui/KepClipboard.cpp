/*
 * Maps format names to ids in a table private to the process, and turns an id back into a MIME
 * type whenever the clipboard is used. Setting, testing and reading share the same opening:
 * without a GUI application, or with an id that was not registered, they return false before
 * touching the clipboard.
 */
#include "platform/ui/KepClipboard.h"

#include "platform/core/KepTraceHooks.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <map>

namespace {
constexpr uint32_t kFirstFormat = 0xC000;
// The common library's utilities: their trace codes carry its file number.
constexpr uint16_t kFileId = 5;

// Created on first use, so static initialisers in other files can register formats before main.
std::map<std::string, uint32_t>& Formats() {
    static std::map<std::string, uint32_t> formats;
    return formats;
}

QClipboard* SystemClipboard() {
    // A plain QCoreApplication fails the cast too, as does having no application at all.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return nullptr;
    return QGuiApplication::clipboard();
}

QString MimeOf(uint32_t format) { return QString::fromStdString(VrxClipboardMimeType(format)); }
}  // namespace

uint32_t VrxRegisterClipboardFormat(const std::string& name) {
    if (name.empty())
        return 0;
    auto& formats = Formats();
    // The size is read before the insertion, so the first name gets 0xC000 and the second 0xC001.
    // A known name keeps its id, and entries are not removed, so ids stay unique.
    auto [it, added] = formats.try_emplace(name, kFirstFormat + static_cast<uint32_t>(formats.size()));
    return it->second;
}

std::string VrxClipboardMimeType(uint32_t format) {
    // The map is ordered by name, so finding an id means walking it.
    for (const auto& [name, id] : Formats()) {
        if (id == format)
            return "application/x-kestrova-" + name;
    }
    return {};
}

bool VrxSetClipboardText(const std::string& text, uint32_t format) {
    KepHookedTraceScope trace(kFileId, 40);
    QClipboard* clipboard = SystemClipboard();
    const QString mime = MimeOf(format);
    if (clipboard == nullptr || mime.isEmpty())
        return false;
    // Allocated only after the checks, because setMimeData takes ownership and replaces the whole
    // clipboard contents.
    auto* data = new QMimeData;
    data->setData(mime, QByteArray(text.data(), static_cast<qsizetype>(text.size())));
    clipboard->setMimeData(data);
    return true;
}

bool VrxIsClipboardFormat(uint32_t format) {
    KepHookedTraceScope trace(kFileId, 41);
    QClipboard* clipboard = SystemClipboard();
    const QString mime = MimeOf(format);
    if (clipboard == nullptr || mime.isEmpty())
        return false;
    const QMimeData* data = clipboard->mimeData();
    return data != nullptr && data->hasFormat(mime);
}

bool VrxGetClipboardText(std::string& text, uint32_t format) {
    KepHookedTraceScope trace(kFileId, 42);
    QClipboard* clipboard = SystemClipboard();
    const QString mime = MimeOf(format);
    if (clipboard == nullptr || mime.isEmpty())
        return false;
    const QMimeData* data = clipboard->mimeData();
    if (data == nullptr || !data->hasFormat(mime))
        return false;
    const QByteArray bytes = data->data(mime);
    // The bytes "Am", NUL, "x" give "Am"; without a NUL all bytes are taken. Text is changed only
    // on success.
    const qsizetype end = bytes.indexOf('\0');
    text.assign(bytes.constData(), static_cast<size_t>(end < 0 ? bytes.size() : end));
    return true;
}
