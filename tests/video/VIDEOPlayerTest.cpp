// The video player over a real renderer under Xvfb: the clips it refuses,
// a solid-colour clip drawn into the second scene in the colour ffmpeg
// decodes (converted as the video program converts), the worker thread
// decoding while the main thread uploads, the end of a clip, and a second
// start that replaces a playing codec.
#include <chrono>
#include <cstdlib>
#include <thread>

#include "Platforms/TempFolder.h"
#include "Platforms/Windows/VIDEOWindowsFactory.h"
#include "Platforms/Windows/XWindowsFactory.h"
#include "TraceRecorder.h"
#include "VideoPlayerFixture.h"
#include "VideoTestTools.h"
#include "base/XTimer.h"
#include "base/XThread.h"
#include "graphic/images/GRPFactory.h"
#include "graphic/render/GRPContext.h"
#include "graphic/render/GRPRenderer.h"
#include "graphic/render/GRPScene.h"
#include "graphic/render/GRPViewport.h"
#include "graphic/render/RenderTestTools.h"
#include "graphic/scene/GRPMaterialLibrary.h"
#include "video/VIDEOCodec.h"
#include "video/VIDEOPlayer.h"

namespace
{
class VIDEOPLAYERTEST : public VIDEORENDERFIXTURE
{
 protected:
  std::string Clip(const std::string& name, const std::string& source, double seconds, int channels)
  {
    return MakeClip(folder / name, source, seconds, channels);
  }

  // Frames until the player stops playing (or the time runs out).
  bool PlayToEnd(VIDEOPLAYER& player, int seconds)
  {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (player.IsPlaying() && std::chrono::steady_clock::now() < deadline)
    {
      player.Update();
      BindFixtureFramebuffer();
      renderer->Render();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return !player.IsPlaying();
  }
};
}  // namespace

TEST_F(VIDEOPLAYERTEST, RefusedPathsAndSecondIni)
{
  TRACERECORDER trace;
  const std::string clip = Clip("clip.mp4", "testsrc=size=64x48:rate=25", 0.3, 2);
  for (const char* copy : {"upper.MP4", "clip.avi"})
    ASSERT_EQ(std::system(("cp '" + clip + "' '" + (folder / copy) + "'").c_str()), 0);
  VIDEOPLAYER player;
  EXPECT_FALSE(player.Play(U16(clip).c_str()));  // not initialised: no factory
  ASSERT_TRUE(player.Ini(&screen, renderer.get(), nullptr));
  ASSERT_NE(player.GetThread(), nullptr);
  // A second Ini changes nothing.
  XTHREAD* thread = player.GetThread();
  EXPECT_TRUE(player.Ini(nullptr, nullptr, nullptr));
  EXPECT_EQ(player.GetThread(), thread);

  for (const std::string& refused : {folder / "upper.MP4", folder / "missing.mp4", folder / "clip.avi"})
  {
    SCOPED_TRACE(refused);
    EXPECT_FALSE(player.Play(U16(refused).c_str()));
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(player.GetCodec(), nullptr);
  }
  EXPECT_FALSE(trace.Has(u"VideoPlayer True"));
  EXPECT_TRUE(player.End());
}

TEST_F(VIDEOPLAYERTEST, SolidClipIsDrawnDecodedOnTheWorkerAndEnds)
{
  TRACERECORDER trace;
  const std::string clip = Clip("solid.mp4", "color=c=0x3080C0:size=64x48:rate=25", 0.6, 2);
  // The colour ffmpeg decodes at the centre, as the video program turns it
  // into RGB.
  const std::string raw =
      Shell("ffmpeg -hide_banner -nostdin -loglevel error -i '" + clip + "' -frames:v 1 -f rawvideo -pix_fmt yuv420p -");
  ASSERT_EQ(raw.size(), 64u * 48u * 3u / 2u);
  const float y = (uint8_t)raw[24 * 64 + 32] / 255.0f;
  const float u = (uint8_t)raw[64 * 48 + 12 * 32 + 16] / 255.0f - 0.5f;
  const float v = (uint8_t)raw[64 * 48 + 32 * 24 + 12 * 32 + 16] / 255.0f - 0.5f;
  auto clamp = [](float c) { return c < 0.0f ? 0.0f : (c > 1.0f ? 1.0f : c); };
  const GLPIXEL want =
      Rgb(clamp(y + 1.402f * v), clamp(y - 0.344136f * u - 0.714136f * v), clamp(y + 1.773f * u));

  VIDEOPLAYER player;
  ASSERT_TRUE(player.Ini(&screen, renderer.get(), nullptr));
  player.SetScaleMode(2);
  ASSERT_TRUE(player.Play(U16(clip).c_str()));
  EXPECT_TRUE(trace.Has(u"VideoPlayer True"));
  ASSERT_NE(player.GetCodec(), nullptr);
  // The plane is an object of the second scene with the "VideoRender"
  // material in the library while the codec lives.
  GRPSCENE* second = renderer->GetScene(1);
  EXPECT_EQ(second->GetObjects()->GetSize(), 1u);
  EXPECT_NE(GRPMATERIALLIBRARY::GetInstance()->FindMaterial(u"VideoRender"), nullptr);
  renderer->Update();

  // The worker decodes; the main thread uploads and draws.
  bool shown = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!shown && player.IsPlaying() && std::chrono::steady_clock::now() < deadline)
  {
    player.Update();
    BindFixtureFramebuffer();
    renderer->Render();
    shown = Near(Centre(), want, 6);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(shown) << "centre " << (int)Centre()[0] << "," << (int)Centre()[1] << "," << (int)Centre()[2];
  // A 4:3 picture in a square viewport: black bands above and below.
  if (shown)
  {
    EXPECT_TRUE(Near(Pixel(kWidth / 2, 1), Rgb(0, 0, 0), 2));
    EXPECT_TRUE(Near(Pixel(1, kHeight / 2), want, 6));
  }

  // A second start replaces the playing codec (the leak checker sees the
  // first one go).
  ASSERT_TRUE(player.Play(U16(clip).c_str()));
  EXPECT_NE(player.GetCodec(), nullptr);
  EXPECT_EQ(second->GetObjects()->GetSize(), 1u);

  // Stopped while the worker decodes: the codec goes at once, the worker
  // stays out of it, and a new start clears the stop.
  for (int frame = 0; frame < 5; frame++)
  {
    player.Update();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  player.Stop();
  EXPECT_TRUE(player.IsStopped());
  EXPECT_FALSE(player.IsPlaying());
  EXPECT_EQ(player.GetCodec(), nullptr);
  EXPECT_EQ(second->GetObjects()->GetSize(), 0u);
  ASSERT_TRUE(player.Play(U16(clip).c_str()));
  EXPECT_FALSE(player.IsStopped());
  EXPECT_EQ(second->GetObjects()->GetSize(), 1u);

  ASSERT_TRUE(PlayToEnd(player, 30));
  EXPECT_EQ(player.GetCodec(), nullptr);
  // The ended codec took its plane and material with it.
  EXPECT_EQ(second->GetObjects()->GetSize(), 0u);
  EXPECT_EQ(GRPMATERIALLIBRARY::GetInstance()->FindMaterial(u"VideoRender"), nullptr);
  EXPECT_TRUE(trace.Has(u"Playing False"));
  EXPECT_TRUE(trace.Has(u"VideoPlayer False"));
  EXPECT_TRUE(player.End());
  EXPECT_EQ(player.GetThread(), nullptr);
}
