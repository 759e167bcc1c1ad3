// The voice pool's sound path in vector lanes.
//
// Lane layout: voice i is lane i % 16 of group i / 16, for good: every field of its per-sample
// state is a row of sixteen floats (VoiceLanes::Row), one per voice, so a vector load of a row
// reads that field of up to sixteen voices and nothing is gathered or transposed per sample. The
// filters and oversampler rings hold both channels in one row of 32 (VoiceLanes::Channels), in
// runs of eight lanes per channel, so that on vectors of sixteen a group whose voices sit in its
// first eight lanes filters both channels on one vector.
// Per voice the kernel mirrors Voice::renderSources and Voice::renderBack step for step:
// Oscillator::next for the three slots of every unison layer, WavetableOscillator::next for slots 1
// and 2 (WavetableLanes-inl.hpp) blended in as renderLayers blends it, the layer levels and pan gains,
// Oversampler::upsample, the tanh saturation, AnalogFilter::process twice (through the step it
// shares with the scalar filter, AnalogFilterStep-inl.hpp), Oversampler::downsample, the output
// gain and the takeover fade. What differs between voices (waveform crossfades, layers fading
// out, the filter family, voices not resident) becomes a lane mask. Every operation is the
// scalar code's IEEE single-precision operation in the same order, and nothing is fused, so
// every lane's output is bit for bit the scalar voice's, on every instruction-set target.
//
// Compiled once per target through Highway; the widest the processor has is chosen at run time.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "SynthCore/engine/VoiceLanes.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep

#include <hwy/highway.h>

#include <type_traits>

#include "SynthCore/base/AudioConstants.hpp"
#include "SynthCore/dsp/AnalogFilterStep-inl.hpp"
#include "SynthCore/dsp/MathLanes.hpp"
#include "SynthCore/engine/FilterLanesTanh-inl.hpp"
#include "SynthCore/engine/OscillatorLanes-inl.hpp"
#include "SynthCore/engine/VoiceLanes.hpp"
#include "SynthCore/engine/WavetableLanes-inl.hpp"

