// The container: its children and their look-ups, ownership on deletion
// and cloning, the effective and relative rectangles, the extent, the hit
// test and the press, long-press and drag flags made frame by frame from a
// scripted pointer.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "UITestTools.h"
#include "ui/UIWidgetContainer.h"
#include "ui/UIWidgetLayout.h"

namespace
{
// Copies the vector's pointers in order into a std::vector so tests can compare whole child lists
// with EXPECT_EQ; a null vector yields an empty list.
std::vector<UIWIDGET*> Items(XVECTOR<UIWIDGET*>* vector)
{
  std::vector<UIWIDGET*> out;
  for (uint32_t c = 0; vector && c < vector->GetSize(); c++) out.push_back(vector->Get(c));
  return out;
}
}  // namespace

class UIWidgetContainerTest : public UIFIXTURE
{
 protected:
  // Builds a container at the given position and size. With a null parent it is left unattached,
  // and the caller owns it or hands it to the manager as root.
  UIWIDGETCONTAINER* Add(UIWIDGETCONTAINER* parent, const XCHAR* name, int x, int y, uint32_t w, uint32_t h)
  {
    UIWIDGETCONTAINER* widget = new UIWIDGETCONTAINER(name, manager);
    widget->SetPosition(x, y);
    widget->SetSize(w, h);
    if (parent) {
      EXPECT_TRUE(parent->AddChild(widget));
    }
    return widget;
  }
};

TEST_F(UIWidgetContainerTest, ANewContainerHasTheDocumentedSettings)
{
  UIWIDGETCONTAINER widget(u"w", manager);
  EXPECT_EQ(widget.GetTypeCode(), UIWIDGET_TYPE_CONTAINER);
  EXPECT_TRUE(widget.IsPressable());
  EXPECT_FALSE(widget.IsHoverable());
  EXPECT_FALSE(widget.IsDraggable());
  EXPECT_TRUE(widget.IsLocked());
  EXPECT_TRUE(widget.IsActive());
  EXPECT_EQ(widget.GetHorizontalAlignment(), 1);
  EXPECT_EQ(widget.GetVerticalAlignment(), 3);

  // Only 1 or 2 horizontally and 3 or 4 vertically are taken.
  const int asked[][2] = {{3, 4}, {2, 3}, {0, 5}, {1, 4}};
  // Wherever an asked value is out of range, the previous one stays. {3, 4} keeps the default
  // horizontal 1, and {0, 5} keeps the {2, 3} set just before it.
  const int kept[][2] = {{1, 4}, {2, 3}, {2, 3}, {1, 4}};
  for (int c = 0; c < 4; c++)
  {
    widget.SetAlignment(asked[c][0], asked[c][1]);
    EXPECT_EQ(widget.GetHorizontalAlignment(), kept[c][0]) << c;
    EXPECT_EQ(widget.GetVerticalAlignment(), kept[c][1]) << c;
  }
}

