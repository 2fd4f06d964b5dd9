// The LED synchronisation test and the colour calibration test against an
// in-process PCA9685 chip: duty counts, the animated values, the key table
// of the calibration, the lines its console shows and its blinking.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platforms/PlatformFactory.h"
#include "Platforms/Windows/XWindowsSleep.h"
#include "Platforms/dataio/FakeI2CBus.h"
#include "TestBaseLEDSync.h"
#include "TestCalibration.h"
#include "TraceRecorder.h"
#include "base/XSleep.h"
#include "dataio/DIODevice.h"
#include "graphic/render/GRPConsole.h"
#include "graphic/render/TextTestTools.h"
#include "graphic/scene/GRPMaterial.h"
#include "input/INPButton.h"
#include "input/INPDevice.h"
#include "input/INPManager.h"

namespace
{

// A keyboard whose keys the test presses, holds and lets go, one poll per
// call of Poll.
class FAKEKEYBOARD : public INPDEVICE
{
 public:
  explicit FAKEKEYBOARD(std::initializer_list<int> ids)
  {
    SetEnabled(true);
    SetType(INPDEVICE_TYPE_KEYBOARD);
    for(int id : ids) INPBUTTON::CreateButton(&buttons, 0, id, 0);
  }
  ~FAKEKEYBOARD() override
  {
    for(uint32_t index = 0; index < buttons.GetSize(); index++) delete buttons.Get(index);
    buttons.DeleteAll();
  }
  XVECTOR<INPBUTTON*>* GetButtons() override { return &buttons; }

  // One poll: the keys in down are down (new presses where they were up),
  // every other key is up.
  void Poll(std::initializer_list<int> down)
  {
    for(uint32_t index = 0; index < buttons.GetSize(); index++)
    {
      INPBUTTON* button = buttons.Get(index);
      bool isdown = false;
      for(int id : down) isdown = isdown || id == button->GetID();
      int state = button->PeekState();
      bool wasdown = state == INPBUTTON_STATE_PRESSED || state == INPBUTTON_STATE_HOLD;
      button->SetPollResult(isdown, isdown && !wasdown);
    }
  }

 private:
  XVECTOR<INPBUTTON*> buttons;
};

class LEDTests : public ::testing::Test
{
 protected:
  void SetUp() override
  {
    if(!xsleep)
    {
      xsleep = new XWINDOWSSLEEP();
      ownsleep = true;
    }
  }
  void TearDown() override
  {
    INPMANAGER::DelInstance();
    if(ownsleep)
    {
      delete xsleep;
      xsleep = nullptr;
    }
  }

  PlatformFactory platform;
  bool ownsleep = false;
};

// The calibration with an on-screen console of its own in place of the one
// the test base makes over the application's scene.
class CALIBRATIONWITHCONSOLE : public TESTCALIBRATION
{
 public:
  explicit CALIBRATIONWITHCONSOLE(GRPCONSOLE* value) : TESTCALIBRATION(nullptr) { console = value; }
};

// A console drawn with Debian's DejaVu Sans in the drawing fixture, and the
// text and colour of each line it shows.
class CalibrationConsole : public TEXTFIXTURE
{
 protected:
  struct LINE
  {
    std::string text;
    GRPCOLOR colour;
  };

  void SetUp() override
  {
    TEXTFIXTURE::SetUp();
    if(IsSkipped() || HasFatalFailure()) return;
    console = std::make_unique<GRPCONSOLE>(&screen);
    console->SetFont(font);
    ASSERT_TRUE(console->Ini(0));
    console->SetTextSize(0.05f);
    console->Maximize();
  }
  void TearDown() override
  {
    INPMANAGER::DelInstance();
    console.reset();
    TEXTFIXTURE::TearDown();
  }

  std::vector<LINE> Lines()
  {
    std::vector<LINE> out;
    for(uint32_t index = 0; index < console->GetLines()->GetSize(); index++)
    {
      LINE line;
      XSTRING* text = console->GetLineText(index);
      for(uint32_t c = 0; text && c < text->GetSize(); c++) line.text += (char)text->Get()[c];
      GRPNODE* node = console->GetLines()->Get(index)->GetNode();
      if(node && node->GetMaterial()) line.colour = *node->GetMaterial()->GetAttributes()->GetDiffuse();
      out.push_back(line);
    }
    return out;
  }

