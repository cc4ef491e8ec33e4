// Memory: GlobalAlloc and LocalAlloc blocks, fixed and movable, and the allocation fault hooks of
// the tests.
//
// A fixed block's handle is its pointer, as in Win32: the block's record sits just before the
// bytes. A movable block's handle is its record; GlobalLock gives the bytes and counts the locks.
// Both are OBJ_GLOBAL objects, so a stale or foreign handle fails cleanly.
#include "linux/internal.h"
#include "linux/testing.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#ifndef ERROR_NOT_LOCKED
#define ERROR_NOT_LOCKED 158
#endif

struct GLOBALBLOCK {
    OBJHDR hdr;
    bool fixed = false;
    int lockCount = 0;            // movable blocks only
    size_t size = 0;              // what GlobalSize reports
    size_t capacity = 0;          // bytes behind data; a block changes in place within it
    unsigned char* data = nullptr;  // movable: null when empty (discarded)
};

// The fixed block's bytes start here after its record, aligned as malloc aligns.
constexpr size_t MEMORY_headerSize = (sizeof(GLOBALBLOCK) + 15) & ~size_t{15};
// A 32-bit process cannot have a block larger than this.
constexpr size_t MEMORY_largest = 0x7FFFFFFF;

// The family's state: the allocation faults that tests ask for.
struct MEMORY_STATE {
    size_t limit = SIZE_MAX;  // TEST_SetAllocationLimit
    int failures = 0;         // TEST_FailNextAllocations
};
static MEMORY_STATE MEMORY_state;

static bool MEMORY_Refuse(size_t bytes) {
    bool refuse = bytes > MEMORY_largest;
    if (!refuse && MEMORY_state.failures > 0) {
        MEMORY_state.failures--;
        refuse = true;
    }
    if (bytes > MEMORY_state.limit) refuse = true;
    if (refuse) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return refuse;
}

// The block behind a handle: a movable block's record, or the record before a fixed block's
// bytes. The registry is asked before anything is read, so any value is safe to pass.
static GLOBALBLOCK* MEMORY_FromHandle(HGLOBAL handle) {
    if (auto* block = reinterpret_cast<GLOBALBLOCK*>(OBJ_Check(handle, OBJ_GLOBAL))) {
        if (!block->fixed) return block;
    }
    uintptr_t address = reinterpret_cast<uintptr_t>(handle);
    if (address <= MEMORY_headerSize) return nullptr;
    auto* block = reinterpret_cast<GLOBALBLOCK*>(
        OBJ_Check(reinterpret_cast<void*>(address - MEMORY_headerSize), OBJ_GLOBAL));
    return block && block->fixed ? block : nullptr;
}

static GLOBALBLOCK* MEMORY_Check(HGLOBAL handle) {
    GLOBALBLOCK* block = MEMORY_FromHandle(handle);
    if (!block) SetLastError(ERROR_INVALID_HANDLE);
    return block;
}

// A fixed block: record and bytes in one allocation (at least one byte, so that no other block's
// record can start where this one's bytes do).
static GLOBALBLOCK* MEMORY_NewFixed(size_t bytes, bool zero) {
    size_t capacity = std::max<size_t>(bytes, 1);
    void* chunk = zero ? std::calloc(1, MEMORY_headerSize + capacity)
                       : std::malloc(MEMORY_headerSize + capacity);
    if (!chunk) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto* block = new (chunk) GLOBALBLOCK;
    block->fixed = true;
    block->size = bytes;
    block->capacity = capacity;
    block->data = static_cast<unsigned char*>(chunk) + MEMORY_headerSize;
    OBJ_Register(&block->hdr, OBJ_GLOBAL);
    return block;
}

