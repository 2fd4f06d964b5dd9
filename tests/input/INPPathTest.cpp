// Path queries (angle, direction, distance, rectangle), the line, circle and
// ellipse generators with their sampling, and the cursor's motion recording.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

#include "INPTestClock.h"
#include "TraceRecorder.h"
#include "input/INPCursor.h"
#include "input/INPPath.h"

namespace
{
std::set<std::pair<int, int>> PointSet(INPPATH& path)
{
  std::set<std::pair<int, int>> points;
  for (uint32_t c = 0; c < path.GetNumPoints(); c++)
  {
    INPPATHPOINT* point = path.GetPoints()->Get(c);
    points.insert({static_cast<int>(point->GetX()), static_cast<int>(point->GetY())});
  }
  return points;
}
}  // namespace

TEST(INPPathTest, AngleAndDirectionsFromFirstToLastPoint)
{
  struct
  {
    float x, y;  // the last point; the first is (0, 0)
    float angle;
    int eight;
    int four;
  } table[] = {
      {0, 10, 90.0f, INPCURSORMOTION_DIR_UP, INPCURSORMOTION_DIR_UP},
      {-10, -1, 185.71059f, INPCURSORMOTION_DIR_LEFT, INPCURSORMOTION_DIR_DOWN},
      {10, 0, 0.0f, INPCURSORMOTION_DIR_RIGHT, INPCURSORMOTION_DIR_RIGHT},
      {10, 10, 45.0f, INPCURSORMOTION_DIR_UPRIGHT, INPCURSORMOTION_DIR_RIGHT},
      {-10, 10, 135.0f, INPCURSORMOTION_DIR_UPLEFT, INPCURSORMOTION_DIR_UP},
      {-10, 0, 180.0f, INPCURSORMOTION_DIR_LEFT, INPCURSORMOTION_DIR_LEFT},
      {-10, -10, 225.0f, INPCURSORMOTION_DIR_DOWNLEFT, INPCURSORMOTION_DIR_DOWN},
      {0, -10, 270.0f, INPCURSORMOTION_DIR_DOWN, INPCURSORMOTION_DIR_DOWN},
      // Four directions: right reaches down to 270 degrees.
      {10, -10, 315.0f, INPCURSORMOTION_DIR_DOWNRIGHT, INPCURSORMOTION_DIR_RIGHT},
      {1, -10, 275.71059f, INPCURSORMOTION_DIR_DOWN, INPCURSORMOTION_DIR_RIGHT},
  };
  for (auto& row : table)
  {
    INPCURSORMOTION motion;
    motion.AddPoint(0, 0, 0);
    motion.AddPoint(3, 7, 0);  // middle points do not count
    motion.AddPoint(row.x, row.y, 0);
    EXPECT_NEAR(motion.GetAngle(), row.angle, 1e-3f) << row.x << "," << row.y;
    EXPECT_EQ(motion.GetDirection(true), row.eight) << row.x << "," << row.y;
    EXPECT_EQ(motion.GetDirection(false), row.four) << row.x << "," << row.y;
  }

  INPCURSORMOTION single;
  single.AddPoint(5, 5, 0);
  EXPECT_EQ(single.GetAngle(), 0.0f);
  EXPECT_EQ(single.GetDirection(true), 0);
  EXPECT_EQ(single.GetDistanceSquared(), 0);
}

TEST(INPPathTest, DistanceRectangleAndEmptyPath)
{
  INPPATH path;
  EXPECT_FALSE(path.IsInRect(0, 0, 10, 10));
  EXPECT_EQ(path.GetFirstPoint(), nullptr);
  EXPECT_EQ(path.GetLastPoint(), nullptr);
  EXPECT_FALSE(path.DeleteAllPoints());

  // Deltas are cut toward zero before squaring: 3.9 -> 3, -4.9 -> -4.
  path.AddPoint(1.0f, 1.0f, 0);
  path.AddPoint(4.9f, -3.9f, 0);
  EXPECT_EQ(path.GetDistanceSquared(), 3 * 3 + 4 * 4);

  INPPATH edges;
  edges.AddPoint(0, 0, 0);
  edges.AddPoint(10, 20, 0);
  edges.AddPoint(5, 20, 0);
  EXPECT_TRUE(edges.IsInRect(0, 0, 10, 20));
  EXPECT_FALSE(edges.IsInRect(0, 0, 10, 19));
  EXPECT_FALSE(edges.IsInRect(1, 0, 10, 20));
  EXPECT_TRUE(edges.DeleteAllPoints());
  EXPECT_EQ(edges.GetNumPoints(), 0u);

  // Far apart points saturate instead of overflowing.
  INPPATH far;
  far.AddPoint(-3e9f, 0, 0);
  far.AddPoint(3e9f, 0, 0);
  EXPECT_EQ(far.GetDistanceSquared(), 2147483647);
}