// From here to HWY_AFTER_NAMESPACE the target's instructions are enabled, and HWY_NAMESPACE has
// another name for each target, so the repeated compiles do not collide. Ordinary headers are
// included before this line because their code must not be built for a target the processor may
// lack.
HWY_BEFORE_NAMESPACE();
namespace nolve {
namespace HWY_NAMESPACE {
namespace {

namespace hn = hwy::HWY_NAMESPACE;
using D = hn::CappedTag<float, VoiceLanes::width>;
using L = VectorLanes<D>;
using V = hn::Vec<D>;
using M = hn::Mask<D>;
using Row = VoiceLanes::Row;

// An aligned load: o must be a multiple of the vector's lane count, as it is in the loops that
// step o by hn::Lanes from 0. An offset in between would break Highway's alignment rule for Load
// and Store.
HWY_INLINE V ld(const Row& r, std::size_t o) { return hn::Load(D(), r.v + o); }
HWY_INLINE void st(Row& r, std::size_t o, V v) { hn::Store(v, D(), r.v + o); }
// Gives every lane the same value, for the settings all voices share.
HWY_INLINE V set(float v) { return hn::Set(D(), v); }

using Channels = VoiceLanes::Channels;
HWY_INLINE V ld(const Channels& r, std::size_t p) { return hn::Load(D(), r.v + p); }
HWY_INLINE void st(Channels& r, std::size_t p, V v) { hn::Store(v, D(), r.v + p); }

// Each vector of lanes o... of a group has its two vectors in the channel rows: on vectors of
// sixteen, both channels of lanes 0-7 and of lanes 8-15; on narrower ones, its left and its right.
constexpr bool bothChannels = hn::MaxLanes(D()) == 2 * Channels::run;

HWY_INLINE std::size_t channelVector(std::size_t o, std::size_t k) {
    return bothChannels ? k * 2 * Channels::run : Channels::at(k, o);
}

// The two channel vectors of the left and right values of lanes o..., and back.
HWY_INLINE void toChannels(V left, V right, V (&out)[2]) {
#if HWY_MAX_BYTES >= 64
    if constexpr (bothChannels) {
        out[0] = hn::ConcatLowerLower(D(), right, left);
        out[1] = hn::ConcatUpperUpper(D(), right, left);
        return;
    }
#endif
    out[0] = left;
    out[1] = right;
}

HWY_INLINE void fromChannels(const V (&in)[2], V& left, V& right) {
#if HWY_MAX_BYTES >= 64
    if constexpr (bothChannels) {
        left = hn::ConcatLowerLower(D(), in[1], in[0]);
        right = hn::ConcatUpperUpper(D(), in[1], in[0]);
        return;
    }
#endif
    left = in[0];
    right = in[1];
}

// Sets both channels of lanes o... of a channel row to v where `where` holds.
HWY_INLINE void keepChannels(Channels& row, std::size_t o, V v, M where) {
    V values[2], masks[2];
    toChannels(v, v, values);
    const V m = hn::VecFromMask(D(), where);
    toChannels(m, m, masks);
    for (std::size_t k = 0; k < 2; ++k) {
        const std::size_t p = channelVector(o, k);
        st(row, p, hn::IfThenElse(hn::MaskFromVec(masks[k]), values[k], ld(row, p)));
    }
}

HWY_INLINE V blep(V x, V dt) { return blepLanes(D(), x, dt); }
HWY_INLINE V wrapUnit(V y) { return wrapUnitLanes(D(), y); }

struct Shapes {
    V saw, pulse, triangle, sine, noise;
};

// What the voices may play beyond saw, pulse and triangle on settled analog oscillators. The
// kernel is compiled for a few sets of these, and RunGroups picks the first that covers the sample,
// so the plainer paths carry none of the other paths' branches, calls and register spills.
struct Features {
    bool changing;  // waveforms may change or crossfade (some group has not settled)
    bool sine, noise, table, ring, sync, fm, transient;
};
constexpr Features plainPath{};
constexpr Features sinePath{false, true, false, false, false, false, false, false};
constexpr Features settledPath{false, true, true, true, true, true, true, true};
constexpr Features everyPath{true, true, true, true, true, true, true, true};

constexpr bool covers(const Features& a, const Features& b) {
    return (a.changing || !b.changing) && (a.sine || !b.sine) && (a.noise || !b.noise) && (a.table || !b.table) &&
           (a.ring || !b.ring) && (a.sync || !b.sync) && (a.fm || !b.fm) && (a.transient || !b.transient);
}

// Oscillator::waveValue of a waveform the kernel plays (0 saw, 1 pulse, 2 triangle, 3 sine, 4 noise).
HWY_INLINE V shape(int32_t wave, const Shapes& s) {
    return wave == 0 ? s.saw : (wave == 1 ? s.pulse : (wave == 2 ? s.triangle : (wave == 3 ? s.sine : s.noise)));
}

HWY_INLINE V shapeLanes(V wave, const Shapes& s) {
    V out = hn::IfThenElse(wave == set(3.0f), s.sine, s.noise);
    out = hn::IfThenElse(wave == set(2.0f), s.triangle, out);
    out = hn::IfThenElse(wave == set(1.0f), s.pulse, out);
    return hn::IfThenElse(wave == hn::Zero(D()), s.saw, out);
}

// std::sin of every lane, bit for bit.
HWY_INLINE V sine(V x) {
    alignas(64) float values[VoiceLanes::width];
    hn::Store(x, D(), values);
    sinInPlace(values, hn::Lanes(D()));
    return hn::Load(D(), values);
}

// NoiseGenerator::next of the generators in the lanes of `where`; the others keep their state.
HWY_INLINE V noiseNext(VoiceLanes::Bits& state, std::size_t o, M where) {
    const hn::RebindToUnsigned<D> du;
    const auto before = hn::Load(du, state.v + o);
    auto x = hn::Xor(before, hn::ShiftLeft<13>(before));
    x = hn::Xor(x, hn::ShiftRight<17>(x));
    x = hn::Xor(x, hn::ShiftLeft<5>(x));
    const auto low = hn::BitCast(hn::RebindToSigned<D>(), hn::And(x, hn::Set(du, 0xFFFFFFu)));
    hn::Store(hn::IfThenElse(hn::RebindMask(du, where), x, before), du, state.v + o);
    return hn::ConvertTo(D(), low) * set(0x1p-23f) - set(1.0f);
}

// Oscillator::next in the lanes of `active`; the other lanes keep their state. morph is already
// held to 0...1, as Oscillator::next holds it, and the same in every lane.
// frequency is read only when `retune` is set; otherwise the lanes' increments are those of the
// last sample, from the same frequencies. `settled`: every active lane already plays the frame's
// waveforms and none is crossfading, so the waveform rows need not be read; otherwise `settling`
// is set where a crossfade goes on into the next sample.
template <Features F>
HWY_INLINE V oscillatorNext(VoiceLanes::Oscillators& os, std::size_t o, M active, int32_t wave, int32_t waveB,
                            bool retune, V frequency, float morph, V widthIn, const VoiceLanes::Frame& f, bool settled,
                            bool& settling) {
    const V waveNow = set(static_cast<float>(wave)), waveBNow = set(static_cast<float>(waveB));
    M changed = hn::FirstN(D(), 0);
    bool anyStart = false;
    V fromWave = waveNow, fromWaveB = waveBNow, fade = hn::Zero(D());
    if (!settled) {
        const V wave0 = ld(os.wave, o), waveB0 = ld(os.waveB, o);
        changed = hn::Or(hn::Not(wave0 == waveNow), hn::Not(waveB0 == waveBNow));
        // A fresh or restarted oscillator (-1) starts straight on the new pair.
        const M startFade = hn::And(changed, wave0 >= hn::Zero(D()));
        anyStart = !hn::AllFalse(D(), hn::And(startFade, active));
        fromWave = hn::IfThenElse(startFade, wave0, ld(os.fromWave, o));
        fromWaveB = hn::IfThenElse(startFade, waveB0, ld(os.fromWaveB, o));
        fade = hn::IfThenElse(startFade, set(1.0f), ld(os.fade, o));
    }

    const V dt = retune ? L::minOr(L::maxOr(frequency / set(f.sampleRate), set(1e-6f)), set(0.45f)) : ld(os.dt, o);
    const V m = set(morph);
    const bool morphing = morph > 0.0f;
    const V w = L::minOr(L::maxOr(widthIn, set(0.05f)), set(0.95f));
    const V t = ld(os.phase, o);

    const V edge = blep(t, dt);
    const V square =
        (hn::IfThenElse(t < set(0.5f), set(1.0f), set(-1.0f)) + edge) - blep(wrapUnit(t - set(0.5f)), dt);
    const V triangle = (ld(os.triangle, o) + set(4.0f) * dt * square) * (set(1.0f) - dt);

    const M fading = fade > hn::Zero(D());
    const bool anyFading = !settled && !hn::AllFalse(D(), hn::And(fading, active));
    Shapes s{(set(2.0f) * t - set(1.0f)) - edge, set(0.0f), triangle, set(0.0f), set(0.0f)};
    if (wave == 1 || (morphing && waveB == 1) || anyFading) {
        s.pulse = (hn::IfThenElse(t < w, set(1.0f), set(-1.0f)) + edge) - blep(wrapUnit(t - w), dt);
    }
    if (F.sine && (wave == 3 || (morphing && waveB == 3) || anyFading)) {
        s.sine = sine(set(twoPiSixDigits) * t);
    }
    // NoiseGenerator::next, called where the scalar code calls it: where either waveform is noise
    // (heard or not), or the pair fading out holds it.
    const bool noiseNow = F.noise && (wave == 4 || waveB == 4);
    M noisy = noiseNow ? active : hn::FirstN(D(), 0);
    if (anyFading) {
        noisy = hn::Or(noisy, hn::And(hn::And(active, fading), hn::Or(fromWave == set(4.0f), fromWaveB == set(4.0f))));
    }
    if (F.noise && (noiseNow || anyFading) && !hn::AllFalse(D(), noisy)) s.noise = noiseNext(os.noise, o, noisy);

    V out = shape(wave, s);
    if (morphing) out = out + (shape(waveB, s) - out) * m;
    if (anyFading) {
        V old = shapeLanes(fromWave, s);
        if (morphing) old = old + (shapeLanes(fromWaveB, s) - old) * m;
        out = hn::IfThenElse(fading, out + (old - out) * fade, out);
        fade = hn::IfThenElse(fading, fade - set(f.fadeStep), fade);
    }

    const V r = ld(os.residual, o);
    V phase = t + dt;
    const M wrapped = phase >= set(1.0f);
    phase = hn::IfThenElse(wrapped, phase - set(1.0f), phase);

    const bool all = hn::AllTrue(D(), active);
    const auto keep = [&](Row& row, V now) { st(row, o, all ? now : hn::IfThenElse(active, now, ld(row, o))); };
    // The waveforms and the fade are written only where they can have changed.
    if (anyStart) {
        keep(os.fromWave, fromWave);
        keep(os.fromWaveB, fromWaveB);
    }
    if (!settled && !hn::AllFalse(D(), hn::And(changed, active))) {
        keep(os.wave, waveNow);
        keep(os.waveB, waveBNow);
    }
    if (anyStart || anyFading) {
        keep(os.fade, fade);
        settling = settling || !hn::AllFalse(D(), hn::And(fade > hn::Zero(D()), active));
    }
    if (retune) keep(os.dt, dt);
    keep(os.morph, m);
    keep(os.triangle, triangle);
    keep(os.residual, hn::Zero(D()));
    keep(os.phase, phase);
    keep(os.wrapped, hn::IfThenElseZero(wrapped, set(1.0f)));
    return out + r;
}

// WavetableOscillator::next in the lanes of `active` of a slot (0 or 1); the other lanes keep their state.
HWY_INLINE V tableNext(VoiceLanes::Wavetables& ws, std::size_t o, M active, std::size_t slot, V frequency, V position,
                       V morph, V warpAmount, const VoiceLanes::Frame& f) {
    V phase = ld(ws.phase, o);
    M wrapped;
    const V out = wavetableLanes(D(), *f.bank, f.tableA[slot], f.tableB[slot], f.warp[slot], frequency, f.sampleRate,
                                 position, morph, warpAmount, phase, wrapped);
    st(ws.phase, o, hn::IfThenElse(active, phase, ld(ws.phase, o)));
    st(ws.wrapped, o, hn::IfThenElse(active, hn::IfThenElseZero(wrapped, set(1.0f)), ld(ws.wrapped, o)));
    return out;
}

// Oversampler::upsample of the lanes' values x; the caller moves the write position on.
HWY_INLINE void upsample(std::array<Channels, 2 * VoiceLanes::upSize>& ring, int32_t p, std::size_t o, V x, V& u0,
                         V& u1) {
    st(ring[static_cast<std::size_t>(p)], o, x);
    st(ring[static_cast<std::size_t>(p + VoiceLanes::upSize)], o, x);
    const auto xs = [&](int j) { return ld(ring[static_cast<std::size_t>(p + VoiceLanes::upSize - j)], o); };
    const auto& h = Oversampler::halfBand;
    u0 = xs(7);
    u1 = set(2.0f) * (set(h[0]) * (xs(7) + xs(6)) + set(h[1]) * (xs(8) + xs(5)) + set(h[2]) * (xs(9) + xs(4)) +
                      set(h[3]) * (xs(10) + xs(3)) + set(h[4]) * (xs(11) + xs(2)) + set(h[5]) * (xs(12) + xs(1)) +
                      set(h[6]) * (xs(13) + xs(0)));
}

HWY_INLINE V downsample(std::array<Channels, 2 * VoiceLanes::downSize>& ring, int32_t p, std::size_t o, V y0, V y1) {
    constexpr int32_t n = VoiceLanes::downSize;
    st(ring[static_cast<std::size_t>(p)], o, y0);
    st(ring[static_cast<std::size_t>(p + 1)], o, y1);
    st(ring[static_cast<std::size_t>(p + n)], o, y0);
    st(ring[static_cast<std::size_t>(p + 1 + n)], o, y1);
    const auto zs = [&](int j) { return ld(ring[static_cast<std::size_t>(p + 1 + n - j)], o); };
    const auto& h = Oversampler::halfBand;
    return set(0.5f) * zs(13) + set(h[0]) * (zs(12) + zs(14)) + set(h[1]) * (zs(10) + zs(16)) +
           set(h[2]) * (zs(8) + zs(18)) + set(h[3]) * (zs(6) + zs(20)) + set(h[4]) * (zs(4) + zs(22)) +
           set(h[5]) * (zs(2) + zs(24)) + set(h[6]) * (zs(0) + zs(26));
}

// One vector of the channel rows of a group at offset o: its filters and the driven, oversampled
// pair.
struct Chain {
    // Borrowed pointers, good for one call of RunGroups. Chains are made in pairs, left and then
    // right at the same group and offset, and the output loop there relies on this order.
    VoiceLanes::Group* group;
    VoiceLanes::Filter* filter;
    std::size_t o;
    // The lanes that hold a voice. The others are computed along with them, but their filter state
    // is not written back and their output is 0.
    M on;
    V x0, x1;  // into tanh; the filter's outputs on return
};

// Up to every channel of every group: independent dependency chains, stepped side by side so
// that each one's latency hides behind the others.
constexpr int maxChains = VoiceLanes::groupCount * static_cast<int>(VoiceLanes::width / hn::MaxLanes(D())) * 2;

// Calls run(j, n) over chains j...j+n-1 in runs of at most four (n a compile-time count), as few
// and as even as possible: a run takes about as long as its slowest chain.
template <class Run>
HWY_INLINE void steps(int count, const Run& run) {
    // Turns a run length known only at run time into a compile-time constant, because the filter
    // steps take the number of chains as a template argument.
    const auto one = [&](int j, int n) {
        switch (n) {
        case 4: run(j, std::integral_constant<int, 4>{}); break;
        case 3: run(j, std::integral_constant<int, 3>{}); break;
        case 2: run(j, std::integral_constant<int, 2>{}); break;
        default: run(j, std::integral_constant<int, 1>{}); break;
        }
    };
    int j = 0;
    // Runs of four are taken off while more than 8 chains remain, and the rest is split in halves.
    // Twelve chains become 4 + 4 + 4, nine become 4 + 3 + 2, six become 3 + 3. Taking fours to the
    // end would leave nine as 4 + 4 + 1, with a last run that takes nearly as long as a full one.
    for (; count - j > 8; j += 4) one(j, 4);
    const int rest = count - j;
    if (rest > 4) {
        one(j, (rest + 1) / 2);
        one(j + (rest + 1) / 2, rest / 2);
    } else if (rest > 0) {
        one(j, rest);
    }
}

// tanh and two steps of each chain's filter, for the lanes in `on`.
HWY_INLINE void filterChains(Chain* chains, int count, const VoiceLanes::Frame& f) {
    const D d;
    const V makeup = set(f.makeup);
    M ladder[maxChains], stateVariable[maxChains], cleared[maxChains];
    V in0[maxChains], in1[maxChains];
    bool anyLadder = false;
    bool anyStateVariable = false;
    for (int j = 0; j < count; ++j) {
        const Chain& c = chains[j];
        in0[j] = tanhLanes(d, c.x0) * makeup;
        in1[j] = tanhLanes(d, c.x1) * makeup;
        const V model = ld(c.filter->model, c.o);
        ladder[j] = hn::And(c.on, model < set(static_cast<float>(AnalogFilter::lowPass)));
        stateVariable[j] = hn::AndNot(ladder[j], c.on);
        cleared[j] = hn::FirstN(d, 0);
        anyLadder = anyLadder || !hn::AllFalse(d, ladder[j]);
        anyStateVariable = anyStateVariable || !hn::AllFalse(d, stateVariable[j]);
        chains[j].x0 = hn::Zero(d);
        chains[j].x1 = hn::Zero(d);
    }
    if (anyLadder) {
        LadderState<L> s[maxChains];
        LadderSettings<L> c[maxChains];
        for (int j = 0; j < count; ++j) {
            const VoiceLanes::Filter& fl = *chains[j].filter;
            const std::size_t o = chains[j].o;
            s[j] = {ld(fl.z1, o), ld(fl.z2, o), ld(fl.z3, o), ld(fl.z4, o),
                    ld(fl.s1, o), ld(fl.s2, o), ld(fl.s3, o), ld(fl.s4, o)};
            const V feedback = ld(fl.feedback, o);
            c[j] = {ld(fl.alpha, o), feedback, set(1.0f) + set(0.15f) * feedback,
                    ld(fl.model, o) == set(static_cast<float>(AnalogFilter::ladder12))};
        }
        V a[maxChains], b[maxChains];
        // (A lone chain all on ladders runs in runSamples' lone run instead.)
        steps(count, [&](int j, auto n) {
            ladderSteps<L, decltype(n)::value>(s + j, c + j, in0 + j, a + j, cleared + j);
            ladderSteps<L, decltype(n)::value>(s + j, c + j, in1 + j, b + j, cleared + j);
        });
        for (int j = 0; j < count; ++j) {
            Chain& ch = chains[j];
            const M on = ladder[j];
            ch.x0 = hn::IfThenElse(on, a[j], ch.x0);
            ch.x1 = hn::IfThenElse(on, b[j], ch.x1);
            VoiceLanes::Filter& fl = *ch.filter;
            // Lanes without a voice may take anything: loading a voice sets its filters.
            const M write = hn::Or(on, hn::Not(ch.on));
            const bool all = hn::AllTrue(d, write);
            const auto keep = [&](Channels& row, V now) {
                st(row, ch.o, all ? now : hn::IfThenElse(write, now, ld(row, ch.o)));
            };
            keep(fl.z1, s[j].z1);
            keep(fl.z2, s[j].z2);
            keep(fl.z3, s[j].z3);
            keep(fl.z4, s[j].z4);
            keep(fl.s1, s[j].s1);
            keep(fl.s2, s[j].s2);
            keep(fl.s3, s[j].s3);
            keep(fl.s4, s[j].s4);
            cleared[j] = hn::And(cleared[j], on);
        }
    }
    if (anyStateVariable) {
        StateVariableState<L> s[maxChains];
        StateVariableSettings<L> c[maxChains];
        M gone[maxChains];
        for (int j = 0; j < count; ++j) {
            const VoiceLanes::Filter& fl = *chains[j].filter;
            const std::size_t o = chains[j].o;
            s[j] = {ld(fl.ic1, o), ld(fl.ic2, o)};
            const V g = ld(fl.g, o);
            const V k = ld(fl.k, o);
            const V model = ld(fl.model, o);
            c[j] = {g,
                    k,
                    set(0.12f) * ld(fl.feedback, o),
                    set(1.0f) + g * (g + k),
                    model >= set(static_cast<float>(AnalogFilter::biteLow)),
                    hn::Or(model == set(static_cast<float>(AnalogFilter::lowPass)),
                           model == set(static_cast<float>(AnalogFilter::biteLow))),
                    hn::Or(model == set(static_cast<float>(AnalogFilter::highPass)),
                           model >= set(static_cast<float>(AnalogFilter::biteHigh))),
                    model == set(static_cast<float>(AnalogFilter::bandPass))};
            gone[j] = hn::FirstN(d, 0);
        }
        V a[maxChains], b[maxChains];
        steps(count, [&](int j, auto n) {
            stateVariableSteps<L, decltype(n)::value>(s + j, c + j, in0 + j, a + j, gone + j);
            stateVariableSteps<L, decltype(n)::value>(s + j, c + j, in1 + j, b + j, gone + j);
        });
        for (int j = 0; j < count; ++j) {
            Chain& ch = chains[j];
            const M on = stateVariable[j];
            ch.x0 = hn::IfThenElse(on, a[j], ch.x0);
            ch.x1 = hn::IfThenElse(on, b[j], ch.x1);
            VoiceLanes::Filter& fl = *ch.filter;
            st(fl.ic1, ch.o, hn::IfThenElse(on, s[j].ic1, ld(fl.ic1, ch.o)));
            st(fl.ic2, ch.o, hn::IfThenElse(on, s[j].ic2, ld(fl.ic2, ch.o)));
            cleared[j] = hn::Or(cleared[j], hn::And(gone[j], on));
        }
    }
    for (int j = 0; j < count; ++j) {
        if (hn::AllFalse(d, cleared[j])) continue;
        // A cleared filter loses the other family's state too.
        VoiceLanes::Filter& fl = *chains[j].filter;
        const std::size_t o = chains[j].o;
        const M ladderGone = hn::And(cleared[j], ladder[j]);
        const M stateVariableGone = hn::And(cleared[j], stateVariable[j]);
        for (Channels* row : {&fl.ic1, &fl.ic2}) st(*row, o, hn::IfThenZeroElse(ladderGone, ld(*row, o)));
        for (Channels* row : {&fl.z1, &fl.z2, &fl.z3, &fl.z4, &fl.s1, &fl.s2, &fl.s3, &fl.s4}) {
            st(*row, o, hn::IfThenZeroElse(stateVariableGone, ld(*row, o)));
        }
    }
}

// std::min(a, b) and std::max(a, b) of every lane, NaNs and signed zeros as they give them.
HWY_INLINE V minLanes(V a, V b) { return hn::IfThenElse(b < a, b, a); }
HWY_INLINE V maxLanes(V a, V b) { return hn::IfThenElse(a < b, b, a); }

// clampOr of every lane: a NaN gives ifNaN.
HWY_INLINE V clampLanes(V v, float lo, float hi, float ifNaN) {
    const V held = hn::IfThenElse(v < set(lo), set(lo), hn::IfThenElse(v > set(hi), set(hi), v));
    return hn::IfThenElse(hn::Not(v == v), set(ifNaN), held);
}

// The jump a waveform makes at a restart from position `from` to 0, and the part of it that the
// next sample's own correction supplies (Oscillator::hardSync's).
struct SyncStep {
    V jump, own;
};

HWY_INLINE SyncStep syncStep(int32_t wave, V from, V width) {
    switch (wave) {
    case rawValue(Waveform::saw): return {set(-1.0f) - (set(2.0f) * from - set(1.0f)), set(-2.0f)};
    case rawValue(Waveform::pulse):
        return {set(1.0f) - hn::IfThenElse(from < width, set(1.0f), set(-1.0f)), set(2.0f)};
    case rawValue(Waveform::sine): return {hn::Zero(D()) - sine(set(twoPiSixDigits) * from), hn::Zero(D())};
    default: return {hn::Zero(D()), hn::Zero(D())};
    }
}

// Oscillator::hardSync in the lanes of `synced`, after this sample's oscillatorNext (so the lanes
// play the frame's waveforms and morph): the phase restarts `fraction` of a sample ago, the rest
// of the correction is owed to the next sample, and this sample's part is returned.
HWY_INLINE V hardSync(VoiceLanes::Oscillators& os, std::size_t o, M synced, V fraction, V widthIn, int32_t wave,
                      int32_t waveB, float morph) {
    const V a = clampLanes(fraction, 0.0f, 1.0f, 0.0f);
    const V w = clampLanes(widthIn, 0.05f, 0.95f, 0.05f);
    const V dt = ld(os.dt, o);
    const V phase = ld(os.phase, o);
    V from = phase - dt * a;
    from = hn::IfThenElse(from < hn::Zero(D()), from + set(1.0f), from);
    const SyncStep sa = syncStep(wave, from, w);
    const SyncStep sb = syncStep(waveB, from, w);
    const V m = set(morph);
    const V jump = sa.jump + (sb.jump - sa.jump) * m;
    const V own = sa.own + (sb.own - sa.own) * m;
    st(os.phase, o, hn::IfThenElse(synced, dt * a, phase));
    const V rest = set(1.0f) - a;
    st(os.residual, o, hn::IfThenElse(synced, set(-0.5f) * (jump - own) * (rest * rest), ld(os.residual, o)));
    return set(0.5f) * jump * (a * a);
}

// The hard sync of renderLayers in layer i's lanes of `active`: where slot 1's source (its
// wavetable from a blend of one half on) wrapped in this sample, slot 2's sources restart.
// x2: slot 2's blended sources, returned with the correction.
HWY_INLINE V syncNext(VoiceLanes::Group& g, std::size_t i, std::size_t o, M active, V base1, V base2, V ratio,
                      V width2, const VoiceLanes::Frame& f, V x2) {
    const bool fromTable = f.blend[0] >= 0.5f;
    const V sr = set(f.sampleRate);
    const V flag = fromTable ? ld(g.wav[0][i].wrapped, o) : ld(g.osc[0][i].wrapped, o);
    const M wrapped = hn::And(active, flag > hn::Zero(D()));
    if (hn::AllFalse(D(), wrapped)) return x2;
    const V increment = fromTable ? base1 * ratio / sr : ld(g.osc[0][i].dt, o);
    const V phase = fromTable ? ld(g.wav[0][i].phase, o) : ld(g.osc[0][i].phase, o);
    const V fraction = phase / maxLanes(increment, set(1e-6f));
    if (f.analog[1]) {
        const V correction = hardSync(g.osc[1][i], o, wrapped, fraction, width2, f.wave[1], f.waveB[1], f.morph[1]);
        x2 = hn::IfThenElse(wrapped, x2 + set(1.0f - f.blend[1]) * correction, x2);
    }
    if (f.table[1]) {
        const V restart = clampLanes(fraction * base2 * ratio / sr, 0.0f, 0.49f, 0.0f);
        st(g.wav[1][i].phase, o, hn::IfThenElse(wrapped, restart, ld(g.wav[1][i].phase, o)));
    }
    return x2;
}

// The phase-modulation voice of Voice::renderSources at the slot-1 base frequency, mixed into the
// layers' sums of the resident lanes.
HWY_INLINE void fmNext(VoiceLanes::Group& g, std::size_t o, M resident, const VoiceLanes::Frame& f, V& left,
                       V& right) {
    const V one = set(1.0f);
    const V sr = set(f.sampleRate);
    const V base1 = ld(g.f1, o);
    const V ratio = set(f.fmRatio);
    // Voice::fmIndexLimit: NaN gives 0.
    const V room = (set(0.42f * f.sampleRate) / maxLanes(base1, one) - one) / ratio - one;
    const V limit = hn::IfThenElseZero(room > hn::Zero(D()), room);
    const V wanted = (set(0.35f) + set(0.65f) * ld(g.control.rawVelocity, o)) * ld(g.auxValue, o) * set(f.fmIndex);
    const V index = minLanes(limit, wanted);
    const V carrierPhase = ld(g.fmCarrierPhase, o), modPhase = ld(g.fmModPhase, o);
    const V carrier = sine(index * sine(modPhase) + carrierPhase);
    const V twoPi = set(twoPiSixDigits), top = set(0.45f * f.sampleRate);
    V nextCarrier = carrierPhase + twoPi * minLanes(base1, top) / sr;
    nextCarrier = hn::IfThenElse(nextCarrier >= twoPi, nextCarrier - twoPi, nextCarrier);
    V nextMod = modPhase + twoPi * minLanes(ratio * base1, top) / sr;
    nextMod = hn::IfThenElse(nextMod >= twoPi, nextMod - twoPi, nextMod);
    st(g.fmCarrierPhase, o, hn::IfThenElse(resident, nextCarrier, carrierPhase));
    st(g.fmModPhase, o, hn::IfThenElse(resident, nextMod, modPhase));
    const V fm = carrier * set(0.8f) * set(f.fmMix) * set(0.707f);
    const V dry = set(1.0f - f.fmMix);
    left = hn::IfThenElse(resident, left * dry + fm, left);
    right = hn::IfThenElse(resident, right * dry + fm, right);
}

// The attack transient of Voice::renderSources in the resident lanes whose window runs: a noisy
// tone burst added to the sums. The window's age moves on after the sample, for every mix.
HWY_INLINE void transientNext(VoiceLanes::Group& g, std::size_t o, M resident, const VoiceLanes::Frame& f, V& left,
                              V& right) {
    const V age = ld(g.transientAge, o);
    const M sounding = hn::And(resident, age < set(f.transientSamples));
    if (hn::AllFalse(D(), sounding)) return;
    const V env = set(1.0f) - age / set(f.transientLength);
    const V phase = ld(g.transientPhase, o);
    const V tone = sine(phase);
    const V noise = noiseNext(g.transientNoise, o, sounding);
    const V velocity = ld(g.control.rawVelocity, o);
    const V t = (noise * set(0.32f) + tone * set(0.68f)) * (env * env) * (velocity * velocity);
    const V add = set(f.transientMix) * t * set(0.72f) * set(0.707f);
    left = hn::IfThenElse(sounding, left + add, left);
    right = hn::IfThenElse(sounding, right + add, right);
    const V twoPi = set(twoPiSixDigits);
    V next = phase + minLanes(ld(g.f1, o) * set(6.87f), set(0.42f * f.sampleRate)) * twoPi / set(f.sampleRate);
    next = hn::IfThenElse(next >= twoPi, next - twoPi, next);
    st(g.transientPhase, o, hn::IfThenElse(sounding, next, phase));
}

// The oscillators and layers of the lanes at offset o: the group's left and right sums.
template <Features F, class Hook>
HWY_INLINE void renderSources(VoiceLanes::Group& g, std::size_t o, M resident, int span, const VoiceLanes::Frame& f,
                              V& left, V& right, bool& settling, Hook& hook) {
    const bool settled = !F.changing || g.wavesSettled;
    const D d;
    const V widthMod = ld(g.widthMod, o);
    const V width1 = set(f.width[0]) + widthMod;
    const V width2 = set(f.width[1]) + widthMod;
    const V width3 = set(f.width[2]) + widthMod;
    const V base1 = ld(g.f1, o), base2 = ld(g.f2, o), base3 = ld(g.f3, o);
    const bool retune = g.tuningChanged;
    // The wavetable settings of slots 1 and 2 with the voices' modulation, as the voice adds them.
    const VoiceLanes::Control& control = g.control;
    const Row* positionMods[2] = {&control.positionMod1, &control.positionMod2};
    const Row* morphMods[2] = {&control.morphMod1, &control.morphMod2};
    const Row* warpMods[2] = {&control.warpMod1, &control.warpMod2};
    V position[2] = {hn::Zero(d), hn::Zero(d)}, morph[2] = {hn::Zero(d), hn::Zero(d)};
    V warpAmount[2] = {hn::Zero(d), hn::Zero(d)};
    for (std::size_t c = 0; c < 2; ++c) {
        if (!F.table || !f.table[c]) continue;
        position[c] = set(f.position[c]) + ld(*positionMods[c], o);
        morph[c] = set(f.tableMorph[c]) + ld(*morphMods[c], o);
        warpAmount[c] = set(f.warpAmount[c]) + ld(*warpMods[c], o);
    }
    left = hn::Zero(d);
    right = hn::Zero(d);
    V top = hn::Zero(d);
    const bool ringing = F.ring && f.ringMix > 0.0f;
    const V ringMix = set(f.ringMix), dry = set(1.0f - f.ringMix);
    for (int k = 0; k < span; ++k) {
        const auto i = static_cast<std::size_t>(k);
        const float target = k < f.unison ? f.layerTarget : 0.0f;
        const V before = ld(g.layerGain[i], o);
        const V level = before + (set(target) - before) * set(f.layerRate);
        st(g.layerGain[i], o, hn::IfThenElse(resident, level, before));
        top = hn::IfThenElse(hn::Not(level == hn::Zero(d)), set(static_cast<float>(k + 1)), top);
        // A silent layer that is fading out is skipped.
        const M active = target == 0.0f ? hn::AndNot(level < set(1e-4f), resident) : resident;
        if (hn::AllFalse(d, active)) continue;
        const V ratio = ld(g.ratio[i], o);
        // A slot's analog and wavetable sources, blended as renderLayers blends them.
        const auto mix = [&](V a, std::size_t c, V frequency) {
            if (!F.table || !f.table[c]) return hn::Zero(d) + a;
            const V w = tableNext(g.wav[c][i], o, active, c, frequency, position[c], morph[c], warpAmount[c], f);
            return w * set(f.blend[c]) + a * set(1.0f - f.blend[c]);
        };
        V a1 = hn::Zero(d);
        if (!F.table || f.analog[0]) {
            a1 = oscillatorNext<F>(g.osc[0][i], o, active, f.wave[0], f.waveB[0], retune, base1 * ratio, f.morph[0],
                                width1, f, settled, settling);
        }
        hook.template at<3>();
        const V s1 = mix(a1, 0, base1 * ratio) * set(f.level[0]);
        V a2 = hn::Zero(d);
        if (!F.table || f.analog[1]) {
            a2 = oscillatorNext<F>(g.osc[1][i], o, active, f.wave[1], f.waveB[1], retune, base2 * ratio, f.morph[1],
                                width2, f, settled, settling);
        }
        hook.template at<4>();
        V x2 = mix(a2, 1, base2 * ratio);
        if (F.sync && f.sync) x2 = syncNext(g, i, o, active, base1, base2, ratio, width2, f, x2);
        const V s2 = x2 * set(f.level[1]);
        const V s3 = oscillatorNext<F>(g.osc[2][i], o, active, f.wave[2], f.waveB[2], retune, base3 * ratio, f.morph[2],
                                    width3, f, settled, settling) *
                     set(f.level[2]);
        hook.template at<5>();
        V lk, rk;
        if (ringing) {
            const V ring = s1 * s2 * set(1.5f);
            lk = ld(g.ring[0][i], o) * ring * ringMix + (ld(g.pan[0][i], o) * s1 + ld(g.pan[2][i], o) * s2) * dry +
                 ld(g.pan[4][i], o) * s3;
            rk = ld(g.ring[1][i], o) * ring * ringMix + (ld(g.pan[1][i], o) * s1 + ld(g.pan[3][i], o) * s2) * dry +
                 ld(g.pan[5][i], o) * s3;
        } else {
            lk = ld(g.pan[0][i], o) * s1 + ld(g.pan[2][i], o) * s2 + ld(g.pan[4][i], o) * s3;
            rk = ld(g.pan[1][i], o) * s1 + ld(g.pan[3][i], o) * s2 + ld(g.pan[5][i], o) * s3;
        }
        left = hn::IfThenElse(active, left + lk * level, left);
        right = hn::IfThenElse(active, right + rk * level, right);
        hook.template at<6>();
    }
    if (F.fm && f.fmMix > 0.0f) fmNext(g, o, resident, f, left, right);
    if (F.transient && f.transientMix > 0.0f) transientNext(g, o, resident, f, left, right);
    st(g.span, o, hn::IfThenElse(resident, top, ld(g.span, o)));
}

}  // namespace

// Envelope::step in the lanes of `live`.
HWY_INLINE void envelopeStep(Row& stageRow, Row& valueRow, const Row& deltaRow, std::size_t o, M live, float attackStep,
                             float decayStep, float sustain) {
    // Works out the result of every stage for all lanes and then picks by the stage each lane is
    // in. All picks use the stage from before the step, so an envelope moves on by at most one
    // stage per sample.
    const D d;
    const V stage = ld(stageRow, o);
    const V value = ld(valueRow, o);
    const auto is = [&](Envelope::Stage st) { return stage == set(static_cast<float>(st)); };
    const V attacked = value + set(attackStep);
    const M attackDone = attacked >= set(1.0f);
    // The decay falls in a straight line. It counts as done from just above the sustain level, so
    // a rounding remainder cannot cost one more tiny step, and the value is then set to exactly
    // the sustain level.
    const V decayed = value - set(decayStep);
    const M decayDone = decayed <= set(sustain + 1e-6f);
    // The release step belongs to the voice, unlike attack and decay: it comes with the voice's
    // envelope. A value that reaches 0.000001 becomes 0 and the stage idle.
    const V released = value - ld(deltaRow, o);
    const M releaseDone = released <= set(1e-6f);
    const M attack = is(Envelope::Stage::attack), decay = is(Envelope::Stage::decay);
    const M sustaining = is(Envelope::Stage::sustain), release = is(Envelope::Stage::release);
    // Idle lanes match none of the picks below and so end up at 0.
    V next = hn::Zero(d);  // idle
    next = hn::IfThenElse(attack, hn::IfThenElse(attackDone, set(1.0f), attacked), next);
    next = hn::IfThenElse(decay, hn::IfThenElse(decayDone, set(sustain), decayed), next);
    next = hn::IfThenElse(sustaining, set(sustain), next);
    next = hn::IfThenElse(release, hn::IfThenElseZero(hn::Not(releaseDone), released), next);
    V nextStage = stage;
    nextStage = hn::IfThenElse(hn::And(attack, attackDone), set(static_cast<float>(Envelope::Stage::decay)), nextStage);
    nextStage = hn::IfThenElse(hn::And(decay, decayDone), set(static_cast<float>(Envelope::Stage::sustain)), nextStage);
    nextStage =
        hn::IfThenElse(hn::And(release, releaseDone), set(static_cast<float>(Envelope::Stage::idle)), nextStage);
    // The value is that of this sample, while the new stage first acts in the next one: the sample
    // that completes the attack gives 1 and the decay begins after it.
    st(valueRow, o, hn::IfThenElse(live, next, value));
    st(stageRow, o, hn::IfThenElse(live, nextStage, stage));
}

// Envelope::release in the lanes of `released`: an envelope attacking, decaying or sustaining falls
// from its level over span samples.
HWY_INLINE void envelopeRelease(Row& stageRow, const Row& valueRow, Row& deltaRow, std::size_t o, M released,
                                float span) {
    const V stage = ld(stageRow, o);
    const V value = ld(valueRow, o);
    const auto is = [&](Envelope::Stage st) { return stage == set(static_cast<float>(st)); };
    const M falls = hn::And(released, hn::Or(hn::Or(is(Envelope::Stage::attack), is(Envelope::Stage::decay)),
                                             is(Envelope::Stage::sustain)));
    const V from = hn::IfThenElse(value < set(1e-5f), set(1e-5f), value);  // std::max(value, 1e-5f)
    st(deltaRow, o, hn::IfThenElse(falls, from / set(span), ld(deltaRow, o)));
    st(stageRow, o, hn::IfThenElse(falls, set(static_cast<float>(Envelope::Stage::release)), stage));
}

// Voice::beginSample's gate in the resident lanes not freshly loaded: counted down, and at 0 the
// voice is released (Voice::release: a voice released before has its envelopes releasing or idle,
// so they are left as they are). Sets attention where it releases a voice.
HWY_INLINE void gateStep(VoiceLanes::Group& g, std::size_t o, const VoiceLanes::Frame& f, bool& attention) {
    const D d;
    const M live = hn::AndNot(ld(g.fresh, o) > hn::Zero(d), ld(g.resident, o) > hn::Zero(d));
    const V gate = ld(g.gate, o);
    const M counting = hn::And(live, gate >= set(1.0f));
    if (hn::AllFalse(d, counting)) return;
    const V remaining = gate - set(1.0f);
    st(g.gate, o, hn::IfThenElse(counting, remaining, gate));
    const M released = hn::And(counting, remaining == hn::Zero(d));
    if (hn::AllFalse(d, released)) return;
    envelopeRelease(g.ampStage, g.ampValue, g.ampDelta, o, released, f.releaseSpan[0]);
    envelopeRelease(g.filterStage, g.filterValue, g.filterDelta, o, released, f.releaseSpan[1]);
    envelopeRelease(g.auxStage, g.auxValue, g.auxDelta, o, released, f.releaseSpan[2]);
    st(g.gateReleased, o, hn::IfThenElse(released, set(1.0f), ld(g.gateReleased, o)));
    g.gated -= static_cast<int>(hn::CountTrue(d, released));
    attention = true;
}

// The start of a sample of every resident lane not freshly loaded (Voice::beginSample): the gate
// counts down and releases the voice at 0, the three envelopes step; a lane whose amplitude
// envelope went idle is marked ended, one whose control block is due is marked due, and the
// control counter moves on.
// attention[i]: whether some lane of group i is ended or due. Returns whether some resident
// lane's control block falls due in the next sample.
// Every resident lane's envelopes one sample on (RunEnvelopes), inlined where a lone filter chain
// steps across it.
HWY_INLINE bool stepEnvelopes(VoiceLanes::Group* groups, const VoiceLanes::Frame& f, bool* attention) {
    const D d;
    const std::size_t n = hn::Lanes(d);
    bool dueNext = false;
    for (int gi = 0; gi < VoiceLanes::groupCount; ++gi) {
        VoiceLanes::Group& g = groups[gi];
        attention[gi] = false;
        if (g.residentCount == 0) continue;
        for (std::size_t o = 0; g.gated > 0 && o < VoiceLanes::width; o += n) gateStep(g, o, f, attention[gi]);
        for (std::size_t o = 0; o < VoiceLanes::width; o += n) {
            const M resident = ld(g.resident, o) > hn::Zero(d);
            const M live = hn::AndNot(ld(g.fresh, o) > hn::Zero(d), resident);
            if (hn::AllFalse(d, live)) {
                st(g.ended, o, hn::Zero(d));
                st(g.due, o, hn::Zero(d));
                dueNext = dueNext || !hn::AllFalse(d, hn::And(resident, ld(g.counter, o) == hn::Zero(d)));
                continue;
            }
            const V sustainStage = set(static_cast<float>(Envelope::Stage::sustain));
            const M held = hn::And(hn::And(ld(g.ampStage, o) == sustainStage, ld(g.filterStage, o) == sustainStage),
                                   ld(g.auxStage, o) == sustainStage);
            if (hn::AllTrue(d, hn::Or(held, hn::Not(live)))) {
                // Every live envelope sustains: each takes its level and stays.
                st(g.ampValue, o, hn::IfThenElse(live, set(f.sustain[0]), ld(g.ampValue, o)));
                st(g.filterValue, o, hn::IfThenElse(live, set(f.sustain[1]), ld(g.filterValue, o)));
                st(g.auxValue, o, hn::IfThenElse(live, set(f.sustain[2]), ld(g.auxValue, o)));
            } else {
                envelopeStep(g.ampStage, g.ampValue, g.ampDelta, o, live, f.attackStep[0], f.decayStep[0],
                             f.sustain[0]);
                envelopeStep(g.filterStage, g.filterValue, g.filterDelta, o, live, f.attackStep[1], f.decayStep[1],
                             f.sustain[1]);
                envelopeStep(g.auxStage, g.auxValue, g.auxDelta, o, live, f.attackStep[2], f.decayStep[2],
                             f.sustain[2]);
            }
            const M ended = hn::And(live, ld(g.ampStage, o) == set(static_cast<float>(Envelope::Stage::idle)));
            const M playing = hn::AndNot(ended, live);
            const V counter = ld(g.counter, o);
            const M due = hn::And(playing, counter == hn::Zero(d));
            V next = counter + set(1.0f);
            next = hn::IfThenZeroElse(next >= set(static_cast<float>(Voice::controlInterval)), next);
            const V counted = hn::IfThenElse(playing, next, counter);
            st(g.counter, o, counted);
            st(g.ended, o, hn::IfThenElseZero(ended, set(1.0f)));
            st(g.due, o, hn::IfThenElseZero(due, set(1.0f)));
            attention[gi] = attention[gi] || !hn::AllFalse(d, hn::Or(ended, due));
            dueNext = dueNext || !hn::AllFalse(d, hn::AndNot(ended, hn::And(resident, counted == hn::Zero(d))));
        }
    }
    return dueNext;
}

bool RunEnvelopes(VoiceLanes::Group* groups, const VoiceLanes::Frame& f, bool* attention) {
    return stepEnvelopes(groups, f, attention);
}

// clampOr on every lane: a NaN gives ifNaN.
HWY_INLINE V clampOrLanes(V v, float lo, float hi, float ifNaN) {
    return hn::IfThenElse(hn::Not(v == v), set(ifNaN),
                          hn::IfThenElse(v < set(lo), set(lo), hn::IfThenElse(v > set(hi), set(hi), v)));
}

// Not(a == b): a != b as the scalar code has it, true where either is NaN, on every target.
HWY_INLINE M differ(V a, V b) { return hn::Not(a == b); }

// The control blocks due in this sample in a group's lanes, as Voice::runControlBlock works them
// out, for the lanes whose filter model stays as it is. On return g.due holds 1
// where a lane's voice has to run its control block through its own code (nothing of it is done
// here) and 2 where its unison layout changes (everything else is done; the layout's pan offset
// is in the control rows); returns whether it holds either.
bool RunControl(VoiceLanes::Group& g, const VoiceLanes::ControlFrame& c) {
    const D d;
    const std::size_t n = hn::Lanes(d);
    VoiceLanes::Control& k = g.control;
    const auto index = [](ModDestination x) { return static_cast<std::size_t>(x); };
    bool marked = false;
    for (std::size_t o = 0; o < VoiceLanes::width; o += n) {
        const M due = ld(g.due, o) > hn::Zero(d);
        if (hn::AllFalse(d, due)) continue;

        // The modulation matrix (routes into an unknown destination go to the spare last sum).
        const V perVoice[Voice::modSources] = {hn::Zero(d),      hn::Zero(d), hn::Zero(d), ld(g.filterValue, o),
                                               ld(g.auxValue, o), ld(k.rawVelocity, o), hn::Zero(d), hn::Zero(d),
                                               hn::Zero(d),      ld(k.keyPressure, o)};
        constexpr bool voiceSource[Voice::modSources] = {false, false, false, true,  true,
                                                         true,  false, false, false, true};
        V sums[Voice::modDestinations];
        for (V& x : sums) x = hn::Zero(d);
        sums[index(ModDestination::amplitude)] = set(1.0f);
        for (std::size_t r = 0; r < 4; ++r) {
            const auto source = static_cast<std::size_t>(c.source[r]);
            const auto to = static_cast<std::size_t>(c.destination[r]);
            const V scale = set(Voice::modScale[to]);
            if (voiceSource[source]) {
                sums[to] = sums[to] + set(c.amount[r]) * perVoice[source] * scale;
            } else {
                sums[to] = sums[to] + set(c.amount[r] * c.shared[source]) * scale;
            }
        }

        // The filter model as it was: the rest runs here.
        const M kept = ld(k.filterModel, o) == set(static_cast<float>(c.model));
        const M go = hn::And(due, kept);
        const M own = hn::AndNot(kept, due);
        marked = marked || !hn::AllFalse(d, own);
        if (hn::AllFalse(d, go)) {
            st(g.due, o, hn::IfThenElseZero(own, set(1.0f)));
            continue;
        }
        const auto keep = [&](Row& row, V now, M where) { st(row, o, hn::IfThenElse(where, now, ld(row, o))); };

        // Glide: a one-pole approach with time constant g, advanced once per control block.
        const V sequenceGlide = ld(k.sequenceGlide, o);
        const V glide = hn::IfThenElse(sequenceGlide > hn::Zero(d), sequenceGlide, set(c.glide));
        V coefficient = ld(k.glideCoefficient, o);
        const M glideChanged = hn::And(go, differ(glide, ld(k.glideTime, o)));
        if (!hn::AllFalse(d, glideChanged)) {
            alignas(64) float values[VoiceLanes::width];
            hn::Store(set(-16.0f) / (glide * set(c.sampleRate)), d, values);
            expInPlace(values, n);
            const V fresh = hn::IfThenElse(glide >= set(0.001f), set(1.0f) - hn::Load(d, values), set(1.0f));
            coefficient = hn::IfThenElse(glideChanged, fresh, coefficient);
            keep(k.glideTime, glide, glideChanged);
            keep(k.glideCoefficient, coefficient, glideChanged);
        }

        // Pitch: bend, the matrix, and a fixed detune plus LFO 1 vibrato scaled by drift.
        V pitch = ld(k.pitch, o);
        pitch = pitch + (ld(k.note, o) - pitch) * coefficient;
        const V pitchMod = sums[index(ModDestination::pitch)];
        const V semitones = pitch + set(c.twiceBend) + pitchMod +
                            (set(c.twiceLfo1) + set(8.0f) * ld(k.drift, o)) * set(c.driftDepth) / set(100.0f);
        // Cutoff in octaves, held to +-10.
        const V accent = hn::IfThenElseZero(ld(g.accent, o) == set(1.22f), set(1.15f));
        const V octaves = (ld(k.note, o) - set(60.0f)) / set(12.0f) * set(c.keyTrack) +
                          sums[index(ModDestination::cutoff)] + ld(g.filterValue, o) * set(c.envelopeDepth) +
                          ld(k.stepCutoff, o) + accent + set(c.brightness);
        alignas(64) float exp2Values[4 * VoiceLanes::width];
        for (std::size_t slot = 0; slot < 3; ++slot) {
            hn::Store(((semitones + set(c.coarse[slot])) + set(c.fine[slot]) - set(69.0f)) / set(12.0f), d,
                      exp2Values + slot * n);
        }
        hn::Store(clampOrLanes(octaves, -10.0f, 10.0f, -10.0f), d, exp2Values + 3 * n);
        exp2InPlace(exp2Values, 4 * n);
        keep(g.f1, set(440.0f) * hn::Load(d, exp2Values), go);
        keep(g.f2, set(440.0f) * hn::Load(d, exp2Values + n), go);
        keep(g.f3, set(440.0f) * hn::Load(d, exp2Values + 2 * n), go);

        // The filters, configured where their arguments changed.
        const V cutoff = set(c.cutoff) * hn::Load(d, exp2Values + 3 * n);
        const V resonance =
            clampOrLanes(set(c.resonance) + sums[index(ModDestination::resonance)] + set(c.edge), 0.0f, 0.98f, 0.0f);
        const V model = set(static_cast<float>(c.model));
        const M configure =
            hn::And(go, hn::Or(hn::Or(differ(model, ld(k.configuredModel, o)), differ(cutoff, ld(k.configuredCutoff, o))),
                               differ(resonance, ld(k.configuredResonance, o))));
        if (!hn::AllFalse(d, configure)) {
            V held = clampOrLanes(cutoff, 20.0f, 20000.0f, 20.0f);
            held = hn::IfThenElse(held > set(c.upper), set(c.upper), held);
            alignas(64) float expValues[VoiceLanes::width], tanValues[VoiceLanes::width];
            hn::Store(set(-twoPiSixDigits) * held / set(c.oversampledRate), d, expValues);
            hn::Store(held * set(3.1415925f) / set(c.oversampledRate), d, tanValues);
            expInPlace(expValues, n);
            tanInPlace(tanValues, n);
            const V alpha = set(1.0f) - hn::Load(d, expValues);
            const V gain = hn::Load(d, tanValues);
            const V damping = set(2.0f) - set(1.94f) * clampOrLanes(resonance, 0.0f, 1.0f, 0.0f);
            const V feedback = resonance * set(c.feedbackScale);
            VoiceLanes::Filter& fl = g.filter;
            keepChannels(fl.alpha, o, alpha, configure);
            keepChannels(fl.g, o, gain, configure);
            keepChannels(fl.k, o, damping, configure);
            keepChannels(fl.feedback, o, feedback, configure);
            keep(k.configuredModel, model, configure);
            keep(k.configuredCutoff, cutoff, configure);
            keep(k.configuredResonance, resonance, configure);
        }

        const V amp = sums[index(ModDestination::amplitude)];
        const V panOffset = sums[index(ModDestination::pan)];
        keep(k.pitch, pitch, go);
        keep(k.pitchMod, pitchMod, go);
        keep(g.widthMod, sums[index(ModDestination::pulseWidth)], go);
        keep(k.rawAmpMod, amp, go);
        keep(g.ampMod, clampOrLanes(amp, 0.0f, 2.0f, 0.0f), go);
        keep(k.positionMod1, sums[index(ModDestination::osc1Position)], go);
        keep(k.positionMod2, sums[index(ModDestination::osc2Position)], go);
        keep(k.morphMod1, sums[index(ModDestination::osc1Morph)], go);
        keep(k.morphMod2, sums[index(ModDestination::osc2Morph)], go);
        keep(k.warpMod1, sums[index(ModDestination::osc1Warp)], go);
        keep(k.warpMod2, sums[index(ModDestination::osc2Warp)], go);
        keep(k.panOffset, panOffset, go);
        g.tuningChanged = true;

        // The unison layout: worked out again by the voice where its key changed.
        const Row* keyPans[3] = {&k.unisonPan1, &k.unisonPan2, &k.unisonPan3};
        M current = hn::And(hn::And(ld(k.unisonCount, o) == set(static_cast<float>(c.unisonCount)),
                                    ld(k.unisonDetune, o) == set(c.unisonDetune)),
                            ld(k.unisonWidth, o) == set(c.unisonWidth));
        for (std::size_t slot = 0; slot < 3; ++slot) {
            const V pan = clampOrLanes(set(c.panBase[slot]) + panOffset, -1.0f, 1.0f, -1.0f);
            current = hn::And(current, pan == ld(*keyPans[slot], o));
        }
        const M stale = hn::AndNot(current, go);
        marked = marked || !hn::AllFalse(d, stale);
        st(g.due, o, hn::IfThenElse(own, set(1.0f), hn::IfThenElseZero(stale, set(2.0f))));
    }
    return marked;
}

// A sample's lane vectors with a voice, their chains and the channel vectors' chains (-1: no
// voice in it), between the sources and the outputs.
struct Played {
    VoiceLanes::Group* group;
    std::size_t o;
    int chain[2];
    int groupIndex;
};

constexpr int maxAhead = VoiceLanes::aheadLimit;  // samples in one go at most

struct Sample {
    Chain chains[maxChains];
    int count = 0;
    Played played[maxChains / 2];
    int playedCount = 0;
    int spans[VoiceLanes::groupCount] = {};
    // The amplitude envelopes as the sample's sources saw them, for its output gain.
    VoiceLanes::Row amp[VoiceLanes::groupCount];
};

// The two oversampled steps of a lone ladder chain, five stages each, run a stage at a time
// between the parts of the next sample's envelopes and sources: on its own the chain's latency is
// the sample's, and their work fills it. The k-th boundary between those parts, at<k>(), runs
// stage k when the stages before it have run; finish() runs the stages left.
struct LoneLadder {
    static constexpr int stages = 10;
    LadderState<L> s;
    // The settings, inputs and outputs stay in memory, which leaves the sources their registers.
    const LadderSettings<L>* c = nullptr;
    const V* x = nullptr;
    V* y = nullptr;
    V u;
    V peak;  // the largest magnitude into a saturation (see ladderSteps)
    int stage = 0;

