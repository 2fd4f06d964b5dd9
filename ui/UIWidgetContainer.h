// The widget with children and geometry, from which every widget of the
// toolkit derives: position and size in UI units relative to the parent,
// the effective rectangle (with the fill-parent rules) and the rectangle as
// fractions of the screen, the hit test, the hover, press, long-press and
// drag flags made from the pointer's left button, dragging, and the
// position, size and flags events.
#pragma once

#include <cstdint>

#include "UIWidget.h"

class UIWIDGETLAYOUT;

// The pointer button the widgets react to (the left mouse button).
inline constexpr int UIWIDGET_POINTERBUTTON = 107;

class UIWIDGETCONTAINER : public UIWIDGET
{
 public:
  UIWIDGETCONTAINER(const XCHAR* name, UIMANAGER* manager);
  // Every field of the source; its children cloned and appended, its
  // layouts shared.
  explicit UIWIDGETCONTAINER(UIWIDGETCONTAINER* other);
  // Deletes the subtree and takes the widget out of its parent's list.
  ~UIWIDGETCONTAINER() override;

  void SetTypeCode() override { typecode = UIWIDGET_TYPE_CONTAINER; }
  UIWIDGET* Clone() override;

  // The child at the index; null out of range.
  UIWIDGET* GetChild(int index) override;
  UIWIDGET* GetChild(XSTRING& name) override;
  // New vectors owned by the caller.
  XVECTOR<UIWIDGET*>* GetChildren(XSTRING& name) override;
  XVECTOR<UIWIDGET*>* GetChildren() override { return &children; }
  UIWIDGET* FindChild(const XCHAR* name) override;
  UIWIDGET* FindChild(XSTRING& name) override;
  XVECTOR<UIWIDGET*>* FindChildren(const XCHAR* name) override;
  XVECTOR<UIWIDGET*>* FindChildren(XSTRING& name) override;
  // The direct children first, then each child's own search in order.
  UIWIDGET* FindChildRecursive(const XCHAR* name) override;
  UIWIDGET* FindChildRecursive(XSTRING& name) override;
  // The direct children of the name, then each child's GetChild(name):
  // two levels, not the whole subtree.
  XVECTOR<UIWIDGET*>* FindChildrenRecursive(const XCHAR* name) override;
  XVECTOR<UIWIDGET*>* FindChildrenRecursive(XSTRING& name) override;
  // Removal by name or index leaves the child's parent pointer; removal of
  // the widget itself clears it.
  bool RemoveChild(XSTRING& name) override;
  bool RemoveChild(int index) override;
  bool RemoveChild(UIWIDGET* child) override;
  // Empties the list without deleting or re-parenting; false when it held
  // no storage.
  bool RemoveAllChildren() override;
  bool Update(uint32_t* counter) override;
  bool UpdateInteraction(int depth) override;
  bool HandleInternalEvent(XEVENT* event) override { return true; }
  void UpdateRelativeGeometry() override;
  UIWIDGET* HitTest(bool forced, float zoom, float zoomx, float zoomy) override;
  GRPPOINT ComputeExtent() override;
  void UpdateAbsoluteGeometry() override;
  void DeleteChildren() override;
  bool AddChildToList(UIWIDGET* child) override;

