#pragma once
#include <sndfile.h>

// The sound-file library, opened when a wave file is first written or a wave sound first
// decoded rather than linked: it brings the FLAC, Vorbis, Opus and MP3 codecs, which a
// start-up should not load. Each member points at the function of the same name.
struct SndfileLibrary {
#define KES_SNDFILE_FUNCTIONS(X)                                                                  \
    X(sf_open_fd)                                                                                 \
    X(sf_open_virtual)                                                                            \
    X(sf_readf_short)                                                                             \
    X(sf_writef_short)                                                                            \
    X(sf_write_sync)                                                                              \
    X(sf_error)                                                                                   \
    X(sf_close)
#define KES_SNDFILE_MEMBER(name) decltype(&::name) name = nullptr;
    KES_SNDFILE_FUNCTIONS(KES_SNDFILE_MEMBER)
#undef KES_SNDFILE_MEMBER

    // The library with every function found, opened once per process; null when it is not
    // installed or lacks a function, and wave files then fail to open.
    static const SndfileLibrary* Get();
};
