#pragma once
#include <cstdint>

// Messages the sound service posts to an instance's registered main window.
inline constexpr uint32_t VRM_STREAM_STARTED = 0x14E0;
inline constexpr uint32_t VRM_STREAM_POSITION = 0x14E1;
inline constexpr uint32_t VRM_STREAM_EVENT = 0x14E2;
inline constexpr uint32_t VRM_STREAM_DONE = 0x14E3;
inline constexpr uint32_t VRM_STREAM_CANCELLED = 0x14E4;
inline constexpr uint32_t VRM_STREAM_ENDED = 0x14E5;
inline constexpr uint32_t VRM_AUDIO_LEVELS = 0x14E6;
inline constexpr uint32_t VRM_AUDIO_DATA = 0x14E7;
inline constexpr uint32_t VRM_MIDI_HOOK = 0x14E8;
inline constexpr uint32_t VRM_RECORD_DATA = 0x14E9;
inline constexpr uint32_t VRM_WINDOW_REQUEST = 0x14EA;
// Messages between instances.
inline constexpr uint32_t VRM_NETWORK_STATE = 0x14F0;
inline constexpr uint32_t VRM_RELOAD_SCOPE = 0x14F1;
inline constexpr uint32_t VRM_HELP_REQUEST = 0x14F2;
inline constexpr uint32_t VRM_SHOW_NETWORK = 0x14F3;
// The instance whose main window is the first parameter brings it to the front.
inline constexpr uint32_t VRM_BRING_TO_FRONT = 0x14F4;

// Device identifiers.
inline constexpr uint32_t VRM_SOFT_SYNTH = 0x8003FFFF;
inline constexpr uint32_t VRM_MIDI_MAPPER = 0x8002FFFF;
inline constexpr uint32_t VRM_QWERTY_INPUT = 0x4001FFFF;
inline constexpr uint32_t VRM_OUTPUT_BASE = 0x80020000;
inline constexpr uint32_t VRM_INPUT_BASE = 0x40020000;

// Sizes of the data some messages carry.
inline constexpr uint32_t VRM_KEY_STATE_BYTES = 128 * 2;
inline constexpr uint32_t VRM_RECORD_ITEM_BYTES = 8;
