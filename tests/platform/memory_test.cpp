// GlobalAlloc / LocalAlloc blocks: fixed and movable, locking, reallocation, failures and the
// allocation fault hooks.
#include "linux/testing.h"
#include "winapi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class Memory : public ::testing::Test {
protected:
    void TearDown() override { TEST_ResetAllocationFaults(); }
};

// Fills a block's bytes with 1, 2, 3, ...
void Fill(unsigned char* bytes, size_t count) {
    for (size_t i = 0; i < count; i++) bytes[i] = static_cast<unsigned char>(i + 1);
}

bool HoldsFill(const unsigned char* bytes, size_t count) {
    for (size_t i = 0; i < count; i++) {
        if (bytes[i] != static_cast<unsigned char>(i + 1)) return false;
    }
    return true;
}

bool AllZero(const unsigned char* bytes, size_t count) {
    for (size_t i = 0; i < count; i++) {
        if (bytes[i]) return false;
    }
    return true;
}

TEST_F(Memory, FixedBlockIsItsOwnPointerAndCounts) {
    int before = TEST_Counts().memoryBlocks;
    HGLOBAL block = GlobalAlloc(GPTR, 100);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(TEST_Counts().memoryBlocks, before + 1);
    EXPECT_EQ(GlobalLock(block), block);
    EXPECT_TRUE(GlobalUnlock(block));
    EXPECT_EQ(GlobalSize(block), 100u);
    EXPECT_TRUE(AllZero(static_cast<unsigned char*>(block), 100));
    EXPECT_EQ(GlobalFree(block), nullptr);
    EXPECT_EQ(TEST_Counts().memoryBlocks, before);

    HLOCAL local = LocalAlloc(LPTR, 8);
    ASSERT_NE(local, nullptr);
    EXPECT_TRUE(AllZero(static_cast<unsigned char*>(local), 8));
    EXPECT_EQ(LocalFree(local), nullptr);
    EXPECT_EQ(TEST_Counts().memoryBlocks, before);
}

TEST_F(Memory, MovableBlockCountsItsLocks) {
    HGLOBAL block = GlobalAlloc(GHND, 32);
    ASSERT_NE(block, nullptr);
    auto* first = static_cast<unsigned char*>(GlobalLock(block));
    ASSERT_NE(first, nullptr);
    EXPECT_NE(static_cast<void*>(first), block);
    EXPECT_TRUE(AllZero(first, 32));
    EXPECT_EQ(GlobalLock(block), first);

    EXPECT_TRUE(GlobalUnlock(block));  // one lock left
    SetLastError(12345);
    EXPECT_FALSE(GlobalUnlock(block));  // the last lock goes
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_FALSE(GlobalUnlock(block));  // there was none
    EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST_F(Memory, EmptyMovableBlockLocksToNullUntilGrown) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalLock(block), nullptr);
    EXPECT_EQ(GlobalSize(block), 0u);
    ASSERT_EQ(GlobalReAlloc(block, 16, GMEM_ZEROINIT), block);
    auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
    ASSERT_NE(bytes, nullptr);
    EXPECT_TRUE(AllZero(bytes, 16));
    GlobalUnlock(block);
    ASSERT_EQ(GlobalReAlloc(block, 0, 0), block);  // unlocked: discarded again
    EXPECT_EQ(GlobalLock(block), nullptr);
    EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST_F(Memory, MovableReAllocKeepsContentsAndZeroFillsOnRequest) {
    struct Case {
        size_t from, to;
        UINT flags;
    };
    const Case cases[] = {
        {16, 4096, GMEM_ZEROINIT}, {16, 4096, 0}, {4096, 8, 0}, {8, 8, GMEM_ZEROINIT},
        {64, 65, GMEM_MOVEABLE | GMEM_ZEROINIT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to) + " flags " +
                     std::to_string(c.flags));
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, c.from);
        ASSERT_NE(block, nullptr);
        Fill(static_cast<unsigned char*>(GlobalLock(block)), c.from);
        GlobalUnlock(block);
        ASSERT_EQ(GlobalReAlloc(block, c.to, c.flags), block);  // a movable block keeps its handle
        EXPECT_EQ(GlobalSize(block), c.to);
        auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
        size_t kept = c.from < c.to ? c.from : c.to;
        EXPECT_TRUE(HoldsFill(bytes, kept));
        if ((c.flags & GMEM_ZEROINIT) && c.to > c.from) {
            EXPECT_TRUE(AllZero(bytes + c.from, c.to - c.from));
        }
        GlobalUnlock(block);
        EXPECT_EQ(GlobalFree(block), nullptr);
    }
}

TEST_F(Memory, FailedReAllocLeavesTheBlockAsItWas) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 64);
    ASSERT_NE(block, nullptr);
    Fill(static_cast<unsigned char*>(GlobalLock(block)), 64);
    GlobalUnlock(block);

    TEST_FailNextAllocations(1);
    EXPECT_EQ(GlobalReAlloc(block, 1 << 20, 0), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    TEST_SetAllocationLimit(1000);
    EXPECT_EQ(GlobalReAlloc(block, 1001, GMEM_MOVEABLE), nullptr);
    EXPECT_EQ(GlobalReAlloc(block, SIZE_T{0x80000000}, GMEM_MOVEABLE), nullptr);

    EXPECT_EQ(GlobalSize(block), 64u);
    auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
    EXPECT_TRUE(HoldsFill(bytes, 64));
    GlobalUnlock(block);
    EXPECT_EQ(GlobalReAlloc(block, 1000, 0), block);  // within the limit
    EXPECT_EQ(GlobalFree(block), nullptr);
}

