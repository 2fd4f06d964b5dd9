// Devices by type in the input manager, its per-frame poll and ownership, and
// the device's button and cursor look-ups.

#include <gtest/gtest.h>

#include <vector>

#include "INPTestClock.h"
#include "base/XString.h"
#include "input/INPButton.h"
#include "input/INPCursor.h"
#include "input/INPDevice.h"
#include "input/INPManager.h"

namespace
{
// A device that records its polls and its deletion.
class RECORDINGDEVICE : public INPDEVICE
{
 public:
  // Devices made on the stack pass nullptr for deleted so their destruction is not counted, and a
  // null polls pointer keeps Update from recording anything.
  RECORDINGDEVICE(int type, std::vector<RECORDINGDEVICE*>* polls, int* deleted, bool enabled = true)
      : polls(polls), deleted(deleted)
  {
    SetType(type);
    SetEnabled(enabled);
    SetCreated(true);
  }
  ~RECORDINGDEVICE() override
  {
    // The count is raised before the buttons and cursors go, so a test sees each heap device the
    // manager deleted exactly once.
    if (deleted) (*deleted)++;
    buttons.DeleteContents();
    cursors.DeleteContents();
  }
  XVECTOR<INPBUTTON*>* GetButtons() override { return &buttons; }
  XVECTOR<INPCURSOR*>* GetCursors() override { return &cursors; }
  // Every device of a test pushes itself onto the same vector, so its order is the order the
  // manager polled them in. The false answer lets the test show that the manager's own Update
  // ignores what devices return.
  bool Update() override
  {
    if (polls) polls->push_back(this);
    return false;
  }

  XVECTOR<INPBUTTON*> buttons;
  XVECTOR<INPCURSOR*> cursors;

 private:
  std::vector<RECORDINGDEVICE*>* polls;
  int* deleted;
};
}  // namespace

class INPManagerTest : public ::testing::Test
{
 protected:
  void SetUp() override
  {
    manager = INPMANAGER::GetInstance();
    ASSERT_NE(manager, nullptr);
  }
  // DelInstance deletes every device still registered. TearDown runs before the fixture's members
  // are destroyed, so the deleted counter those devices point at is still alive.
  void TearDown() override { INPMANAGER::DelInstance(); }

  INPTESTCLOCK clock;
  INPMANAGER* manager = nullptr;
  std::vector<RECORDINGDEVICE*> polls;
  int deleted = 0;
};

TEST_F(INPManagerTest, KeepsOneDevicePerTypeAndPollsThemInOrder)
{
  EXPECT_FALSE(manager->Update());
  EXPECT_EQ(manager->GetDevice(INPDEVICE_TYPE_KEYBOARD), nullptr);

  auto* mouse = new RECORDINGDEVICE(INPDEVICE_TYPE_MOUSE, &polls, &deleted);
  auto* keyboard = new RECORDINGDEVICE(INPDEVICE_TYPE_KEYBOARD, &polls, &deleted);
  // These two are refused or not kept by the manager, so they live on the stack and are never
  // deleted by it.
  RECORDINGDEVICE secondkeyboard(INPDEVICE_TYPE_KEYBOARD, &polls, nullptr);
  RECORDINGDEVICE disabled(INPDEVICE_TYPE_TOUCH, &polls, nullptr, false);

  EXPECT_FALSE(manager->AddDevice(nullptr));
  EXPECT_FALSE(manager->AddDevice(&disabled));
  EXPECT_TRUE(manager->AddDevice(mouse));
  EXPECT_TRUE(manager->AddDevice(keyboard));
  // Answers true, yet the first keyboard stays the registered one.
  EXPECT_TRUE(manager->AddDevice(&secondkeyboard));

  EXPECT_EQ(manager->GetNumDevices(), 2);
  EXPECT_EQ(manager->GetDevice(INPDEVICE_TYPE_KEYBOARD), keyboard);
  EXPECT_EQ(manager->GetDevice(INPDEVICE_TYPE_MOUSE), mouse);
  EXPECT_EQ(manager->GetDevice(INPDEVICE_TYPE_TOUCH), nullptr);
  EXPECT_EQ(manager->GetDevice(u"keyboard"), nullptr);
  XSTRING name(u"mouse");
  EXPECT_EQ(manager->GetDevice(name), nullptr);
  EXPECT_EQ(manager->GetDeviceByIndex(0), mouse);
  EXPECT_EQ(manager->GetDeviceByIndex(1), keyboard);
  EXPECT_EQ(manager->GetDeviceByIndex(2), nullptr);
  EXPECT_EQ(manager->GetDeviceByIndex(-1), nullptr);

  // The devices' own answers (false) do not matter.
  EXPECT_TRUE(manager->Update());
  // Only the two kept devices were polled, in the order they were added. The second keyboard and
  // the disabled touch device never appear.
  EXPECT_EQ(polls, (std::vector<RECORDINGDEVICE*>{mouse, keyboard}));
}

