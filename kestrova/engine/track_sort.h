#pragma once
// Ordering a track list by a title-formatting script.
#include <cstddef>
#include <functional>
#include <thread>

#include "host/metadb.h"

namespace kestrova {

// Orders the tracks by their formatted keys under the logical comparison (digit runs as
// numbers, letters without regard to case); equal keys keep their order. A script that
// cannot be compiled leaves the list unchanged. Keys may use $rand (see RandHook).
void sort_tracks(orvex::metadb_handle_list& tracks, const char* script);

// Starts one worker thread running the work given.
using StartWorker = std::function<std::thread(std::function<void()>)>;

// The same with the keys computed on exactly `workers` threads (1: on the calling thread),
// each started by `start` (default: a plain std::thread). When a worker cannot start, its
// share is done on the calling thread. The order does not depend on the count, apart from
// the values of $rand.
void sort_tracks_with_workers(orvex::metadb_handle_list& tracks, const char* script, size_t workers,
                              const StartWorker& start = {});

}  // namespace kestrova
