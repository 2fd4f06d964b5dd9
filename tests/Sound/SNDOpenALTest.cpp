// The OpenAL sound system: the pool of 32 sources, loading once, volumes,
// the end of a sound and its event, pause, and streams.

#include <AL/al.h>

#include "base/XEvent.h"
#include "base/XObserver.h"
#include "base/XPublisher.h"
#include "Sound/SNDElement.h"
#include "Sound/SNDInstance.h"
#include "Sound/SNDSource.h"
#include "TraceRecorder.h"
#include "SoundFixture.h"

namespace
{
// Records the kinds of the sound events it receives.
class SOUNDEVENTS : public XOBSERVER
{
 public:
  // Casts every event to SNDEVENT, so it must only be subscribed to SNDEVENT_TYPE, as each test
  // here does.
  void HandleEvent(XEVENT* event) override { kinds.push_back(static_cast<SNDEVENT*>(event)->GetKind()); }
  std::vector<int> kinds;
};
}  // namespace

class SNDOpenALTest : public SoundFixture
{
 protected:
  // Assumes the fixture's OpenAL system, whose sources are SNDOPENALSOURCE.
  SNDOPENALSOURCE* SourceOf(SNDINSTANCE* instance) { return static_cast<SNDOPENALSOURCE*>(instance->GetSource()); }
  // A stopped source keeps its element until the next UpdateFrame, so this count includes sources
  // stopped but not yet freed.
  int BoundSources()
  {
    int count = 0;
    for (uint32_t c = 0; c < System()->GetNSources(); c++)
      if (System()->GetSource(c)->GetElement()) count++;
    return count;
  }
};

TEST_F(SNDOpenALTest, ThirtyTwoSourcesThenNoMore)
{
  ASSERT_TRUE(MakeSound("beep.wav", "sine=frequency=500:duration=0.2", "-ac 1 -c:a pcm_s16le"));
  SNDELEMENT* element = factory->AddFile(u"beep.wav", false);
  ASSERT_NE(element, nullptr);
  // Looping keeps every instance playing, so no source frees itself while the 32 are taken.
  element->SetLoop(true);
  ASSERT_EQ(System()->GetNSources(), 32u);

  TRACERECORDER trace;
  std::vector<SNDOPENALSOURCE*> used;
  // Free sources are taken in index order, 0 first and 31 last. The 33rd play finds none and
  // traces the element's name.
  for (int c = 0; c < 32; c++)
  {
    SNDINSTANCE* instance = factory->PlaySound(element);
    ASSERT_NE(instance, nullptr) << c;
    used.push_back(SourceOf(instance));
  }
  EXPECT_EQ(used.front(), System()->GetSource(0));
  EXPECT_EQ(used.back(), System()->GetSource(31));
  EXPECT_EQ(factory->PlaySound(element), nullptr);
  EXPECT_TRUE(trace.Has(u"No available Source : beep.wav"));

  // Stop reaches the first source still bound to the element and frees it
  // at the next update.
  factory->StopSound(element);
  // All 32 stay bound until the frame. Then only source 0 is freed, and the next play takes it
  // again as the first free index.
  EXPECT_EQ(BoundSources(), 32);
  factory->UpdateFrame();
  EXPECT_EQ(BoundSources(), 31);
  EXPECT_EQ(System()->GetSource(0)->GetElement(), nullptr);
  SNDINSTANCE* again = factory->PlaySound(element);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(SourceOf(again), System()->GetSource(0));

  // StopAll marks every source, and one frame releases them all.
  factory->StopAll();
  factory->UpdateFrame();
  EXPECT_EQ(BoundSources(), 0);
  EXPECT_FALSE(factory->IsAnyPlaying());
}