  std::unique_ptr<GRPCONSOLE> console;
};

}  // namespace

TEST_F(LEDTests, DutyCountsHoldToTheChip)
{
  struct CASE
  {
    int colour, intensity, count;
  };
  const CASE cases[] = {{255, 1, 1200}, {128, 1, 602}, {64, 1, 301}, {0, 1, 0},
                        {255, 127, 4095}, {1, 200, 941}, {255, 255, 4095}, {-3, 1, 0}};
  for(const CASE& c : cases)
    EXPECT_EQ(TESTBASELEDSYNC::DutyCount(c.colour, c.intensity), c.count) << c.colour << " x " << c.intensity;
}

TEST_F(LEDTests, LEDSyncWritesTheColourEveryFrame)
{
  TRACERECORDER trace;
  FAKEI2CBUS bus;
  TESTBASELEDSYNC test(nullptr);
  EXPECT_TRUE(trace.Has(u"INIT LEDS"));
  EXPECT_FALSE(test.IniResources()) << "no application, no main scene";
  EXPECT_EQ(bus.factory.created, 0);

  ASSERT_TRUE(test.IniController(TESTBASELEDSYNC_BUS));
  EXPECT_EQ(bus.factory.lastbus, u"/dev/i2c-1");
  EXPECT_EQ(bus.factory.lastaddress, 0x40);
  ASSERT_TRUE(test.GetController()->IsInitialized());
  EXPECT_TRUE(trace.Has(u" Ini device ..."));
  EXPECT_EQ(bus.chip.Register(0xFE), 101) << "60 Hz";

  ASSERT_TRUE(test.Update());
  EXPECT_TRUE(trace.Has(u"Setting color: 255 128 64"));
  EXPECT_EQ(bus.chip.OffCount(0), 1200);
  EXPECT_EQ(bus.chip.OffCount(1), 602);
  EXPECT_EQ(bus.chip.OffCount(2), 301);

  // The animation: colour axes and the diffuse factor, held to 0..255.
  test.SetAnimatedValue(TESTBASELEDSYNC_CURVE_DIFFUSECOLOR, 2, 0.25, 0);
  EXPECT_EQ(test.GetGreen(), 63);
  test.SetAnimatedValue(TESTBASELEDSYNC_CURVE_DIFFUSECOLOR, 1, 3.0, 0);
  EXPECT_EQ(test.GetRed(), 255);
  test.SetAnimatedValue(TESTBASELEDSYNC_CURVE_DIFFUSECOLOR, 3, -1.0, 0);
  EXPECT_EQ(test.GetBlue(), 0);
  test.SetAnimatedValue(7, 1, 0.9, 0);
  EXPECT_EQ(test.GetIntensity(), 1);
  test.SetAnimatedValue(TESTBASELEDSYNC_CURVE_DIFFUSEFACTOR, 11, 0.5, 0);
  EXPECT_EQ(test.GetIntensity(), 127);

  // The fixed colour replaces the animated one; the intensity stays, and
  // the counts are held to 4095 instead of wrapping.
  ASSERT_TRUE(test.Update());
  EXPECT_EQ(test.GetGreen(), 128);
  for(int channel = 0; channel < 3; channel++) EXPECT_EQ(bus.chip.OffCount(channel), 4095) << channel;
}

TEST_F(LEDTests, LEDSyncWithoutBusDoesNoBusTraffic)
{
  TRACERECORDER trace;
  DIOWINDOWSFACTORY factory;
  factory.SetDeviceStreams(false);
  DIOFACTORY* previous = DIOFACTORY::GetInstance();
  DIOFACTORY::SetInstance(&factory);
  {
    TESTBASELEDSYNC test(nullptr);
    ASSERT_TRUE(test.IniController(TESTBASELEDSYNC_BUS));
    ASSERT_NE(test.GetController(), nullptr);
    EXPECT_FALSE(test.GetController()->IsInitialized());
    EXPECT_EQ(test.GetController()->GetStream(), nullptr);
    EXPECT_TRUE(test.Update());
    EXPECT_TRUE(trace.Has(u"Setting color: 255 128 64"));
    EXPECT_FALSE(trace.Has(u" Ini device ..."));
  }
  DIOFACTORY::SetInstance(previous);
}

