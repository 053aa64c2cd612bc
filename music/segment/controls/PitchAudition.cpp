/*
 * Plays one note by sending its note-on at once or from a timer, and its note-off from a second
 * timer at startMs + lengthMs.
 */
#include "music/segment/controls/PitchAudition.h"

#include "framework/foundation/KepMidiBatch.h"
#include "framework/foundation/KepMidiEvent.h"
#include "music/app/RynApp.h"
#include "common/VrxTraceScope.h"

#include <QTimer>

namespace {
constexpr uint16_t kFileId = 2302;
}  // namespace

void RynSoundPitch(uint8_t channel, uint8_t pitch, int startMs, int lengthMs)
{
    CVrxTraceScope trace(kFileId, 1);
    // Channel and pitch are captured by value because the timers run the lambda after this
    // function has returned.
    const auto send = [channel, pitch](bool on) {
        if (CRynApp* current = GetRynApp()) {
            CKepMidiBatch batch;
            CKepMidiEvent midi;
            batch.Add(on ? midi.SetNoteOn(channel, pitch, 100) : midi.SetNoteOff(channel, pitch, 0));
            current->OutputBatch(batch);
        }
    };
    if (startMs == 0)
        send(true);
    else
        QTimer::singleShot(startMs, [send] { send(true); });
    QTimer::singleShot(startMs + lengthMs, [send] { send(false); });
}