    template <int k>
    HWY_INLINE void stageAt() noexcept {
        if (stage == k) {
            ladderStage<k % 5, L, 1, true>(&s, c, &x[k / 5], &u, &y[k / 5], nullptr, &peak);
            ++stage;
        }
    }
    template <int site>
    HWY_INLINE void at() noexcept {
        if constexpr (site < stages) stageAt<site>();
    }
    template <int... k>
    HWY_INLINE void finishFrom(std::integer_sequence<int, k...>) noexcept {
        (stageAt<k>(), ...);
    }
    HWY_INLINE void finish() noexcept { finishFrom(std::make_integer_sequence<int, stages>{}); }
    // The next stage, if any is left.
    template <int... k>
    HWY_INLINE void oneFrom(std::integer_sequence<int, k...>) noexcept {
        const int at = stage;
        ((at == k ? stageAt<k>() : void()), ...);
    }
    HWY_INLINE void next() noexcept { oneFrom(std::make_integer_sequence<int, stages>{}); }
};

// The sources and oversampled, driven inputs of a sample; moves the upsamplers on. One body serves
// every sample (a second copy of the kernel's largest part would crowd the instruction cache):
// where no chain steps beside the sources, `hook` has no stage left.
template <Features F>
HWY_INLINE void startSample(VoiceLanes::Group* groups, const VoiceLanes::Frame& f, Sample& sample, LoneLadder& hook) {
    const D d;
    const std::size_t n = hn::Lanes(d);
    const V drive = set(f.driveGain);
    for (int gi = 0; gi < VoiceLanes::groupCount; ++gi) {
        VoiceLanes::Group& g = groups[gi];
        if (g.residentCount == 0) continue;
        // The most layers a resident lane runs: the unison count, or more while layers fade out.
        V top = set(static_cast<float>(f.unison));
        for (std::size_t o = 0; o < VoiceLanes::width; o += n) {
            top = hn::Max(top, hn::IfThenElseZero(ld(g.resident, o) > hn::Zero(d), ld(g.span, o)));
        }
        const float most = hn::GetLane(hn::MaxOfLanes(d, top));
        sample.spans[gi] = most >= static_cast<float>(VoiceLanes::layers) ? VoiceLanes::layers : static_cast<int>(most);
    }
    hook.template at<2>();
    for (int gi = 0; gi < VoiceLanes::groupCount; ++gi) {
        if (sample.spans[gi] == 0) continue;
        VoiceLanes::Group& g = groups[gi];
        bool settling = false;
        for (std::size_t o = 0; o < VoiceLanes::width; o += n) {
            const M resident = ld(g.resident, o) > hn::Zero(d);
            if (hn::AllFalse(d, resident)) {
                for (std::size_t at = 0; at < g.outL.size(); ++at) {
                    st(g.outL[at], o, set(-0.0f));
                    st(g.outR[at], o, set(-0.0f));
                }
                continue;
            }
            V sums[2];
            renderSources<F>(g, o, resident, sample.spans[gi], f, sums[0], sums[1], settling, hook);
            hook.template at<7>();
            // The transient's window runs on.
            const V age = ld(g.transientAge, o);
            st(g.transientAge, o,
               hn::IfThenElse(hn::And(resident, age < set(f.transientSamples)), age + set(1.0f), age));
            V channels[2];
            toChannels(sums[0], sums[1], channels);
            Played& pl = sample.played[sample.playedCount++];
            pl = {&g, o, {-1, -1}, gi};
            st(sample.amp[gi], o, ld(g.ampValue, o));
            for (std::size_t k = 0; k < 2; ++k) {
                const std::size_t p = channelVector(o, k);
                // On narrower vectors a channel vector holds the lanes of its vector.
                const M on = bothChannels ? ld(g.channelResident, p) > hn::Zero(d) : resident;
                // The filters and rings of lanes without a voice rest; loading a voice sets them.
                if (bothChannels && hn::AllFalse(d, on)) continue;
                V u0, u1;
                upsample(g.up, g.upPos, p, channels[k], u0, u1);
                if (k == 0) {
                    hook.template at<8>();
                } else {
                    hook.template at<9>();
                }
                pl.chain[k] = sample.count;
                sample.chains[sample.count++] = Chain{&g, &g.filter, p, on, u0 * drive, u1 * drive};
            }
        }
        g.wavesSettled = !settling;
        g.tuningChanged = false;
        g.upPos = (g.upPos + 1) % VoiceLanes::upSize;
    }
}

// The filtered sample's outputs into the rows outL and outR; moves the downsamplers on.
HWY_INLINE void finishSample(VoiceLanes::Group* groups, Sample& sample, std::size_t at = 0) {
    const D d;
    for (int j = 0; j < sample.playedCount; ++j) {
        VoiceLanes::Group& g = *sample.played[j].group;
        const std::size_t o = sample.played[j].o;
        V channels[2];
        for (std::size_t k = 0; k < 2; ++k) {
            const int c = sample.played[j].chain[k];
            const Chain& ch = sample.chains[c < 0 ? 0 : c];
            channels[k] = c < 0 ? hn::Zero(d) : downsample(g.down, g.downPos, ch.o, ch.x0, ch.x1);
        }
        V out[2];
        fromChannels(channels, out[0], out[1]);
        const M resident = ld(g.resident, o) > hn::Zero(d);
        // Voice::renderBack: the output gain and the takeover fade.
        const V gain = ld(g.accent, o) * ld(sample.amp[sample.played[j].groupIndex], o) * ld(g.velocity, o) *
                       ld(g.ampMod, o) * set(0.28f);
        V outL = out[0] * gain;
        V outR = out[1] * gain;
        const V crossfade = ld(g.crossfade, o);
        const M fading = hn::And(resident, crossfade > hn::Zero(d));
        if (!hn::AllFalse(d, fading)) {
            const V w = crossfade / set(static_cast<float>(Voice::takeoverLength));
            outL = hn::IfThenElse(fading, outL * (set(1.0f) - w) + ld(g.transitionL, o) * w, outL);
            outR = hn::IfThenElse(fading, outR * (set(1.0f) - w) + ld(g.transitionR, o) * w, outR);
            st(g.crossfade, o, hn::IfThenElse(fading, crossfade - set(1.0f), crossfade));
        }
        // Lanes without a voice add -0 to the pool's sum, which leaves every sum as it is.
        st(g.outL[at], o, hn::IfThenElse(resident, outL, set(-0.0f)));
        st(g.outR[at], o, hn::IfThenElse(resident, outR, set(-0.0f)));
        st(g.fresh, o, hn::Zero(d));
    }
    for (int gi = 0; gi < VoiceLanes::groupCount; ++gi) {
        if (sample.spans[gi] == 0) continue;
        VoiceLanes::Group& g = groups[gi];
        g.downPos = (g.downPos + 2) % VoiceLanes::downSize;
    }
}

// A run's lone ladder chain: the filter it steps, the lanes with a voice, every sample's inputs,
// the state the sample's steps started from, and the lanes the run's samples cleared.
struct LoneRun {
    VoiceLanes::Filter* filter = nullptr;
    std::size_t o = 0;
    M ladder;
    M cleared;
    LadderSettings<L> settings;
    LadderState<L> before;
    V in[maxAhead][2];
    V out[2];
};

// Whether the run's samples (one or more), as the first one shows, have one chain and all its voices on ladders;
// if so, loads the chain's state and settings.
HWY_INLINE bool startLoneRun(const Sample& first, LoneRun& run, LoneLadder& chain) {
    const D d;
    if (first.count != 1) return false;
    const Chain& ch = first.chains[0];
    VoiceLanes::Filter& fl = *ch.filter;
    const std::size_t o = ch.o;
    const V model = ld(fl.model, o);
    const M ladder = hn::And(ch.on, model < set(static_cast<float>(AnalogFilter::lowPass)));
    if (hn::AllFalse(d, ladder) || !hn::AllFalse(d, hn::AndNot(ladder, ch.on))) return false;
    run.filter = &fl;
    run.o = o;
    run.ladder = ladder;
    const V feedback = ld(fl.feedback, o);
    run.settings = {ld(fl.alpha, o), feedback, set(1.0f) + set(0.15f) * feedback,
                    model == set(static_cast<float>(AnalogFilter::ladder12))};
    run.cleared = hn::FirstN(d, 0);
    chain.s = {ld(fl.z1, o), ld(fl.z2, o), ld(fl.z3, o), ld(fl.z4, o),
               ld(fl.s1, o), ld(fl.s2, o), ld(fl.s3, o), ld(fl.s4, o)};
    chain.c = &run.settings;
    chain.y = run.out;
    return true;
}

// Sample i's filter inputs: filterChains' tanh and makeup gain, worked out as soon as its sources
// are, so that they wait for nothing when its steps begin.
HWY_INLINE void loneInputs(const Chain& ch, int i, const VoiceLanes::Frame& f, LoneRun& run) {
    const D d;
    const V makeup = set(f.makeup);
    run.in[i][0] = tanhLanes(d, ch.x0) * makeup;
    run.in[i][1] = tanhLanes(d, ch.x1) * makeup;
}

// Sets the chain on to sample i's two steps.
HWY_INLINE void beginLoneSample(int i, LoneRun& run, LoneLadder& chain) {
    run.before = chain.s;
    chain.x = run.in[i];
    chain.peak = hn::Zero(D());
    chain.stage = 0;
}

// Runs the sample's stages left, and its steps again with the saturations' clamps and tests where
// a lane with a voice went beyond the clamps' range or met a value that is not finite; the
// filter's outputs go into the chain's x0 and x1.
HWY_INLINE void endLoneSample(Chain& ch, int i, LoneRun& run, LoneLadder& chain) {
    const D d;
    chain.finish();
    const M held = heldWithin<L>(chain.peak, chain.s.z4, (run.out[0] - run.out[0]) + (run.out[1] - run.out[1]));
    if (!hn::AllFalse(d, hn::AndNot(held, run.ladder))) {
        chain.s = run.before;
        M gone = hn::FirstN(d, 0);
        ladderSteps<L, 1>(&chain.s, &run.settings, &run.in[i][0], &run.out[0], &gone);
        ladderSteps<L, 1>(&chain.s, &run.settings, &run.in[i][1], &run.out[1], &gone);
        run.cleared = hn::Or(run.cleared, hn::And(gone, run.ladder));
    }
    ch.x0 = hn::IfThenElseZero(run.ladder, run.out[0]);
    ch.x1 = hn::IfThenElseZero(run.ladder, run.out[1]);
    chain.stage = LoneLadder::stages;
}

// Stores the lone chain's state after the run's last sample.
HWY_INLINE void endLoneRun(const LoneRun& run, const LoneLadder& chain) {
    const D d;
    VoiceLanes::Filter& fl = *run.filter;
    const std::size_t o = run.o;
    st(fl.z1, o, chain.s.z1);
    st(fl.z2, o, chain.s.z2);
    st(fl.z3, o, chain.s.z3);
    st(fl.z4, o, chain.s.z4);
    st(fl.s1, o, chain.s.s1);
    st(fl.s2, o, chain.s.s2);
    st(fl.s3, o, chain.s.s3);
    st(fl.s4, o, chain.s.s4);
    if (!hn::AllFalse(d, run.cleared)) {
        // A cleared filter loses the other family's state too.
        for (Channels* row : {&fl.ic1, &fl.ic2}) st(*row, o, hn::IfThenZeroElse(run.cleared, ld(*row, o)));
    }
}

// `count` samples (1 to maxAhead) of every resident lane of every group, on the kernel compiled
// for F. Each sample's envelopes step before its sources (the first's have stepped already).
// Where the samples have one filter chain, all on ladders, each sample's filter steps run
// beside the next one's sources, whose work fills the chain's latency (the last one's beside the
// others' outputs); otherwise every sample's sources and filter inputs are worked out before the
// first one's filters run, so that the sources at least no longer wait behind the filters. Where
// there are several, the caller has made sure that no sample has a control block, an ending voice
// or a gate; dueNext is then RunEnvelopes' answer for the last.
template <Features F>
HWY_NOINLINE void runSamples(VoiceLanes::Group* groups, const VoiceLanes::Frame& f, int count, bool& dueNext) {
    Sample samples[maxAhead];
    LoneLadder chain{};
    chain.stage = LoneLadder::stages;
    LoneRun run;
    bool lone = false;
    // Step i: the sources of sample i, beside the lone chain's steps of sample i - 1.
    for (int i = 0; i <= count; ++i) {
        if (lone) {
            beginLoneSample(i - 1, run, chain);
            chain.at<0>();
        }
        if (i < count) {
            if (i > 0) {
                std::array<bool, VoiceLanes::groupCount> attention{};
                dueNext = stepEnvelopes(groups, f, attention.data());
                chain.at<1>();
            }
            startSample<F>(groups, f, samples[i], chain);
            if (lone) loneInputs(samples[i].chains[0], i, f, run);
        }
        if (lone && i == count) {
            // The last sample's steps have no sources beside them: the outputs of the samples
            // before it, whose filters are done, take their place.
            for (int j = 0; j + 1 < count; ++j) {
                finishSample(groups, samples[j], static_cast<std::size_t>(count - 1 - j));
                chain.next();
            }
        }
        if (lone) endLoneSample(samples[i - 1].chains[0], i - 1, run, chain);
        if (i == 0) {
            lone = startLoneRun(samples[0], run, chain);
            if (lone) loneInputs(samples[0].chains[0], 0, f, run);
        }
        if (!lone && i + 1 == count) break;
    }
    if (lone) {
        endLoneRun(run, chain);
        finishSample(groups, samples[count - 1], 0);
        return;
    }
    for (int i = 0; i < count; ++i) filterChains(samples[i].chains, samples[i].count, f);
    for (int i = 0; i < count; ++i) finishSample(groups, samples[i], static_cast<std::size_t>(count - 1 - i));
}

Features featuresOf(VoiceLanes::Group* groups, const VoiceLanes::Frame& f) {
    Features need{};
    need.sine = f.sine;
    need.noise = f.noise;
    need.table = f.table[0] || f.table[1];
    need.ring = f.ringMix > 0.0f;
    need.sync = f.sync;
    need.fm = f.fmMix > 0.0f;
    need.transient = f.transientMix > 0.0f;
    for (int gi = 0; gi < VoiceLanes::groupCount; ++gi) {
        need.changing = need.changing || (groups[gi].residentCount > 0 && !groups[gi].wavesSettled);
    }
    return need;
}

template <Features F>
struct FeaturesTag {
    static constexpr Features value = F;
};

// The kernel for F, or for the first of Rest... whose features cover `need`.
template <Features F, Features... Rest, class Run>
HWY_INLINE void onCovering(const Features& need, const Run& run) {
    if constexpr (sizeof...(Rest) > 0) {
        if (!covers(F, need)) return onCovering<Rest...>(need, run);
    }
    run(FeaturesTag<F>{});
}

// One sample of every resident lane of every group.
void RunGroups(VoiceLanes::Group* groups, const VoiceLanes::Frame& f) {
    bool dueNext = false;
    onCovering<plainPath, sinePath, settledPath, everyPath>(
        featuresOf(groups, f), [&](auto tag) { runSamples<decltype(tag)::value>(groups, f, 1, dueNext); });
}

// `count` (2 to maxAhead) samples of every resident lane of every group, the first one's envelopes
// stepped already; returns RunEnvelopes' answer for the last.
bool RunGroupsAhead(VoiceLanes::Group* groups, const VoiceLanes::Frame& f, int count) {
    bool dueNext = false;
    onCovering<plainPath, sinePath, settledPath, everyPath>(featuresOf(groups, f), [&](auto tag) {
        runSamples<decltype(tag)::value>(groups, f, count, dueNext);
    });
    return dueNext;
}

}  // namespace HWY_NAMESPACE
}  // namespace nolve
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "SynthCore/model/Parameter.hpp"

