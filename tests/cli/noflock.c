/* SPDX-License-Identifier: MIT */
/* Preloaded into a program under test, this makes every folder one on a
 * file system without locks: flock(2) on a folder fails with ENOLCK, as a
 * share mounted without a lock service gives. Files lock as usual. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <string.h>
#include <errno.h>
#include <sys/file.h>
#include <sys/stat.h>

int flock(int fd, int operation)
{
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        errno = ENOLCK;
        return -1;
    }
    // dlsym gives a function as an object pointer; copied, not converted.
    int (*real)(int, int);
    void* found = dlsym(RTLD_NEXT, "flock");
    memcpy(&real, &found, sizeof real);
    if (!real) {
        errno = ENOSYS;
        return -1;
    }
    return real(fd, operation);
}