  // Moves the widget to the index, the later children shifting up; an
  // index past the end is ignored. The widget's parent is not changed.
  virtual bool InsertChild(int index, UIWIDGET* widget);
  virtual void SetPosition(int x, int y);
  virtual void SetX(int x);
  virtual void SetY(int y);
  virtual void SetSize(uint32_t width, uint32_t height);
  virtual void SetWidth(uint32_t width);
  virtual void SetHeight(uint32_t height);
  virtual void SetRotation(float x, float y, float z)
  {
    rotation[0] = x;
    rotation[1] = y;
    rotation[2] = z;
  }
  virtual void SetRotationPivot(int x, int y)
  {
    pivotx = x;
    pivoty = y;
  }
  virtual void SetDepth(int value) { depth = value; }
  virtual int GetDepth() { return depth; }
  virtual void SetHorizontalAnchor(int value) { horizontalanchor = value; }
  virtual void SetVerticalAnchor(int value) { verticalanchor = value; }
  virtual int GetHorizontalAnchor() { return horizontalanchor; }
  virtual int GetVerticalAnchor() { return verticalanchor; }
  virtual void SetFillParentWidth(int value) { fillparentwidth = value; }
  virtual void SetFillParentHeight(int value) { fillparentheight = value; }
  virtual int GetFillParentWidth() { return fillparentwidth; }
  virtual int GetFillParentHeight() { return fillparentheight; }
  virtual bool IsPressable() { return pressable; }
  virtual void SetPressable(bool value) { pressable = value; }
  virtual bool IsHoverable() { return hoverable; }
  virtual void SetHoverable(bool value) { hoverable = value; }
  virtual bool IsDraggable() { return draggable; }
  virtual void SetDraggable(bool value) { draggable = value; }
  virtual void SetClipChildren(bool value) { clipchildren = value; }
  virtual void Reserved(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {}
  virtual void SetLocked(bool value) { locked = value; }
  virtual bool IsLocked() { return locked; }
  virtual void SetAlignment(int horizontal, int vertical)
  {
    SetHorizontalAlignment(horizontal);
    SetVerticalAlignment(vertical);
  }
  // 1 or 2; anything else is ignored.
  virtual void SetHorizontalAlignment(int value)
  {
    if (value == 1 || value == 2) horizontalalignment = value;
  }
  // 3 or 4; anything else is ignored.
  virtual void SetVerticalAlignment(int value)
  {
    if (value == 3 || value == 4) verticalalignment = value;
  }
  virtual int GetHorizontalAlignment() { return horizontalalignment; }
  virtual int GetVerticalAlignment() { return verticalalignment; }
  // Keeps the layout (not owned) and sends it a size event.
  virtual void AddLayout(UIWIDGETLAYOUT* layout);
  virtual void UpdateRelativeRect();
  // Reads the pointer and the left button; true when the pointer lies
  // strictly inside the rectangle zoomed by zoom about (zoomx, zoomy).
  virtual bool IsCursorInside(float zoom, float zoomx, float zoomy);
  virtual bool OnPreDraw(uint32_t* counter) { return true; }
  virtual bool OnPostDraw(uint32_t* counter) { return true; }
  virtual bool OnInteraction(int depth) { return true; }
  virtual bool OnPostInteraction(int depth) { return true; }
  virtual void DragToCursor();
  virtual void UpdateInteractionFlags();
  virtual void ComputeAbsoluteRect();

  int GetX() const { return x; }
  int GetY() const { return y; }
  uint32_t GetWidth() const { return width; }
  uint32_t GetHeight() const { return height; }
  XVECTOR<UIWIDGETLAYOUT*>* GetLayouts() { return &layouts; }

  // Each value times the manager's screen scale over 160, truncated.
  void SetPositionScaled(float x, float y);
  void SetXScaled(float x);
  void SetYScaled(float y);
  void SetSizeScaled(float width, float height);
  void SetWidthScaled(float width);
  void SetHeightScaled(float height);

  // The rectangle as fractions of the UI area (y down).
  float GetLeft() const { return left; }
  float GetTop() const { return top; }
  float GetRight() const { return right; }
  float GetBottom() const { return bottom; }
  // Replaces the rectangle until the next geometry update (the drawer's
  // zoom writes the zoomed rectangle back).
  void SetRect(float l, float t, float r, float b)
  {
    left = l;
    top = t;
    right = r;
    bottom = b;
  }
  // The effective rectangle in UI units, relative to the parent.
  int GetEffectiveX() const { return effectivex; }
  int GetEffectiveY() const { return effectivey; }
  uint32_t GetEffectiveWidth() const { return effectivewidth; }
  uint32_t GetEffectiveHeight() const { return effectiveheight; }
  bool IsEffectiveRectComputed() const { return effectivecomputed; }
  // Gives the widget its effective rectangle for this frame from outside
  // (a composite widget placing its parts) and marks it computed, so its
  // own computation leaves it alone.
  void SetEffectiveRect(int ex, int ey, uint32_t ew, uint32_t eh)
  {
    effectivex = ex;
    effectivey = ey;
    effectivewidth = ew;
    effectiveheight = eh;
    effectivecomputed = true;
  }

  const float* GetRotation() const { return rotation; }
  int GetRotationPivotX() const { return pivotx; }
  int GetRotationPivotY() const { return pivoty; }
  bool GetClipChildren() const { return clipchildren; }
  bool IsHit() const { return ishit; }
  bool IsJustPressedInside() const { return justpressedinside; }
  bool IsPressedInside() const { return pressedinside; }
  bool IsLongPressInside() const { return longpressinside; }
  bool IsJustReleased() const { return justreleased; }
  void GetCursor(float& cx, float& cy) const
  {
    cx = cursorx;
    cy = cursory;
  }
  void GetPreviousCursor(float& cx, float& cy) const
  {
    cx = previouscursorx;
    cy = previouscursory;
  }
  void GetPressCursor(float& cx, float& cy) const
  {
    cx = presscursorx;
    cy = presscursory;
  }
  void GetGrabOffset(float& gx, float& gy) const
  {
    gx = grabx;
    gy = graby;
  }

  // The widget as a container, or null (a plain widget has no geometry).
  static UIWIDGETCONTAINER* AsContainer(UIWIDGET* widget);

 protected:
  // Calls the function on every non-null child, in child order.
  template <typename F>
  void ForEachChild(F function)
  {
    for (uint32_t c = 0; c < children.GetSize(); c++)
    {
      UIWIDGET* child = children.GetUnchecked(c);
      if (child) function(child);
    }
  }
  // Delivers a position or size event built on this container.
  void RaiseGeometryEvent(uint32_t subtype);
  // Copies the field of the source's child that lies at the same index as
  // the source's pointer; null when the pointer is not one of its children.
  UIWIDGET* MatchingChild(UIWIDGETCONTAINER* source, UIWIDGET* pointer);
  // The manager's UI size as floats (0 without a manager).
  void GetUISize(float& w, float& h) const;

  float left;
  float top;
  float right;
  float bottom;
  int effectivex;
  int effectivey;
  uint32_t effectivewidth;
  uint32_t effectiveheight;
  bool effectivecomputed;
  XVECTOR<UIWIDGET*> children;
  int x;
  int y;
  uint32_t width;
  uint32_t height;
  float rotation[3];
  int pivotx;
  int pivoty;
  int horizontalanchor;
  int verticalanchor;
  bool pressable;
  bool hoverable;
  bool draggable;
  bool clipchildren;
  bool ishit;
  bool justpressedinside;
  bool pressedinside;
  bool longpressinside;
  bool justreleased;
  float previouscursorx;
  float previouscursory;
  float cursorx;
  float cursory;
  float presscursorx;
  float presscursory;
  float grabx;
  float graby;
  bool locked;
  int fillparentwidth;
  int fillparentheight;
  int horizontalalignment;
  int verticalalignment;
  int depth;
  XVECTOR<UIWIDGETLAYOUT*> layouts;
};
