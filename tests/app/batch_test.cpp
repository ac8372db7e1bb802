// Functions run from the command line against the in-process simulated unit:
// the exit status, the printed lines, the unit's transcript and the JSON
// result; the questions answered by the options, and one left unanswered.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/batch/batch_options.h"
#include "app/batch/batch_output.h"
#include "app/batch/batch_run.h"
#include "app/program_reset.h"
#include "app/route_stand_ins.h"
#include "app/startup.h"
#include "app/transfer_routes.h"
#include "catalogue/file_listing.h"
#include "output/json_reader.h"
#include "formats/crc.h"
#include "loads/database_loads.h"
#include "loads/recordings.h"
#include "output/log.h"
#include "platform/batch/batch_window.h"
#include "platform/paths.h"
#include "sim/sim_unit.h"
#include "support/fixtures/database_builder.h"
#include "support/fixtures/load_image_builder.h"
#include "support/temp_dir.h"

namespace {
// True when `part` occurs anywhere in `text`.
bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// status is run_batch's return value, lines is everything printed to the lines file, and json is
// whatever run_batch wrote to its JSON stream.
struct Outcome {
    int status;
    std::string lines;
    std::string json;
};

// Each test runs with its own temporary directory as the current path. Relative folders such as
// "Obstacle Files", and the log at log_path, are therefore created inside it, and TearDown
// restores the previous path.
class BatchRun : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before the change so that TearDown can return to it.
        previous = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
        fresh();
    }
    void TearDown() override {
        // The port is checked and detached while the temporary directory is still the current
        // path; the directory is restored only afterwards.
        finish();
        std::filesystem::current_path(previous);
    }
    // Every module as at program start, no unit attached.
    void fresh() { reset_program_state(); }
    void finish() {
        // sim_port_finish returns the text of any anomalies the simulated unit saw. Nonempty text
        // fails the test, with the unit's transcript appended when a unit was attached.
        const std::string anomalies = sim_port_finish();
        EXPECT_TRUE(anomalies.empty()) << anomalies << (unit ? unit->transcript_text() : "");
    }
    // Replaces any unit attached earlier. The fixture owns the unit through the unique_ptr and the
    // port gets only the raw pointer, so the unit lives until the next attach or the fixture's
    // end.
    SimUnit& attach_unit(SimConfig config = {}) {
        unit = std::make_unique<SimUnit>(std::move(config));
        sim_port_attach(unit.get());
        return *unit;
    }
    Outcome run(std::vector<std::string_view> args) {
        // "run" is prepended so that a test passes only the function and its options: {"obstacle"}
        // parses as "run obstacle".
        args.insert(args.begin(), "run");
        const ParsedCommandLine parsed = parse_batch_command_line(args);
        EXPECT_TRUE(parsed.options) << parsed.error;
        // run_batch prints to a FILE*, so the lines go to a real file in the temporary directory,
        // opened "w+" so they can be read back.
        std::FILE* lines = std::fopen(dir.file("lines.txt").c_str(), "w+");
        if (!lines) {
            ADD_FAILURE() << "cannot make the file of the printed lines";
            return {-1, "", ""};
        }
        std::ostringstream json;
        // The callback opens the log at log_path, runs the wizard at the current time on the link
        // and stages it is given, closes the log and returns 0. The Outcome's status is still
        // whatever run_batch returns.
        const int status = run_batch(*parsed.options, lines, json, [](Link& link, const RunStages& stages, const RunPlace&) {
            log_open_path(log_path);
            run_wizard(std::time(nullptr), link, stages);
            log_close();
            return 0;
        });
        // Rewound to the start before reading, because writing left the position at the end; the
        // lines are then read byte by byte until EOF.
        std::rewind(lines);
        std::string text;
        for (int c; (c = std::fgetc(lines)) != EOF;) text += char(c);
        std::fclose(lines);
        return {status, text, json.str()};
    }
    // Creates the folder under the temporary directory if needed, writes the bytes there and
    // returns the path dir.write gives back.
    std::string put(const char* folder, const char* name, const std::string& bytes) {
        std::filesystem::create_directories(dir.file(folder));
        return dir.write(std::string(folder) + "/" + name, bytes);
    }

    TempDir dir;
    std::unique_ptr<SimUnit> unit;
    std::filesystem::path previous;
    // Static, so that the capture-less callback in run can reach it;
    // UnopenableLogIsAWarningNotAFailure changes it for one run and sets it back.
    inline static std::string log_path = "Loader.LOG";
};

// A program image of the system software set for a board of 0x34029FFF.
std::string program_image() {
    LoadImageRecipe recipe;
    recipe.id_text = "0x3400";
    recipe.version_text = "1.07";
    return build_load_image(recipe);
}

// The CRC of the whole file, computed with crc_begin, crc_add_span and crc_end. The tests compare
// it with the JSON's checksum and with the checksum the simulated unit recorded for the load.
uint32_t final_checksum(const std::string& bytes) {
    uint32_t reg;
    crc_begin(reg);
    crc_add_span(reg, bytes.data(), bytes.size());
    return crc_end(reg);
}
}  // namespace

