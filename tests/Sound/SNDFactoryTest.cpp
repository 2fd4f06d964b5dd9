// The sound factory base: the per-frame step, its ended instances and its
// warning, the sample-format codes, and the platform factory before and
// after activation.

#include "Platforms/PlatformFactory.h"
#include "Platforms/Windows/SNDWindowsFactory.h"
#include "Sound/SNDInstance.h"
#include "Sound/SNDOpenAL.h"
#include "TraceRecorder.h"
#include "base/XPublisher.h"
#include "SoundRecordingFactory.h"

namespace
{
// Raised by each COUNTEDINSTANCE destructor. It is shared by all tests in this file, so a test
// resets it before counting.
int deletedinstances = 0;

// An instance with no element and no source, so the factory can delete it without touching a sound
// system; its destructor records each deletion.
class COUNTEDINSTANCE : public SNDINSTANCE
{
 public:
  explicit COUNTEDINSTANCE(SNDFACTORY* factory) : SNDINSTANCE(factory, nullptr, nullptr) {}
  ~COUNTEDINSTANCE() override { deletedinstances++; }
};

// Counts the calls of Update.
class UPDATECOUNTINGFACTORY : public RECORDINGSOUNDFACTORY
{
 public:
  void Update() override { updates++; }
  int updates = 0;
};
}  // namespace

TEST(SNDFactoryTest, EndedInstancesAreDeletedOnceByTheNextFrame)
{
  // Constructing the factory makes it the singleton that the instances report to; the assertion
  // confirms this before any instance is made.
  UPDATECOUNTINGFACTORY factory;
  EXPECT_EQ(SNDFACTORY::GetInstance(), &factory);
  deletedinstances = 0;
  COUNTEDINSTANCE* first = new COUNTEDINSTANCE(&factory);
  COUNTEDINSTANCE* second = new COUNTEDINSTANCE(&factory);

  // A started event leaves the instance alone; any other sound event ends it.
  SNDEVENT started(nullptr);
  // Only the kind of the event decides: a started event leaves the instance playing and keeps it
  // off the ended list.
  started.SetKind(SNDEVENT_KIND_STARTED);
  first->HandleEvent(&started);
  EXPECT_TRUE(first->IsPlaying());
  EXPECT_EQ(factory.GetEndedInstances()->GetSize(), 0u);
  // A plain XEVENT, not a sound event, is ignored and does not end the instance.
  XEVENT other(nullptr, 0x1000, 0x1000);
  first->HandleEvent(&other);
  EXPECT_TRUE(first->IsPlaying());

  SNDEVENT stopped(nullptr);
  stopped.SetKind(SNDEVENT_KIND_STOPPED);
  // The second stopped event does not list the instance twice, and the default-kind event ends the
  // second instance. That gives exactly 2 ended instances.
  first->HandleEvent(&stopped);
  first->HandleEvent(&stopped);
  SNDEVENT unknown(nullptr);
  second->HandleEvent(&unknown);
  EXPECT_FALSE(first->IsPlaying());
  EXPECT_EQ(factory.GetEndedInstances()->GetSize(), 2u);

  // One frame calls Update once, then deletes each ended instance and empties the list. The next
  // frame therefore deletes nothing, and the count stays at 2.
  factory.UpdateFrame();
  EXPECT_EQ(factory.updates, 1);
  EXPECT_EQ(deletedinstances, 2);
  EXPECT_EQ(factory.GetEndedInstances()->GetSize(), 0u);
  factory.UpdateFrame();
  EXPECT_EQ(factory.updates, 2);
  EXPECT_EQ(deletedinstances, 2);
}

TEST(SNDFactoryTest, WarnsAboveOneHundredInstances)
{
  TRACERECORDER trace;
  RECORDINGSOUNDFACTORY factory;
  // With 100 instances the frame stays quiet; the warning starts only at 101. The null entries are
  // never dereferenced by UpdateFrame.
  for (int c = 0; c < 100; c++) factory.GetInstances()->Add(nullptr);
  factory.UpdateFrame();
  EXPECT_FALSE(trace.Has(u"WARNING: too many SNDINSTANCES"));
  factory.GetInstances()->Add(nullptr);
  factory.UpdateFrame();
  ASSERT_TRUE(trace.Has(u"WARNING: too many SNDINSTANCES"));
  EXPECT_EQ(trace.levels.back(), 0x84);
}

TEST(SNDFactoryTest, SampleFormatCodes)
{
  SNDWINDOWSRESAMPLER resampler;
  // In this table, input values 0 to 9 map to one more than themselves, and -1, 10 and 100 map to
  // 0. The reverse table maps codes 1 to 10 to one less, and 0, 11 and -3 map to 0.
  const std::pair<int, int> table[] = {{-1, 0}, {0, 1}, {1, 2}, {3, 4}, {8, 9}, {9, 10}, {10, 0}, {100, 0}};
  for (auto [ffmpeg, code] : table) EXPECT_EQ(resampler.GetFormat(ffmpeg), code) << ffmpeg;
  const std::pair<int, int> back[] = {{0, 0}, {1, 0}, {2, 1}, {10, 9}, {11, 0}, {-3, 0}};
  for (auto [code, ffmpeg] : back) EXPECT_EQ(SNDRESAMPLER::FormatToFFmpeg(code), ffmpeg) << code;
  // A null free is accepted, and a conversion with no input or output reports failure with a
  // negative result.
  resampler.FreeSamples(nullptr);
  uint8_t* out[1] = {nullptr};
  EXPECT_LT(resampler.Convert(out, 0, nullptr, 0), 0);
}

TEST(SNDFactoryTest, PlatformFactoryActivation)
{
  PlatformFactory platform;
  SNDWINDOWSFACTORY factory;
  // Before Ini the factory is inactive, yet its back end already exists and owns a thread.
  // GetSoundSystem returns that back end even while the factory is inactive.
  SNDFACTORY::SetInstance(&factory);
  EXPECT_FALSE(factory.IsActive());
  EXPECT_EQ(factory.GetSoundSystem(), factory.GetBackEnd());
  EXPECT_FLOAT_EQ(factory.GetMasterVolume(), 1.0f);
  EXPECT_NE(factory.GetBackEnd()->GetThread(), nullptr);
  factory.Update();

  factory.Ini();
  EXPECT_TRUE(factory.IsActive());
  EXPECT_EQ(factory.GetSoundSystem(), factory.GetBackEnd());
  // End drops the sound system to null and clears active. The second Ini and End pair shows the
  // cycle can run again.
  factory.End();
  EXPECT_FALSE(factory.IsActive());
  EXPECT_EQ(factory.GetSoundSystem(), nullptr);
  EXPECT_FALSE(factory.IsAnyPlaying());
  factory.Ini();
  factory.End();
  // Null files, null plays and null stops are all accepted on the ended factory.
  factory.DeleteFile(nullptr);
  SNDFILE* file = factory.CreateFile();
  ASSERT_NE(file, nullptr);
  factory.DeleteFile(file);
  delete factory.CreateResampler();
  EXPECT_EQ(factory.PlaySound(nullptr), nullptr);
  factory.StopSound(nullptr);
  // Clears both singletons so later tests neither reach this stack object nor a leftover
  // publisher.
  SNDFACTORY::SetInstance(nullptr);
  XPUBLISHER::DelInstance();
}
