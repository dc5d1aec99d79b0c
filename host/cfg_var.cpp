#include "host/cfg_var.h"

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
    for (;;) {
        uint8_t id_bytes[16];
        if (in.read(id_bytes, 16, abort) != 16) return;
        uint32_t size = in.read_lendian<uint32_t>(abort);
        guid id = guid_from_bytes(id_bytes);
        stream_reader_limited view(in, size);
        for (cfg_var* v = head_; v; v = v->next_) {
            if (v->guid_ == id) {
                v->set_data_raw(view, size, abort);
                break;
            }
        }
        view.drain(abort);
    }
}

void cfg_string::get_data_raw(stream_writer& out, abort_callback& abort) {
    out.write(value_.data(), value_.size(), abort);
}

void cfg_string::set_data_raw(stream_reader& in, size_t, abort_callback& abort) {
    auto bytes = in.read_all(abort);
    value_.assign(bytes.begin(), bytes.end());
}

}  // namespace orvex
