#pragma once
// The settings the host configuration target reads, one of every kind, shared with the seed
// writer so that its stream holds entries the target claims.
#include <cstdint>
#include <string>

#include "host/cfg_var.h"

namespace orvex::fuzz {

struct Record {
    std::string name;
    uint32_t number = 0;
};

void write_object(stream_writer& out, const Record& r, abort_callback& abort);
void read_object(stream_reader& in, Record& r, abort_callback& abort);

extern cfg_int_t<int32_t> number_setting;
extern cfg_int_t<uint64_t> wide_setting;
extern cfg_string text_setting;
extern cfg_objList<Record> record_setting;

}  // namespace orvex::fuzz
