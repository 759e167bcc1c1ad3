// Previews rendered on several threads at once, each thread's first call also being the first use
// of the factory catalogue, the role rules and the engine's factory tables. Every thread must get
// the same image as a later render of the same sound on one thread, and ThreadSanitizer must find
// no race.

#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "SynthCore/factory/FactorySounds.hpp"
#include "SynthCore/library/FactorySoundPacks.hpp"
#include "SynthCore/library/SoundLibraryGrouping.hpp"
#include "SynthCore/library/SoundPreview.hpp"
#include "SynthCore/library/SoundRole.hpp"

using namespace nolve;

namespace {

constexpr std::size_t threadCount = 4;

// The sound each thread previews: distinct pack sounds while the catalogue has enough.
const PackSound& soundFor(std::size_t thread) {
    std::vector<const PackSound*> sounds;
    for (const SoundPack& pack : FactorySoundPacks::all()) {
        for (const PackSound& sound : pack.sounds) sounds.push_back(&sound);
    }
    return *sounds[thread % sounds.size()];
}

}  // namespace

int main() {
    std::vector<std::vector<uint8_t>> images(threadCount);
    std::vector<std::size_t> others(threadCount, 0);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < threadCount; ++t) {
        threads.emplace_back([t, &images, &others] {
            const PackSound& sound = soundFor(t);
            images[t] = SoundPreview::waveData(sound, t % 2 == 1);
            for (const SoundRow& row : SoundLibraryGrouping::rows(FactorySounds::all())) {
                if (SoundRole::classify(row.sound) == SoundRole::other) ++others[t];
            }
        });
    }
    for (std::thread& thread : threads) thread.join();

    for (std::size_t t = 0; t < threadCount; ++t) {
        if (images[t] != SoundPreview::waveData(soundFor(t), t % 2 == 1)) {
            std::fprintf(stderr, "thread %zu rendered another image than a render on its own\n", t);
            return 1;
        }
        if (others[t] != others[0]) {
            std::fprintf(stderr, "thread %zu classified the factory sounds differently\n", t);
            return 1;
        }
    }
    std::printf("%zu concurrent previews of %zu bytes and more\n", threadCount, images[0].size());
    return 0;
}
