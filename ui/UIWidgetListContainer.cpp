/*
 * The list container places its children in OnInteraction, stacked along its orientation and
 * shifted back by the scroll offset. Populate rebuilds the children from an adapter it does not
 * own. The menu owns a horizontal list as its entry list. AddEntry and AddSubMenu record a name
 * and append an entry button built from the menu's three picture files, and HandleInternalEvent
 * compares press events against the text entry names.
 */
#include "UIWidgetListContainer.h"

#include <algorithm>
#include <new>

#include "UIListAdapter.h"
#include "UIManager.h"
#include "UIWidgetButton.h"
#include "UIWidgetImage.h"

// --- UIWIDGETLISTCONTAINER --------------------------------------------------

UIWIDGETLISTCONTAINER::UIWIDGETLISTCONTAINER(const XCHAR* name, UIMANAGER* manager)
    : UIWIDGETCONTAINER(name, manager),
      orientation(0),
      scrolloffset(0),
      fixedspacing(false),
      relativespacingmode(false),
      spacing(0),
      relativespacing(0.0f),
      adapter(nullptr)
{
  typecode = UIWIDGET_TYPE_LIST;
}

UIWIDGETLISTCONTAINER::UIWIDGETLISTCONTAINER(UIWIDGETLISTCONTAINER* other)
    : UIWIDGETCONTAINER(other),
      orientation(other->orientation),
      scrolloffset(other->scrolloffset),
      fixedspacing(other->fixedspacing),
      relativespacingmode(other->relativespacingmode),
      spacing(other->spacing),
      relativespacing(other->relativespacing),
      adapter(nullptr)
{
}

UIWIDGET* UIWIDGETLISTCONTAINER::Clone() { return new (std::nothrow) UIWIDGETLISTCONTAINER(this); }

void UIWIDGETLISTCONTAINER::SetScrollOffset(int value)
{
  scrolloffset = value;
  layoutchanged = true;
}

void UIWIDGETLISTCONTAINER::SetSpacing(int value)
{
  spacing = value;
  // The two mode flags stay exclusive: setting one kind of spacing clears the other's flag.
  fixedspacing = true;
  relativespacingmode = false;
}

void UIWIDGETLISTCONTAINER::SetRelativeSpacing(float value)
{
  relativespacing = value;
  fixedspacing = false;
  relativespacingmode = true;
}

void UIWIDGETLISTCONTAINER::Populate()
{
  // Old children go to the manager's delete queue, and without a manager they stay. A view that
  // AddChild refuses is deleted here.
  if (manager) ForEachChild([this](UIWIDGET* child) { manager->QueueDelete(child); });
  if (!adapter) return;
  const int count = adapter->GetCount();
  for (int c = 0; c < count; c++)
  {
    UIWIDGET* view = adapter->GetView(c);
    if (view && !AddChild(view)) delete view;
  }
}

void UIWIDGETLISTCONTAINER::SetActive(bool value)
{
  active = value;
  ForEachChild([value](UIWIDGET* child) { child->SetActive(value); });
}

bool UIWIDGETLISTCONTAINER::OnInteraction(int depth)
{
  int px = 0;
  int py = 0;
  // Starts one scroll offset back. Vertical, offset 30, children 20 and 40 high, spacing 5: the
  // first is placed at y -30, the second at -5.
  if (orientation == 1) px = -scrolloffset;
  if (orientation == 0) py = -scrolloffset;
  for (uint32_t c = 0; c < children.GetSize(); c++)
  {
    UIWIDGETCONTAINER* child = AsContainer(children.GetUnchecked(c));
    if (!child) continue;
    if (orientation != 0 && orientation != 1)
    {
      child->SetPosition(0, 0);
      continue;
    }
    child->SetPosition(px, py);
    if (orientation == 1)
      px += (int)child->GetWidth();
    else
      py += (int)child->GetHeight() + spacing;
  }
  return true;
}

GRPPOINT UIWIDGETLISTCONTAINER::ComputeExtent()
{
  float sumx = 0.0f;
  float sumy = 0.0f;
  ForEachChild([&](UIWIDGET* child) {
    const GRPPOINT childextent = child->ComputeExtent();
    sumx += childextent.x;
    sumy += childextent.y + (float)spacing;
  });
  // Width 100, height 50, spacing 5 and two children of extent (30, 20) give sums (60, 50), so the
  // extent is (100, 50).
  extent = GRPPOINT(std::max((float)width, sumx), std::max((float)height, sumy), 0.0f, 0);
  return extent;
}

