#include "app/state.h"

#include <cstring>

// Every field starts zero, empty or null, except hovered.
ScreenState screenState = {{}, {}, nullptr, nullptr, kHitRefresh};

void ResetScreenState(void) {
    std::memset(&screenState, 0, sizeof screenState);
    screenState.hovered = kHitRefresh;
}
