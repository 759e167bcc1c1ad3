#pragma once
// The 32-bit float sound file `nolve render` writes: a WAV while its 32-bit chunk sizes can hold
// the data, an RF64 file beyond. Every write is checked, so a short write is an error.

#include <cstdint>
#include <memory>
#include <string>

#include <sndfile.h>

namespace nolve::cli {

// The libsndfile container (SF_FORMAT_WAV or SF_FORMAT_RF64) for `frames` frames of `channels`
// 32-bit floats.
int soundFileContainer(std::uint64_t frames, int channels) noexcept;

class FloatSoundFile {
public:
    // Opens `path` for `frames` frames; InputError when it cannot be made.
    FloatSoundFile(const std::string& path, int rate, int channels, std::uint64_t frames);
    // Interleaved frames; InputError unless all of them were written.
    void write(const float* interleaved, std::uint64_t frames);
    // Completes the header; InputError when that fails. Nothing may be written afterwards.
    void finish();

    int container() const noexcept { return container_; }

private:
    struct Closer {
        void operator()(SNDFILE* file) const noexcept { sf_close(file); }
    };

    std::string path_;
    int container_;
    std::unique_ptr<SNDFILE, Closer> file_;
};

}  // namespace nolve::cli
