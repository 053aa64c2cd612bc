/*
 * Carries service messages to the application object through the Qt event loop. Post moves the
 * message into a queued call and returns before it is handled, and Deliver later picks the
 * application operation by message code. The data pointer Deliver passes on points into the
 * message, so it holds only during that call.
 */
#include "framework/app/KepVrmSink.h"

#include "framework/app/KepApp.h"
#include "platform/vrmulti/VrmMessages.h"
#include "common/VrxTraceScope.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace {
constexpr uint16_t kFileId = 1036;
}  // namespace

CKepVrmSink::CKepVrmSink()
    : pendingPositions_(std::make_shared<std::atomic<int>>(0))
{
}

void CKepVrmSink::Post(VrmMessage message)
{
    CVrxTraceScope trace(kFileId, 1);
    QCoreApplication* qt = QCoreApplication::instance();
    if (qt == nullptr)
        return;
    std::shared_ptr<std::atomic<int>> pending;
    if (message.message == VRM_STREAM_POSITION) {
        // Each queued position adds one and takes one off when it runs. With three waiting,
        // fetch_sub returns 3, 2 and 1, so the first two are dropped and the last is delivered.
        pending = pendingPositions_;
        pending->fetch_add(1);
    }
    QMetaObject::invokeMethod(
        qt,
        [message = std::move(message), pending] {
            // A newer position is already waiting: this one is out of date.
            if (pending && pending->fetch_sub(1) > 1)
                return;
            if (CKepApp* app = KepGetApp())
                Deliver(*app, message);
        },
        Qt::QueuedConnection);
}

void CKepVrmSink::Deliver(CKepApp& app, const VrmMessage& message)
{
    CVrxTraceScope trace(kFileId, 2);
    const void* data = message.data.empty() ? nullptr : message.data.data();
    switch (message.message) {
    case VRM_AUDIO_LEVELS:
        app.OnAudioLevels(message.first, message.second);
        break;
    case VRM_AUDIO_DATA:
        if (message.first != 0 && data != nullptr)
            app.OnAudioMonitorData(message.first, data, message.data.size());
        break;
    case VRM_MIDI_HOOK:
        if (data != nullptr)
            app.OnMidiHookData(message.first, data, message.data.size());
        break;
    case VRM_RECORD_DATA:
        // With a first value of 0 the application is still called, but with a null pointer and
        // size 0.
        app.OnRecordData(message.first, message.first != 0 ? data : nullptr, message.first != 0 ? message.data.size() : 0);
        break;
    case VRM_WINDOW_REQUEST:
        app.ReplyToWindow(static_cast<KepWindow>(message.first));
        break;
    default:
        app.OnServiceMessage(message.message, message.first, message.second, message.data);
        break;
    }
}
