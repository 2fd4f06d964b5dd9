// The shadow test's keys without a window: the first shadow key pressed in
// a poll acts on the scene's last light and keeps the camera navigation of
// the base from running in that poll only; in a poll without a new press
// the base runs, so a held arrow moves the camera after its first poll.
#include <gtest/gtest.h>

#include <initializer_list>

#include "GRPApplication.h"
#include "Platforms/PlatformFactory.h"
#include "TestBaseShadows.h"
#include "graphic/render/GRPScene.h"
#include "graphic/render/GRPScreen.h"
#include "graphic/scene/GRPCamera.h"
#include "graphic/scene/GRPLight.h"
#include "input/INPButton.h"
#include "input/INPDevice.h"

namespace
{

class KEYBOARD : public INPDEVICE
{
 public:
  KEYBOARD()
  {
    SetEnabled(true);
    SetType(INPDEVICE_TYPE_KEYBOARD);
    for (int id : {TESTBASE_BUTTON_LEFT, TESTBASE_BUTTON_UP, TESTBASE_BUTTON_RIGHT, TESTBASE_BUTTON_DOWN,
                   TESTBASE_BUTTON_PAGEUP})
      INPBUTTON::CreateButton(&buttons, 0, id, 0);
  }
  ~KEYBOARD() override
  {
    buttons.DeleteContents();
    buttons.DeleteAll();
  }
  XVECTOR<INPBUTTON*>* GetButtons() override { return &buttons; }

  // One poll with the buttons of the ids down (a new press when it was up).
  void Poll(std::initializer_list<int> down)
  {
    for (uint32_t c = 0; c < buttons.GetSize(); c++)
    {
      INPBUTTON* button = buttons.Get(c);
      bool isdown = false;
      for (int id : down) isdown = isdown || id == button->GetID();
      const int state = button->PeekState();
      const bool wasdown = state == INPBUTTON_STATE_PRESSED || state == INPBUTTON_STATE_HOLD;
      button->SetPollResult(isdown, isdown && !wasdown);
    }
  }

 private:
  XVECTOR<INPBUTTON*> buttons;
};

class OWNER : public GRPAPPLICATION
{
 public:
  OWNER()
  {
    screen = &windowscreen;
    mainscene = &scene;
  }
  ~OWNER() override
  {
    screen = nullptr;
    mainscene = nullptr;
  }
  GRPSCREEN windowscreen;
  GRPSCENE scene;

  // The scene's selected camera, made at the origin.
  GRPCAMERA* CameraAtOrigin()
  {
    GRPCAMERA* camera = scene.CreateCamera();
    if (!camera) return nullptr;
    camera->SetPosition(0.0f, 0.0f, 0.0f);
    scene.SelectCamera(0);
    return camera;
  }
};

class SHADOWS : public TESTBASESHADOWS
{
 public:
  SHADOWS(GRPAPPLICATION* owner, INPDEVICE* keys) : TESTBASESHADOWS(owner) { keyboard = keys; }
};

}  // namespace

