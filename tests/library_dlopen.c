/* libgpsum opened at run time, as a language's module loads it: it must
 * load (its thread-local words fit the spare static TLS) and compute, on
 * this thread and on another one started after the load.
 *   library_dlopen path/to/libgpsum.so.1 */
#include <dlfcn.h>
#include <pthread.h>
#include <stdio.h>
#include <string.h>

#include "gpsum.h"

typedef int (*compute_call)(const void*, size_t, struct gpsum_outcome*);

static compute_call compute;

static void* compute_road(void* result) {
    struct gpsum_outcome o;
    *(int*)result = compute("3 5 2 4 8", 9, &o) == GPSUM_OK && o.status == 0 && strcmp(o.text, "48") == 0;
    return NULL;
}

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == NULL) {
        fprintf(stderr, "dlopen: %s\n", dlerror());
        return 1;
    }
    compute = (compute_call)(size_t)dlsym(library, "gpsum_compute");
    if (compute == NULL) return 1;
    int here = 0, there = 0;
    compute_road(&here);
    pthread_t thread;
    if (pthread_create(&thread, NULL, compute_road, &there) != 0) return 1;
    pthread_join(thread, NULL);
    if (!here || !there) {
        fprintf(stderr, "library_dlopen: wrong result (this thread %d, another %d)\n", here, there);
        return 1;
    }
    printf("libgpsum opened with dlopen computes on every thread\n");
    return 0;
}
