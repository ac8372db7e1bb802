/*
 * Sends the unit the ER command and counts the erase as done only when a reply line read within
 * 700 ms contains "OK". A failed send or a read below zero reports failure. Either way the closing
 * lines show, and the page goes back to setup after a three-second wait.
 */
#include <cstring>

#include "link/commands.h"
#include "link/responsive_wait.h"
#include "loads/recordings.h"
#include "output/status_shown.h"
#include "platform/page_result.h"

int erase_recordings(Job&, Link& link, Technician& technician) {
    char reply[256] = {};
    bool answered = false;
    if (unit_send_command(link, "ER\r\n")) {
        wait_responsive(link, 700);
        answered = unit_read_line(link, reply, sizeof reply, 700) >= 0 && std::strstr(reply, "OK") != nullptr;
    }
    technician.status(answered ? "Erased Flight Recordings from system\r\n"
                         : "FAILED Erase of Flight Recordings from system\r\n");
    technician.status("Flight Data Recording erase operation complete.\r\n");
    technician.status("Will return to the Setup dialog momentarily.\r\n");
    wait_responsive(link, 3000);
    technician.end(RESULT_BACK);
    return 1;
}
