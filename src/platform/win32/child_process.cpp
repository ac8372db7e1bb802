/*
 * Starts another program with CreateProcessA in a new process group, with standard input from NUL
 * and output and error going into two anonymous pipes. Only the write ends can be inherited by the
 * child. Reading peeks at each pipe before reading, so it never blocks. child_ended polls the
 * process handle and caches the exit code. child_interrupt and the deleter send CTRL_BREAK_EVENT
 * to the group whose id is the child's process id.
 */
#include "platform/child_process.h"

#include <windows.h>

#include <array>

struct ChildProcess {
    HANDLE process = nullptr;
    DWORD id = 0;
    HANDLE out = nullptr;
    HANDLE err = nullptr;
    bool ended = false;
    int status = 0;
};

namespace {
// The system's message ends in a line break, which is trimmed; when no text comes back, the error
// number is used instead.
std::string last_error_text() {
    char text[256] = "";
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, GetLastError(), 0, text,
                   sizeof text, nullptr);
    std::string s = text;
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    if (s.empty()) s = std::string("error ").append(std::to_string(GetLastError()));
    return s;
}

// One argument as the C runtime of the child splits its command line again:
// quoted when it holds a space, a tab or a quote, with the backslashes before
// a quote doubled.
std::string quoted(const std::string& arg) {
    // An empty argument fails the first test and so is written as "" and is not lost.
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
    std::string q(1, '"');
    std::size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, plus one more that escapes the quote; before any
        // other character they stay as they are. Example: x"y becomes "x\"y".
        q.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        q += c;
    }
    q.append(backslashes * 2, '\\');
    q += '"';
    return q;
}

// PeekNamedPipe reports the waiting byte count without blocking, and ReadFile never asks for more
// than that or 4096. If either call fails, the handle is closed and nulled.
void drain(HANDLE& pipe, std::string& into) {
    if (!pipe) return;
    std::array<char, 4096> buffer;
    for (;;) {
        DWORD available = 0;
        if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) {
            CloseHandle(pipe);  // the child closed its end: nothing more comes
            pipe = nullptr;
            return;
        }
        if (available == 0) return;
        DWORD n = 0;
        if (!ReadFile(pipe, buffer.data(), DWORD(buffer.size()) < available ? DWORD(buffer.size()) : available, &n,
                      nullptr) ||
            n == 0) {
            CloseHandle(pipe);
            pipe = nullptr;
            return;
        }
        into.append(buffer.data(), n);
    }
}

bool make_pipe(HANDLE& read, HANDLE& write) {
    // Both ends are created inheritable; the read end is then made non-inheritable, so the child
    // holds only the end it writes.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    if (!CreatePipe(&read, &write, &inherit, 0)) return false;
    SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
    return true;
}
}  // namespace

void ChildProcessDeleter::operator()(ChildProcess* child) const {
    if (child->out) CloseHandle(child->out);
    if (child->err) CloseHandle(child->err);
    // The read ends are already closed, so a child writing to a full pipe fails rather than
    // blocking the unbounded wait.
    if (!child->ended) {
        GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, child->id);
        WaitForSingleObject(child->process, INFINITE);
    }
    CloseHandle(child->process);
    delete child;
}

ChildHandle child_start(const std::string& program, const std::vector<std::string>& args, std::string& error) {
    HANDLE out_read = nullptr, out_write = nullptr, err_read = nullptr, err_write = nullptr;
    if (!make_pipe(out_read, out_write)) {
        error = last_error_text();
        return nullptr;
    }
    if (!make_pipe(err_read, err_write)) {
        error = last_error_text();
        CloseHandle(out_read);
        CloseHandle(out_write);
        return nullptr;
    }
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    // NUL is opened inheritable so that it can serve as the child's empty standard input.
    HANDLE nothing = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                                 nullptr);
    // The program's own quoted path becomes the first word, where the child's C runtime looks for
    // argv[0].
    std::string command_line = quoted(program);
    for (const std::string& a : args) command_line.append(1, ' ').append(quoted(a));
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nothing;
    startup.hStdOutput = out_write;
    startup.hStdError = err_write;
    PROCESS_INFORMATION info{};
    // TRUE for inheritance passes the handles named in startup; the write ends are closed just
    // after, so the pipes break once the child's copies close.
    const BOOL started = CreateProcessA(program.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                                        CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &startup, &info);
    if (!started) error = last_error_text();
    CloseHandle(out_write);
    CloseHandle(err_write);
    if (nothing != INVALID_HANDLE_VALUE) CloseHandle(nothing);
    if (!started) {
        CloseHandle(out_read);
        CloseHandle(err_read);
        return nullptr;
    }
    // Only the process handle is kept, for waiting and the exit code; the thread handle is closed
    // here.
    CloseHandle(info.hThread);
    return ChildHandle(new ChildProcess{info.hProcess, info.dwProcessId, out_read, err_read});
}

void child_read(ChildProcess& child, std::string& out, std::string& err) {
    drain(child.out, out);
    drain(child.err, err);
}

bool child_ended(ChildProcess& child, int& status) {
    // A zero timeout makes this a poll, and the exit code is read only after the wait reports the
    // end, so STILL_ACTIVE is never taken for a status.
    if (!child.ended && WaitForSingleObject(child.process, 0) == WAIT_OBJECT_0) {
        DWORD code = 1;
        GetExitCodeProcess(child.process, &code);
        child.ended = true;
        child.status = int(code);
    }
    status = child.status;
    return child.ended;
}

void child_interrupt(ChildProcess& child) {
    if (!child.ended) GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, child.id);
}

std::string own_program_path() {
    std::array<char, MAX_PATH + 1> path{};
    const DWORD n = GetModuleFileNameA(nullptr, path.data(), DWORD(path.size()));
    // A result equal to the buffer size means the path was cut short, so only a count below the
    // size is used.
    return n > 0 && n < path.size() ? std::string(path.data(), n) : std::string();
}