TEST_F(UIWidgetContainerTest, ChildrenAreFoundByIndexAndNameAndMovedWithoutLoss)
{
  // The unique_ptr owns the whole tree, since deleting a container deletes its subtree, as the
  // next test checks.
  std::unique_ptr<UIWIDGETCONTAINER> root(Add(nullptr, u"root", 0, 0, 10, 10));
  UIWIDGETCONTAINER* a = Add(root.get(), u"a", 0, 0, 1, 1);
  UIWIDGETCONTAINER* b = Add(root.get(), u"b", 0, 0, 1, 1);
  // A second child may reuse a name; name look-ups then return the earlier one.
  UIWIDGETCONTAINER* a2 = Add(root.get(), u"a", 0, 0, 1, 1);
  UIWIDGETCONTAINER* deep = Add(b, u"deep", 0, 0, 1, 1);
  UIWIDGETCONTAINER* deeper = Add(deep, u"deeper", 0, 0, 1, 1);
  // This third "a" sits one level down, under b, so only the recursive search reaches it.
  UIWIDGETCONTAINER* bchild = Add(b, u"a", 0, 0, 1, 1);

  // Duplicates are refused.
  EXPECT_FALSE(root->AddChildToList(a));
  // A null child is refused as well.
  EXPECT_FALSE(root->AddChildToList(nullptr));
  EXPECT_EQ(root->GetChild(0), a);
  EXPECT_EQ(root->GetChild(2), a2);
  EXPECT_EQ(root->GetChild(3), nullptr);
  EXPECT_EQ(root->GetChild(-1), nullptr);
  // A full index: 65536 is not index 0.
  EXPECT_EQ(root->GetChild(65536), nullptr);
  // Look-up by name returns the first match in child order, so a rather than a2. The FindChild
  // check below shows names are compared case-sensitively.
  XSTRING name(u"a");
  EXPECT_EQ(root->GetChild(name), a);
  EXPECT_EQ(root->FindChild(u"A"), nullptr);
  // FindChildren returns a new vector that the caller owns.
  std::unique_ptr<XVECTOR<UIWIDGET*>> named(root->FindChildren(u"a"));
  EXPECT_EQ(Items(named.get()), (std::vector<UIWIDGET*>{a, a2}));

  EXPECT_EQ(root->FindChildRecursive(u"deeper"), deeper);
  EXPECT_EQ(root->FindChildRecursive(u"none"), nullptr);
  // Two levels only: the grandchild "deeper" under "deep" is not found.
  std::unique_ptr<XVECTOR<UIWIDGET*>> two(root->FindChildrenRecursive(u"a"));
  EXPECT_EQ(Items(two.get()), (std::vector<UIWIDGET*>{a, a2, bchild}));
  // "deeper" sits three levels down (b, deep, deeper), beyond FindChildrenRecursive's two levels,
  // although FindChildRecursive above does reach it.
  std::unique_ptr<XVECTOR<UIWIDGET*>> none(root->FindChildrenRecursive(u"deeper"));
  EXPECT_TRUE(Items(none.get()).empty());

  // Insertion shifts the others; an index past the end changes nothing.
  EXPECT_TRUE(root->InsertChild(0, a2));
  // a2 was already a child at index 2, so inserting it at 0 moves it rather than adding a fourth
  // entry.
  EXPECT_EQ(Items(root->GetChildren()), (std::vector<UIWIDGET*>{a2, a, b}));
  // Index 3 equals the child count: the call still returns true but the order is unchanged.
  EXPECT_TRUE(root->InsertChild(3, a2));
  EXPECT_EQ(Items(root->GetChildren()), (std::vector<UIWIDGET*>{a2, a, b}));
  EXPECT_TRUE(root->InsertChild(2, a2));
  EXPECT_EQ(Items(root->GetChildren()), (std::vector<UIWIDGET*>{a, b, a2}));

  // Removal by index keeps the parent pointer, by widget clears it.
  EXPECT_TRUE(root->RemoveChild(2));
  // Index 2 held a2, which is off the list now but still points at root.
  EXPECT_EQ(a2->GetParent(), root.get());
  // The list is now {a, b}, so index 2 is out of range.
  EXPECT_FALSE(root->RemoveChild(2));
  EXPECT_TRUE(root->RemoveChild(a));
  EXPECT_EQ(a->GetParent(), nullptr);
  EXPECT_FALSE(root->RemoveChild(a));
  XSTRING bname(u"b");
  // Removal by name, like removal by index, leaves the parent pointer set.
  EXPECT_TRUE(root->RemoveChild(bname));
  EXPECT_EQ(b->GetParent(), root.get());
  // Emptied without deleting anything; its storage then is gone.
  EXPECT_TRUE(root->RemoveAllChildren());
  // Once the list is emptied, a second call returns false.
  EXPECT_FALSE(root->RemoveAllChildren());
  delete a;
  // a2 and b still point at root, so their parent is cleared before deletion; deleting a widget
  // takes it out of its parent's list. a was already cleared by RemoveChild(a).
  a2->SetParentOnly(nullptr);
  delete a2;
  b->SetParentOnly(nullptr);
  delete b;
}

