/*
 * Registers the test process with a sound service of its own and replaces the way that service
 * opens MIDI outputs. SetUp configures first, then registers, and then reaches the hosted server
 * to install the opener. TearDown unregisters before it restores the default configuration and
 * deletes the folder.
 */
#pragma once
#include "platform/midi/RecordingMidiOutput.h"
#include "platform/vrmulti/VrmDevices.h"
#include "platform/vrmulti/VrmEngine.h"
#include "platform/vrmulti/VrmServer.h"
#include "platform/vrmulti/VrmSession.h"
#include "platform/vrmulti/Vrmulti.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

// A private sound service for one test, hosted in the test process, whose outputs are
// recording devices; the process's own calls go to it.
class DeviceTestService : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/kes-dev-XXXXXX";
        m_folder = mkdtemp(pattern);
        VrmConfig config;
        config.runtimeFolder = m_folder;
        config.servicePath = "-";
        config.liveAudio = false;
        config.soundFont = "/nonexistent.sf2";
        Vrm_Configure(config);
        // The default queue belongs to the process, so messages from an earlier test could
        // otherwise be taken for this test's own.
        Vrm_DefaultMessageQueue().TakeAll();
        ASSERT_NE(Vrm_RegisterAppProcess(), 0);
        Vrm_RegisterAppMainWnd(0x500);
        VrmServer* server = Vrm_Session().HostedServer();
        ASSERT_NE(server, nullptr);
        // The flag is read at each opening, so a test can switch failure on at any time; a null
        // output plays the failed device.
        server->Engine().Devices().SetOutputOpener([this](uint32_t) {
            if (m_failOpen)
                return std::unique_ptr<MidiOutput>();
            auto output = std::make_unique<RecordingMidiOutput>();
            // Borrowed pointer to the output opened last; the service owns the object, and
            // m_output is not reset when it goes.
            m_output = output.get();
            return std::unique_ptr<MidiOutput>(std::move(output));
        });
    }

    void TearDown() override
    {
        Vrm_UnregisterAppProcess();
        Vrm_Configure(VrmConfig{});
        std::filesystem::remove_all(m_folder);
    }

    // The next message the service posted to this instance.
    VrmMessage Next(uint32_t number)
    {
        VrmMessage message;
        // A timeout marks the test as failed but does not stop it; the caller then gets the
        // message as it stands.
        EXPECT_TRUE(Vrm_DefaultMessageQueue().TakeMessage(number, message, 5000)) << std::hex << number;
        return message;
    }

    std::string m_folder;
    RecordingMidiOutput* m_output = nullptr;
    bool m_failOpen = false;
};
