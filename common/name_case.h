// NameCase: names compared without letter case and without blanks at either end, as
// the writers of a board are when the sysop asks for it. Each name is turned into a
// key once; equal keys are equal names.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "common/charset.h"

namespace vuno {

class NameCase {
 public:
  // The letters of `charset` besides the ASCII letters: each capital whose small form
  // the set holds as well (under UTF-8, every letter with a small form).
  explicit NameCase(Charset charset);

  // `name` without the blanks (spaces and tabs) at either end, each letter in its
  // small form; bytes that are no character of the set stay as they are. A name of
  // blanks alone keeps them, so no key is empty but that of the empty name.
  std::string Key(std::string_view name) const;
  void KeyInto(std::string_view name, std::string& key) const;

 private:
  bool utf8_;
  std::array<unsigned char, 256> small_;  // per byte; under UTF-8 the ASCII bytes alone
};

}  // namespace vuno
