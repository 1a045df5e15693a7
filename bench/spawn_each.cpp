// Starts one command per folder in turn, in that folder, with no shell:
// what a loop over single runs costs at best.
//   spawn_each command folder...
#include <cstdio>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    char* child_argv[] = {argv[1], nullptr};
    int worst = 0;
    for (int i = 2; i < argc; ++i) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, argv[i]);
        pid_t pid;
        if (posix_spawn(&pid, argv[1], &actions, nullptr, child_argv, environ) != 0) {
            std::perror(argv[1]);
            return 2;
        }
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        waitpid(pid, &status, 0);
        if (WIFEXITED(status) && WEXITSTATUS(status) > worst) worst = WEXITSTATUS(status);
    }
    return worst;
}
