// The registry of live objects behind handles, and the last-error value.
#include "linux/internal.h"

#include <unordered_set>

static std::unordered_set<const void*> OBJECT_live;
static int OBJECT_counts[OBJ_COUNT];
static DWORD OBJECT_lastError;

void OBJ_Register(OBJHDR* object, OBJKIND kind) {
    object->magic = OBJ_MAGIC;
    object->kind = kind;
    OBJECT_live.insert(object);
    if (!object->stock) OBJECT_counts[kind]++;
}

void OBJ_Unregister(OBJHDR* object) {
    if (OBJECT_live.erase(object) && !object->stock) OBJECT_counts[object->kind]--;
    object->magic = 0;
}

// The set lookup comes first, so a handle that never was an object is not dereferenced.
OBJHDR* OBJ_Check(const void* handle, OBJKIND kind) {
    if (!handle || !OBJECT_live.count(handle)) return nullptr;
    auto* object = static_cast<OBJHDR*>(const_cast<void*>(handle));
    if (object->magic != OBJ_MAGIC || object->kind != kind) return nullptr;
    return object;
}

int OBJ_LiveCount(OBJKIND kind) { return OBJECT_counts[kind]; }

// Win32 keeps the last error per thread; the program has one thread.
DWORD WINAPI GetLastError(void) { return OBJECT_lastError; }
void WINAPI SetLastError(DWORD error) { OBJECT_lastError = error; }
