// The one seeded random generator of the tests, the benchmarks and the generators: splitmix64,
// which gives the same sequence for a seed with every compiler and standard library (the
// engines of <random> do too, but their distributions do not), and is small and fast enough
// for workloads of gigabytes.
#ifndef QUELMOR_TESTKIT_SEEDED_RANDOM_H_
#define QUELMOR_TESTKIT_SEEDED_RANDOM_H_

#include <concepts>
#include <cstdint>

namespace quelmor::test {

class SeededRandom {
 public:
  explicit SeededRandom(std::uint64_t seed) : state_(seed) {}

  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }

  // A whole number below `bound`, which is above 0. The remainder's bias is below 2^-32 for
  // the bounds the tests use.
  std::uint32_t Below(std::uint64_t bound) { return static_cast<std::uint32_t>(Next() % bound); }
  // A whole number from `low` to `high`, both included.
  template <std::integral T>
  T Between(T low, T high) {
    return static_cast<T>(low +
                          static_cast<T>(Next() % static_cast<std::uint64_t>(high - low + 1)));
  }
  bool OneIn(std::uint64_t n) { return Next() % n == 0; }
  std::uint8_t Byte() { return static_cast<std::uint8_t>(Next()); }

  // Next(), called as the engines of <random> are.
  std::uint64_t operator()() { return Next(); }

 private:
  std::uint64_t state_;
};

}  // namespace quelmor::test

#endif  // QUELMOR_TESTKIT_SEEDED_RANDOM_H_
