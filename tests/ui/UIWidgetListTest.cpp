// The sequence widgets: the list container's arrangement, extent and
// population from an adapter; the menu's entries and the presses it lets
// through; the combo box's geometry, its opening by the drop button, its
// exclusive hit test while open and the choice of an entry.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "UITestTools.h"
#include "ui/UIListAdapter.h"
#include "ui/UIWidgetButton.h"
#include "ui/UIWidgetComboBox.h"
#include "ui/UIWidgetCreatorHelper.h"
#include "ui/UIWidgetForm.h"
#include "ui/UIWidgetImage.h"
#include "ui/UIWidgetListContainer.h"

namespace
{
// The text of a text-adapter row (an image holding one text).
XSTRING* RowText(UIWIDGET* row)
{
  UIWIDGETTEXT* text = row ? dynamic_cast<UIWIDGETTEXT*>(row->GetChild(0)) : nullptr;
  return text ? text->GetText() : nullptr;
}
}  // namespace

class UIWidgetListTest : public UIROOTFIXTURE
{
};

TEST_F(UIWidgetListTest, AListStacksItsChildrenAlongItsOrientation)
{
  struct CASE
  {
    int orientation, offset;
    std::vector<int> x, y;  // of the two children (40 x 40 wide/high and 60 x 60)
  };
  const CASE cases[] = {
      {0, 0, {0, 0}, {0, 50}},   {0, 20, {0, 0}, {-20, 30}},  // spacing 10 after each
      {1, 0, {0, 40}, {0, 0}},   {1, 20, {-20, 20}, {0, 0}},  // no spacing across
      {2, 20, {0, 0}, {0, 0}},                                // no stacking
  };
  for (const CASE& c : cases)
  {
    UIWIDGETLISTCONTAINER* list = new UIWIDGETLISTCONTAINER(u"list", manager);
    EXPECT_EQ(list->GetTypeCode(), UIWIDGET_TYPE_LIST);
    list->SetSize(100, 100);
    list->SetOrientation(c.orientation);
    list->SetSpacing(10);
    list->SetScrollOffset(c.offset);
    EXPECT_TRUE(list->IsLayoutChanged());
    UIWIDGETCONTAINER* children[2];
    for (int n = 0; n < 2; n++)
    {
      children[n] = new UIWIDGETCONTAINER(u"row", manager);
      children[n]->SetPosition(7, 7);
      children[n]->SetSize(40 + 20 * n, 40 + 20 * n);
      ASSERT_TRUE(list->AddChild(children[n]));
    }
    ASSERT_TRUE(root->AddChild(list));
    Frame();
    for (int n = 0; n < 2; n++)
    {
      EXPECT_EQ(children[n]->GetX(), c.x[n]) << c.orientation << " " << c.offset << " " << n;
      EXPECT_EQ(children[n]->GetY(), c.y[n]) << c.orientation << " " << c.offset << " " << n;
    }
    delete list;
  }
}

TEST_F(UIWidgetListTest, AListExtentSumsItsChildrenWithTheSpacing)
{
  UIWIDGETLISTCONTAINER list(u"list", manager);
  list.SetSize(100, 100);
  list.SetSpacing(10);
  EXPECT_TRUE(list.IsFixedSpacing());
  for (int n = 0; n < 2; n++)
  {
    UIWIDGETCONTAINER* child = new UIWIDGETCONTAINER(u"row", manager);
    child->SetSize(50, 80);
    ASSERT_TRUE(list.AddChild(child));
  }
  GRPPOINT extent = list.ComputeExtent();
  EXPECT_EQ(extent.x, 100.0f);
  EXPECT_EQ(extent.y, 180.0f);
  EXPECT_EQ(list.GetExtent().y, 180.0f);
  // Both axes are summed whatever the orientation.
  list.SetOrientation(1);
  list.SetSpacing(0);
  extent = list.ComputeExtent();
  EXPECT_EQ(extent.x, 100.0f);
  EXPECT_EQ(extent.y, 160.0f);
  list.SetSize(30, 30);
  EXPECT_EQ(list.ComputeExtent().x, 100.0f);

  list.SetRelativeSpacing(0.5f);
  EXPECT_FALSE(list.IsFixedSpacing());
  EXPECT_TRUE(list.IsRelativeSpacing());
  EXPECT_EQ(list.GetRelativeSpacing(), 0.5f);

  list.SetActive(false);
  EXPECT_FALSE(list.GetChild(1)->IsActive());
  std::unique_ptr<UIWIDGET> copy(list.Clone());
  UIWIDGETLISTCONTAINER* clone = dynamic_cast<UIWIDGETLISTCONTAINER*>(copy.get());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetOrientation(), 1);
  EXPECT_TRUE(clone->IsRelativeSpacing());
  EXPECT_EQ(clone->GetChildren()->GetSize(), 2u);
}