TEST_F(SNDOpenALTest, AFileIsLoadedOnce)
{
  ASSERT_TRUE(MakeSound("once.ogg", "sine=frequency=500:duration=0.3", "-ac 2 -c:a libvorbis"));
  TRACERECORDER trace;
  SNDELEMENT* plain = factory->AddFile(u"once.ogg", false);
  ASSERT_NE(plain, nullptr);
  EXPECT_TRUE(trace.Has(u"File once.ogg Loaded"));
  // A second add of the same name returns the loaded element and traces that it was already
  // loaded. The name match is case-sensitive.
  EXPECT_EQ(factory->AddFile(u"once.ogg", false), plain);
  EXPECT_TRUE(trace.Has(u"File already Loaded:  once.ogg"));
  EXPECT_EQ(factory->GetFile(u"once.ogg", false), plain);
  EXPECT_EQ(factory->GetFile(u"ONCE.ogg", false), nullptr);
  // Samples are counted at 44100 per second, rounded. A duration of 0.3 s would give 13230.
  EXPECT_EQ(plain->GetSamples(), (int)(plain->GetDuration() * 44100 + 0.5f));
  EXPECT_FALSE(plain->IsStream());

  // The same name as a stream is a separate element kept in the stream list. Adding it again
  // returns it without loading or tracing anything.
  SNDELEMENT* stream = factory->AddFile(u"once.ogg", true);
  ASSERT_NE(stream, nullptr);
  EXPECT_NE(stream, plain);
  EXPECT_TRUE(stream->IsStream());
  const size_t lines = trace.lines.size();
  EXPECT_EQ(factory->AddFile(u"once.ogg", true), stream);
  EXPECT_EQ(trace.lines.size(), lines);
  EXPECT_EQ(System()->GetElements()->GetSize(), 1u);
  EXPECT_EQ(System()->GetStreams()->GetSize(), 1u);
}

TEST_F(SNDOpenALTest, GainIsMasterTimesElementVolume)
{
  ASSERT_TRUE(MakeSound("level.wav", "sine=frequency=500:duration=0.3", "-ac 1 -c:a pcm_s16le"));
  SNDELEMENT* element = factory->AddFile(u"level.wav", false);
  ASSERT_NE(element, nullptr);
  element->SetLoop(true);
  // The source gain is master volume times element volume. With master 0.5 and element volume 1,
  // the gain is 0.5.
  factory->SetMasterVolume(0.5f);
  SNDINSTANCE* instance = factory->PlaySound(element);
  ASSERT_NE(instance, nullptr);
  SNDOPENALSOURCE* source = SourceOf(instance);
  EXPECT_FLOAT_EQ(source->GetGain(), 0.5f);

  // A change of a playing element reaches its source.
  element->SetVolume(0.8f);
  // 0.5 × 0.8 = 0.4. The source keeps the element volume 0.8 apart from the gain.
  EXPECT_FLOAT_EQ(source->GetGain(), 0.4f);
  EXPECT_FLOAT_EQ(source->GetVolume(), 0.8f);
  element->SetPitch(1.5f);
  EXPECT_FLOAT_EQ(source->GetPitch(), 1.5f);

  // Through a master volume of 0 and back.
  factory->SetMasterVolume(0.0f);
  // A master volume of 0 mutes the gain but leaves the stored volume. Going back to master 1
  // therefore restores a gain of 0.8.
  EXPECT_FLOAT_EQ(source->GetGain(), 0.0f);
  factory->SetMasterVolume(1.0f);
  EXPECT_FLOAT_EQ(source->GetGain(), 0.8f);
  EXPECT_FLOAT_EQ(source->GetVolume(), 0.8f);
}

TEST_F(SNDOpenALTest, AnEndedSoundIsReportedOnceAndItsInstanceDeleted)
{
  ASSERT_TRUE(MakeSound("blip.wav", "sine=frequency=500:duration=0.1", "-ac 1 -c:a pcm_s16le"));
  SNDELEMENT* element = factory->AddFile(u"blip.wav", false);
  ASSERT_NE(element, nullptr);
  SOUNDEVENTS events;
  // Hears the sound events that the system posts, such as the stop of a sound that ends by itself.
  events.SubscribeEvent(SNDEVENT_TYPE, System());

  SNDINSTANCE* instance = factory->PlaySound(element);
  ASSERT_NE(instance, nullptr);
  EXPECT_TRUE(instance->IsPlaying());
  // The 0.1 s sound ends by itself and frees its source. The extra 50 frames show that the stopped
  // event is posted only once.
  ASSERT_TRUE(RunFramesUntil(2000, [&] { return BoundSources() == 0; }));
  RunFrames(50);
  EXPECT_EQ(events.kinds, std::vector<int>({SNDEVENT_KIND_STOPPED}));

  // Stopped by the caller: the instance is told at once, nothing is posted.
  element->SetLoop(true);
  // Looping keeps this play from ending by itself before StopSound.
  instance = factory->PlaySound(element);
  ASSERT_NE(instance, nullptr);
  factory->StopSound(element);
  // StopSound ends the instance at once and puts it on the ended list. Its source stays bound
  // until the next frame, and no further event is posted.
  EXPECT_FALSE(instance->IsPlaying());
  EXPECT_TRUE(factory->IsEndedInstance(instance));
  EXPECT_EQ(BoundSources(), 1);
  factory->UpdateFrame();
  EXPECT_EQ(BoundSources(), 0);
  EXPECT_EQ(events.kinds.size(), 1u);
  events.UnSubscribeEvent(SNDEVENT_TYPE, System());
}

