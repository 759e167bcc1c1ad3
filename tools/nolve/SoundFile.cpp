#include "tools/nolve/SoundFile.hpp"

#include <limits>
#include <string_view>

#include "tools/nolve/CommandLine.hpp"

namespace nolve::cli {

namespace {

// Room for every chunk libsndfile writes before and after the data of a float WAV.
constexpr std::uint64_t headerAllowance = 4096;

// Frames gathered before they go to the file.
constexpr std::size_t pieceFrames = 65536;

// libsndfile's text for a failed system call, "System error : REASON.", as REASON.
std::string reasonOf(SNDFILE* file) {
    std::string_view text = sf_strerror(file);
    constexpr std::string_view system = "System error : ";
    if (text.starts_with(system)) {
        text.remove_prefix(system.size());
        if (text.ends_with('.')) text.remove_suffix(1);
    }
    return std::string(text);
}

}  // namespace

int soundFileContainer(std::uint64_t frames, int channels) noexcept {
    const std::uint64_t limit = std::numeric_limits<std::uint32_t>::max() - headerAllowance;
    const auto bytesPerFrame = static_cast<std::uint64_t>(channels > 0 ? channels : 1) * sizeof(float);
    return frames > limit / bytesPerFrame ? SF_FORMAT_RF64 : SF_FORMAT_WAV;
}

FloatSoundFile::FloatSoundFile(const std::string& path, int rate, int channels, std::uint64_t frames)
    : output_(path),
      container_(soundFileContainer(frames, channels)),
      channels_(static_cast<std::size_t>(channels > 0 ? channels : 1)) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = container_ | SF_FORMAT_FLOAT;
    // libsndfile writes through the output's descriptor and leaves it open for the commit.
    file_.reset(sf_open_fd(output_.descriptor(), SFM_WRITE, &info, SF_FALSE));
    if (file_ == nullptr) fail(nullptr);
    // The peak chunk carries the time of writing; without it equal renders give equal files.
    sf_command(file_.get(), SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    if (container_ == SF_FORMAT_RF64) {
        // Should the data end up smaller than planned, the file becomes a plain WAV again.
        sf_command(file_.get(), SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE);
    }
}

void FloatSoundFile::write(const float* interleaved, std::uint64_t frames) {
    if (file_ == nullptr) output_.fail("already finished");
    if (frames > std::numeric_limits<std::size_t>::max() / channels_) {
        output_.fail("too many frames at once");
    }
    const std::size_t count = static_cast<std::size_t>(frames) * channels_;
    if (pending_.capacity() == 0) pending_.reserve(pieceFrames * channels_);
    if (pending_.size() + count > pieceFrames * channels_) {
        flush();
        if (count >= pieceFrames * channels_) {
            // A large piece goes straight through.
            pending_.assign(interleaved, interleaved + count);
            flush();
            return;
        }
    }
    pending_.insert(pending_.end(), interleaved, interleaved + count);
}

void FloatSoundFile::flush() {
    if (pending_.empty()) return;
    const auto count = static_cast<sf_count_t>(pending_.size() / channels_);
    const sf_count_t written = sf_writef_float(file_.get(), pending_.data(), count);
    pending_.clear();
    if (written != count || sf_error(file_.get()) != SF_ERR_NO_ERROR) fail(file_.get());
}

void FloatSoundFile::finish() {
    if (file_ == nullptr) return;
    flush();
    // The header is written now, where a failure can still be seen; the close writes it again.
    sf_command(file_.get(), SFC_UPDATE_HEADER_NOW, nullptr, 0);
    if (sf_error(file_.get()) != SF_ERR_NO_ERROR) fail(file_.get());
    const int status = sf_close(file_.release());
    if (status != 0) output_.fail(sf_error_number(status));
    output_.commit();
}

void FloatSoundFile::fail(SNDFILE* file) {
    const std::string reason = reasonOf(file);
    file_.reset();
    output_.fail(reason);
}

}  // namespace nolve::cli
