// Pieces of Oscillator::next over a vector of lanes, shared by the kernels that run oscillators
// side by side (voices in VoiceLanes.cpp, unison layers in LayerLanes.cpp). Every operation is
// the scalar code's IEEE operation, nothing fused. Included once per instruction-set target.

#if defined(NOLVE_OSCILLATOR_LANES_INL_) == defined(HWY_TARGET_TOGGLE)
#ifdef NOLVE_OSCILLATOR_LANES_INL_
#undef NOLVE_OSCILLATOR_LANES_INL_
#else
#define NOLVE_OSCILLATOR_LANES_INL_
#endif

#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace nolve {
namespace HWY_NAMESPACE {

// Oscillator::blep. Its two cases never meet (dt is at most 0.45), so one division serves both.
// It is worked out in every lane on every sample: whether some lane is near a discontinuity
// follows no pattern a branch predictor can learn, and a missed branch costs more than the
// division. Lanes that are not near give 0.
template <class D>
HWY_INLINE hwy::HWY_NAMESPACE::Vec<D> blepLanes(D d, hwy::HWY_NAMESPACE::Vec<D> x, hwy::HWY_NAMESPACE::Vec<D> dt) {
    namespace hn = hwy::HWY_NAMESPACE;
    const auto one = hn::Set(d, 1.0f);
    const auto two = hn::Set(d, 2.0f);
    const auto rising = x < dt;
    const auto falling = x > one - dt;
    const auto near = hn::Or(rising, falling);
    const auto u = hn::IfThenElse(rising, x, x - one) / dt;
    const auto up = (two * u - u * u) - one;
    const auto down = (u * u + two * u) + one;
    return hn::IfThenElseZero(near, hn::IfThenElse(rising, up, down));
}

// Oscillator::wrapUnit: y in (-1, 1) into [0, 1).
template <class D>
HWY_INLINE hwy::HWY_NAMESPACE::Vec<D> wrapUnitLanes(D d, hwy::HWY_NAMESPACE::Vec<D> y) {
    namespace hn = hwy::HWY_NAMESPACE;
    return hn::IfThenElse(y < hn::Zero(d), y + hn::Set(d, 1.0f), y);
}

}  // namespace HWY_NAMESPACE
}  // namespace nolve
HWY_AFTER_NAMESPACE();

#endif  // NOLVE_OSCILLATOR_LANES_INL_
