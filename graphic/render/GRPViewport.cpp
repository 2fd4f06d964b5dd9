/*
 * Keeps a rectangle of the window as fractions of the window's pixel size, builds an orthographic
 * or frustum projection matrix for it, and maps points between window fractions, pixels and a
 * plane whose x spans -1 to 1. Changing the window size, projection type or field of view raises
 * needsupdate, and UpdateProjection rebuilds the matrix of the current type only then. Each build
 * first calls Apply, which compares its six inputs with a file-wide cache so that a glViewport
 * call identical to the last one is skipped.
 */
#include "GRPViewport.h"

#include <cmath>

#include "GRPOpenGL.h"
#include "GRPScreen.h"
#include "base/XDebugCtrl.h"
#include "graphic/scene/GRPXEvent.h"

// The six values of the last glViewport call made by any viewport.
static float lastapplied[6] = {0, 0, 0, 0, 0, 0};

GRPVIEWPORT::GRPVIEWPORT()
{
  // Clean zeroes width, height and the projection type, so the lines after it restore a
  // full-window orthographic default.
  Clean();
  orthographicmatrix.LoadIdentity();
  perspectivematrix.LoadIdentity();
  width = 1.0f;
  height = 1.0f;
  projectiontype = GRPPROJECTIONTYPE_ORTHO;
  nearplane = 0.1f;
  farplane = 10000.0f;
  RegisterEvent(GRPXEVENT_TYPE_VIEWPORT_CHANGESIZE);
}

GRPVIEWPORT::~GRPVIEWPORT()
{
  DeRegisterEvent(GRPXEVENT_TYPE_VIEWPORT_CHANGESIZE);
  Clean();
}

void GRPVIEWPORT::Clean()
{
  needsupdate = true;
  x = 0.0f;
  y = 0.0f;
  width = 0.0f;
  height = 0.0f;
  windowwidth = 0.0f;
  windowheight = 0.0f;
  projectiontype = 0;
  nearplane = 0.0f;
  farplane = 0.0f;
  halfwidth = 1.0f;
  fieldofview = 54.0f;
  aspect = 0.0f;
  cameraindex = -1;
}

void GRPVIEWPORT::SetPosition(float newx, float newy)
{
  x = newx;
  y = newy;
}

void GRPVIEWPORT::SetSize(float newwidth, float newheight)
{
  width = newwidth;
  height = newheight;
}

void GRPVIEWPORT::ResetPlacement()
{
  SetPosition(0.0f, 0.0f);
  SetSize(1.0f, 1.0f);
}

void GRPVIEWPORT::FitScreen(GRPSCREEN* screen)
{
  if (!screen) return;
  ResetPlacement();
  // A refused screen size still resets the placement, but keeps the old window size and aspect and
  // posts no event.
  SetWindowSize((float)screen->width, (float)screen->height);
  SetPosition(0.0f, 0.0f);
}

void GRPVIEWPORT::GetPosition(float& outx, float& outy) const
{
  outx = x;
  outy = y;
}

void GRPVIEWPORT::GetSize(float& outwidth, float& outheight) const
{
  outwidth = width;
  outheight = height;
}

bool GRPVIEWPORT::SetWindowSize(float newwidth, float newheight)
{
  auto fits = [](float side) { return std::isfinite(side) && side >= 0.0f && side <= GRPVIEWPORT_MAXWINDOWSIZE; };
  if (!fits(newwidth) || !fits(newheight))
  {
    XTRACE_PRINTCOLOR(0x84, u"GRPVIEWPORT::SetWindowSize: window size %f x %f refused", static_cast<double>(newwidth),
                      static_cast<double>(newheight));
    return false;
  }
  windowwidth = newwidth;
  windowheight = newheight;
  // Example: 1920 x 1080 gives aspect 1.7778, the factor that the plane mappings apply to y.
  aspect = windowwidth / windowheight;

  GRPXEVENT event(this, GRPXEVENT_TYPE_VIEWPORT_CHANGESIZE);
  event.SetSize((int)windowwidth, (int)windowheight);
  needsupdate = true;
  PostEvent(&event);
  return true;
}

void GRPVIEWPORT::GetWindowSize(float& outwidth, float& outheight) const
{
  outwidth = windowwidth;
  outheight = windowheight;
}

void GRPVIEWPORT::SetProjection(int type)
{
  projectiontype = type;
  needsupdate = true;
}

void GRPVIEWPORT::SetFieldOfView(float degrees)
{
  fieldofview = degrees;
  needsupdate = true;
}

void GRPVIEWPORT::SetPlanes(float newnear, float newfar)
{
  // Unlike the other projection setters this leaves needsupdate alone, so new planes reach the
  // matrix only at a rebuild raised by another change.
  nearplane = newnear;
  farplane = newfar;
}

void GRPVIEWPORT::GetPlanes(float& outnear, float& outfar) const
{
  outnear = nearplane;
  outfar = farplane;
}

