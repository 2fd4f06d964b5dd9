// Behaviour logic driving real animation stacks of a scene object on a
// simulated clock: state passes and entries, state changes, commands,
// overlays and the request queue.

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "AILogic.h"
#include "AIState.h"
#include "GRPAnimation.h"
#include "GRPAnimationControl.h"
#include "GRPAnimationLayer.h"
#include "GRPAnimationStack.h"
#include "GRPAnimationStackMilestone.h"
#include "GRPAnimationTestTools.h"
#include "GRPObject.h"
#include "base/XMutex.h"
#include "base/XVariant.h"

namespace
{
const int64_t T = GRPANIMATION_TICKSPERSECOND;

// Re-entrant, and counts how deep it is held.
class LOGICTESTMUTEX : public XMUTEX
{
 public:
  bool Lock() override
  {
    mutex.lock();
    depth++;
    if (depth > deepest) deepest = depth;
    locked = true;
    return true;
  }
  bool UnLock() override
  {
    depth--;
    locked = false;
    mutex.unlock();
    return true;
  }
  std::recursive_mutex mutex;
  int depth = 0;
  int deepest = 0;
};

class LOGICTESTFACTORY : public ANIMATIONTESTFACTORY
{
 public:
  XMUTEX* Create_Mutex() override
  {
    last = new LOGICTESTMUTEX();
    return last;
  }
  bool Delete_Mutex(XMUTEX* mutex) override
  {
    delete mutex;
    return true;
  }
  LOGICTESTMUTEX* last = nullptr;
};

class LOGICTESTFACTORYSCOPE
{
 public:
  LOGICTESTFACTORYSCOPE() : previous(xfactory) { xfactory = &factory; }
  ~LOGICTESTFACTORYSCOPE() { xfactory = previous; }
  LOGICTESTFACTORY factory;

 private:
  XFACTORY* previous;
};

// Runs of notice 17 read as one 17, so that sequences do not depend on how
// many frames a pass takes.
std::vector<int> Collapsed(const std::vector<int>& notices)
{
  std::vector<int> out;
  for (int notice : notices)
    if (!(notice == 17 && !out.empty() && out.back() == 17)) out.push_back(notice);
  return out;
}
}  // namespace

// One object with stacks of 100 ms (ids 1 to 6) that play once and clamp,
// a logic with one controller, and an observer of the controller.
class AILogicTest : public ::testing::Test
{
 protected:
  void SetUp() override
  {
    control = object.GetAnimationControl();
    control->SetStatus(GRPANIMATIONCONTROL_STATUS_PLAYING);
    for (unsigned int id = 1; id <= 6; id++) AddStack(id);
    controller = new AI::CONTROLLER();
    controller->SetName(u"walker");
    controller->SetOwner(&object);
    logic = new AI::LOGIC();
    logic->AddController(controller);
    object.SetLogic(logic);
    object.SetName(u"robot");
    observer.Observe(controller);
  }

  GRPANIMATIONSTACK* AddStack(unsigned int id)
  {
    GRPANIMATIONSTACK* stack = new GRPANIMATIONSTACK();
    stack->SetEndTime(T / 10);
    GRPANIMATIONLAYER* layer = new GRPANIMATIONLAYER();
    layer->SetMaxTime(T / 10);
    layer->SetSpeed(1.0f);
    stack->AddLayer(layer);
    stack->SetLoopMode(GRPANIMATIONLAYER_LOOPMODE_NONE);
    control->AddStack(stack, id);
    stack->SetControl(control);
    stack->SetActive(false);
    return stack;
  }

  // A state of one entry per stack id given, each playing `loops` passes.
  AI::STATE* AddState(unsigned int id, std::vector<unsigned int> stackids, int loops = 1)
  {
    AI::STATE* state = new AI::STATE(id, u"state");
    for (unsigned int stackid : stackids) state->AddAnimation(new AI::ANIMATION(stackid, loops, -1));
    EXPECT_TRUE(controller->AddState(id, state));
    return state;
  }

