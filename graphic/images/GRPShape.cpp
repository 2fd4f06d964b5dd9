/*
 * A shape owns a list of spline contours. AddSpline and AddPoint append to that list, and AddPoint
 * creates the first contour on demand, so points always go into the last contour. Clone builds a
 * new shape from copies of each contour. Reverse and MakeClockwise change the winding in place,
 * and the destructor frees every contour.
 */
#include "GRPShape.h"

#include <new>

GRPSHAPE::GRPSHAPE() : boundingbox(-1.0f, -1.0f, 1.0f, 1.0f, 0, 0, 0, 0, 0, 0, 0, 0) {}

GRPSHAPE::~GRPSHAPE()
{
  // Each spline is deleted before the list is emptied, so the shape keeps no pointer to a freed
  // spline.
  contours.DeleteContents();
  contours.DeleteAll();
}

bool GRPSHAPE::AddSpline(GRPSPLINE* spline)
{
  if (!spline) return false;
  return contours.Add(spline);
}

bool GRPSHAPE::AddPoint(int type, GRPPOINT point)
{
  if (contours.IsEmpty())
  {
    GRPSPLINE* spline = new (std::nothrow) GRPSPLINE();
    if (!spline) return false;
    if (!contours.Add(spline))
    {
      delete spline;
      return false;
    }
  }
  return contours.GetLast()->Add(type, point);
}

int GRPSHAPE::Reverse()
{
  for (uint32_t c = 0; c < contours.GetSize(); c++)
  {
    if (GRPSPLINE* spline = contours.GetUnchecked(c)) spline->Reverse();
  }
  return static_cast<int>(contours.GetSize());
}

GRPSHAPE* GRPSHAPE::Clone() const
{
  GRPSHAPE* copy = new (std::nothrow) GRPSHAPE();
  if (!copy) return nullptr;
  for (uint32_t c = 0; c < contours.GetSize(); c++)
  {
    GRPSPLINE* source = contours.GetUnchecked(c);
    GRPSPLINE* spline = new (std::nothrow) GRPSPLINE();
    if (!spline) continue;
    spline->CopyFrom(source);
    if (!copy->AddSpline(spline)) delete spline;
  }
  return copy;
}

bool GRPSHAPE::MakeClockwise()
{
  GRPSPLINE* first = contours.Get(0);
  if (first && first->IsCounterClockwise()) Reverse();
  return true;
}
