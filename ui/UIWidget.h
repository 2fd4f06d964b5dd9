// The root of the widget toolkit: a named node of the widget tree that
// belongs to one manager, knows its parent, carries the type code the drawer
// reads and the interaction flags of the per-frame update, and passes UI
// events up the tree (HandleEvent) to the manager. UIEVENT is the event that
// travels that way.
#pragma once

#include <cstdint>

#include "base/XEvent.h"
#include "base/XObserver.h"
#include "base/XString.h"
#include "base/XSubject.h"
#include "base/XVector.h"
#include "graphic/scene/GRPPoint.h"

class UIMANAGER;

enum UIWIDGET_TYPE : int
{
  UIWIDGET_TYPE_BASE = 0,
  UIWIDGET_TYPE_CONTAINER = 1,
  UIWIDGET_TYPE_FORM = 2,
  UIWIDGET_TYPE_TEXT = 3,
  UIWIDGET_TYPE_BUTTON = 4,
  UIWIDGET_TYPE_PROGRESSBAR = 5,
  UIWIDGET_TYPE_IMAGE = 6,
  UIWIDGET_TYPE_VIDEO = 7,
  UIWIDGET_TYPE_LIST = 8,
  UIWIDGET_TYPE_TAB = 9,
  UIWIDGET_TYPE_LAYOUT = 10,
  UIWIDGET_TYPE_SCISSOR = 11,
  UIWIDGET_TYPE_COMBOBOX = 12,
  UIWIDGET_TYPE_3DMODEL = 13,
  UIWIDGET_TYPE_SCROLLBAR = 16,
  UIWIDGET_TYPE_ZOOM = 17,
};

enum UIWIDGET_FLAG : uint32_t
{
  UIWIDGET_FLAG_HOVER = 0x01,
  UIWIDGET_FLAG_PRESSSTART = 0x02,
  UIWIDGET_FLAG_PRESSED = 0x04,
  UIWIDGET_FLAG_LONGPRESS = 0x08,
  UIWIDGET_FLAG_TOGGLED = 0x10,
  UIWIDGET_FLAG_USER1 = 0x20,
  UIWIDGET_FLAG_USER2 = 0x40,
  UIWIDGET_FLAG_DRAGGING = 0x80,
};

// Family and type of every UI event.
inline constexpr unsigned int UIEVENT_TYPE = 0x1000;

enum UIEVENT_SUBTYPE : uint32_t
{
  UIEVENT_SUBTYPE_POSITION = 0x1001,
  UIEVENT_SUBTYPE_SIZE = 0x1002,
  UIEVENT_SUBTYPE_PRESS = 0x1004,
  UIEVENT_SUBTYPE_TOGGLE = 0x1006,
  UIEVENT_SUBTYPE_FLAGS = 0x1008,
  UIEVENT_SUBTYPE_DIALOGOK = 0x1009,
  UIEVENT_SUBTYPE_DIALOGCANCEL = 0x100A,
};

class UIWIDGET;

class UIEVENT : public XEVENT
{
 public:
  // The subject is the widget that raised the event (null for the flags
  // event, the manager when it publishes); type and family are both the
  // type given.
  UIEVENT(XSUBJECT* subject, unsigned int type);
  ~UIEVENT() override {}

  void SetSubType(uint32_t value) { subtype = value; }
  uint32_t GetSubType() const { return subtype; }
  void SetWidget(UIWIDGET* value) { widget = value; }
  UIWIDGET* GetWidget() const { return widget; }
  void SetFlags(uint32_t value) { flags = value; }
  uint32_t GetFlags() const { return flags; }

 private:
  uint32_t subtype;
  UIWIDGET* widget;
  uint32_t flags;
};

class UIWIDGET : public XSUBJECT, public XOBSERVER
{
 public:
  UIWIDGET(const XCHAR* name, UIMANAGER* manager);
  // Copies everything but the parent and the layout-changed flag.
  explicit UIWIDGET(UIWIDGET* other);
  // Tells the manager the widget is gone (out of its deletion queue and of
  // every slot that names it); children and parent are left alone. A widget
  // that outlives its manager has no manager by then.
  ~UIWIDGET() override;

  UIWIDGET(const UIWIDGET&) = delete;
  UIWIDGET& operator=(const UIWIDGET&) = delete;