  AI::OVERLAY* AddOverlay(unsigned int id, int status)
  {
    AI::OVERLAY* overlay = new AI::OVERLAY(id, u"overlay");
    overlay->SetStatus(status);
    EXPECT_TRUE(controller->AddOverlay(id, overlay));
    return overlay;
  }

  // One 16 ms frame: the animation, then the logic.
  void Frame()
  {
    AnimationTestClock() += 16000;
    control->Update();
    logic->Update();
  }
  void Frames(int count)
  {
    for (int c = 0; c < count; c++) Frame();
  }

  // Frames of the state alone, collecting what its Update returns.
  std::vector<bool> StateFrames(AI::STATE* state, int count)
  {
    std::vector<bool> results;
    for (int c = 0; c < count; c++)
    {
      AnimationTestClock() += 16000;
      control->Update();
      results.push_back(state->Update());
    }
    return results;
  }

  std::vector<int> Notices() { return Collapsed(observer.notices); }
  void ClearNotices()
  {
    observer.notices.clear();
    observer.subjects.clear();
  }

  LOGICTESTFACTORYSCOPE scope;
  TRACERECORDER trace;
  GRPOBJECT object;
  GRPANIMATIONCONTROL* control = nullptr;
  AI::CONTROLLER* controller = nullptr;
  AI::LOGIC* logic = nullptr;
  ANIMATIONTESTOBSERVER observer;
};

TEST_F(AILogicTest, EntryPassesAndEndActions)
{
  struct CASE
  {
    int loops;
    int onend;
    std::vector<int> notices;
    bool endsfalse;  // the state's Update turns false once
  };
  const CASE cases[] = {
      {2, 0, {10, 17, 13, 17, 12, 17}, true},
      {0, 0, {10, 17, 13, 17, 13, 17, 13, 17, 13, 17}, false},
      {1, AI::ANIMATION_ACTION_PAUSE, {10, 17, 12, 14, 17}, false},
      {1, AI::ANIMATION_ACTION_NOTIFY, {10, 17, 38, 12, 17}, true},
  };
  for (const CASE& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "loops " << c.loops << " onend " << c.onend);
    controller->GetStates()->DeleteElementContents();
    controller->GetStates()->DeleteAll();
    ClearNotices();

    AI::STATE* state = AddState(10 + c.loops + c.onend, {1}, c.loops);
    state->GetAnimations()->Get(0)->SetOnEnd(c.onend);
    ASSERT_TRUE(controller->StartState(state->GetID()));
    GRPANIMATIONSTACK* stack = control->GetStack(1);
    EXPECT_TRUE(stack->IsActive());

    std::vector<bool> results = StateFrames(state, 32);
    std::vector<int> expected = c.notices;
    EXPECT_EQ(Notices(), expected);
    size_t falses = 0;
    for (bool result : results) falses += result ? 0 : 1;
    EXPECT_EQ(falses, c.endsfalse ? 1u : 0u);

    if (c.onend & AI::ANIMATION_ACTION_PAUSE)
    {
      // Held at the end, stopped, and the entry reads as finished.
      EXPECT_EQ(stack->GetStatus(), GRPANIMATIONCONTROL_STATUS_STOPPED);
      EXPECT_EQ(stack->GetLayer(0)->GetCurrentTime(), T / 10);
      EXPECT_TRUE(state->GetAnimations()->Get(0)->IsFinished());
    }
  }
}

TEST_F(AILogicTest, AnEntryHeldAtItsEndAnnouncesItOnce)
{
  // The stack is stopped by someone else once it has finished: the entry
  // completes without 12 and is held with 14, sent once however long the
  // state stays held.
  AI::STATE* state = AddState(1, {1});
  state->GetAnimations()->Get(0)->SetOnEnd(AI::ANIMATION_ACTION_PAUSE);
  ASSERT_TRUE(controller->StartState(1));
  GRPANIMATIONSTACK* stack = control->GetStack(1);
  ClearNotices();
  for (int frame = 0; frame < 32; frame++)
  {
    AnimationTestClock() += 16000;
    control->Update();
    if (stack->IsFinished() && stack->GetStatus() != GRPANIMATIONCONTROL_STATUS_STOPPED) stack->Stop();
    EXPECT_TRUE(state->Update());
  }
  EXPECT_EQ(Notices(), (std::vector<int>{17, 14, 17}));
  EXPECT_EQ(stack->GetLayer(0)->GetCurrentTime(), T / 10);
}

