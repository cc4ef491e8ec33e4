// What the layer's plain-Win32 tests need beyond the calls themselves, on both implementations:
// the Linux layer is started and checked for objects left behind; the Windows build runs the same
// bodies against Windows' own services (under Wine in the test run).
//
// Two marks for checks that do not hold on both, each followed by the checks it covers:
// WINE_DIFFERS(what): Windows documents the behaviour checked and Wine answers otherwise. The test
// expects Windows' documented behaviour; under Wine the checks are skipped, and the output says so.
// LAYER_ONLY(what): the layer's own answer where Windows documents none (a limit of the layer, or
// its choice for input Windows leaves undefined); checked on Linux only.
#pragma once

#include "winapi.h"

#include <gtest/gtest.h>

#include <cstdio>

#ifndef _WIN32
#include "linux/testing.h"
#endif

// True when the program runs under Wine (ntdll exports wine_get_version there).
inline bool TEST_UnderWine(void) {
#ifdef _WIN32
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
#else
    return false;
#endif
}

#define WINE_DIFFERS(what)                                                                      \
    if (TEST_UnderWine()) {                                                                     \
        std::printf("[ WINE     ] known difference, Windows' behaviour not checked: %s\n", what); \
    } else

// LAYER_ONLY_TEST(what), first in a test: the whole test is of that kind. TEST_LayerOnly(what):
// true (after saying so) where such a check is not made.
inline bool TEST_LayerOnly(const char* what) {
#ifdef _WIN32
    std::printf("[ LAYER    ] checked on Linux only: %s\n", what);
    return true;
#else
    (void)what;
    return false;
#endif
}
#define LAYER_ONLY(what) if (TEST_LayerOnly(what)) {} else
#ifdef _WIN32
#define LAYER_ONLY_TEST(what) GTEST_SKIP() << "checked on Linux only: " << what
#else
#define LAYER_ONLY_TEST(what)
#endif

// The documented return of StretchDIBits and SetDIBitsToDevice: the scan lines copied; Wine
// returns the lines of the source rectangle or of the picture.
#define WINE_DIFFERS_LINES WINE_DIFFERS("StretchDIBits returns the number of scan lines copied")

// A fixture that starts the layer and checks that a test leaves no GDI object or DC behind (on
// Windows, GDI's own count of the process's objects).
class Win32Test : public ::testing::Test {
protected:
    void SetUp() override {
#ifndef _WIN32
        ASSERT_TRUE(PLATFORM_Init());
#endif
        before_ = Objects();
    }
    void TearDown() override { EXPECT_EQ(Objects(), before_) << "GDI objects or DCs left behind"; }

private:
    static long Objects(void) {
#ifdef _WIN32
        return long(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS));
#else
        TEST_COUNTS counts = TEST_Counts();
        return counts.gdiObjects + counts.deviceContexts;
#endif
    }
    long before_ = 0;
};