TEST_F(SNDOpenALTest, APausedSourceStaysBound)
{
  ASSERT_TRUE(MakeSound("pause.wav", "sine=frequency=500:duration=0.3", "-ac 1 -c:a pcm_s16le"));
  SNDELEMENT* element = factory->AddFile(u"pause.wav", false);
  ASSERT_NE(element, nullptr);
  SNDINSTANCE* instance = factory->PlaySound(element);
  ASSERT_NE(instance, nullptr);
  // PauseSound returns the paused instance. The paused source still counts as playing, not
  // stopped.
  EXPECT_EQ(factory->PauseSound(element), instance);
  SNDOPENALSOURCE* source = SourceOf(instance);
  EXPECT_TRUE(source->IsPaused());
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_FALSE(source->IsStopped());
  RunFrames(500);
  // After 500 frames, longer than the 0.3 s sound, the paused source still holds its element and
  // the factory still reports playing.
  EXPECT_EQ(source->GetElement(), element);
  EXPECT_TRUE(factory->IsAnyPlaying());
  EXPECT_EQ(factory->PauseSound(nullptr), nullptr);
}

TEST_F(SNDOpenALTest, SourceOffsetsStayWithinTheElement)
{
  ASSERT_TRUE(MakeSound("offset.wav", "sine=frequency=500:duration=0.5", "-ac 1 -ar 8000 -c:a pcm_s16le"));
  SNDELEMENT* element = factory->AddFile(u"offset.wav", false);
  ASSERT_NE(element, nullptr);
  // 0.5 s at 8000 Hz gives 4000 samples.
  EXPECT_EQ(element->GetSamples(), 4000);
  SNDINSTANCE* instance = factory->PlaySound(element);
  ASSERT_NE(instance, nullptr);
  factory->PauseSound(element);
  SNDOPENALSOURCE* source = SourceOf(instance);
  // An offset past the end is held within the element's 4000 samples.
  source->SetSamplesOffset(100000);
  ALint offset = -1;
  alGetSourcei(source->GetName(), AL_SAMPLE_OFFSET, &offset);
  EXPECT_LE(offset, 4000);
  source->SetSamplesOffset(1000);
  alGetSourcei(source->GetName(), AL_SAMPLE_OFFSET, &offset);
  EXPECT_EQ(offset, 1000);
  // 9 s lies beyond the 0.5 s sound, so the offset set before, 1000, stays.
  source->SetSecondsOffset(9.0f);
  alGetSourcei(source->GetName(), AL_SAMPLE_OFFSET, &offset);
  EXPECT_EQ(offset, 1000);
}