TEST_F(AILogicTest, EntriesFollowEachOtherWithMilestonesAndAttachedStacks)
{
  GRPANIMATIONSTACKMILESTONE* milestone = new GRPANIMATIONSTACKMILESTONE();
  control->GetStack(2)->AddMilestone(milestone);
  AI::STATE* state = AddState(1, {1});
  AI::ANIMATION* second = new AI::ANIMATION(2, 1, 0);
  second->AddAttached(new AI::ANIMATION(3, 1, -1));
  state->AddAnimation(second);
  // An entry whose stack is missing is passed over without a crash.
  state->AddAnimation(new AI::ANIMATION(99, 1, -1));

  ASSERT_TRUE(controller->StartState(1));
  EXPECT_TRUE(milestone->IsDisabled());
  EXPECT_FALSE(control->GetStack(3)->IsActive());

  std::vector<bool> results = StateFrames(state, 10);
  EXPECT_EQ(state->GetCurrentIndex(), 1);
  EXPECT_FALSE(milestone->IsDisabled());
  EXPECT_TRUE(control->GetStack(2)->IsActive());
  EXPECT_TRUE(control->GetStack(3)->IsActive());
  EXPECT_EQ(Notices(), (std::vector<int>{10, 17, 10, 17}));

  results = StateFrames(state, 10);
  EXPECT_EQ(state->GetCurrentIndex(), 2);
  EXPECT_FALSE(control->GetStack(2)->IsActive());
  EXPECT_FALSE(control->GetStack(3)->IsActive());
  // The last entry names no stack: the state has nothing more to play.
  EXPECT_FALSE(results.back());
}

TEST_F(AILogicTest, AcceptanceIsDecidedByTheLastEntry)
{
  struct CASE
  {
    int firstaccept;
    int lastaccept;
    bool transition;
    bool finished;
    bool accepts;
  };
  const CASE cases[] = {
      {AI::ANIMATION_ACCEPT_ALWAYS, AI::ANIMATION_ACCEPT_NEVER, true, true, false},
      {AI::ANIMATION_ACCEPT_NEVER, AI::ANIMATION_ACCEPT_ALWAYS, true, false, true},
      {AI::ANIMATION_ACCEPT_NEVER, AI::ANIMATION_ACCEPT_ALWAYS, false, true, false},
      {AI::ANIMATION_ACCEPT_NEVER, AI::ANIMATION_ACCEPT_FINISHED, true, false, false},
      {AI::ANIMATION_ACCEPT_NEVER, AI::ANIMATION_ACCEPT_FINISHED, true, true, true},
      {AI::ANIMATION_ACCEPT_ALWAYS, 7, true, true, false},
  };
  AI::STATE requested(2, u"next");
  for (const CASE& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "last accept " << c.lastaccept << " finished " << c.finished);
    AI::STATE state(1, u"state");
    AI::ANIMATION* first = new AI::ANIMATION(1, 1, -1);
    AI::ANIMATION* last = new AI::ANIMATION(2, 1, -1);
    first->SetAccept(c.firstaccept);
    first->SetFinished(true);
    last->SetAccept(c.lastaccept);
    last->SetFinished(c.finished);
    state.AddAnimation(first);
    state.AddAnimation(last);
    if (c.transition) state.GetTransitions()->Add(2);
    EXPECT_EQ(state.AcceptsChange(&requested), c.accepts);
  }

  AI::STATE empty(3, u"empty");
  empty.GetTransitions()->Add(2);
  empty.GetRejections()->Add(2);
  EXPECT_FALSE(empty.AcceptsChange(&requested));
  EXPECT_FALSE(empty.AcceptsChange(nullptr));
  EXPECT_TRUE(empty.Rejects(&requested));
  EXPECT_FALSE(empty.Rejects(nullptr));
}

