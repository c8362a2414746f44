// What a benchmark board holds: its size, its writers and users, and the dates
// its messages arrived on. One value describes the whole board, so a board is
// reproduced exactly from the same shape.
#pragma once

#include <cstdint>
#include <string>

namespace vuno::bench {

// A moment in calendar terms (full year, month 1-12), local time as the board
// stores it.
struct BoardMoment {
  int year = 2022;
  int month = 7;
  int day = 1;
  int hour = 12;
  int minute = 0;
  int second = 0;
};

struct BoardShape {
  int areas = 10;
  int messages = 1000;        // per area
  int writers = 200;          // distinct writer names over the whole board
  int text_bytes = 1024;      // message text per message
  int users = 500;            // records of user.bbs
  int user_overlap_percent = 50;  // share of the users that are also writers
  uint64_t seed = 1;
  BoardMoment last_run;       // the last run written into vuno.cfg
  int span_days = 5 * 365;    // arrival dates of an area run over this many days
  int older_percent = 20;     // share of every area that arrived before the last run
  double zipf_exponent = 1.0; // writer k (from 1) writes about 1 / k^s of the messages
  bool shuffled_chain = false;  // chains visit the frames in a shuffled order, as in aged bases
  int jobs = 0;               // threads writing areas; 0 = one per core
  // squish, jam, mixed (every second area JAM), msg (*.MSG directories) or three
  // (Squish, JAM and *.MSG in turn)
  std::string format = "squish";
};

// The shape's own line for a board folder's description file, so a script can
// see whether a board on disk was made from the same values.
std::string DescribeShape(const BoardShape& shape);

}  // namespace vuno::bench
