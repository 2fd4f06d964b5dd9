// The widget drawing pass: a render pass of the scene that shows the user
// interface. It ignores its own element list and walks its manager's widget
// tree every frame, placing the graphics cache's shared quad (images,
// video), text boxes (text fitted to the widget's height by the font's
// vertical metrics) and models (fitted to the widget's rectangle) on the
// screen and drawing each at once. Lists and scissor containers narrow a
// clip stack of scissor rectangles for their subtree, zoom widgets push a
// zoom that scales the rectangles below them, and a debug switch outlines
// every widget in pink.
//
// Scene units: the drawer takes a screen fraction through the viewport's
// NormalizedToScene and multiplies both coordinates by the screen width W,
// so the screen spans -W..W across and -H..H up; the application gives the
// scene an orthographic projection of half width W to match (two units to
// a pixel).
#pragma once

#include "UIGRPObjectBuilder.h"
#include "UIScissor.h"
#include "UIStyle.h"
#include "UIZoom.h"
#include "base/XList.h"
#include "graphic/render/GRPPass.h"
#include "graphic/scene/GRPPoint.h"

class GRPSCENE;
class UIWIDGETCONTAINER;

class UISTYLEDRAWER : public UISTYLE, public GRPPASS
{
 public:
  // A pass of the scene with blending added to its state (flags 0xA6) and
  // the graphics cache for that scene.
  UISTYLEDRAWER(GRPSCENE* scene, const XCHAR* name);
  // Deletes the cache and every graphics object in it.
  ~UISTYLEDRAWER() override;

  UISTYLEDRAWER(const UISTYLEDRAWER&) = delete;
  UISTYLEDRAWER& operator=(const UISTYLEDRAWER&) = delete;

  // Clears the drawer's own members (the pass's are the pass's).
  void Clean() override;
  // The frame: the pass's state with blending mode 5, the tree from the
  // root, the pointer image over it, the outlines when debugging. False
  // without a manager (nothing drawn, the pass not begun).
  bool Draw() override;
  bool Execute() override { return Draw(); }

  // One widget without its children; false for a null widget, a type that
  // draws nothing of its own, and a graphics object that cannot be had.
  bool DrawWidget(UIWIDGET* widget) override;
  // The widget, then its active children in order; then its clip or zoom
  // entry is popped.
  void DrawTree(UIWIDGET* widget);

  void SetDebug(bool value) { debug = value; }
  bool GetDebug() const { return debug; }

  // Narrowed to the top entry when intersect is set and the stack is not
  // empty; the scissor test then shows the new top.
  void PushScissor(int x1, int y1, int x2, int y2, bool intersect);
  // The previous entry again, or the scissor test off.
  void PopScissor();
  void PushZoom(float factor, float centerx, float centery);
  void PopZoom();
  // The top zoom (only the top one) on a rectangle and its sizes; nothing
  // with an empty stack.
  void ApplyZoom(float& left, float& top, float& right, float& bottom, float& width, float& height);

  // Four pink lines round the widget, then its active children's.
  void DrawDebugTree(UIWIDGET* widget);
  // One line of the "PNK" program between two scene points, made, drawn
  // and deleted at once.
  void DrawDebugLine(const GRPPOINT& a, const GRPPOINT& b);

  GRPSCENE* GetDrawScene() { return drawscene; }
  UIGRPOBJECTBUILDER* GetBuilder() { return builder; }
  XLIST<UISCISSOR>* GetScissors() { return &scissors; }
  XLIST<UIZOOM>* GetZooms() { return &zooms; }

 private:
  // The model file of a 3D-model widget; null for any other widget.
  static const XCHAR* GetModelFile(UIWIDGET* widget);
  // The camera's view, the viewport's projection and their product.
  void UpdateCameraMatrices();
  // Blending mode 5 and the element's own program, then its draw.
  void DrawElement(GRPELEMENT* element);
  // The widget's (zoomed, when asked) rectangle and the image placement of
  // its top-left corner: w and h are half the quad's size in scene units;
  // (cx, cy) the quad's centre, rotated about the pivot (image and model) or
  // the corner (video) when the z angle is not 0.
  void PlaceRect(UIWIDGETCONTAINER* container, bool zoomed, bool aboutpivot, float& w, float& h, float& cx,
                 float& cy);
  bool DrawImage(UIWIDGET* widget, bool video);
  bool DrawText(UIWIDGET* widget);
  bool DrawModel(UIWIDGET* widget);
  bool PushWidgetScissor(UIWIDGET* widget);
  void ApplyScissorTop();

  GRPSCENE* drawscene;
  UIGRPOBJECTBUILDER* builder;
  XLIST<UISCISSOR> scissors;
  XLIST<UIZOOM> zooms;
  bool debug;
};