// Each case pairs a command line with its expected error text; an empty text means the line is
// accepted and options are produced.
TEST(BatchCommandLine, UsageErrorsAreRefusedAndOptionsRead) {
    struct Case {
        std::vector<std::string_view> args;
        const char* error;  // "" when accepted
    };
    const Case cases[] = {
        {{}, ""},
        {{"--help"}, ""},
        {{"list", "--top", "/x"}, ""},
        {{"run", "terrain", "--top", "/x", "--erase-if-full", "mnx", "--json"}, ""},
        {{"run", "system-software", "--reset", "none", "--port", "/dev/x", "--file", "v"}, ""},
        {{"run"}, "run needs a function"},
        {{"run", "terrains"}, "unknown function 'terrains'"},
        {{"fly"}, "unknown command 'fly'"},
        {{"run", "terrain", "--reset"}, "--reset needs a value"},
        {{"run", "terrain", "--reset", "fct"}, "--reset takes none, flt or mnx, not 'fct'"},
        {{"run", "terrain", "--erase-if-full", "none"}, "--erase-if-full takes flt or mnx, not 'none'"},
        {{"run", "terrain", "--verbose"}, "unknown option '--verbose'"},
        {{"list", "--json"}, "unknown option '--json'"},
        {{"--help", "run"}, "--help takes no arguments"},
        {{"history", "--top", "/x", "--unit", "12345678", "--json"}, ""},
        {{"history", "--unit", "12g"}, "--unit takes a unit number as the unit shows it (hexadecimal), not '12g'"},
        {{"history", "--unit", "123456789"},
         "--unit takes a unit number as the unit shows it (hexadecimal), not '123456789'"},
        {{"history", "--file", "x"}, "unknown option '--file'"},
        {{"run", "terrain", "--unit", "1"}, "unknown option '--unit'"},
        {{"run", "terrain", "--all-units", "--json"}, ""},
        {{"run", "terrain", "--port", "a", "--port", "b"}, ""},
        {{"run", "terrain", "--all-units", "--port", "a"}, "--all-units and --port exclude each other"},
        {{"status", "--all-units"}, "unknown option '--all-units'"},
        {{"status", "--port", "a", "--port", "b"}, "--port is given once for status"},
        {{"run", "terrain", "--unit-run-log", "l"}, "--unit-run-log needs one --port"},
        {{"run", "terrain", "--all-units", "--unit-run-log", "l"}, "--unit-run-log needs one --port"},
    };
    // The error must match word for word, and options must exist exactly when no error is
    // expected.
    for (const Case& c : cases) {
        const ParsedCommandLine parsed = parse_batch_command_line(c.args);
        EXPECT_EQ(parsed.error, c.error) << (c.args.empty() ? "" : c.args[0]);
        EXPECT_EQ(parsed.options.has_value(), std::string(c.error).empty());
    }
    // From this line and the later tests, --reset none, flt and mnx read as -1, 0 and 1, and
    // --erase-if-full mnx reads as 1.
    const BatchOptions o =
        *parse_batch_command_line(std::vector<std::string_view>{"run", "hass-config", "--reset", "flt", "--port", "p"})
             .options;
    EXPECT_EQ(o.function, LF_HASS_CONFIG);
    EXPECT_EQ(o.reset, 0);
    EXPECT_EQ(o.erase_if_full, -2) << "not given: the erase offer has no answer";
    EXPECT_EQ(o.port, "p");
    EXPECT_FALSE(runs_fleet(o));
    // --unit is read as hexadecimal: "abc" becomes 0xABC.
    const BatchOptions h = *parse_batch_command_line(std::vector<std::string_view>{"history", "--unit", "abc"}).options;
    EXPECT_EQ(h.command, BatchCommand::history);
    EXPECT_EQ(h.unit, 0xABCu);
}

// Each unit's run of a run on several units is the same run on one port: its
// arguments read back give the same function, file and answers.
TEST(BatchCommandLine, AUnitsRunCarriesTheRunsOptionsToItsPort) {
    // Two --port options make this a run on several units.
    const BatchOptions fleet =
        *parse_batch_command_line(std::vector<std::string_view>{"run", "system-software", "--port", "a", "--port", "b",
                                                                "--file", "v 1", "--reset", "none", "--erase-if-full",
                                                                "mnx", "--allow-factory-settings"})
             .options;
    ASSERT_TRUE(runs_fleet(fleet));
    EXPECT_EQ(fleet.ports, (std::vector<std::string>{"a", "b"}));
    // Builds one unit's argument list from the fleet's options with the given top directory, port
    // and unit log, then parses it back to check that nothing was lost.
    const std::vector<std::string> args = member_arguments(fleet, "/top", "b", "/log.unit2");
    const std::vector<std::string_view> views(args.begin(), args.end());
    const ParsedCommandLine member = parse_batch_command_line(views);
    ASSERT_TRUE(member.options) << member.error;
    const BatchOptions& m = *member.options;
    EXPECT_FALSE(runs_fleet(m));
    EXPECT_EQ(m.function, LF_SYSTEM_SOFTWARE);
    EXPECT_EQ(m.port, "b");
    EXPECT_EQ(m.top, "/top");
    EXPECT_EQ(m.file, "v 1");
    EXPECT_EQ(m.reset, -1);
    EXPECT_EQ(m.erase_if_full, 1);
    EXPECT_TRUE(m.allow_factory_settings);
    EXPECT_TRUE(m.json) << "the unit's outcome comes back as its JSON object";
    EXPECT_EQ(m.member_log, "/log.unit2");
    // A run on several units that never answered --reset.
    const BatchOptions unanswered = *parse_batch_command_line(std::vector<std::string_view>{"run", "terrain",
                                                                                           "--all-units"})
                                         .options;
    const std::vector<std::string> plain = member_arguments(unanswered, "/top", "a", "/l");
    EXPECT_EQ(std::count(plain.begin(), plain.end(), "--reset"), 0) << "a question left unanswered stays so";
}

