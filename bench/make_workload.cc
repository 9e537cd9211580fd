// Writes one synthetic model file: make_workload KIND SIZE SEED OUTPUT, with KIND dense, garbage
// or mixed and SIZE in bytes or with a K, M or G suffix (binary units: 16M is 16 MiB).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/workload.h"

namespace {

bool ParseSize(const std::string& text, std::uint64_t* size) {
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
  if (end == text.c_str()) return false;
  std::uint64_t unit = 1;
  const std::string suffix = end;
  if (suffix == "K") {
    unit = 1ull << 10;
  } else if (suffix == "M") {
    unit = 1ull << 20;
  } else if (suffix == "G") {
    unit = 1ull << 30;
  } else if (!suffix.empty()) {
    return false;
  }
  *size = value * unit;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: make_workload dense|garbage|mixed SIZE SEED OUTPUT\n");
    return 2;
  }
  const auto kind = quelmor::bench::ParseWorkloadKind(argv[1]);
  std::uint64_t size = 0;
  char* seed_end = nullptr;
  const std::uint64_t seed = std::strtoull(argv[3], &seed_end, 0);
  if (!kind || !ParseSize(argv[2], &size) || *seed_end != '\0') {
    std::fprintf(stderr, "make_workload: bad kind, size or seed\n");
    return 2;
  }
  std::FILE* file = std::fopen(argv[4], "wb");
  if (file == nullptr) {
    std::perror(argv[4]);
    return 1;
  }
  bool failed = false;
  struct Target {
    std::FILE* file;
    bool* failed;
  } target{file, &failed};
  quelmor::bench::GenerateWorkload(
      *kind, size, seed,
      {.context = &target, .write = [](void* context, const std::uint8_t* data, std::size_t n) {
         auto& t = *static_cast<Target*>(context);
         if (std::fwrite(data, 1, n, t.file) != n) *t.failed = true;
       }});
  if (std::fclose(file) != 0 || failed) {
    std::perror(argv[4]);
    return 1;
  }
  return 0;
}
