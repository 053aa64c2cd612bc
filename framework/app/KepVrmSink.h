#pragma once
#include "platform/vrmulti/VrmMessageSink.h"

// Hands the messages the sound and instance service posts to this instance over to the
// interface thread, where the application object takes them in order. Messages that arrive
// after the application object has gone are dropped.
class CKepVrmSink : public VrmMessageSink {
public:
    void Post(VrmMessage message) override;
};
