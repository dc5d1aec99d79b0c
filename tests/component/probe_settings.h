#pragma once
// The probe's settings, shared by its services.
#include <cstdint>

#include "host/cfg_var.h"

namespace probe {

struct Record {
    uint32_t value = 0;
};
void write_object(orvex::stream_writer& out, const Record& r, orvex::abort_callback& abort);
void read_object(orvex::stream_reader& in, Record& r, orvex::abort_callback& abort);

extern orvex::cfg_int_t<int32_t> counter;
extern orvex::cfg_string label;
extern orvex::cfg_objList<Record> records;

}  // namespace probe
