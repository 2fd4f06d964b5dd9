/*
 * Builds a combo box from ordinary widgets: a background image and a toggle drop button made by
 * the constructor, one inactive entry per adapter item made by Populate, and a cloned copy of the
 * selected entry shown in the box. HandleInternalEvent opens and closes the box from the flags
 * events that climb up from the drop button, using the manager's open combo box slot.
 */
#include "UIWidgetComboBox.h"

#include <new>

#include "UIListAdapter.h"
#include "UIManager.h"
#include "UIWidgetButton.h"
#include "UIWidgetCreatorHelper.h"
#include "UIWidgetImage.h"

namespace
{
// Clears the pointer state a hidden widget and its subtree kept from the
// last time they were shown: shown again, they would otherwise report it
// as a change, and such an event reaching the box in the frame that opens
// it would close it again at once.
void ForgetFlags(UIWIDGET* widget)
{
  if (!widget) return;
  widget->SetFlags(0);
  XVECTOR<UIWIDGET*>* list = widget->GetChildren();
  for (uint32_t c = 0; list && c < list->GetSize(); c++) ForgetFlags(list->GetUnchecked(c));
}
}  // namespace

UIWIDGETCOMBOBOX::UIWIDGETCOMBOBOX(const XCHAR* name, UIMANAGER* manager)
    : UIWIDGETCONTAINER(name, manager),
      selectedindex(0),
      dropbutton(nullptr),
      background(nullptr),
      shownentry(nullptr),
      opened(false),
      adapter(nullptr)
{
  typecode = UIWIDGET_TYPE_COMBOBOX;
  background = new (std::nothrow) UIWIDGETIMAGE(name, manager);
  if (background)
  {
    background->SetFillParentWidth(1);
    background->SetFillParentHeight(1);
    background->SetImage(u"background_move.png", nullptr);
    // The background is added first, so later children come after it in Update and win over it in
    // HitTest.
    AddChild(background);
  }
  dropbutton = new (std::nothrow) UIWIDGETBUTTON(name, manager);
  if (dropbutton)
  {
    UIWIDGETIMAGE* image = new (std::nothrow) UIWIDGETIMAGE(name, manager);
    if (image)
    {
      // Not hit itself: a press lands on the button, which opens the box.
      image->SetPressable(false);
      image->SetFillParentWidth(1);
      image->SetFillParentHeight(1);
      dropbutton->SetNormalImage(image);
      dropbutton->AddChild(image);
    }
    // As a toggle, the button stays pressed after the opening press until closing clears its
    // flags.
    dropbutton->SetToggle(true);
    AddChild(dropbutton);
  }
}

UIWIDGETCOMBOBOX::UIWIDGETCOMBOBOX(UIWIDGETCOMBOBOX* other)
    : UIWIDGETCONTAINER(other),
      selectedindex(other->selectedindex),
      dropbutton(dynamic_cast<UIWIDGETBUTTON*>(MatchingChild(other, other->dropbutton))),
      background(dynamic_cast<UIWIDGETIMAGE*>(MatchingChild(other, other->background))),
      shownentry(MatchingChild(other, other->shownentry)),
      opened(other->opened),
      adapter(nullptr)
{
  // Entries map by index like the parts; one that is not a container child of the source is
  // dropped.
  for (uint32_t c = 0; c < other->entries.GetSize(); c++)
  {
    UIWIDGETCONTAINER* entry = AsContainer(MatchingChild(other, other->entries.GetUnchecked(c)));
    if (entry) entries.Add(entry);
  }
}

// An open box leaves the manager's slot free behind it through the widget
// destructor, which also knows whether the manager is still there.
UIWIDGETCOMBOBOX::~UIWIDGETCOMBOBOX() { entries.DeleteAll(); }

UIWIDGET* UIWIDGETCOMBOBOX::Clone() { return new (std::nothrow) UIWIDGETCOMBOBOX(this); }

void UIWIDGETCOMBOBOX::DropButtonLast()
{
  // Keeping the drop button as the last child lets it win HitTest over entries and shown copies
  // added after it.
  if (!dropbutton || !RemoveChild(static_cast<UIWIDGET*>(dropbutton))) return;
  AddChild(dropbutton);
}

void UIWIDGETCOMBOBOX::ShowEntry(UIWIDGETCONTAINER* entry)
{
  // The copy joins the children through SetParent but not the entries list; removing the previous
  // shown copy is the caller's job.
  UIWIDGET* copy = entry->Clone();
  UIWIDGETCONTAINER* shown = AsContainer(copy);
  if (!shown)
  {
    delete copy;
    return;
  }
  shown->SetActive(true);
  shown->SetParent(this);
  shown->SetFillParentWidth(1);
  shown->SetFillParentHeight(1);
  shownentry = shown;
}

void UIWIDGETCOMBOBOX::SetDropButtonImages(const XCHAR* normal, const XCHAR* hover, const XCHAR* pressed)
{
  UIWIDGETCREATORHELPER* creator = manager ? manager->GetCreatorHelper() : nullptr;
  if (!creator) return;
  UIWIDGETBUTTON* button = creator->CreateButton(u"", normal, hover, pressed);
  if (!button) return;
  button->SetName(u"DropButton");
  if (dropbutton) manager->QueueDelete(dropbutton);
  dropbutton = button;
  AddChild(button);
  button->SetToggle(true);
}

