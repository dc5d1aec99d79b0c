#pragma once
// Small service classes for the tests of reference counting and lookup. Each live object
// is counted, so a test can see exactly when the last reference freed it.
#include "host/service.h"

namespace orvex::test {

class Counted {
public:
    Counted() { ++live(); }
    Counted(const Counted&) { ++live(); }
    ~Counted() { --live(); }
    static int& live() {
        static int count = 0;
        return count;
    }
};

class probe : public service_base {
    ORVEX_SERVICE_CLASS(probe, "{6E1C0B52-0F7A-4E53-9D5E-2A1B3C4D5E01}")
public:
    virtual int value() = 0;
};

// An extension of probe that only some implementations answer.
class probe_v2 : public probe {
    ORVEX_EXTENSION(probe_v2, probe, "{6E1C0B52-0F7A-4E53-9D5E-2A1B3C4D5E02}")
public:
    virtual int extra() = 0;
};

class unrelated : public service_base {
    ORVEX_SERVICE_CLASS(unrelated, "{6E1C0B52-0F7A-4E53-9D5E-2A1B3C4D5E03}")
};

class PlainProbe : public probe {
public:
    explicit PlainProbe(int v = 1) : v_(v) {}
    int value() override { return v_; }

private:
    int v_;
    Counted counted_;
};

class ExtendedProbe : public probe_v2 {
public:
    explicit ExtendedProbe(int v = 2) : v_(v) {}
    int value() override { return v_; }
    int extra() override { return v_ * 10; }

private:
    int v_;
    Counted counted_;
};

}  // namespace orvex::test