TEST(INPPathTest, LineIncludesBothEndsAndSamples)
{
  INPPATH line;
  ASSERT_TRUE(line.AddLine(INPPATH_SAMPLING_STEP, 0, 0, 0, 10, 5));
  ASSERT_EQ(line.GetNumPoints(), 11u);
  EXPECT_EQ(line.GetLastPoint()->GetX(), 10.0f);
  EXPECT_EQ(line.GetLastPoint()->GetY(), 5.0f);
  EXPECT_EQ(line.GetLastPoint()->GetZ(), 0.0f);
  // Bresenham: every x once, y climbing by at most one.
  for (uint32_t c = 1; c < line.GetNumPoints(); c++)
  {
    float dy = line.GetPoints()->Get(c)->GetY() - line.GetPoints()->Get(c - 1)->GetY();
    EXPECT_EQ(line.GetPoints()->Get(c)->GetX(), static_cast<float>(c));
    EXPECT_TRUE(dy == 0.0f || dy == 1.0f);
  }

  // Steep and backwards: the major axis is y.
  INPPATH steep;
  steep.AddLine(0, 0, 3, 8, 0, 0);
  ASSERT_EQ(steep.GetNumPoints(), 9u);
  EXPECT_EQ(steep.GetFirstPoint()->GetY(), 8.0f);
  EXPECT_EQ(steep.GetLastPoint()->GetX(), 0.0f);

  // Sampling of 101 points: keep, skip k, keep...
  struct
  {
    int mode, value;
    uint32_t kept;
  } table[] = {
      {INPPATH_SAMPLING_STEP, 1, 51},      // skip 1
      {INPPATH_SAMPLING_STEP, 9, 11},      // skip 9
      {INPPATH_SAMPLING_COUNT, 20, 17},    // skip 101 / 20 = 5
      {INPPATH_SAMPLING_PERCENT, 10, 10},  // skip 10
      {7, 50, 101},                        // unknown mode keeps all
  };
  for (auto& row : table)
  {
    INPPATH sampled;
    ASSERT_TRUE(sampled.AddLine(row.mode, row.value, 0, 0, 100, 0));
    EXPECT_EQ(sampled.GetNumPoints(), row.kept) << row.mode << "/" << row.value;
    EXPECT_EQ(sampled.GetFirstPoint()->GetX(), 0.0f);
  }

  // Counting without a count is refused with a trace.
  TRACERECORDER trace;
  INPPATH refused;
  EXPECT_FALSE(refused.AddLine(INPPATH_SAMPLING_COUNT, 0, 0, 0, 5, 5));
  EXPECT_FALSE(refused.AddCircle(INPPATH_SAMPLING_COUNT, 0, 0, 0, 5));
  EXPECT_EQ(refused.GetNumPoints(), 0u);
  EXPECT_EQ(trace.lines.size(), 2u);
}

TEST(INPPathTest, CircleHas1280PointsAroundTheCentre)
{
  INPPATH circle;
  ASSERT_TRUE(circle.AddCircle(0, 0, 100, 50, 20));
  ASSERT_EQ(circle.GetNumPoints(), 1280u);
  EXPECT_EQ(circle.GetFirstPoint()->GetX(), 120.0f);
  EXPECT_EQ(circle.GetFirstPoint()->GetY(), 50.0f);
  EXPECT_EQ(circle.GetFirstPoint()->GetZ(), 1.0f);
  for (uint32_t c = 0; c < circle.GetNumPoints(); c++)
  {
    INPPATHPOINT* point = circle.GetPoints()->Get(c);
    float dx = point->GetX() - 100.0f;
    float dy = point->GetY() - 50.0f;
    // Cutting toward zero pulls the negative sides in by up to a pixel on each axis.
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 20.0f, 2.0f) << c;
  }
  // Adding one half and cutting toward zero: cos(1.57) * 20 is a hair above
  // 0, so x stays 100; -19.99997 becomes -19, so the left side is at 81.
  EXPECT_TRUE(PointSet(circle).count({100, 70}));
  EXPECT_TRUE(PointSet(circle).count({81, 50}));
  EXPECT_FALSE(PointSet(circle).count({80, 50}));

  INPPATH sampled;
  sampled.AddCircle(INPPATH_SAMPLING_COUNT, 100, 0, 0, 10);  // skip 12 of every 13
  EXPECT_EQ(sampled.GetNumPoints(), 99u);
}

