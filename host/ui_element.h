#pragma once
// Layout elements of the host's own layout.
#include <cstddef>

#include "host/guid.h"
#include "host/service.h"

namespace orvex {

// The stored configuration of one placed element: the element's GUID and its bytes. Objects
// of this kind travel both ways; the host keeps them when it saves its layout.
class ui_element_config : public service_base {
    ORVEX_SERVICE_CLASS(ui_element_config, "{D34BBA46-1BAD-4547-BAB4-17E244D5EB94}")
public:
    virtual guid get_guid() const = 0;
    virtual const void* get_data() const = 0;
    virtual size_t get_data_size() const = 0;
};

}  // namespace orvex