TEST_F(UIWidgetListTest, AListPopulatesItselfFromItsAdapter)
{
  UILISTADAPTERTEXT adapter(manager);
  XSTRING items[] = {XSTRING(u"one"), XSTRING(u"two"), XSTRING(u"three")};
  for (XSTRING& item : items) adapter.AddItem(&item);
  adapter.SetRowHeight(30);

  UIWIDGETLISTCONTAINER* list = new UIWIDGETLISTCONTAINER(u"list", manager);
  list->SetSize(200, 100);
  ASSERT_TRUE(root->AddChild(list));
  UIWIDGETCONTAINER* old = new UIWIDGETCONTAINER(u"old", manager);
  ASSERT_TRUE(list->AddChild(old));

  // Without an adapter only the old children go.
  list->Populate();
  EXPECT_TRUE(old->IsQueuedForDelete());
  Frame();
  EXPECT_EQ(list->GetChildren()->GetSize(), 0u);

  list->SetAdapter(&adapter);
  list->Populate();
  list->Populate();  // the first rows are queued, the second set stays
  Frame();
  ASSERT_EQ(list->GetChildren()->GetSize(), 3u);
  for (int n = 0; n < 3; n++)
  {
    UIWIDGETCONTAINER* row = UIWIDGETCONTAINER::AsContainer(list->GetChild(n));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(RowText(row)->Compare(items[n]), 0);
    EXPECT_EQ(row->GetY(), 30 * n);
  }
  std::unique_ptr<UIWIDGET> copy(list->Clone());
  EXPECT_EQ(dynamic_cast<UIWIDGETLISTCONTAINER*>(copy.get())->GetAdapter(), nullptr);
}

TEST_F(UIWidgetListTest, AMenuLetsOnlyItsTextEntriesPressesThrough)
{
  UIWIDGETMENU* menu = new UIWIDGETMENU(u"menu", manager);
  EXPECT_EQ(menu->GetTypeCode(), UIWIDGET_TYPE_FORM);
  ASSERT_NE(menu->GetEntryList(), nullptr);
  EXPECT_EQ(menu->GetChild(0), menu->GetEntryList());
  EXPECT_EQ(menu->GetEntryList()->GetOrientation(), 1);
  menu->SetSize(400, 50);
  ASSERT_TRUE(root->AddChild(menu));
  menu->SetImages(u"entry.png", nullptr, u"entry_on.png");
  menu->AddEntry(u"File");
  UIWIDGETFORM* sub = new UIWIDGETFORM(u"Sub", manager);
  menu->AddSubMenu(sub);
  menu->AddEntry(u"Edit");

  EXPECT_EQ(sub->GetParent(), menu);
  EXPECT_FALSE(sub->IsActive());
  EXPECT_EQ(menu->GetEntryNames()->GetSize(), 3u);
  EXPECT_EQ(menu->GetTextEntryNames()->GetSize(), 2u);
  UIWIDGETLISTCONTAINER* list = menu->GetEntryList();
  ASSERT_EQ(list->GetChildren()->GetSize(), 3u);
  const char16_t* names[] = {u"File", u"Sub", u"Edit"};
  for (int n = 0; n < 3; n++)
  {
    UIWIDGETBUTTON* button = dynamic_cast<UIWIDGETBUTTON*>(list->GetChild(n));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetName()->Compare(names[n]), 0);
    // The pictures are the button's, not its children.
    UIWIDGETIMAGE* normal = dynamic_cast<UIWIDGETIMAGE*>(button->GetNormalImage());
    ASSERT_NE(normal, nullptr);
    EXPECT_EQ(normal->GetFileName()->Compare(u"entry.png"), 0);
    EXPECT_EQ(normal->GetName()->Compare(u"entry.png"), 0);
    EXPECT_EQ(dynamic_cast<UIWIDGETIMAGE*>(button->GetHoverImage())->GetFileName()->IsEmpty(), true);
    EXPECT_EQ(button->GetChildren()->GetSize(), 0u);
    button->SetSize(100, 50);
  }
  Frame();  // the list places the buttons side by side

  struct PRESS
  {
    float x;
    const char16_t* name;
    bool published;
  };
  for (const PRESS& p : {PRESS{50, u"File", true}, PRESS{150, u"Sub", false}, PRESS{250, u"Edit", true}})
  {
    recorder.events.clear();
    Click(p.x, 25);
    const std::vector<UIRECORDED> presses = recorder.Of(UIEVENT_SUBTYPE_PRESS);
    EXPECT_EQ(presses.size(), p.published ? 1u : 0u) << p.x;
    if (!presses.empty()) EXPECT_EQ(presses[0].widget->GetName()->Compare(p.name), 0);
  }

  menu->SetOrientation(0);
  EXPECT_EQ(list->GetOrientation(), 0);
  menu->SetOrientation(1);
  EXPECT_EQ(list->GetOrientation(), 1);
  // A copy is a plain form.
  std::unique_ptr<UIWIDGET> copy(menu->Clone());
  EXPECT_EQ(dynamic_cast<UIWIDGETMENU*>(copy.get()), nullptr);
  EXPECT_NE(dynamic_cast<UIWIDGETFORM*>(copy.get()), nullptr);
}

