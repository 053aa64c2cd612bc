#pragma once
#include <fluidsynth.h>

// The synthesizer library, opened on first use rather than linked: it pulls in some forty
// audio and codec libraries that a program which never renders sound should not load at
// start-up. Each member points at the library function of the same name.
struct FluidLibrary {
#define KES_FLUID_FUNCTIONS(X)                                                                    \
    X(fluid_set_log_function)                                                                     \
    X(new_fluid_settings)                                                                         \
    X(delete_fluid_settings)                                                                      \
    X(fluid_settings_setnum)                                                                      \
    X(fluid_settings_setint)                                                                      \
    X(fluid_settings_setstr)                                                                      \
    X(fluid_settings_getnum)                                                                      \
    X(fluid_settings_getnum_default)                                                              \
    X(new_fluid_synth)                                                                            \
    X(delete_fluid_synth)                                                                         \
    X(fluid_synth_sfload)                                                                         \
    X(new_fluid_audio_driver)                                                                     \
    X(new_fluid_audio_driver2)                                                                    \
    X(delete_fluid_audio_driver)                                                                  \
    X(fluid_synth_sysex)                                                                          \
    X(fluid_synth_noteon)                                                                         \
    X(fluid_synth_noteoff)                                                                        \
    X(fluid_synth_key_pressure)                                                                   \
    X(fluid_synth_cc)                                                                             \
    X(fluid_synth_program_change)                                                                 \
    X(fluid_synth_channel_pressure)                                                               \
    X(fluid_synth_pitch_bend)                                                                     \
    X(fluid_synth_set_gain)                                                                       \
    X(fluid_synth_reverb_on)                                                                      \
    X(fluid_synth_set_reverb_group_level)                                                         \
    X(fluid_synth_all_notes_off)                                                                  \
    X(fluid_synth_system_reset)                                                                   \
    X(fluid_synth_write_float)                                                                    \
    X(fluid_synth_process)                                                                        \
    X(fluid_synth_get_active_voice_count)
#define KES_FLUID_MEMBER(name) decltype(&::name) name = nullptr;
    KES_FLUID_FUNCTIONS(KES_FLUID_MEMBER)
#undef KES_FLUID_MEMBER

    // The library with every function found, opened once per process; null when it is not
    // installed or lacks a function, and the synthesizer then stays silent.
    static const FluidLibrary* Get();
};