bool GRPVIEWPORT::UpdateProjection()
{
  if (needsupdate)
  {
    // Any other type, such as the 0 that Clean leaves, builds nothing but still clears the flag.
    if (projectiontype == GRPPROJECTIONTYPE_ORTHO)
      UpdateOrthographic();
    else if (projectiontype == GRPPROJECTIONTYPE_FRUSTUM)
      UpdateFrustum();
    needsupdate = false;
  }
  return true;
}

void GRPVIEWPORT::UpdateOrthographic()
{
  aspect = windowwidth / windowheight;
  Apply();
  const float h = halfwidth;
  // Example: halfwidth 1 on a 1920 x 1080 window spans x from -1 to 1 and y from -0.5625 to
  // 0.5625.
  orthographicmatrix.BuildOrthographic(-h, h, -h / aspect, h / aspect, nearplane, farplane);
  projectiontype = GRPPROJECTIONTYPE_ORTHO;
}

void GRPVIEWPORT::UpdateFrustum()
{
  Apply();
  aspect = windowwidth / windowheight;
  // Degrees times pi over 360 is half the angle in radians; 54 degrees at near 0.1 gives c = 0.1 ·
  // tan 27° ≈ 0.051.
  const float c = nearplane * tanf(fieldofview * 3.1415927f / 360.0f);
  perspectivematrix.BuildFrustum(-c, c, -c / aspect, c / aspect, nearplane, farplane);
  projectiontype = GRPPROJECTIONTYPE_FRUSTUM;
}

void GRPVIEWPORT::Apply()
{
  const float values[6] = {windowwidth, windowheight, x, y, width, height};
  bool same = true;
  for (int index = 0; index < 6; index++)
    if (values[index] != lastapplied[index]) same = false;
  if (same) return;
  // Fractions become pixels: x 0.5 and width 0.5 on a 1920 window give a rectangle starting at
  // pixel 960 and 960 pixels wide.
  glViewport((GLint)(windowwidth * x), (GLint)(windowheight * y), (GLsizei)(windowwidth * width),
             (GLsizei)(windowheight * height));
  for (int index = 0; index < 6; index++) lastapplied[index] = values[index];
}

void GRPVIEWPORT::ResetApplyCache()
{
  for (float& value : lastapplied) value = 0.0f;
}

GRPMATRIX* GRPVIEWPORT::GetProjectionMatrix()
{
  return projectiontype == GRPPROJECTIONTYPE_ORTHO ? &orthographicmatrix : &perspectivematrix;
}

void GRPVIEWPORT::CopyFrom(GRPVIEWPORT* other)
{
  if (!other || other == this) return;
  name.Set(other->name.Get());
  needsupdate = other->needsupdate;
  x = other->x;
  y = other->y;
  width = other->width;
  height = other->height;
  windowwidth = other->windowwidth;
  windowheight = other->windowheight;
  projectiontype = other->projectiontype;
  nearplane = other->nearplane;
  farplane = other->farplane;
  halfwidth = other->halfwidth;
  fieldofview = other->fieldofview;
  aspect = other->aspect;
  orthographicmatrix = other->orthographicmatrix;
  perspectivematrix = other->perspectivematrix;
  cameraindex = other->cameraindex;
}

GRPPOINT GRPVIEWPORT::WindowToPlane(float u, float v, float z) const
{
  // Example: aspect 2 maps (0.75, 1) to (0.5, 0.5); dividing y by aspect gives both axes the same
  // unit length.
  return GRPPOINT(2.0f * u - 1.0f, (2.0f * v - 1.0f) / aspect, z);
}

GRPPOINT GRPVIEWPORT::WindowToPlaneFlipped(float u, float v, float z) const
{
  return GRPPOINT(2.0f * u - 1.0f, (1.0f - 2.0f * v) / aspect, z);
}

GRPPOINT GRPVIEWPORT::PlaneToWindow(float px, float py) const
{
  // Inverse of WindowToPlane: with aspect 2, (0.5, 0.5) returns to (0.75, 1).
  return GRPPOINT((px + 1.0f) / 2.0f, (py * aspect + 1.0f) / 2.0f, 0.0f);
}

GRPPOINT GRPVIEWPORT::PlaneToWindowFlipped(float px, float py) const
{
  return GRPPOINT((px + 1.0f) / 2.0f, (1.0f - py * aspect) / 2.0f, 0.0f);
}

GRPPOINT GRPVIEWPORT::PixelToPlane(float px, float py) const
{
  // Pixels become window fractions, then fractions of this viewport: pixel 1440 of 1920 with x 0.5
  // and width 0.5 gives u = (0.75 - 0.5) / 0.5 = 0.5.
  const float u = (px / windowwidth - x) / width;
  const float v = (py / windowheight - y) / height;
  return WindowToPlane(u, v, 0.0f);
}