// --- UIWIDGETMENU -----------------------------------------------------------

UIWIDGETMENU::UIWIDGETMENU(const XCHAR* name, UIMANAGER* manager)
    : UIWIDGETFORM(name, manager), orientation(1), entrylist(nullptr)
{
  // The entry list carries the menu's name. If it cannot be added it is deleted and entrylist
  // stays null, which the later uses in this file check.
  entrylist = new (std::nothrow) UIWIDGETLISTCONTAINER(name, manager);
  if (!entrylist) return;
  entrylist->SetOrientation(1);
  if (!AddChild(entrylist))
  {
    delete entrylist;
    entrylist = nullptr;
  }
}

UIWIDGETMENU::~UIWIDGETMENU()
{
  // textentrynames holds the same string pointers as entrynames, so it is only emptied; entrynames
  // frees them.
  entrynames.DeleteContents();
  textentrynames.DeleteAll();
  for (uint32_t c = 0; c < entryimages.GetSize(); c++) delete entryimages.GetUnchecked(c);
  entryimages.DeleteAll();
}

void UIWIDGETMENU::SetImages(const XCHAR* normal, const XCHAR* hover, const XCHAR* pressed)
{
  normalfile.Set(normal ? normal : u"");
  hoverfile.Set(hover ? hover : u"");
  pressedfile.Set(pressed ? pressed : u"");
}

void UIWIDGETMENU::SetOrientation(int value)
{
  orientation = value;
  // Any value other than 1 becomes the list's 0 (vertical), so the list never gets an orientation
  // that stacks at the origin.
  if (entrylist) entrylist->SetOrientation(value == 1 ? 1 : 0);
}

UIWIDGETBUTTON* UIWIDGETMENU::MakeEntryButton(const XCHAR* name)
{
  UIWIDGETBUTTON* button = new (std::nothrow) UIWIDGETBUTTON(name, manager);
  if (!button) return nullptr;
  UIWIDGET* images[3] = {nullptr, nullptr, nullptr};
  const XSTRING* files[3] = {&normalfile, &hoverfile, &pressedfile};
  for (int c = 0; c < 3; c++)
  {
    // Each image is named after its file and kept in entryimages for the destructor to free. A
    // failed allocation leaves that slot null.
    UIWIDGETIMAGE* image = new (std::nothrow) UIWIDGETIMAGE(files[c]->Get(), manager);
    if (!image) continue;
    image->SetImage(files[c]->Get(), nullptr);
    entryimages.Add(image);
    images[c] = image;
  }
  button->SetImages(images[0], images[1], images[2]);
  if (entrylist && entrylist->AddChild(button)) return button;
  delete button;
  return nullptr;
}

void UIWIDGETMENU::AddEntry(const XCHAR* text)
{
  XSTRING* entry = new (std::nothrow) XSTRING(text ? text : u"");
  if (!entry) return;
  entrynames.Add(entry);
  // AddSubMenu adds names only to entrynames, which is how HandleInternalEvent tells text entries
  // from submenus.
  textentrynames.Add(entry);
  MakeEntryButton(entry->Get());
}

void UIWIDGETMENU::AddSubMenu(UIWIDGET* widget)
{
  if (!widget) return;
  XSTRING* entry = new (std::nothrow) XSTRING(*widget->GetName());
  if (!entry) return;
  entrynames.Add(entry);
  AddChild(widget);
  widget->SetActive(false);
  MakeEntryButton(entry->Get());
}

bool UIWIDGETMENU::HandleInternalEvent(XEVENT* event)
{
  UIEVENT* uievent = dynamic_cast<UIEVENT*>(event);
  if (!uievent || uievent->GetSubType() != UIEVENT_SUBTYPE_PRESS) return true;
  UIWIDGET* widget = uievent->GetWidget();
  if (!widget) return false;
  // A press from a widget named like a text entry, for example a button named "Open" with an entry
  // "Open", returns true.
  for (XSTRING* entry : textentrynames)
  {
    if (entry && entry->Compare(*widget->GetName()) == 0) return true;
  }
  return false;
}
