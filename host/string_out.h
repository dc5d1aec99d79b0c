#pragma once
// Text leaves the host and the components through this interface, so no std::string
// crosses a module boundary. All text is UTF-8.
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace orvex {

class string_out {
public:
    virtual void set_string(const char* text, size_t len) = 0;
    virtual void add_string(const char* text, size_t len) = 0;

    void set_string(const char* text) { set_string(text, std::strlen(text)); }
    void add_string(const char* text) { add_string(text, std::strlen(text)); }
    void set_string(std::string_view s) { set_string(s.data(), s.size()); }
    void add_string(std::string_view s) { add_string(s.data(), s.size()); }

protected:
    ~string_out() = default;
};

// A module-local string that the other side can fill.
class string8 final : public string_out {
public:
    string8() = default;
    explicit string8(std::string_view s) : s_(s) {}
    void set_string(const char* text, size_t len) override { s_.assign(text, len); }
    void add_string(const char* text, size_t len) override { s_.append(text, len); }
    using string_out::add_string;
    using string_out::set_string;

    const char* c_str() const { return s_.c_str(); }
    size_t length() const { return s_.size(); }
    bool is_empty() const { return s_.empty(); }
    void reset() { s_.clear(); }
    const std::string& str() const { return s_; }
    std::string& str() { return s_; }
    operator std::string_view() const { return s_; }

private:
    std::string s_;
};

}  // namespace orvex