class UIWidgetComboBoxTest : public UIWidgetListTest
{
 protected:
  // A 200 x 40 box at (100, 100) of the parent (the root when none is
  // given) over the items given.
  UIWIDGETCOMBOBOX* Box(int count, UIWIDGETCONTAINER* parent = nullptr)
  {
    adapter = std::make_unique<UILISTADAPTERTEXT>(manager);
    for (int n = 0; n < count; n++)
    {
      items.push_back(std::make_unique<XSTRING>());
      items.back()->Format(u"item %d", n);
      adapter->AddItem(items.back().get());
    }
    adapter->SetRowHeight(40);
    UIWIDGETCOMBOBOX* box = new UIWIDGETCOMBOBOX(u"box", manager);
    box->SetPosition(100, 100);
    box->SetSize(200, 40);
    box->SetAdapter(adapter.get());
    box->Populate();
    EXPECT_TRUE((parent ? parent : root)->AddChild(box));
    Frame();
    return box;
  }

  std::vector<bool> Shown(UIWIDGETCOMBOBOX* box)
  {
    std::vector<bool> out;
    for (uint32_t n = 0; n < box->GetEntries()->GetSize(); n++) out.push_back(box->GetEntries()->Get(n)->IsActive());
    return out;
  }

  std::unique_ptr<UILISTADAPTERTEXT> adapter;
  std::vector<std::unique_ptr<XSTRING>> items;
};