TEST_F(AILogicTest, SetStateChangesOnlyWhatTheCurrentStateLetsThrough)
{
  AI::STATE* idle = AddState(1, {1});
  AI::STATE* walk = AddState(2, {2});
  AI::STATE* run = AddState(3, {3});
  idle->GetAnimations()->Get(0)->SetAccept(AI::ANIMATION_ACCEPT_ALWAYS);
  idle->GetTransitions()->Add(2);

  // No state under the current id: the requested one starts, yet false.
  EXPECT_FALSE(controller->SetState(1));
  EXPECT_EQ(controller->GetCurrentState(), 1u);
  EXPECT_EQ(observer.notices, (std::vector<int>{10}));
  EXPECT_EQ(observer.subjects.back(), idle);
  EXPECT_EQ(scope.factory.last->deepest, 2) << "SetState starts the state under its own lock";
  EXPECT_EQ(scope.factory.last->depth, 0);

  // The current id again: true, and the state is not restarted.
  Frames(3);
  int64_t time = control->GetStack(1)->GetLayer(0)->GetCurrentTime();
  ClearNotices();
  EXPECT_TRUE(controller->SetState(1));
  EXPECT_TRUE(observer.notices.empty());
  EXPECT_EQ(control->GetStack(1)->GetLayer(0)->GetCurrentTime(), time);

  // Not in the transition list, unknown: refused.
  EXPECT_FALSE(controller->SetState(3));
  EXPECT_FALSE(controller->SetState(42));
  EXPECT_TRUE(trace.Has(u"AI::CONTROLLER::SetState() <walker> unknown state 42"));
  EXPECT_EQ(controller->GetCurrentState(), 1u);
  EXPECT_TRUE(observer.notices.empty());

  // Accepted: the old state finishes, the new one starts.
  EXPECT_TRUE(controller->SetState(2));
  EXPECT_EQ(controller->GetCurrentState(), 2u);
  EXPECT_EQ(observer.notices, (std::vector<int>{12, 10}));
  EXPECT_EQ(observer.subjects[0], idle);
  EXPECT_EQ(observer.subjects[1], walk);
  EXPECT_FALSE(control->GetStack(1)->IsActive());
  EXPECT_TRUE(control->GetStack(2)->IsActive());
  (void)run;
}

TEST_F(AILogicTest, LastEntryDoneRestartsStacksAndGoesToTheDefaultState)
{
  AI::STATE* idle = AddState(1, {1});
  AI::STATE* wave = AddState(2, {2});
  wave->GetAnimations()->Get(0)->SetAccept(AI::ANIMATION_ACCEPT_FINISHED);
  wave->GetTransitions()->Add(1);
  controller->SetDefaultState(1);
  controller->StartState(2);
  ASSERT_EQ(controller->GetCurrentState(), 2u);

  // Frames until the single pass of "wave" completes.
  for (int c = 0; c < 20 && controller->GetCurrentState() == 2; c++) Frame();
  EXPECT_EQ(controller->GetCurrentState(), 1u);
  std::vector<int> notices = Notices();
  EXPECT_EQ(notices, (std::vector<int>{10, 17, 12, 12, 10}));
  EXPECT_EQ(observer.subjects.back(), idle);

  // The default state is current: after its pass it is not restarted.
  ClearNotices();
  Frames(20);
  EXPECT_EQ(Notices(), (std::vector<int>{17, 12, 17}));
  EXPECT_EQ(controller->GetCurrentState(), 1u);
}

