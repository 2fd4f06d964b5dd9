// Points and point lists of pointer input: the positions a cursor passes
// through, with the queries that tell where a gesture went and generators
// that draw lines, circles and ellipses as point lists.
#pragma once

#include <cstdint>

#include "base/XVector.h"

class INPPATHPOINT
{
 public:
  INPPATHPOINT() : x(0.0f), y(0.0f), z(0.0f) {}
  INPPATHPOINT(float px, float py, float pz) : x(px), y(py), z(pz) {}
  virtual ~INPPATHPOINT() {}

  float GetX() const { return x; }
  float GetY() const { return y; }
  float GetZ() const { return z; }

  bool Set(float px, float py, float pz)
  {
    x = px;
    y = py;
    z = pz;
    return true;
  }
  bool SetX(float value)
  {
    x = value;
    return true;
  }
  bool SetY(float value)
  {
    y = value;
    return true;
  }
  bool SetZ(float value)
  {
    z = value;
    return true;
  }

 protected:
  float x;
  float y;
  float z;
};

// True when the point lies in the rectangle, edges included.
bool INPPointInRect(const INPPATHPOINT& point, int x, int y, int width, int height);

// How many generated points a generator keeps.
enum INPPATH_SAMPLING : int
{
  INPPATH_SAMPLING_STEP = 1,     // skips the sampling value of points between two kept ones
  INPPATH_SAMPLING_COUNT = 2,    // keeps about the sampling value of points
  INPPATH_SAMPLING_PERCENT = 3,  // skips that percentage of the points between two kept ones
};

class INPPATH
{
 public:
  INPPATH() {}
  virtual ~INPPATH();

  INPPATH(const INPPATH&) = delete;
  INPPATH& operator=(const INPPATH&) = delete;

  // Appends a point; false when it cannot be allocated or stored.
  bool AddPoint(float x, float y, float z);

  XVECTOR<INPPATHPOINT*>* GetPoints() { return &points; }
  uint32_t GetNumPoints() const { return points.GetSize(); }
  INPPATHPOINT* GetFirstPoint() const { return points.Get(0); }
  INPPATHPOINT* GetLastPoint() const { return points.IsEmpty() ? nullptr : points.GetLast(); }

  // Deletes every point; false for an empty path.
  bool DeleteAllPoints();

  // Degrees in [0, 360) of the vector from the first to the last point; 0
  // with fewer than two points.
  float GetAngle() const;
  // Squared length of that vector, each delta cut to a whole number first.
  int GetDistanceSquared() const;
  // True when the path has points and every one lies in the rectangle,
  // edges included.
  bool IsInRect(int x, int y, int width, int height) const;

  // The generators append points with the given sampling; false, with
  // nothing added, for the count sampling with a sampling value of 0.
  // Bresenham's line, both ends included, z 0.
  bool AddLine(int mode, int value, int x0, int y0, int x1, int y1);
  // 1280 points of a circle (slightly more than one turn), z 1.
  bool AddCircle(int mode, int value, int cx, int cy, int r);
  // Every point of an integer ellipse, z 1; the sampling is ignored. Radii
  // below 1 count as 1.
  bool AddEllipse(int mode, int value, int cx, int cy, int rx, int ry);

 protected:
  XVECTOR<INPPATHPOINT*> points;
};
