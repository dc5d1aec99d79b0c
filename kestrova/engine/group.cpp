#include "kestrova/engine/group.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <unordered_set>
#include <vector>

#include "host/core_api.h"
#include "host/random.h"
#include "host/titleformat.h"
#include "kestrova/engine/track_filter.h"
#include "kestrova/engine/track_limit.h"

#if defined(_WIN32)
#include "orvex/shared/shared.h"
#endif

namespace kestrova {

namespace {

using Script = orvex::service_ptr_t<orvex::titleformat_object>;

// The distinct values of the current run not drawn yet, in order of first appearance, and
// the same values as a set, which tells in constant time whether a group's values are still
// among them. Shared by all pools; every run rebuilds them at group index 0.
struct GroupValues {
    std::vector<std::string> order;
    std::unordered_set<std::string> left;
};

GroupValues& group_values() {
    static GroupValues values;
    return values;
}

[[noreturn]] void internal_error() {
#if defined(_WIN32)
    uBugCheck();
#else
    std::fputs("kestrova: the title-formatting compiler refused a constant script\n", stderr);
    std::abort();
#endif
}

// An expression that does not compile puts every track into the one group "<ERROR>".
Script compile_group_script(const std::string& expression) {
    auto compiler = orvex::standard_api_create_t<orvex::titleformat_compiler>();
    Script script;
    if (compiler->compile(script, expression.c_str())) return script;
    if (compiler->compile(script, "<ERROR>")) return script;
    internal_error();
}

void rebuild_group_values(const orvex::metadb_handle_list& tracks, const Script& script) {
    auto& values = group_values().order;
    auto& seen = group_values().left;
    values.clear();
    seen.clear();
    orvex::string8 text;
    // The tracks of an album lie together: most values are the one just seen.
    std::string previous;
    bool any = false;
    for (orvex::metadb_handle* track : tracks) {
        text.reset();
        if (!track->format_title(nullptr, text, script, nullptr)) continue;
        if (any && text.str() == previous) continue;
        if (seen.insert(text.str()).second) values.push_back(text.str());
        previous = text.str();
        any = true;
    }
}

// False when no value can be drawn.
bool draw_value(const Pool& pool, uint32_t group_index, const orvex::metadb_handle_list& tracks, const Script& script,
                orvex::random_number_generator& random, std::string& value) {
    if (pool.weight_by_group_size) {
        if (tracks.is_empty()) return false;
        orvex::metadb_handle* track = tracks[random.random(uint32_t(tracks.get_count()))];
        orvex::string8 text;
        if (!track->format_title(nullptr, text, script, nullptr)) return false;
        value = text.str();
        return true;
    }
    if (group_index == 0) rebuild_group_values(tracks, script);
    auto& values = group_values().order;
    if (values.empty()) return false;
    const uint32_t k = random.random(uint32_t(values.size()));
    value = std::move(values[k]);
    values.erase(values.begin() + k);
    group_values().left.erase(value);
    return true;
}

// The group query compares without regard to case, so it also selected the tracks of the
// drawn value's case variants ("Blue" takes "BLUE"): those values are used up with it, or a
// later draw of the run would add the same tracks again.
void forget_values_of(const orvex::metadb_handle_list& group, const Script& script) {
    auto& left = group_values().left;
    std::set<std::string> taken;
    orvex::string8 text;
    for (orvex::metadb_handle* track : group) {
        text.reset();
        if (track->format_title(nullptr, text, script, nullptr) && left.erase(text.str()) != 0)
            taken.insert(text.str());
    }
    // Mostly the group held the drawn value alone: then there is nothing to look for.
    if (taken.empty()) return;
    auto& values = group_values().order;
    values.erase(
        std::remove_if(values.begin(), values.end(), [&](const std::string& v) { return taken.count(v) != 0; }),
        values.end());
}

}  // namespace

bool groups_left(const Pool& pool) { return pool.weight_by_group_size || !group_values().order.empty(); }

std::string make_group_query(const std::string& group_expression, const std::string& value) {
    std::string query;
    query.reserve(group_expression.size() + value.size() + 10);
    query += '"';
    query += group_expression;
    query += "\" IS \"";
    for (char c : value) {
        if (c == '"' || c == '\\') query += '\\';
        query += c;
    }
    query += '"';
    return query;
}

void GroupRun::add_group(uint32_t group_index, const orvex::metadb_handle_list& candidates,
                         orvex::metadb_handle_list& result) {
    auto random = orvex::standard_api_create_t<orvex::random_number_generator>();
    random->seed(orvex::timestamp_counter_low());
    if (!script_) script_ = compile_group_script(pool_.group_expression);

    std::string value;
    if (!draw_value(pool_, group_index, candidates, script_, *random, value)) return;
    orvex::metadb_handle_list group;
    if (!select_tracks(candidates, make_group_query(pool_.group_expression, value).c_str(), group)) return;
    if (!pool_.weight_by_group_size) forget_values_of(group, script_);
    if (pool_.sort_limit_each_group) limit_and_sort(pool_, group);
    result.append(group);
}

void add_group(const Pool& pool, uint32_t group_index, const orvex::metadb_handle_list& candidates,
               orvex::metadb_handle_list& result) {
    GroupRun(pool).add_group(group_index, candidates, result);
}

}  // namespace kestrova