TEST_F(SNDOpenALTest, AStreamKeepsTwoSecondsQueuedAndEndsByItself)
{
  ASSERT_TRUE(MakeSound("long.ogg", "sine=frequency=500:duration=2.6", "-ac 2 -c:a libvorbis"));
  SNDELEMENT* element = factory->AddFile(u"long.ogg", true);
  ASSERT_NE(element, nullptr);
  SNDOPENALSTREAMELEMENT* stream = static_cast<SNDOPENALSTREAMELEMENT*>(element);
  SOUNDEVENTS events;
  events.SubscribeEvent(SNDEVENT_TYPE, System());

  for (int play = 0; play < 2; play++)
  {
    SCOPED_TRACE(play);
    SNDINSTANCE* instance = factory->PlaySound(element);
    ASSERT_NE(instance, nullptr);
    SNDSTREAMINSTANCE* streaming = static_cast<SNDSTREAMINSTANCE*>(instance);
    SNDOPENALSOURCE* source = SourceOf(instance);
    // A stream instance starts only once the sound thread has queued decoded data, which can take
    // many frames.
    ASSERT_TRUE(RunFramesUntil(4000, [&] { return streaming->IsStarted(); }));
    EXPECT_TRUE(source->IsPlaying());
    // Never much more than the refill mark is held.
    float most = 0;
    // The peak of queued seconds is sampled each frame; the predicate returns false so all frames
    // run. The second play is watched for fewer frames because it is stopped early.
    RunFramesUntil(play ? 300 : 1500, [&] {
      most = std::max(most, streaming->GetQueuedSeconds());
      return false;
    });
    EXPECT_LT(most, 2.3f);
    // The second play is stopped from outside.
    if (play == 1) factory->StopAll();
    // Whether the stream ended by itself or was stopped, it releases its source, stops streaming
    // and empties its queue.
    ASSERT_TRUE(RunFramesUntil(5000, [&] { return stream->GetSource() == nullptr; }));
    EXPECT_EQ(source->GetElement(), nullptr);
    EXPECT_FALSE(source->IsStreaming());
    EXPECT_EQ(stream->GetQueuedCount(), 0u);
  }
  // Exactly one stopped event per playing, for the natural end and for the stop alike.
  EXPECT_EQ(events.kinds, std::vector<int>({SNDEVENT_KIND_STOPPED, SNDEVENT_KIND_STOPPED}));
  events.UnSubscribeEvent(SNDEVENT_TYPE, System());
}

TEST_F(SNDOpenALTest, ASecondPlayOfAStreamStartsItAgainOnAnotherSource)
{
  ASSERT_TRUE(MakeSound("again.ogg", "sine=frequency=500:duration=2.6", "-ac 1 -c:a libvorbis"));
  SNDELEMENT* element = factory->AddFile(u"again.ogg", true);
  ASSERT_NE(element, nullptr);
  SNDOPENALSTREAMELEMENT* stream = static_cast<SNDOPENALSTREAMELEMENT*>(element);
  SOUNDEVENTS events;
  events.SubscribeEvent(SNDEVENT_TYPE, System());

  SNDSTREAMINSTANCE* first = static_cast<SNDSTREAMINSTANCE*>(factory->PlaySound(element));
  ASSERT_NE(first, nullptr);
  SNDOPENALSOURCE* firstsource = SourceOf(first);
  ASSERT_TRUE(RunFramesUntil(4000, [&] { return first->IsStarted(); }));
  // GetDuration grows with what has been decoded. After the start, at least 2 s is already in.
  const float before = stream->GetDuration();
  EXPECT_GE(before, 2.0f);

  // The playing under way ends (its instance goes with it) and the stream
  // moves to the next free source.
  SNDINSTANCE* second = factory->PlaySound(element);
  // The second play ends the first at once: its source loses the element and stops streaming, one
  // stopped event is posted, and the stream binds a different free source.
  ASSERT_NE(second, nullptr);
  EXPECT_NE(SourceOf(second), firstsource);
  EXPECT_EQ(stream->GetSource(), SourceOf(second));
  EXPECT_EQ(firstsource->GetElement(), nullptr);
  EXPECT_FALSE(firstsource->IsStreaming());
  EXPECT_EQ(events.kinds, std::vector<int>({SNDEVENT_KIND_STOPPED}));
  EXPECT_EQ(BoundSources(), 1);

  // The second playing decodes the whole file again and ends by itself.
  ASSERT_TRUE(RunFramesUntil(8000, [&] { return stream->GetSource() == nullptr; }));
  // The duration grows by the whole 2.6 s file again, showing the second playing decoded from the
  // start.
  EXPECT_NEAR(stream->GetDuration() - before, 2.6f, 0.1f);
  EXPECT_EQ(events.kinds, std::vector<int>({SNDEVENT_KIND_STOPPED, SNDEVENT_KIND_STOPPED}));
  EXPECT_EQ(BoundSources(), 0);
  events.UnSubscribeEvent(SNDEVENT_TYPE, System());
}

