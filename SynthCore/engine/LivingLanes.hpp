#pragma once
// Living Materials voices side by side in vector lanes: lm_tick for up to 32 voices at once, bit
// for bit, one voice per lane, and the voice's per-sample glue around it for the voice pool.

#include <array>
#include <cstdint>

#include "SynthCore/bridge/living_materials.h"
#include "SynthCore/engine/Voice.hpp"

namespace nolve {

// A voice is resident in its lane while its modal voice's per-sample state is held here instead
// of in its lm_voice record; the record stays its home (the mode recompute every lm_control_period
// samples runs on it, through lm_update_modes) and is brought up to date by store.
//
// Threading: render thread only; allocates nothing.
class LivingLanes {
public:
    static constexpr int lanes = 32;

    struct alignas(64) Row {
        float v[lanes];
    };
    struct alignas(64) Bits {
        uint32_t v[lanes];
    };

    // lm_voice's fields, one row each; lm_macros as four rows (material, attack, motion, space).
    struct State {
        Row sampleRate;
        std::array<Row, 4> target, current;
        std::array<Row, lm_mode_count> y1, y2, gain, rc, rs;
        Row env, vel, transient, breath, lastNoise, spectral, phase, fundamental;
        Bits rng, age, controlPhase, gated;
        Row noise;       // this sample's noise value, between the two halves of the tick
        Row outL, outR;  // this sample's outputs
        Bits due;        // the lane's modes are recomputed in this sample
    };

    // The modal voice level: a record in a lane, lm_tick for every resident lane, the outputs.
    void load(lm_voice& voice, int lane) noexcept;
    void store(int lane) noexcept;
    bool resident(int lane) const noexcept { return record_[static_cast<std::size_t>(lane)] != nullptr; }
    int residentCount() const noexcept { return residentCount_; }
    // One lm_tick of every resident lane; the samples in left(lane) and right(lane).
    void tick() noexcept;
    float left(int lane) const noexcept { return state_.outL.v[lane]; }
    float right(int lane) const noexcept { return state_.outR.v[lane]; }

    // Whether a Living Materials voice of the pool plays its sample in the lanes: one that is
    // resident, or any while more than one played in the last frame (a lone voice plays faster
    // through its own code). To be asked for every such voice in pool order, then play() once.
    bool takes(int index) noexcept {
        ++seen_;
        return resident(index) || seenLast_ >= 2;
    }
    // The end of the pool's frame: tick() if any voice is resident.
    void play() noexcept {
        seenLast_ = seen_;
        seen_ = 0;
        if (residentCount_ > 0) tick();
    }

    // The voice level, for the pool: Voice::beginSample and renderLivingMaterials around the lanes.
    // begin runs a Living Materials voice's sample up to its modal voice's tick, which the next
    // tick() plays: false (the voice ended, its output 0) when there is none.
    bool begin(Voice& voice, int index, const VoiceInputs& inputs) noexcept;
    // The voice's output once tick() has run.
    StereoFrame end(Voice& voice, int index) noexcept {
        return endLivingMaterials(voice, state_.outL.v[index], state_.outR.v[index]);
    }
    // Hands the voice's state back to its record, if resident.
    void evict(int index) noexcept {
        if (resident(index)) store(index);
    }
    // Voice samples ticked in the lanes so far.
    uint64_t laneSamples() const noexcept { return laneSamples_; }

private:
    // Between the record and the lanes: what lm_is_active reads, and what lm_retune and lm_control set.
    void storeActivity(int lane) noexcept;
    void loadControl(int lane) noexcept;

    State state_{};
    std::array<lm_voice*, lanes> record_{};
    int residentCount_ = 0;
    int seen_ = 0, seenLast_ = 0;  // Living Materials voices asked for in this frame and the last
    uint64_t laneSamples_ = 0;
};

}  // namespace nolve
