#include "music/tools/dialogs/RynQwertyKeyRelay.h"

#include "common/VrxTraceScope.h"
#include "music/exchange/RynQwertyMap.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWindow>

#include <cstring>

namespace {
constexpr uint16_t kFileId = 9617;

bool IsNoteKey(uint32_t code)
{
    CVrxTraceScope trace(kFileId, 4);
    return code != 0 && code < 0x80 && std::strchr(QwertyMapKeys(), int(code)) != nullptr;
}
} // namespace

CRynQwertyKeyRelay::CRynQwertyKeyRelay(CRynQwertyMap& map, Sender send, QObject* parent)
    : QObject(parent), map_(map), send_(std::move(send))
{
    CVrxTraceScope trace(kFileId, 6);
    // Another window with the focus gets the releases of the keys still held here: their notes
    // end now, so none keeps sounding and each key plays again when struck.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this] { ReleaseAll(); });
}

CRynQwertyKeyRelay::~CRynQwertyKeyRelay() = default;

bool CRynQwertyKeyRelay::Offer(const QKeyEvent& event, bool down)
{
    CVrxTraceScope trace(kFileId, 1);
    const uint32_t code = QwertyMapKeyCode(event.key(), (event.modifiers() & Qt::AltModifier) != 0,
        (event.modifiers() & Qt::ShiftModifier) != 0, event.nativeScanCode(),
        (event.modifiers() & Qt::KeypadModifier) != 0);
    // A release marked as a repeat is the key still down.
    if (event.isAutoRepeat())
        down = true;
    if (IsNoteKey(code)) {
        if (!down) {
            // The map has the key down: its note off waits for a repeat's press.
            const uint64_t serial = ++serial_;
            pending_[code] = Pending {serial, static_cast<unsigned long>(event.timestamp())};
            QTimer::singleShot(kRepeatWindowMs, this, [this, code, serial] {
                auto found = pending_.find(code);
                if (found != pending_.end() && found->second.serial == serial)
                    Release(code);
            });
            return true;
        }
        auto found = pending_.find(code);
        if (found != pending_.end()) {
            // A repeat's press, stamped with its release's time: the key was held all along, and
            // the map, which still has it down, sends nothing for it. A press made later is the
            // key struck again: the waiting release ends the note first.
            if (static_cast<unsigned long>(event.timestamp()) - found->second.time <= kSameInstantMs)
                pending_.erase(found);
            else
                Release(code);
        }
    } else if (!down && code != 0) {
        // Shift let go after the notes it sustained: their note offs come first.
        Flush();
    }
    uint32_t message = 0;
    if (!map_.TranslateKey(message, down ? KEP_WM_KEYDOWN : KEP_WM_KEYUP, code))
        return false;
    if (message != 0 && send_)
        send_(message);
    return true;
}

void CRynQwertyKeyRelay::Flush()
{
    CVrxTraceScope trace(kFileId, 2);
    while (!pending_.empty())
        Release(pending_.begin()->first);
}

void CRynQwertyKeyRelay::ReleaseAll()
{
    CVrxTraceScope trace(kFileId, 5);
    Flush();
    for (const uint32_t message : map_.ReleaseHeld())
        if (send_)
            send_(message);
}

void CRynQwertyKeyRelay::Release(uint32_t code)
{
    CVrxTraceScope trace(kFileId, 3);
    pending_.erase(code);
    uint32_t message = 0;
    if (map_.TranslateKey(message, KEP_WM_KEYUP, code) && message != 0 && send_)
        send_(message);
}
