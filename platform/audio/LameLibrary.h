#pragma once
#include <lame/lame.h>

// The MP3 encoder library, opened when MP3 formats are first listed or an MP3 file first
// written rather than linked, so that a start-up does not load it. Each member points at the
// function of the same name.
struct LameLibrary {
#define KES_LAME_FUNCTIONS(X)                                                                     \
    X(get_lame_version)                                                                           \
    X(lame_get_bitrate)                                                                           \
    X(lame_init)                                                                                  \
    X(lame_set_in_samplerate)                                                                     \
    X(lame_set_num_channels)                                                                      \
    X(lame_set_out_samplerate)                                                                    \
    X(lame_set_mode)                                                                              \
    X(lame_set_brate)                                                                             \
    X(lame_set_VBR)                                                                               \
    X(lame_set_bWriteVbrTag)                                                                      \
    X(lame_set_write_id3tag_automatic)                                                            \
    X(lame_set_quality)                                                                           \
    X(lame_init_params)                                                                           \
    X(lame_get_brate)                                                                             \
    X(lame_get_out_samplerate)                                                                    \
    X(lame_encode_buffer)                                                                         \
    X(lame_encode_buffer_interleaved)                                                             \
    X(lame_encode_flush)                                                                          \
    X(lame_close)
#define KES_LAME_MEMBER(name) decltype(&::name) name = nullptr;
    KES_LAME_FUNCTIONS(KES_LAME_MEMBER)
#undef KES_LAME_MEMBER

    // The library with every function found, opened once per process; null when it is not
    // installed or lacks a function, and no MP3 format is then offered.
    static const LameLibrary* Get();
};
