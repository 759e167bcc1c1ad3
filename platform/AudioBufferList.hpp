#pragma once
// The output buffers a host hands to a render call.

#include <cstdint>
#include <span>

namespace nolve {

// One buffer: its channel count (1 for one channel of a non-interleaved stream, the stream's
// channel count when interleaved), its size in bytes and its memory. A null `data` asks the unit
// to render into memory of its own and to point `data` there.
struct AudioBuffer {
    std::uint32_t numberChannels = 0;
    std::uint32_t dataByteSize = 0;
    void* data = nullptr;
};

// A plain record over an array of buffers the host owns and keeps alive during the call; the unit
// may rewrite each buffer's `data` and `dataByteSize` but never the count.
struct AudioBufferList {
    std::uint32_t numberBuffers = 0;
    AudioBuffer* buffers = nullptr;

    // Empty when `buffers` is null.
    std::span<AudioBuffer> view() const noexcept {
        return buffers != nullptr ? std::span<AudioBuffer>(buffers, numberBuffers) : std::span<AudioBuffer>();
    }
};

}  // namespace nolve