TEST_F(CalibrationConsole, KeyTableAndConsoleLines)
{
  using namespace std;
  auto* keys = new FAKEKEYBOARD({8, 12, 40, 41, 42, 43, 44, 49, 50, 52, 53, 65, 66, 67, 68, 71});
  ASSERT_TRUE(INPMANAGER::GetInstance()->AddDevice(keys));
  TESTCALIBRATION::SetBlinkCounter(0);
  CALIBRATIONWITHCONSOLE test(console.get());
  ASSERT_EQ(test.GetKeyboard(), keys);
  ASSERT_EQ(test.GetConsole(), console.get());
  EXPECT_FALSE(test.IniResources()) << "no application, no main scene";

  auto frame = [&](std::initializer_list<int> down) {
    keys->Poll(down);
    EXPECT_TRUE(test.Update());
  };

  // Each frame the console shows the values in the colours of its table
  // (4, 2, 1, 0, 0) and "Result" in the resulting colour, all printed and
  // turned into lines within the frame.
  frame({});
  EXPECT_EQ(console->GetQueueSize(), 0u);
  vector<LINE> lines = Lines();
  const vector<string> texts = {"Red 100 ", "Green 100 ", "Blue 100 ", "Alpha 100 ", "Blinking Off rate 10", "Result"};
  const vector<GRPCOLOR> colours = {GRPCOLOR(1.0f, 0.5f, 0.5f, 1.0f), GRPCOLOR(0.5f, 1.0f, 0.5f, 1.0f),
                                    GRPCOLOR(0.5f, 0.5f, 1.0f, 1.0f), GRPCOLOR(1.0f, 1.0f, 1.0f, 1.0f),
                                    GRPCOLOR(1.0f, 1.0f, 1.0f, 1.0f), GRPCOLOR(1.0f, 1.0f, 1.0f, 1.0f)};
  ASSERT_EQ(lines.size(), texts.size());
  for(size_t index = 0; index < texts.size(); index++)
  {
    EXPECT_EQ(lines[index].text, texts[index]) << index;
    EXPECT_TRUE(lines[index].colour == colours[index]) << index;
  }
  frame({});
  EXPECT_EQ(Lines().size(), texts.size()) << "the console is cleared every frame";

  // Q with left Alt: red - 50; then 1 with left Shift for three frames:
  // + 30; three more reach 100 and no further.
  frame({65, 12});
  EXPECT_EQ(test.GetRed(), 50);
  frame({});
  for(int n = 0; n < 3; n++) frame({40, 8});
  EXPECT_EQ(test.GetRed(), 80);
  for(int n = 0; n < 3; n++) frame({40, 8});
  EXPECT_EQ(test.GetRed(), 100);
  // Alt wins over Shift.
  frame({});
  frame({71, 8, 12});
  EXPECT_EQ(test.GetGreen(), 50);
  frame({});
  frame({41});
  EXPECT_EQ(test.GetGreen(), 51);
  for(int n = 0; n < 3; n++) frame({53, 12});
  EXPECT_EQ(test.GetBlue(), 0) << "never below 0";
  frame({});
  frame({42});
  EXPECT_EQ(test.GetBlue(), 1);
  frame({});
  frame({66, 12});
  frame({});
  frame({43});
  EXPECT_EQ(test.GetAlpha(), 51);

  struct PRESET
  {
    int key;
    double r, g, b;
  };
  for(const PRESET& p : {PRESET{52, 0, 0, 100}, PRESET{67, 0, 100, 0}, PRESET{49, 100, 0, 0}})
  {
    frame({});
    frame({p.key});
    EXPECT_EQ(test.GetRed(), p.r);
    EXPECT_EQ(test.GetGreen(), p.g);
    EXPECT_EQ(test.GetBlue(), p.b);
    EXPECT_EQ(test.GetAlpha(), 100);
  }
  // Red 100 at alpha 100: "Result" in pure red.
  lines = Lines();
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0].text, "Red 100 ");
  EXPECT_EQ(lines[1].text, "Green 0 ");
  EXPECT_TRUE(lines[5].colour == GRPCOLOR(1.0f, 0.0f, 0.0f, 1.0f));
  // At alpha 50 the result colour is halved, alpha included.
  frame({});
  frame({66, 12});
  lines = Lines();
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[3].text, "Alpha 50 ");
  EXPECT_TRUE(lines[5].colour == GRPCOLOR(0.5f, 0.0f, 0.0f, 0.5f));
  frame({});
  frame({43, 12});

  // Blink rate: T up, 5 down, never below 1.
  frame({});
  frame({68});
  EXPECT_EQ(test.GetBlinkRate(), 11);
  for(int n = 0; n < 15; n++) frame({44});
  EXPECT_EQ(test.GetBlinkRate(), 1);
  for(int n = 0; n < 9; n++) frame({68});
  EXPECT_EQ(test.GetBlinkRate(), 10);
  frame({50});
  frame({});
  EXPECT_TRUE(test.IsBlinking());
  lines = Lines();
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[4].text, "Blinking On rate 10");
  // Switched off above the rate, the counter stays there.
  frame({50});
  TESTCALIBRATION::SetBlinkCounter(15);
  frame({});
  EXPECT_FALSE(test.IsBlinking());
  frame({});
  EXPECT_EQ(TESTCALIBRATION::GetBlinkCounter(), 15);
  lines = Lines();
  EXPECT_EQ(lines.size(), 5u) << "no result line while dark";
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[4].text, "Blinking Off rate 10");
  TESTCALIBRATION::SetBlinkCounter(0);
}