TEST_F(UIWidgetContainerTest, DeletingAContainerDeletesItsSubtreeAndLeavesItsParent)
{
  int deleted = 0;
  std::unique_ptr<UIWIDGETCONTAINER> root(Add(nullptr, u"root", 0, 0, 10, 10));
  COUNTED* branch = new COUNTED(u"branch", manager, &deleted);
  ASSERT_TRUE(root->AddChild(branch));
  COUNTED* step = branch;
  // A chain 300 levels deep, with one leaf beside each step, to delete as one subtree.
  for (int c = 0; c < 300; c++)
  {
    COUNTED* next = new COUNTED(u"step", manager, &deleted);
    ASSERT_TRUE(step->AddChild(next));
    ASSERT_TRUE(step->AddChild(new COUNTED(u"leaf", manager, &deleted)));
    step = next;
  }
  COUNTED* sibling = new COUNTED(u"sibling", manager, &deleted);
  ASSERT_TRUE(root->AddChild(sibling));

  delete branch;
  // The branch, plus 300 steps, plus 300 leaves makes 601 deletions.
  EXPECT_EQ(deleted, 601);
  // The deleted branch has left root's list, and its sibling is untouched.
  EXPECT_EQ(Items(root->GetChildren()), (std::vector<UIWIDGET*>{sibling}));
}

TEST_F(UIWidgetContainerTest, AClonesHasNoParentItsOwnChildrenAndTheSameLayouts)
{
  std::unique_ptr<UIWIDGETCONTAINER> root(Add(nullptr, u"root", 0, 0, 10, 10));
  UIWIDGETCONTAINER* source = Add(root.get(), u"source", 3, 4, 50, 60);
  UIWIDGETCONTAINER* child = Add(source, u"child", 1, 2, 5, 6);
  source->SetDraggable(true);
  source->SetRotation(1, 2, 3);
  UIWIDGETLAYOUT layout(u"layout", manager);
  // The layout lives on the stack, so neither container may delete it.
  source->AddLayout(&layout);

  std::unique_ptr<UIWIDGET> copy(source->Clone());
  UIWIDGETCONTAINER* clone = UIWIDGETCONTAINER::AsContainer(copy.get());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetParent(), nullptr);
  EXPECT_EQ(clone->GetX(), 3);
  EXPECT_EQ(clone->GetHeight(), 60u);
  EXPECT_TRUE(clone->IsDraggable());
  EXPECT_EQ(clone->GetRotation()[2], 3.0f);
  UIWIDGETCONTAINER* clonedchild = UIWIDGETCONTAINER::AsContainer(clone->GetChild(0));
  ASSERT_NE(clonedchild, nullptr);
  EXPECT_NE(clonedchild, child);
  EXPECT_EQ(clonedchild->GetParent(), clone);
  EXPECT_EQ(clonedchild->GetWidth(), 5u);
  // Only a check of the helper: a null vector gives no items.
  EXPECT_EQ(Items((XVECTOR<UIWIDGET*>*)nullptr).size(), 0u);
  ASSERT_EQ(clone->GetLayouts()->GetSize(), 1u);
  // The clone shares the same layout object rather than a copy of it.
  EXPECT_EQ(clone->GetLayouts()->Get(0), &layout);
  // Both lists name the stack layout; they are emptied before source and clone are destroyed.
  source->GetLayouts()->DeleteAll();
  clone->GetLayouts()->DeleteAll();
}

