#include "GRPSpline.h"

#include <new>

#include "GRPVector.h"

GRPSPLINE::GRPSPLINE() : boundingbox(-1.0f, -1.0f, 1.0f, 1.0f, 0, 0, 0, 0, 0, 0, 0, 0) {}

GRPSPLINE::~GRPSPLINE()
{
  anchorpoints.DeleteContents();
  anchorpoints.DeleteAll();
  segmentlengths.DeleteAll();
}

bool GRPSPLINE::Add(int type, const GRPPOINT& point)
{
  GRPANCHORPOINT* anchor = new (std::nothrow) GRPANCHORPOINT(type, point);
  if (!anchor) return false;
  if (!anchorpoints.Add(anchor))
  {
    delete anchor;
    return false;
  }
  return true;
}

void GRPSPLINE::CalculateLengths()
{
  segmentlengths.DeleteAll();
  segmentlengths.Add(0.0f);

  float total = 0.0f;
  for (uint32_t c = 1; c < anchorpoints.GetSize(); c++)
  {
    GRPANCHORPOINT* from = anchorpoints.Get(c - 1);
    GRPANCHORPOINT* to = anchorpoints.Get(c);
    float distance = 0.0f;
    if (from && to)
    {
      GRPVECTOR difference(to->value.x - from->value.x, to->value.y - from->value.y, to->value.z - from->value.z);
      distance = difference.GetLength();
    }
    segmentlengths.Add(distance);
    total += distance;
  }

  // Without length there is nothing to share out; dividing would give NaN.
  if (total <= 0.0f) return;
  for (uint32_t c = 0; c < segmentlengths.GetSize(); c++)
  {
    segmentlengths.Set(c, segmentlengths.Get(c) / total);
  }
}

void GRPSPLINE::CalculateLengths(GRPSPLINE* spline)
{
  if (spline) spline->CalculateLengths();
}