TEST_F(INPManagerTest, RemoveKeepsTheDeviceAndDelInstanceDeletesTheRest)
{
  auto* mouse = new RECORDINGDEVICE(INPDEVICE_TYPE_MOUSE, nullptr, &deleted);
  auto* keyboard = new RECORDINGDEVICE(INPDEVICE_TYPE_KEYBOARD, nullptr, &deleted);
  auto* touch = new RECORDINGDEVICE(INPDEVICE_TYPE_TOUCH, nullptr, &deleted);
  ASSERT_TRUE(manager->AddDevice(mouse));
  ASSERT_TRUE(manager->AddDevice(keyboard));
  ASSERT_TRUE(manager->AddDevice(touch));

  // A device registered under another type's key is not removed.
  RECORDINGDEVICE stranger(INPDEVICE_TYPE_MOUSE, nullptr, nullptr);
  EXPECT_TRUE(manager->RemoveDevice(&stranger));
  EXPECT_EQ(manager->GetNumDevices(), 3);

  EXPECT_FALSE(manager->RemoveDevice(nullptr));
  EXPECT_TRUE(manager->RemoveDevice(mouse));
  EXPECT_EQ(manager->GetNumDevices(), 2);
  EXPECT_EQ(manager->GetDevice(INPDEVICE_TYPE_MOUSE), nullptr);
  EXPECT_EQ(manager->GetDeviceByIndex(0), keyboard);
  // Removing only unregisters: the mouse is not deleted and now belongs to the test, which deletes
  // it below.
  EXPECT_EQ(deleted, 0);

  INPMANAGER::DelInstance();
  EXPECT_EQ(deleted, 2);
  // A second DelInstance with no instance deletes nothing more, so the count stays at the keyboard
  // and touch devices.
  INPMANAGER::DelInstance();
  EXPECT_EQ(deleted, 2);
  delete mouse;

  // A new manager starts empty.
  manager = INPMANAGER::GetInstance();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->GetNumDevices(), 0);
  EXPECT_EQ(INPMANAGER::GetInstance(), manager);
}

TEST_F(INPManagerTest, DeviceLooksUpButtonsAndCursors)
{
  RECORDINGDEVICE device(INPDEVICE_TYPE_KEYBOARD, nullptr, nullptr);
  // The arguments are key code, id and symbol. Ids 5 repeat on codes 27 and 28 to test which match
  // the id look-up returns.
  ASSERT_TRUE(INPBUTTON::CreateButton(&device.buttons, 65, 49, 65));
  ASSERT_TRUE(INPBUTTON::CreateButton(&device.buttons, 27, 5, 0));
  ASSERT_TRUE(INPBUTTON::CreateButton(&device.buttons, 28, 5, 0));
  ASSERT_TRUE(INPBUTTON::CreateButton(&device.buttons, 13, 3, 10));
  EXPECT_EQ(device.GetNumButtons(), 4);

  EXPECT_EQ(device.GetButton(5)->GetKeyCode(), 27);  // the first of equal ids
  EXPECT_EQ(device.GetButton(4), nullptr);
  EXPECT_EQ(device.GetButtonByCode(13)->GetID(), 3);
  EXPECT_EQ(device.GetButtonByCode(14), nullptr);
  EXPECT_EQ(device.GetButtonByIndex(1)->GetKeyCode(), 27);
  EXPECT_EQ(device.GetButtonByIndex(4), nullptr);
  EXPECT_EQ(device.GetButtonByIndex(-1), nullptr);

  // The search for the first pressed button reads every button it passes.
  EXPECT_EQ(device.GetFirstPressedButton(), nullptr);
  // Index 1 is never polled and stays up. Index 0 is polled up, while 2 and 3 both hold new
  // presses.
  device.GetButtonByIndex(0)->SetPollResult(false, false);
  device.GetButtonByIndex(2)->SetPollResult(true, true);
  device.GetButtonByIndex(3)->SetPollResult(true, true);
  EXPECT_EQ(device.GetFirstPressedButton(), device.GetButtonByIndex(2));
  EXPECT_TRUE(device.GetButtonByIndex(2)->IsRead());
  // The search stops at index 2, so the later pressed button is left unread.
  EXPECT_FALSE(device.GetButtonByIndex(3)->IsRead());

  EXPECT_EQ(device.GetNumCursors(), 0);
  EXPECT_EQ(device.GetFirstMovedCursor(), nullptr);
  // Ids 1, 2, 2 make GetCursor(2) return index 1, the first match, while the moved cursor is index
  // 2.
  for (int id : {1, 2, 2})
  {
    auto* cursor = new INPCURSOR();
    cursor->SetID(id);
    device.cursors.Add(cursor);
  }
  device.GetCursorByIndex(2)->SetMoved(true);
  EXPECT_EQ(device.GetCursor(2), device.GetCursorByIndex(1));
  EXPECT_EQ(device.GetCursor(3), nullptr);
  EXPECT_EQ(device.GetCursorByIndex(3), nullptr);
  EXPECT_EQ(device.GetFirstMovedCursor(), device.GetCursorByIndex(2));
}

TEST(INPDeviceBaseTest, BaseDeviceHasNothing)
{
  INPDEVICE device;
  EXPECT_FALSE(device.IsEnabled());
  EXPECT_FALSE(device.IsCreated());
  EXPECT_EQ(device.GetType(), 0);
  // A bare device answers true to Reserved and Update but false to ReleaseAllButtons, and it has
  // no buttons or cursors to look up.
  EXPECT_TRUE(device.Reserved(1, 2, 3, 4));
  EXPECT_FALSE(device.ReleaseAllButtons());
  EXPECT_TRUE(device.Update());
  EXPECT_EQ(device.GetNumButtons(), 0);
  EXPECT_EQ(device.GetButton(5), nullptr);
  EXPECT_EQ(device.GetButtonByIndex(0), nullptr);
  EXPECT_EQ(device.GetFirstPressedButton(), nullptr);
  EXPECT_EQ(device.GetCursor(1), nullptr);
  EXPECT_EQ(device.GetNumCursors(), 0);
}
