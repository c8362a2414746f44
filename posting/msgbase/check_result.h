// What a writer's check of a base found before it touches anything, whichever format
// the base has.
#pragma once

namespace vuno::msgbase {

enum class BaseCheck {
  kSound,
  kReadFailed,  // a read or a size could not be had
  kNotSound,
};

}  // namespace vuno::msgbase