TEST(TestBaseShadowsTest, TheFirstShadowKeyActsAndKeepsTheCameraStillInItsPoll)
{
  PlatformFactory platform;
  OWNER owner;
  GRPCAMERA* camera = owner.CameraAtOrigin();
  ASSERT_NE(nullptr, camera);
  GRPLIGHT* first = owner.scene.CreateLight();
  GRPLIGHT* last = owner.scene.CreateLight();
  ASSERT_NE(nullptr, last);
  first->SetShadowBias(0.0f);
  last->SetShadowBias(0.0f);
  KEYBOARD keys;
  SHADOWS test(&owner, &keys);

  // Page Up goes down first; the next poll Up and Down come (Up first in
  // the table): Up acts, Down does not, and Page Up, held, moves nothing.
  keys.Poll({TESTBASE_BUTTON_PAGEUP});
  test.ManageInput();
  keys.Poll({TESTBASE_BUTTON_PAGEUP, TESTBASE_BUTTON_UP, TESTBASE_BUTTON_DOWN});
  EXPECT_TRUE(test.ManageInput());
  EXPECT_FLOAT_EQ(0.00001f, last->GetShadowBias());
  EXPECT_FLOAT_EQ(0.0f, first->GetShadowBias());
  EXPECT_FLOAT_EQ(0.0f, camera->GetPosition()->z);

  // Held on, none is a new press: the bias stays and the base moves the
  // camera by Page Up and the arrows (one unit each per poll); Up and Down
  // cancel out along y.
  keys.Poll({TESTBASE_BUTTON_PAGEUP, TESTBASE_BUTTON_UP, TESTBASE_BUTTON_DOWN});
  EXPECT_TRUE(test.ManageInput());
  EXPECT_FLOAT_EQ(0.00001f, last->GetShadowBias());
  EXPECT_FLOAT_EQ(1.0f, camera->GetPosition()->z);
  EXPECT_FLOAT_EQ(0.0f, camera->GetPosition()->y);

  // The arrows let go, Page Up still held: the camera goes on.
  keys.Poll({TESTBASE_BUTTON_PAGEUP});
  EXPECT_TRUE(test.ManageInput());
  EXPECT_FLOAT_EQ(0.00001f, last->GetShadowBias());
  EXPECT_FLOAT_EQ(2.0f, camera->GetPosition()->z);
  EXPECT_FLOAT_EQ(0.0f, camera->GetPosition()->y);

  // Right and Left alone: the smaller steps, Left (first in the table) only.
  keys.Poll({});
  test.ManageInput();
  keys.Poll({TESTBASE_BUTTON_RIGHT, TESTBASE_BUTTON_LEFT});
  EXPECT_TRUE(test.ManageInput());
  EXPECT_FLOAT_EQ(0.00001f + 0.0000001f, last->GetShadowBias());
}

TEST(TestBaseShadowsTest, AHeldArrowChangesTheBiasOnceThenMovesTheCameraAsTheBaseDoes)
{
  // Each arrow held for five polls, from the camera at the origin: its
  // first poll changes the bias and leaves the camera; the four after it
  // leave the bias and move the camera one unit each along the arrow's axis.
  const struct
  {
    int button;
    float step, x, y;
  } arrows[] = {{TESTBASE_BUTTON_UP, 0.00001f, 0, 1},
                {TESTBASE_BUTTON_LEFT, 0.0000001f, -1, 0},
                {TESTBASE_BUTTON_DOWN, -0.00001f, 0, -1},
                {TESTBASE_BUTTON_RIGHT, -0.0000001f, 1, 0}};
  PlatformFactory platform;
  for (const auto& arrow : arrows)
  {
    SCOPED_TRACE(arrow.button);
    OWNER owner;
    GRPCAMERA* camera = owner.CameraAtOrigin();
    ASSERT_NE(nullptr, camera);
    GRPLIGHT* light = owner.scene.CreateLight();
    ASSERT_NE(nullptr, light);
    light->SetShadowBias(0.0f);
    KEYBOARD keys;
    SHADOWS test(&owner, &keys);

    for (int poll = 0; poll < 5; poll++)
    {
      keys.Poll({arrow.button});
      EXPECT_TRUE(test.ManageInput());
      EXPECT_FLOAT_EQ(arrow.step, light->GetShadowBias()) << "poll " << poll;
      EXPECT_FLOAT_EQ(arrow.x * poll, camera->GetPosition()->x) << "poll " << poll;
      EXPECT_FLOAT_EQ(arrow.y * poll, camera->GetPosition()->y) << "poll " << poll;
    }
    // Let go, the camera stays where the held arrow took it.
    keys.Poll({});
    EXPECT_TRUE(test.ManageInput());
    EXPECT_FLOAT_EQ(arrow.step, light->GetShadowBias());
    EXPECT_FLOAT_EQ(arrow.x * 4, camera->GetPosition()->x);
    EXPECT_FLOAT_EQ(arrow.y * 4, camera->GetPosition()->y);
  }
}
