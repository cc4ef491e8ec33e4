// The BMP loader on fuzzed files, one after another into the same held DIB as a running launcher
// loads its pictures: LoadBackground with BuildScreenBitmap, then the explanation restore and the
// whole-screen restore of PaintScreen from the held picture, and the rebuild of SwitchBackground.
// The last eight bytes of the input also place the explanation rectangle, so that restores reach
// past the picture's edges. Runs on SDL's dummy driver.
#include "fuzz_support.h"

#include "state/format.h"
#include "state/screen_state.h"
#include "screen/background.h"
#include "screen/paint.h"

#include <cstring>
#include <string>

static HWND FUZZ_window;
static TEST_COUNTS FUZZ_baseline;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FUZZ_Init(true);
    ResetScreenState();
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "FuzzPicture";
    RegisterClassA(&windowClass);
    FUZZ_window = CreateWindowExA(0, "FuzzPicture", "", WS_POPUP, 0, 0, 64, 84, nullptr, nullptr,
                                  nullptr, nullptr);
    FUZZ_CHECK(FUZZ_window != nullptr);
    screenState.dibBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kInitialDibBlockSize);
    FUZZ_CHECK(screenState.dibBlock != nullptr);
    screenState.screenWidth = 64;
    screenState.screenHeight = 64;
    FUZZ_baseline = TEST_Counts();
    return 0;
}

static LONG Coordinate(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }

// The held DIB never describes more than the block holds.
static void CheckHeldPicture(void) {
    SIZE_T size = GlobalSize(screenState.dibBlock);
    const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(screenState.dibBlock));
    FUZZ_CHECK(header != nullptr);
    if (header->biSize == kDibHeaderSize) {
        FUZZ_CHECK(header->biClrUsed <= kMaxColourEntries);
        FUZZ_CHECK(screenState.bitsOffset == kDibHeaderSize + 4 * header->biClrUsed);
        FUZZ_CHECK(screenState.bitsOffset + static_cast<unsigned long long>(header->biSizeImage) <=
                   size);
    }
    GlobalUnlock(screenState.dibBlock);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = FUZZ_WriteInput(data, size, ".bmp");
    lstrcpynA(screenState.backgroundName, path.c_str(), sizeof screenState.backgroundName);
    screenState.backgroundLoaded = 0;
    FUZZ_SetAnswers(false, nullptr);
    HDC dc = GetDC(FUZZ_window);
    int loaded = LoadBackground(FUZZ_window, dc, screenState.backgroundName);
    FUZZ_CHECK(loaded == screenState.backgroundLoaded);
    // A picture that cannot be used is told once (Error2); Error3 never comes on a true-colour
    // screen.
    FUZZ_CHECK(FUZZ_BoxCount() == (loaded ? 0 : 1));
    CheckHeldPicture();
    if (loaded) {
        if (size >= 8) {
            const uint8_t* tail = data + size - 8;
            screenState.explainRect = {Coordinate(tail), Coordinate(tail + 2), Coordinate(tail + 4),
                                       Coordinate(tail + 6)};
        }
        ShowExplanation(FUZZ_window, dc, kHitNothing);
        int painted = PaintScreen(FUZZ_window, dc, screenState.backgroundName);
        FUZZ_CHECK(painted == (screenState.screenBitmap ? 1 : 0));
        SwitchBackground(FUZZ_window, dc, kNoFile);
    }
    ReleaseDC(FUZZ_window, dc);
    TEST_COUNTS now = TEST_Counts();
    FUZZ_CHECK(now.gdiObjects == FUZZ_baseline.gdiObjects + (screenState.palette ? 1 : 0) +
                                     (screenState.screenBitmap ? 1 : 0));
    FUZZ_CHECK(now.memoryBlocks == FUZZ_baseline.memoryBlocks);
    FUZZ_CHECK(now.deviceContexts == FUZZ_baseline.deviceContexts);
    FUZZ_CHECK(now.files == 0 && now.windows == FUZZ_baseline.windows);
    FUZZ_Remove(path);
    return 0;
}
