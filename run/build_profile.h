// The rules in which the threaded and the single-tasking programs differ, held as
// values so that one test program can check both. Each program links one
// program_*.cc that names its profile.
#pragma once

#include <cstddef>

namespace vuno::run {

struct BuildProfile {
  const char* name;
  bool single_line_banner;             // single-tasking: one banner line with its version
  bool day_table_before_switches;      // single-tasking: the table is taken first thing
  int day_tally_base_year;             // years since 1900
  size_t hidden_name_limit;            // NoDispUser lines kept
  bool hidden_names_keep_punctuation;  // threaded: every graphic character stays
  int best_count_max;
  bool reads_posting_keys;             // Address and EchoArea
  bool write_back_time_from_sort;      // single-tasking: the sort step's clock reading
};

extern const BuildProfile kThreadedProfile;
extern const BuildProfile kSequentialProfile;

// The profile of this program: defined by the linked program_threaded.cc or
// program_sequential.cc.
const BuildProfile& ProgramProfile();

}  // namespace vuno::run
