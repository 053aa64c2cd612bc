/*
 * Checks how posted service messages travel through CKepVrmSink to the application's
 * OnServiceMessage. ListeningApp stands at the receiving end and notes each message id with its
 * first value, so a test can compare both content and order. Posted messages are handled while
 * processEvents runs, whereas Deliver is called directly with no event loop between.
 */
#include "framework/app/KepVrmSink.h"

#include "framework/app/KepApp.h"
#include "framework/document/KepDoc.h"
#include "platform/vrmulti/VrmMessages.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

class ListeningApp : public CKepApp {
public:
    ListeningApp() : CKepApp("Kestrova Test") {}
    void OnServiceMessage(uint32_t message, uint64_t first, int64_t, const std::vector<uint8_t>&) override
    {
        heard.emplace_back(message, first);
    }
    std::vector<std::pair<uint32_t, uint64_t>> heard;

protected:
    std::unique_ptr<CKepDoc> CreateDocument() override { return nullptr; }
};

VrmMessage Message(uint32_t id, uint64_t first)
{
    VrmMessage message;
    message.message = id;
    message.first = first;
    return message;
}

// Playback posts positions faster than a busy window may take them: of those waiting only
// the newest is handled, and the other messages keep their order around them.
TEST(KepVrmSinkTest, OfABurstOfPositionsOnlyTheNewestIsHandled)
{
    ListeningApp app;
    CKepVrmSink sink;
    sink.Post(Message(VRM_STREAM_STARTED, 1));
    for (uint64_t tick = 10; tick <= 50; tick += 10)
        sink.Post(Message(VRM_STREAM_POSITION, tick));
    sink.Post(Message(VRM_STREAM_DONE, 2));
    QCoreApplication::processEvents();
    // Ticks 10 to 50 make five waiting positions; the four older ones are skipped, and 50 keeps
    // its place between the start and the done message.
    const std::vector<std::pair<uint32_t, uint64_t>> expected{
        {VRM_STREAM_STARTED, 1}, {VRM_STREAM_POSITION, 50}, {VRM_STREAM_DONE, 2}};
    EXPECT_EQ(app.heard, expected);

    app.heard.clear();
    // Running the event loop after each post leaves nothing waiting when 70 arrives, so 60 has
    // already been heard.
    sink.Post(Message(VRM_STREAM_POSITION, 60));
    QCoreApplication::processEvents();
    sink.Post(Message(VRM_STREAM_POSITION, 70));
    QCoreApplication::processEvents();
    EXPECT_EQ(app.heard.size(), 2u) << "positions that do not pile up are all handled";
}

// Data messages without their data or their size never reach a window.
TEST(KepVrmSinkTest, DataMessagesWithoutDataAreDroppedNotForwardedAsServiceMessages)
{
    ListeningApp app;
    // Message() sets only the id and the first value, so even 512 arrives with every other field
    // at its default.
    CKepVrmSink::Deliver(app, Message(VRM_AUDIO_DATA, 0));
    CKepVrmSink::Deliver(app, Message(VRM_AUDIO_DATA, 512));
    CKepVrmSink::Deliver(app, Message(VRM_MIDI_HOOK, 0x90));
    CKepVrmSink::Deliver(app, Message(VRM_RECORD_DATA, 0));
    CKepVrmSink::Deliver(app, Message(VRM_WINDOW_REQUEST, 0));
    EXPECT_TRUE(app.heard.empty());
}

} // namespace
