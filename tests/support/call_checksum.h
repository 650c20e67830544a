/* The value that every stand-in function of the game's module returns, in C and C++ alike: a
 * hash of a seed (which export, which calling convention) and of every argument in order, so that
 * a call that loses, swaps or misplaces an argument (register or stack) or reaches the other
 * export cannot return it by chance. Host and stand-in compute it each on their side. */
#ifndef TESTS_SUPPORT_CALL_CHECKSUM_H_
#define TESTS_SUPPORT_CALL_CHECKSUM_H_

#include <stdint.h>

static inline uint32_t CallChecksum(uint32_t seed, const uint32_t* arguments, unsigned count) {
  uint32_t sum = 2166136261u ^ seed;
  for (unsigned i = 0; i < count; i++) sum = (sum ^ arguments[i]) * 16777619u;
  return sum;
}

#endif /* TESTS_SUPPORT_CALL_CHECKSUM_H_ */
