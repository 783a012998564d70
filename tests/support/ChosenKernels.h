#pragma once
// The check that a kernel family draws with the set QUARN_KERNELS chooses: the best usable one
// when it is unset, the portable one under QUARN_KERNELS=portable (a CTest run of its own, since
// the choice is made once per process).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace quarn::test {

template <class K>
void ExpectChosenFollowsQuarnKernels(const K& chosen, const std::vector<const K*>& usable) {
    ASSERT_FALSE(usable.empty());
    const char* forced = std::getenv("QUARN_KERNELS");
    if (forced == nullptr)
        EXPECT_EQ(&chosen, usable.back()) << chosen.Name;
    else if (std::strcmp(forced, "portable") == 0)
        EXPECT_EQ(&chosen, usable.front()) << chosen.Name;
    else
        GTEST_SKIP() << "QUARN_KERNELS=" << forced;
}

}  // namespace quarn::test
