// tanh of every lane, the saturation ahead of the character filter: the same operations on every
// instruction-set target, so every width gives the same bits. Included once per target.

#if defined(NOLVE_FILTER_LANES_TANH_INL_) == defined(HWY_TARGET_TOGGLE)
#ifdef NOLVE_FILTER_LANES_TANH_INL_
#undef NOLVE_FILTER_LANES_TANH_INL_
#else
#define NOLVE_FILTER_LANES_TANH_INL_
#endif

#include <cstdint>
#include <limits>

#include <hwy/highway.h>

#include "SynthCore/dsp/AnalogFilterStep-inl.hpp"

HWY_BEFORE_NAMESPACE();
namespace nolve {
namespace HWY_NAMESPACE {

// exp of values in [0, 20]: the Cephes single-precision reduction and polynomial.
template <class D>
HWY_INLINE hwy::HWY_NAMESPACE::Vec<D> expLanes(D d, hwy::HWY_NAMESPACE::Vec<D> value) noexcept {
    namespace hn = hwy::HWY_NAMESPACE;
    using V = hn::Vec<D>;
    const hn::RebindToSigned<D> di;
    V x = value;
    const auto n = hn::ConvertTo(di, x * hn::Set(d, 1.44269504088896341f) + hn::Set(d, 0.5f));
    const V fn = hn::ConvertTo(d, n);
    x = (x - fn * hn::Set(d, 0.693359375f)) - fn * hn::Set(d, -2.12194440e-4f);
    const V z = x * x;
    V y = hn::Set(d, 1.9875691500e-4f);
    y = y * x + hn::Set(d, 1.3981999507e-3f);
    y = y * x + hn::Set(d, 8.3334519073e-3f);
    y = y * x + hn::Set(d, 4.1665795894e-2f);
    y = y * x + hn::Set(d, 1.6666665459e-1f);
    y = y * x + hn::Set(d, 5.0000001201e-1f);
    y = (y * z + x) + hn::Set(d, 1.0f);
    return y * hn::BitCast(d, hn::ShiftLeft<23>(n + hn::Set(di, 127)));
}

template <class D>
HWY_INLINE hwy::HWY_NAMESPACE::Vec<D> tanhLanes(D d, hwy::HWY_NAMESPACE::Vec<D> x) noexcept {
    namespace hn = hwy::HWY_NAMESPACE;
    using V = hn::Vec<D>;
    using L = VectorLanes<D>;
    const hn::RebindToSigned<D> di;
    const auto signBit = hn::Set(di, std::numeric_limits<int32_t>::min());
    const auto bits = hn::BitCast(di, x);
    const V magnitude = hn::BitCast(d, hn::AndNot(signBit, bits));
    // Near 0 an odd polynomial; beyond, 1 - 2 / (exp(2|x|) + 1), which no longer cancels. Both
    // work on |x| and the sign goes back on at the end (tanh is odd, and -0 stays -0).
    const V z = x * x;
    V p = hn::Set(d, -5.70498872745e-3f);
    p = p * z + hn::Set(d, 2.06390887954e-2f);
    p = p * z + hn::Set(d, -5.37397155531e-2f);
    p = p * z + hn::Set(d, 1.33314422036e-1f);
    p = p * z + hn::Set(d, -3.33332819422e-1f);
    const V small = p * z * magnitude + magnitude;
    const V a = L::minOr(magnitude, hn::Set(d, 10.0f));
    const V large = hn::Set(d, 1.0f) - hn::Set(d, 2.0f) / (expLanes(d, a + a) + hn::Set(d, 1.0f));
    const V unsignedOut = hn::IfThenElse(magnitude < hn::Set(d, 0.625f), small, large);
    const V out = hn::BitCast(d, hn::Or(hn::BitCast(di, unsignedOut), hn::And(bits, signBit)));
    // Not(x == x) rather than x != x, whose NaN result differs between the targets.
    return hn::IfThenElse(hn::Not(x == x), x, out);
}

}  // namespace HWY_NAMESPACE
}  // namespace nolve
HWY_AFTER_NAMESPACE();

#endif  // NOLVE_FILTER_LANES_TANH_INL_