// A locked block, or a fixed one, moves only when the caller allows it, so that pointers held
// stay good; a fixed block that moves has a new handle and the old one is gone.
TEST_F(Memory, BlocksMoveOnlyWithGmemMoveable) {
    HGLOBAL movable = GlobalAlloc(GMEM_MOVEABLE, 64);
    auto* held = static_cast<unsigned char*>(GlobalLock(movable));
    Fill(held, 64);
    EXPECT_EQ(GlobalReAlloc(movable, 1 << 16, 0), nullptr);
    EXPECT_EQ(GlobalReAlloc(movable, 32, 0), movable);  // shrinking stays in place
    EXPECT_EQ(GlobalLock(movable), held);
    EXPECT_EQ(GlobalReAlloc(movable, 1 << 16, GMEM_MOVEABLE), movable);
    EXPECT_TRUE(HoldsFill(static_cast<unsigned char*>(GlobalLock(movable)), 32));
    EXPECT_EQ(GlobalFree(movable), nullptr);

    HGLOBAL fixed = GlobalAlloc(GMEM_FIXED, 64);
    Fill(static_cast<unsigned char*>(fixed), 64);
    EXPECT_EQ(GlobalReAlloc(fixed, 16, 0), fixed);
    EXPECT_EQ(GlobalReAlloc(fixed, 1 << 16, 0), nullptr);
    HGLOBAL moved = GlobalReAlloc(fixed, 1 << 16, GMEM_MOVEABLE | GMEM_ZEROINIT);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(GlobalSize(moved), size_t{1} << 16);
    EXPECT_TRUE(HoldsFill(static_cast<unsigned char*>(moved), 16));
    EXPECT_TRUE(AllZero(static_cast<unsigned char*>(moved) + 16, (1 << 16) - 16));
    if (moved != fixed) {
        EXPECT_EQ(GlobalSize(fixed), 0u);
    }
    EXPECT_EQ(GlobalFree(moved), nullptr);
}

TEST_F(Memory, StaleAndForeignHandlesFailCleanly) {
    HGLOBAL freedFixed = GlobalAlloc(GMEM_FIXED, 16);
    HGLOBAL freedMovable = GlobalAlloc(GMEM_MOVEABLE, 16);
    ASSERT_EQ(GlobalFree(freedFixed), nullptr);
    ASSERT_EQ(GlobalFree(freedMovable), nullptr);
    int local = 0;
    char text[64] = {};
    HGLOBAL handles[] = {freedFixed, freedMovable, &local, text + 48,
                         reinterpret_cast<HGLOBAL>(16)};
    for (HGLOBAL handle : handles) {
        SCOPED_TRACE(reinterpret_cast<uintptr_t>(handle));
        SetLastError(0);
        EXPECT_EQ(GlobalLock(handle), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        EXPECT_FALSE(GlobalUnlock(handle));
        EXPECT_EQ(GlobalSize(handle), 0u);
        EXPECT_EQ(GlobalReAlloc(handle, 8, GMEM_MOVEABLE), nullptr);
        EXPECT_EQ(GlobalFree(handle), handle);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    }
    EXPECT_EQ(GlobalFree(nullptr), nullptr);
}

// Many blocks freed in a scattered order: each freed handle fails and each live one still answers,
// whatever order the registry of live objects saw them come and go in.
TEST_F(Memory, ManyBlocksFreedInAnyOrderKeepTheOthersValid) {
    constexpr int kBlocks = 3000;
    std::vector<HGLOBAL> blocks;
    for (int i = 0; i < kBlocks; i++) {
        blocks.push_back(GlobalAlloc(i % 3 ? GMEM_FIXED : GMEM_MOVEABLE, 8 + i % 40));
        ASSERT_NE(blocks.back(), nullptr);
    }
    std::vector<bool> freed(kBlocks, false);
    for (int step = 0; step < kBlocks / 2; step++) {
        int i = static_cast<int>((step * 7919L) % kBlocks);  // 7919 is prime: every index once
        ASSERT_EQ(GlobalFree(blocks[i]), nullptr);
        freed[i] = true;
    }
    for (int i = 0; i < kBlocks; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(GlobalSize(blocks[i]), freed[i] ? 0u : static_cast<SIZE_T>(8 + i % 40));
    }
    for (int i = 0; i < kBlocks; i++) {
        if (!freed[i]) {
            EXPECT_EQ(GlobalFree(blocks[i]), nullptr);
        }
    }
}

TEST_F(Memory, RequestsAbove32BitsAndFaultHooksFail) {
    SetLastError(0);
    EXPECT_EQ(GlobalAlloc(GMEM_FIXED, SIZE_T{0x80000000}), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_EQ(LocalAlloc(LMEM_MOVEABLE, SIZE_T{0xFFFFFFFF}), nullptr);

    int before = TEST_Counts().memoryBlocks;
    TEST_FailNextAllocations(2);
    EXPECT_EQ(GlobalAlloc(GMEM_FIXED, 1), nullptr);
    EXPECT_EQ(LocalAlloc(LMEM_FIXED, 1), nullptr);
    HGLOBAL third = GlobalAlloc(GMEM_FIXED, 1);
    EXPECT_NE(third, nullptr);
    GlobalFree(third);

    TEST_SetAllocationLimit(4096);
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, 4097), nullptr);
    HGLOBAL small = GlobalAlloc(GMEM_MOVEABLE, 4096);
    EXPECT_NE(small, nullptr);
    GlobalFree(small);
    TEST_ResetAllocationFaults();
    HGLOBAL large = GlobalAlloc(GMEM_MOVEABLE, 4097);
    EXPECT_NE(large, nullptr);
    GlobalFree(large);
    EXPECT_EQ(TEST_Counts().memoryBlocks, before);  // failures leave nothing behind
}

}  // namespace
