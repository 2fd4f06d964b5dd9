// The abstract drawing style: the one operation a style offers is drawing
// one widget of its manager's tree.
#pragma once

class UIMANAGER;
class UIWIDGET;

class UISTYLE
{
 public:
  UISTYLE() : manager(nullptr) {}
  virtual ~UISTYLE() {}

  virtual bool DrawWidget(UIWIDGET* widget) = 0;

  // Set by UIMANAGER::SetStyleDrawer.
  void SetManager(UIMANAGER* value) { manager = value; }
  UIMANAGER* GetManager() { return manager; }

 protected:
  UIMANAGER* manager;
};
