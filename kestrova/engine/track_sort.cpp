#include "kestrova/engine/track_sort.h"

#include <algorithm>
#include <exception>
#include <numeric>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "host/core_api.h"
#include "host/logical_order.h"
#include "host/random.h"
#include "host/titleformat.h"
#include "host/utf8.h"
#include "kestrova/engine/rand_hook.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace kestrova {

namespace {

// Below this size threads cost more than they save.
constexpr size_t parallel_threshold = 4096;

using Script = orvex::service_ptr_t<orvex::titleformat_object>;
using Random = orvex::service_ptr_t<orvex::random_number_generator>;

// The generator is made on the calling thread, so workers never use host lookup.
Random new_random() {
    auto random = orvex::standard_api_create_t<orvex::random_number_generator>();
    random->seed(orvex::timestamp_counter_low());
    return random;
}

// The keys of one worker's slice of the list: their texts one after another in one buffer
// (not an allocation per key), and the order of the characters they use.
struct Slice {
    size_t first = 0, last = 0;
    std::u16string text;
    orvex::LogicalOrder order;
};

void compute_keys(const orvex::metadb_handle_list& tracks, const Script& script, orvex::random_number_generator& random,
                  Slice& slice, std::vector<std::u16string_view>& keys) {
    RandHook hook(random);
    orvex::string8 text;
    std::vector<size_t> ends;
    ends.reserve(slice.last - slice.first);
    for (size_t i = slice.first; i < slice.last; ++i) {
        text.reset();
        tracks[i]->format_title(&hook, text, script, nullptr);
        orvex::append_utf16(slice.text, text.str());
        slice.text.push_back(u'\0');
        ends.push_back(slice.text.size());
    }
    // The buffer holds still from here on: the keys can point into it.
    size_t begin = 0;
    for (size_t i = slice.first; i < slice.last; ++i) {
        const size_t end = ends[i - slice.first];
        // The key ends at its first zero unit, as the system's zero-terminated texts do; each
        // is followed by one, for the system's own comparison.
        keys[i] = std::u16string_view(slice.text.data() + begin, end - begin);
        keys[i] = keys[i].substr(0, keys[i].find(u'\0'));
        slice.order.learn(keys[i]);
        begin = end;
    }
}

// Windows starts every thread at normal priority; workers take the caller's instead, so a
// sort on a lowered thread does not compete with the rest of the system. Elsewhere threads
// inherit it already.
class CallerPriority {
public:
#if defined(_WIN32)
    CallerPriority() : priority_(GetThreadPriority(GetCurrentThread())) {}
    void apply() const { SetThreadPriority(GetCurrentThread(), priority_); }

private:
    int priority_;
#else
    void apply() const {}
#endif
};

size_t worker_count(size_t tracks) {
    if (tracks < parallel_threshold) return 1;
    const size_t hardware = std::max(1u, std::thread::hardware_concurrency());
    return std::min(hardware, tracks / parallel_threshold);
}

// Keys are compared by the sort's own logical order, which asks the system once per pair of
// distinct characters instead of once per comparison.
auto key_less(const orvex::LogicalOrder& order, const std::vector<std::u16string_view>& keys) {
    return [&](uint32_t a, uint32_t b) { return order.compare(keys[a], keys[b]) < 0; };
}

// Computes the keys of one slice of the list and sorts that slice of `order` stably.
void sort_slice(const orvex::metadb_handle_list& tracks, const Script& script, orvex::random_number_generator& random,
                Slice& slice, std::vector<std::u16string_view>& keys, std::vector<uint32_t>& order) {
    compute_keys(tracks, script, random, slice, keys);
    slice.order.rank();
    std::stable_sort(order.begin() + std::ptrdiff_t(slice.first), order.begin() + std::ptrdiff_t(slice.last),
                     key_less(slice.order, keys));
}

// The order of the list by its keys. Each worker computes the keys of its own slice and sorts
// that slice; the sorted slices are then merged, left before right on equal keys, so the result
// is the one stable sort of the whole list whatever the number of workers.
std::vector<uint32_t> sorted_order(const orvex::metadb_handle_list& tracks, const Script& script, size_t workers,
                                   const StartWorker& start) {
    const size_t n = tracks.get_count();
    std::vector<std::u16string_view> keys(n);
    std::vector<uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    std::vector<Random> randoms;
    for (size_t w = 0; w < workers; ++w) randoms.push_back(new_random());
    std::vector<size_t> bounds{0};
    const size_t share = (n + workers - 1) / workers;
    for (size_t w = 0; w < workers; ++w) bounds.push_back(std::min(n, (w + 1) * share));
    std::vector<Slice> slices(workers);
    for (size_t w = 0; w < workers; ++w) {
        slices[w].first = bounds[w];
        slices[w].last = bounds[w + 1];
    }
    if (workers == 1) {
        sort_slice(tracks, script, *randoms[0], slices[0], keys, order);
        return order;
    }
    std::vector<std::exception_ptr> errors(workers);
    auto work = [&](size_t w) {
        try {
            sort_slice(tracks, script, *randoms[w], slices[w], keys, order);
        } catch (...) {
            errors[w] = std::current_exception();
        }
    };
    const CallerPriority priority;
    std::vector<std::thread> threads;
    // A worker that cannot start (no threads left, no memory) leaves its slice and every
    // later one to the calling thread; the started ones are still joined.
    try {
        threads.reserve(workers);
        for (size_t w = 0; w < workers; ++w) {
            std::function<void()> job = [&, w] {
                priority.apply();
                work(w);
            };
            threads.push_back(start ? start(std::move(job)) : std::thread(std::move(job)));
        }
    } catch (...) {
    }
    for (size_t w = threads.size(); w < workers; ++w) work(w);
    for (auto& t : threads) t.join();
    // A host error raised on a worker reaches the caller as if raised on its own thread.
    for (auto& e : errors)
        if (e) std::rethrow_exception(e);
    // Merge neighbouring runs until one is left; inplace_merge keeps the left run first on ties.
    orvex::LogicalOrder merged_order;
    for (const Slice& slice : slices) merged_order.learn(slice.order);
    merged_order.rank();
    while (bounds.size() > 2) {
        std::vector<size_t> merged{0};
        for (size_t r = 0; r + 1 < bounds.size(); r += 2) {
            if (r + 2 < bounds.size()) {
                std::inplace_merge(order.begin() + std::ptrdiff_t(bounds[r]),
                                   order.begin() + std::ptrdiff_t(bounds[r + 1]),
                                   order.begin() + std::ptrdiff_t(bounds[r + 2]), key_less(merged_order, keys));
                merged.push_back(bounds[r + 2]);
            } else {
                merged.push_back(bounds[r + 1]);
            }
        }
        bounds = std::move(merged);
    }
    return order;
}

}  // namespace

void sort_tracks(orvex::metadb_handle_list& tracks, const char* script) {
    sort_tracks_with_workers(tracks, script, worker_count(tracks.get_count()));
}

void sort_tracks_with_workers(orvex::metadb_handle_list& tracks, const char* script_text, size_t workers,
                              const StartWorker& start) {
    if (workers == 0) workers = 1;
    Script script;
    {
        auto compiler = orvex::standard_api_create_t<orvex::titleformat_compiler>();
        if (!compiler->compile(script, script_text)) return;
    }
    const auto order = sorted_order(tracks, script, std::min(workers, std::max<size_t>(1, tracks.get_count())), start);
    tracks.reorder(order.data());
}

}  // namespace kestrova
