/*
 * Tests of service_ptr_t reference counting with probes whose Counted member tracks live objects:
 * copies, moves, self-assignment, detach and attach, extension queries, singletons and conversion
 * to a base. The fixture requires that nothing is alive before or after each test. Counts are read
 * by a matched add_ref and release pair, each answering the count after the call, so reading
 * leaves the count as it was.
 */
#include <gtest/gtest.h>

#include "host/service.h"
#include "test_services.h"

namespace orvex {
namespace {

using test::Counted;
using test::ExtendedProbe;
using test::PlainProbe;
using test::probe;
using test::probe_v2;

class ServicePtr : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(Counted::live(), 0); }
    void TearDown() override { EXPECT_EQ(Counted::live(), 0) << "an object outlived its last reference"; }
};

TEST_F(ServicePtr, LastReleaseFreesTheObject) {
    service_ptr_t<probe> a = make_service<PlainProbe>(5);
    ASSERT_TRUE(a.is_valid());
    EXPECT_EQ(Counted::live(), 1);
    service_ptr_t<probe> b = a;
    a.release();
    EXPECT_TRUE(a.is_empty());
    EXPECT_EQ(Counted::live(), 1);
    EXPECT_EQ(b->value(), 5);
    b = nullptr;
    EXPECT_EQ(Counted::live(), 0);
}

TEST_F(ServicePtr, CountsEveryCopyAndMove) {
    service_ptr_t<probe> a = make_service<PlainProbe>();
    // add_ref and release answer the count after the call.
    EXPECT_EQ(a->add_ref(), 2);
    EXPECT_EQ(a->release(), 1);
    {
        // The copy and the assignment bring the count to 3, so the probe answers 4 then 3; leaving
        // the block returns it to 1.
        service_ptr_t<probe> copy(a);
        service_ptr_t<probe> assigned;
        assigned = a;
        EXPECT_EQ(a->add_ref(), 4);
        EXPECT_EQ(a->release(), 3);
    }
    service_ptr_t<probe> moved(std::move(a));
    EXPECT_TRUE(a.is_empty());
    EXPECT_EQ(moved->add_ref(), 2);
    EXPECT_EQ(moved->release(), 1);
    service_ptr_t<probe> target = make_service<PlainProbe>(9);
    // The 9 object is released to zero, and target holds the moved object, whose value is
    // PlainProbe's default of 1.
    target = std::move(moved);  // frees the 9, keeps the moved object
    EXPECT_EQ(Counted::live(), 1);
    EXPECT_EQ(target->value(), 1);
}

TEST_F(ServicePtr, SelfAssignmentKeepsTheObject) {
    service_ptr_t<probe> a = make_service<PlainProbe>(3);
    service_ptr_t<probe>& same = a;
    a = same;
    ASSERT_TRUE(a.is_valid());
    EXPECT_EQ(a->value(), 3);
    // Assigning the raw pointer already held leaves the count at 1, neither dropping nor gaining a
    // reference.
    a = a.get_ptr();
    ASSERT_TRUE(a.is_valid());
    EXPECT_EQ(a->add_ref(), 2);
    EXPECT_EQ(a->release(), 1);
}

TEST_F(ServicePtr, DetachAndAttachHandOverOneReference) {
    service_ptr_t<probe> a = make_service<PlainProbe>();
    // detach hands out the pointer with its reference, so the object stays alive until attach
    // takes it back.
    probe* raw = a.detach();
    EXPECT_TRUE(a.is_empty());
    EXPECT_EQ(Counted::live(), 1);
    service_ptr_t<probe> b;
    b.attach(raw);  // takes over the reference without adding one
    EXPECT_EQ(b->add_ref(), 2);
    EXPECT_EQ(b->release(), 1);
}

TEST_F(ServicePtr, QueryAnswersExtensionsAndAddsOneReference) {
    service_ptr_t<probe> base = make_service<ExtendedProbe>(4);
    service_ptr_t<probe_v2> ext = base.query<probe_v2>();
    ASSERT_TRUE(ext.is_valid());
    EXPECT_EQ(ext->extra(), 40);
    // The query added one reference, base plus ext making 2; the service_base query below is a
    // temporary released at once, and the unrelated query answers empty.
    EXPECT_EQ(base->add_ref(), 3);
    EXPECT_EQ(base->release(), 2);
    EXPECT_TRUE(base.query<service_base>().is_valid());
    EXPECT_TRUE(base.query<test::unrelated>().is_empty());
    base.release();
    // ext frees the object when it leaves scope at the end of the test.
    EXPECT_EQ(Counted::live(), 1);  // the extension pointer still holds it
}

TEST_F(ServicePtr, FailedQueryLeavesNoReference) {
    service_ptr_t<probe> plain = make_service<PlainProbe>();
    // A failed query answers empty and must leave the count at 1.
    EXPECT_TRUE(plain.query<probe_v2>().is_empty());
    EXPECT_EQ(plain->add_ref(), 2);
    EXPECT_EQ(plain->release(), 1);
}

class SingleProbe : public probe {
public:
    ~SingleProbe() { destroyed = true; }
    int value() override { return 7; }
    static inline bool destroyed = false;
};

TEST_F(ServicePtr, SingletonsAreNeverFreed) {
    static service_impl_single_t<SingleProbe> single;
    {
        service_ptr_t<probe> a(&single);
        service_ptr_t<probe> b = a;
        // A single-instance object answers 1 from add_ref and release whatever the holders, and
        // five releases never free it; having no Counted, it leaves TearDown's count alone.
        EXPECT_EQ(single.add_ref(), 1);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(single.release(), 1);
    }
    EXPECT_FALSE(SingleProbe::destroyed);
    EXPECT_EQ(single.value(), 7);
}

TEST_F(ServicePtr, ConvertsToABaseInterface) {
    service_ptr_t<probe_v2> ext = make_service<ExtendedProbe>(6);
    // Converting to the base pointer shares the object, so releasing ext leaves base holding it.
    service_ptr_t<probe> base = ext;
    ext.release();
    EXPECT_EQ(base->value(), 6);
    EXPECT_EQ(Counted::live(), 1);
}

}  // namespace
}  // namespace orvex
