#pragma once
#include <string>

// How this process reaches the sound service, and how a service it hosts sounds.
struct VrmConfig {
    // The per-user folder of the service's socket; empty for $XDG_RUNTIME_DIR/kestrova.
    std::string runtimeFolder;
    // The software synthesizer's SoundFont; empty for Debian's General MIDI SoundFont.
    std::string soundFont;
    // False keeps the software synthesizer off the sound card (tests, headless machines).
    bool liveAudio = true;
    // The recording device the audio monitor listens to; empty for the default one. Without
    // live audio the monitor hears the synthesizer's offline render of the next stream instead.
    std::string captureDevice;
    // The sound service program started on demand; empty for "kestrova-sound" beside this
    // program, "-" to host the service inside the first instance.
    std::string servicePath;
    // Most instances that may register at once.
    int instanceLimit = 8;

    bool operator==(const VrmConfig&) const = default;
};
