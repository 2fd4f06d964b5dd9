#include "GRPPath.h"

#include "GRPSpline.h"

float LerpFloat(float a, float b, float t)
{
  return (1.0f - t) * a + t * b;
}

GRPPOINT LerpPoint(const GRPPOINT& a, const GRPPOINT& b, float t)
{
  // Built in a local: interpolation may run on several threads at once.
  GRPPOINT result;
  result.x = LerpFloat(a.x, b.x, t);
  result.y = LerpFloat(a.y, b.y, t);
  result.z = LerpFloat(a.z, b.z, t);
  return result;
}

GRPPATH::GRPPATH()
{
  GRPPATH::Clean();
  type = 23;
}

void GRPPATH::Clean()
{
  pathspline = nullptr;
  positionspline = nullptr;
  axisspline[0] = axisspline[1] = axisspline[2] = nullptr;
  extraspline = nullptr;
  active = false;
  step = 0.01f;
  t = 0.0f;
  loopmode = GRPPATH_LOOPMODE_STOP;
  start = 0.0f;
  end = 1.0f;
  forward = true;
}

void GRPPATH::SetPathSpline(GRPSPLINE* spline)
{
  if (!spline) return;
  pathspline = spline;
  spline->CalculateLengths();
}

void GRPPATH::SetPositionSpline(GRPSPLINE* spline)
{
  if (!spline) return;
  positionspline = spline;
  spline->CalculateLengths();
}

void GRPPATH::SetAxisSpline(GRPSPLINE* spline, int kind)
{
  if (!spline || kind < 0 || kind > 2) return;
  axisspline[kind] = spline;
  spline->CalculateLengths();
}

void GRPPATH::SetExtraSpline(GRPSPLINE* spline)
{
  if (!spline) return;
  extraspline = spline;
  spline->CalculateLengths();
}

void GRPPATH::Play(float a, float b, int mode)
{
  active = true;
  loopmode = mode;
  if (a > b)
  {
    start = b;
    end = a;
    forward = false;
  }
  else
  {
    start = a;
    end = b;
    forward = true;
  }
  // The arguments are tested, not the sorted values.
  if (a < 0.0f) start = 0.0f;
  if (b > 1.0f) end = 1.0f;
  end -= step;
}

bool GRPPATH::BakeTransform()
{
  UpdateLocalMatrix();
  PushMatrix();
  localmatrix.LoadIdentity();
  return true;
}

bool GRPPATH::Update()
{
  if (!active) return false;

  Evaluate();
  // The local matrix is rebuilt on every step, moved or not.
  dirty = true;
  UpdateLocalMatrix();

  if (forward)
  {
    t += step;
  }
  else
  {
    t -= step;
  }

  if (t > end)
  {
    switch (loopmode)
    {
      case GRPPATH_LOOPMODE_RESTART: t = start; break;
      case GRPPATH_LOOPMODE_PINGPONG:
        t = end;
        forward = false;
        break;
      default:
        t = end;
        active = false;
        break;
    }
  }
  if (t < start)
  {
    switch (loopmode)
    {
      case GRPPATH_LOOPMODE_RESTART: t = end; break;
      case GRPPATH_LOOPMODE_PINGPONG:
        t = start;
        forward = true;
        break;
      default:
        t = start;
        active = false;
        break;
    }
  }
  return true;
}

bool GRPPATH::FindSegment(GRPSPLINE* spline, float at, int* index, float* u)
{
  if (!spline) return false;
  const uint32_t entries = spline->segmentlengths.GetSize();
  if (entries < 2 || spline->anchorpoints.GetSize() < entries) return false;

  // The first entry whose end lies beyond t; past the end of the table the
  // last segment is extended (u > 1).
  float sum = 0.0f;
  uint32_t i = entries - 1;
  bool found = false;
  for (uint32_t c = 0; c < entries; c++)
  {
    const float length = spline->segmentlengths.Get(c);
    if (at < sum + length)
    {
      i = c;
      found = true;
      break;
    }
    sum += length;
  }
  if (!found) sum -= spline->segmentlengths.Get(i);
  // Before the start (t < 0) the walk stops at entry 0, which ends no
  // segment: the first segment is extended backwards instead.
  if (i == 0)
  {
    i = 1;
    sum = 0.0f;
  }

  const float length = spline->segmentlengths.Get(i);
  *index = static_cast<int>(i);
  // A segment of no length (two anchors in one place) is taken at its start.
  *u = (length > 0.0f) ? (at - sum) / length : 0.0f;
  return true;
}

void GRPPATH::Evaluate()
{
  int i = 0;
  float u = 0.0f;

  GRPSPLINE* mover = pathspline ? pathspline : positionspline;
  if (mover)
  {
    if (FindSegment(mover, t, &i, &u))
    {
      GRPANCHORPOINT* from = mover->anchorpoints.Get(i - 1);
      GRPANCHORPOINT* to = mover->anchorpoints.Get(i);
      if (from && to)
      {
        GRPPOINT p = LerpPoint(from->value, to->value, u);
        position.Set(p.x, p.y, p.z);
        positionchanged = true;
        dirty = true;
      }
    }
    return;
  }

  // Each axis spline gives one rotation angle: the y of its curve at t.
  float* angles[3] = {&rotation.x, &rotation.y, &rotation.z};
  for (int axis = 0; axis < 3; axis++)
  {
    if (!FindSegment(axisspline[axis], t, &i, &u)) continue;
    GRPANCHORPOINT* from = axisspline[axis]->anchorpoints.Get(i - 1);
    GRPANCHORPOINT* to = axisspline[axis]->anchorpoints.Get(i);
    if (!from || !to) continue;
    *angles[axis] = LerpFloat(from->value.y, to->value.y, u);
    rotationchanged = true;
    dirty = true;
  }

  if (FindSegment(extraspline, t, &i, &u))
  {
    GRPANCHORPOINT* from = extraspline->anchorpoints.Get(i - 1);
    if (from)
    {
      scale.Set(from->value.y, from->value.y, from->value.y);
      scalechanged = true;
      dirty = true;
    }
  }
}
