#pragma once
/// Reproducible pseudo-random numbers: the Mersenne Twister MT19937 with the classic seeding by the
/// multiplier 69069, so that the same seed always grows the same plant. Not thread-safe: `get`
/// advances the generator.

#include <array>
#include <cstdint>

namespace mt {

class Random {
public:
    static constexpr unsigned long kDefaultSeed = 4357;

    /// Seeded with `kDefaultSeed`.
    Random() { seed(kDefaultSeed); }
    /// Only the low 32 bits of s count.
    explicit Random(unsigned long s) { seed(s); }

    /// Restarts the sequence; only the low 32 bits of s count.
    void seed(unsigned long s) {
        state_[0] = static_cast<std::uint32_t>(s & 0xffffffffUL);
        for (int i = 1; i < kWords; ++i)
            state_[i] = 69069U * state_[i - 1]; // wraps modulo 2^32
        index_ = kWords;
    }

    /// The next number of the sequence, in [0, 1] with both ends possible.
    double get() {
        if (index_ >= kWords) {
            if (index_ == kUnseeded)
                seed(kDefaultSeed);
            regenerate();
        }
        std::uint32_t y = state_[index_++];
        y ^= y >> 11;
        y ^= (y << 7) & 0x9d2c5680U;
        y ^= (y << 15) & 0xefc60000U;
        y ^= y >> 18;
        return y / 4294967295.0;
    }

private:
    static constexpr int kWords = 624;
    static constexpr int kShift = 397;
    static constexpr int kUnseeded = kWords + 1;

    static std::uint32_t twist(std::uint32_t upper, std::uint32_t lower, std::uint32_t far) {
        std::uint32_t y = (upper & 0x80000000U) | (lower & 0x7fffffffU);
        return far ^ (y >> 1) ^ ((y & 1U) ? 0x9908b0dfU : 0U);
    }

    void regenerate() {
        for (int k = 0; k < kWords - 1; ++k)
            state_[k] = twist(state_[k], state_[k + 1], state_[(k + kShift) % kWords]);
        state_[kWords - 1] = twist(state_[kWords - 1], state_[0], state_[kShift - 1]);
        index_ = 0;
    }

    std::array<std::uint32_t, kWords> state_{};
    int index_ = kUnseeded;
};

} // namespace mt