// Arguments are per mille, bytes done, total, bytes moved and elapsed ms. At 250 per mille, 30
// cells give 7 '#' (7.5 rounded down). 262144 bytes moved in 4000 ms is 65536 B/s, or 64 KiB/s,
// and the remaining 786432 bytes at that rate take 12 s, shown as 0:12.
TEST(BatchOutput, ProgressLineShowsBarBytesRateAndTimeLeft) {
    EXPECT_EQ(progress_line(250, 256 * 1024, 1024 * 1024, 256 * 1024, 4000),
              "[#######.......................] 25.0%  262144 of 1048576 bytes  64 KiB/s  0:12 left");
    // With nothing moved there is no rate, and so no time left either.
    EXPECT_EQ(progress_line(1000, 10, 10, 0, 500), "[##############################] 100.0%  10 of 10 bytes")
        << "one value of a pass: no rate";
    // With a total of 0 only the bar and the percentage are printed.
    EXPECT_EQ(progress_line(5, 0, 0, 0, 10), "[..............................] 0.5%");
}

// Whatever the values, a line comes (the bar within its bounds, the figure as
// it is); given a terminal's width the line fits in it, the least needed
// parts leaving first.
TEST(BatchOutput, ProgressLineIsSafeForAnyValuesAndFitsItsWidth) {
    struct Case {
        int per_mille;
        uint64_t done, total, moved, elapsed_ms;
        std::size_t width;
        const char* line;
    };
    // 1992 per mille fills the bar yet prints 199.2%, and -5 leaves it empty yet prints -0.5%. A
    // width of 0 sets no limit. At 79 the time left is dropped; at 40 the bytes and rate go too;
    // at 20 the bar shrinks to 12 cells (3 '#'); at 10 the line is cut to ten characters.
    const Case cases[] = {
        {1992, 8192, 4100, 8192, 1000, 0, "[##############################] 199.2%  8192 of 4100 bytes  8 KiB/s"},
        {-5, 0, 10, 0, 0, 0, "[..............................] -0.5%  0 of 10 bytes"},
        {250, 256 * 1024, 1024 * 1024, 256 * 1024, 4000, 79,
         "[#######.......................] 25.0%  262144 of 1048576 bytes  64 KiB/s"},
        {250, 256 * 1024, 1024 * 1024, 256 * 1024, 4000, 40, "[#######.......................] 25.0%"},
        {250, 256 * 1024, 1024 * 1024, 256 * 1024, 4000, 20, "[###.........] 25.0%"},
        {250, 256 * 1024, 1024 * 1024, 256 * 1024, 4000, 10, "[##......."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(progress_line(c.per_mille, c.done, c.total, c.moved, c.elapsed_ms, c.width), c.line);
    }
}

// Reads the configuration to backup.dat and checks the printed order, the unit's command order and
// the JSON's record of the received file.
TEST_F(BatchRun, ConfigurationReadCompletesBetweenStopAndStart) {
    SimUnit& sim = attach_unit();
    const Outcome r = run({"read-config", "--file", "backup.dat", "--json"});
    EXPECT_EQ(r.status, 0) << r.lines;
    EXPECT_TRUE(has(r.lines, "Communications ready\nReading configuration from unit\n")) << r.lines;
    EXPECT_TRUE(r.lines.ends_with("Returning to Setup dialog momentarily.\nRestarting the unit's flight "
                                  "functions...\nConfiguration read complete\n"))
        << "the run's message last\n"
        << r.lines;
    const std::string transcript = sim.transcript_text();
    // find gives npos when a command is missing, and npos compares above every position: a missing
    // STOPF, RP or STARTF fails one of the comparisons below.
    const auto stop = transcript.find("> STOPF"), read = transcript.find("> RP"), start = transcript.find("> STARTF");
    ASSERT_NE(read, std::string::npos) << transcript;
    EXPECT_LT(stop, read);
    EXPECT_LT(read, start) << transcript;
    const auto json = parse_json(r.json);
    ASSERT_TRUE(json) << r.json;
    ASSERT_EQ((*json)["files"].array.size(), 1u) << r.json;
    const JsonValue& received = (*json)["files"].array[0];
    EXPECT_EQ(received["direction"].string, "received");
    EXPECT_TRUE(received["path"].string.ends_with("backup.dat")) << r.json;
    // The saved file must contain the first parameter the simulated unit holds.
    EXPECT_TRUE(has(read_whole_file(received["path"].string), sim.parameters().front()));
}

// A log that cannot be opened is printed as the warning it is; the run goes on.
TEST_F(BatchRun, UnopenableLogIsAWarningNotAFailure) {
    attach_unit();
    // A directory at the log's path makes the log impossible to open as a file.
    std::filesystem::create_directories(dir.file("Loader.LOG.d"));
    log_path = "Loader.LOG.d";
    const Outcome r = run({"read-config", "--file", "backup.dat"});
    // Set back right after the run and before any check, so that the later tests use the usual
    // log.
    log_path = "Loader.LOG";
    EXPECT_EQ(r.status, 0) << r.lines;
    EXPECT_TRUE(has(r.lines, "[IO Error ...] Open error: ")) << r.lines;
    EXPECT_TRUE(r.lines.ends_with("Configuration read complete\n")) << r.lines;
}

TEST_F(BatchRun, DatabaseLoadSendsTheFileAndReportsItInJson) {
    SimUnit& sim = attach_unit();
    const std::string file = build_sectioned_file({.version = 2});
    const std::string path = put("Obstacle Files", "61734-ODB-0001-00001.bin", file);
    // Run from the temporary directory, the obstacle function finds the one file under "Obstacle
    // Files".
    const Outcome r = run({"obstacle", "--json"});
    EXPECT_EQ(r.status, 0) << r.lines;
    ASSERT_EQ(sim.loads().size(), 1u) << sim.transcript_text();
    EXPECT_TRUE(sim.loads()[0].accepted);
    EXPECT_TRUE(r.lines.ends_with("** Returning to Setup Dialog momentarily.\nRestarting the unit's flight "
                                  "functions...\nOBS Data Load Successful!\n"))
        << "the procedure's text of success last, once\n"
        << r.lines;
    EXPECT_TRUE(has(r.lines, "100.0%  " + std::to_string(file.size()) + " of " + std::to_string(file.size())))
        << r.lines;
    std::size_t full = 0;
    // Counts every "100.0%" in the printed lines, resuming the search one character past each
    // match.
    for (std::size_t at = r.lines.find("100.0%"); at != std::string::npos; at = r.lines.find("100.0%", at + 1)) ++full;
    EXPECT_EQ(full, 1u) << "a small file's one step is printed once\n" << r.lines;

    const auto json = parse_json(r.json);
    ASSERT_TRUE(json) << r.json;
    EXPECT_EQ((*json)["function"].string, "obstacle");
    EXPECT_EQ((*json)["outcome"].string, "completed");
    EXPECT_EQ((*json)["message"].string, "OBS Data Load Successful!");
    EXPECT_EQ((*json)["unit"]["model"].string, "RK5200H");
    ASSERT_EQ((*json)["files"].array.size(), 1u) << r.json;
    const JsonValue& sent = (*json)["files"].array[0];
    EXPECT_TRUE(std::filesystem::equivalent(sent["path"].string, path));
    EXPECT_EQ(sent["size"].number, file.size());
    char checksum[16];
    // Formatted as eight uppercase hex digits to match the JSON's checksum text.
    std::snprintf(checksum, sizeof checksum, "%08X", final_checksum(file));
    EXPECT_EQ(sent["checksum"].string, checksum);
    EXPECT_EQ(sim.loads()[0].checksum, final_checksum(file));
}

// Recordings of several packets each: every packet's progress stays within
// its length and the files hold what the unit sent.
TEST_F(BatchRun, RecordingsDownloadCompletes) {
    // Two recordings, one of 2 bytes and one of 10000 bytes.
    SimConfig config;
    const std::string big(10000, 'r');
    config.recordings = {{'a', 'b'}, {big.begin(), big.end()}};
    SimUnit& sim = attach_unit(config);
    const Outcome r = run({"download-recordings"});
    EXPECT_EQ(r.status, 0) << r.lines;
    EXPECT_TRUE(r.lines.ends_with("Flight Data Recording file transfers complete\n")) << r.lines;
    EXPECT_TRUE(has(sim.transcript_text(), "> RC")) << sim.transcript_text();
    // For each '%', the figure runs from the last space before it, so "] 25.0%" yields 25.0. No
    // figure may exceed 100.
    for (std::size_t at = r.lines.find('%'); at != std::string::npos; at = r.lines.find('%', at + 1)) {
        const std::size_t start = r.lines.rfind(' ', at) + 1;
        EXPECT_LE(std::stod(r.lines.substr(start, at - start)), 100.0) << r.lines;
    }
    std::vector<std::string> sizes;
    for (const auto& entry : std::filesystem::directory_iterator(dir.file("Recording Files")))
        sizes.push_back(std::to_string(std::filesystem::file_size(entry.path())));
    // The sizes are sorted as strings, so "10000" comes before "2".
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<std::string>{"10000", "2"}));
}

