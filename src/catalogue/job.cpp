/*
 * Tracks the job in hand through nested HeldJob scopes, else an empty job.
 */
#include "catalogue/job.h"

namespace {
const Job g_no_job;
Job* g_held = nullptr;
}  // namespace

const Job& job_in_hand() { return g_held ? *g_held : g_no_job; }

HeldJob::HeldJob(Job& job) : previous_(g_held) { g_held = &job; }

HeldJob::~HeldJob() { g_held = previous_; }