TEST_F(AILogicTest, UpdateWithoutCurrentStateTracesAndStartsTheDefault)
{
  AddState(1, {1});
  controller->SetDefaultState(1);
  AI::CONTROLLER stray;
  EXPECT_FALSE(stray.Process()) << "no owner";

  Frame();
  EXPECT_TRUE(trace.Has(u"AI::CONTROLLER::Update()  <robot> SEQUENCE ERROR : requested[0] turned out not valid [maximun animation id<6]"));
  EXPECT_EQ(trace.levels.back(), 0x84);
  EXPECT_EQ(controller->GetCurrentState(), 1u);
  EXPECT_EQ(observer.notices.front(), 10);
}

TEST_F(AILogicTest, CommandsChangeStateOverlaysAndVariables)
{
  AI::STATE* idle = AddState(1, {1});
  AddState(2, {2});
  idle->GetAnimations()->Get(0)->SetAccept(AI::ANIMATION_ACCEPT_ALWAYS);
  idle->GetTransitions()->Add(2);
  controller->StartState(1);
  AI::OVERLAY* blink = AddOverlay(4, AI::OVERLAY_STATUS_INACTIVE);
  AI::OVERLAY* nod = AddOverlay(5, AI::OVERLAY_STATUS_INACTIVE);
  XVARIANT* speed = new XVARIANT();
  *speed = 1;
  controller->GetVariables()->Add(7, speed);

  AI::COMMAND* go = new AI::COMMAND(AI::COMMAND_TYPE_CHANGESTATE, 100, 2, u"go");
  AI::COMMAND* back = new AI::COMMAND(AI::COMMAND_TYPE_CHANGESTATE, 101, 1, u"back");
  AI::COMMAND* both = new AI::COMMAND(AI::COMMAND_TYPE_CHANGEOVERLAY, 102, 0, u"both");
  EXPECT_TRUE(both->GetOverlayStatuses()->Add(4, AI::OVERLAY_STATUS_STARTED));
  EXPECT_TRUE(both->GetOverlayStatuses()->Add(5, AI::OVERLAY_STATUS_STARTED));
  EXPECT_TRUE(both->GetOverlayStatuses()->Add(9, AI::OVERLAY_STATUS_STOPPED));
  AI::COMMAND* faster = new AI::COMMAND(AI::COMMAND_TYPE_ALTERPROPERTY, 103, 0, u"faster");
  XVARIANT* value = new XVARIANT();
  *value = u"fast";
  faster->GetValues()->Add(7, value);
  AI::COMMAND* stray = new AI::COMMAND(AI::COMMAND_TYPE_ALTERPROPERTY, 104, 0, u"stray");
  XVARIANT* other = new XVARIANT();
  *other = 3;
  stray->GetValues()->Add(8, other);
  for (AI::COMMAND* command : {go, back, both, faster, stray}) controller->GetCommands()->Add(command->GetID(), command);

  ClearNotices();
  EXPECT_TRUE(controller->SendCommand(100));
  EXPECT_EQ(controller->GetCurrentState(), 2u);
  EXPECT_FALSE(controller->SendCommand(101)) << "the new state lets nothing through";
  EXPECT_EQ(controller->GetCurrentState(), 2u);

  // Statuses only; the stacks react at the next overlay update.
  EXPECT_TRUE(controller->SendCommand(102));
  EXPECT_EQ(blink->GetStatus(), AI::OVERLAY_STATUS_STARTED);
  EXPECT_EQ(nod->GetStatus(), AI::OVERLAY_STATUS_STARTED);
  EXPECT_FALSE(control->GetStack(4)->IsActive());
  controller->UpdateOverlays();
  EXPECT_TRUE(control->GetStack(4)->IsActive());
  EXPECT_TRUE(control->GetStack(5)->IsActive());

  // A deep copy of the value and notice 30 from the controller.
  ClearNotices();
  EXPECT_TRUE(controller->SendCommand(103));
  EXPECT_EQ(observer.notices, (std::vector<int>{30}));
  EXPECT_EQ(observer.subjects[0], controller);
  XSTRING text;
  speed->ToString(text);
  EXPECT_TRUE(text.Compare(u"fast", false) == 0);
  *value = 9;
  speed->ToString(text);
  EXPECT_TRUE(text.Compare(u"fast", false) == 0);

  // No such variable: nothing published.
  ClearNotices();
  EXPECT_TRUE(controller->SendCommand(104));
  EXPECT_TRUE(observer.notices.empty());

  EXPECT_FALSE(controller->SendCommand(555));
  EXPECT_TRUE(trace.Has(u"AI::CONTROLLER::SendCommand() <walker> unknown command 555"));
  EXPECT_FALSE(controller->ExecuteCommand(nullptr));
  AI::COMMAND odd(9, 1, 0, u"odd");
  EXPECT_TRUE(controller->ExecuteCommand(&odd));
}

