/*
 * Tests the viewport and the screen that holds viewports: the projection a new viewport starts
 * with, which window sizes are accepted or refused and the change-size event each accepted size
 * posts, the frustum, conversions between window, plane and pixel coordinates, screens passing a
 * size on to their viewports, and the cache in front of glViewport. A projection is checked only
 * by where Project puts known points in clip space. SetWindowSize marks a viewport for update and
 * UpdateProjection rebuilds the matrix and clears the mark, so each check of the matrix follows an
 * UpdateProjection. Only the last fixture needs a GL context.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "GLFixture.h"
#include "TraceRecorder.h"
#include "base/XObserver.h"
#include "base/XPublisher.h"
#include "graphic/render/GRPScreen.h"
#include "graphic/render/GRPViewport.h"

namespace
{

class SIZEOBSERVER : public XOBSERVER
{
 public:
  // The static_cast relies on the one event this observer subscribes to, the change-size event,
  // being a GRPXEVENT.
  void HandleEvent(XEVENT* event) override
  {
    GRPXEVENT* size = static_cast<GRPXEVENT*>(event);
    types.push_back(event->GetEventType());
    widths.push_back(size->GetWidth());
    heights.push_back(size->GetHeight());
  }
  std::vector<unsigned int> types;
  std::vector<int> widths;
  std::vector<int> heights;
};

// Clip-space x, y of a point through a projection.
void Project(GRPMATRIX* matrix, float x, float y, float z, float& cx, float& cy)
{
  // Reads the matrix column-major, with the translation in m[12] to m[14], and divides by w.
  const float* m = matrix->m;
  const float w = m[3] * x + m[7] * y + m[11] * z + m[15];
  cx = (m[0] * x + m[4] * y + m[8] * z + m[12]) / w;
  cy = (m[1] * x + m[5] * y + m[9] * z + m[13]) / w;
}

}  // namespace

TEST(GRPViewportTest, NewViewportIsOrthographicAndWindowSizePostsEvent)
{
  GRPVIEWPORT viewport;
  EXPECT_EQ(1, viewport.GetProjection());
  EXPECT_TRUE(viewport.IsMarkedForUpdate());
  viewport.UpdateProjection();
  EXPECT_FALSE(viewport.IsMarkedForUpdate());

  SIZEOBSERVER observer;
  ASSERT_TRUE(observer.SubscribeEvent(GRPXEVENT_TYPE_VIEWPORT_CHANGESIZE, &viewport));
  // 800 / 600 gives an aspect ratio of 1.3333, marks the viewport again and posts one event.
  viewport.SetWindowSize(800, 600);
  EXPECT_NEAR(1.3333f, viewport.GetAspectRatio(), 1e-4);
  EXPECT_TRUE(viewport.IsMarkedForUpdate());
  ASSERT_EQ(1u, observer.types.size());
  EXPECT_EQ(0x2011u, observer.types[0]);
  EXPECT_EQ(800, observer.widths[0]);
  EXPECT_EQ(600, observer.heights[0]);
  observer.UnSubscribeEvent(GRPXEVENT_TYPE_VIEWPORT_CHANGESIZE, &viewport);

  // x in [-1, 1] and y in [-0.75, 0.75] span clip space.
  viewport.UpdateProjection();
  float cx, cy;
  // With aspect 1.3333, the corner (1, 0.75) lands on clip (1, 1), and its mirror lands on (-1,
  // -1).
  Project(viewport.GetProjectionMatrix(), 1.0f, 0.75f, -1.0f, cx, cy);
  EXPECT_NEAR(1.0f, cx, 1e-5);
  EXPECT_NEAR(1.0f, cy, 1e-5);
  Project(viewport.GetProjectionMatrix(), -1.0f, -0.75f, -1.0f, cx, cy);
  EXPECT_NEAR(-1.0f, cx, 1e-5);
  EXPECT_NEAR(-1.0f, cy, 1e-5);
}

// A window size is a number of pixels: one that is not finite, negative or
// beyond the largest side is refused with a trace; the viewport keeps its
// size and posts nothing.
TEST(GRPViewportTest, WindowSizeRefusesWhatNoWindowCanBe)
{
  TRACERECORDER trace;
  GRPVIEWPORT viewport;
  ASSERT_TRUE(viewport.SetWindowSize(640, 480));
  SIZEOBSERVER observer;
  ASSERT_TRUE(observer.SubscribeEvent(GRPXEVENT_TYPE_VIEWPORT_CHANGESIZE, &viewport));
  const struct
  {
    float width, height;
  } rows[] = {{std::nanf(""), 480.0f}, {640.0f, std::nanf("")},  {INFINITY, 480.0f},
              {640.0f, -INFINITY},     {-1.0f, 480.0f},          {1e30f, 1e30f},
              {GRPVIEWPORT_MAXWINDOWSIZE * 2.0f, 480.0f}};
  for (const auto& row : rows)
  {
    SCOPED_TRACE(std::to_string(row.width) + " x " + std::to_string(row.height));
    trace.lines.clear();
    // Each refused size leaves exactly one trace line. The size stays 640 x 480 and the aspect
    // ratio stays 1.3333.
    EXPECT_FALSE(viewport.SetWindowSize(row.width, row.height));
    ASSERT_EQ(1u, trace.lines.size());
    EXPECT_NE(std::u16string::npos, trace.lines[0].find(u"GRPVIEWPORT::SetWindowSize: window size "));
    float width = 0.0f, height = 0.0f;
    viewport.GetWindowSize(width, height);
    EXPECT_EQ(640.0f, width);
    EXPECT_EQ(480.0f, height);
    EXPECT_NEAR(1.3333f, viewport.GetAspectRatio(), 1e-4);
  }
  EXPECT_TRUE(observer.types.empty());
  // The largest side itself is a size.
  EXPECT_TRUE(viewport.SetWindowSize(GRPVIEWPORT_MAXWINDOWSIZE, 0.0f));
  ASSERT_EQ(1u, observer.widths.size());
  EXPECT_EQ(16777216, observer.widths[0]);
  observer.UnSubscribeEvent(GRPXEVENT_TYPE_VIEWPORT_CHANGESIZE, &viewport);
}

TEST(GRPViewportTest, FrustumHalfWidthFollowsFieldOfView)
{
  GRPVIEWPORT viewport;
  viewport.SetWindowSize(800, 600);
  viewport.SetProjection(2);
  viewport.UpdateProjection();
  // The near plane's right edge maps to clip x = 1.
  const float c = 0.1f * tanf(27.0f * 3.1415927f / 180.0f);
  float cx, cy;
  Project(viewport.GetProjectionMatrix(), c, c / (800.0f / 600.0f), -0.1f, cx, cy);
  EXPECT_NEAR(1.0f, cx, 1e-4);
  EXPECT_NEAR(1.0f, cy, 1e-4);
  EXPECT_FLOAT_EQ(2.0f * 0.1f / (2 * c), viewport.GetProjectionMatrix()->m[0]);

  // Setting a projection type the viewport does not know leaves the matrix.
  GRPMATRIX before = *viewport.GetProjectionMatrix();
  viewport.SetProjection(7);
  viewport.UpdateProjection();
  for (int index = 0; index < 16; index++) EXPECT_EQ(before.m[index], viewport.GetProjectionMatrix()->m[index]);
}

TEST(GRPViewportTest, PointConversionsRoundTrip)
{
  GRPVIEWPORT viewport;
  viewport.SetWindowSize(800, 600);
  for (float u : {0.0f, 0.25f, 0.9f})
    for (float v : {0.0f, 0.5f, 0.7f})
    {
      // Window coordinates go to a plane at z = 3 and back unchanged. The flipped pair round-trips
      // as well.
      GRPPOINT plane = viewport.WindowToPlane(u, v, 3.0f);
      EXPECT_FLOAT_EQ(3.0f, plane.z);
      GRPPOINT back = viewport.PlaneToWindow(plane);
      EXPECT_NEAR(u, back.x, 1e-6);
      EXPECT_NEAR(v, back.y, 1e-6);
      GRPPOINT flipped = viewport.PlaneToWindowFlipped(viewport.WindowToPlaneFlipped(u, v, 0));
      EXPECT_NEAR(u, flipped.x, 1e-6);
      EXPECT_NEAR(v, flipped.y, 1e-6);
    }
  viewport.SetPosition(0.5f, 0.0f);
  viewport.SetSize(0.5f, 1.0f);
  // u = 600 / 800 = 0.75 and v = 450 / 600 = 0.75. v maps to 2 x 0.75 - 1 = 0.5, scaled by 1 /
  // 1.3333 to 0.375.
  GRPPOINT plane = viewport.PixelToPlane(600, 450);
  EXPECT_FLOAT_EQ(0.0f, plane.x);  // u = (0.75 - 0.5) / 0.5 = 0.5
  EXPECT_FLOAT_EQ(0.5f / (800.0f / 600.0f), plane.y);
}

TEST(GRPScreenTest, BaseResizeChangesNothingAndViewportsFollowTheScreen)
{
  GRPSCREEN screen;
  screen.width = 640;
  screen.height = 480;
  EXPECT_FALSE(screen.IsFullScreen());
  // The base Resize reports success but leaves the width at 640.
  EXPECT_TRUE(screen.Resize(10, 10));
  EXPECT_EQ(640, screen.width);
  // With no viewports, there is nothing to resize, so the call returns false.
  EXPECT_FALSE(screen.SetViewportsSize(1024, 768));

  GRPVIEWPORT first;
  GRPVIEWPORT second;
  second.SetProjection(2);
  ASSERT_TRUE(screen.AddViewport(&first));
  ASSERT_TRUE(screen.AddViewport(&second));
  float width, height;
  // Adding a viewport gives it the screen's 640 x 480.
  first.GetWindowSize(width, height);
  EXPECT_EQ(640.0f, width);
  EXPECT_TRUE(screen.SetViewportsSize(1024, 768));
  for (GRPVIEWPORT* viewport : {&first, &second})
  {
    viewport->GetWindowSize(width, height);
    EXPECT_EQ(1024.0f, width);
    EXPECT_EQ(768.0f, height);
    // SetViewportsSize also rebuilds each projection, so no viewport is left marked.
    EXPECT_FALSE(viewport->IsMarkedForUpdate());
  }

  GRPVIEWPORT copy;
  // With two viewports, index 2 is out of range.
  EXPECT_FALSE(screen.CopyViewport(2, &copy));
  ASSERT_TRUE(screen.CopyViewport(1, &copy));
  EXPECT_EQ(2, copy.GetProjection());
  EXPECT_EQ(second.GetProjectionMatrix()->m[0], copy.GetProjectionMatrix()->m[0]);
}

class GRPViewportApplyTest : public GLFIXTURE
{
 protected:
  static std::array<GLint, 4> Current()
  {
    std::array<GLint, 4> box = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, box.data());
    return box;
  }
};

TEST_F(GRPViewportApplyTest, SameRectangleReachesGLOnceAndPlacementAppliesAtOnce)
{
  GRPVIEWPORT first;
  GRPVIEWPORT second;
  first.SetWindowSize(800, 600);
  second.SetWindowSize(800, 600);
  first.SetPosition(0.25f, 0.5f);
  first.SetSize(0.5f, 0.5f);
  EXPECT_TRUE(first.IsMarkedForUpdate());
  // On 800 x 600, position (0.25, 0.5) and size (0.5, 0.5) give x 200, y 300, width 400 and height
  // 300.
  first.Apply();
  EXPECT_EQ((std::array<GLint, 4>{200, 300, 400, 300}), Current());

  // The same six values from another viewport make no call: GL keeps what
  // was set behind the cache's back.
  second.SetPosition(0.25f, 0.5f);
  second.SetSize(0.5f, 0.5f);
  glViewport(1, 2, 3, 4);
  // The cache is shared between viewports: another viewport with equal values skips glViewport.
  second.Apply();
  EXPECT_EQ((std::array<GLint, 4>{1, 2, 3, 4}), Current());

  // A new position alone does not mark the viewport, yet Apply uses it.
  second.UpdateProjection();
  second.SetPosition(0.0f, 0.0f);
  EXPECT_FALSE(second.IsMarkedForUpdate());
  // Apply reads the current position even though the viewport is not marked, giving (0, 0, 400,
  // 300).
  second.Apply();
  EXPECT_EQ((std::array<GLint, 4>{0, 0, 400, 300}), Current());
}
