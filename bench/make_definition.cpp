// Writes a generated menu definition file of about the given size: for trying the launcher and
// the checker on big menus, and for the scripts that time whole processes.
#include "definition.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s BYTES FILE\n", argv[0]);
        return 2;
    }
    long long bytes = std::atoll(argv[1]);
    if (bytes <= 0) {
        std::fprintf(stderr, "%s: the size must be a positive number of bytes\n", argv[0]);
        return 2;
    }
    std::string text = MakeDefinition(static_cast<size_t>(bytes));
    if (!WriteFileBytes(argv[2], text)) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    std::printf("%s: %zu bytes, %d item sections\n", argv[2], text.size(),
                DefinitionSections(static_cast<size_t>(bytes)));
    return 0;
}
