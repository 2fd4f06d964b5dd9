// The creator helper: image buttons with and without pictures and captions,
// the pixel-exact cursor test of their pictures over a disc drawn to a
// file, and scroll bars assembled from files or from ready-made parts.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "UITestTools.h"
#include "graphic/images/GRPBitmap.h"
#include "graphic/images/GRPFileBitmap.h"
#include "ui/UIWidgetButton.h"
#include "ui/UIWidgetCreatorHelper.h"
#include "ui/UIWidgetForm.h"
#include "ui/UIWidgetImage.h"
#include "ui/UIWidgetScrollBar.h"

namespace
{
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// A 10 x 10 RGBA disc: opaque except the fully transparent 3 x 3 corners.
void WriteDisc(const std::string& path)
{
  // Each byte of the text becomes one char16_t code unit, with no UTF-8 decoding, so the path
  // reaches the bitmap saver as plain widened bytes.
  GRPBITMAP* bitmap = grpfactory->CreateBitmap(10, 10, GRPPROPERTYMODE_32_RGBA_8888);
  ASSERT_NE(bitmap, nullptr);
  for (int y = 0; y < 10; y++)
    for (int x = 0; x < 10; x++)
    {
      // A pixel is a corner only when both x and y fall in 0..2 or 7..9: (2, 8) is transparent,
      // while (2, 5) and (3, 0) stay opaque.
      const bool corner = (x < 3 || x > 6) && (y < 3 || y > 6);
      GRPBUFFERCOLORRGBA8 colour(40, 160, 90, corner ? 0 : 255);
      bitmap->PutPixel(x, y, &colour);
    }
  GRPFILEBITMAP file;
  // The saved disc is what the cursor test reloads through the image widget, so a failed save
  // shows up there as a load failure.
  EXPECT_TRUE(file.Save(Wide(path).c_str(), bitmap));
  delete bitmap;
}
}  // namespace

// Each test gets a creator helper installed on the fixture's manager before its body runs.
class UIWidgetCreatorTest : public UIROOTFIXTURE
{
 protected:
  void SetUp() override
  {
    UIROOTFIXTURE::SetUp();
    creator = std::make_unique<UIWIDGETCREATORHELPER>(manager);
    // The fixture keeps ownership through the unique_ptr; the manager is handed only the raw
    // pointer.
    manager->SetCreatorHelper(creator.get());
  }

  std::unique_ptr<UIWIDGETCREATORHELPER> creator;
};

TEST_F(UIWidgetCreatorTest, ButtonsGetOnePictureChildPerFileAndACaptionForAText)
{
  struct CASE
  {
    const char16_t* text;
    const char16_t *normal, *hover, *pressed;
    bool hoverable, pressable;
    size_t pictures;
  };
  // A null text and an empty text differ: an empty one still counts as text, so the second case
  // expects three pictures plus a caption. Hoverable follows whether a hover file is given; every
  // case stays pressable.
  const CASE cases[] = {
      {nullptr, u"n.png", u"h.png", u"p.png", true, true, 3},
      {u"", u"n.png", u"h.png", u"p.png", true, true, 3},
      {nullptr, u"n.png", nullptr, nullptr, false, true, 1},
      {u"Go", nullptr, u"h.png", nullptr, true, true, 1},
      {u"Go", nullptr, nullptr, nullptr, false, true, 0},
  };
  UIWIDGETCREATORHELPER maker(manager);
  // Building a second helper does not replace the one installed on the manager.
  EXPECT_EQ(manager->GetCreatorHelper(), creator.get());
  for (const CASE& c : cases)
  {
    UIWIDGETBUTTON* button = maker.CreateButton(c.text, c.normal, c.hover, c.pressed);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetManager(), manager);
    EXPECT_EQ(button->GetParent(), nullptr);
    EXPECT_EQ(button->GetName()->Compare(c.text ? c.text : u""), 0);
    EXPECT_EQ(button->IsHoverable(), c.hoverable);
    EXPECT_EQ(button->IsPressable(), c.pressable);
    // For {u"Go", nullptr, u"h.png", nullptr} this is 1 picture plus 1 caption, so 2 children.
    const size_t children = c.pictures + (c.text ? 1 : 0);
    ASSERT_EQ(button->GetChildren()->GetSize(), children);

    // The pictures first, in the order of their files, each also in its
    // image slot.
    const char16_t* files[] = {c.normal, c.hover, c.pressed};
    UIWIDGET* slots[] = {button->GetNormalImage(), button->GetHoverImage(), button->GetPressedImage()};
    // Only given files take a child slot, so a missing normal picture makes the hover picture
    // child 0.
    int index = 0;
    for (int f = 0; f < 3; f++)
    {
      if (!files[f])
      {
        EXPECT_EQ(slots[f], nullptr);
        continue;
      }
      UIWIDGETIMAGE* image = dynamic_cast<UIWIDGETIMAGE*>(button->GetChild(index++));
      ASSERT_NE(image, nullptr);
      EXPECT_EQ(slots[f], image);
      EXPECT_EQ(image->GetFileName()->Compare(files[f]), 0);
      EXPECT_EQ(image->GetFolder(), nullptr);
      EXPECT_TRUE(image->GetAlphaHitTest());
      EXPECT_FALSE(image->IsPressable());
      EXPECT_EQ(image->GetFillParentWidth(), 1);
      EXPECT_EQ(image->GetFillParentHeight(), 1);
    }
    if (c.text)
    {
      // The caption follows the last picture, at the index the loop left behind.
      UIWIDGETTEXT* caption = dynamic_cast<UIWIDGETTEXT*>(button->GetChild(index));
      ASSERT_NE(caption, nullptr);
      EXPECT_EQ(caption->GetName()->Compare(u"Text"), 0);
      EXPECT_EQ(caption->GetText()->Compare(c.text), 0);
      EXPECT_FALSE(caption->IsPressable());
      EXPECT_EQ(caption->GetHorizontalAnchor(), 3);
      EXPECT_EQ(caption->GetVerticalAnchor(), 3);
      EXPECT_EQ(caption->GetFillParentWidth() + caption->GetFillParentHeight(), 2);
      EXPECT_EQ(caption->GetColor()[0] + caption->GetColor()[1] + caption->GetColor()[2], 0);
      EXPECT_FALSE(caption->IsBold() || caption->IsItalic());
    }
    delete button;
  }
}