// A fault of the program (an exception) in a procedure or on a page ends the
// run as failed with its text; the exit sequence still starts the unit again
// and the log keeps the text.
TEST_F(BatchRun, AFaultOfTheProgramEndsTheRunAsFailedAndTheExitSequenceRuns) {
    struct Case {
        const char* where;
        void (*inject)();
    };
    const Case cases[] = {
        {"in a procedure",
         [] {
             // The erase_recordings procedure is swapped for one that throws, so the fault arises
             // inside the procedure.
             replace_procedures(
                 {{erase_recordings, [](Job&, Link&, Technician&) -> int { throw std::length_error("basic_string::_M_create"); }}});
         }},
        {"on a page",
         [] {
             set_file_lister([](const std::string&, const std::string&) -> std::vector<FileEntry> {
                 throw std::length_error("basic_string::_M_create");
             });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        fresh();
        SimUnit& sim = attach_unit();
        c.inject();
        const Outcome r = run({"erase-recordings"});
        // The lister is handed an empty function after the run, so the throwing lister is not left
        // in place for the next case.
        set_file_lister({});
        const std::string text = "The program stopped the operation on an internal fault: basic_string::_M_create";
        EXPECT_EQ(r.status, 1) << r.lines;
        EXPECT_TRUE(r.lines.ends_with(text + "\n")) << r.lines;
        const std::string transcript = sim.transcript_text();
        // STOPF before STARTF: the unit stopped at the start was started again despite the fault.
        EXPECT_LT(transcript.find("> STOPF"), transcript.find("> STARTF")) << transcript;
        EXPECT_TRUE(has(read_whole_file(dir.file("Loader.LOG")), text)) << "the log keeps the fault";
        // Each case checks its own unit's anomalies before the next case attaches a new one;
        // TearDown checks once more at the end.
        finish();
    }
}

// The erase offer is answered only by --erase-if-full; without it the run ends
// with the offer's text and nothing is erased.
TEST_F(BatchRun, EraseOfferFollowsTheOptionElseEndsTheRunWithItsText) {
    struct Case {
        std::vector<std::string_view> options;
        bool erased;
        const char* reset;
    };
    const Case cases[] = {
        {{"obstacle"}, false, nullptr},
        {{"obstacle", "--erase-if-full", "mnx"}, true, "> RESET 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.size());
        fresh();
        SimConfig config;
        // One block of free space is too little room for the obstacle file, so the erase offer
        // comes up.
        config.free_space.blocks = 1;
        SimUnit& sim = attach_unit(config);
        put("Obstacle Files", "61734-ODB-0001-00001.bin", build_sectioned_file({.version = 2}));
        const Outcome r = run(c.options);
        // Both cases end as failed: even after the erase nothing is loaded, as the empty loads
        // below show.
        EXPECT_EQ(r.status, 1) << r.lines;
        const std::string transcript = sim.transcript_text();
        // DDB is sent only when --erase-if-full answered the offer.
        EXPECT_EQ(has(transcript, "> DDB"), c.erased) << transcript;
        EXPECT_TRUE(sim.loads().empty());
        if (c.reset) {
            EXPECT_TRUE(has(transcript, c.reset)) << transcript;
        }
        if (!c.erased) {
            EXPECT_TRUE(has(r.lines, "Erase Obstacles\nHTAWS file system is out of space.\n")) << r.lines;
        }
        finish();
    }
}

// Without a unit the run fails as the wizard's search does, naming the port
// it looked for, whatever the function (a database is not refused for want
// of a file).
TEST_F(BatchRun, NoUnitFailsWithTheSearchsTextAndJsonSaysSo) {
    struct Case {
        std::vector<std::string_view> args;
        const char* searched;
    };
    const Case cases[] = {
        {{"read-config", "--json"}, "No \"Gadget Serial\" port was found."},
        {{"terrain", "--json", "--port", "nosuch"}, "No \"Gadget Serial\" port named nosuch was found."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.searched);
        fresh();
        // fresh() has left no unit attached, so the search finds nothing on any port.
        const Outcome r = run(c.args);
        EXPECT_EQ(r.status, 1) << r.lines;
        const auto json = parse_json(r.json);
        ASSERT_TRUE(json) << r.json;
        EXPECT_EQ((*json)["outcome"].string, "failed");
        EXPECT_EQ((*json)["message"].string,
                  std::string("Could not find USB device\nPlease check connections\n") + c.searched);
        // The printed lines end with the same message the JSON gives.
        EXPECT_TRUE(r.lines.ends_with((*json)["message"].string + "\n")) << r.lines;
        finish();
    }
}

// The factory-settings confirmation is answered Yes only with
// --allow-factory-settings; otherwise the run fails and nothing is written.
TEST_F(BatchRun, FactorySettingsNeedTheirOption) {
    struct Case {
        std::vector<std::string_view> options;
        int status;
    };
    const Case cases[] = {
        {{"write-config", "--file", "factory.dat"}, 1},
        {{"write-config", "--file", "factory.dat", "--allow-factory-settings"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        fresh();
        SimUnit& sim = attach_unit();
        // The file's first line carries a model and a serial, and the run treats it as factory
        // settings.
        put("Parameter Files", "factory.dat", "ModelID=RK5200H Serial=12345678\nAudio Volume 0x00000007\n");
        const Outcome r = run(c.options);
        EXPECT_EQ(r.status, c.status) << r.lines;
        // The warning is printed in both cases; only the option decides the answer.
        EXPECT_TRUE(has(r.lines, "[FACTORY SETTING OVERWRITE] You are about to update the Factory Settings.")) << r.lines;
        // WP reaches the unit only in the allowed case.
        EXPECT_EQ(has(sim.transcript_text(), "> WP"), c.status == 0) << sim.transcript_text();
        finish();
    }
}

TEST_F(BatchRun, EndRequestEndsTheRunAsCancelled) {
    SimUnit& sim = attach_unit();
    put("Obstacle Files", "61734-ODB-0001-00001.bin", build_sectioned_file({.version = 2}));
    // An end request made before the run starts; it is cleared right after, so later tests run
    // normally.
    batch_request_end(2);
    const Outcome r = run({"obstacle"});
    batch_request_end(0);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.lines.ends_with("Cancelled\n")) << r.lines;
    EXPECT_TRUE(sim.loads().empty());
}

// --file picks a candidate of the version select as `list` names it: its
// whole name, or a part of one name only. A part of several names is a usage
// error; a name no candidate has ends the run with the candidates offered.
TEST_F(BatchRun, FileChoosesTheCandidateToLoad) {
    // The two candidates differ only in the size of their data, so the length loaded shows which
    // one was sent.
    const std::string older = build_sectioned_file({.version = 2, .data = std::string(1000, 'a')});
    const std::string newer = build_sectioned_file({.version = 2, .data = std::string(2000, 'b')});
    struct Case {
        const char* file;
        int status;
        std::size_t loaded;  // 0: nothing
        const char* said;    // when nothing was loaded: the run's last lines, naming both candidates
    };
    // A part of one name picks that file, the whole name also works, and a name matching nothing
    // ends with status 1. "0001-0000" is part of both names, a usage error with status 2.
    const Case cases[] = {
        {"0001-00001", 0, older.size(), nullptr},
        {"0001-00002", 0, newer.size(), nullptr},
        {"61734-ODB-0001-00002", 0, newer.size(), nullptr},
        {"0009-00009", 1, 0, "No candidate matches '0009-00009'; offered:"},
        {"0001-0000", 2, 0, "--file '0001-0000' matches 2 candidates; name one:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        fresh();
        SimUnit& sim = attach_unit();
        put("Obstacle Files", "61734-ODB-0001-00001.bin", older);
        put("Obstacle Files", "61734-ODB-0001-00002.bin", newer);
        const Outcome r = run({"obstacle", "--file", c.file});
        EXPECT_EQ(r.status, c.status) << r.lines;
        if (c.loaded == 0) {
            EXPECT_TRUE(sim.loads().empty());
            // The last occurrence of the message is used, and both candidate names must follow it,
            // each on its own line indented two spaces.
            const std::size_t said = r.lines.rfind(c.said);
            ASSERT_NE(said, std::string::npos) << r.lines;
            for (const char* name : {"\n  61734-ODB-0001-00001", "\n  61734-ODB-0001-00002"})
                EXPECT_NE(r.lines.find(name, said), std::string::npos) << r.lines;
        } else {
            ASSERT_EQ(sim.loads().size(), 1u) << r.lines;
            EXPECT_EQ(sim.loads()[0].length, c.loaded);
        }
        finish();
    }
}

// --port keeps the search to that device: the unit on another one is not used.
TEST_F(BatchRun, PortLimitsTheSearchToThatDevice) {
    struct Case {
        const char* port;
        int status;
    };
    // "sim" is the port the simulated unit answers on; a search limited to "/dev/ttyGS9" finds no
    // unit there.
    for (const Case& c : {Case{"sim", 0}, Case{"/dev/ttyGS9", 1}}) {
        SCOPED_TRACE(c.port);
        fresh();
        SimUnit& sim = attach_unit();
        const Outcome r = run({"read-config", "--port", c.port});
        EXPECT_EQ(r.status, c.status) << r.lines;
        EXPECT_EQ(has(sim.transcript_text(), "> RP"), c.status == 0) << sim.transcript_text();
        finish();
    }
}

// A failed run's last lines are its reason as the wizard words it, then what
// tells more of it (the unit's own reply, the identifiers compared): never a
// question's "Try again?", a dialog's legend or the system's "Success".
TEST_F(BatchRun, TheRunEndsWithItsMostSpecificReason) {
    struct Case {
        const char* what;
        std::vector<std::string_view> args;
        std::function<void(SimConfig&)> unit;
        std::function<std::string()> files;  // the run's last lines (or the start of its last line)
    };
    // Each case configures the unit, puts its files and returns the text the run's output must end
    // with, or that its last line must start with.
    const std::string obstacle = build_sectioned_file({.version = 2});
    const Case cases[] = {
        {"a refused load mode", {"obstacle"}, [](SimConfig& c) { c.faults.refused_modes = 'P'; },
         [&] {
             put("Obstacle Files", "61734-ODB-0001-00001.bin", obstacle);
             return std::string("Unit replied with an error.\nUnit sent 'NO: mode refused'\n");
         }},
        {"an unanswered DF", {"obstacle"}, [](SimConfig& c) { c.faults.unanswered = {"DF"}; },
         [&] {
             put("Obstacle Files", "61734-ODB-0001-00001.bin", obstacle);
             return std::string("HTAWS file system is out of space: --erase-if-full flt or mnx erases the database and "
                                "resets the unit.\nThe unit did not answer \"DF\" (its free space).\n");
         }},
        {"a unit with too little room", {"obstacle"}, [](SimConfig& c) { c.free_space.blocks = 1; },
         [&] {
             put("Obstacle Files", "61734-ODB-0001-00001.bin", obstacle);
             // Only the start of the last line, because the number of bytes the load needs follows
             // it.
             return std::string("The unit has 4096 bytes free; the load needs more than ");
         }},
        {"software for another board", {"system-software", "--reset", "mnx"},
         [](SimConfig& c) { c.p_table.hardware_id = 0x34019FFF; },
         [&] {
             for (const char* name : {"rk5200h_1.07.hhf", "rk5200h_io_1.07.hhf", "rk5200h_start_1.07.hhf"})
                 put("System Files", name, program_image());
             return std::string(
                 "Incompatible Versions.\nUnit hardware identifier 0x34019FFF; file identifier '0x3400', version '1.07'\n");
         }},
        {"a truncated navigation file", {"airport"}, [](SimConfig&) {},
         [&] {
             const std::string whole = build_map_file({.data = std::string(3000, 'n'), .padding = 600});
             // Cutting 44 bytes off the end makes the file shorter than the length it states.
             put("Airport Files", "61734-NDB-2301-00017.bin", whole.substr(0, whole.size() - 44));
             // The program names the file with its own separator.
             return "The file ends before its stated length on File " + dir.file("Airport Files") + path_separator +
                    "61734-NDB-2301-00017.bin (6)\n";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        SimConfig config;
        c.unit(config);
        attach_unit(config);
        const std::string last = c.files();
        const Outcome r = run(c.args);
        EXPECT_EQ(r.status, 1) << r.lines;
        // The search starts at size - 2 to step past the final newline, so +1 gives the start of
        // the last line; with a single line, rfind gives npos and +1 gives 0.
        const std::size_t last_line = r.lines.rfind('\n', r.lines.size() - 2) + 1;
        EXPECT_TRUE(r.lines.ends_with(last) || r.lines.substr(last_line).starts_with(last)) << r.lines;
        finish();
    }
}

// --reset gives the system software load's restart mode: the unit is reset in
// it and not started again at exit. Without a mode the reset question goes
// unanswered, nothing is loaded and the unit is started again.
TEST_F(BatchRun, SystemSoftwareResetsInTheModeOfTheOption) {
    struct Case {
        const char* reset;
        const char* reset_sent;  // nullptr: the run ends at the question
    };
    // flt sends RESET 0, mnx sends RESET 1, and none leaves the reset question unanswered.
    for (const Case& c : {Case{"flt", "> RESET 0"}, Case{"mnx", "> RESET 1"}, Case{"none", nullptr}}) {
        SCOPED_TRACE(c.reset);
        fresh();
        SimConfig config;
        // The identifier of the board the program image is built for, so the load is accepted.
        config.p_table.hardware_id = 0x34029FFF;
        SimUnit& sim = attach_unit(config);
        for (const char* name : {"rk5200h_1.07.hhf", "rk5200h_io_1.07.hhf", "rk5200h_start_1.07.hhf"})
            put("System Files", name, program_image());
        const Outcome r = run({"system-software", "--reset", c.reset});
        const std::string transcript = sim.transcript_text();
        // STARTF appears only when no reset was sent.
        EXPECT_EQ(has(transcript, "> STARTF"), !c.reset_sent) << "started again only when not reset\n" << transcript;
        if (!c.reset_sent) {
            EXPECT_EQ(r.status, 1);
            EXPECT_TRUE(has(r.lines, "HTAWS Reset Mode\nThe HTAWS instrument will RESET after System File Load"))
                << r.lines;
            EXPECT_TRUE(sim.loads().empty());
            finish();
            continue;
        }
        EXPECT_EQ(r.status, 0) << r.lines;
        ASSERT_EQ(sim.loads().size(), 3u) << transcript;
        for (const SimLoad& load : sim.loads()) EXPECT_TRUE(load.accepted) << load.verdict;
        EXPECT_TRUE(has(transcript, c.reset_sent)) << transcript;
        finish();
    }
}

// A generation-1 unit takes its airport database through the earlier
// generation's blocks and flash write, from the same command.
// Such a unit on the USB port is given terrain in the earlier form, the pair
// that --file names (not the newest).
TEST_F(BatchRun, TerrainLoadToAnEarlierUnitSendsTheEarlierPairNamed) {
    SimConfig config;
    config.generation = 1;
    // 0x12345FFF is in neither served identifier, so its tables classify it as an earlier unit.
    config.p_table.hardware_id = 0x12345FFF;
    SimUnit& sim = attach_unit(config);
    // Two pairs, t1 and t2, whose data bytes are '1' and '2' (name[1]); t2 is newer only by its
    // name.
    for (const std::string name : {"t1", "t2"}) {
        put("Terrain Files", (name + "_theader.bin").c_str(),
            build_terrain_pair({.generation = TerrainGeneration::earlier, .version = 1, .info = ""}).info_file);
        put("Terrain Files", (name + "_tdata.bin").c_str(), std::string(2000, name[1]));
    }
    const Outcome r = run({"terrain", "--file", "t1_tdata.bin"});
    EXPECT_EQ(r.status, 0) << r.lines;
    ASSERT_EQ(sim.loads().size(), 2u) << sim.transcript_text();
    EXPECT_EQ(sim.loads()[0].name, "terrain header");
    ASSERT_TRUE(sim.loads()[1].accepted) << sim.loads()[1].verdict;
    // Byte 256 of the data sent must be t1's, showing that --file chose the pair rather than the
    // newest one.
    EXPECT_EQ(sim.loads()[1].data.at(256), '1') << "the pair named, not the newest";
}

TEST_F(BatchRun, AirportLoadToAnEarlierUnitRunsTheEarlierProcedure) {
    SimConfig config;
    config.generation = 1;
    // Another identifier outside the served ones, for an earlier unit.
    config.p_table.hardware_id = 0x20010000;
    SimUnit& sim = attach_unit(config);
    put("Airport Files", "61734-NDB-2301-00017.bin", build_earlier_map_file(std::string(3000, 'm'), 0, 2));
    const Outcome r = run({"airport"});
    EXPECT_EQ(r.status, 0) << r.lines;
    ASSERT_EQ(sim.loads().size(), 1u) << sim.transcript_text();
    EXPECT_TRUE(sim.loads()[0].accepted) << sim.loads()[0].verdict;
}

// The faults a workshop meets, from the command line: each run fails, its last
// line says why, and the unit stopped at start is started again, or the last
// line says it may still be stopped.
TEST_F(BatchRun, FaultsEndTheRunWithTheirReasonAsItsLastLine) {
    struct Case {
        const char* fault;
        void (*inject)(SimConfig& unit);
        const char* last_line_has;
        bool started_again;
        // nullptr keeps the real obstacle load.
        TransferProcedure load = nullptr;  // in place of the obstacle load
    };
    const Case cases[] = {
        {"silent unit", [](SimConfig& u) { u.faults.silent = true; }, "The unit on sim did not answer after 20 attempts.",
         false},
        {"cable pulled in the body", [](SimConfig& u) { u.faults.cable_pulled_after = 60000; },
         "flight functions may still be stopped", false},
        {"Ctrl-C during the load", [](SimConfig&) {}, "Cancelled", true,
         [](Job& job, Link& link, Technician& technician) {
             // The end is requested as the load starts, and the real load then runs with the
             // request already pending.
             batch_request_end(SIGINT);
             return load_obstacle_database(job, link, technician);
         }},
        {"crash inside the procedure", [](SimConfig&) {}, "a fault inside the load", true,
         [](Job&, Link&, Technician&) -> int { throw std::runtime_error("a fault inside the load"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        fresh();
        SimConfig config;
        c.inject(config);
        SimUnit& sim = attach_unit(config);
        if (c.load) replace_procedures({{load_obstacle_database, c.load}});
        put("Obstacle Files", "61734-ODB-0001-00001.bin",
            build_sectioned_file({.version = 2, .data = std::string(200000, 'o')}));
        Outcome r{};
        // The run must absorb the procedure's exception rather than pass it on.
        EXPECT_NO_THROW(r = run({"obstacle"}));
        // Cleared after every case, so a request made by one case never reaches the next.
        batch_request_end(0);
        EXPECT_EQ(r.status, 1) << r.lines;
        const std::size_t last = r.lines.rfind('\n', r.lines.size() - 2);
        EXPECT_TRUE(has(r.lines.substr(last + 1), c.last_line_has)) << r.lines;
        EXPECT_FALSE(has(r.lines, "Transfer complete")) << r.lines;
        // The silent unit and the pulled cable leave the unit unreachable, so no STARTF follows; a
        // cancel or a thrown fault still starts it again.
        EXPECT_EQ(has(sim.transcript_text(), "> STARTF"), c.started_again) << sim.transcript_text();
        EXPECT_TRUE(sim.loads().empty() || !sim.loads().back().accepted);
        static_cast<void>(sim_port_finish());  // the faults leave the unit a short body: not a finding here
    }
}
