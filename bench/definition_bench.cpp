// Validation and menu tree building on generated definition files of about 4 KB, 80 KB and 1 MB.
// ValidateDefinition is measured against the floor (read the file and count its line ends) and
// against inih parsing the same file with a handler that does nothing; LoadMenuTree against one
// validation of the same file, with the profile cache and without it. One cached profile read is
// measured against one stat of the file it reads.
#include "definition.h"
#include "paired.h"

#include "state/screen_state.h"
#include "linux/testing.h"
#include "menu/tree.h"
#include "validate/validation.h"
#include "validate/error_log.h"

#include <benchmark/benchmark.h>
#include <ini.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct FileSize {
    const char* label;
    size_t bytes;
    const char* windowsPath;  // as the locator file would name it
    const char* nativePath;
    bool targets;             // the validation target (as fast as inih) holds at this size
    bool uncached;            // small enough to build without the cache in a sensible time
};

const FileSize kSizes[] = {
    {"4 KB", 4 * 1024, ".\\def_4k.ini", "def_4k.ini", false, true},
    {"80 KB", 80 * 1024, ".\\def_80k.ini", "def_80k.ini", false, true},
    {"1 MB", 1024 * 1024, ".\\def_1m.ini", "def_1m.ini", true, false},
};

void UsePath(const char* windowsPath) {
    lstrcpynA(screenState.definitionPath, windowsPath, sizeof screenState.definitionPath);
}

void Validate(benchmark::State& state, const char* windowsPath) {
    UsePath(windowsPath);
    for (auto _ : state) {
        if (!ValidateDefinition(windowsPath)) {
            state.SkipWithError("the file did not pass");
            break;
        }
    }
}

// The floor: the least any validator does, reading the file into memory and finding its lines.
void ReadAndCount(benchmark::State& state, const char* nativePath) {
    for (auto _ : state) {
        int fd = open(nativePath, O_RDONLY);
        struct stat info;
        if (fd < 0 || fstat(fd, &info) != 0) {
            state.SkipWithError("cannot open the file");
            break;
        }
        size_t size = static_cast<size_t>(info.st_size), done = 0;
        char* text = static_cast<char*>(std::malloc(size + 1));
        while (done < size) {
            ssize_t got = read(fd, text + done, size - done);
            if (got <= 0) break;
            done += static_cast<size_t>(got);
        }
        text[done] = '\0';
        long lines = std::count(text, text + done, '\n');
        benchmark::DoNotOptimize(lines);
        std::free(text);
        close(fd);
    }
}

int IgnoreEntry(void*, const char*, const char*, const char*) { return 1; }

void ParseWithInih(benchmark::State& state, const char* nativePath) {
    for (auto _ : state) {
        if (ini_parse(nativePath, IgnoreEntry, nullptr) != 0) {
            state.SkipWithError("inih failed");
            break;
        }
    }
}

void BuildTree(benchmark::State& state, const char* windowsPath, bool cache) {
    UsePath(windowsPath);
    TEST_SetProfileCache(cache);
    for (auto _ : state) {
        int built = LoadMenuTree();
        FreeMenuNode(screenState.root);
        screenState.root = nullptr;
        if (!built) {
            state.SkipWithError("LoadMenuTree failed");
            break;
        }
    }
    TEST_SetProfileCache(true);
}

// One cached read, and one stat of the same file: the price of asking the file system once.
void ReadOneValue(benchmark::State& state, const char* windowsPath) {
    char value[256];
    for (auto _ : state) {
        GetPrivateProfileStringA("Item77", "ItemName", "", value, sizeof value, windowsPath);
        benchmark::DoNotOptimize(value);
    }
    if (value[0] == '\0') state.SkipWithError("the value is missing");
}

void StatFile(benchmark::State& state, const char* nativePath) {
    struct stat info;
    for (auto _ : state) {
        if (stat(nativePath, &info) != 0) state.SkipWithError("stat failed");
        benchmark::DoNotOptimize(info);
    }
}

// Writes the files and makes sure each passes, without the boxes a failure would show.
bool PrepareFiles(void) {
    for (const FileSize& size : kSizes) {
        if (!WriteFileBytes(size.nativePath, MakeDefinition(size.bytes))) return false;
        UsePath(size.windowsPath);
        if (CheckDefinition(size.windowsPath) != ValidationPassed) {
            std::fprintf(stderr, "%s does not pass:\n%s\n", size.nativePath, ErrorLogText());
            return false;
        }
        ReleaseErrorLog();
    }
    return true;
}

std::vector<PairSpec> RegisterPairs(void) {
    std::vector<PairSpec> pairs;
    benchmark::RegisterBenchmark("profile/read", ReadOneValue, kSizes[1].windowsPath);
    benchmark::RegisterBenchmark("profile/stat", StatFile, kSizes[1].nativePath);
    pairs.push_back({"GetPrivateProfileStringA, cached", "profile/read",
                     "stat of the file it reads", "profile/stat", 0, 0, true});
    for (const FileSize& size : kSizes) {
        std::string at = std::string(" ") + size.label;
        std::string validate = "validate/" + std::string(size.nativePath);
        std::string floor = "floor/" + std::string(size.nativePath);
        std::string inih = "inih/" + std::string(size.nativePath);
        std::string tree = "tree/" + std::string(size.nativePath);
        std::string uncached = "tree-uncached/" + std::string(size.nativePath);
        benchmark::RegisterBenchmark(validate.c_str(), Validate, size.windowsPath);
        benchmark::RegisterBenchmark(floor.c_str(), ReadAndCount, size.nativePath);
        benchmark::RegisterBenchmark(inih.c_str(), ParseWithInih, size.nativePath);
        benchmark::RegisterBenchmark(tree.c_str(), BuildTree, size.windowsPath, true);
        struct stat info;
        double bytes = stat(size.nativePath, &info) == 0 ? static_cast<double>(info.st_size) : 0;
        pairs.push_back({"validation" + at, validate, "floor: read, count LF", floor, bytes, 0,
                         false});
        pairs.push_back({"validation" + at, validate, "inih, no-op handler", inih, bytes,
                         size.targets ? 1.0 : 0, false});
        pairs.push_back({"LoadMenuTree" + at, tree, "one validation", validate, 0, 1.5, true});
        if (size.uncached) {
            benchmark::RegisterBenchmark(uncached.c_str(), BuildTree, size.windowsPath, false);
            pairs.push_back({"LoadMenuTree" + at + ", no cache", uncached, "one validation",
                             validate, 0, 0, true});
        }
    }
    return pairs;
}

}  // namespace

int main(int argc, char** argv) {
    BenchFolder folder;
    if (!PrepareFiles()) return 1;
    RunPairs(argc, argv, RegisterPairs());
    return 0;
}