TEST_F(SNDOpenALTest, ALoopingStreamStartsItsFileAgainUntilStopped)
{
  ASSERT_TRUE(MakeSound("round.ogg", "sine=frequency=440:duration=0.6", "-ac 1 -c:a libvorbis"));
  SNDELEMENT* element = factory->AddFile(u"round.ogg", true);
  ASSERT_NE(element, nullptr);
  SNDOPENALSTREAMELEMENT* stream = static_cast<SNDOPENALSTREAMELEMENT*>(element);
  element->SetLoop(true);
  SNDSTREAMINSTANCE* instance = static_cast<SNDSTREAMINSTANCE*>(factory->PlaySound(element));
  ASSERT_NE(instance, nullptr);
  // Also stops waiting if the stream loses its source early, so the check after the wait fails
  // instead of timing out.
  ASSERT_TRUE(RunFramesUntil(4000, [&] { return stream->GetSource() == nullptr || instance->IsStarted(); }));
  RunFrames(3000);
  // Several rounds of the file later, it still plays and holds no more than
  // the refill mark ahead.
  ASSERT_NE(stream->GetSource(), nullptr);
  // More than four rounds of the 0.6 s file have been decoded, yet the queue stays under the
  // refill mark.
  EXPECT_TRUE(instance->IsPlaying());
  EXPECT_GT(stream->GetDuration(), 4 * 0.6f);
  EXPECT_LT(instance->GetQueuedSeconds(), 2.3f);

  factory->StopAll();
  ASSERT_TRUE(RunFramesUntil(3000, [&] { return stream->GetSource() == nullptr; }));
  // Loud frames beyond 1.5 s show that the file was heard repeatedly, not just once.
  WAVECAPTURE wave = Capture();
  // Well beyond the one round a playing of the file gives.
  EXPECT_GT(LoudFrames(wave), (size_t)(1.5 * wave.rate));
}

TEST_F(SNDOpenALTest, AStreamShorterThanTheRefillMarkIsHeard)
{
  // At 0.5 s, the file is shorter than the refill mark, yet it must still be queued, played and
  // heard for more than 0.2 s.
  ASSERT_TRUE(MakeSound("brief.ogg", "sine=frequency=440:duration=0.5", "-ac 1 -c:a libvorbis"));
  SNDELEMENT* element = factory->AddFile(u"brief.ogg", true);
  ASSERT_NE(element, nullptr);
  ASSERT_NE(factory->PlaySound(element), nullptr);
  SNDOPENALSTREAMELEMENT* stream = static_cast<SNDOPENALSTREAMELEMENT*>(element);
  ASSERT_TRUE(RunFramesUntil(4000, [&] { return stream->GetSource() == nullptr; }));

  WAVECAPTURE wave = Capture();
  EXPECT_GT(LoudFrames(wave), (size_t)(0.2 * wave.rate));
}

TEST_F(SNDOpenALTest, AStreamFedByItsOwnerPlaysWhatItWasGiven)
{
  // A stream element with no file: the caller sets its format and supplies the samples.
  SNDSTREAMELEMENT* stream = factory->CreateStreamElement();
  ASSERT_NE(stream, nullptr);
  SNDOPENALSTREAMELEMENT* openal = static_cast<SNDOPENALSTREAMELEMENT*>(stream);
  stream->SetChannels(1);
  stream->SetSampleRate(8000);
  std::vector<int16_t> samples(2400);
  // 2400 samples at 8000 Hz are 0.3 s of a 400 Hz tone, so two blocks are 0.6 s.
  for (size_t c = 0; c < samples.size(); c++) samples[c] = (int16_t)(8000 * std::sin(2 * M_PI * 400 * c / 8000.0));

  // Nothing is kept before the stream has a source, and an empty block is
  // no block.
  stream->AddData((int)(samples.size() * 2), samples.data());
  stream->AddData(0, samples.data());
  EXPECT_EQ(openal->GetQueuedCount(), 0u);

  SNDINSTANCE* instance = factory->PlaySound(stream);
  ASSERT_NE(instance, nullptr);
  // Sizes are in bytes, two per 16-bit sample. Each call queues one block once the stream has a
  // source.
  stream->AddData((int)(samples.size() * 2), samples.data());
  stream->AddData((int)(samples.size() * 2), samples.data());
  EXPECT_EQ(openal->GetQueuedCount(), 2u);
  // The fed stream starts only on Play. It ends, and releases its source, when the queued blocks
  // have played.
  stream->Play();
  ASSERT_TRUE(RunFramesUntil(3000, [&] { return openal->GetSource() == nullptr; }));
  EXPECT_EQ(openal->GetQueuedCount(), 0u);

  WAVECAPTURE wave = Capture();
  EXPECT_GT(LoudFrames(wave), (size_t)(0.4 * wave.rate));
}
