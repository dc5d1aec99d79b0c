#pragma once
// The host's error types. Defined once here and thrown across module boundaries,
// which is why every module shares the compiler's runtime DLLs.
#include <stdexcept>

namespace orvex {

// Base of every host error; what() is the user-facing message.
class exception_host : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class exception_service_not_found : public exception_host {
public:
    exception_service_not_found() : exception_host("Service not found") {}
};

class exception_service_duplicated : public exception_host {
public:
    exception_service_duplicated() : exception_host("Service duplicated") {}
};

class exception_service_extension_not_found : public exception_host {
public:
    exception_service_extension_not_found() : exception_host("Service extension not found") {}
};

// Input/output failures (files, streams). The message names the problem.
class exception_io : public exception_host {
public:
    using exception_host::exception_host;
};

// Data that ends early or has the wrong shape.
class exception_io_data : public exception_io {
public:
    exception_io_data() : exception_io("Unsupported format or corrupted file") {}
    using exception_io::exception_io;
};

class exception_io_not_found : public exception_io {
public:
    exception_io_not_found() : exception_io("Object not found") {}
    using exception_io::exception_io;
};

// A search query that does not parse; the message says where and why.
class exception_invalid_query : public exception_host {
public:
    using exception_host::exception_host;
};

class exception_out_of_memory : public exception_host {
public:
    exception_out_of_memory() : exception_host("Out of memory") {}
};

}  // namespace orvex
