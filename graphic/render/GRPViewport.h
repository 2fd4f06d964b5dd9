// A view inside the window: placement as fractions of the window, the
// window size in pixels and the projection (1 orthographic, 2 perspective).
// A change of window size is posted as the event 0x2011.
#pragma once

#include "base/XSubject.h"
#include "graphic/scene/GRPMatrix.h"
#include "graphic/scene/GRPNamed.h"
#include "graphic/scene/GRPPoint.h"

class GRPSCREEN;

// The largest window side a viewport takes, in pixels: beyond any screen or
// render target, and a whole number an int holds exactly.
inline constexpr float GRPVIEWPORT_MAXWINDOWSIZE = 16777216.0f;

enum GRPPROJECTIONTYPE
{
  GRPPROJECTIONTYPE_ORTHO = 1,
  GRPPROJECTIONTYPE_FRUSTUM = 2
};

class GRPVIEWPORT : public XSUBJECT, public virtual GRPNAMED
{
 public:
  GRPVIEWPORT();
  ~GRPVIEWPORT() override;

  void SetPosition(float x, float y);
  void SetSize(float width, float height);
  void ResetPlacement();
  void GetPosition(float& x, float& y) const;
  void GetSize(float& width, float& height) const;

  // The window size in pixels. A size that is not finite, negative or above
  // GRPVIEWPORT_MAXWINDOWSIZE is refused with a trace (false): the viewport
  // keeps its size and posts nothing.
  bool SetWindowSize(float width, float height);
  // Placement (0, 0) x (1, 1) and the window size of the screen.
  void FitScreen(GRPSCREEN* screen);
  void GetWindowSize(float& width, float& height) const;
  float GetAspectRatio() const { return aspect; }

  void SetProjection(int type);
  int GetProjection() const { return projectiontype; }
  void SetFieldOfView(float degrees);
  float GetFieldOfView() const { return fieldofview; }
  void SetHalfWidth(float value) { halfwidth = value; }
  float GetHalfWidth() const { return halfwidth; }
  void SetPlanes(float nearplane, float farplane);
  void GetPlanes(float& nearplane, float& farplane) const;
  void SetCameraIndex(int index) { cameraindex = index; }
  int GetCameraIndex() const { return cameraindex; }
  bool IsMarkedForUpdate() const { return needsupdate; }

  bool UpdateProjection();
  void UpdateOrthographic();
  // Another name of the orthographic build.
  void UpdatePerspective() { UpdateOrthographic(); }
  void UpdateFrustum();
  void Apply();
  GRPMATRIX* GetProjectionMatrix();

  void CopyFrom(GRPVIEWPORT* other);

  GRPPOINT WindowToPlane(float u, float v, float z) const;
  GRPPOINT WindowToPlane(GRPPOINT point) const { return WindowToPlane(point.x, point.y, point.z); }
  GRPPOINT WindowToPlaneFlipped(float u, float v, float z) const;
  GRPPOINT WindowToPlaneFlipped(GRPPOINT point) const { return WindowToPlaneFlipped(point.x, point.y, point.z); }
  // A screen fraction (y down) as a point of the plane: (2·fx − 1,
  // (1 − 2·fy) / aspect, z).
  GRPPOINT NormalizedToScene(float fx, float fy, float z) const { return WindowToPlaneFlipped(fx, fy, z); }
  GRPPOINT PlaneToWindow(float x, float y) const;
  GRPPOINT PlaneToWindow(GRPPOINT point) const { return PlaneToWindow(point.x, point.y); }
  GRPPOINT PlaneToWindowFlipped(float x, float y) const;
  GRPPOINT PlaneToWindowFlipped(GRPPOINT point) const { return PlaneToWindowFlipped(point.x, point.y); }
  GRPPOINT PixelToPlane(float px, float py) const;
  GRPPOINT PixelToPlane(GRPPOINT point) const { return PixelToPlane(point.x, point.y); }

  // The glViewport cache shared by every viewport: forgets the last call, so
  // that the next Apply reaches OpenGL.
  static void ResetApplyCache();

 private:
  void Clean();

  bool needsupdate;
  float x;
  float y;
  float width;
  float height;
  float windowwidth;
  float windowheight;
  int projectiontype;
  float nearplane;
  float farplane;
  float halfwidth;
  float fieldofview;
  float aspect;
  GRPMATRIX orthographicmatrix;
  GRPMATRIX perspectivematrix;
  int cameraindex;
};
