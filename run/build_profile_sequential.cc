/*
 * Fills one BuildProfile with the single-tasking rules: Address and EchoArea lines have no effect,
 * and hidden names past the twentieth are dropped.
 */
#include "run/build_profile.h"

namespace vuno::run {

const BuildProfile kSequentialProfile = {
    .name = "single-tasking",
    .single_line_banner = true,
    .day_table_before_switches = true,
    .day_tally_base_year = 92,
    .hidden_name_limit = 20,
    .hidden_names_keep_punctuation = false,
    .best_count_max = 32767,
    .reads_posting_keys = false,
    .write_back_time_from_sort = true,
};

}  // namespace vuno::run
