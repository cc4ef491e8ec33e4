#include "support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
// Windows' profile strings read the file again at each call.
static void TEST_EndProfileBurst(void) {}
#else
#include "linux/testing.h"

#include <unistd.h>
#endif

namespace fs = std::filesystem;

TempDir::TempDir() {
#ifdef _WIN32
    for (unsigned n = GetCurrentProcessId() * 7919u + GetTickCount();; n++) {
        fs::path candidate = fs::temp_directory_path() / ("inimenu-test-" + std::to_string(n));
        if (fs::create_directory(candidate)) {
            path_ = candidate.string();
            return;
        }
    }
#else
    std::string pattern = (fs::temp_directory_path() / "inimenu-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
#endif
}

TempDir::~TempDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::string TempDir::file(const std::string& name) const { return (fs::path(path_) / name).string(); }

std::string TempDir::write(const std::string& name, const std::string& bytes) const {
    fs::path target = fs::path(path_) / name;
    fs::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // What a test writes is there before the code under test reads: as if the program had taken a
    // message since, the next profile read asks the file system again.
    TEST_EndProfileBurst();
    return target.string();
}

ChangeDir::ChangeDir(const std::string& path) {
    previous_ = fs::current_path().string();
    fs::current_path(path);
    TEST_EndProfileBurst();  // relative names mean other files now
}

ChangeDir::~ChangeDir() {
    std::error_code ignored;
    fs::current_path(previous_, ignored);
    TEST_EndProfileBurst();
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
