// The real clock of the machine, in local time.
#pragma once

#include "common/local_time.h"

namespace vuno::platform {

class SystemClock : public Clock {
 public:
  LocalTime Now() override;
  int64_t Seconds() override;
  LocalTime At(int64_t seconds) override;
};

}  // namespace vuno::platform