TEST_F(UIWidgetComboBoxTest, ItsPartsHangBelowItAndItShowsTheSelectedEntry)
{
  UIWIDGETCOMBOBOX* box = Box(3);
  EXPECT_EQ(box->GetTypeCode(), UIWIDGET_TYPE_COMBOBOX);
  EXPECT_EQ(box->GetBackground()->GetFileName()->Compare(u"background_move.png"), 0);
  EXPECT_TRUE(box->GetDropButton()->IsToggle());
  ASSERT_EQ(box->GetEntries()->GetSize(), 3u);
  EXPECT_EQ(Shown(box), std::vector<bool>(3, false));
  // The shown entry is a copy of entry 0; the drop button stays last.
  ASSERT_NE(box->GetShownEntry(), nullptr);
  EXPECT_NE(box->GetShownEntry(), box->GetEntries()->Get(0));
  EXPECT_EQ(RowText(box->GetShownEntry())->Compare(u"item 0"), 0);
  EXPECT_TRUE(box->GetShownEntry()->IsActive());
  EXPECT_EQ(box->GetChildren()->GetLast(), box->GetDropButton());

  EXPECT_EQ(box->GetDropButton()->GetEffectiveX(), 160);
  EXPECT_EQ(box->GetDropButton()->GetEffectiveWidth(), 40u);
  EXPECT_EQ(box->GetDropButton()->GetEffectiveHeight(), 40u);
  for (uint32_t n = 0; n < 3; n++)
  {
    UIWIDGETCONTAINER* entry = box->GetEntries()->Get(n);
    EXPECT_EQ(entry->GetEffectiveX(), 0);
    EXPECT_EQ(entry->GetEffectiveY(), 40 * (int)(n + 1));
    EXPECT_EQ(entry->GetEffectiveWidth(), 200u);
    EXPECT_EQ(entry->GetEffectiveHeight(), 40u);
  }

  // A selected index beyond the entries shows nothing.
  box->SetSelectedIndex(5);
  box->Populate();
  EXPECT_EQ(box->GetShownEntry(), nullptr);
  box->SetSelectedIndex(1);
  box->Populate();
  Frame();
  EXPECT_EQ(RowText(box->GetShownEntry())->Compare(u"item 1"), 0);

  std::unique_ptr<UIWIDGET> copy(box->Clone());
  UIWIDGETCOMBOBOX* clone = dynamic_cast<UIWIDGETCOMBOBOX*>(copy.get());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetSelectedIndex(), 1);
  EXPECT_EQ(clone->GetAdapter(), nullptr);
  ASSERT_EQ(clone->GetEntries()->GetSize(), 3u);
  const int first = box->GetChildren()->Find(box->GetEntries()->Get(0));
  EXPECT_EQ(clone->GetEntries()->Get(0), clone->GetChild(first));
  EXPECT_EQ(clone->GetDropButton(), clone->GetChildren()->GetLast());
}

TEST_F(UIWidgetComboBoxTest, TheDropButtonOpensItAndThePressThatFollowsChooses)
{
  UIWIDGETBUTTON* outside = new UIWIDGETBUTTON(u"outside", manager);
  outside->SetPosition(500, 500);
  outside->SetSize(100, 100);
  ASSERT_TRUE(root->AddChild(outside));
  UIWIDGETCOMBOBOX* box = Box(3);

  Click(280, 120);
  EXPECT_EQ(manager->GetOpenComboBox(), box);
  EXPECT_EQ(Shown(box), std::vector<bool>(3, true));
  // While it is open nothing outside it can be hit.
  MoveTo(550, 550);
  Frame();
  EXPECT_EQ(manager->GetHovered(), nullptr);

  UIWIDGET* before = box->GetShownEntry();
  Click(150, 240);
  EXPECT_EQ(box->GetSelectedIndex(), 2);
  EXPECT_EQ(manager->GetOpenComboBox(), nullptr);
  EXPECT_EQ(Shown(box), std::vector<bool>(3, false));
  EXPECT_EQ(box->GetDropButton()->GetFlags(), 0u);
  ASSERT_NE(box->GetShownEntry(), nullptr);
  EXPECT_NE(box->GetShownEntry(), before);
  EXPECT_EQ(box->GetChildren()->Find(before), -1);
  EXPECT_EQ(RowText(box->GetShownEntry())->Compare(u"item 2"), 0);
  EXPECT_EQ(box->GetChildren()->GetLast(), box->GetDropButton());
  MoveTo(550, 550);
  Frame();
  EXPECT_EQ(manager->GetHovered(), outside);

  // Open again, then press on the box itself, outside every entry: it
  // closes and keeps its choice.
  Click(280, 120);
  EXPECT_EQ(manager->GetOpenComboBox(), box);
  Click(150, 120);
  EXPECT_EQ(manager->GetOpenComboBox(), nullptr);
  EXPECT_EQ(box->GetSelectedIndex(), 2);
  EXPECT_EQ(Shown(box), std::vector<bool>(3, false));
}

