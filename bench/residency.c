/* What of each file is in the page cache: its resident bytes and the runs of consecutive resident
 * pages (each run one seek for a disc that had to read it), as "BYTES RUNS PATH" per file.
 *   bench_residency FILE... */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv) {
    long page = sysconf(_SC_PAGESIZE);
    for (int i = 1; i < argc; i++) {
        int fd = open(argv[i], O_RDONLY | O_CLOEXEC);
        struct stat st;
        if (fd < 0 || fstat(fd, &st) != 0 || st.st_size == 0) {
            if (fd >= 0) close(fd);
            printf("0 0 %s\n", argv[i]);
            continue;
        }
        size_t pages = (size_t)((st.st_size + page - 1) / page);
        void* map = mmap(NULL, (size_t)st.st_size, PROT_READ, MAP_SHARED, fd, 0);
        unsigned char* vec = malloc(pages);
        long long bytes = 0, runs = 0;
        if (map != MAP_FAILED && vec && mincore(map, (size_t)st.st_size, vec) == 0) {
            for (size_t p = 0; p < pages; p++) {
                if (!(vec[p] & 1)) continue;
                bytes += page;
                if (p == 0 || !(vec[p - 1] & 1)) runs++;
            }
        }
        if (bytes > st.st_size) bytes = st.st_size;
        printf("%lld %lld %s\n", bytes, runs, argv[i]);
        free(vec);
        if (map != MAP_FAILED) munmap(map, (size_t)st.st_size);
        close(fd);
    }
    return 0;
}
