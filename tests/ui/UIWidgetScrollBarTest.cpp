// The number widgets: the scroll bar's part geometry (track, thumb length
// and travel, the bars too short for a track or a travelling thumb), its
// button steps and thumb drag driven by the scripted pointer; the progress
// bar's clip for both orientations and for values outside 0..1; the spin
// box's limits, integer mode, text, part layout and its buttons.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "UITestTools.h"
#include "ui/UIWidgetButton.h"
#include "ui/UIWidgetCreatorHelper.h"
#include "ui/UIWidgetForm.h"
#include "ui/UIWidgetImage.h"
#include "ui/UIWidgetLayout.h"
#include "ui/UIWidgetProgressBar.h"
#include "ui/UIWidgetScrollBar.h"
#include "ui/UIWidgetSpinBox.h"

namespace
{
struct RECT
{
  int x, y;
  uint32_t w, h;
  bool operator==(const RECT& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

void PrintTo(const RECT& r, std::ostream* out) { *out << "(" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << ")"; }

RECT Effective(UIWIDGET* widget)
{
  UIWIDGETCONTAINER* c = UIWIDGETCONTAINER::AsContainer(widget);
  if (!c) return {-1, -1, 0, 0};
  return {c->GetEffectiveX(), c->GetEffectiveY(), c->GetEffectiveWidth(), c->GetEffectiveHeight()};
}

RECT Set(UIWIDGETCONTAINER* c) { return {c->GetX(), c->GetY(), c->GetWidth(), c->GetHeight()}; }
}  // namespace

class UIWidgetNumberTest : public UIROOTFIXTURE
{
 protected:
  // A bar at (100, 100) with plain buttons as parts; two frames make the
  // parts its children and place them.
  UIWIDGETSCROLLBAR* Bar(uint32_t w, uint32_t h, int content)
  {
    UIWIDGETSCROLLBAR* bar = new UIWIDGETSCROLLBAR(u"bar", manager);
    bar->SetPosition(100, 100);
    bar->SetSize(w, h);
    bar->SetContentLength(content);
    bar->SetParts(new UIWIDGETBUTTON(u"decrease", manager), new UIWIDGETBUTTON(u"increase", manager),
                  new UIWIDGETFORM(u"background", manager), new UIWIDGETBUTTON(u"thumb", manager));
    EXPECT_TRUE(root->AddChild(bar));
    Frame();
    Frame();
    return bar;
  }

