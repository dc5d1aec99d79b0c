/*
 * Tests of service lookup through a core::ServiceRegistry installed with set_core: creating the
 * one implementation of a service class, the host errors for none, for a missing extension and for
 * more than one, shared instances, enumeration, and static factory lists. The fixture installs the
 * registry before each test, then unsets and clears it afterwards and checks through Counted that
 * every probe made was released, so each test must drop its pointers before it ends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/core_api.h"
#include "host/service_factory.h"
#include "orvex/core/service_registry.h"
#include "test_services.h"

namespace orvex {
namespace {

using test::Counted;
using test::ExtendedProbe;
using test::PlainProbe;
using test::probe;
using test::probe_v2;

// The exact text of the host error that `f` raises, or "" when it raises none.
template <class F>
std::string host_error_of(F&& f) {
    // Only exception_host is caught; any other exception passes on to the test.
    try {
        f();
    } catch (const exception_host& e) {
        return e.what();
    }
    return "";
}

class Lookup : public ::testing::Test {
protected:
    void SetUp() override {
        // An object leaked by an earlier test stops this one here rather than skewing its counts.
        ASSERT_EQ(Counted::live(), 0);
        set_core(&registry);
    }
    void TearDown() override {
        set_core(nullptr);
        // The live count is checked last, after clear has dropped whatever the registry held.
        registry.clear();
        EXPECT_EQ(Counted::live(), 0) << "a looked-up service was not released";
    }

    template <class T>
    void add_new_each_time(int value) {
        // The creator copies value and returns a new object with one reference added, which the
        // caller takes over; it is always filed under probe's class GUID, so an ExtendedProbe is
        // also what answers lookups of probe_v2.
        registry.add(probe::class_guid, [value] {
            service_base* out = static_cast<probe*>(new service_impl_t<T>(value));
            out->add_ref();
            return out;
        });
    }

    core::ServiceRegistry registry;
};

TEST_F(Lookup, TheSingleImplementationIsCreated) {
    add_new_each_time<PlainProbe>(11);
    service_ptr_t<probe> p = standard_api_create_t<probe>();
    ASSERT_TRUE(p.is_valid());
    EXPECT_EQ(p->value(), 11);
    EXPECT_EQ(Counted::live(), 1);
    p.release();
    EXPECT_EQ(Counted::live(), 0);
}

TEST_F(Lookup, ErrorsCarryTheHostTexts) {
    EXPECT_EQ(host_error_of([] { standard_api_create_t<probe>(); }), "Service not found");

    add_new_each_time<PlainProbe>(1);
    // With one PlainProbe the class exists but nothing answers probe_v2; once an ExtendedProbe is
    // added there are two implementations, so both lookups report duplication although only one
    // answers probe_v2.
    EXPECT_EQ(host_error_of([] { standard_api_create_t<probe_v2>(); }), "Service extension not found");

    add_new_each_time<ExtendedProbe>(2);
    EXPECT_EQ(host_error_of([] { standard_api_create_t<probe>(); }), "Service duplicated");
    EXPECT_EQ(host_error_of([] { standard_api_create_t<probe_v2>(); }), "Service duplicated");
}

TEST_F(Lookup, ErrorsHaveTheirOwnTypes) {
    EXPECT_THROW(standard_api_create_t<probe>(), exception_service_not_found);
    add_new_each_time<PlainProbe>(1);
    EXPECT_THROW(standard_api_create_t<probe_v2>(), exception_service_extension_not_found);
    // Here the duplicate is a second PlainProbe, so duplication does not depend on the kinds
    // differing.
    add_new_each_time<PlainProbe>(2);
    EXPECT_THROW(standard_api_create_t<probe>(), exception_service_duplicated);
}

TEST_F(Lookup, WithoutACoreNothingIsFound) {
    // The core is removed inside the test; lookup then reports not found and enumeration yields
    // nothing.
    set_core(nullptr);
    EXPECT_EQ(host_error_of([] { standard_api_create_t<probe>(); }), "Service not found");
    service_enum_t<probe> e;
    service_ptr_t<probe> out;
    EXPECT_FALSE(e.next(out));
}

TEST_F(Lookup, ExtensionIsReachedThroughItsServiceClass) {
    add_new_each_time<ExtendedProbe>(3);
    service_ptr_t<probe_v2> p = standard_api_create_t<probe_v2>();
    ASSERT_TRUE(p.is_valid());
    EXPECT_EQ(p->extra(), 30);
}

// The registry holds one reference. The discarded lookup releases its pointer at once, so the
// count stays 1; a and b get the same object, and after clear only they keep it alive.
TEST_F(Lookup, SharedInstanceLivesWhileTheRegistryHoldsIt) {
    registry.add_instance<probe>(make_service<PlainProbe>(8));
    standard_api_create_t<probe>();
    EXPECT_EQ(Counted::live(), 1);
    service_ptr_t<probe> a = standard_api_create_t<probe>();
    service_ptr_t<probe> b = standard_api_create_t<probe>();
    EXPECT_EQ(a.get_ptr(), b.get_ptr());
    registry.clear();
    EXPECT_EQ(Counted::live(), 1);  // still referenced by a and b
    a.release();
    b.release();
    EXPECT_EQ(Counted::live(), 0);
}

// Enumeration yields creations in registration order, 1, 2, 3; enumerating probe_v2 passes over
// the PlainProbe and gives 1 and 3.
TEST_F(Lookup, EnumerationVisitsImplementationsInOrderAndSkipsNonAnswering) {
    add_new_each_time<ExtendedProbe>(1);
    add_new_each_time<PlainProbe>(2);
    add_new_each_time<ExtendedProbe>(3);

    std::vector<int> all, extended;
    service_enum_t<probe> e;
    for (service_ptr_t<probe> p; e.next(p);) all.push_back(p->value());
    service_enum_t<probe_v2> x;
    for (service_ptr_t<probe_v2> p; x.next(p);) extended.push_back(p->value());

    EXPECT_EQ(all, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(extended, (std::vector<int>{1, 3}));
}

TEST_F(Lookup, EnumerationOfAnUnknownClassIsEmpty) {
    service_enum_t<test::unrelated> e;
    service_ptr_t<test::unrelated> out;
    // A class with no registration ends at once and leaves out empty.
    EXPECT_FALSE(e.next(out));
    EXPECT_TRUE(out.is_empty());
}

// A module's static list: one singleton and one that makes a new object per creation.
class FactoryProbe : public probe {
public:
    int value() override { return 21; }
};
class FactoryProbeV2 : public probe_v2 {
public:
    int value() override { return 22; }
    int extra() override { return 220; }
};
// Both factories are found by walking service_factory_base::list_head(), as the next test checks;
// neither is added to the list in this file.
service_factory_single_t<FactoryProbe> g_single_factory;
service_factory_t<FactoryProbeV2> g_new_factory;

TEST_F(Lookup, StaticFactoriesRegisterTheirClasses) {
    // FactoryProbeV2 derives from probe, so both factories answer probe and creation reports
    // duplication; each of two enumerations yields two objects, and the singleton's address
    // appears exactly once in each. Neither class holds a Counted, so TearDown's check is
    // untouched.
    registry.add_factories(service_factory_base::list_head());
    int seen = 0;
    for (service_factory_base* f = service_factory_base::list_head(); f; f = f->get_next())
        if (f == &g_single_factory || f == &g_new_factory) ++seen;
    EXPECT_EQ(seen, 2);

    EXPECT_EQ(host_error_of([] { standard_api_create_t<probe>(); }), "Service duplicated");
    std::vector<probe*> made;
    service_enum_t<probe> e;
    for (service_ptr_t<probe> p; e.next(p);) made.push_back(p.get_ptr());
    ASSERT_EQ(made.size(), 2u);
    service_enum_t<probe> again;
    std::vector<probe*> second;
    for (service_ptr_t<probe> p; again.next(p);) second.push_back(p.get_ptr());
    // The singleton answers the same object every time.
    const probe* single = &g_single_factory.get_static_instance();
    EXPECT_EQ(std::count(made.begin(), made.end(), single), 1);
    EXPECT_EQ(std::count(second.begin(), second.end(), single), 1);
}

}  // namespace
}  // namespace orvex
