// The Linux layer's test calls that the validator's and the tree's tests use, for a build of those
// tests on either system. On Windows there are no counts of live objects and no allocation faults:
// the counts read 0 there, so the leak checks are the Linux build's, and a case that needs a fault
// starts with INIMENU_NEEDS_ALLOCATION_FAULTS(), which skips it on Windows.
#pragma once

#ifdef _WIN32
#include <gtest/gtest.h>

#include <cstddef>

constexpr bool kLayerCounts = false;  // TEST_Counts() counts nothing
struct TEST_COUNTS {
    int windows, deviceContexts, gdiObjects, memoryBlocks, files;
};
inline TEST_COUNTS TEST_Counts(void) { return TEST_COUNTS{}; }
inline void TEST_ResetAllocationFaults(void) {}
// Never reached: the cases that call them are skipped first.
inline void TEST_SetAllocationLimit(size_t) {}
inline void TEST_FailNextAllocations(int) {}
#define INIMENU_NEEDS_ALLOCATION_FAULTS() \
    GTEST_SKIP() << "allocation faults are the Linux layer's"
#else
#include "linux/testing.h"
constexpr bool kLayerCounts = true;
#define INIMENU_NEEDS_ALLOCATION_FAULTS() static_cast<void>(0)
#endif