  // Presses the thumb at its middle, moves the pointer dy UI units down
  // (well off the bar to the right) and releases it, frame by frame.
  void DragThumb(UIWIDGETSCROLLBAR* bar, int dy)
  {
    const RECT thumb = Effective(bar->GetThumb());
    const float y = 100.0f + (float)thumb.y + (float)thumb.h / 2.0f;
    MoveTo(105, y);
    Hold(true);
    Frame();  // the thumb is pressed
    Frame();  // the bar notes the pointer
    MoveTo(600, y + (float)dy);
    Frame();  // the bar measures the move
    Frame();  // and the geometry applies it
    Hold(false);
    Frame();
  }

};

TEST_F(UIWidgetNumberTest, ScrollBarPartsAndThumbFollowTheTrackAndTheContent)
{
  struct CASE
  {
    uint32_t w, h;
    int content;
    RECT increase, thumb;
  };
  const CASE cases[] = {
      {20, 200, 0, {0, 180, 20, 20}, {0, 20, 20, 160}},     // the thumb fills the track
      {20, 200, 160, {0, 180, 20, 20}, {0, 20, 20, 80}},    // half the content is seen
      {20, 200, 10000, {0, 180, 20, 20}, {0, 20, 20, 25}},  // raised to the minimum
      {20, 40, 0, {0, 20, 20, 20}, {0, 20, 20, 25}},        // no track at all
      {20, 30, 50, {0, 10, 20, 20}, {0, 20, 20, 25}},       // buttons overlapping
  };
  for (const CASE& c : cases)
  {
    UIWIDGETSCROLLBAR* bar = Bar(c.w, c.h, c.content);
    EXPECT_EQ(bar->GetTypeCode(), UIWIDGET_TYPE_SCROLLBAR);
    ASSERT_EQ(bar->GetChildren()->GetSize(), 4u);
    EXPECT_EQ(bar->GetChild(0), bar->GetBackground());
    EXPECT_EQ(bar->GetChild(3), bar->GetThumb());
    EXPECT_EQ(Effective(bar->GetBackground()), (RECT{0, 0, c.w, c.h}));
    EXPECT_EQ(Effective(bar->GetDecreaseButton()), (RECT{0, 0, c.w, c.w}));
    EXPECT_EQ(Effective(bar->GetIncreaseButton()), c.increase) << c.h;
    EXPECT_EQ(Effective(bar->GetThumb()), c.thumb) << c.h << " " << c.content;
    delete bar;
  }
}

TEST_F(UIWidgetNumberTest, ScrollBarButtonsStepAndTheThumbDragsThePosition)
{
  UIWIDGETSCROLLBAR* bar = Bar(20, 200, 0);
  EXPECT_FLOAT_EQ(bar->GetStep(), 0.05f);
  EXPECT_EQ(bar->GetMinimumThumbLength(), 25u);

  // One press of the increase button reaches the bar twice (press and
  // flags events); holding and releasing add nothing.
  MoveTo(110, 290);
  Hold(true);
  Frame();
  EXPECT_FLOAT_EQ(bar->GetScrollPosition(), 0.1f);
  Frame();
  Hold(false);
  Frame();
  EXPECT_FLOAT_EQ(bar->GetScrollPosition(), 0.1f);
  // Without content the thumb does not move and a drag changes nothing.
  EXPECT_EQ(Effective(bar->GetThumb()).y, 20);
  DragThumb(bar, 40);
  EXPECT_FLOAT_EQ(bar->GetScrollPosition(), 0.1f);

  // With 160 units beyond the view the thumb is 80 long and travels 80.
  bar->SetContentLength(160);
  Frame();
  EXPECT_EQ(Effective(bar->GetThumb()), (RECT{0, 28, 20, 80}));
  DragThumb(bar, 40);
  EXPECT_NEAR(bar->GetScrollPosition(), 0.6f, 1e-6);
  EXPECT_FALSE(bar->IsDragging());
  EXPECT_EQ(Effective(bar->GetThumb()), (RECT{0, 68, 20, 80}));
  // Released: the pointer moves the thumb no more.
  MoveTo(105, 100);
  Frame();
  Frame();
  EXPECT_NEAR(bar->GetScrollPosition(), 0.6f, 1e-6);
  // Far past the end: clamped.
  DragThumb(bar, 300);
  EXPECT_FLOAT_EQ(bar->GetScrollPosition(), 1.0f);

  // The decrease button steps back.
  MoveTo(110, 110);
  Hold(true);
  Frame();
  Hold(false);
  Frame();
  EXPECT_FLOAT_EQ(bar->GetScrollPosition(), 0.9f);

  struct CLAMP
  {
    float given, stored;
  };
  for (const CLAMP& c : {CLAMP{1.5f, 1.0f}, CLAMP{-0.2f, 0.0f}, CLAMP{0.3f, 0.3f}})
  {
    bar->SetScrollPosition(c.given);
    EXPECT_FLOAT_EQ(bar->GetScrollPosition(), c.stored);
  }
}

TEST_F(UIWidgetNumberTest, AThumbWithNoRoomToTravelIgnoresTheDrag)
{
  // Tracks of 25 and 0 units with content: the minimum thumb fills or
  // overfills them, so there is no travel to divide the drag by.
  for (uint32_t h : {65u, 40u})
  {
    UIWIDGETSCROLLBAR* bar = Bar(20, h, 1);
    bar->SetScrollPosition(0.5f);
    DragThumb(bar, 30);
    EXPECT_FLOAT_EQ(bar->GetScrollPosition(), 0.5f) << h;
    EXPECT_EQ(Effective(bar->GetThumb()).h, 25u);
    delete bar;
  }
}

TEST_F(UIWidgetNumberTest, ScrollBarPartsAreReplacedAndCopiedByChildIndex)
{
  UIWIDGETSCROLLBAR* bar = Bar(20, 200, 0);
  bar->SetStep(0.2f);
  UIWIDGET* oldthumb = bar->GetThumb();
  UIWIDGETBUTTON* thumb = new UIWIDGETBUTTON(u"new thumb", manager);
  bar->SetThumb(thumb);
  EXPECT_TRUE(oldthumb->IsQueuedForDelete());
  Frame();
  ASSERT_EQ(bar->GetChildren()->GetSize(), 4u);
  EXPECT_EQ(bar->GetChild(3), thumb);
  EXPECT_EQ(thumb->GetParent(), bar);

  std::unique_ptr<UIWIDGET> copy(bar->Clone());
  UIWIDGETSCROLLBAR* clone = dynamic_cast<UIWIDGETSCROLLBAR*>(copy.get());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetThumb(), clone->GetChild(3));
  EXPECT_EQ(clone->GetBackground(), clone->GetChild(0));
  EXPECT_NE(clone->GetThumb(), thumb);
  EXPECT_EQ(clone->GetStep(), 0.0f);
  EXPECT_EQ(clone->GetMinimumThumbLength(), 0u);

