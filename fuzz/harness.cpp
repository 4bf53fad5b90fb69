// libFuzzer harness: the entry chosen by VELMORA_FUZZ_ENTRY; a reported fault aborts as a crash.
#include <cstdio>
#include <cstdlib>

#include "fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string problem = velmora::fuzzing::VELMORA_FUZZ_ENTRY(data, size);
  if (!problem.empty()) {
    std::fprintf(stderr, "velmora fuzz: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
