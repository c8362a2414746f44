/*
 * Runs each job to its end inside Submit, so Drain finds nothing waiting.
 */
#include "platform/background_jobs.h"

namespace vuno::platform {

struct BackgroundJobs::State {};

BackgroundJobs::BackgroundJobs() = default;
BackgroundJobs::~BackgroundJobs() = default;
size_t BackgroundJobs::capacity() const { return 0; }
// What the job throws reaches Submit's caller.
void BackgroundJobs::Submit(std::function<void()> job) { job(); }
void BackgroundJobs::Drain() {}

}  // namespace vuno::platform
