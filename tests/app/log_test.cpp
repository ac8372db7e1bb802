/*
 * Tests the log: lines appended to an existing file and flushed one at a time, and one warning box
 * with silent writes when the file cannot open. They also cover error questions logged as "Error:"
 * lines, and, off Windows, a per-user log path drawn from XDG_STATE_HOME, HOME and TMPDIR. Each
 * test starts with a reset script. Each test closes the log at the end and fails if any expected
 * box was never shown, so every queued box must be consumed.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "output/log.h"
#include "platform/process.h"
#include "support/scripted_technician.h"
#include "support/scripted_window.h"
#include "support/temp_dir.h"

namespace {
// The log is a text stream: on Windows every LF reaches the disk as CR LF.
std::string on_disk(std::string text) {
#ifdef _WIN32
    std::string out;
    // Widens each LF to CR LF. For example, "first\n" becomes "first\r\n", while other characters,
    // including an existing CR, pass unchanged.
    for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
#else
    return text;
#endif
}
}  // namespace

class LogTest : public ::testing::Test {
protected:
    void SetUp() override { script_reset(); }
    void TearDown() override {
        log_close();
        EXPECT_EQ(script_pending(), 0u);
    }
    TempDir dir;
};

TEST_F(LogTest, LinesAreAppendedAndFlushedOneByOne) {
    dir.write("Loader.LOG", "earlier run\n");
    log_open_path(dir.file("Loader.LOG"));
    // A successful write returns 0, and so does a write with no log open.
    EXPECT_EQ(log_write("first"), 0);
    // Read before `log_close`, the file already holds the line, so each write is flushed as it is
    // made.
    EXPECT_EQ(read_whole_file(dir.file("Loader.LOG")), "earlier run\n" + on_disk("first\n"));  // flushed before close
    log_write("second\r\n");
    log_close();
    // `log_write` adds its own "\n" even after "\r\n", so "second\r\n" ends as "second\r\n\n"
    // before the text-mode widening.
    EXPECT_EQ(read_whole_file(dir.file("Loader.LOG")), "earlier run\n" + on_disk("first\nsecond\r\n\n"));
}

TEST_F(LogTest, UnopenableLogWarnsOnceAndWritesAreSilent) {
    // The box is queued before the open because it appears during the open. The missing "missing"
    // folder gives ENOENT.
    script_expect_box("Open error: " + std::string(std::strerror(ENOENT)) + "\n", "IO Error ...");
    log_open_path(dir.file("missing/Loader.LOG"));
    EXPECT_FALSE(log_is_open());
    EXPECT_EQ(log_write("nowhere"), 0);
    // Exactly one box, with a warning icon, covers both the failed open and the write after it.
    ASSERT_EQ(script_boxes().size(), 1u);
    EXPECT_EQ(script_boxes()[0].icon, BoxIcon::warning);
}

TEST_F(LogTest, TheErrorQuestionIsLoggedAndAnswered) {
    log_open_path(dir.file("Loader.LOG"));
    ScriptedTechnician technician;
    // Answers are used in order: Yes makes `ask_error` return true and No makes it return false.
    // Both questions are logged either way.
    technician.answers = {BOX_YES, BOX_NO};
    EXPECT_TRUE(technician.ask_error("Bad file."));
    EXPECT_FALSE(technician.ask_error("Bad file."));
    ASSERT_EQ(technician.questions.size(), 2u);
    EXPECT_EQ(technician.questions[0].caption, "Error");
    EXPECT_EQ(technician.questions[0].buttons, BoxButtons::yes_no);
    log_close();
    EXPECT_EQ(read_whole_file(dir.file("Loader.LOG")), on_disk("Error:Bad file.\nError:Bad file.\n"));
}

#ifndef _WIN32
namespace {
// Sets or clears environment variables for one test, restoring them after.
class Environment {
public:
    void set(const char* name, std::optional<std::string> value) {
        const char* old = std::getenv(name);
        // Records the previous value, or nullopt when the variable was unset, before changing it,
        // so the destructor can restore or remove it.
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        apply(name, value);
    }
    ~Environment() {
        // Restores in reverse order, so a name set twice ends at the value it had before the first
        // `set`.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) apply(it->first, it->second);
    }

private:
    static void apply(const char* name, const std::optional<std::string>& value) {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};
}  // namespace

// Each user's log is their own: a state folder, else the user's temporary
// folder, else /tmp under a name with the user's id; never one shared file.
TEST_F(LogTest, LogPathIsTheUsersOwn) {
    // A regular file here means "plain-file/state" can never become a directory, which forces the
    // fallback in the fourth case.
    dir.write("plain-file", "");
    // The per-user name is built from the uid. For example, uid 1000 gives "/Loader-1000.LOG".
    const std::string own = "/Loader-" + std::to_string(getuid()) + ".LOG";
    struct Case {
        std::optional<std::string> state, home, tmpdir;
        std::string path;
    };
    // An absolute state folder wins; unset or relative, HOME/.local/state is used. Without either,
    // TMPDIR is used if it exists, else /tmp, always with the uid-based name.
    const Case cases[] = {
        {dir.file("state"), dir.file("home"), dir.path(), dir.file("state/htaws-uploader/Loader.LOG")},
        {std::nullopt, dir.file("home"), dir.path(), dir.file("home/.local/state/htaws-uploader/Loader.LOG")},
        {"relative/state", dir.file("home"), std::nullopt, dir.file("home/.local/state/htaws-uploader/Loader.LOG")},
        {dir.file("plain-file/state"), std::nullopt, dir.path(), dir.path() + own},
        {std::nullopt, std::nullopt, dir.file("no-such-folder"), "/tmp" + own},
        {std::nullopt, std::nullopt, std::nullopt, "/tmp" + own},
    };
    for (const Case& c : cases) {
        Environment env;
        env.set("XDG_STATE_HOME", c.state);
        env.set("HOME", c.home);
        env.set("TMPDIR", c.tmpdir);
        EXPECT_EQ(log_file_path(), c.path) << c.state.value_or("-") << " " << c.home.value_or("-");
    }
    // `log_file_path` created the chosen state folder while answering the first case.
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("state/htaws-uploader")));
}

// A log that cannot be opened is one warning; the program runs on without it.
TEST_F(LogTest, UnopenableLogAtItsPathWarnsAndWritesNothing) {
    Environment env;
    env.set("XDG_STATE_HOME", dir.path());
    // A directory where the log file belongs makes the open fail with EISDIR.
    std::filesystem::create_directories(dir.file("htaws-uploader/Loader.LOG"));
    script_expect_box("Open error: " + std::string(std::strerror(EISDIR)) + "\n", "IO Error ...");
    log_open();
    EXPECT_FALSE(log_is_open());
    EXPECT_EQ(log_write("nowhere"), 0);
    EXPECT_EQ(script_boxes().size(), 1u);
}
#endif
