/*
 * Runs another program through posix_spawn, with standard input from /dev/null and its output and
 * error going into two pipes. This process keeps only the read ends, set nonblocking. The handle
 * owns the pid and both read ends. child_read empties the pipes, child_ended polls waitpid once
 * per call and caches the status, and the deleter interrupts and reaps a child still running.
 */
#include "platform/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

extern char** environ;

struct ChildProcess {
    pid_t pid = -1;
    int out = -1;
    int err = -1;
    bool ended = false;
    int status = 0;
};

namespace {
// Loops until read would block, so one call takes everything buffered, 4096 bytes at a time; a
// descriptor already set to -1 is skipped.
void drain(int& fd, std::string& into) {
    if (fd < 0) return;
    std::array<char, 4096> buffer;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n > 0) {
            into.append(buffer.data(), std::size_t(n));
            continue;
        }
        if (n < 0 && (errno == EINTR)) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        ::close(fd);  // end of file, or a pipe that failed: nothing more comes
        fd = -1;
        return;
    }
}
}  // namespace

// The read ends are closed before the wait, so a child writing to a full pipe gets a broken pipe
// rather than blocking while this process waits for it.
void ChildProcessDeleter::operator()(ChildProcess* child) const {
    if (child->out >= 0) ::close(child->out);
    if (child->err >= 0) ::close(child->err);
    // A child still running when its handle goes is asked to end and reaped,
    // so it never outlives the program unnoticed as a zombie.
    if (!child->ended && child->pid > 0) {
        ::kill(child->pid, SIGINT);
        int status = 0;
        while (::waitpid(child->pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    delete child;
}

ChildHandle child_start(const std::string& program, const std::vector<std::string>& args, std::string& error) {
    int out[2], err[2];
    // O_CLOEXEC keeps these ends out of the child; the dup2 onto descriptors 1 and 2 makes copies
    // without that flag, so only those survive the exec.
    if (::pipe2(out, O_CLOEXEC) != 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    if (::pipe2(err, O_CLOEXEC) != 0) {
        error = std::strerror(errno);
        ::close(out[0]);
        ::close(out[1]);
        return nullptr;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Process group 0 with POSIX_SPAWN_SETPGROUP gives the child a new group whose id is its own
    // pid, so the terminal's Ctrl-C for this program's group misses it.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn returns its error number instead of setting errno, hence strerror(spawned); it
    // does not search PATH, so program must be a path.
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(out[1]);
    ::close(err[1]);
    // The write ends are closed on both paths before this check, because a pipe reports end of
    // file only when every write end is closed, this process's copies included.
    if (spawned != 0) {
        error = std::strerror(spawned);
        ::close(out[0]);
        ::close(err[0]);
        return nullptr;
    }
    ::fcntl(out[0], F_SETFL, ::fcntl(out[0], F_GETFL) | O_NONBLOCK);
    ::fcntl(err[0], F_SETFL, ::fcntl(err[0], F_GETFL) | O_NONBLOCK);
    return ChildHandle(new ChildProcess{pid, out[0], err[0]});
}

void child_read(ChildProcess& child, std::string& out, std::string& err) {
    drain(child.out, out);
    drain(child.err, err);
}

bool child_ended(ChildProcess& child, int& status) {
    if (!child.ended) {
        int raw = 0;
        const pid_t done = ::waitpid(child.pid, &raw, WNOHANG);
        if (done == child.pid) {
            child.ended = true;
            // Example: exit(3) gives 3; a child killed by signal 9 gives 128 + 9 = 137. Once
            // reaped, the pid is never waited on again.
            child.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + (WIFSIGNALED(raw) ? WTERMSIG(raw) : 0);
        }
    }
    status = child.status;
    return child.ended;
}

void child_interrupt(ChildProcess& child) {
    if (!child.ended) ::kill(child.pid, SIGINT);
}

std::string own_program_path() {
    std::array<char, 4096> path;
    // readlink writes no terminating NUL, so the string is built from the returned length; failure
    // returns -1, which gives an empty string.
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
    return n > 0 ? std::string(path.data(), std::size_t(n)) : std::string();
}
