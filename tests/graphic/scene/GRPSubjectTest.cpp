/*
 * Exercises the two-way link between GRPSUBJECT and GRPOBSERVER: subscribing from either side,
 * publishing while observers leave or join inside Notify, and the notices sent while a subject or
 * node is destroyed. Further tests cover GRPATTACHEABLE parent moves, which tie a child as
 * observer of its parent, plus GRPNAMED, GRPPROPERTIES and GRPXEVENT values. TESTOBSERVER records
 * each notice and can remove itself or subscribe another observer from inside Notify, which shows
 * how each publishing walk moves through a list that changes under it. RECORDINGNODE logs the
 * notices reaching a node before handing them to GRPNODE::Notify, so the node's own handling still
 * runs.
 */
#include <gtest/gtest.h>

#include <vector>

#include "GRPAttacheable.h"
#include "GRPInterfaceAnimable.h"
#include "GRPMaterial.h"
#include "GRPNode.h"
#include "GRPObserver.h"
#include "GRPPath.h"
#include "GRPProperties.h"
#include "GRPSubject.h"
#include "GRPXEvent.h"

namespace
{
struct NOTICE
{
  // Notice type as passed to Notify.
  int type;
  GRPSUBJECT* subject;
  // Subject type read while the notice arrives, or -2 when the notice has no subject.
  int subjecttype;
};

class TESTSUBJECT : public GRPSUBJECT
{
 public:
  // A value of its own, so a notice sent from the test class can be told apart from one sent after
  // that class part is gone, which reads GRPSUBJECT_TYPE_NONE.
  int GetSubjectType() override { return 77; }
};

class TESTOBSERVER : public GRPOBSERVER
{
 public:
  explicit TESTOBSERVER(std::vector<int>* calls = nullptr, int id = 0) : calls(calls), id(id) {}
  bool Notify(int type, GRPSUBJECT* subject) override
  {
    // The subject type is asked during Notify, so the record shows which part of a dying subject
    // was still alive when it spoke.
    notices.push_back({type, subject, subject ? subject->GetSubjectType() : -2});
    if (calls) calls->push_back(id);
    // Removes this observer from the given subject in the middle of that subject's walk.
    if (removeself) static_cast<GRPSUBJECT*>(removeself)->RemoveObserver(this);
    // Adds another observer to the publishing subject in the middle of its walk.
    if (subscribe) static_cast<GRPSUBJECT*>(subject)->AddObserver(subscribe);
    // Returning false does not end a walk: the observers after this one are still called in the
    // tests below.
    return false;
  }
  std::vector<NOTICE> notices;
  std::vector<int>* calls;
  int id;
  GRPSUBJECT* removeself = nullptr;
  GRPOBSERVER* subscribe = nullptr;
};

// A node that records the notices reaching its observer part.
class RECORDINGNODE : public GRPNODE
{
 public:
  bool Notify(int type, GRPSUBJECT* subject) override
  {
    // Recorded before forwarding, so a detach notice is logged even though the node then handles
    // it as usual.
    notices.push_back({type, subject, 0});
    return GRPNODE::Notify(type, subject);
  }
  std::vector<NOTICE> notices;
};

class ANIMABLE : public GRPINTERFACEANIMABLE
{
 public:
  bool SetAnimatedValue(int, int, double, double) override { return true; }
};
}  // namespace

TEST(GRPSUBJECT, SubscribingTwiceKeepsOneEntryOnEachSide)
{
  TESTSUBJECT subject;
  TESTOBSERVER observer;
  EXPECT_TRUE(subject.AddObserver(&observer));
  EXPECT_TRUE(observer.Observe(&subject));
  // Subscribing again from the other side adds no second entry to either list.
  EXPECT_EQ(subject.GetObservers()->GetSize(), 1u);
  EXPECT_EQ(observer.GetSubjects()->GetSize(), 1u);
  // A null observer or subject is refused.
  EXPECT_FALSE(subject.AddObserver(nullptr));
  EXPECT_FALSE(observer.Observe(nullptr));

  EXPECT_TRUE(subject.Publish(5));
  ASSERT_EQ(observer.notices.size(), 1u);
  EXPECT_EQ(observer.notices[0].type, 5);
  // Publish with only a type names the publisher itself as the subject.
  EXPECT_EQ(observer.notices[0].subject, &subject);

  TESTSUBJECT other;
  EXPECT_TRUE(subject.Publish(6, &other));
  // The second argument replaces the subject in the notice.
  EXPECT_EQ(observer.notices[1].subject, &other);
}

