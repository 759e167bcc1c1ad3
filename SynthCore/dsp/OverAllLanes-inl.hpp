// A function of one vector applied to a run of floats: whole vectors in place, the rest through a
// zero-padded copy. Included once per instruction-set target.

#if defined(NOLVE_OVER_ALL_LANES_INL_) == defined(HWY_TARGET_TOGGLE)
#ifdef NOLVE_OVER_ALL_LANES_INL_
#undef NOLVE_OVER_ALL_LANES_INL_
#else
#define NOLVE_OVER_ALL_LANES_INL_
#endif

#include <cstddef>
#include <cstring>

#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace nolve {
namespace HWY_NAMESPACE {

template <class D, class Lanes>
HWY_INLINE void overAllLanes(D d, float* values, std::size_t n, Lanes lanes) {
    namespace hn = hwy::HWY_NAMESPACE;
    const std::size_t count = hn::Lanes(d);
    std::size_t i = 0;
    for (; i + count <= n; i += count) hn::StoreU(lanes(hn::LoadU(d, values + i)), d, values + i);
    if (i < n) {
        HWY_ALIGN float rest[hn::MaxLanes(d)] = {};
        std::memcpy(rest, values + i, (n - i) * sizeof(float));
        hn::Store(lanes(hn::Load(d, rest)), d, rest);
        std::memcpy(values + i, rest, (n - i) * sizeof(float));
    }
}

}  // namespace HWY_NAMESPACE
}  // namespace nolve
HWY_AFTER_NAMESPACE();

#endif  // NOLVE_OVER_ALL_LANES_INL_
