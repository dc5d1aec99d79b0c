#include "host/cfg_var.h"

#include <exception>

#include "host/exceptions.h"

namespace orvex {

void cfg_var::config_write_all(stream_writer& out, abort_callback& abort) {
    std::vector<uint8_t> entry;
    for (cfg_var* v = head_; v; v = v->next_) {
        entry.clear();
        stream_writer_buffer w(entry);
        v->get_data_raw(w, abort);
        uint8_t id[16];
        guid_to_bytes(v->guid_, id);
        out.write(id, 16, abort);
        out.write_lendian<uint32_t>(uint32_t(entry.size()), abort);
        out.write(entry.data(), entry.size(), abort);
    }
}

void cfg_var::config_read_all(stream_reader& in, abort_callback& abort) {
    // Every entry carries its own byte count, so a setting whose entry is corrupt does not
    // keep the entries after it from being read; its data error is passed on at the end.
    std::exception_ptr first_error;
    for (;;) {
        uint8_t id_bytes[16];
        if (in.read(id_bytes, 16, abort) != 16) break;
        uint32_t size = in.read_lendian<uint32_t>(abort);
        guid id = guid_from_bytes(id_bytes);
        stream_reader_limited view(in, size);
        for (cfg_var* v = head_; v; v = v->next_) {
            if (v->guid_ == id) {
                try {
                    v->set_data_raw(view, size, abort);
                } catch (const exception_io_data&) {
                    if (!first_error) first_error = std::current_exception();
                }
                break;
            }
        }
        view.drain(abort);
    }
    if (first_error) std::rethrow_exception(first_error);
}

void cfg_string::get_data_raw(stream_writer& out, abort_callback& abort) {
    out.write(value_.data(), value_.size(), abort);
}

void cfg_string::set_data_raw(stream_reader& in, size_t, abort_callback& abort) {
    auto bytes = in.read_all(abort);
    value_.assign(bytes.begin(), bytes.end());
}

}  // namespace orvex
