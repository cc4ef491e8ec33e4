/* The peer of the whole-process validation figure: inih parses a file with a handler that does
 * nothing, as a program that reads an INI file with the library a user would reach for.
 *   bench_inih_parse FILE
 * Exit status 0 when the file parsed, 1 when it cannot be opened, 3 when inih parsed the whole file
 * but reported a line (the first one) that it could not take: a line longer than its line buffer
 * is read as two lines, the second one without '=' and reported. */
#include <ini.h>

#include <stdio.h>

static int IgnoreEntry(void* user, const char* section, const char* name, const char* value) {
    (void)user;
    (void)section;
    (void)name;
    (void)value;
    return 1;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    int result = ini_parse(argv[1], IgnoreEntry, NULL);
    if (result < 0) {
        fprintf(stderr, "%s: cannot open %s\n", argv[0], argv[1]);
        return 1;
    }
    if (result > 0) {
        fprintf(stderr, "%s: %s: inih reported line %d\n", argv[0], argv[1], result);
        return 3;
    }
    return 0;
}
