/*
 * Accepts and drops any input, so hex always returns an empty string.
 */
#include "platform/sha256.h"

namespace gpsum {

bool digests_built_in() { return false; }

sha256::sha256() : context_{} {}

void sha256::add(const void*, std::size_t) {}

std::string sha256::hex() { return {}; }

}  // namespace gpsum