TEST_F(UIWidgetCreatorTest, AButtonPictureMissesThePointerOverItsTransparentPixels)
{
  const std::string folder = ::testing::TempDir();
  WriteDisc(folder + "ui_disc.png");
  // The button gets the bare file name; the image is then pointed at the temp folder so the disc
  // file can actually be found.
  UIWIDGETBUTTON* button = creator->CreateButton(nullptr, u"ui_disc.png", nullptr, nullptr);
  ASSERT_NE(button, nullptr);
  UIWIDGETIMAGE* image = dynamic_cast<UIWIDGETIMAGE*>(button->GetNormalImage());
  ASSERT_NE(image, nullptr);
  image->SetImage(u"ui_disc.png", Wide(folder).c_str());
  // A 100 x 100 button over the 10 x 10 picture puts 10 UI units on each pixel, counted from (100,
  // 100).
  button->SetPosition(100, 100);
  button->SetSize(100, 100);
  ASSERT_TRUE(root->AddChild(button));

  struct POINT
  {
    float x, y;
    bool inside;
  };
  // 10 UI units to a pixel of the picture.
  for (const POINT& p : {POINT{105, 105, false}, POINT{195, 105, false}, POINT{150, 150, true}, POINT{135, 105, true}})
  {
    // Traced: (105, 105) maps to pixel (0, 0) and (195, 105) to (9, 0), both transparent corners;
    // (150, 150) maps to (5, 5) and (135, 105) to (3, 0), both opaque.
    const bool inside = p.inside;
    MoveTo(p.x, p.y);
    Frame();
    Frame();
    // The loaded check runs after the two frames, so the hit test below works on the decoded
    // bitmap.
    ASSERT_TRUE(image->IsLoaded());
    ASSERT_NE(image->GetBitmap(), nullptr);
    EXPECT_EQ(image->IsCursorInside(1.0f, 0.0f, 0.0f), inside) << p.x << ", " << p.y;
    EXPECT_EQ(button->IsCursorInsideImage(), inside) << p.x << ", " << p.y;
  }
}

TEST_F(UIWidgetCreatorTest, ScrollBarsAreAssembledFromFilesOrParts)
{
  // The arguments run: name, then normal, hover and pressed files for the decrease button, then
  // the same three for the increase button, then the track file, then the thumb's three files.
  UIWIDGETSCROLLBAR* bar = creator->CreateScrollBar(u"bar", u"up.png", u"up_h.png", u"up_p.png", u"down.png",
                                                   u"down_h.png", u"down_p.png", u"track.png", u"thumb.png",
                                                   u"thumb_h.png", u"thumb_p.png");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetName()->Compare(u"bar"), 0);
  // The parts become children at the first interaction update.
  EXPECT_EQ(bar->GetChildren()->GetSize(), 0u);
  bar->SetSize(20, 200);
  ASSERT_TRUE(root->AddChild(bar));
  Frame();
  // The four children are the track background and the decrease, increase and thumb buttons.
  ASSERT_EQ(bar->GetChildren()->GetSize(), 4u);
  UIWIDGETIMAGE* background = dynamic_cast<UIWIDGETIMAGE*>(bar->GetBackground());
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(background->GetName()->Compare(u"Background"), 0);
  EXPECT_EQ(background->GetFileName()->Compare(u"track.png"), 0);
  struct PART
  {
    UIWIDGET* widget;
    const char16_t* normal;
  };
  for (const PART& p : {PART{bar->GetDecreaseButton(), u"up.png"}, PART{bar->GetIncreaseButton(), u"down.png"},
                        PART{bar->GetThumb(), u"thumb.png"}})
  {
    UIWIDGETBUTTON* button = dynamic_cast<UIWIDGETBUTTON*>(p.widget);
    ASSERT_NE(button, nullptr);
    // Three pictures and an empty caption.
    ASSERT_EQ(button->GetChildren()->GetSize(), 4u);
    EXPECT_EQ(dynamic_cast<UIWIDGETIMAGE*>(button->GetNormalImage())->GetFileName()->Compare(p.normal), 0);
    // Child 3 is the caption after the three pictures; its text is empty although the child
    // exists.
    EXPECT_EQ(dynamic_cast<UIWIDGETTEXT*>(button->GetChild(3))->GetText()->IsEmpty(), true);
  }

  UIWIDGETFORM* parts[4];
  for (UIWIDGETFORM*& part : parts) part = new UIWIDGETFORM(u"part", manager);
  // The parts go in as decrease button, increase button, background and thumb, as the checks below
  // confirm. None of them was added to another parent first.
  UIWIDGETSCROLLBAR* built = creator->CreateScrollBar(u"built", parts[0], parts[1], parts[2], parts[3]);
  ASSERT_NE(built, nullptr);
  EXPECT_EQ(built->GetDecreaseButton(), parts[0]);
  EXPECT_EQ(built->GetIncreaseButton(), parts[1]);
  EXPECT_EQ(built->GetBackground(), parts[2]);
  EXPECT_EQ(built->GetThumb(), parts[3]);
  delete built;  // its parts go with it
}
