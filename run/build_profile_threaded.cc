/*
 * Fills one BuildProfile with the threaded rules: Address and EchoArea lines are read, and
 * SIZE_MAX leaves hidden names practically unlimited.
 */
#include <cstdint>

#include "run/build_profile.h"

namespace vuno::run {

const BuildProfile kThreadedProfile = {
    .name = "threaded",
    .single_line_banner = false,
    .day_table_before_switches = false,
    .day_tally_base_year = 70,
    .hidden_name_limit = SIZE_MAX,
    .hidden_names_keep_punctuation = true,
    .best_count_max = 65535,
    .reads_posting_keys = true,
    .write_back_time_from_sort = false,
};

}  // namespace vuno::run
