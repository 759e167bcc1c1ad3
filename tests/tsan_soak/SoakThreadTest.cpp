// The soak (tests/soak/SoakRun.hpp) under ThreadSanitizer: one unit renders while another thread
// restores states, selects presets and installs wavetables; ThreadSanitizer must find no race and
// the output must stay finite within +-1.

#include <cstdio>

#include "soak/SoakRun.hpp"

int main() {
    nolve::soak::Plan plan;
    plan.sampleRate = 16000.0;
    plan.musicalSeconds = 20.0;
    plan.wavetableChanges = 150;
    const nolve::soak::Report report = nolve::soak::run(plan);
    if (!report.error.empty()) {
        std::fprintf(stderr, "%s\n", report.error.c_str());
        return 1;
    }
    if (report.failedCalls != 0 || report.badSamples != 0 || report.wavetableChanges != plan.wavetableChanges ||
        report.mostRetainedBanks > 3) {
        std::fprintf(stderr, "failed calls %lld, bad samples %lld, changes %d, banks %zu\n",
                     static_cast<long long>(report.failedCalls), static_cast<long long>(report.badSamples),
                     report.wavetableChanges, report.mostRetainedBanks);
        return 1;
    }
    std::printf("%lld frames in %lld render calls, %d wavetable changes\n", static_cast<long long>(report.frames),
                static_cast<long long>(report.renderCalls), report.wavetableChanges);
    return 0;
}