TEST_F(UIWidgetContainerTest, RectanglesFollowPositionsFillParentAndTheUISize)
{
  // Overrides the fixture's 1024 square so the fractions below use 1920 by 1080.
  manager->SetScreenSize(1920, 1080);
  manager->SetUISize(1920, 1080);
  UIWIDGETCONTAINER* root = Add(nullptr, u"root", 480, 270, 500, 300);
  UIWIDGETCONTAINER* child = Add(root, u"child", 100, 50, 40, 30);
  UIWIDGETCONTAINER* filler = Add(root, u"filler", 70, 80, 90, 100);
  UIWIDGETCONTAINER* grandchild = Add(child, u"grandchild", -10, 5, 60, 1);
  manager->SetRoot(root);

  struct CASE
  {
    int fillwidth, fillheight;
    int ex, ey;
    uint32_t ew, eh;
  };
  // Filling the parent's width sets x to 0 and the width to root's 500. Filling its height sets y
  // to 0 and the height to 300. Otherwise the filler keeps its own values.
  const CASE cases[] = {{0, 0, 70, 80, 90, 100}, {1, 0, 0, 80, 500, 100}, {0, 1, 70, 0, 90, 300}, {1, 1, 0, 0, 500, 300}};
  for (const CASE& c : cases)
  {
    filler->SetFillParentWidth(c.fillwidth);
    filler->SetFillParentHeight(c.fillheight);
    // Set on every pass, yet root keeps x 480 and width 500 because it has no parent.
    root->SetFillParentWidth(1);  // no effect on a root
    Frame();
    EXPECT_EQ(filler->GetEffectiveX(), c.ex);
    EXPECT_EQ(filler->GetEffectiveY(), c.ey);
    EXPECT_EQ(filler->GetEffectiveWidth(), c.ew);
    EXPECT_EQ(filler->GetEffectiveHeight(), c.eh);
    EXPECT_EQ(root->GetEffectiveX(), 480);
    EXPECT_EQ(root->GetEffectiveWidth(), 500u);
  }

  // Left 0.25 of a 1920-wide UI, child at 100: (480 + 100) / 1920.
  EXPECT_FLOAT_EQ(root->GetLeft(), 0.25f);
  EXPECT_FLOAT_EQ(child->GetLeft(), 580.0f / 1920.0f);
  // Top is measured downward: root's 270 plus child's 50 gives 320, and bottom adds the height of
  // 30, giving 350.
  EXPECT_FLOAT_EQ(child->GetTop(), 320.0f / 1080.0f);
  EXPECT_FLOAT_EQ(child->GetRight(), 620.0f / 1920.0f);
  EXPECT_FLOAT_EQ(child->GetBottom(), 350.0f / 1080.0f);
  // The negative x puts the grandchild at 580 - 10 = 570, left of its parent.
  EXPECT_FLOAT_EQ(grandchild->GetLeft(), 570.0f / 1920.0f);

  // Extents count children at their signed positions.
  EXPECT_EQ(child->ComputeExtent().x, 50.0f);   // -10 + 60 beyond 40
  EXPECT_EQ(child->ComputeExtent().y, 30.0f);   // 5 + 1 within 30
  // Now the grandchild spans -100 to -40, wholly inside the child's own width.
  grandchild->SetX(-100);
  EXPECT_EQ(child->ComputeExtent().x, 40.0f);

  // Scaled setters: value x scale / 160, truncated.
  manager->SetScreenScale(240.0f);
  child->SetPositionScaled(11.0f, -11.0f);
  child->SetSizeScaled(7.0f, 100.0f);
  // 11 x 240 / 160 = 16.5 truncates to 16, and -16.5 to -16. 7 gives 10.5 and so 10, and 100 gives
  // 150.
  EXPECT_EQ(child->GetX(), 16);
  EXPECT_EQ(child->GetY(), -16);
  EXPECT_EQ(child->GetWidth(), 10u);
  EXPECT_EQ(child->GetHeight(), 150u);
}

