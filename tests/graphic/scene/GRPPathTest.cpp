/*
 * Exercises GRPPATH's stepping of its parameter in each loop mode, how it samples position,
 * rotation and scale from the splines it is given, the baking of its transform, and GRPSPLINE's
 * table of segment lengths, plus LerpPoint called from several threads. Steps drives Update and
 * records GetParameter after each call, and ExpectSequence compares that record with a tolerance.
 * Every path test calls Play before SetParameter and Update, because Play fixes the start and end
 * of the range that stepping keeps to.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "GRPPath.h"
#include "GRPSpline.h"

namespace
{
// Stops as soon as Update returns false, so the vector can be shorter than the number of updates
// asked for; the stop cases rely on this to see where playing ends.
std::vector<float> Steps(GRPPATH& path, int updates)
{
  std::vector<float> ts;
  // The count is tested before Update, so Update is never called once the count is reached.
  for (int c = 0; c < updates && path.Update(); c++) ts.push_back(path.GetParameter());
  return ts;
}

void ExpectSequence(const std::vector<float>& actual, const std::vector<float>& expected)
{
  // ASSERT rather than EXPECT, so a length mismatch ends the check before expected is read out of
  // range.
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t c = 0; c < actual.size(); c++) EXPECT_NEAR(actual[c], expected[c], 1e-6) << "step " << c;
}
}  // namespace

TEST(GRPPATH, LoopModes)
{
  struct CASE
  {
    float a, b;
    int mode;
    float t0;
    std::vector<float> after;  // t after each update
    // Whether the path should still be playing after the listed updates; a false value also makes
    // the loop ask for three extra updates that must not appear in the record.
    bool activeatend;
  };
  // Step 0.25, so the playing range ends at 1 - 0.25.
  const CASE cases[] = {
    {0, 1, 1, 0, {0.25f, 0.5f, 0.75f, 0, 0.25f}, true},                 // restart
    {0, 1, 2, 0, {0.25f, 0.5f, 0.75f, 0.75f, 0.5f, 0.25f, 0, 0, 0.25f}, true},  // ping-pong
    {0, 1, 0, 0, {0.25f, 0.5f, 0.75f, 0.75f}, false},                   // stop
    {1, 0, 0, 0.75f, {0.5f, 0.25f, 0, 0}, false},                       // backwards, stop
  };
  for (const CASE& c : cases)
  {
    GRPPATH path;
    path.SetStep(0.25f);
    path.Play(c.a, c.b, c.mode);
    // The backwards case also reports start 0 and end 0.75, so start and end hold the lower and
    // upper bound whichever way Play is called.
    EXPECT_FLOAT_EQ(path.GetEnd(), 0.75f);
    EXPECT_FLOAT_EQ(path.GetStart(), 0);
    path.SetParameter(c.t0);
    ExpectSequence(Steps(path, static_cast<int>(c.after.size()) + (c.activeatend ? 0 : 3)), c.after);
    EXPECT_EQ(path.IsActive(), c.activeatend);
    if (!c.activeatend)
    {
      EXPECT_FALSE(path.Update());
    }
  }

  GRPPATH clipped;
  // The range is clipped to 0..1, and the end becomes 0.99, that is 1 minus the default step of
  // 0.01 also seen in the next test.
  clipped.Play(-2, 3, 1);
  EXPECT_FLOAT_EQ(clipped.GetStart(), 0);
  EXPECT_FLOAT_EQ(clipped.GetEnd(), 0.99f);
  EXPECT_TRUE(clipped.IsForward());

  GRPPATH idle;
  // A path that was never played does not advance.
  EXPECT_FALSE(idle.Update());
}

TEST(GRPPATH, UpdateWithoutSourcesStillRebuilds)
{
  GRPPATH path;
  path.Play(0, 1, 1);
  // No splines are set, yet Update still counts one node update in the static counter and moves
  // the parameter by the default step, from 0 to 0.01.
  path.UpdateLocalMatrix();
  const uint64_t count = GRPNODE::GetUpdateCount();
  EXPECT_TRUE(path.Update());
  EXPECT_EQ(GRPNODE::GetUpdateCount(), count + 1);
  EXPECT_FLOAT_EQ(path.GetParameter(), 0.01f);
}

TEST(GRPPATH, FollowsThePathSpline)
{
  GRPSPLINE spline;
  spline.Add(0, GRPPOINT(0, 0, 0));
  spline.Add(0, GRPPOINT(3, 0, 0));
  spline.Add(0, GRPPOINT(3, 4, 0));
  GRPPATH path;
  path.SetPathSpline(&spline);
  // Lengths are stored as fractions of the total: the legs measure 3 and 4, total 7, and the first
  // anchor's entry is 0.
  ASSERT_EQ(spline.segmentlengths.GetSize(), 3u);
  EXPECT_FLOAT_EQ(spline.segmentlengths.Get(0), 0);
  EXPECT_FLOAT_EQ(spline.segmentlengths.Get(1), 3 / 7.0f);
  EXPECT_FLOAT_EQ(spline.segmentlengths.Get(2), 4 / 7.0f);

  struct CASE
  {
    float t, x, y;
  };
  // Worked case: t 0.5 is 3.5 units along, past the 3-unit first leg, so 0.5 up the second leg
  // gives (3, 0.5); t 1.25 is 8.75 units, which gives y 5.75 on the extended last leg.
  const CASE cases[] = {{0, 0, 0}, {0.2f, 1.4f, 0}, {0.5f, 3, 0.5f}, {1, 3, 4},
                        {1.25f, 3, 5.75f},   // past the end: the last segment goes on
                        {-0.1f, -0.7f, 0}};  // before the start: the first one does
  for (const CASE& c : cases)
  {
    // Play is repeated for each case so every sample starts from a freshly played path; the
    // expected values are those at the t given to SetParameter, not at t plus a step.
    path.Play(0, 1, 1);
    path.SetParameter(c.t);
    path.Update();
    EXPECT_NEAR(path.GetPosition()->x, c.x, 1e-5) << c.t;
    EXPECT_NEAR(path.GetPosition()->y, c.y, 1e-5) << c.t;
    // m[12] holds the x translation, so the local matrix is rebuilt from the sampled position in
    // the same Update.
    EXPECT_NEAR(path.GetLocalMatrix()->m[12], c.x, 1e-5) << c.t;
  }
}

TEST(GRPPATH, AxisAndExtraSplines)
{
  // Axis splines give an angle as their y; the extra spline a uniform scale
  // from the first anchor of the segment.
  GRPSPLINE yaxis, extra;
  yaxis.Add(0, GRPPOINT(0, 0, 0));
  yaxis.Add(0, GRPPOINT(1, 90, 0));
  extra.Add(0, GRPPOINT(0, 2, 0));
  extra.Add(0, GRPPOINT(1, 6, 0));
  GRPPATH path;
  path.SetAxisSpline(&yaxis, 1);
  path.SetAxisSpline(&yaxis, 5);  // unknown kind: ignored
  path.SetExtraSpline(&extra);
  path.SetPositionSpline(nullptr);
  path.Play(0, 1, 1);
  path.SetParameter(0.5f);
  path.Update();
  // The y-axis spline runs from 0 to 90 over t, so t 0.5 gives 45; kind 1 drives only y, so x
  // stays 0.
  EXPECT_FLOAT_EQ(path.GetRotation()->y, 45);
  EXPECT_FLOAT_EQ(path.GetRotation()->x, 0);
  // Interpolating the extra spline would give 4; the expected 2 is the first anchor's y, as the
  // comment above the test states.
  EXPECT_FLOAT_EQ(path.GetScale()->x, 2);
  EXPECT_FLOAT_EQ(path.GetScale()->z, 2);
}

TEST(GRPPATH, BakeTransform)
{
  GRPPATH path;
  path.SetPosition(1, 2, 3);
  // Baking moves the translation (1, 2, 3) out of the local matrix into one entry of the matrix
  // stack, whose m[14] carries the z of 3.
  EXPECT_TRUE(path.BakeTransform());
  EXPECT_EQ(path.GetLocalMatrix()->m[12], 0);
  EXPECT_EQ(path.GetMatrixStack()->GetSize(), 1u);
  EXPECT_EQ(path.GetStackedMatrix().m[14], 3);

  // Linking below a path runs the ordinary link check.
  GRPNODE child;
  EXPECT_TRUE(child.SetParent(&path));
  // The path already has the child below it, so making the child its parent would close a loop;
  // the call fails and the stack stays at one entry.
  EXPECT_FALSE(path.SetParent(&child));
  EXPECT_EQ(path.GetMatrixStack()->GetSize(), 1u);
}

TEST(GRPSPLINE, LengthsWithoutLength)
{
  GRPSPLINE single;
  single.Add(0, GRPPOINT(1, 1, 1));
  single.CalculateLengths();
  ASSERT_EQ(single.segmentlengths.GetSize(), 1u);
  // With one anchor there is no segment, and the single entry is 0.
  EXPECT_EQ(single.segmentlengths.Get(0), 0);

  GRPSPLINE same;
  same.Add(0, GRPPOINT(1, 1, 1));
  same.Add(0, GRPPOINT(1, 1, 1));
  GRPSPLINE::CalculateLengths(&same);
  ASSERT_EQ(same.segmentlengths.GetSize(), 2u);
  // Two identical anchors make a total length of 0; the fraction must not become NaN from dividing
  // by it.
  EXPECT_FALSE(std::isnan(same.segmentlengths.Get(1)));

  // A path on such a spline stays put instead of going to NaN.
  GRPPATH path;
  path.SetPathSpline(&same);
  path.Play(0, 1, 1);
  path.Update();
  EXPECT_FLOAT_EQ(path.GetPosition()->x, 1);

  // Spline box and a refilled table.
  EXPECT_EQ(same.boundingbox.min.x, -1);
  EXPECT_EQ(same.boundingbox.max.y, 1);
  // An anchor pushed straight into the list is only counted once CalculateLengths runs again;
  // since the first two anchors coincide, the new last segment holds the whole length, fraction 1.
  same.anchorpoints.Add(new GRPANCHORPOINT(2));
  same.CalculateLengths();
  EXPECT_EQ(same.segmentlengths.GetSize(), 3u);
  EXPECT_FLOAT_EQ(same.segmentlengths.Get(2), 1);

  // Add keeps a copy of the anchor it is given.
  GRPANCHORPOINT anchor(3);
  anchor.value.x = 4;
  // Changing the local anchor afterwards must not reach the stored one: its x stays 4.
  ASSERT_TRUE(same.Add(anchor));
  anchor.value.x = 9;
  ASSERT_EQ(same.anchorpoints.GetSize(), 4u);
  EXPECT_EQ(same.anchorpoints.Get(3)->type, 3);
  EXPECT_EQ(same.anchorpoints.Get(3)->value.x, 4);
}

TEST(GRPPATH, InterpolationIsSafeOnSeveralThreads)
{
  const GRPPOINT a(0, 0, 0), b(10, 20, 30);
  std::vector<std::thread> threads;
  // Each thread counts its own errors in its own slot, so no two threads write the same element.
  std::vector<int> wrong(4, 0);
  for (int n = 0; n < 4; n++)
  {
    threads.emplace_back([&, n] {
      for (int c = 0; c < 2000; c++)
      {
        // (c + n) % 11 over 10 gives t in tenths from 0 to 1; c 3 on thread 1 gives t 0.4, so y
        // must be 8 and z 12.
        const float t = static_cast<float>((c + n) % 11) / 10.0f;
        GRPPOINT p = LerpPoint(a, b, t);
        if (std::fabs(p.y - 20 * t) > 1e-4f || std::fabs(p.z - 30 * t) > 1e-4f) wrong[n]++;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (int n = 0; n < 4; n++) EXPECT_EQ(wrong[n], 0);
  // 2 + (4 - 2) * 0.25 = 2.5.
  EXPECT_FLOAT_EQ(LerpFloat(2, 4, 0.25f), 2.5f);
}
