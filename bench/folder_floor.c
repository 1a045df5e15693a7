/* The floor of a batch: the least a program can do per folder for the
 * result of gpsum run or gpsum check, with no parsing and no arithmetic.
 *   folder_floor make COUNT ROOT LIST   COUNT folders of "3 5 2 4 8" in
 *                                       ROOT, their names NUL-separated
 *                                       in LIST
 *   folder_floor run|check THREADS PROCESSES LIST [lock]
 * run: open, read and close ievads.txt; open izvads.txt with truncation,
 * write "48", close.  check: open, read and close ievads.txt, then the
 * same for izvads.txt.  The folders are split in equal runs among THREADS
 * threads in each of PROCESSES processes.  No lock, links followed;
 * with "lock", izvads.txt is held as gpsum holds it (flock, exclusive
 * for run and shared for check), so that the lock's own cost is seen. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

static char** folders;
static size_t folder_count;
static int checking;
static int locking;

struct share {
    size_t from, to;
};

static void read_whole(const char* path, int lock) {
    char block[4096];
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    if (lock) flock(fd, LOCK_SH);
    while (read(fd, block, sizeof block) > 0) {
    }
    close(fd);
}

static void* work(void* arg) {
    const struct share* s = arg;
    char path[4096];
    for (size_t i = s->from; i < s->to; ++i) {
        snprintf(path, sizeof path, "%s/ievads.txt", folders[i]);
        read_whole(path, 0);
        snprintf(path, sizeof path, "%s/izvads.txt", folders[i]);
        if (checking) {
            read_whole(path, locking);
        } else {
            int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
            if (fd >= 0) {
                if (locking) flock(fd, LOCK_EX);
                if (write(fd, "48", 2) != 2) perror(path);
                close(fd);
            }
        }
    }
    return NULL;
}

/* Folders [from, to) in threads threads of this process. */
static void run_threads(size_t from, size_t to, int threads) {
    pthread_t* ids = calloc((size_t)threads, sizeof *ids);
    struct share* shares = calloc((size_t)threads, sizeof *shares);
    size_t n = to - from;
    for (int t = 0; t < threads; ++t) {
        shares[t].from = from + n * (size_t)t / (size_t)threads;
        shares[t].to = from + n * (size_t)(t + 1) / (size_t)threads;
        if (threads == 1) work(&shares[t]);
        else pthread_create(&ids[t], NULL, work, &shares[t]);
    }
    if (threads > 1)
        for (int t = 0; t < threads; ++t) pthread_join(ids[t], NULL);
    free(ids);
    free(shares);
}

static void load_list(const char* name) {
    FILE* f = fopen(name, "rb");
    if (f == NULL) {
        perror(name);
        exit(2);
    }
    size_t size = 0, cap = 1 << 20;
    char* text = malloc(cap);
    size_t got;
    while ((got = fread(text + size, 1, cap - size, f)) > 0) {
        size += got;
        if (size == cap) text = realloc(text, cap *= 2);
    }
    fclose(f);
    size_t cap_names = 1024;
    folders = malloc(cap_names * sizeof *folders);
    for (size_t at = 0; at < size;) {
        if (folder_count == cap_names) folders = realloc(folders, (cap_names *= 2) * sizeof *folders);
        folders[folder_count++] = text + at;
        at += strlen(text + at) + 1;
    }
}

static int make(long count, const char* root, const char* list) {
    FILE* out = fopen(list, "wb");
    if (out == NULL) {
        perror(list);
        return 2;
    }
    char path[4096];
    for (long i = 0; i < count; ++i) {
        snprintf(path, sizeof path, "%s/f%06ld", root, i);
        mkdir(path, 0755);
        fwrite(path, 1, strlen(path) + 1, out);
        size_t end = strlen(path);
        strcpy(path + end, "/ievads.txt");
        int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || write(fd, "3 5 2 4 8", 9) != 9) {
            perror(path);
            return 2;
        }
        close(fd);
    }
    return fclose(out) == 0 ? 0 : 2;
}

int main(int argc, char** argv) {
    if (argc == 5 && strcmp(argv[1], "make") == 0) return make(atol(argv[2]), argv[3], argv[4]);
    locking = argc == 6 && strcmp(argv[5], "lock") == 0;
    if ((argc != 5 && !locking) || (strcmp(argv[1], "run") != 0 && strcmp(argv[1], "check") != 0)) {
        fprintf(stderr, "usage: folder_floor make COUNT ROOT LIST | run|check THREADS PROCESSES LIST [lock]\n");
        return 2;
    }
    checking = strcmp(argv[1], "check") == 0;
    int threads = atoi(argv[2]);
    int processes = atoi(argv[3]);
    if (threads < 1) threads = 1;
    if (processes < 1) processes = 1;
    load_list(argv[4]);
    if (processes == 1) {
        run_threads(0, folder_count, threads);
        return 0;
    }
    for (int p = 0; p < processes; ++p) {
        size_t from = folder_count * (size_t)p / (size_t)processes;
        size_t to = folder_count * (size_t)(p + 1) / (size_t)processes;
        pid_t pid = fork();
        if (pid == 0) {
            run_threads(from, to, threads);
            _exit(0);
        }
    }
    while (wait(NULL) > 0) {
    }
    return 0;
}