TEST_F(AILogicTest, OverlayStatusesDriveTheirStacks)
{
  AddState(1, {1});
  controller->SetDefaultState(1);
  controller->StartState(1);
  GRPANIMATIONSTACK* stack = control->GetStack(4);
  AI::OVERLAY* overlay = AddOverlay(4, AI::OVERLAY_STATUS_STARTED);
  AI::OVERLAY* orphan = AddOverlay(77, AI::OVERLAY_STATUS_STARTED);
  ANIMATIONTESTOBSERVER watcher;
  watcher.Observe(overlay);
  watcher.Observe(orphan);

  // STARTED: played, then PLAYING.
  controller->UpdateOverlays();
  EXPECT_EQ(overlay->GetStatus(), AI::OVERLAY_STATUS_PLAYING);
  EXPECT_EQ(watcher.notices, (std::vector<int>{10, 10}));
  EXPECT_TRUE(stack->IsActive());

  // PLAYING without repeat: FINISHED once the stack has finished, then held
  // stopped and inactive.
  Frames(10);
  EXPECT_EQ(overlay->GetStatus(), AI::OVERLAY_STATUS_FINISHED);
  EXPECT_EQ(watcher.notices, (std::vector<int>{10, 10, 12}));
  Frame();
  EXPECT_FALSE(stack->IsActive());
  EXPECT_EQ(stack->GetStatus(), GRPANIMATIONCONTROL_STATUS_STOPPED);
  // The overlay without a stack keeps its status and publishes nothing.
  EXPECT_EQ(orphan->GetStatus(), AI::OVERLAY_STATUS_STARTED);

  // PLAYING with repeat: another pass, notice 13, still PLAYING.
  stack->SetLoopMode(GRPANIMATIONLAYER_LOOPMODE_REPEAT);
  overlay->SetStatus(AI::OVERLAY_STATUS_STARTED);
  watcher.notices.clear();
  Frames(10);
  EXPECT_EQ(overlay->GetStatus(), AI::OVERLAY_STATUS_PLAYING);
  EXPECT_EQ(watcher.notices, (std::vector<int>{10, 10, 10, 13}));

  // STOPPED pauses the layers; PAUSED and INACTIVE deactivate and stop.
  overlay->SetStatus(AI::OVERLAY_STATUS_STOPPED);
  controller->UpdateOverlays();
  EXPECT_TRUE(stack->IsActive());
  EXPECT_FALSE(stack->GetLayer(0)->IsActive());
  for (int status : {AI::OVERLAY_STATUS_PAUSED, AI::OVERLAY_STATUS_INACTIVE})
  {
    stack->SetActive(true);
    stack->Play();
    stack->SetStatus(GRPANIMATIONCONTROL_STATUS_PLAYING);
    overlay->SetStatus(status);
    controller->UpdateOverlays();
    EXPECT_FALSE(stack->IsActive()) << status;
    EXPECT_EQ(stack->GetStatus(), GRPANIMATIONCONTROL_STATUS_STOPPED) << status;
  }
}

