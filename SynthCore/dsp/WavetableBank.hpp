#pragma once
// The band-limited copies (mip levels) of the four factory wavetables and of one imported
// table that the wavetable oscillators play.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "SynthCore/model/Wavetable.hpp"

namespace nolve {

struct WavetableOscillator;

// Threading: a bank is immutable once constructed, so any number of render threads may read
// it while it lives. Building one (and the first use of the factory data) is table work for a
// non-real-time thread. The render thread is handed a bank by address, so banks are neither
// copied nor moved: keep them where they were built (e.g. behind a unique_ptr).
class WavetableBank {
public:
    static constexpr int32_t factoryCount = 4;
    static constexpr int32_t userSlot = 4;  // table index of the imported table
    static constexpr int32_t maxTableCount = 5;
    static constexpr int32_t frameCount = Wavetable::frameCount;
    static constexpr int32_t levelCount = 9;  // level L keeps harmonics 1 ... 512 >> L (level 0: all)
    static constexpr int32_t cycleSize = Wavetable::cycleSize;

    // Every mip level of one table in one contiguous run, frame-major:
    // [frame][level][sample] = samples[(frame × levelCount + level) × cycleSize + sample].
    class Mipmap {
    public:
        static constexpr std::size_t sampleCount = static_cast<std::size_t>(frameCount) * levelCount * cycleSize;

        // The table must have 8 frames of 1024 samples (checked; stops the program otherwise).
        explicit Mipmap(const Wavetable& table);

        std::span<const float> level(int32_t frame, int32_t level) const;  // checked
        const float* data() const noexcept { return samples_.data(); }

    private:
        std::vector<float> samples_;
    };

    // "Classic", "Spectral", "Formant", "Glass": the factory tables 0 ... 3 in this order.
    static const std::array<std::string_view, factoryCount>& names();
    // The generated factory tables, built once per process on first use (thread-safe).
    static const std::array<Wavetable, factoryCount>& factories();
    // Their mip levels, built once per process on first use and shared by every bank.
    static const std::array<std::shared_ptr<const Mipmap>, factoryCount>& factoryMipmaps();
    // Builds the factory tables and their mip levels now, so that no later caller (in
    // particular no render thread) pays for it.
    static void prepareFactoryTables();

    // The factory tables only.
    WavetableBank();
    // The factory tables, then the imported table in userSlot when it is present and valid;
    // an absent or invalid import leaves four tables.
    explicit WavetableBank(const std::optional<Wavetable>& imported);

    WavetableBank(const WavetableBank&) = delete;
    WavetableBank& operator=(const WavetableBank&) = delete;

    int32_t tableCount() const noexcept { return count_; }
    bool hasImportedTable() const noexcept { return count_ > userSlot; }

    // Indexed [table][frame][level][sample]; out-of-range indices stop the program.
    float value(int32_t table, int32_t frame, int32_t level, int32_t sample) const;
    std::span<const float> levelSamples(int32_t table, int32_t frame, int32_t level) const;

private:
    friend struct WavetableOscillator;

    // Unchecked, for the oscillator's per-sample read: table < tableCount(), frame < 8, level < 9.
    const float* levelData(int32_t table, int32_t frame, int32_t level) const noexcept {
        return tables_[static_cast<std::size_t>(table)] +
               static_cast<std::ptrdiff_t>(frame * levelCount + level) * cycleSize;
    }

    std::array<std::shared_ptr<const Mipmap>, maxTableCount> owners_;
    std::array<const float*, maxTableCount> tables_{};
    int32_t count_ = 0;
};

}  // namespace nolve
