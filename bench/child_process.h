// Running a program as a child process and taking what the kernel counts
// for it: the benchmarks of whole runs (bench_startup) and of work done
// once per process (bench_write_once).
#ifndef UNITIO_BENCH_CHILD_PROCESS_H
#define UNITIO_BENCH_CHILD_PROCESS_H

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace bench {

// What one run of a child cost it, as wait4 reports it.
struct ChildRun {
    int status = -1;            // as wait4 gives it; -1 when it could not start
    double cpu_seconds = 0;     // user and system
    long minor_faults = 0;      // page faults served without reading a disk
    long major_faults = 0;
    // ru_maxrss is left out: for a child made by posix_spawn (vfork) it
    // also takes in the memory of the parent at the time of the exec.
};

// Runs `argv` (argv[0] is the program's path) in the directory `dir`,
// with standard input from /dev/null and standard output to `console`
// (standard error stays the caller's, so that a failure shows), and
// waits for it to end.
inline ChildRun run_child(char *const argv[], const char *dir, const char *console) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, console, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ChildRun run;
    pid_t pid;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return run;
    int status;
    struct rusage usage;
    while (wait4(pid, &status, 0, &usage) < 0)
        if (errno != EINTR)
            return run;
    run.status = status;
    run.cpu_seconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      1e-6 * double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
    run.minor_faults = usage.ru_minflt;
    run.major_faults = usage.ru_majflt;
    return run;
}

}  // namespace bench

#endif
