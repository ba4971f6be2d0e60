// A uniform generator of fractions in [0, 1) for the run.
#pragma once

#include <cstdint>
#include <random>

namespace grmaint {

class RandomSource {
 public:
  void seed(std::uint64_t value) { engine_.seed(value); }
  // 53 random bits scaled below 1: never 1.0, unlike some
  // generate_canonical implementations.
  double fraction() { return static_cast<double>(engine_() >> 11) * (1.0 / 9007199254740992.0); }

 private:
  std::mt19937_64 engine_{0x9e3779b97f4a7c15ULL};
};

}  // namespace grmaint
