#pragma once
// SplitMixRandom: splitmix64 with its distributions written out here, so that one seed gives the
// same sequence on every platform and library version (the standard distributions may differ
// between implementations). Used wherever generated data must be reproducible: the demo city and
// the synthetic maps of the tools and benchmarks.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class SplitMixRandom
{
public:
    explicit SplitMixRandom(uint64_t seed) : m_state(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {}

    uint64_t next()
    {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    double range(double lo, double hi) { return lo + (hi - lo) * unit(); }
    // Uniform integer in [lo, hi].
    int between(int lo, int hi) { return hi <= lo ? lo : lo + int(next() % uint64_t(int64_t(hi) - lo + 1)); }
    bool chance(double p) { return unit() < p; }
    // Index chosen with probability proportional to its weight (weights >= 0, not all 0).
    int weighted(const std::vector<double> &weights)
    {
        double total = 0;
        for (double w : weights)
            total += w;
        double r = unit() * total;
        for (size_t i = 0; i < weights.size(); ++i) {
            r -= weights[i];
            if (r < 0)
                return int(i);
        }
        return int(weights.size()) - 1;
    }
    template <typename T>
    const T &pick(const std::vector<T> &items) { return items[size_t(between(0, int(items.size()) - 1))]; }
    template <typename T, size_t N>
    const T &pick(const T (&items)[N]) { return items[size_t(between(0, int(N) - 1))]; }
    template <typename T>
    void shuffle(std::vector<T> &items)
    {
        for (size_t i = items.size(); i > 1; --i)
            std::swap(items[i - 1], items[size_t(between(0, int(i) - 1))]);
    }
    // A generator of its own for one part of the city, so that adding draws to one part leaves
    // the others unchanged.
    SplitMixRandom fork(uint64_t salt) { return SplitMixRandom(next() ^ (salt * 0xD6E8FEB86659FD93ull)); }

private:
    uint64_t m_state;
};

