// Filters of many voices at once.
//
// Lane layout: a family's lanes (ladders, or state-variable filters) are gathered into columns,
// one array per field of AnalogFilter (z1, z2, ... or ic1, ic2, and the coefficients), so lane i
// of every column is filter i of the batch. A vector of N lanes then runs N filters through the
// step that AnalogFilter::process runs on one (AnalogFilterStep-inl.hpp, the single definition
// of the arithmetic), twice per sample, and the columns are written back to the filters. The
// saturation ahead of the filter (tanh, times the makeup gain) runs on the same vectors.
//
// Compiled once per instruction-set target through Highway; the widest the processor has is
// chosen at run time. Every operation is one IEEE single-precision operation and nothing is
// fused, so each lane's results are bit for bit those of tanh4 and AnalogFilter::process.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "SynthCore/engine/FilterLanes.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep

#include <hwy/highway.h>

#include "SynthCore/dsp/AnalogFilterStep-inl.hpp"
#include "SynthCore/engine/FilterLanes.hpp"
#include "SynthCore/engine/FilterLanesTanh-inl.hpp"

HWY_BEFORE_NAMESPACE();
namespace nolve {
namespace HWY_NAMESPACE {
namespace {

namespace hn = hwy::HWY_NAMESPACE;
using Family = FilterLaneBatch::Family;
constexpr std::size_t columnSize = FilterLaneBatch::size;

// At most 8 lanes: wider vectors gain nothing for two dozen voices.
using D = hn::CappedTag<float, 8>;
using L = VectorLanes<D>;
using V = L::V;
using M = L::M;

struct Column {
    alignas(64) float v[columnSize];
};

HWY_INLINE void pad(Family& f, int padded, AnalogFilter* scratch) {
    for (int i = f.count; i < padded; ++i) {
        const auto at = static_cast<std::size_t>(i);
        f.filter[at] = scratch;
        f.in0[at] = f.in1[at] = 0.0f;
        f.makeup[at] = 1.0f;
    }
}

// The two saturated, scaled inputs of the lanes at `at`.
HWY_INLINE void inputs(const Family& f, std::size_t at, V& x0, V& x1) {
    const D d;
    const V makeup = hn::Load(d, f.makeup.data() + at);
    x0 = tanhLanes(d, hn::Load(d, f.in0.data() + at)) * makeup;
    x1 = tanhLanes(d, hn::Load(d, f.in1.data() + at)) * makeup;
}

void RunLadders(Family& f) {
    const D d;
    const int n = static_cast<int>(hn::Lanes(d));
    AnalogFilter scratch;
    scratch.model = AnalogFilter::ladder24;
    const int padded = (f.count + n - 1) / n * n;
    pad(f, padded, &scratch);
    Column z1, z2, z3, z4, alpha, feedback, twelve;
    for (std::size_t i = 0; i < static_cast<std::size_t>(padded); ++i) {
        const AnalogFilter& a = *f.filter[i];
        z1.v[i] = a.z1;
        z2.v[i] = a.z2;
        z3.v[i] = a.z3;
        z4.v[i] = a.z4;
        alpha.v[i] = a.alpha;
        feedback.v[i] = a.feedback;
        twelve.v[i] = a.model == AnalogFilter::ladder12 ? 1.0f : 0.0f;
    }
    Column cleared;
    for (std::size_t at = 0; at < static_cast<std::size_t>(padded); at += static_cast<std::size_t>(n)) {
        LadderState<L> s{hn::Load(d, z1.v + at),
                         hn::Load(d, z2.v + at),
                         hn::Load(d, z3.v + at),
                         hn::Load(d, z4.v + at),
                         {},
                         {},
                         {},
                         {}};
        s.s1 = saturateLanes<L>(s.z1);
        s.s2 = saturateLanes<L>(s.z2);
        s.s3 = saturateLanes<L>(s.z3);
        s.s4 = saturateLanes<L>(s.z4);
        const V fb = hn::Load(d, feedback.v + at);
        const LadderSettings<L> c{hn::Load(d, alpha.v + at), fb, L::set(1.0f) + L::set(0.15f) * fb,
                                  hn::Load(d, twelve.v + at) != hn::Zero(d)};
        V x0, x1;
        inputs(f, at, x0, x1);
        M gone = hn::FirstN(d, 0);
        V y0, y1;
        ladderSteps<L, 1>(&s, &c, &x0, &y0, &gone);
        ladderSteps<L, 1>(&s, &c, &x1, &y1, &gone);
        hn::Store(y0, d, f.out0.data() + at);
        hn::Store(y1, d, f.out1.data() + at);
        hn::Store(s.z1, d, z1.v + at);
        hn::Store(s.z2, d, z2.v + at);
        hn::Store(s.z3, d, z3.v + at);
        hn::Store(s.z4, d, z4.v + at);
        hn::Store(hn::IfThenElseZero(gone, L::set(1.0f)), d, cleared.v + at);
    }
    for (std::size_t i = 0; i < static_cast<std::size_t>(f.count); ++i) {
        AnalogFilter& a = *f.filter[i];
        a.z1 = z1.v[i];
        a.z2 = z2.v[i];
        a.z3 = z3.v[i];
        a.z4 = z4.v[i];
        if (cleared.v[i] != 0.0f) a.ic1 = a.ic2 = 0.0f;
    }
    f.count = 0;
}

void RunStateVariables(Family& f) {
    const D d;
    const int n = static_cast<int>(hn::Lanes(d));
    AnalogFilter scratch;
    scratch.model = AnalogFilter::lowPass;
    const int padded = (f.count + n - 1) / n * n;
    pad(f, padded, &scratch);
    Column ic1, ic2, g, k, feedback, model;
    for (std::size_t i = 0; i < static_cast<std::size_t>(padded); ++i) {
        const AnalogFilter& a = *f.filter[i];
        ic1.v[i] = a.ic1;
        ic2.v[i] = a.ic2;
        g.v[i] = a.g;
        k.v[i] = a.k;
        feedback.v[i] = a.feedback;
        model.v[i] = static_cast<float>(a.model);
    }
    Column cleared;
    for (std::size_t at = 0; at < static_cast<std::size_t>(padded); at += static_cast<std::size_t>(n)) {
        StateVariableState<L> s{hn::Load(d, ic1.v + at), hn::Load(d, ic2.v + at)};
        const V gg = hn::Load(d, g.v + at);
        const V kk = hn::Load(d, k.v + at);
        const V m = hn::Load(d, model.v + at);
        const StateVariableSettings<L> c{gg,
                                         kk,
                                         L::set(0.12f) * hn::Load(d, feedback.v + at),
                                         L::set(1.0f) + gg * (gg + kk),
                                         m >= L::set(static_cast<float>(AnalogFilter::biteLow)),
                                         hn::Or(m == L::set(static_cast<float>(AnalogFilter::lowPass)),
                                                m == L::set(static_cast<float>(AnalogFilter::biteLow))),
                                         hn::Or(m == L::set(static_cast<float>(AnalogFilter::highPass)),
                                                m >= L::set(static_cast<float>(AnalogFilter::biteHigh))),
                                         m == L::set(static_cast<float>(AnalogFilter::bandPass))};
        V x0, x1;
        inputs(f, at, x0, x1);
        M gone = hn::FirstN(d, 0);
        V y0, y1;
        stateVariableSteps<L, 1>(&s, &c, &x0, &y0, &gone);
        stateVariableSteps<L, 1>(&s, &c, &x1, &y1, &gone);
        hn::Store(y0, d, f.out0.data() + at);
        hn::Store(y1, d, f.out1.data() + at);
        hn::Store(s.ic1, d, ic1.v + at);
        hn::Store(s.ic2, d, ic2.v + at);
        hn::Store(hn::IfThenElseZero(gone, L::set(1.0f)), d, cleared.v + at);
    }
    for (std::size_t i = 0; i < static_cast<std::size_t>(f.count); ++i) {
        AnalogFilter& a = *f.filter[i];
        a.ic1 = ic1.v[i];
        a.ic2 = ic2.v[i];
        if (cleared.v[i] != 0.0f) a.z1 = a.z2 = a.z3 = a.z4 = 0.0f;
    }
    f.count = 0;
}

}  // namespace

void ProcessFilterLanes(FilterLaneBatch& batch) {
    if (batch.ladders.count > 0) RunLadders(batch.ladders);
    if (batch.stateVariables.count > 0) RunStateVariables(batch.stateVariables);
}

int64_t Target() { return HWY_TARGET; }

// Highway numbers better targets lower.
bool Wide() { return HWY_ARCH_X86 && HWY_TARGET <= HWY_AVX2; }

void Tanh4(float* values) {
    const hn::CappedTag<float, 4> d4;
    for (std::size_t i = 0; i < 4; i += hn::Lanes(d4)) {
        hn::StoreU(tanhLanes(d4, hn::LoadU(d4, values + i)), d4, values + i);
    }
}

}  // namespace HWY_NAMESPACE
}  // namespace nolve
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace nolve {

HWY_EXPORT(ProcessFilterLanes);
HWY_EXPORT(Tanh4);
HWY_EXPORT(Target);
HWY_EXPORT(Wide);

bool filterLanesWide() noexcept { return HWY_DYNAMIC_DISPATCH(Wide)(); }

int64_t filterLanesTarget() noexcept { return HWY_DYNAMIC_DISPATCH(Target)(); }

void processFilterLanes(FilterLaneBatch& batch) noexcept { HWY_DYNAMIC_DISPATCH(ProcessFilterLanes)(batch); }

void tanh4(float* values) noexcept { HWY_DYNAMIC_DISPATCH(Tanh4)(values); }

int FilterLaneBatch::add(AnalogFilter* filter, float in0, float in1, float makeup) noexcept {
    const bool ladder = filter->model < AnalogFilter::lowPass;
    Family& f = ladder ? ladders : stateVariables;
    NOLVE_CHECK(f.count < capacity, "too many filter lanes in one batch");
    const auto at = static_cast<std::size_t>(f.count);
    f.filter[at] = filter;
    f.in0[at] = in0;
    f.in1[at] = in1;
    f.makeup[at] = makeup;
    const int handle = f.count | (ladder ? 0 : stateVariableBit);
    ++f.count;
    return handle;
}

void processFilterLanesOneByOne(FilterLaneBatch& batch) noexcept {
    for (FilterLaneBatch::Family* f : {&batch.ladders, &batch.stateVariables}) {
        for (std::size_t i = 0; i < static_cast<std::size_t>(f->count); ++i) {
            alignas(16) float q[4] = {f->in0[i], f->in1[i], 0.0f, 0.0f};
            tanh4(q);
            f->out0[i] = f->filter[i]->process(q[0] * f->makeup[i]);
            f->out1[i] = f->filter[i]->process(q[1] * f->makeup[i]);
        }
        f->count = 0;
    }
}

}  // namespace nolve
#endif  // HWY_ONCE
