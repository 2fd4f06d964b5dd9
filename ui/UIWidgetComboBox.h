// A combo box: a background picture, a drop button at its right end and
// entry widgets made by a list adapter. Pressing the drop button hangs the
// entries below the box (when there are more than two) and makes the box
// the manager's open combo box; the next press that reaches it picks the
// entry under the pointer, shows a copy of it in the box and closes it.
#pragma once

#include <cstdint>

#include "UIWidgetContainer.h"

class UILISTADAPTERBASE;
class UIWIDGETBUTTON;
class UIWIDGETIMAGE;

class UIWIDGETCOMBOBOX : public UIWIDGETCONTAINER
{
 public:
  UIWIDGETCOMBOBOX(const XCHAR* name, UIMANAGER* manager);
  // The part and entry pointers name the copy's children at the source's
  // indexes; the adapter is not copied.
  explicit UIWIDGETCOMBOBOX(UIWIDGETCOMBOBOX* other);
  ~UIWIDGETCOMBOBOX() override;

  void SetTypeCode() override { typecode = UIWIDGET_TYPE_COMBOBOX; }
  UIWIDGET* Clone() override;

  // Not owned.
  void SetAdapter(UILISTADAPTERBASE* value) { adapter = value; }
  UILISTADAPTERBASE* GetAdapter() { return adapter; }
  // A drop button of the manager's creator helper, "DropButton", replaces
  // the current one.
  void SetDropButtonImages(const XCHAR* normal, const XCHAR* hover, const XCHAR* pressed);
  // Replaces the entries by one per adapter item (inactive) and shows a
  // copy of the selected one.
  void Populate();

  int GetSelectedIndex() const { return selectedindex; }
  void SetSelectedIndex(int value) { selectedindex = value; }
  UIWIDGETBUTTON* GetDropButton() { return dropbutton; }
  UIWIDGETIMAGE* GetBackground() { return background; }
  UIWIDGET* GetShownEntry() { return shownentry; }
  XVECTOR<UIWIDGETCONTAINER*>* GetEntries() { return &entries; }
  bool IsOpened() const { return opened; }

  // Only the box's own flag: the entries keep theirs.
  void SetActive(bool value) override { active = value; }
  bool OnPreDraw(uint32_t* counter) override { return true; }
  bool OnPostInteraction(int depth) override { return true; }
  void OnPreUpdate() override {}
  void OnPostUpdate() override {}
  // Hover flags of the entries under the pointer.
  bool OnInteraction(int depth) override;
  // Opening on the drop button's press, choosing on the next press.
  bool HandleInternalEvent(XEVENT* event) override;
  // The drop button as a square at the right end, the entries below the
  // box, one box height each.
  void ComputeAbsoluteRect() override;

 private:
  // A copy of the entry, active and filling the box, becomes the shown
  // entry.
  void ShowEntry(UIWIDGETCONTAINER* entry);
  // The drop button moves to the end of the child list.
  void DropButtonLast();

  int selectedindex;
  UIWIDGETBUTTON* dropbutton;
  UIWIDGETIMAGE* background;
  UIWIDGET* shownentry;
  bool opened;
  XVECTOR<UIWIDGETCONTAINER*> entries;
  UILISTADAPTERBASE* adapter;
};
