/*
 * Turns a reply that a procedure cannot go on with into the technician's Try-again question and
 * the page's end. reply_accepted judges the reply and, unless it was accepted, hands it to
 * ask_after_reply. That function closes the port before asking. ask_after_mode_command does the
 * same with the reply kept in the link's buffer.
 */
#include "loads/reply_questions.h"

#include "link/serial.h"
#include "output/status_shown.h"
#include "platform/page_result.h"

void ask_after_reply(Link& link, Technician& technician, ReplyVerdict verdict, const char* reply, const char* question) {
    if (verdict == ReplyVerdict::timed_out) {
        // A time-out has no reply worth showing, so the caller's question is replaced and the
        // unit's words are left out.
        question = "Operation timed out\nTry again?";
    } else {
        // The question keeps its words; the unit's own stand on a line before it.
        technician.failure_detail(formatted("Unit sent '%s'", reply));
        if (verdict == ReplyVerdict::restarted)
            technician.failure_detail("The unit has restarted: what it was sent before is lost");
    }
    unit_close_port(link);
    technician.end(technician.ask_error(question) ? RESULT_BACK : RESULT_QUIT);
}

bool reply_accepted(Link& link, Technician& technician, const char* reply, int read_result, const char* expected,
                    const char* question) {
    const ReplyVerdict verdict = judge_reply(reply, read_result, expected);
    if (verdict == ReplyVerdict::accepted) return true;
    ask_after_reply(link, technician, verdict, reply, question);
    return false;
}

void ask_after_mode_command(Link& link, Technician& technician, const ModeOpening& opening) {
    ask_after_reply(link, technician, opening.verdict, link.unit_reply.data(), "Unit replied with an error.\nTry again?");
}
