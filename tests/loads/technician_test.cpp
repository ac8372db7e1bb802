// Procedures with no page at all: a technician that is neither a page nor a
// command line sees every line, question and end. This program installs a
// window without pages, so a procedure reaching for a page would end it.
#include <gtest/gtest.h>

#include "catalogue/job.h"
#include "link/commands.h"
#include "link/link_fixture.h"
#include "link/serial.h"
#include "loads/recordings.h"
#include "loads/reply_questions.h"
#include "support/scripted_technician.h"

// Each case runs erase_recordings against a fresh simulated unit holding one recording. A silent
// unit changes only the first status line. Either way the technician sees the same two closing
// lines, the procedure ends with RESULT_BACK, and no question is asked.
TEST_F(LinkTest, RecordingsEraseTellsItsTechnicianAndEndsBackAtSetup) {
    struct Case {
        bool silent;
        const char* first_line;
    };
    const Case cases[] = {
        {false, "Erased Flight Recordings from system\r\n"},
        {true, "FAILED Erase of Flight Recordings from system\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first_line);
        SimConfig config;
        // One 300-byte recording gives a successful erase something to remove, which the empty
        // sim.recordings() check then confirms.
        config.recordings = {std::vector<uint8_t>(300, 0x5A)};
        config.faults.silent = c.silent;
        SimUnit& sim = open(config);
        Job job;
        ScriptedTechnician technician;
        erase_recordings(job, link, technician);
        EXPECT_EQ(technician.shown(), std::string(c.first_line) +
                                          "Flight Data Recording erase operation complete.\r\n"
                                          "Will return to the Setup dialog momentarily.\r\n");
        EXPECT_EQ(technician.ended, RESULT_BACK);
        EXPECT_TRUE(technician.questions.empty());
        // A silent unit never acts on the erase, so what it still holds is not asserted.
        if (!c.silent) {
            EXPECT_TRUE(sim.recordings().empty());
        }
        // The port is closed here so that the next case's open() starts from a closed link.
        unit_close_port(link);
    }
}

// In these cases reply_accepted rejects a reply that is not "OK". A real reply of 8 bytes gets the
// given refusal question and is also shown as a status line. A read_result of -1 gets the timeout
// question instead and shows nothing. The scripted answer picks the end: yes gives RESULT_BACK, no
// gives RESULT_QUIT.
TEST_F(LinkTest, AReplyTheProcedureCannotTakeIsAskedAboutAndTheAnswerChoosesTheEnd) {
    struct Case {
        const char* reply;
        int read_result;
        int answer;
        const char* question;
        const char* shown;
        PageResult end;
    };
    const Case cases[] = {
        {"NO: busy", 8, BOX_YES, "Refused\nTry again?", "Unit sent 'NO: busy'\r\n", RESULT_BACK},
        {"", -1, BOX_NO, "Operation timed out\nTry again?", "", RESULT_QUIT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        open();
        ScriptedTechnician technician;
        // There is only one scripted answer, so the size check below also proves that no second
        // question was asked.
        technician.answers = {c.answer};
        EXPECT_FALSE(reply_accepted(link, technician, c.reply, c.read_result, "OK", "Refused\nTry again?"));
        ASSERT_EQ(technician.questions.size(), 1u);
        EXPECT_EQ(technician.questions[0].text, c.question);
        EXPECT_EQ(technician.questions[0].caption, "Error");
        EXPECT_EQ(technician.shown(), c.shown);
        EXPECT_EQ(technician.ended, c.end);
        EXPECT_EQ(link.port_handle, nullptr) << "the port is closed before the question";
    }
}
