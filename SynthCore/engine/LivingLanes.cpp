// Living Materials voices in vector lanes.
//
// Lane layout: voice i is lane i, for good: every field of lm_voice is a row of 32 values, one per
// lane (LivingLanes::Row), so a vector load of a row reads that field of as many voices as the
// vector holds, and the six modes of a voice are six rows; nothing is gathered per sample. The
// kernel is lm_tick step for step, split where lm_tick recomputes its modes: the first half
// (glide, noise, spectral drift) marks the lanes whose recompute falls due, the recompute runs per
// lane on the voice's own record (lm_update_modes, with the C library's exp, cos and sin), and the
// second half plays the rest. A lane whose velocity is not above 0 keeps its state and gives 0, as
// lm_tick does. Every operation is lm_tick's IEEE single-precision operation in the same order
// (the sums over the modes in mode order), and nothing is fused, so every lane is bit for bit the
// scalar voice on every instruction-set target.
//
// Compiled once per target through Highway; the widest the processor has is chosen at run time.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "SynthCore/engine/LivingLanes.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep

#include <hwy/highway.h>

#include <limits>

#include "SynthCore/base/AudioConstants.hpp"
#include "SynthCore/engine/LivingLanes.hpp"

HWY_BEFORE_NAMESPACE();
namespace nolve {
namespace HWY_NAMESPACE {
namespace {

namespace hn = hwy::HWY_NAMESPACE;
using D = hn::CappedTag<float, LivingLanes::lanes>;
using DU = hn::RebindToUnsigned<D>;
using DI = hn::RebindToSigned<D>;
using V = hn::Vec<D>;
using VU = hn::Vec<DU>;
using M = hn::Mask<D>;
using State = LivingLanes::State;
using Row = LivingLanes::Row;
using Bits = LivingLanes::Bits;

HWY_INLINE V ld(const Row& r, std::size_t o) { return hn::Load(D(), r.v + o); }
HWY_INLINE VU ld(const Bits& r, std::size_t o) { return hn::Load(DU(), r.v + o); }
HWY_INLINE void st(Row& r, std::size_t o, V v) { hn::Store(v, D(), r.v + o); }
HWY_INLINE void st(Bits& r, std::size_t o, VU v) { hn::Store(v, DU(), r.v + o); }
// The new value where the lane plays, the old one elsewhere.
HWY_INLINE void put(Row& r, std::size_t o, M live, V v) { st(r, o, hn::IfThenElse(live, v, ld(r, o))); }
HWY_INLINE void put(Bits& r, std::size_t o, M live, VU v) {
    st(r, o, hn::IfThenElse(hn::RebindMask(DU(), live), v, ld(r, o)));
}
HWY_INLINE V set(float v) { return hn::Set(D(), v); }

HWY_INLINE V flushTiny(V v) { return hn::IfThenZeroElse(hn::Lt(hn::Abs(v), set(lm_flush)), v); }

// sinCycles of living_materials.cpp.
HWY_INLINE V sinCycles(V x) {
    V u = x - set(0.5f);
    u = hn::IfThenElse(hn::Gt(u, set(0.25f)), set(0.5f) - u, hn::IfThenElse(hn::Lt(u, set(-0.25f)), set(-0.5f) - u, u));
    const V t = u * set(twoPi);
    const V t2 = t * t;
    V p = set(lm_sine[0]);
    for (std::size_t k = 1; k < 6; ++k) p = p * t2 + set(lm_sine[k]);
    return hn::Neg(t * p);
}

HWY_INLINE M liveLanes(const State& s, std::size_t o) { return hn::Gt(ld(s.vel, o), hn::Zero(D())); }

}  // namespace

// lm_tick up to the recompute: the macros' glide, the noise and the spectral drift. Marks in `due`
// the lanes whose modes are recomputed in this sample; true if any is.
bool LivingTickFirst(State& s) {
    const D d;
    const std::size_t n = hn::Lanes(d);
    bool anyDue = false;
    for (std::size_t o = 0; o < static_cast<std::size_t>(LivingLanes::lanes); o += n) {
        const M live = liveLanes(s, o);
        if (hn::AllFalse(d, live)) {
            st(s.due, o, hn::Zero(DU()));
            continue;
        }
        const V sr = ld(s.sampleRate, o);
        const V glide = set(0.013f) * sr;
        for (std::size_t m = 0; m < 4; ++m) {
            const V c = ld(s.current[m], o);
            put(s.current[m], o, live, c + (ld(s.target[m], o) - c) / glide);
        }
        VU r = ld(s.rng, o);
        r = hn::Xor(r, hn::ShiftLeft<13>(r));
        r = hn::Xor(r, hn::ShiftRight<17>(r));
        r = hn::Xor(r, hn::ShiftLeft<5>(r));
        put(s.rng, o, live, r);
        const V noise = hn::ConvertTo(d, hn::BitCast(DI(), hn::ShiftRight<8>(r))) * set(0x1p-23f) - set(1.0f);
        st(s.noise, o, noise);
        const V spectral = ld(s.spectral, o);
        put(s.spectral, o, live, spectral + (noise - spectral) * set(1.5e-4f));

        const VU phase = ld(s.controlPhase, o);
        const auto due = hn::And(hn::RebindMask(DU(), live), hn::Eq(phase, hn::Zero(DU())));
        put(s.controlPhase, o, live, hn::And(phase + hn::Set(DU(), 1u), hn::Set(DU(), lm_control_period - 1u)));
        st(s.due, o, hn::IfThenElseZero(due, hn::Set(DU(), 1u)));
        anyDue = anyDue || !hn::AllFalse(DU(), due);
    }
    return anyDue;
}

// The rest of lm_tick: the breath, the strike, the excitation, the six modes and the output.
void LivingTickSecond(State& s) {
    static_assert(lm_control_period == 32u, "the phase wraps with a mask");
    const D d;
    const DU du;
    const std::size_t n = hn::Lanes(d);
    for (std::size_t o = 0; o < static_cast<std::size_t>(LivingLanes::lanes); o += n) {
        const M live = liveLanes(s, o);
        if (hn::AllFalse(d, live)) {
            st(s.outL, o, hn::Zero(d));
            st(s.outR, o, hn::Zero(d));
            continue;
        }
        const V sr = ld(s.sampleRate, o);
        const V fmax = set(0.43f) * sr;
        const V attack = ld(s.current[1], o);
        const V motion = ld(s.current[2], o);
        const V space = ld(s.current[3], o);
        const V one = set(1.0f);

        const M gated = hn::RebindMask(d, hn::Ne(ld(s.gated, o), hn::Zero(du)));
        V env = ld(s.env, o);
        env = hn::IfThenElse(gated, env + (one - env) / ((set(0.008f) + set(0.023f) * (one - attack)) * sr),
                             env - env / ((set(0.025f) + set(0.15f) * space) * sr));
        env = flushTiny(env);
        put(s.env, o, live, env);

        const V noise = ld(s.noise, o);
        const V dn = noise - ld(s.lastNoise, o);
        put(s.lastNoise, o, live, noise);
        V breath = ld(s.breath, o);
        breath = breath + (dn - breath) * set(0.035f);
        put(s.breath, o, live, breath);
        V transient = ld(s.transient, o);
        V strike = (set(0.003f) + set(0.021f) * attack) * dn * transient;
        const VU age = ld(s.age, o);
        strike = hn::IfThenElse(hn::RebindMask(d, hn::Eq(age, hn::Zero(du))),
                                strike + (set(0.52f) + set(0.46f) * attack), strike);
        const VU most = hn::Set(du, std::numeric_limits<uint32_t>::max());
        put(s.age, o, live, hn::IfThenElse(hn::Ne(age, most), age + hn::Set(du, 1u), age));
        transient = transient * (one - one / ((set(0.003f) + set(0.023f) * (one - attack)) * sr));
        put(s.transient, o, live, flushTiny(transient));

        const V fundamental = ld(s.fundamental, o);
        const V step = hn::IfThenElse(hn::Lt(fundamental, fmax), fundamental, fmax);
        V phase = ld(s.phase, o) + step / sr;
        phase = hn::IfThenElse(hn::Ge(phase, one), phase - one, phase);
        put(s.phase, o, live, phase);
        const V e = (set(0.00009f) + set(0.00037f) * motion) * env * (set(0.25f) * breath + sinCycles(phase));

        const V eSide = set(0.22f) * e;
        V sumL = hn::Zero(d);
        V sumR = hn::Zero(d);
        for (std::size_t i = 0; i < lm_mode_count; ++i) {
            const V x = (i == 0 ? e : eSide) + strike;
            const V a = ld(s.y1[i], o);
            const V b = ld(s.y2[i], o);
            const V rc = ld(s.rc[i], o);
            const V rs = ld(s.rs[i], o);
            const V na = flushTiny(rc * a - rs * b + ld(s.gain[i], o) * x);
            const V nb = flushTiny(rs * a + rc * b);
            put(s.y1[i], o, live, na);
            put(s.y2[i], o, live, nb);
            const V q = set(lm_pan[i]) * space;
            sumL = sumL + nb * (one - q);
            sumR = sumR + nb * (one + q);
        }

        const V g = ld(s.vel, o) * set(0.78f);
        const V l = sumL * g;
        const V r = sumR * g;
        st(s.outL, o, hn::IfThenElseZero(live, l / (hn::Abs(l) + one)));
        st(s.outR, o, hn::IfThenElseZero(live, r / (hn::Abs(r) + one)));
    }
}

}  // namespace HWY_NAMESPACE
}  // namespace nolve
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace nolve {

HWY_EXPORT(LivingTickFirst);
HWY_EXPORT(LivingTickSecond);

static_assert(poolVoiceCount <= LivingLanes::lanes);

namespace {

// The fields of lm_voice that are rows, and the macros.
struct Field {
    LivingLanes::Row LivingLanes::State::*row;
    float lm_voice::*field;
};
constexpr Field scalarFields[] = {
    {&LivingLanes::State::sampleRate, &lm_voice::sample_rate},
    {&LivingLanes::State::env, &lm_voice::env},
    {&LivingLanes::State::vel, &lm_voice::vel},
    {&LivingLanes::State::transient, &lm_voice::transient},
    {&LivingLanes::State::breath, &lm_voice::breath},
    {&LivingLanes::State::lastNoise, &lm_voice::last_noise},
    {&LivingLanes::State::spectral, &lm_voice::spectral},
    {&LivingLanes::State::phase, &lm_voice::phase},
    {&LivingLanes::State::fundamental, &lm_voice::fundamental},
};

void toRows(std::array<LivingLanes::Row, 4>& rows, std::size_t lane, const lm_macros& m) noexcept {
    rows[0].v[lane] = m.material;
    rows[1].v[lane] = m.attack;
    rows[2].v[lane] = m.motion;
    rows[3].v[lane] = m.space;
}

lm_macros fromRows(const std::array<LivingLanes::Row, 4>& rows, std::size_t lane) noexcept {
    return lm_macros{rows[0].v[lane], rows[1].v[lane], rows[2].v[lane], rows[3].v[lane]};
}

}  // namespace

void LivingLanes::load(lm_voice& v, int index) noexcept {
    const auto lane = static_cast<std::size_t>(index);
    State& s = state_;
    for (const Field& f : scalarFields) (s.*f.row).v[lane] = v.*f.field;
    toRows(s.target, lane, v.target);
    toRows(s.current, lane, v.current);
    for (std::size_t i = 0; i < lm_mode_count; ++i) {
        s.y1[i].v[lane] = v.y1[i];
        s.y2[i].v[lane] = v.y2[i];
        s.gain[i].v[lane] = v.gain[i];
        s.rc[i].v[lane] = v.rc[i];
        s.rs[i].v[lane] = v.rs[i];
    }
    s.rng.v[lane] = v.rng;
    s.age.v[lane] = v.age;
    s.controlPhase.v[lane] = v.control_phase;
    s.gated.v[lane] = static_cast<uint32_t>(v.gated);
    if (record_[lane] == nullptr) ++residentCount_;
    record_[lane] = &v;
}

void LivingLanes::store(int index) noexcept {
    const auto lane = static_cast<std::size_t>(index);
    State& s = state_;
    lm_voice& v = *record_[lane];
    for (const Field& f : scalarFields) v.*f.field = (s.*f.row).v[lane];
    v.target = fromRows(s.target, lane);
    v.current = fromRows(s.current, lane);
    for (std::size_t i = 0; i < lm_mode_count; ++i) {
        v.y1[i] = s.y1[i].v[lane];
        v.y2[i] = s.y2[i].v[lane];
        v.gain[i] = s.gain[i].v[lane];
        v.rc[i] = s.rc[i].v[lane];
        v.rs[i] = s.rs[i].v[lane];
    }
    v.rng = s.rng.v[lane];
    v.age = s.age.v[lane];
    v.control_phase = s.controlPhase.v[lane];
    v.gated = static_cast<int32_t>(s.gated.v[lane]);
    // An empty lane plays nothing.
    s.vel.v[lane] = 0.0f;
    record_[lane] = nullptr;
    --residentCount_;
}

void LivingLanes::storeActivity(int index) noexcept {
    const auto lane = static_cast<std::size_t>(index);
    const State& s = state_;
    lm_voice& v = *record_[lane];
    v.env = s.env.v[lane];
    v.transient = s.transient.v[lane];
    for (std::size_t i = 0; i < lm_mode_count; ++i) {
        v.y1[i] = s.y1[i].v[lane];
        v.y2[i] = s.y2[i].v[lane];
    }
}

void LivingLanes::loadControl(int index) noexcept {
    const auto lane = static_cast<std::size_t>(index);
    State& s = state_;
    const lm_voice& v = *record_[lane];
    s.fundamental.v[lane] = v.fundamental;
    s.vel.v[lane] = v.vel;
    toRows(s.target, lane, v.target);
}

void LivingLanes::tick() noexcept {
    State& s = state_;
    if (HWY_DYNAMIC_DISPATCH(LivingTickFirst)(s)) {
        for (std::size_t lane = 0; lane < static_cast<std::size_t>(lanes); ++lane) {
            if (s.due.v[lane] == 0) continue;
            lm_voice& v = *record_[lane];
            v.current = fromRows(s.current, lane);
            v.spectral = s.spectral.v[lane];
            lm_update_modes(&v);
            for (std::size_t i = 0; i < lm_mode_count; ++i) {
                s.gain[i].v[lane] = v.gain[i];
                s.rc[i].v[lane] = v.rc[i];
                s.rs[i].v[lane] = v.rs[i];
            }
        }
    }
    HWY_DYNAMIC_DISPATCH(LivingTickSecond)(s);
    laneSamples_ += static_cast<uint64_t>(residentCount_);
}

bool LivingLanes::begin(Voice& v, int index, const VoiceInputs& in) noexcept {
    // Voice::beginSample for a voice that plays Living Materials.
    if (v.gateRemaining >= 1) {
        --v.gateRemaining;
        if (v.gateRemaining == 0) {
            evict(index);
            v.release(in.parameters);
        }
    }
    const bool control = v.controlCounter == 0;
    // The control block reads whether the modal voice still sounds, and retunes and steers it.
    if (control && resident(index)) storeActivity(index);
    if (!beginLivingMaterials(v, in.parameters, in.targets, v.sampleRate(), in.bend)) {
        if (resident(index)) {
            loadControl(index);
            store(index);
        }
        return false;
    }
    if (!resident(index)) {
        load(v.materials.voice, index);
    } else if (control) {
        loadControl(index);
    }
    return true;
}

}  // namespace nolve
#endif  // HWY_ONCE
