/*
 * Checks the XPUBLISHER singleton's routing. A subject must register an event type before
 * observers can subscribe to that type on it, and a post delivers to that subject's subscribers
 * for the type in subscription order. RECORDER logs each delivery as its name and the decimal type
 * into a shared vector, so order can be compared. Its optional action lets a handler subscribe,
 * unsubscribe, deregister or post again during delivery.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/XPublisher.h"

namespace {

// The log prints types in decimal: 0x2004 is 8196 and 0x2011 is 8209.
constexpr unsigned int TYPE_A = 0x2004;
constexpr unsigned int TYPE_B = 0x2011;

// Records every delivery in a shared log and runs an optional action first.
class RECORDER : public XOBSERVER
{
 public:
  RECORDER(const char* name, std::vector<std::string>* log) : name(name), log(log) {}

  void HandleEvent(XEVENT* event) override
  {
    // The delivery is logged before the action runs, so an action that checks log.size() already
    // sees its own entry.
    log->push_back(name + ":" + std::to_string(event->GetEventType()));
    if (action) action(event);
  }

  std::string name;
  std::vector<std::string>* log;
  std::function<void(XEVENT*)> action;
};

class XPublisherTest : public ::testing::Test
{
 protected:
  // Deleting the singleton before and after each test keeps registrations from leaking between
  // tests.
  void SetUp() override { XPUBLISHER::DelInstance(); }
  void TearDown() override { XPUBLISHER::DelInstance(); }

  XPUBLISHER& publisher() { return XPUBLISHER::GetInstance(); }

  std::vector<std::string> log;
};

TEST_F(XPublisherTest, SubscribingNeedsARegisteredPairAndIsUnique)
{
  XSUBJECT subject;
  RECORDER observer("o", &log);
  EXPECT_FALSE(observer.SubscribeEvent(TYPE_A, &subject));
  EXPECT_TRUE(subject.RegisterEvent(TYPE_A));
  EXPECT_FALSE(subject.RegisterEvent(TYPE_A));
  EXPECT_TRUE(observer.SubscribeEvent(TYPE_A, &subject));
  // A second subscription of the same observer to the same pair is refused, as is a pair the
  // subject never registered.
  EXPECT_FALSE(observer.SubscribeEvent(TYPE_A, &subject));
  // Registered, but another type.
  EXPECT_FALSE(observer.SubscribeEvent(TYPE_B, &subject));
  EXPECT_FALSE(publisher().SubscribeEvent(TYPE_A, nullptr, &observer));
  EXPECT_FALSE(publisher().SubscribeEvent(TYPE_A, &subject, nullptr));

  XEVENT event(&subject, TYPE_A);
  EXPECT_TRUE(subject.PostEvent(&event));
  EXPECT_EQ(log, (std::vector<std::string>{"o:8196"}));
}

TEST_F(XPublisherTest, NullSubjectRegistersLikeAnyOther)
{
  // A null subject is a valid key: registering twice and deregistering twice behave as they do for
  // a real subject.
  EXPECT_TRUE(publisher().RegisterEvent(TYPE_A, nullptr));
  EXPECT_FALSE(publisher().RegisterEvent(TYPE_A, nullptr));
  EXPECT_TRUE(publisher().DeRegisterEvent(TYPE_A, nullptr));
  EXPECT_FALSE(publisher().DeRegisterEvent(TYPE_A, nullptr));
}

TEST_F(XPublisherTest, PostReachesOnlyTheNamedSubjectsObservers)
{
  XSUBJECT first, second;
  RECORDER observer("o", &log);
  ASSERT_TRUE(first.RegisterEvent(TYPE_A));
  ASSERT_TRUE(second.RegisterEvent(TYPE_A));
  ASSERT_TRUE(observer.SubscribeEvent(TYPE_A, &first));

  XEVENT fromsecond(&second, TYPE_A);
  // The observer is subscribed on first only, so the post from second reaches no one and returns
  // false.
  EXPECT_FALSE(second.PostEvent(&fromsecond));
  EXPECT_TRUE(log.empty());

  // The subject passed to the post decides, not the event's own field.
  XEVENT labelled(&second, TYPE_A);
  EXPECT_TRUE(publisher().PostEvent(&labelled, &first));
  EXPECT_EQ(log.size(), 1u);

  ASSERT_TRUE(observer.SubscribeEvent(TYPE_A, &second));
  EXPECT_TRUE(second.PostEvent(&fromsecond));
  EXPECT_EQ(log.size(), 2u);

  // A type without subscribers on this subject.
  ASSERT_TRUE(first.RegisterEvent(TYPE_B));
  XEVENT other(&first, TYPE_B);
  // A post returns false when the type has no subscribers on that subject, and also for a null
  // event.
  EXPECT_FALSE(first.PostEvent(&other));
  EXPECT_FALSE(first.PostEvent(nullptr));
  EXPECT_EQ(log.size(), 2u);
}

TEST_F(XPublisherTest, DeliveryFollowsSubscriptionOrder)
{
  XSUBJECT subject;
  RECORDER a("a", &log), b("b", &log), c("c", &log);
  ASSERT_TRUE(subject.RegisterEvent(TYPE_A));
  ASSERT_TRUE(c.SubscribeEvent(TYPE_A, &subject));
  ASSERT_TRUE(a.SubscribeEvent(TYPE_A, &subject));
  ASSERT_TRUE(b.SubscribeEvent(TYPE_A, &subject));
  // Unsubscribing and subscribing again puts a at the end, so delivery runs c, b, a.
  ASSERT_TRUE(a.UnSubscribeEvent(TYPE_A, &subject));
  EXPECT_FALSE(a.UnSubscribeEvent(TYPE_A, &subject));
  ASSERT_TRUE(a.SubscribeEvent(TYPE_A, &subject));

  XEVENT event(&subject, TYPE_A);
  EXPECT_TRUE(subject.PostEvent(&event));
  EXPECT_EQ(log, (std::vector<std::string>{"c:8196", "b:8196", "a:8196"}));
}

TEST_F(XPublisherTest, DeregisteringDropsSubscriptionsForGood)
{
  XSUBJECT first, second;
  RECORDER a("a", &log), b("b", &log);
  ASSERT_TRUE(first.RegisterEvent(TYPE_A));
  ASSERT_TRUE(second.RegisterEvent(TYPE_A));
  ASSERT_TRUE(first.RegisterEvent(TYPE_B));
  ASSERT_TRUE(a.SubscribeEvent(TYPE_A, &first));
  ASSERT_TRUE(b.SubscribeEvent(TYPE_A, &first));
  ASSERT_TRUE(a.SubscribeEvent(TYPE_B, &first));
  ASSERT_TRUE(a.SubscribeEvent(TYPE_A, &second));

  // Deregistering the pair drops its subscriptions, and registering it again starts with none,
  // while other types and subjects keep theirs.
  EXPECT_TRUE(first.DeRegisterEvent(TYPE_A));
  EXPECT_FALSE(first.DeRegisterEvent(TYPE_A));
  EXPECT_TRUE(first.RegisterEvent(TYPE_A));

  XEVENT afirst(&first, TYPE_A), bfirst(&first, TYPE_B), asecond(&second, TYPE_A);
  EXPECT_FALSE(first.PostEvent(&afirst));  // not brought back
  EXPECT_TRUE(first.PostEvent(&bfirst));   // the other type stays
  EXPECT_TRUE(second.PostEvent(&asecond));  // the other subject stays
  EXPECT_EQ(log, (std::vector<std::string>{"a:8209", "a:8196"}));
  EXPECT_FALSE(a.UnSubscribeEvent(TYPE_A, &first));
  EXPECT_TRUE(a.SubscribeEvent(TYPE_A, &first));
}

TEST_F(XPublisherTest, DeRegisterAllClearsEverything)
{
  XSUBJECT subject;
  RECORDER a("a", &log);
  ASSERT_TRUE(subject.RegisterEvent(TYPE_A));
  ASSERT_TRUE(a.SubscribeEvent(TYPE_A, &subject));
  // DeRegisterAllEvents reports true even with nothing left to clear; afterwards a subscription
  // needs a fresh registration.
  EXPECT_TRUE(publisher().DeRegisterAllEvents());
  EXPECT_TRUE(publisher().DeRegisterAllEvents());
  XEVENT event(&subject, TYPE_A);
  EXPECT_FALSE(subject.PostEvent(&event));
  EXPECT_FALSE(a.SubscribeEvent(TYPE_A, &subject));
  EXPECT_TRUE(subject.RegisterEvent(TYPE_A));
  EXPECT_TRUE(a.SubscribeEvent(TYPE_A, &subject));
}

TEST_F(XPublisherTest, DelInstanceOnlyOnce)
{
  XSUBJECT subject;
  ASSERT_TRUE(subject.RegisterEvent(TYPE_A));
  // Only the first DelInstance finds an instance to delete.
  EXPECT_TRUE(XPUBLISHER::DelInstance());
  EXPECT_FALSE(XPUBLISHER::DelInstance());
  // A new singleton starts empty.
  EXPECT_TRUE(subject.RegisterEvent(TYPE_A));
}

TEST_F(XPublisherTest, SnapshotIsFixedWhenDeliveryStarts)
{
  XSUBJECT subject;
  RECORDER a("a", &log), b("b", &log), late("late", &log);
  ASSERT_TRUE(subject.RegisterEvent(TYPE_A));
  ASSERT_TRUE(a.SubscribeEvent(TYPE_A, &subject));
  ASSERT_TRUE(b.SubscribeEvent(TYPE_A, &subject));
  // The action fires only on the first delivery, when the log holds one entry. In the first post,
  // b still gets the event although it has just unsubscribed, and late does not. The second post
  // goes to a and then late.
  a.action = [&](XEVENT*) {
    if (log.size() == 1)
    {
      EXPECT_TRUE(b.UnSubscribeEvent(TYPE_A, &subject));
      EXPECT_TRUE(late.SubscribeEvent(TYPE_A, &subject));
    }
  };

  XEVENT event(&subject, TYPE_A);
  EXPECT_TRUE(subject.PostEvent(&event));
  EXPECT_EQ(log, (std::vector<std::string>{"a:8196", "b:8196"}));
  EXPECT_TRUE(subject.PostEvent(&event));
  EXPECT_EQ(log, (std::vector<std::string>{"a:8196", "b:8196", "a:8196", "late:8196"}));
}

TEST_F(XPublisherTest, NestedPostCompletesBeforeTheOuterMovesOn)
{
  XSUBJECT subject;
  RECORDER a("a", &log), b("b", &log), c("c", &log);
  ASSERT_TRUE(subject.RegisterEvent(TYPE_A));
  ASSERT_TRUE(subject.RegisterEvent(TYPE_B));
  ASSERT_TRUE(a.SubscribeEvent(TYPE_A, &subject));
  ASSERT_TRUE(b.SubscribeEvent(TYPE_A, &subject));
  ASSERT_TRUE(b.SubscribeEvent(TYPE_B, &subject));
  ASSERT_TRUE(c.SubscribeEvent(TYPE_B, &subject));
  // The inner TYPE_B post reaches b and c before the outer post goes on to b.
  a.action = [&](XEVENT*) {
    XEVENT inner(&subject, TYPE_B);
    EXPECT_TRUE(subject.PostEvent(&inner));
  };

  XEVENT outer(&subject, TYPE_A);
  EXPECT_TRUE(subject.PostEvent(&outer));
  EXPECT_EQ(log, (std::vector<std::string>{"a:8196", "b:8209", "c:8209", "b:8196"}));
}

TEST_F(XPublisherTest, HandlerMayDeregisterDuringDelivery)
{
  XSUBJECT subject;
  RECORDER a("a", &log), b("b", &log);
  ASSERT_TRUE(subject.RegisterEvent(TYPE_A));
  ASSERT_TRUE(a.SubscribeEvent(TYPE_A, &subject));
  ASSERT_TRUE(b.SubscribeEvent(TYPE_A, &subject));
  // Deregistering inside a's handler still lets b receive the current event; the next post finds
  // no subscribers and fails.
  a.action = [&](XEVENT*) { EXPECT_TRUE(subject.DeRegisterEvent(TYPE_A)); };

  XEVENT event(&subject, TYPE_A);
  EXPECT_TRUE(subject.PostEvent(&event));
  EXPECT_EQ(log, (std::vector<std::string>{"a:8196", "b:8196"}));
  EXPECT_FALSE(subject.PostEvent(&event));
}

TEST(XEvent, FieldsAndFamily)
{
  XSUBJECT subject;
  XEVENT plain(&subject, 0x2004);
  EXPECT_EQ(plain.GetEventType(), 0x2004u);
  // Without a third argument the event's family is 0.
  EXPECT_EQ(plain.GetEventFamily(), 0u);
  EXPECT_EQ(plain.GetSubject(), &subject);
  XEVENT ping(&subject, 0x6001, 0x6000);
  EXPECT_EQ(ping.GetEventType(), 0x6001u);
  EXPECT_EQ(ping.GetEventFamily(), 0x6000u);
}

}  // namespace
