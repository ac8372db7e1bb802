#pragma once
// Another program run beside this one, its standard output and error read
// through pipes without blocking, its standard input empty. It runs in a
// process group of its own: the console's Ctrl-C reaches only this program,
// which passes each one on with child_interrupt.
#include <memory>
#include <string>
#include <vector>

struct ChildProcess;
struct ChildProcessDeleter {
    void operator()(ChildProcess* child) const;
};
using ChildHandle = std::unique_ptr<ChildProcess, ChildProcessDeleter>;

// Starts `program` with `args`; nullptr with `error` set when it could not.
ChildHandle child_start(const std::string& program, const std::vector<std::string>& args, std::string& error);
// Appends what the child wrote since the last call; never waits.
void child_read(ChildProcess& child, std::string& out, std::string& err);
// True once the child has ended, with its exit status (128 + the signal that
// ended it, on POSIX); never waits.
bool child_ended(ChildProcess& child, int& status);
// Asks the child to end as Ctrl-C at its console would.
void child_interrupt(ChildProcess& child);
// The path of this program's own executable; empty when the system does not say.
std::string own_program_path();
