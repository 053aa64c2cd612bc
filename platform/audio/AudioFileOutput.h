#pragma once
#include <cstddef>
#include <string>

// A file written under a temporary name in its target's folder and renamed over the target
// only when every byte is written: a failed or cancelled write leaves the target as it was
// and nothing else behind.
class AudioFileOutput {
public:
    AudioFileOutput() = default;
    ~AudioFileOutput();
    AudioFileOutput(const AudioFileOutput&) = delete;
    AudioFileOutput& operator=(const AudioFileOutput&) = delete;

    // False when the folder cannot take a new file.
    bool Open(const std::string& target);
    bool IsOpen() const { return m_fd >= 0; }
    // The open file's descriptor, for writers that take one; -1 when closed.
    int Descriptor() const { return m_fd; }
    const std::string& TemporaryPath() const { return m_temporary; }
    bool Write(const void* bytes, size_t count);
    // Flushes, closes and renames over the target; false (and nothing left) on failure.
    bool Commit();
    // Closes and deletes the temporary file.
    void Abort();

private:
    int m_fd = -1;
    std::string m_target;
    std::string m_temporary;
};
