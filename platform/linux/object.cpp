// The registry of live objects behind handles, and the last-error value.
#include "linux/internal.h"

#include <cstdint>
#include <vector>

// The addresses of the live objects: open addressing with linear probing over a power of two of
// slots, kept at most half full, and deletion that moves later entries of a run back, so that a
// lookup ends at the first empty slot. Registering and checking a handle allocate nothing but when
// the table grows; every GDI call and memory block passes through here.
struct OBJECT_SET {
    std::vector<const void*> slots;  // null for empty
    size_t count = 0;

    size_t home(const void* p) const {
        uint64_t x = reinterpret_cast<uintptr_t>(p);
        x ^= x >> 33;
        x *= 0xFF51AFD7ED558CCDull;
        x ^= x >> 33;
        return static_cast<size_t>(x) & (slots.size() - 1);
    }
    // The slot that holds p, or the empty slot where it would go.
    size_t find(const void* p) const {
        size_t i = home(p);
        while (slots[i] && slots[i] != p) i = (i + 1) & (slots.size() - 1);
        return i;
    }
    bool contains(const void* p) const { return !slots.empty() && slots[find(p)] == p; }
    void grow() {
        std::vector<const void*> old = std::move(slots);
        slots.assign(old.empty() ? 64 : old.size() * 2, nullptr);
        for (const void* p : old) {
            if (p) slots[find(p)] = p;
        }
    }
    void insert(const void* p) {
        if (2 * (count + 1) > slots.size()) grow();
        size_t i = find(p);
        if (slots[i]) return;
        slots[i] = p;
        count++;
    }
    bool erase(const void* p) {
        if (slots.empty()) return false;
        size_t mask = slots.size() - 1, i = find(p);
        if (!slots[i]) return false;
        slots[i] = nullptr;
        count--;
        // Entries after the hole whose home lies at or before it (cyclically) move into it.
        for (size_t j = (i + 1) & mask; slots[j]; j = (j + 1) & mask) {
            size_t h = home(slots[j]);
            bool movable = i <= j ? (h <= i || h > j) : (h <= i && h > j);
            if (movable) {
                slots[i] = slots[j];
                slots[j] = nullptr;
                i = j;
            }
        }
        return true;
    }
};

// The family's state.
struct OBJECT_STATE {
    OBJECT_SET live;
    int counts[OBJ_COUNT] = {};  // live objects of each kind, stock objects left out
    DWORD lastError = 0;
};
static OBJECT_STATE OBJECT_state;

void OBJ_Register(OBJHDR* object, OBJKIND kind) {
    object->magic = OBJ_MAGIC;
    object->kind = kind;
    OBJECT_state.live.insert(object);
    if (!object->stock) OBJECT_state.counts[kind]++;
}

void OBJ_Unregister(OBJHDR* object) {
    if (OBJECT_state.live.erase(object) && !object->stock) OBJECT_state.counts[object->kind]--;
    object->magic = 0;
}

// The set lookup comes first, so a handle that never was an object is not dereferenced.
OBJHDR* OBJ_Check(const void* handle, OBJKIND kind) {
    if (!handle || !OBJECT_state.live.contains(handle)) return nullptr;
    auto* object = static_cast<OBJHDR*>(const_cast<void*>(handle));
    if (object->magic != OBJ_MAGIC || object->kind != kind) return nullptr;
    return object;
}

int OBJ_LiveCount(OBJKIND kind) { return OBJECT_state.counts[kind]; }

// Win32 keeps the last error per thread; the program has one thread.
DWORD WINAPI GetLastError(void) { return OBJECT_state.lastError; }
void WINAPI SetLastError(DWORD error) { OBJECT_state.lastError = error; }