  // Parts set on a bar that is deleted before they became children go
  // with it (the leak checker watches this).
  UIWIDGETSCROLLBAR* loose = new UIWIDGETSCROLLBAR(u"loose", manager);
  loose->SetParts(new UIWIDGETBUTTON(u"d", manager), new UIWIDGETBUTTON(u"i", manager), nullptr,
                  new UIWIDGETBUTTON(u"t", manager));
  delete loose;
}

TEST_F(UIWidgetNumberTest, APartReplacedDuringTheInteractionPassForgetsTheBar)
{
  // A press on a button that comes after the bar (so its interaction runs
  // first) replaces the thumb from the application's handler; the bar's
  // rebuild in that same pass drops the old thumb, which waits in the
  // deletion queue. The bar is then deleted and either the next update or
  // the manager's end runs the queue.
  for (bool endmanager : {false, true})
  {
    UIWIDGETSCROLLBAR* bar = Bar(20, 200, 0);
    UIWIDGETBUTTON* trigger = Place(new UIWIDGETBUTTON(u"trigger", manager), root, 500, 500, 50, 50);
    UIWIDGET* oldthumb = bar->GetThumb();
    UIWIDGETBUTTON* thumb = new UIWIDGETBUTTON(u"new thumb", manager);
    recorder.onevent = [&](UIEVENT* event) {
      if (event->GetWidget() == trigger && (event->GetWidget()->GetFlags() & UIWIDGET_FLAG_PRESSSTART) &&
          bar->GetThumb() != thumb)
        bar->SetThumb(thumb);
    };
    MoveTo(525, 525);
    Hold(true);
    Frame();
    recorder.onevent = nullptr;
    Hold(false);
    ASSERT_EQ(bar->GetThumb(), thumb) << endmanager;
    EXPECT_EQ(bar->GetChild(3), thumb);
    EXPECT_EQ(thumb->GetParent(), bar);
    // Dropped from the bar's children, the old thumb no longer names it.
    EXPECT_TRUE(oldthumb->IsQueuedForDelete());
    EXPECT_EQ(bar->GetChildren()->Find(oldthumb), -1);
    EXPECT_EQ(oldthumb->GetParent(), nullptr);

    ASSERT_TRUE(root->RemoveChild(static_cast<UIWIDGET*>(bar)));
    delete bar;
    ASSERT_TRUE(manager->QueueDelete(trigger));
    if (endmanager)
    {
      delete manager;
      manager = nullptr;
    }
    else
    {
      Frame();
      EXPECT_TRUE(manager->GetDeleteQueue()->IsEmpty());
    }
  }
}

TEST_F(UIWidgetNumberTest, ProgressBarClipShowsTheValueShare)
{
  struct CASE
  {
    int orientation;
    uint32_t w, h;
    float value;
    RECT clip;
    int bary;  // the bar picture inside the clip
  };
  const CASE cases[] = {
      {0, 200, 20, 0.25f, {0, 0, 50, 20}, 0},
      {0, 200, 20, 1.0f, {0, 0, 200, 20}, 0},
      {1, 20, 200, 0.25f, {0, 150, 20, 50}, -150},
      {1, 20, 200, 1.0f, {0, 0, 20, 200}, 0},
      // Outside 0..1 the value is kept but the clip shows an empty or full
      // bar.
      {0, 200, 20, -0.5f, {0, 0, 0, 20}, 0},
      {0, 200, 20, 1.5f, {0, 0, 200, 20}, 0},
      {1, 20, 200, -0.5f, {0, 200, 20, 0}, -200},
  };
  for (const CASE& c : cases)
  {
    UIWIDGETPROGRESSBAR* bar = new UIWIDGETPROGRESSBAR(u"progress", manager);
    EXPECT_EQ(bar->GetTypeCode(), UIWIDGET_TYPE_PROGRESSBAR);
    bar->SetSize(c.w, c.h);
    bar->SetOrientation(c.orientation);
    bar->SetValue(c.value);
    EXPECT_EQ(bar->GetValue(), c.value);
    EXPECT_EQ(Set(bar->GetClip()), c.clip) << c.orientation << " " << c.value;
    EXPECT_EQ(bar->GetBarImage()->GetY(), c.bary);
    ASSERT_TRUE(root->AddChild(bar));
    Frame();
    // The clip is what is seen; the picture keeps the bar's full size.
    EXPECT_EQ(Effective(bar->GetClip()), c.clip) << c.orientation << " " << c.value;
    EXPECT_EQ(Effective(bar->GetBarImage()), (RECT{0, c.bary, c.w, c.h}));
    EXPECT_EQ(Effective(bar->GetBackgroundImage()), (RECT{0, 0, c.w, c.h}));
    delete bar;
  }

  UIWIDGETPROGRESSBAR* bar = new UIWIDGETPROGRESSBAR(u"progress", manager);
  ASSERT_TRUE(root->AddChild(bar));
  bar->SetSize(200, 20);
  bar->SetValue(0.25f);
  bar->AddValue(2.0f);
  EXPECT_EQ(bar->GetValue(), 1.0f);
  EXPECT_EQ(bar->GetClip()->GetWidth(), 200u);
  bar->AddValue(-3.0f);
  EXPECT_EQ(bar->GetValue(), 0.0f);
  EXPECT_EQ(bar->GetClip()->GetWidth(), 0u);
  // A resize leaves the clip until the value is set again.
  bar->SetValue(0.5f);
  bar->SetSize(400, 20);
  EXPECT_EQ(bar->GetClip()->GetWidth(), 100u);
  bar->SetValue(0.5f);
  EXPECT_EQ(bar->GetClip()->GetWidth(), 200u);

  bar->SetOrientation(1);
  std::unique_ptr<UIWIDGET> copy(bar->Clone());
  UIWIDGETPROGRESSBAR* clone = dynamic_cast<UIWIDGETPROGRESSBAR*>(copy.get());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetValue(), 0.5f);
  EXPECT_EQ(clone->GetOrientation(), 1);
  EXPECT_EQ(clone->GetClip(), clone->GetChild(1));
  EXPECT_EQ(clone->GetBackgroundImage(), clone->GetChild(0));
  EXPECT_EQ(clone->GetBarImage(), nullptr);
  clone->SetValue(0.25f);
}

