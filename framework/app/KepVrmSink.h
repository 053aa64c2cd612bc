#pragma once
#include "platform/vrmulti/VrmMessageSink.h"

#include <atomic>
#include <memory>

class CKepApp;

// Hands the messages the sound and instance service posts to this instance over to the
// interface thread, where they reach the application object in order: the audio levels,
// captured audio, hooked MIDI input, recorded MIDI data and window requests through its
// gateway operations, everything else through OnServiceMessage. Of a burst of stream
// positions only the newest is handled. Messages that arrive after the application object
// has gone are dropped.
class CKepVrmSink : public VrmMessageSink {
public:
    CKepVrmSink();
    void Post(VrmMessage message) override;
    // Hands one message to the application; the interface thread only.
    static void Deliver(CKepApp& app, const VrmMessage& message);

private:
    // Shared with the queued deliveries, which may outlive the sink.
    std::shared_ptr<std::atomic<int>> pendingPositions_;
};
