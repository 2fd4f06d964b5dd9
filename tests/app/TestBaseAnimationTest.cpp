// The keys of the animated scenes act once per press, and their tests start
// only with a main scene, freeing what they made either way.
#include <gtest/gtest.h>

#include <initializer_list>

#include "GRPApplication.h"
#include "TestBaseAnimationMilestone.h"
#include "TestBaseFaceRig.h"
#include "TestBaseKeys.h"
#include "TestBaseMergeAnimationLayers.h"
#include "TestBaseObjMerging.h"
#include "TestBaseTextAnimation.h"
#include "Vantrel.h"
#include "input/INPButton.h"
#include "input/INPDevice.h"

namespace
{

// A keyboard device with one button, id 100 under keycode 76 and no symbol, built enabled so the
// press check reads it.
class ONEKEY : public INPDEVICE
{
 public:
  ONEKEY()
  {
    SetEnabled(true);
    SetType(INPDEVICE_TYPE_KEYBOARD);
    INPBUTTON::CreateButton(&buttons, 76, 100, 0);
  }
  ~ONEKEY() override
  {
    // DeleteContents frees the buttons CreateButton made; DeleteAll then empties the vector.
    buttons.DeleteContents();
    buttons.DeleteAll();
  }
  XVECTOR<INPBUTTON*>* GetButtons() override { return &buttons; }
  // One poll: the key down or up, a new press when it was up before.
  void Poll(bool down)
  {
    INPBUTTON* button = GetButton(100);
    int state = button->PeekState();
    bool wasdown = state == INPBUTTON_STATE_PRESSED || state == INPBUTTON_STATE_HOLD;
    // The press flag is set only on an up-to-down change, so a held key reports a press on its
    // first down poll alone.
    button->SetPollResult(down, down && !wasdown);
  }

 private:
  XVECTOR<INPBUTTON*> buttons;
};

}  // namespace

TEST(TestBaseAnimation, KeyActsOncePerPressHeldOrTapped)
{
  struct CASE
  {
    const char* what;
    std::initializer_list<bool> polls;
    int presses;
  };
  // Each case counts up-to-down edges: the last one goes down at polls one and four, so two
  // presses.
  const CASE cases[] = {
      {"held over five frames", {true, true, true, true, true, false}, 1},
      {"tapped twice", {true, false, true, false}, 2},
      {"never pressed", {false, false}, 0},
      {"pressed, held, let go, pressed again and held", {true, true, false, true, true}, 2},
  };
  for (const CASE& c : cases)
  {
    ONEKEY keyboard;
    int acted = 0;
    for (bool down : c.polls)
    {
      keyboard.Poll(down);
      // The check runs after each poll, as a frame would, so a held key is counted once.
      if (TESTBASE_PressedOnce(&keyboard, 100)) acted++;
    }
    EXPECT_EQ(acted, c.presses) << c.what;
    // Id 7 is on no button of this device, and a null device has nothing to read.
    EXPECT_FALSE(TESTBASE_PressedOnce(&keyboard, 7)) << "a key the device does not have";
    EXPECT_FALSE(TESTBASE_PressedOnce(nullptr, 100));
  }
}

TEST(TestBaseAnimation, NoMainSceneNoStart)
{
  VANTREL application;
  TESTBASETEXTANIMATION counters(&application);
  EXPECT_FALSE(counters.IniResources());
  EXPECT_EQ(counters.GetCounters()->GetSize(), 0u);
  EXPECT_EQ(counters.GetInterpolator(), nullptr);
  // With nothing started, the counters test still updates and ends successfully.
  EXPECT_TRUE(counters.Update());
  EXPECT_TRUE(counters.EndResources());
  TESTBASEANIMATIONMILESTONE milestone(&application);
  EXPECT_FALSE(milestone.IniResources());
  EXPECT_EQ(milestone.GetStack(), nullptr);
  TESTBASEMERGEANIMATIONLAYERS merge(&application);
  EXPECT_FALSE(merge.IniResources());
  TESTBASEOBJMERGING merging(&application);
  EXPECT_FALSE(merging.IniResources());
  EXPECT_EQ(merging.GetObject(), nullptr);
  // The face rig neither starts nor replays without a main scene.
  TESTBASEFACERIG facerig(&application);
  EXPECT_FALSE(facerig.IniResources());
  EXPECT_EQ(facerig.GetObject(), nullptr);
  EXPECT_FALSE(facerig.Update());
  // Built with no application at all, it still fails to update.
  TESTBASEFACERIG orphan(nullptr);
  EXPECT_FALSE(orphan.Update());
}