TEST(GRPSUBJECT, ObserverLeavingDuringTheWalk)
{
  std::vector<int> calls;
  TESTSUBJECT subject;
  TESTOBSERVER first(&calls, 1), second(&calls, 2), third(&calls, 3);
  subject.AddObserver(&first);
  subject.AddObserver(&second);
  subject.AddObserver(&third);
  first.removeself = &subject;

  // The list shifts down under the walk: the observer after the one that
  // left is skipped, nobody is called twice, and no index past the end runs.
  subject.Publish(1);
  // first sits at index 0 and leaves; second shifts into index 0 and the walk moves on to index 1,
  // which is now third.
  EXPECT_EQ(calls, (std::vector<int>{1, 3}));

  calls.clear();
  second.removeself = &subject;
  subject.Publish(1, &subject);
  // Now second is at index 0 and leaves, third shifts to 0, and with only one observer left the
  // walk ends, so third is not called.
  EXPECT_EQ(calls, (std::vector<int>{2}));
  EXPECT_EQ(subject.GetObservers()->GetSize(), 1u);
  // Removal from the subject also clears the observer's own list of subjects.
  EXPECT_TRUE(first.GetSubjects()->IsEmpty());
}

TEST(GRPSUBJECT, TheTwoWalksTreatNewcomersDifferently)
{
  std::vector<int> calls;
  TESTSUBJECT subject;
  TESTOBSERVER adder(&calls, 1), late(&calls, 2);
  subject.AddObserver(&adder);
  // Each time adder is notified it subscribes late to the publisher.
  adder.subscribe = &late;

  // Publish (type) fixes the size before the loop.
  subject.Publish(1);
  EXPECT_EQ(calls, (std::vector<int>{1}));

  subject.RemoveObserver(&late);
  calls.clear();
  // Publish (type, subject) reads the size at every step.
  subject.Publish(1, &subject);
  // adder subscribes late again during this walk, and since the size is read again, late is
  // reached in the same walk.
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
}

TEST(GRPSUBJECT, EitherSideMayGoFirst)
{
  TESTOBSERVER survivor;
  {
    TESTSUBJECT subject;
    subject.AddObserver(&survivor);
    {
      TESTOBSERVER early;
      // early is destroyed at the end of this scope and must take itself out of the subject's
      // list, leaving only survivor.
      subject.AddObserver(&early);
    }
    EXPECT_EQ(subject.GetObservers()->GetSize(), 1u);
  }
  // The subject's last notice is 2; its own class part is gone by then.
  ASSERT_EQ(survivor.notices.size(), 1u);
  EXPECT_EQ(survivor.notices[0].type, GRPSUBJECT_EVENT_DELETED);
  EXPECT_EQ(survivor.notices[0].subjecttype, GRPSUBJECT_TYPE_NONE);
  // The dying subject also leaves the survivor's list, so nothing points at it afterwards.
  EXPECT_TRUE(survivor.GetSubjects()->IsEmpty());

  // A removed observer forgets the subject, so nothing dangles when the
  // subject goes first and the observer later.
  TESTOBSERVER* removed = new TESTOBSERVER();
  TESTSUBJECT* subject = new TESTSUBJECT();
  subject->AddObserver(removed);
  EXPECT_TRUE(subject->RemoveObserver(removed));
  EXPECT_TRUE(removed->GetSubjects()->IsEmpty());
  delete subject;
  delete removed;

  TESTSUBJECT s1, s2;
  TESTOBSERVER watcher;
  watcher.Observe(&s1);
  watcher.Observe(&s2);
  // DetachAll clears the link on both sides for every subject watched.
  watcher.DetachAll();
  EXPECT_TRUE(s1.GetObservers()->IsEmpty());
  EXPECT_TRUE(s2.GetObservers()->IsEmpty());
  EXPECT_TRUE(watcher.GetSubjects()->IsEmpty());
}

TEST(GRPATTACHEABLE, MovingToAnotherParent)
{
  RECORDINGNODE first, second;
  GRPNODE child;
  EXPECT_TRUE(child.IsDetached());
  // Cast to GRPATTACHEABLE so the attach version of SetParent runs.
  static_cast<GRPATTACHEABLE&>(child).SetParent(&first);
  EXPECT_EQ(child.GetParent(), &first);
  EXPECT_FALSE(child.IsDetached());
  EXPECT_EQ(first.GetAttachmentCount(), 1);
  // The child hears its parent's notices.
  EXPECT_EQ(static_cast<GRPSUBJECT&>(first).GetObservers()->Find(&child), 0);

  // Moving to another parent detaches from the first, which gets exactly one DETACHED notice
  // naming the child.
  static_cast<GRPATTACHEABLE&>(child).SetParent(&second);
  EXPECT_EQ(first.GetAttachmentCount(), 0);
  EXPECT_EQ(second.GetAttachmentCount(), 1);
  ASSERT_EQ(first.notices.size(), 1u);
  EXPECT_EQ(first.notices[0].type, GRPSUBJECT_EVENT_DETACHED);
  EXPECT_EQ(first.notices[0].subject, static_cast<GRPSUBJECT*>(&child));

  // A null parent detaches; Detach with no parent then sends nothing more, so second keeps one
  // notice.
  static_cast<GRPATTACHEABLE&>(child).SetParent(nullptr);
  EXPECT_EQ(child.GetParent(), nullptr);
  EXPECT_TRUE(child.IsDetached());
  EXPECT_EQ(second.GetAttachmentCount(), 0);
  child.Detach();  // nothing to do
  EXPECT_EQ(second.notices.size(), 1u);

  // Attaching to itself is ignored.
  static_cast<GRPATTACHEABLE&>(child).SetParent(&child);
  EXPECT_EQ(child.GetParent(), nullptr);
  EXPECT_EQ(child.GetAttachmentCount(), 0);
}

