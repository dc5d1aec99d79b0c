#include "orvex/core/field_names.h"

#include <deque>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "orvex/core/titleformat_text.h"

namespace orvex::core {

namespace {

struct Table {
    std::shared_mutex lock;
    std::deque<std::string> names;  // by id; a deque keeps the views below valid
    std::unordered_map<std::string_view, field_id> ids;
};

// Deliberately immortal: tracks and scripts may outlive any static destructor order.
Table& table() {
    static Table* t = new Table;
    return *t;
}

// Lower-case form, without an allocation when the name is lower-case ASCII already.
std::string_view folded(std::string_view name, std::string& scratch) {
    for (char c : name) {
        if ((c >= 'A' && c <= 'Z') || static_cast<unsigned char>(c) >= 0x80) {
            scratch = to_lower(name);
            return scratch;
        }
    }
    return name;
}

}  // namespace

field_id FieldNames::intern(std::string_view name) {
    std::string scratch;
    std::string_view key = folded(name, scratch);
    Table& t = table();
    {
        std::shared_lock read(t.lock);
        auto it = t.ids.find(key);
        if (it != t.ids.end()) return it->second;
    }
    std::unique_lock write(t.lock);
    auto it = t.ids.find(key);
    if (it != t.ids.end()) return it->second;
    field_id id = static_cast<field_id>(t.names.size());
    t.names.emplace_back(key);
    t.ids.emplace(t.names.back(), id);
    return id;
}

field_id FieldNames::find(std::string_view name) {
    std::string scratch;
    std::string_view key = folded(name, scratch);
    Table& t = table();
    std::shared_lock read(t.lock);
    auto it = t.ids.find(key);
    return it == t.ids.end() ? no_field : it->second;
}

std::string FieldNames::name(field_id id) {
    Table& t = table();
    std::shared_lock read(t.lock);
    return id < t.names.size() ? t.names[id] : std::string();
}

}  // namespace orvex::core
