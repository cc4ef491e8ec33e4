// The registry of live objects behind handles, and the last-error value.
#include "linux/internal.h"

#include <unordered_set>

// The family's state.
struct OBJECT_STATE {
    std::unordered_set<const void*> live;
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
    if (!handle || !OBJECT_state.live.count(handle)) return nullptr;
    auto* object = static_cast<OBJHDR*>(const_cast<void*>(handle));
    if (object->magic != OBJ_MAGIC || object->kind != kind) return nullptr;
    return object;
}

int OBJ_LiveCount(OBJKIND kind) { return OBJECT_state.counts[kind]; }

// Win32 keeps the last error per thread; the program has one thread.
DWORD WINAPI GetLastError(void) { return OBJECT_state.lastError; }
void WINAPI SetLastError(DWORD error) { OBJECT_state.lastError = error; }