static GLOBALBLOCK* MEMORY_NewMovable(size_t bytes, bool zero) {
    auto* block = new (std::nothrow) GLOBALBLOCK;
    unsigned char* data = nullptr;
    if (block && bytes > 0) {
        data = static_cast<unsigned char*>(zero ? std::calloc(1, bytes) : std::malloc(bytes));
    }
    if (!block || (bytes > 0 && !data)) {
        delete block;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    block->size = block->capacity = bytes;
    block->data = data;
    OBJ_Register(&block->hdr, OBJ_GLOBAL);
    return block;
}

static HGLOBAL MEMORY_Handle(GLOBALBLOCK* block) {
    if (!block) return nullptr;
    return block->fixed ? static_cast<HGLOBAL>(block->data) : static_cast<HGLOBAL>(block);
}

static void MEMORY_Delete(GLOBALBLOCK* block) {
    OBJ_Unregister(&block->hdr);
    if (block->fixed) {
        block->~GLOBALBLOCK();
        std::free(block);
    } else {
        std::free(block->data);
        delete block;
    }
}

// Resizes within the bytes the block already has; added bytes are zeroed on request.
static void MEMORY_ResizeInPlace(GLOBALBLOCK* block, size_t bytes, bool zero) {
    if (zero && bytes > block->size) std::memset(block->data + block->size, 0, bytes - block->size);
    block->size = bytes;
}

// A fixed block moves only when the caller allows it (GMEM_MOVEABLE): a new block with the old
// contents, whose pointer is the new handle. Otherwise it changes in place or not at all.
static HGLOBAL MEMORY_ReAllocFixed(GLOBALBLOCK* block, size_t bytes, UINT flags) {
    bool zero = flags & GMEM_ZEROINIT;
    if (bytes <= block->capacity) {
        MEMORY_ResizeInPlace(block, bytes, zero);
        return block->data;
    }
    if (!(flags & GMEM_MOVEABLE)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    GLOBALBLOCK* moved = MEMORY_NewFixed(bytes, false);
    if (!moved) return nullptr;
    std::memcpy(moved->data, block->data, block->size);
    if (zero) std::memset(moved->data + block->size, 0, bytes - block->size);
    MEMORY_Delete(block);
    return moved->data;
}

// A movable block keeps its handle. While locked it changes only in place unless the caller
// allows a move (GMEM_MOVEABLE), so that the pointer GlobalLock gave stays good; unlocked, a size
// of 0 discards its bytes.
static HGLOBAL MEMORY_ReAllocMovable(GLOBALBLOCK* block, size_t bytes, UINT flags) {
    bool zero = flags & GMEM_ZEROINIT;
    if (bytes == 0 && block->lockCount == 0) {
        std::free(block->data);
        block->data = nullptr;
        block->size = block->capacity = 0;
        return block;
    }
    if (bytes <= block->capacity) {
        MEMORY_ResizeInPlace(block, bytes, zero);
        return block;
    }
    auto* data = block->lockCount > 0 && !(flags & GMEM_MOVEABLE)
                     ? nullptr
                     : static_cast<unsigned char*>(std::realloc(block->data, bytes));
    if (!data) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    block->data = data;
    block->capacity = bytes;
    MEMORY_ResizeInPlace(block, bytes, zero);
    return block;
}

// GlobalAlloc: GMEM_FIXED (the handle is the pointer), GMEM_MOVEABLE (a handle to lock),
// GMEM_ZEROINIT. A movable block of 0 bytes is an empty (discarded) block. Fails with
// ERROR_NOT_ENOUGH_MEMORY above 0x7FFFFFFF bytes, as in a 32-bit process.
HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T bytes) {
    if (MEMORY_Refuse(bytes)) return nullptr;
    bool zero = flags & GMEM_ZEROINIT;
    bool movable = flags & GMEM_MOVEABLE;
    return MEMORY_Handle(movable ? MEMORY_NewMovable(bytes, zero) : MEMORY_NewFixed(bytes, zero));
}

// GlobalReAlloc: keeps the contents, zeroes added bytes with GMEM_ZEROINIT, and on failure returns
// null and leaves the block as it was. Win32's rule for moving: a fixed or locked block moves only
// with GMEM_MOVEABLE. Differs: a fixed block grows in place only up to the size it was made with;
// GMEM_MODIFY changes nothing (there are no discardable blocks, and a fixed block stays fixed).
HGLOBAL WINAPI GlobalReAlloc(HGLOBAL memory, SIZE_T bytes, UINT flags) {
    GLOBALBLOCK* block = MEMORY_Check(memory);
    if (!block) return nullptr;
    if (flags & GMEM_MODIFY) return memory;
    if (MEMORY_Refuse(bytes)) return nullptr;
    if (block->fixed) return MEMORY_ReAllocFixed(block, bytes, flags);
    return MEMORY_ReAllocMovable(block, bytes, flags);
}

// GlobalLock: a fixed block's pointer as it is; a movable block's bytes with its lock count raised,
// null when the block is empty.
LPVOID WINAPI GlobalLock(HGLOBAL memory) {
    GLOBALBLOCK* block = MEMORY_Check(memory);
    if (!block) return nullptr;
    if (block->fixed) return block->data;
    if (!block->data) return nullptr;
    block->lockCount++;
    return block->data;
}

// GlobalUnlock: Win32's results: TRUE while still locked; FALSE with NO_ERROR when the last lock
// goes, with ERROR_NOT_LOCKED when there was none. A fixed block answers TRUE.
BOOL WINAPI GlobalUnlock(HGLOBAL memory) {
    GLOBALBLOCK* block = MEMORY_Check(memory);
    if (!block) return FALSE;
    if (block->fixed) return TRUE;
    if (block->lockCount == 0) {
        SetLastError(ERROR_NOT_LOCKED);
        return FALSE;
    }
    if (--block->lockCount > 0) return TRUE;
    SetLastError(ERROR_SUCCESS);
    return FALSE;
}

// GlobalSize: the size asked for; 0 with ERROR_INVALID_HANDLE for a bad handle.
SIZE_T WINAPI GlobalSize(HGLOBAL memory) {
    GLOBALBLOCK* block = MEMORY_Check(memory);
    return block ? block->size : 0;
}

// GlobalFree: null on success (also for a null handle); the handle itself, with
// ERROR_INVALID_HANDLE, when it is not a live block. A locked block is freed too, as on Win32.
HGLOBAL WINAPI GlobalFree(HGLOBAL memory) {
    if (!memory) return nullptr;
    GLOBALBLOCK* block = MEMORY_Check(memory);
    if (!block) return memory;
    MEMORY_Delete(block);
    return nullptr;
}

// LocalAlloc and LocalFree: the same blocks as GlobalAlloc (the LMEM_ flags have the GMEM_
// values), as on 32-bit Windows, where both come from the process heap.
HLOCAL WINAPI LocalAlloc(UINT flags, SIZE_T bytes) { return GlobalAlloc(flags, bytes); }
HLOCAL WINAPI LocalFree(HLOCAL memory) { return GlobalFree(memory); }

void TEST_SetAllocationLimit(size_t limitBytes) { MEMORY_state.limit = limitBytes; }
void TEST_FailNextAllocations(int failCount) { MEMORY_state.failures = std::max(failCount, 0); }
void TEST_ResetAllocationFaults(void) { MEMORY_state = {}; }