TEST(INPPathTest, EllipsePlotsEachPointOfItsOutlineOnce)
{
  // Radii below 1 give the radius-1 circle's four axis points.
  INPPATH small;
  ASSERT_TRUE(small.AddEllipse(0, 0, 5, 5, 0, 0));
  EXPECT_EQ(PointSet(small), (std::set<std::pair<int, int>>{{5, 6}, {5, 4}, {6, 5}, {4, 5}}));
  EXPECT_EQ(small.GetNumPoints(), 4u);

  for (auto radii : {std::pair<int, int>{20, 8}, std::pair<int, int>{8, 20}, std::pair<int, int>{12, 12}})
  {
    INPPATH ellipse;
    ASSERT_TRUE(ellipse.AddEllipse(INPPATH_SAMPLING_STEP, 5, 0, 0, radii.first, radii.second));
    auto points = PointSet(ellipse);
    // No point is appended twice; sampling is ignored.
    EXPECT_EQ(points.size(), ellipse.GetNumPoints()) << radii.first << "x" << radii.second;
    EXPECT_TRUE(points.count({radii.first, 0}));
    EXPECT_TRUE(points.count({-radii.first, 0}));
    EXPECT_TRUE(points.count({0, radii.second}));
    EXPECT_TRUE(points.count({0, -radii.second}));
    // Symmetric in both axes, every point near the outline.
    for (auto& point : points)
    {
      EXPECT_TRUE(points.count({-point.first, point.second}));
      EXPECT_TRUE(points.count({point.first, -point.second}));
      double fx = point.first / static_cast<double>(radii.first);
      double fy = point.second / static_cast<double>(radii.second);
      EXPECT_NEAR(fx * fx + fy * fy, 1.0, 0.2) << point.first << "," << point.second;
    }
    EXPECT_EQ(ellipse.GetFirstPoint()->GetZ(), 1.0f);
  }
}

TEST(INPCursorTest, MotionRecordsFromPressToRelease)
{
  INPTESTCLOCK clock;
  INPCURSOR cursor;
  INPCURSORMOTION* motion = cursor.GetMotion();
  EXPECT_TRUE(motion->IsIdle());
  cursor.UpdateMotion(false);
  EXPECT_TRUE(motion->IsIdle());

  // Held for three polls (one without moving), released at (40, 12).
  cursor.Set(10, 10, 0);
  cursor.UpdateMotion(true);
  EXPECT_TRUE(motion->IsActive());
  clock.Advance(16);
  cursor.UpdateMotion(true);
  clock.Advance(16);
  cursor.Set(30, 11, 0);
  cursor.UpdateMotion(true);
  clock.Advance(16);
  cursor.Set(40, 12, 0);
  cursor.UpdateMotion(false);
  EXPECT_FALSE(motion->IsActive());
  EXPECT_FALSE(motion->IsIdle());
  ASSERT_EQ(motion->GetNumPoints(), 4u);
  EXPECT_EQ(motion->GetLastPoint()->GetX(), 40.0f);
  EXPECT_EQ(motion->GetLastPoint()->GetY(), 12.0f);
  EXPECT_EQ(motion->GetDuration(), 48u);
  EXPECT_EQ(motion->GetDirection(false), INPCURSORMOTION_DIR_RIGHT);

  // The path stays until the next press starts a new one.
  cursor.UpdateMotion(false);
  EXPECT_EQ(motion->GetNumPoints(), 4u);
  cursor.UpdateMotion(true);
  EXPECT_EQ(motion->GetNumPoints(), 1u);
  EXPECT_EQ(motion->GetDuration(), 0u);

  EXPECT_TRUE(motion->Reset());
  EXPECT_TRUE(motion->IsIdle());
}

TEST(INPCursorTest, RectangleIncludesItsEdges)
{
  INPCURSOR cursor;
  cursor.Set(10, 20, 0);
  EXPECT_TRUE(cursor.IsInRect(10, 20, 0, 0));
  EXPECT_TRUE(cursor.IsInRect(0, 0, 10, 20));
  EXPECT_FALSE(cursor.IsInRect(0, 0, 9, 20));
  EXPECT_FALSE(cursor.IsInRect(11, 0, 10, 30));
  // No overflow at the ends of the integer range.
  EXPECT_TRUE(cursor.IsInRect(0, 0, 2147483647, 2147483647));
}
