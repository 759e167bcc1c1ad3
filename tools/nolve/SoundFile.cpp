#include "tools/nolve/SoundFile.hpp"

#include <limits>

#include "tools/nolve/CommandLine.hpp"

namespace nolve::cli {

namespace {

// Room for every chunk libsndfile writes before and after the data of a float WAV.
constexpr std::uint64_t headerAllowance = 4096;

}  // namespace

int soundFileContainer(std::uint64_t frames, int channels) noexcept {
    const std::uint64_t limit = std::numeric_limits<std::uint32_t>::max() - headerAllowance;
    const auto bytesPerFrame = static_cast<std::uint64_t>(channels > 0 ? channels : 1) * sizeof(float);
    return frames > limit / bytesPerFrame ? SF_FORMAT_RF64 : SF_FORMAT_WAV;
}

FloatSoundFile::FloatSoundFile(const std::string& path, int rate, int channels, std::uint64_t frames)
    : path_(path), container_(soundFileContainer(frames, channels)) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = container_ | SF_FORMAT_FLOAT;
    file_.reset(sf_open(path.c_str(), SFM_WRITE, &info));
    if (file_ == nullptr) throw InputError("cannot write '" + path + "': " + sf_strerror(nullptr));
    // The peak chunk carries the time of writing; without it equal renders give equal files.
    sf_command(file_.get(), SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    if (container_ == SF_FORMAT_RF64) {
        // Should the data end up smaller than planned, the file becomes a plain WAV again.
        sf_command(file_.get(), SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE);
    }
}

void FloatSoundFile::write(const float* interleaved, std::uint64_t frames) {
    if (file_ == nullptr) throw InputError("cannot write '" + path_ + "': already finished");
    if (frames > static_cast<std::uint64_t>(std::numeric_limits<sf_count_t>::max())) {
        throw InputError("cannot write '" + path_ + "': too many frames at once");
    }
    const auto count = static_cast<sf_count_t>(frames);
    if (sf_writef_float(file_.get(), interleaved, count) != count || sf_error(file_.get()) != SF_ERR_NO_ERROR) {
        throw InputError("cannot write '" + path_ + "': " + sf_strerror(file_.get()));
    }
}

void FloatSoundFile::finish() {
    if (file_ == nullptr) return;
    const int status = sf_close(file_.release());
    if (status != 0) throw InputError("cannot finish '" + path_ + "': " + sf_error_number(status));
}

}  // namespace nolve::cli