TEST_F(AILogicTest, OverlayRequirementsAndAttachments)
{
  AddState(1, {1});
  controller->StartState(1);
  AI::OVERLAY* needs = AddOverlay(4, AI::OVERLAY_STATUS_STARTED);
  needs->GetRequirements()->Add(2);
  AI::OVERLAY* leader = AddOverlay(5, AI::OVERLAY_STATUS_STARTED);
  AI::OVERLAY* follower = AddOverlay(6, 0);
  leader->GetAttachments()->Add(6, AI::OVERLAY_STATUS_STARTED);
  leader->GetAttachments()->Add(4, AI::OVERLAY_STATUS_STARTED);

  controller->UpdateOverlays();
  // The current entry plays stack 1, not the required 2: not played.
  EXPECT_FALSE(control->GetStack(4)->IsActive());
  EXPECT_EQ(needs->GetStatus(), AI::OVERLAY_STATUS_PLAYING);
  // Started with the leader; its own status is left alone.
  EXPECT_TRUE(control->GetStack(6)->IsActive());
  EXPECT_EQ(follower->GetStatus(), 0);

  // Two overlays that pause each other end without recursing for ever.
  AI::OVERLAY* a = controller->GetOverlays()->Get(5);
  a->GetAttachments()->DeleteAll();
  a->GetAttachments()->Add(6, AI::OVERLAY_STATUS_STOPPED);
  follower->GetAttachments()->Add(5, AI::OVERLAY_STATUS_STOPPED);
  a->SetStatus(AI::OVERLAY_STATUS_STOPPED);
  follower->SetStatus(AI::OVERLAY_STATUS_STOPPED);
  EXPECT_TRUE(controller->UpdateOverlays());
  EXPECT_FALSE(control->GetStack(5)->GetLayer(0)->IsActive());
  EXPECT_FALSE(control->GetStack(6)->GetLayer(0)->IsActive());

  // Without a current state the overlay actions do nothing but succeed.
  EXPECT_TRUE(controller->StopOverlay(nullptr, a));
  EXPECT_TRUE(control->GetStack(5)->IsActive());
}

TEST_F(AILogicTest, ResetOverlayRewindsItsStackToTheFirstFrame)
{
  AI::STATE* state = AddState(1, {1});
  controller->StartState(1);
  AI::OVERLAY* plain = AddOverlay(4, AI::OVERLAY_STATUS_STARTED);
  AI::OVERLAY* needs = AddOverlay(5, AI::OVERLAY_STATUS_STARTED);
  needs->GetRequirements()->Add(2);
  ANIMATIONTESTOBSERVER watcher;
  watcher.Observe(plain);
  watcher.Observe(needs);
  GRPANIMATIONSTACK* played = control->GetStack(4);
  GRPANIMATIONSTACK* held = control->GetStack(5);
  held->SetActive(true);
  held->Play();
  Frames(3);
  const int64_t halfway = held->GetLayer(0)->GetCurrentTime();
  ASSERT_GT(played->GetLayer(0)->GetCurrentTime(), 0);
  ASSERT_GT(halfway, 0);
  watcher.notices.clear();

  // Requirements hold: rewound, off, at frame 0; notice 12 first.
  EXPECT_TRUE(controller->ResetOverlay(state, plain));
  EXPECT_FALSE(played->IsActive());
  EXPECT_EQ(played->GetLayer(0)->GetCurrentTime(), 0);
  EXPECT_FALSE(played->IsFinished());
  // Requirements fail (the current entry plays stack 1, not 2): only 12.
  EXPECT_TRUE(controller->ResetOverlay(state, needs));
  EXPECT_TRUE(held->IsActive());
  EXPECT_EQ(held->GetLayer(0)->GetCurrentTime(), halfway);
  EXPECT_EQ(watcher.notices, (std::vector<int>{12, 12}));

  // Without a current state nothing happens; without a stack it fails.
  watcher.notices.clear();
  EXPECT_TRUE(controller->ResetOverlay(nullptr, needs));
  AI::OVERLAY* orphan = AddOverlay(77, AI::OVERLAY_STATUS_STARTED);
  watcher.Observe(orphan);
  EXPECT_FALSE(controller->ResetOverlay(state, orphan));
  EXPECT_TRUE(watcher.notices.empty());
}

