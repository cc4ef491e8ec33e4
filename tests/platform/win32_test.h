// What the layer's plain-Win32 tests need beyond the calls themselves, on both implementations:
// the Linux layer is started and checked for objects left behind; the Windows build runs the same
// bodies against Windows' own services (under Wine in the test run).
//
// WINE_DIFFERS(what): marks where Wine is known to answer otherwise than Windows documents. The
// test expects Windows' documented behaviour; under Wine that check is skipped, and the test says
// so in its output.
#pragma once

#include "winapi.h"

#include <gtest/gtest.h>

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
