// The check of the fuzz targets: a broken invariant names itself on standard error and
// aborts, so libFuzzer keeps the input that broke it as a crash reproducer.
#pragma once

#include <cstdio>
#include <cstdlib>

#define VUNO_FUZZ_CHECK(condition)                                                            \
  do {                                                                                        \
    if (!(condition)) {                                                                       \
      std::fprintf(stderr, "invariant broken: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
      std::abort();                                                                           \
    }                                                                                         \
  } while (0)