  virtual void SetTypeCode() { typecode = UIWIDGET_TYPE_BASE; }
  virtual void SetName(const XCHAR* text) { name.Set(text); }
  virtual XSTRING* GetName() { return &name; }
  virtual void SetTag(const XCHAR* text) { tag.Set(text); }
  virtual XSTRING* GetTag() { return &tag; }
  // A new widget of the same class built by its copy constructor; null when
  // it cannot be allocated.
  virtual UIWIDGET* Clone();
  // Raises the manager's relayout flag; answers the child's SetParent(this).
  virtual bool AddChild(UIWIDGET* child);
  virtual UIWIDGET* GetChild(int index) { return nullptr; }
  virtual UIWIDGET* GetChild(XSTRING& name) { return nullptr; }
  virtual XVECTOR<UIWIDGET*>* GetChildren(XSTRING& name) { return nullptr; }
  virtual XVECTOR<UIWIDGET*>* GetChildren() { return nullptr; }
  virtual UIWIDGET* FindChild(const XCHAR* name) { return nullptr; }
  virtual UIWIDGET* FindChild(XSTRING& name) { return nullptr; }
  virtual XVECTOR<UIWIDGET*>* FindChildren(const XCHAR* name) { return nullptr; }
  virtual XVECTOR<UIWIDGET*>* FindChildren(XSTRING& name) { return nullptr; }
  virtual UIWIDGET* FindChildRecursive(const XCHAR* name) { return nullptr; }
  virtual UIWIDGET* FindChildRecursive(XSTRING& name) { return nullptr; }
  virtual XVECTOR<UIWIDGET*>* FindChildrenRecursive(const XCHAR* name) { return nullptr; }
  virtual XVECTOR<UIWIDGET*>* FindChildrenRecursive(XSTRING& name) { return nullptr; }
  virtual bool RemoveChild(XSTRING& name) { return false; }
  virtual bool RemoveChild(int index) { return false; }
  virtual bool RemoveChild(UIWIDGET* child) { return false; }
  virtual bool RemoveAllChildren() { return false; }
  // Stores the parent; a non-null parent is then asked to list this widget
  // (its AddChildToList answer is returned).
  virtual bool SetParent(UIWIDGET* widget);
  virtual void SetParentOnly(UIWIDGET* widget) { parent = widget; }
  virtual UIWIDGET* GetParent() { return parent; }
  virtual bool Update(uint32_t* counter) { return true; }
  virtual bool UpdateInteraction(int depth) { return true; }
  virtual void OnPreUpdate() {}
  virtual void OnPostUpdate() {}
  // False consumes the event: it goes no further up the tree.
  virtual bool HandleInternalEvent(XEVENT* event) { return true; }
  virtual void SetActive(bool value) { active = value; }
  // Both the current and the previous flags.
  virtual void SetFlags(uint32_t value)
  {
    flags = value;
    previousflags = value;
  }
  virtual void SetUserFlag1(bool value) { SetFlagBit(UIWIDGET_FLAG_USER1, value); }
  virtual bool GetUserFlag1() { return (flags & UIWIDGET_FLAG_USER1) != 0; }
  virtual void SetUserFlag2(bool value) { SetFlagBit(UIWIDGET_FLAG_USER2, value); }
  virtual bool GetUserFlag2() { return (flags & UIWIDGET_FLAG_USER2) != 0; }
  virtual void UpdateRelativeGeometry() {}
  virtual UIWIDGET* HitTest(bool forced, float zoom, float zoomx, float zoomy) { return nullptr; }
  // (0, 0); the stored extent is not touched.
  virtual GRPPOINT ComputeExtent() { return GRPPOINT(); }
  virtual GRPPOINT GetExtent() { return extent; }
  virtual void UpdateAbsoluteGeometry() {}
  virtual void DeleteChildren() {}
  virtual bool AddChildToList(UIWIDGET* child) { return false; }

  // The routing step: the widget's own HandleInternalEvent, then (unless
  // consumed, or the event is the widget's own) the parent, or the manager
  // at the root.
  void HandleEvent(XEVENT* event) override;

  int GetTypeCode() const { return typecode; }
  bool IsActive() const { return active; }
  UIMANAGER* GetManager() const { return manager; }
  uint32_t GetFlags() const { return flags; }
  uint32_t GetPreviousFlags() const { return previousflags; }
  bool IsLayoutChanged() const { return layoutchanged; }
  void SetLayoutChanged(bool value) { layoutchanged = value; }

  // Kept by the manager's deletion queue: whether the widget waits in it.
  bool IsQueuedForDelete() const { return queuedfordelete; }
  void SetQueuedForDelete(bool value) { queuedfordelete = value; }

 protected:
  void SetFlagBit(uint32_t bit, bool value)
  {
    if (value)
      flags |= bit;
    else
      flags &= ~bit;
  }

  bool layoutchanged;
  XSTRING name;
  XSTRING tag;
  UIMANAGER* manager;
  UIWIDGET* parent;
  bool active;
  int typecode;
  uint32_t previousflags;
  uint32_t flags;
  GRPPOINT extent;

 private:
  // The manager links its live widgets through these and clears the
  // manager pointer of those that outlive it.
  friend class UIMANAGER;

  bool queuedfordelete;
  UIWIDGET* previousofmanager;
  UIWIDGET* nextofmanager;
};