TEST_F(UIWidgetNumberTest, SpinBoxStepsWithinItsRangeAndTruncatesInIntegerMode)
{
  struct CASE
  {
    bool integer;
    double low, high;  // low >= high: the default range is kept
    double value, step;
    int direction;
    double expected;
  };
  const CASE cases[] = {
      {false, 0, 10, 9.5, 1, +1, 10},
      {false, 0, 10, 0.5, 1, -1, 0},
      {false, 0, 10, 4.5, 1, +1, 5.5},
      {false, 1, 1, 999999.5, 1, +1, 1000000},
      {false, 1, 1, -999999.5, 1, -1, -1000000},
      {true, 0, 10, 9.5, 1, +1, 10},     // 9.5 is stored as 9
      {true, 1, 1, -2.7, 2.9, +1, 0},    // -2 and a step of 2
      {true, 0.5, 10.7, 12, 1, +1, 10},  // the range becomes 0..10
  };
  for (const CASE& c : cases)
  {
    UIWIDGETSPINBOX spin(u"spin", manager);
    spin.SetIntegerMode(c.integer);
    spin.SetRange(c.low, c.high);
    spin.SetValue(c.value);
    spin.SetStep(c.step);
    if (c.direction > 0)
      spin.Increase();
    else
      spin.Decrease();
    EXPECT_EQ(spin.GetValue(), c.expected) << c.value << " " << c.direction;
    EXPECT_TRUE(spin.IsChanged());
  }

  UIWIDGETSPINBOX spin(u"spin", manager);
  EXPECT_EQ(spin.GetTypeCode(), UIWIDGET_TYPE_FORM);
  EXPECT_FALSE(spin.IsChanged());
  for (double high : {5.0, 4.0})
  {
    spin.SetRange(5, high);
    EXPECT_EQ(spin.GetMinimum(), -1000000.0);
    EXPECT_EQ(spin.GetMaximum(), 1000000.0);
  }
  spin.SetIntegerMode(true);
  spin.SetValue(-2.7);
  EXPECT_EQ(spin.GetValue(), -2.0);
}

