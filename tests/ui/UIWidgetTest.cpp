// The widget base and the path of UI events: what each kind of event
// reaches (layouts, the widget, its ancestors, the manager's observers) and
// where a widget that consumes it stops it.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "UITestTools.h"
#include "ui/UIWidgetContainer.h"
#include "ui/UIWidgetLayout.h"

namespace
{
// Who saw an event, in order.
typedef std::vector<std::string> SEEN;

// A container that notes every event it handles and may consume them.
class NOTING : public UIWIDGETCONTAINER
{
 public:
  NOTING(const XCHAR* name, UIMANAGER* manager, SEEN* seen, bool consume = false)
      : UIWIDGETCONTAINER(name, manager), seen(seen), consume(consume)
  {
  }
  bool HandleInternalEvent(XEVENT* event) override
  {
    std::string who;
    for (uint32_t c = 0; c < GetName()->GetSize(); c++) who += (char)GetName()->Get()[c];
    seen->push_back(who);
    return !consume;
  }
  SEEN* seen;
  bool consume;
};

class NOTINGLAYOUT : public UIWIDGETLAYOUT
{
 public:
  NOTINGLAYOUT(UIMANAGER* manager, SEEN* seen) : UIWIDGETLAYOUT(u"layout", manager), seen(seen) {}
  bool HandleInternalEvent(XEVENT* event) override
  {
    UIEVENT* uievent = dynamic_cast<UIEVENT*>(event);
    seen->push_back(uievent && uievent->GetSubType() == UIEVENT_SUBTYPE_SIZE ? "layout:size" : "layout:other");
    return false;
  }
  SEEN* seen;
};
}  // namespace

class UIWidgetTest : public UIFIXTURE
{
};

TEST_F(UIWidgetTest, APlainWidgetHasNoChildrenNoGeometryAndCopiesWithoutItsParent)
{
  UIWIDGET plain(u"plain", manager);
  UIWIDGETCONTAINER child(u"child", manager);
  manager->SetRelayout(false);

  // A plain widget refuses the child, which still names it as parent.
  EXPECT_FALSE(plain.AddChild(&child));
  EXPECT_EQ(child.GetParent(), &plain);
  EXPECT_TRUE(manager->GetRelayout());
  EXPECT_EQ(plain.GetChildren(), nullptr);
  EXPECT_EQ(plain.FindChildRecursive(u"child"), nullptr);
  EXPECT_FALSE(plain.RemoveChild(&child));
  child.SetParentOnly(nullptr);

  plain.SetFlags(0x80);
  EXPECT_EQ(plain.GetFlags(), 0x80u);
  EXPECT_EQ(plain.GetPreviousFlags(), 0x80u);
  plain.SetUserFlag1(true);
  plain.SetUserFlag2(true);
  plain.SetUserFlag1(false);
  EXPECT_EQ(plain.GetFlags(), 0xC0u);
  EXPECT_FALSE(plain.GetUserFlag1());
  EXPECT_TRUE(plain.GetUserFlag2());

  // The container's extent is stored; a plain widget's computation is zero
  // and leaves the stored one.
  UIWIDGETCONTAINER sized(u"sized", manager);
  sized.SetSize(30, 40);
  sized.ComputeExtent();
  UIWIDGET* asplain = &sized;
  EXPECT_EQ(asplain->UIWIDGET::ComputeExtent().x, 0.0f);
  EXPECT_EQ(sized.GetExtent().x, 30.0f);
  EXPECT_EQ(sized.GetExtent().y, 40.0f);

  plain.SetTag(u"tag");
  plain.SetActive(false);
  plain.SetParentOnly(&sized);
  UIWIDGET* copy = plain.Clone();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetParent(), nullptr);
  EXPECT_EQ(copy->GetName()->Compare(u"plain"), 0);
  EXPECT_EQ(copy->GetTag()->Compare(u"tag"), 0);
  EXPECT_FALSE(copy->IsActive());
  EXPECT_EQ(copy->GetFlags(), 0xC0u);
  EXPECT_EQ(copy->GetTypeCode(), UIWIDGET_TYPE_BASE);
  delete copy;
  plain.SetParentOnly(nullptr);
}

TEST_F(UIWidgetTest, EachEventKindTravelsItsOwnWay)
{
  struct CASE
  {
    const char* name;
    bool withparent;
    bool parentconsumes;
    int kind;  // 0 position, 1 size, 2 flags
    SEEN seen;
    bool published;
  };
  const CASE cases[] = {
      {"position, no parent", false, false, 0, {"layout:other", "w"}, false},
      {"position, parent", true, false, 0, {"layout:other", "w", "root"}, true},
      {"position, parent consumes", true, true, 0, {"layout:other", "w", "root"}, false},
      {"size, parent", true, false, 1, {"layout:size", "w"}, false},
      {"flags, no parent", false, false, 2, {"w"}, true},
      {"flags, parent", true, false, 2, {"w", "root"}, true},
      {"flags, parent consumes", true, true, 2, {"w", "root"}, false},
  };
  for (const CASE& c : cases)
  {
    SCOPED_TRACE(c.name);
    SEEN seen;
    NOTING* root = new NOTING(u"root", manager, &seen, c.parentconsumes);
    NOTING* widget = new NOTING(u"w", manager, &seen);
    NOTINGLAYOUT layout(manager, &seen);
    if (c.withparent)
    {
      ASSERT_TRUE(root->AddChild(widget));
      manager->SetRoot(root);
    }
    else
    {
      manager->SetRoot(widget);
    }
    widget->SetSize(100, 100);
    widget->AddLayout(&layout);
    // A frame with the button up, so that the press below is a new one.
    Hold(false);
    manager->Update();
    seen.clear();
    recorder.events.clear();

    if (c.kind == 0) widget->SetPosition(5, 6);
    if (c.kind == 1) widget->SetSize(7, 8);
    if (c.kind == 2)
    {
      // A press on the widget changes its flags in the interaction update.
      MoveTo(50, 50);
      Hold(true);
      manager->Update();
      Hold(false);
      recorder.events.erase(std::remove_if(recorder.events.begin(), recorder.events.end(),
                                           [](const UIRECORDED& e) { return e.subtype != UIEVENT_SUBTYPE_FLAGS; }),
                            recorder.events.end());
      // The root saw the flags event of the child (and nothing of its own,
      // as the root is neither hit nor pressed).
      SEEN expected = c.seen;
      EXPECT_EQ(seen, expected);
    }
    else
    {
      EXPECT_EQ(seen, c.seen);
    }
    EXPECT_EQ(!recorder.events.empty(), c.published);
    if (c.kind == 2 && c.published)
    {
      ASSERT_EQ(recorder.events.size(), 1u);
      EXPECT_EQ(recorder.events[0], (UIRECORDED{UIEVENT_SUBTYPE_FLAGS, widget, 0x06}));
      // The application sees the manager as the subject.
      EXPECT_EQ(recorder.subjects[0], static_cast<XSUBJECT*>(manager));
    }
    manager->SetRoot(nullptr);
    widget->GetLayouts()->DeleteAll();
    if (c.withparent)
      delete root;
    else
    {
      delete widget;
      delete root;
    }
  }
}
