#pragma once
// The 32-bit float sound file `nolve render` writes: a WAV while its 32-bit chunk sizes can hold
// the data, an RF64 file beyond. Frames are gathered and written in large pieces (one system call
// per render block cost more than a short render itself); every write is checked, so a short
// write is an error, reported by the write or finish that makes it. The file appears at its path
// only once finish has succeeded (OutputFile).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <sndfile.h>

#include "tools/nolve/Output.hpp"

namespace nolve::cli {

// The libsndfile container (SF_FORMAT_WAV or SF_FORMAT_RF64) for `frames` frames of `channels`
// 32-bit floats.
int soundFileContainer(std::uint64_t frames, int channels) noexcept;

class FloatSoundFile {
public:
    // Opens `path` for `frames` frames; InputError when it cannot be made. Destroyed before
    // finish, it leaves the path as it was.
    FloatSoundFile(const std::string& path, int rate, int channels, std::uint64_t frames);
    // Interleaved frames; InputError unless all of them (and those gathered before) were written.
    void write(const float* interleaved, std::uint64_t frames);
    // Writes what is gathered, completes the header and moves the file into place; InputError
    // when any of it fails. Nothing may be written afterwards.
    void finish();

    int container() const noexcept { return container_; }

private:
    struct Closer {
        void operator()(SNDFILE* file) const noexcept { sf_close(file); }
    };

    void flush();
    [[noreturn]] void fail(SNDFILE* file);

    OutputFile output_;
    int container_;
    std::size_t channels_;
    std::vector<float> pending_;  // interleaved frames not yet handed to libsndfile
    std::unique_ptr<SNDFILE, Closer> file_;
};

}  // namespace nolve::cli