TEST_F(UIWidgetNumberTest, SpinBoxLaysOutItsPartsShowsItsValueAndStepsFromItsButtons)
{
  UIWIDGETSPINBOX* spin = new UIWIDGETSPINBOX(u"spin", manager);
  ASSERT_TRUE(root->AddChild(spin));
  spin->SetPosition(100, 100);
  spin->SetSize(200, 40);
  EXPECT_EQ(Set(spin->GetIncreaseButton()), (RECT{160, 0, 40, 20}));
  EXPECT_EQ(Set(spin->GetDecreaseButton()), (RECT{160, 20, 40, 20}));
  EXPECT_EQ(Set(spin->GetTextWidget()), (RECT{0, 0, 160, 40}));
  EXPECT_EQ(spin->GetTextWidget()->GetVerticalAnchor(), 3);
  EXPECT_EQ(Set(spin->GetBackground()), (RECT{0, 0, 200, 40}));
  Frame();
  EXPECT_EQ(spin->GetTextWidget()->GetText()->Compare(u"0"), 0);

  // The pointer on each button: one step per press, shown as text.
  struct PRESS
  {
    float y;
    const char16_t* text;
  };
  for (const PRESS& p : {PRESS{110, u"1.000000"}, PRESS{110, u"2.000000"}, PRESS{130, u"1.000000"}})
  {
    MoveTo(280, p.y);
    Hold(true);
    Frame();
    Frame();
    Hold(false);
    Frame();
    EXPECT_EQ(spin->GetTextWidget()->GetText()->Compare(p.text), 0) << p.y;
  }
  spin->SetIntegerMode(true);
  spin->SetValue(-2.7);
  Frame();
  EXPECT_EQ(spin->GetTextWidget()->GetText()->Compare(u"-2"), 0);
  // Beyond the 32-bit range the text shows the nearest end.
  spin->SetValue(1e12);
  Frame();
  EXPECT_EQ(spin->GetTextWidget()->GetText()->Compare(u"2147483647"), 0);

  // Buttons of the creator helper replace the built-in ones in place.
  UIWIDGETCREATORHELPER creator(manager);
  manager->SetCreatorHelper(&creator);
  UIWIDGETBUTTON* old = spin->GetIncreaseButton();
  spin->SetIncreaseButtonImages(u"up.png", u"up_hover.png", u"up_pressed.png");
  EXPECT_TRUE(old->IsQueuedForDelete());
  EXPECT_NE(spin->GetIncreaseButton(), old);
  EXPECT_EQ(spin->GetIncreaseButton()->GetParent(), spin);
  EXPECT_EQ(Set(spin->GetIncreaseButton()), (RECT{160, 0, 40, 20}));
  spin->SetValue(3);
  MoveTo(280, 110);
  Hold(true);
  Frame();
  Hold(false);
  Frame();
  EXPECT_EQ(spin->GetValue(), 4.0);
  manager->SetCreatorHelper(nullptr);

  std::unique_ptr<UIWIDGET> copy(spin->Clone());
  UIWIDGETSPINBOX* clone = dynamic_cast<UIWIDGETSPINBOX*>(copy.get());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetValue(), 4.0);
  EXPECT_TRUE(clone->IsIntegerMode());
  // The replaced button is gone: background, text, decrease, increase.
  EXPECT_EQ(clone->GetTextWidget(), clone->GetChild(1));
  EXPECT_EQ(clone->GetDecreaseButton(), clone->GetChild(2));
  EXPECT_EQ(clone->GetIncreaseButton(), clone->GetChild(3));
}
