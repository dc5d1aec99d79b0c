#pragma once
// Drawing one group of a pool's candidates.
#include <cstdint>
#include <string>

#include "host/metadb.h"
#include "host/titleformat.h"
#include "kestrova/model/pool.h"

namespace kestrova {

// The group steps of one run. The group expression is compiled once, at the first step,
// and released with the object.
class GroupRun {
public:
    explicit GroupRun(const Pool& pool) : pool_(pool) {}
    // Draws one group value and appends that group's tracks (limited and sorted by themselves
    // when the pool says so) to `result`. Without weighting, the distinct values are collected
    // at group index 0 and each is drawn at most once per run; with weighting, a random
    // candidate's value is drawn, so bigger groups are likelier and may repeat. The group's
    // tracks are picked from the candidates by the search filter's answers, in their order.
    void add_group(uint32_t group_index, const orvex::metadb_handle_list& candidates,
                   orvex::metadb_handle_list& result);

private:
    const Pool& pool_;
    orvex::service_ptr_t<orvex::titleformat_object> script_;
};

// One group step as a run of its own.
void add_group(const Pool& pool, uint32_t group_index, const orvex::metadb_handle_list& candidates,
               orvex::metadb_handle_list& result);

// False once a draw without weighting has used up the distinct values of the current run:
// every further group index of the run would add nothing.
bool groups_left(const Pool& pool);

// The query selecting the tracks whose group value is `value`:
//   "<group_expression>" IS "<value>"
// The value is quoted so that the query language reads it literally (\ and " escaped);
// the expression is the user's own text and goes in unchanged.
std::string make_group_query(const std::string& group_expression, const std::string& value);

}  // namespace kestrova