TEST_F(UIWidgetComboBoxTest, TwoEntriesStayHiddenAndANewDropButtonReplacesTheOld)
{
  UIWIDGETCOMBOBOX* box = Box(2);
  Click(280, 120);
  EXPECT_EQ(manager->GetOpenComboBox(), box);
  EXPECT_EQ(Shown(box), std::vector<bool>(2, false));
  Click(150, 120);
  EXPECT_EQ(manager->GetOpenComboBox(), nullptr);

  UIWIDGETCREATORHELPER creator(manager);
  manager->SetCreatorHelper(&creator);
  UIWIDGETBUTTON* old = box->GetDropButton();
  box->SetDropButtonImages(u"drop.png", u"drop_hover.png", u"drop_on.png");
  EXPECT_TRUE(old->IsQueuedForDelete());
  EXPECT_EQ(box->GetDropButton()->GetName()->Compare(u"DropButton"), 0);
  EXPECT_TRUE(box->GetDropButton()->IsToggle());
  Frame();
  Click(280, 120);
  EXPECT_EQ(manager->GetOpenComboBox(), box);
  manager->SetCreatorHelper(nullptr);

  // Deleted while open, it frees the manager's slot.
  delete box;
  EXPECT_EQ(manager->GetOpenComboBox(), nullptr);
}

// An open box taken out of its container by index or by name, whose former
// container is then deleted, is out of the tree for good: the manager's
// slot no longer names it, so a click reaches a button of the tree again;
// the box no longer names the deleted container and can be deleted. Taken
// out with the container that holds it, the box leaves the slot as well.
TEST_F(UIWidgetComboBoxTest, AnOpenBoxTakenOutOfTheTreeLeavesTheOthersHittable)
{
  UIWIDGETBUTTON* button = Place(new UIWIDGETBUTTON(u"button", manager), root, 500, 500, 100, 100);
  for (const char* how : {"by index", "by name", "with its container"})
  {
    SCOPED_TRACE(how);
    UIWIDGETCONTAINER* holder = Place(new UIWIDGETCONTAINER(u"holder", manager), root, 0, 0, 400, 400);
    UIWIDGETCOMBOBOX* box = Box(3, holder);
    Click(280, 120);
    ASSERT_EQ(manager->GetOpenComboBox(), box);
    const std::string way(how);
    UIWIDGET* taken = box;
    if (way == "by index")
      ASSERT_TRUE(holder->RemoveChild(holder->GetChildren()->Find(box)));
    else if (way == "by name")
    {
      XSTRING name(u"box");
      ASSERT_TRUE(holder->RemoveChild(name));
    }
    else
    {
      ASSERT_TRUE(root->RemoveChild(root->GetChildren()->Find(holder)));
      taken = holder;
    }
    // Taken out so, a widget keeps its parent pointer.
    EXPECT_EQ(taken->GetParent(), way == "with its container" ? root : holder);
    EXPECT_EQ(manager->GetOpenComboBox(), nullptr);
    if (taken == box) delete holder;
    EXPECT_EQ(box->GetParent(), taken == box ? nullptr : holder);

    recorder.events.clear();
    Click(550, 550);
    bool pressed = false;
    for (const UIRECORDED& event : recorder.Of(UIEVENT_SUBTYPE_FLAGS))
      if (event.widget == button && (event.flags & UIWIDGET_FLAG_PRESSSTART)) pressed = true;
    EXPECT_TRUE(pressed);
    delete taken;
  }
}

TEST_F(UIWidgetComboBoxTest, AnOpenBoxDeletedAfterItsManagerLeavesTheManagerAlone)
{
  // Open, then taken out of the tree, which empties the slot, and named
  // the open box again: the manager's end does not delete it although its
  // slot names it.
  UIWIDGETCOMBOBOX* box = Box(3);
  Click(280, 120);
  ASSERT_EQ(manager->GetOpenComboBox(), box);
  ASSERT_TRUE(root->RemoveChild(static_cast<UIWIDGET*>(box)));
  EXPECT_EQ(manager->GetOpenComboBox(), nullptr);
  ASSERT_TRUE(manager->SetOpenComboBox(box));
  UIWIDGETCOMBOBOX* loose = new UIWIDGETCOMBOBOX(u"loose", manager);

  delete manager;
  manager = nullptr;
  // Both learnt that their manager is gone, and so did their parts.
  EXPECT_EQ(box->GetManager(), nullptr);
  EXPECT_EQ(box->GetDropButton()->GetManager(), nullptr);
  EXPECT_EQ(loose->GetManager(), nullptr);
  delete box;
  delete loose;
}
