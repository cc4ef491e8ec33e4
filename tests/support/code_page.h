// The ANSI code page a test runs in. The Linux layer takes it from the locale variables, so a
// test sets them for its own lifetime; on Windows it is the session's (under Wine: LC_ALL when
// Wine starts), and a test asking for another one is skipped.
#pragma once

#include "winapi.h"

#include <cstdlib>
#include <optional>
#include <string>

#ifndef _WIN32
#include "linux/testing.h"
#endif

class CodePage {
public:
    explicit CodePage(UINT codePage) {
#ifndef _WIN32
        if (const char* old = std::getenv("LC_ALL")) old_ = old;
        setenv("LC_ALL", codePage == 932 ? "ja_JP.UTF-8" : "en_US.UTF-8", 1);
        TEST_EndProfileBurst();  // the reader takes the file again, in this code page
#endif
        active_ = GetACP() == codePage;
    }
    ~CodePage() {
#ifndef _WIN32
        if (old_) setenv("LC_ALL", old_->c_str(), 1);
        else unsetenv("LC_ALL");
        TEST_EndProfileBurst();
#endif
    }
    CodePage(const CodePage&) = delete;
    CodePage& operator=(const CodePage&) = delete;
    bool active() const { return active_; }

private:
    bool active_ = false;
    std::optional<std::string> old_;
};

// Runs the rest of the test in codePage, or skips it where the system cannot give it.
#define INIMENU_IN_CODE_PAGE(name, codePage)                                       \
    CodePage name(codePage);                                                       \
    if (!name.active()) GTEST_SKIP() << "the ANSI code page is not " << (codePage)