TEST_F(AILogicTest, RequestQueue)
{
  AI::STATE* idle = AddState(1, {1});
  AI::STATE* walk = AddState(2, {2});
  AddState(3, {3});
  AddState(4, {4});
  idle->GetAnimations()->Get(0)->SetAccept(AI::ANIMATION_ACCEPT_FINISHED);
  idle->GetAnimations()->Get(0)->SetLoops(0);
  idle->GetTransitions()->Add(2);
  idle->GetRejections()->Add(3);
  walk->GetAnimations()->Get(0)->SetLoops(0);
  controller->StartState(1);

  // Neither accepted (not finished yet) nor rejected: it blocks the queue.
  controller->RequestState(2);
  controller->RequestState(3);
  Frames(3);
  EXPECT_EQ(controller->GetRequests()->GetSize(), 2u);
  EXPECT_EQ(controller->GetCurrentState(), 1u);

  // Rejected at the front: dropped, and the next request waits its turn.
  controller->InterruptWithState(3);
  EXPECT_EQ(controller->GetRequests()->Get(0), 3u);
  Frame();
  EXPECT_TRUE(trace.Has(u"---- POP STATE: 3 state [REJECTED]"));
  EXPECT_EQ(controller->GetRequests()->GetSize(), 2u);

  // An unknown id is dropped as well.
  controller->InterruptWithState(99);
  Frame();
  EXPECT_EQ(controller->GetRequests()->GetSize(), 2u);
  EXPECT_EQ(controller->GetRequests()->Get(0), 2u);

  // Once accepted it is popped and entered.
  idle->GetAnimations()->Get(0)->SetFinished(true);
  Frame();
  EXPECT_TRUE(trace.Has(u"---- POP STATE: 2 state"));
  EXPECT_EQ(controller->GetCurrentState(), 2u);
  EXPECT_EQ(controller->GetRequests()->GetSize(), 1u);
}

TEST_F(AILogicTest, BadInputGivesFalse)
{
  AI::STATE* empty = AddState(1, {});
  AI::STATE* again = new AI::STATE(1, u"again");
  EXPECT_FALSE(controller->AddState(1, again)) << "taken id";
  delete again;
  EXPECT_FALSE(controller->AddState(2, empty)) << "held object";
  EXPECT_FALSE(controller->AddState(3, nullptr));
  EXPECT_FALSE(controller->AddOverlay(3, nullptr));
  EXPECT_FALSE(logic->AddController(nullptr));

  // A state without entries starts without notices and reports nothing to
  // play; the controller keeps it as its default without a crash.
  controller->SetDefaultState(1);
  EXPECT_FALSE(controller->GoToDefaultState());
  EXPECT_TRUE(observer.notices.empty());
  EXPECT_TRUE(trace.Has(u"AI::STATE::Start() <state> has no playable first entry"));
  EXPECT_FALSE(empty->Update());
  EXPECT_EQ(empty->GetCurrentAnimation(), nullptr);
  Frames(3);
  EXPECT_EQ(controller->GetCurrentState(), 1u);

  // Entries naming missing stacks.
  AI::STATE* ghost = AddState(5, {50, 51});
  EXPECT_TRUE(controller->StartState(5));
  EXPECT_EQ(ghost->GetCurrentStack(), nullptr);
  EXPECT_FALSE(ghost->Update());
  ghost->Finish();
  Frames(3);
}

TEST_F(AILogicTest, RestartedStatePlaysEveryPassAgain)
{
  AI::STATE* state = AddState(1, {1}, 2);
  controller->StartState(1);
  StateFrames(state, 10);
  EXPECT_EQ(state->GetPassCount(), 1);
  state->Finish();
  state->Start();
  ClearNotices();
  StateFrames(state, 10);
  EXPECT_EQ(Notices(), (std::vector<int>{17, 13, 17}));
}
