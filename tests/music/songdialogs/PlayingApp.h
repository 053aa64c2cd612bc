#pragma once
#include "framework/app/KepApp.h"
#include "framework/controls/KepButton.h"
#include "framework/devices/KepMidiDevices.h"
#include "platform/midi/RecordingMidiOutput.h"
#include "platform/ui/KepPageWnd.h"
#include "platform/vrmulti/VrmDevices.h"
#include "platform/vrmulti/VrmEngine.h"
#include "platform/vrmulti/VrmServer.h"
#include "platform/vrmulti/VrmSession.h"
#include "platform/vrmulti/Vrmulti.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

// The program with its MIDI output open on a private sound service, hosted in the test
// process, whose device records: the wizards' play buttons start real streams.
class PlayingApp : public CKepApp {
public:
    PlayingApp() : CKepApp("Kestrova Test")
    {
        // A short folder: the service's socket path has a length limit.
        std::string pattern = (std::filesystem::temp_directory_path() / "kes-play-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            return;
        m_folder = pattern;
        VrmConfig config;
        config.runtimeFolder = m_folder.string();
        config.servicePath = "-";
        config.liveAudio = false;
        config.soundFont = "/nonexistent.sf2";
        Vrm_Configure(config);
        m_registered = Vrm_RegisterAppProcess() != 0;
        if (VrmServer* server = Vrm_Session().HostedServer())
            server->Engine().Devices().SetOutputOpener(
                [](uint32_t) { return std::unique_ptr<MidiOutput>(std::make_unique<RecordingMidiOutput>()); });
        OpenMidiDevices(kKepSoftSynthName, 1, 0, false, nullptr, 0, nullptr, 0, 0, 1);
    }
    ~PlayingApp() override
    {
        CancelStream();
        if (m_registered)
            Vrm_UnregisterAppProcess();
        Vrm_Configure(VrmConfig{});
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder);
    }
    PlayingApp(const PlayingApp&) = delete;
    PlayingApp& operator=(const PlayingApp&) = delete;

    // Whether a page's drawn button shows itself pressed.
    static bool Pressed(const KepPageWnd& page, int id)
    {
        const auto* button = dynamic_cast<const CKepButton*>(page.GetDlgItem(id));
        return button != nullptr && button->GetCheck();
    }

protected:
    std::unique_ptr<CKepDoc> CreateDocument() override { return nullptr; }

private:
    std::filesystem::path m_folder;
    bool m_registered = false;
};
