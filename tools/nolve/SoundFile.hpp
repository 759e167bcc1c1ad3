#pragma once
// The 32-bit float sound file `nolve render` writes: a WAV while its 32-bit chunk sizes can hold
// the data, an RF64 file beyond. Frames are gathered and written in large pieces (one system call
// per render block cost more than a short render itself); every write is checked, so a short
// write is an error, reported by the write or finish that makes it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <sndfile.h>

namespace nolve::cli {

// The libsndfile container (SF_FORMAT_WAV or SF_FORMAT_RF64) for `frames` frames of `channels`
// 32-bit floats.
int soundFileContainer(std::uint64_t frames, int channels) noexcept;

class FloatSoundFile {
public:
    // Opens `path` for `frames` frames; InputError when it cannot be made.
    FloatSoundFile(const std::string& path, int rate, int channels, std::uint64_t frames);
    // Interleaved frames; InputError unless all of them (and those gathered before) were written.
    void write(const float* interleaved, std::uint64_t frames);
    // Writes what is gathered and completes the header; InputError when that fails. Nothing may be
    // written afterwards.
    void finish();

    int container() const noexcept { return container_; }

private:
    struct Closer {
        void operator()(SNDFILE* file) const noexcept { sf_close(file); }
    };

    void flush();

    std::string path_;
    int container_;
    std::size_t channels_;
    std::vector<float> pending_;  // interleaved frames not yet handed to libsndfile
    std::unique_ptr<SNDFILE, Closer> file_;
};

}  // namespace nolve::cli