void UIWIDGETCOMBOBOX::Populate()
{
  for (uint32_t c = 0; c < children.GetSize(); c++)
  {
    UIWIDGET* child = children.GetUnchecked(c);
    // Every child other than the two parts is queued for deletion, including the entries and the
    // shown copy.
    if (child && child != background && child != dropbutton && manager) manager->QueueDelete(child);
  }
  entries.DeleteAll();
  shownentry = nullptr;
  if (adapter)
  {
    const int count = adapter->GetCount();
    for (int c = 0; c < count; c++)
    {
      UIWIDGET* view = adapter->GetView(c);
      UIWIDGETCONTAINER* entry = AsContainer(view);
      // A view that is not a container, or that the list refuses, is deleted and gets no index, so
      // later items shift down.
      if (!entry || !AddChild(entry))
      {
        delete view;
        continue;
      }
      entries.Add(entry);
      entry->SetActive(false);
    }
  }
  if (selectedindex >= 0 && (uint32_t)selectedindex < entries.GetSize())
    ShowEntry(entries.GetUnchecked((uint32_t)selectedindex));
  DropButtonLast();
}

bool UIWIDGETCOMBOBOX::OnInteraction(int depth)
{
  for (uint32_t c = 0; c < entries.GetSize(); c++)
  {
    UIWIDGETCONTAINER* entry = entries.GetUnchecked(c);
    if (!entry || !entry->IsActive()) continue;
    // Replaces all of an active entry's flags with hover or nothing.
    entry->SetFlags(entry->IsCursorInside(1.0f, 0.0f, 0.0f) ? (uint32_t)UIWIDGET_FLAG_HOVER : 0u);
  }
  return true;
}

bool UIWIDGETCOMBOBOX::HandleInternalEvent(XEVENT* event)
{
  UIEVENT* uievent = dynamic_cast<UIEVENT*>(event);
  bool opening = false;
  UIINPUT* input = manager ? manager->GetInput() : nullptr;
  // Opening: the drop button's flags event climbs up to this box as its parent, and only an event
  // carrying a press start opens it. With two entries or fewer, the box becomes the open one but
  // shows nothing.
  if (uievent && uievent->GetSubType() == UIEVENT_SUBTYPE_FLAGS && dropbutton &&
      uievent->GetWidget() == static_cast<UIWIDGET*>(dropbutton) && (uievent->GetFlags() & UIWIDGET_FLAG_PRESSSTART))
  {
    if (manager) manager->SetOpenComboBox(this);
    opening = true;
    if (entries.GetSize() > 2)
    {
      for (uint32_t c = 0; c < entries.GetSize(); c++)
      {
        ForgetFlags(entries.GetUnchecked(c));
        entries.GetUnchecked(c)->SetActive(true);
      }
    }
  }
  else if (manager && manager->GetOpenComboBox() == this && input && input->IsJustPressed(UIWIDGET_POINTERBUTTON) &&
           !opened)
  {
    // Closing: opened holds whether the previous event opened the box, so the event right after
    // the opening one cannot close it. Any other just-pressed pointer event closes the box,
    // picking the entry under the pointer if there is one.
    for (uint32_t c = 0; c < entries.GetSize(); c++)
    {
      UIWIDGETCONTAINER* entry = entries.GetUnchecked(c);
      if (!entry->IsActive()) continue;
      if (!entry->IsCursorInside(1.0f, 0.0f, 0.0f))
      {
        entry->SetFlags(0);
        continue;
      }
      entry->SetFlags(UIWIDGET_FLAG_HOVER);
      selectedindex = (int)c;
      if (shownentry) manager->QueueDelete(shownentry);
      shownentry = nullptr;
      ShowEntry(entry);
      DropButtonLast();
    }
    manager->CloseComboBox(this);
    // SetFlags clears the previous flags too, which breaks the drop button's toggle latch, so its
    // next press starts afresh and can open the box again.
    if (dropbutton) dropbutton->SetFlags(0);
    for (uint32_t c = 0; c < children.GetSize(); c++)
    {
      UIWIDGET* child = children.GetUnchecked(c);
      // Hides the entries and any old shown copy that was just queued.
      if (child && child != background && child != dropbutton && child != shownentry) child->SetActive(false);
    }
  }
  opened = opening;
  return true;
}

void UIWIDGETCOMBOBOX::ComputeAbsoluteRect()
{
  UIWIDGETCONTAINER::ComputeAbsoluteRect();
  const uint32_t w = effectivewidth;
  const uint32_t h = effectiveheight;
  // Example: a 200x30 box puts the drop button at (170, 0, 30, 30) and entry c at (0, 30(c+1),
  // 200, 30), so the first three entries sit at 30, 60 and 90.
  if (dropbutton) dropbutton->SetEffectiveRect((int)w - (int)h, 0, h, h);
  for (uint32_t c = 0; c < entries.GetSize(); c++)
  {
    UIWIDGETCONTAINER* entry = entries.GetUnchecked(c);
    if (entry) entry->SetEffectiveRect(0, (int)((c + 1) * h), w, h);
  }
}