namespace nolve {

HWY_EXPORT(RunGroups);
HWY_EXPORT(RunGroupsAhead);
HWY_EXPORT(RunEnvelopes);
HWY_EXPORT(RunControl);

namespace {

using P = Parameter;

bool playable(int32_t wave) noexcept { return wave >= 0 && wave <= 4; }

// which is 0 for the amplitude, 1 for the filter and 2 for the auxiliary envelope, the same order
// in which load fills the rows.
void storeEnvelope(Envelope& e, const VoiceLanes::Group& g, std::size_t which, std::size_t lane) noexcept {
    const VoiceLanes::Row* stages[3] = {&g.ampStage, &g.filterStage, &g.auxStage};
    const VoiceLanes::Row* values[3] = {&g.ampValue, &g.filterValue, &g.auxValue};
    const VoiceLanes::Row* deltas[3] = {&g.ampDelta, &g.filterDelta, &g.auxDelta};
    e.stage = static_cast<Envelope::Stage>(static_cast<int32_t>(stages[which]->v[lane]));
    e.value = values[which]->v[lane];
    e.releaseDelta = deltas[which]->v[lane];
}

Voice::Layers& slot(Voice& v, int s) noexcept { return s == 0 ? v.osc1 : (s == 1 ? v.osc2 : v.osc3); }
const Voice::Layers& slot(const Voice& v, int s) noexcept { return s == 0 ? v.osc1 : (s == 1 ? v.osc2 : v.osc3); }

// Whether the oscillators of some slot work out a sine, and whether they run the noise generator
// (where either waveform is noise, heard or not).
void frameWaves(VoiceLanes::Frame& f) noexcept {
    f.sine = f.noise = false;
    for (std::size_t s = 0; s < 3; ++s) {
        if (s < 2 && !f.analog[s]) continue;  // its oscillators do not run
        const int32_t wave = f.wave[s], waveB = f.waveB[s];
        f.sine = f.sine || wave == 3 || (f.morphing[s] && waveB == 3);
        f.noise = f.noise || wave == 4 || waveB == 4;
    }
}

}  // namespace

bool VoiceLanes::frameSupported(const float* p, uint64_t discreteVersion, Frame& f) noexcept {
    const float mode1 = p[P::osc1Mode];
    const float mode2 = p[P::osc2Mode];
    // Slots 1 and 2 blend their analog and wavetable sources as the modes say (the voices load
    // once their blends have reached them), with nothing the kernel leaves out.
    if (!(mode1 >= 0.0f && mode1 <= 1.0f && mode2 >= 0.0f && mode2 <= 1.0f)) return false;
    f.blend[0] = mode1;
    f.blend[1] = mode2;
    for (std::size_t s = 0; s < 2; ++s) {
        f.analog[s] = f.blend[s] < 1.0f;
        f.table[s] = f.blend[s] > 0.0f;
    }
    f.sync = p[P::sync] > 0.5f;
    f.ringMix = p[P::ringMix];
    f.fmMix = p[P::fmMix];
    f.fmRatio = p[P::fmRatio];
    f.fmIndex = p[P::fmIndex];
    f.transientMix = p[P::transientMix];
    static constexpr int waves[3] = {P::osc1Wave, P::osc2Wave, P::osc3Wave};
    static constexpr int wavesB[3] = {P::osc1WaveB, P::osc2WaveB, P::osc3WaveB};
    static constexpr int widths[3] = {P::osc1Width, P::osc2Width, P::osc3Width};
    static constexpr int morphs[3] = {P::osc1Morph, P::osc2Morph, P::osc3Morph};
    static constexpr int levels[3] = {P::osc1Level, P::osc2Level, P::osc3Level};
    if (discreteVersion == 0 || discreteVersion != frameVersion_) {
        frameVersion_ = discreteVersion;
        for (std::size_t s = 0; s < 3; ++s) {
            discrete_.wave[s] = truncToInt<int32_t>(p[waves[s]]);
            discrete_.waveB[s] = truncToInt<int32_t>(p[wavesB[s]]);
            frameWavesPlayable_[s] = playable(discrete_.wave[s]);
            frameWavesBPlayable_[s] = playable(discrete_.waveB[s]);
        }
        discrete_.unison = clampInt(truncToInt<int32_t>(p[P::unisonCount]), 1, Voice::layerCount);
        static constexpr int tablesA[2] = {P::osc1TableA, P::osc2TableA};
        static constexpr int tablesB[2] = {P::osc1TableB, P::osc2TableB};
        static constexpr int warps[2] = {P::osc1WarpMode, P::osc2WarpMode};
        for (std::size_t s = 0; s < 2; ++s) {
            discrete_.tableA[s] = truncToInt<int32_t>(p[tablesA[s]]);
            discrete_.tableB[s] = truncToInt<int32_t>(p[tablesB[s]]);
            discrete_.warp[s] = truncToInt<int32_t>(p[warps[s]]);
        }
        discrete_.layerTarget = 1.0f / static_cast<float>(discrete_.unison);
    }
    for (std::size_t s = 0; s < 3; ++s) {
        f.wave[s] = discrete_.wave[s];
        f.waveB[s] = discrete_.waveB[s];
        f.morph[s] = clampOr(p[morphs[s]], 0.0f, 1.0f, 0.0f);
        // Waveform B is only heard while the morph is above 0.
        f.morphing[s] = f.morph[s] > 0.0f;
        const bool analog = s == 2 || f.analog[s];  // a slot on its wavetable alone plays no waveform
        if (analog && (!frameWavesPlayable_[s] || (f.morphing[s] && !frameWavesBPlayable_[s]))) return false;
        f.width[s] = p[widths[s]];
        f.level[s] = p[levels[s]];
    }
    f.unison = discrete_.unison;
    f.layerTarget = discrete_.layerTarget;
    static constexpr int positions[2] = {P::osc1Position, P::osc2Position};
    static constexpr int warpAmounts[2] = {P::osc1WarpAmount, P::osc2WarpAmount};
    for (std::size_t s = 0; s < 2; ++s) {
        f.tableA[s] = discrete_.tableA[s];
        f.tableB[s] = discrete_.tableB[s];
        f.warp[s] = discrete_.warp[s];
        f.position[s] = p[positions[s]];
        f.tableMorph[s] = p[morphs[s]];
        f.warpAmount[s] = p[warpAmounts[s]];
    }
    const float edge = p[P::macroProfile] > 0.5f ? 0.0f : (p[P::macroEdge] - 0.5f) * 0.5f;
    const float d = p[P::drive] + edge;
    f.driveGain = d >= 0.0f ? 1.0f + 5.0f * std::min(d, 1.0f) : 1.0f;
    if (f.driveGain != discrete_.driveGain) {
        discrete_.driveGain = f.driveGain;
        discrete_.makeup = 1.0f / std::sqrt(f.driveGain);
    }
    f.makeup = discrete_.makeup;
    return true;
}

bool VoiceLanes::canLoad(const Voice& v, const float* p, const Frame& f) noexcept {
    if (v.usesLivingMaterials || v.filterFade > 0.0f) return false;
    // Blends still moving (and the phase hand-over at their ends) play through the voice's own code.
    if (v.modeBlend1 != p[P::osc1Mode] || v.modeBlend2 != p[P::osc2Mode]) return false;
    // The gate counts down in a float row: whole numbers up to 2^24 are exact.
    if (v.gateRemaining < -1 || v.gateRemaining > (int64_t{1} << 24)) return false;
    if (v.layerSpan_ < 0 || v.layerSpan_ > Voice::layerCount) return false;
    for (std::size_t s = 0; s < 3; ++s) {
        if (s < 2 && !f.analog[s]) continue;  // its oscillators do not run
        const bool morphing = f.morphing[s];
        for (const Oscillator& o : slot(v, static_cast<int>(s))) {
            if (o.wave != -1 && !playable(o.wave)) return false;
            if (morphing && o.waveB != -1 && !playable(o.waveB)) return false;
            if (o.fade > 0.0f && (!playable(o.fromWave) || (morphing && !playable(o.fromWaveB)))) return false;
        }
    }
    return true;
}

void VoiceLanes::load(Voice& v, int index, int unison) noexcept {
    Group& g = groups_[static_cast<std::size_t>(index / width)];
    const auto lane = static_cast<std::size_t>(index % width);
    // Only the layers that sound or fade out run; the others stay as they are in the voice (the
    // unison count cannot change while the voice is resident).
    const auto running = static_cast<std::size_t>(std::clamp(std::max(unison, v.layerSpan_), 1, Voice::layerCount));
    runningLayers_[static_cast<std::size_t>(index)] = static_cast<int>(running);
    for (int s = 0; s < 3; ++s) {
        const Voice::Layers& oscillators = slot(v, s);
        for (std::size_t k = 0; k < running; ++k) {
            const Oscillator& o = oscillators[k];
            Oscillators& os = g.osc[static_cast<std::size_t>(s)][k];
            os.phase.v[lane] = o.phase;
            os.triangle.v[lane] = o.triangle;
            os.dt.v[lane] = o.dt;
            os.morph.v[lane] = o.morph;
            os.fade.v[lane] = o.fade;
            os.residual.v[lane] = o.syncResidual;
            os.wrapped.v[lane] = o.wrapped ? 1.0f : 0.0f;
            os.wave.v[lane] = static_cast<float>(o.wave);
            os.waveB.v[lane] = static_cast<float>(o.waveB);
            os.fromWave.v[lane] = static_cast<float>(o.fromWave);
            os.fromWaveB.v[lane] = static_cast<float>(o.fromWaveB);
            os.noise.v[lane] = o.noise.state;
        }
    }
    for (std::size_t s = 0; s < 2; ++s) {
        const Voice::WavetableLayers& tables = s == 0 ? v.wav1 : v.wav2;
        for (std::size_t k = 0; k < running; ++k) {
            g.wav[s][k].phase.v[lane] = tables[k].phase;
            g.wav[s][k].wrapped.v[lane] = tables[k].wrapped ? 1.0f : 0.0f;
        }
    }
    for (std::size_t k = 0; k < static_cast<std::size_t>(layers); ++k) g.layerGain[k].v[lane] = v.layerGain[k];
    g.span.v[lane] = static_cast<float>(v.layerSpan_);
    g.wavesSettled = false;
    loadControl(v, index);

    // The rings turned so that their newest values sit just behind the group's write positions.
    const Oversampler* over[2] = {&v.overL, &v.overR};
    for (std::size_t c = 0; c < 2; ++c) {
        const Oversampler& ov = *over[c];
        for (int32_t j = 0; j < upSize; ++j) {
            const float x = ov.up[static_cast<std::size_t>((ov.upIndex - 1 - j) & (upSize - 1))];
            const auto at = static_cast<std::size_t>((g.upPos - 1 - j) & (upSize - 1));
            g.up[at](c, lane) = x;
            g.up[at + upSize](c, lane) = x;
        }
        for (int32_t j = 0; j < downSize; ++j) {
            const float x = ov.down[static_cast<std::size_t>((ov.downIndex - 1 - j) & (downSize - 1))];
            const auto at = static_cast<std::size_t>((g.downPos - 1 - j) & (downSize - 1));
            g.down[at](c, lane) = x;
            g.down[at + downSize](c, lane) = x;
        }
    }
    const Envelope* envelopes[3] = {&v.amp, &v.filterEnv, &v.aux};
    Row* stages[3] = {&g.ampStage, &g.filterStage, &g.auxStage};
    Row* values[3] = {&g.ampValue, &g.filterValue, &g.auxValue};
    Row* deltas[3] = {&g.ampDelta, &g.filterDelta, &g.auxDelta};
    for (std::size_t e = 0; e < 3; ++e) {
        stages[e]->v[lane] = static_cast<float>(static_cast<int32_t>(envelopes[e]->stage));
        values[e]->v[lane] = envelopes[e]->value;
        deltas[e]->v[lane] = envelopes[e]->releaseDelta;
    }
    g.counter.v[lane] = static_cast<float>(v.controlCounter);
    g.crossfade.v[lane] = static_cast<float>(v.crossfade);
    g.transitionL.v[lane] = v.transitionL;
    g.transitionR.v[lane] = v.transitionR;
    g.transientAge.v[lane] = static_cast<float>(std::min(v.transientAge, v.transientSamples_));
    g.gate.v[lane] = static_cast<float>(v.gateRemaining);
    if (v.gateRemaining >= 1) ++g.gated;
    g.gateReleased.v[lane] = 0.0f;
    g.fmCarrierPhase.v[lane] = v.fmCarrierPhase;
    g.fmModPhase.v[lane] = v.fmModPhase;
    g.transientPhase.v[lane] = v.transientPhase;
    g.transientNoise.v[lane] = v.transientNoise.state;
    g.fresh.v[lane] = 1.0f;
    g.upOffset[lane] = (v.overL.upIndex - g.upPos) & (upSize - 1);
    g.downOffset[lane] = (v.overL.downIndex - g.downPos) & (downSize - 1);
    g.resident.v[lane] = 1.0f;
    g.channelResident(0, lane) = g.channelResident(1, lane) = 1.0f;
    ++g.residentCount;
    g.lanesInUse = std::max(g.lanesInUse, static_cast<int>(lane) + 1);
    resident_[static_cast<std::size_t>(index)] = true;
    ++residentCount_;
}

void VoiceLanes::loadControl(const Voice& v, int index) noexcept {
    Group& g = groups_[static_cast<std::size_t>(index / width)];
    const auto lane = static_cast<std::size_t>(index % width);
    g.tuningChanged = true;
    g.accent.v[lane] = v.stepAccent ? 1.22f : 1.0f;
    g.velocity.v[lane] = 0.25f + 0.75f * v.velocity;
    g.ampMod.v[lane] = clampOr(v.ampMod, 0.0f, 2.0f, 0.0f);
    loadUnison(v, index);
    Control& k = g.control;
    for (const ControlField& f : controlInputs) (k.*f.row).v[lane] = v.*f.field;
    for (const ControlField& f : controlState) (k.*f.row).v[lane] = v.*f.field;
    k.note.v[lane] = static_cast<float>(v.note);
    k.filterModel.v[lane] = static_cast<float>(v.filterModel);
    k.configuredModel.v[lane] = static_cast<float>(v.configuredModel_);
    g.f1.v[lane] = v.f1;
    g.f2.v[lane] = v.f2;
    g.f3.v[lane] = v.f3;
    g.widthMod.v[lane] = v.widthMod;
    const AnalogFilter* filters[2] = {&v.leftFilter, &v.rightFilter};
    for (std::size_t c = 0; c < 2; ++c) {
        const AnalogFilter& a = *filters[c];
        Filter& fl = g.filter;
        fl.z1(c, lane) = a.z1;
        fl.z2(c, lane) = a.z2;
        fl.z3(c, lane) = a.z3;
        fl.z4(c, lane) = a.z4;
        fl.s1(c, lane) = AnalogFilter::saturate(a.z1);
        fl.s2(c, lane) = AnalogFilter::saturate(a.z2);
        fl.s3(c, lane) = AnalogFilter::saturate(a.z3);
        fl.s4(c, lane) = AnalogFilter::saturate(a.z4);
        fl.ic1(c, lane) = a.ic1;
        fl.ic2(c, lane) = a.ic2;
        fl.alpha(c, lane) = a.alpha;
        fl.g(c, lane) = a.g;
        fl.k(c, lane) = a.k;
        fl.feedback(c, lane) = a.feedback;
        fl.model(c, lane) = static_cast<float>(a.model);
    }
}

// The voice's float fields its control rows hold: those the control blocks only read, and those
// they change, which go back to the voice when it leaves the lanes.
const VoiceLanes::ControlField VoiceLanes::controlInputs[] = {
    {&Control::rawVelocity, &Voice::velocity}, {&Control::keyPressure, &Voice::keyPressure},
    {&Control::drift, &Voice::drift},          {&Control::stepCutoff, &Voice::stepCutoff},
    {&Control::sequenceGlide, &Voice::sequenceGlide}};
// Copied both ways, by loadControl and storeControl. A float field of the voice that RunControl
// changes belongs here or in the lines storeControl writes by hand; otherwise the change is lost
// when the voice leaves.
const VoiceLanes::ControlField VoiceLanes::controlState[] = {
    {&Control::pitch, &Voice::pitch},
    {&Control::glideTime, &Voice::glideTime_},
    {&Control::glideCoefficient, &Voice::glideCoefficient_},
    {&Control::configuredCutoff, &Voice::configuredCutoff_},
    {&Control::configuredResonance, &Voice::configuredResonance_},
    {&Control::pitchMod, &Voice::pitchMod},
    {&Control::rawAmpMod, &Voice::ampMod},
    {&Control::positionMod1, &Voice::positionMod1},
    {&Control::positionMod2, &Voice::positionMod2},
    {&Control::morphMod1, &Voice::morphMod1},
    {&Control::morphMod2, &Voice::morphMod2},
    {&Control::warpMod1, &Voice::warpMod1},
    {&Control::warpMod2, &Voice::warpMod2}};

void VoiceLanes::loadUnison(const Voice& v, int index) noexcept {
    Group& g = groups_[static_cast<std::size_t>(index / width)];
    const auto lane = static_cast<std::size_t>(index % width);
    const Voice::LayerValues* pans[6] = {&v.gain1L, &v.gain1R, &v.gain2L, &v.gain2R, &v.gain3L, &v.gain3R};
    for (std::size_t k = 0; k < static_cast<std::size_t>(layers); ++k) {
        g.ratio[k].v[lane] = v.frequencyRatio[k];
        for (std::size_t c = 0; c < 6; ++c) g.pan[c][k].v[lane] = (*pans[c])[k];
        g.ring[0][k].v[lane] = v.ringGainL_[k];
        g.ring[1][k].v[lane] = v.ringGainR_[k];
    }
    Control& k = g.control;
    k.unisonCount.v[lane] = static_cast<float>(v.unisonKey_.count);
    k.unisonDetune.v[lane] = v.unisonKey_.detune;
    k.unisonWidth.v[lane] = v.unisonKey_.width;
    k.unisonPan1.v[lane] = v.unisonKey_.pan1;
    k.unisonPan2.v[lane] = v.unisonKey_.pan2;
    k.unisonPan3.v[lane] = v.unisonKey_.pan3;
}

void VoiceLanes::storeControl(Voice& v, int index) noexcept {
    const Group& g = groups_[static_cast<std::size_t>(index / width)];
    const auto lane = static_cast<std::size_t>(index % width);
    const Control& k = g.control;
    for (const ControlField& f : controlState) v.*f.field = (k.*f.row).v[lane];
    v.configuredModel_ = static_cast<int>(k.configuredModel.v[lane]);
    v.widthMod = g.widthMod.v[lane];
    v.f1 = g.f1.v[lane];
    v.f2 = g.f2.v[lane];
    v.f3 = g.f3.v[lane];
    AnalogFilter* filters[2] = {&v.leftFilter, &v.rightFilter};
    for (std::size_t c = 0; c < 2; ++c) {
        const Filter& fl = g.filter;
        filters[c]->alpha = fl.alpha(c, lane);
        filters[c]->g = fl.g(c, lane);
        filters[c]->k = fl.k(c, lane);
        filters[c]->feedback = fl.feedback(c, lane);
    }
}

// Collects what a control block needs from the parameters and controllers and is the same for all
// voices. It relies on routes_ and frame_, so updateFrame has to have run before.
VoiceLanes::ControlFrame VoiceLanes::controlFrame(const VoiceInputs& in) const noexcept {
    const float* p = in.parameters;
    ControlFrame c;
    for (std::size_t r = 0; r < 4; ++r) {
        c.source[r] = static_cast<int32_t>(routes_.source[r]);
        c.destination[r] = static_cast<int32_t>(routes_.destination[r]);
        // The four routes lie three parameters apart, counted from the first one's amount.
        c.amount[r] = p[P::mod1Amount + 3 * static_cast<int>(r)];
    }
    // In the order of the matrix's sources. The zeros stand where RunControl takes the voice's own
    // value, and at the first place.
    c.shared = {0.0f, in.lfo1, in.lfo2, 0.0f, 0.0f, 0.0f, in.wheel, in.pressure, in.motion, 0.0f};
    c.twiceBend = 2.0f * in.bend;
    c.twiceLfo1 = 2.0f * in.lfo1;
    c.driftDepth = p[P::drift];
    c.keyTrack = p[P::keyTrack];
    c.envelopeDepth = p[P::filterEnvelope];
    // The macro's middle is neutral; its ends move the cutoff two octaves down or up.
    c.brightness = (p[P::macroBrightness] - 0.5f) * 4.0f;
    static constexpr int coarse[3] = {P::osc1Coarse, P::osc2Coarse, P::osc3Coarse};
    static constexpr int fine[3] = {P::osc1Fine, P::osc2Fine, P::osc3Fine};
    static constexpr int pans[3] = {P::osc1Pan, P::osc2Pan, P::osc3Pan};
    for (std::size_t s = 0; s < 3; ++s) {
        c.coarse[s] = p[coarse[s]];
        // Fine tuning is in cents: 7 becomes 0.07 semitones.
        c.fine[s] = p[fine[s]] / 100.0f;
        c.panBase[s] = p[pans[s]] * p[P::spread];
    }
    c.glide = p[P::glide];
    c.cutoff = p[P::cutoff];
    c.resonance = p[P::resonance];
    c.edge = p[P::macroProfile] > 0.5f ? 0.0f : (p[P::macroEdge] - 0.5f) * 0.25f;
    c.model = routes_.filterType;
    // Held to the known models for the feedback scale only. c.model keeps the value as it came,
    // because RunControl compares it with the model number the voice holds.
    const int32_t model = clampInt(c.model, AnalogFilter::ladder24, AnalogFilter::biteHigh);
    c.feedbackScale = model >= AnalogFilter::biteLow ? 3.8f : 3.9f;
    const float sr = frame_.sampleRate;
    c.sampleRate = sr;
    // At 44.1 kHz the highest cutoff is 17640 Hz and at 48 kHz 19200 Hz; from 50 kHz on it is 20
    // kHz.
    c.upper = 0.4f * sr < 20000.0f ? 0.4f * sr : 20000.0f;
    c.oversampledRate = 2.0f * sr;
    c.unisonCount = clampInt(routes_.unisonCount, 1, static_cast<int>(layers));
    c.unisonDetune = p[P::unisonDetune];
    c.unisonWidth = p[P::unisonWidth];
    return c;
}

void VoiceLanes::storeFilters(Voice& v, int index) noexcept {
    const Group& g = groups_[static_cast<std::size_t>(index / width)];
    const auto lane = static_cast<std::size_t>(index % width);
    AnalogFilter* filters[2] = {&v.leftFilter, &v.rightFilter};
    for (std::size_t c = 0; c < 2; ++c) {
        AnalogFilter& a = *filters[c];
        const Filter& fl = g.filter;
        a.z1 = fl.z1(c, lane);
        a.z2 = fl.z2(c, lane);
        a.z3 = fl.z3(c, lane);
        a.z4 = fl.z4(c, lane);
        a.ic1 = fl.ic1(c, lane);
        a.ic2 = fl.ic2(c, lane);
    }
}

// Only for a resident voice, since the counters go down here. storeSources gives up the lane, but
// the rows keep their contents, so storeControl can still read them afterwards.
void VoiceLanes::store(Voice& v, int index) noexcept {
    storeFilters(v, index);
    storeSources(v, index);
    storeControl(v, index);
}

void VoiceLanes::storeSources(Voice& v, int index) noexcept {
    Group& g = groups_[static_cast<std::size_t>(index / width)];
    const auto lane = static_cast<std::size_t>(index % width);
    const auto running = static_cast<std::size_t>(runningLayers_[static_cast<std::size_t>(index)]);
    for (int s = 0; s < 3; ++s) {
        Voice::Layers& oscillators = slot(v, s);
        for (std::size_t k = 0; k < running; ++k) {
            Oscillator& o = oscillators[k];
            const Oscillators& os = g.osc[static_cast<std::size_t>(s)][k];
            o.phase = os.phase.v[lane];
            o.triangle = os.triangle.v[lane];
            o.dt = os.dt.v[lane];
            o.morph = os.morph.v[lane];
            o.fade = os.fade.v[lane];
            o.syncResidual = os.residual.v[lane];
            o.wrapped = os.wrapped.v[lane] > 0.0f;
            o.wave = static_cast<int32_t>(os.wave.v[lane]);
            o.waveB = static_cast<int32_t>(os.waveB.v[lane]);
            o.fromWave = static_cast<int32_t>(os.fromWave.v[lane]);
            o.fromWaveB = static_cast<int32_t>(os.fromWaveB.v[lane]);
            o.noise.state = os.noise.v[lane];
        }
    }
    for (std::size_t s = 0; s < 2; ++s) {
        Voice::WavetableLayers& tables = s == 0 ? v.wav1 : v.wav2;
        for (std::size_t k = 0; k < running; ++k) {
            tables[k].phase = g.wav[s][k].phase.v[lane];
            tables[k].wrapped = g.wav[s][k].wrapped.v[lane] > 0.0f;
        }
    }
    for (std::size_t k = 0; k < static_cast<std::size_t>(layers); ++k) v.layerGain[k] = g.layerGain[k].v[lane];
    v.layerSpan_ = static_cast<int>(g.span.v[lane]);

    Oversampler* over[2] = {&v.overL, &v.overR};
    const int32_t upIndex = (g.upPos + g.upOffset[lane]) & (upSize - 1);
    const int32_t downIndex = (g.downPos + g.downOffset[lane]) & (downSize - 1);
    for (std::size_t c = 0; c < 2; ++c) {
        Oversampler& ov = *over[c];
        for (int32_t j = 0; j < upSize; ++j) {
            const float x = g.up[static_cast<std::size_t>((g.upPos - 1 - j) & (upSize - 1))](c, lane);
            const auto at = static_cast<std::size_t>((upIndex - 1 - j) & (upSize - 1));
            ov.up[at] = x;
            ov.up[at + upSize] = x;
        }
        for (int32_t j = 0; j < downSize; ++j) {
            const float x = g.down[static_cast<std::size_t>((g.downPos - 1 - j) & (downSize - 1))](c, lane);
            const auto at = static_cast<std::size_t>((downIndex - 1 - j) & (downSize - 1));
            ov.down[at] = x;
            ov.down[at + downSize] = x;
        }
        ov.upIndex = upIndex;
        ov.downIndex = downIndex;
    }
    Envelope* envelopes[3] = {&v.amp, &v.filterEnv, &v.aux};
    for (std::size_t e = 0; e < 3; ++e) storeEnvelope(*envelopes[e], g, e, lane);
    v.controlCounter = static_cast<int>(g.counter.v[lane]);
    v.crossfade = static_cast<int>(g.crossfade.v[lane]);
    if (v.transientAge < v.transientSamples_) v.transientAge = static_cast<int>(g.transientAge.v[lane]);
    v.gateRemaining = static_cast<int64_t>(g.gate.v[lane]);
    if (v.gateRemaining >= 1) --g.gated;
    v.fmCarrierPhase = g.fmCarrierPhase.v[lane];
    v.fmModPhase = g.fmModPhase.v[lane];
    v.transientPhase = g.transientPhase.v[lane];
    v.transientNoise.state = g.transientNoise.v[lane];
    v.lastL = g.outL[0].v[lane];
    v.lastR = g.outR[0].v[lane];
    g.resident.v[lane] = 0.0f;
    g.channelResident(0, lane) = g.channelResident(1, lane) = 0.0f;
    g.fresh.v[lane] = 0.0f;
    --g.residentCount;
    while (g.lanesInUse > 0 && g.resident.v[static_cast<std::size_t>(g.lanesInUse - 1)] == 0.0f) --g.lanesInUse;
    resident_[static_cast<std::size_t>(index)] = false;
    --residentCount_;
}

void VoiceLanes::evict(VoicePool voices, int index) noexcept {
    const auto i = static_cast<std::size_t>(index);
    if (resident_[i]) store(voices[i], index);
    living_.evict(index);
    recheck_[i] = true;
    if (!candidate_[i]) {
        candidate_[i] = true;
        ++candidateCount_;
    }
}

void VoiceLanes::evictAll(VoicePool voices) noexcept {
    if (residentCount_ == 0) {
        for (int i = 0; living_.residentCount() > 0 && i < poolVoiceCount; ++i) living_.evict(i);
        recheck_.fill(true);
        candidate_.fill(true);
        candidateCount_ = poolVoiceCount;
        return;
    }
    for (int i = 0; i < poolVoiceCount; ++i) evict(voices, i);
}

bool VoiceLanes::readByFrame(int parameter) noexcept {
    // Every parameter updateFrame reads, frameSupported's and controlRoutes' included: a read
    // added there goes here too.
    static constexpr int read[] = {
        P::osc1Mode,        P::osc2Mode,        P::sync,            P::ringMix,         P::fmMix,
        P::fmRatio,         P::fmIndex,         P::transientMix,    P::osc1Wave,        P::osc2Wave,
        P::osc3Wave,        P::osc1WaveB,       P::osc2WaveB,       P::osc3WaveB,       P::osc1Width,
        P::osc2Width,       P::osc3Width,       P::osc1Morph,       P::osc2Morph,       P::osc3Morph,
        P::osc1Level,       P::osc2Level,       P::osc3Level,       P::unisonCount,     P::osc1TableA,
        P::osc2TableA,      P::osc1TableB,      P::osc2TableB,      P::osc1WarpMode,    P::osc2WarpMode,
        P::osc1Position,    P::osc2Position,    P::osc1WarpAmount,  P::osc2WarpAmount,  P::macroProfile,
        P::macroEdge,       P::drive,           P::ampAttack,       P::filterAttack,    P::auxAttack,
        P::ampDecay,        P::filterDecay,     P::auxDecay,        P::ampSustain,      P::filterSustain,
        P::auxSustain,      P::ampRelease,      P::filterRelease,   P::auxRelease,      P::mod1Source,
        P::mod2Source,      P::mod3Source,      P::mod4Source,      P::mod1Destination, P::mod2Destination,
        P::mod3Destination, P::mod4Destination, P::filterType};
    return std::find(std::begin(read), std::end(read), parameter) != std::end(read);
}

void VoiceLanes::updateFrame(VoicePool voices, const float* p, uint64_t discreteVersion) noexcept {
    Frame frame{};
    const bool supported = frameSupported(p, discreteVersion, frame);
    // A morph rising above 0 brings in waveforms B, which the resident voices were not checked for.
    bool morphStarted = false;
    for (std::size_t s = 0; s < 3; ++s) {
        morphStarted = morphStarted || (frame.morphing[s] && !morphing_[s]);
        morphing_[s] = frame.morphing[s];
    }
    if (!supported || morphStarted || discreteVersion != version_) {
        evictAll(voices);
        version_ = discreteVersion;
    }
    const Voice& first = voices[0];
    const float sr = first.sampleRate_;
    frame.sampleRate = sr;
    frame.layerRate = first.layerRate_;
    frame.fadeStep = 200.0f / sr;
    frame.transientSamples = static_cast<float>(first.transientSamples_);
    frame.transientLength = first.transientLength_;
    frameWaves(frame);
    static constexpr int attacks[3] = {P::ampAttack, P::filterAttack, P::auxAttack};
    static constexpr int decays[3] = {P::ampDecay, P::filterDecay, P::auxDecay};
    static constexpr int sustains[3] = {P::ampSustain, P::filterSustain, P::auxSustain};
    static constexpr int releases[3] = {P::ampRelease, P::filterRelease, P::auxRelease};
    for (std::size_t e = 0; e < 3; ++e) {
        const float sustain = p[sustains[e]];
        frame.sustain[e] = sustain;
        frame.attackStep[e] = 1.0f / std::max(p[attacks[e]] * sr, 1.0f);
        frame.decayStep[e] = (1.0f - sustain) / std::max(p[decays[e]] * sr, 1.0f);
        frame.releaseSpan[e] = std::max(p[releases[e]] * sr, 1.0f);
    }
    frame_ = frame;
    frameSupported_ = supported;
    routes_ = Voice::controlRoutes(p);
}

bool VoiceLanes::frameStale(const VoiceInputs& in) const noexcept {
    // What the frame takes from the parameters is read again only when one it reads may have
    // changed; a frame the kernel cannot go on with is made again at every change, as it evicts.
    return in.parameterVersion == 0 ||
           (in.parameterVersion != frameParameters_ &&
            (!frameSupported_ || in.frameVersion == 0 || in.frameVersion != frameInputs_));
}

bool VoiceLanes::canRenderAhead(const VoiceInputs& in, int count) const noexcept {
    if (residentCount_ == 0 || candidateCount_ != residentCount_ || living_.residentCount() > 0) return false;
    if (!frameSupported_ || frameStale(in)) return false;
    // A control block falls due in frame i (from 0) where the counter is i short of the interval
    // (0 for the first); a voice ends only from release (or idle).
    const auto release = static_cast<float>(Envelope::Stage::release);
    const auto idle = static_cast<float>(Envelope::Stage::idle);
    const auto firstDue = static_cast<float>(Voice::controlInterval - count + 1);
    for (const Group& g : groups_) {
        if (g.residentCount == 0) continue;
        if (g.gated > 0) return false;
        for (std::size_t lane = 0; lane < static_cast<std::size_t>(g.lanesInUse); ++lane) {
            if (g.resident.v[lane] == 0.0f) continue;
            const float counter = g.counter.v[lane];
            const float stage = g.ampStage.v[lane];
            if (counter == 0.0f || counter >= firstDue || stage == release || stage == idle) return false;
        }
    }
    return true;
}

void VoiceLanes::renderAhead(const VoiceInputs& in, StereoFrame* out, int count) noexcept {
    frame_.bank = in.bank;
    std::array<bool, groupCount> attention{};
    HWY_DYNAMIC_DISPATCH(RunEnvelopes)(groups_.data(), frame_, attention.data());
    for (int i = 0; i < count; ++i) living_.play();
    dueNext_ = HWY_DYNAMIC_DISPATCH(RunGroupsAhead)(groups_.data(), frame_, count);
    laneSamples_ += static_cast<uint64_t>(count) * static_cast<uint64_t>(residentCount_);
    // The lanes' outputs in pool order, as render sums them.
    for (int i = 0; i < count; ++i) {
        const auto at = static_cast<std::size_t>(count - 1 - i);
        StereoFrame sum{0.0f, 0.0f};
        for (const Group& g : groups_) {
            const auto lanes = static_cast<std::size_t>(g.lanesInUse);
            for (std::size_t lane = 0; lane < lanes; ++lane) {
                sum.left += g.outL[at].v[lane];
                sum.right += g.outR[at].v[lane];
            }
        }
        out[i] = sum;
    }
}

StereoFrame VoiceLanes::render(VoicePool voices, const VoiceInputs& in, FilterLaneBatch& batch) noexcept {
    if (candidateCount_ == 0) return {0.0f, 0.0f};  // no voice playing
    const float* p = in.parameters;
    if (frameStale(in)) {
        frameParameters_ = in.parameterVersion;
        frameInputs_ = in.frameVersion;
        updateFrame(voices, p, in.discreteVersion);
    }
    frame_.bank = in.bank;
    const Frame& frame = frame_;
    const bool supported = frameSupported_;

    std::array<StereoFrame, poolVoiceCount> out;
    std::array<bool, poolVoiceCount> sounding{};
    std::array<bool, poolVoiceCount> filtered{};
    std::array<bool, poolVoiceCount> living{};  // ticked in the Living Materials lanes
    // The voices playing through their own code; resident ones start their sample in the lanes.
    // When every candidate is resident, none does.
    bool ownCode = candidateCount_ > residentCount_;
    for (std::size_t i = 0; ownCode && i < voices.size(); ++i) {
        if (resident_[i]) {
            sounding[i] = true;
            continue;
        }
        if (!candidate_[i]) continue;
        // The next voice that plays through its own code is asked for while this one plays.
        const int next = static_cast<int>(i + 1);
        if (i + 1 < voices.size() && candidate_[i + 1] && !resident_[i + 1] && !living_.resident(next)) {
            voices[i + 1].prefetch();
        }
        Voice& v = voices[i];
        if (!v.active) {
            candidate_[i] = false;
            --candidateCount_;
            continue;
        }
        sounding[i] = true;
        if (v.controlCounter == 0) recheck_[i] = true;
        if (v.usesLivingMaterials && living_.takes(static_cast<int>(i))) {
            out[i] = {0.0f, 0.0f};
            living[i] = living_.begin(v, static_cast<int>(i), in);
            continue;
        }
        if (!v.beginSampleOn(in.wide, p, in.targets, in.lfo1, in.lfo2, in.wheel, in.pressure, in.bend, in.motion,
                             out[i])) {
            continue;
        }
        // Even a single voice plays faster in the lanes than through its own code.
        if (recheck_[i] && supported) {
            recheck_[i] = false;
            if (canLoad(v, p, frame)) {
                load(v, static_cast<int>(i), frame.unison);
                continue;
            }
        }
        v.renderSourcesOn(in.wide, p, *in.bank, batch, in.discreteVersion);
        filtered[i] = true;
    }
    if (residentCount_ > 0) {
        std::array<bool, groupCount> attention{};
        dueNext_ = HWY_DYNAMIC_DISPATCH(RunEnvelopes)(groups_.data(), frame, attention.data());
        // The control blocks that are due run in the lanes; the voices that ended, and those whose
        // control block changes the filter model, go on in their own code.
        bool framed = false;
        ControlFrame control;
        for (std::size_t group = 0; group < groups_.size(); ++group) {
            Group& g = groups_[group];
            if (!attention[group]) continue;
            if (!framed) {
                control = controlFrame(in);
                framed = true;
            }
            const bool marked = HWY_DYNAMIC_DISPATCH(RunControl)(g, control);
            for (std::size_t lane = 0; lane < static_cast<std::size_t>(width); ++lane) {
                const std::size_t i = group * static_cast<std::size_t>(width) + lane;
                if (i >= voices.size()) break;
                if (g.gateReleased.v[lane] != 0.0f) {
                    // The gate released the voice: the processor reads its flag to choose voices.
                    g.gateReleased.v[lane] = 0.0f;
                    voices[i].released = true;
                }
                if (g.ended.v[lane] == 0.0f && (!marked || g.due.v[lane] == 0.0f)) continue;
                const int index = static_cast<int>(i);
                Voice& v = voices[i];
                if (g.ended.v[lane] != 0.0f) {
                    ownCode = true;  // the voice leaves the lanes: it adds its 0 in pool order
                    sounding[i] = true;
                    store(v, index);
                    v.active = false;
                    v.lastL = 0.0f;
                    v.lastR = 0.0f;
                    out[i] = {0.0f, 0.0f};
                    continue;
                }
                if (g.due.v[lane] == 2.0f) {
                    // The unison layout changed with the modulated pan: the voice works it out.
                    v.updateUnison(p, routes_.unisonCount, g.control.panOffset.v[lane]);
                    loadUnison(v, index);
                    continue;
                }
                // A control block that changes the filter model copies the filters to crossfade
                // them, and the crossfade plays through the voice's own code.
                ownCode = true;
                sounding[i] = true;
                store(v, index);
                v.runControlBlock(p, routes_, in.lfo1, in.lfo2, in.wheel, in.pressure, in.bend, in.motion);
                recheck_[i] = true;
                v.renderSourcesOn(in.wide, p, *in.bank, batch, in.discreteVersion);
                filtered[i] = true;
            }
        }
    }
    living_.play();
    if (residentCount_ > 0) {
        HWY_DYNAMIC_DISPATCH(RunGroups)(groups_.data(), frame);
        laneSamples_ += static_cast<uint64_t>(residentCount_);
    }
    StereoFrame sum{0.0f, 0.0f};
    if (!ownCode) {
        // Only lanes sounded: their outputs in pool order. An empty lane holds -0, the identity of
        // addition: a sum flushed to -0 stays -0, as it does where the voices' own code skips
        // the voices that do not sound. So the empty lanes after the last voice are left out.
        for (const Group& g : groups_) {
            const auto lanes = static_cast<std::size_t>(g.lanesInUse);
            for (std::size_t lane = 0; lane < lanes; ++lane) {
                sum.left += g.outL[0].v[lane];
                sum.right += g.outR[0].v[lane];
            }
        }
        return sum;
    }
    processFilterLanes(batch);
    for (std::size_t i = 0; i < voices.size(); ++i) {
        if (!sounding[i] && !resident_[i]) continue;
        if (resident_[i]) {
            const Group& g = groups_[i / width];
            const std::size_t lane = i % width;
            out[i] = {g.outL[0].v[lane], g.outR[0].v[lane]};
        } else if (filtered[i]) {
            out[i] = voices[i].renderBackOn(in.wide, batch);
        } else if (living[i]) {
            out[i] = living_.end(voices[i], static_cast<int>(i));
        }
        sum.left += out[i].left;
        sum.right += out[i].right;
    }
    return sum;
}

}  // namespace nolve

#endif  // HWY_ONCE