TEST(GRPNAMED, TypeWordsAndSubjectTypes)
{
  GRPNODE node;
  EXPECT_EQ(node.GetType(), 18);
  EXPECT_EQ(node.GetSubjectType(), 18);
  GRPPATH path;
  EXPECT_EQ(path.GetType(), 23);
  // A path reports a type of its own but the node's subject type, so observers see it as a node.
  EXPECT_EQ(path.GetSubjectType(), 18);
  ANIMABLE animable;
  EXPECT_EQ(animable.GetType(), 9);
  GRPMATERIAL material;
  EXPECT_EQ(material.GetType(), 16);

  GRPNAMED named(u"box");
  EXPECT_EQ(named.GetName()->Compare(u"box"), 0);
  EXPECT_EQ(named.GetTag(), 0);
  named.SetTag(0x123456789LL);
  EXPECT_EQ(named.GetTag(), 0x123456789LL);
  named.GetName()->Set(u"crate");
  EXPECT_EQ(named.GetName()->Compare(u"crate"), 0);
  named.SetName(u"lid");
  EXPECT_EQ(named.GetName()->Compare(u"lid"), 0);
  // Clean resets the tag to 0 but keeps the name.
  named.Clean();
  EXPECT_EQ(named.GetTag(), 0);
  EXPECT_EQ(named.GetName()->Compare(u"lid"), 0);
}

TEST(GRPPROPERTIES, CopyAndSetters)
{
  GRPPROPERTIES properties;
  EXPECT_EQ(properties.mode, 7);
  EXPECT_EQ(properties.width, 640);
  EXPECT_EQ(properties.height, 480);
  properties.SetWidth(800);
  properties.SetHeight(600);
  properties.flag = 1;
  // Copying from null changes nothing.
  properties.CopyFrom(nullptr);
  EXPECT_EQ(properties.width, 800);

  GRPPROPERTIES copy;
  copy.CopyFrom(&properties);
  EXPECT_EQ(copy.width, 800);
  EXPECT_EQ(copy.height, 600);
  EXPECT_EQ(copy.flag, 1);
}

TEST(GRPXEVENT, CarriesASize)
{
  GRPXEVENT event(nullptr, GRPXEVENT_TYPE_VIEWPORT_CHANGESIZE);
  // GRPXEVENT_TYPE_VIEWPORT_CHANGESIZE is the type word the event reports; width and height start
  // at 0.
  EXPECT_EQ(event.GetEventType(), 0x2011u);
  EXPECT_EQ(event.GetWidth(), 0);
  EXPECT_TRUE(event.reservedflag);
  EXPECT_EQ(event.reserved[4], 0u);
  // A viewport's float size is truncated toward zero by its publisher.
  event.SetWidth(static_cast<int>(639.9f));
  event.SetHeight(480);
  EXPECT_EQ(event.GetWidth(), 639);
  EXPECT_EQ(event.GetHeight(), 480);
  event.SetSize(1024, 768);
  EXPECT_EQ(event.GetWidth(), 1024);
  EXPECT_EQ(event.GetHeight(), 768);

  // Clean restores every field of its own; the type stays.
  event.reserved[4] = 9;
  event.reservedflag = false;
  event.reservedafter[1] = 9;
  event.Clean();
  EXPECT_EQ(event.GetEventType(), 0x2011u);
  EXPECT_EQ(event.GetWidth(), 0);
  EXPECT_EQ(event.GetHeight(), 0);
  EXPECT_EQ(event.reserved[4], 0u);
  EXPECT_TRUE(event.reservedflag);
  EXPECT_EQ(event.reservedafter[1], 0u);
}

TEST(GRPSUBJECT, ANodeAnnouncesItsEndTwice)
{
  TESTOBSERVER observer;
  GRPNODE* node = new GRPNODE();
  observer.Observe(node);
  delete node;
  // First from the node itself, while it still answers its subject type;
  // then from the subject base, whose derived parts are gone.
  ASSERT_EQ(observer.notices.size(), 2u);
  EXPECT_EQ(observer.notices[0].type, GRPSUBJECT_EVENT_DELETED);
  EXPECT_EQ(observer.notices[0].subjecttype, 18);
  EXPECT_EQ(observer.notices[1].type, GRPSUBJECT_EVENT_DELETED);
  EXPECT_EQ(observer.notices[1].subjecttype, GRPSUBJECT_TYPE_NONE);
  // After the two notices the observer holds no pointer to the deleted node.
  EXPECT_TRUE(observer.GetSubjects()->IsEmpty());
}