TEST_F(LEDTests, CalibrationDrivesTheChannelsOnAFakeBus)
{
  using namespace std;
  FAKEI2CBUS bus;
  auto* keys = new FAKEKEYBOARD({12, 49, 50, 66, 44});
  ASSERT_TRUE(INPMANAGER::GetInstance()->AddDevice(keys));
  TESTCALIBRATION::SetBlinkCounter(0);
  TESTCALIBRATION test(nullptr);
  ASSERT_TRUE(test.IniController(u"/dev/i2c-1"));
  ASSERT_TRUE(test.GetController()->IsInitialized());
  EXPECT_EQ(bus.factory.lastaddress, 64);
  for(int channel = 0; channel < 3; channel++) EXPECT_EQ(bus.chip.OffCount(channel), 4) << "barely lit";

  auto frame = [&](std::initializer_list<int> down) {
    keys->Poll(down);
    EXPECT_TRUE(test.Update());
  };
  frame({});
  EXPECT_EQ(bus.chip.OffCount(1), 4095);
  // Red, then alpha 50: red 100 % x 50 % gives 2047 on channel 0.
  frame({49});
  frame({66, 12});
  EXPECT_EQ(test.GetAlpha(), 50);
  EXPECT_EQ(bus.chip.OffCount(0), 2047);
  EXPECT_EQ(bus.chip.OffCount(1), 0);
  EXPECT_EQ(bus.chip.OffCount(2), 0);

  // Blink rate 4 (from 10, six presses of 5): lit while the counter runs
  // 1 to 4, dark from 5 to 7, dark at 8 and back to 0, lit again at 1.
  for(int n = 0; n < 6; n++) frame({44});
  ASSERT_EQ(test.GetBlinkRate(), 4);
  frame({50});
  frame({});
  ASSERT_TRUE(test.IsBlinking());
  EXPECT_EQ(TESTCALIBRATION::GetBlinkCounter(), 1);
  vector<int> lit;
  for(int n = 2; n <= 9; n++)
  {
    frame({});
    lit.push_back(bus.chip.OffCount(0) > 0 ? 1 : 0);
  }
  EXPECT_EQ(lit, (vector<int>{1, 1, 1, 0, 0, 0, 0, 1}));
  EXPECT_EQ(TESTCALIBRATION::GetBlinkCounter(), 1);
  TESTCALIBRATION::SetBlinkCounter(0);
}
