#pragma once
// In-place radix-2 complex Fourier transform in 32-bit floats, used to band-limit wavetables.

#include <span>

namespace nolve {

// Transforms (real, imaginary) in place; the inverse also divides by the length.
// Both spans must have the same power-of-two length (1 leaves the data unchanged);
// anything else is a programming error that stops the program. They must not overlap.
// The results are bit for bit the same on every instruction set the run-time dispatch picks.
// Allocates nothing (its twiddle table is a static built on first use) and uses up to 8 KB of
// stack, but is meant for table building, not the render path.
void fft(std::span<float> real, std::span<float> imaginary, bool inverse);

}  // namespace nolve