TEST_F(UIWidgetContainerTest, TheLastHitChildWinsAndOnlyPressableActiveWidgetsAreHit)
{
  UIWIDGETCONTAINER* root = Add(nullptr, u"root", 0, 0, 1000, 1000);
  UIWIDGETCONTAINER* first = Add(root, u"first", 100, 100, 200, 200);
  UIWIDGETCONTAINER* second = Add(root, u"second", 200, 200, 200, 200);
  UIWIDGETCONTAINER* inner = Add(first, u"inner", 10, 10, 50, 50);
  // Hoverable but not pressable, so it is neither hit nor given the hover flag.
  UIWIDGETCONTAINER* ghost = Add(root, u"ghost", 600, 600, 100, 100);
  ghost->SetPressable(false);
  ghost->SetHoverable(true);
  UIWIDGETCONTAINER* sleeper = Add(root, u"sleeper", 800, 800, 100, 100);
  // Active itself, but its inactive parent removes it from hit testing, as the (810, 810) case
  // shows.
  UIWIDGETCONTAINER* sleeperchild = Add(sleeper, u"sleeperchild", 0, 0, 50, 50);
  sleeper->SetActive(false);
  UIWIDGETCONTAINER* clip = Add(root, u"clip", 0, 700, 50, 50);
  // At x 60 it lies wholly past its 50-wide parent's right edge.
  UIWIDGETCONTAINER* outside = Add(clip, u"outside", 60, 0, 30, 30);
  manager->SetRoot(root);
  Frame();

  struct CASE
  {
    float x, y;
    bool clipchildren;
    UIWIDGET* hit;
  };
  // inner starts at 100 + 10 = 110, so (110, 110) lies on its edge and counts as outside it,
  // falling to first.
  const CASE cases[] = {
      {250, 250, false, second},    // overlap: the later sibling
      {250, 150, false, first},     //
      {115, 115, false, inner},     // a child over its parent
      {110, 110, false, first},     // exactly on inner's edge: outside it
      {650, 650, false, root},      // not pressable
      {810, 810, false, root},      // inactive with its subtree
      {70, 710, false, outside},    // a child beyond its parent
      {70, 710, true, root},        // ... not while its parent clips
      {20, 710, true, clip},
  };
  for (const CASE& c : cases)
  {
    // Set before each frame so the hit test of that frame sees it.
    clip->SetClipChildren(c.clipchildren);
    MoveTo(c.x, c.y);
    Frame();
    // GetHovered names the hit widget even though none of these containers is hoverable.
    EXPECT_EQ(manager->GetHovered(), c.hit) << c.x << ", " << c.y;
    EXPECT_EQ(ghost->GetFlags() & UIWIDGET_FLAG_HOVER, 0u);
  }
  (void)sleeperchild;
}

TEST_F(UIWidgetContainerTest, ADraggedWidgetGoesThroughPressLongPressAndDragAndFollowsThePointer)
{
  UIWIDGETCONTAINER* root = Add(nullptr, u"root", 0, 0, 1000, 1000);
  UIWIDGETCONTAINER* parent = Add(root, u"parent", 100, 100, 800, 800);
  UIWIDGETCONTAINER* card = Add(parent, u"card", 100, 100, 200, 100);
  card->SetDraggable(true);
  manager->SetRoot(root);
  // An idle frame with the pointer already over the card at (200, 200), before any press.
  MoveTo(250, 230);
  Frame();

  struct STEP
  {
    bool down;
    float x, y;
    // Passed to Frame, so it counts toward the state seen by the next step.
    uint64_t ms;       // time that passes after the frame
    uint32_t flags;
    int cardx, cardy;  // the card's position after the frame
  };
  // Grabbed 50 right of and 30 below its top-left corner (200, 200).
  const STEP steps[] = {
      {true, 250, 230, 100, 0x06, 100, 100},
      {true, 250, 230, 100, 0x84, 100, 100},
      {true, 300, 260, 150, 0x84, 150, 130},
      {true, 320, 270, 16, 0x8C, 170, 140},
      {true, 900, 20, 16, 0x80, 750, -110},   // off the card: dragged, not pressed
      {false, 900, 20, 16, 0x00, 750, -110},
      {false, 320, 270, 16, 0x00, 750, -110},
  };
  int index = 0;
  for (const STEP& s : steps)
  {
    Hold(s.down);
    MoveTo(s.x, s.y);
    Frame(s.ms);
    EXPECT_EQ(card->GetFlags(), s.flags) << "step " << index;
    // The card follows the pointer less the grab offset (50, 30) and the parent's (100, 100): at
    // (300, 260) that gives 150, 130, and at (900, 20) it gives 750, -110. After release the card
    // stays put.
    EXPECT_EQ(card->GetX(), s.cardx) << "step " << index;
    EXPECT_EQ(card->GetY(), s.cardy) << "step " << index;
    index++;
  }
  // Every flags change reached the application, in order.
  std::vector<uint32_t> published;
  for (const UIRECORDED& e : recorder.Of(UIEVENT_SUBTYPE_FLAGS))
    if (e.widget == card) published.push_back(e.flags);
  // Seven steps but five events: the steps that leave the flags unchanged (the repeated 0x84 and
  // the final 0x00) publish nothing.
  EXPECT_EQ(published, (std::vector<uint32_t>{0x06, 0x84, 0x8C, 0x80, 0x00}));
}
