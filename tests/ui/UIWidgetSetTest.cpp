// The concrete widgets: forms and texts, the image widget with its loading
// and its alpha cursor test over pictures written to files, buttons with
// their image choice, press and toggle events, the fit-parent layout, the
// exclusive container as radio buttons, tabs and the text list adapter.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "UITestTools.h"
#include "graphic/images/GRPBitmap.h"
#include "graphic/images/GRPFileBitmap.h"
#include "ui/UIListAdapter.h"
#include "ui/UIWidgetButton.h"
#include "ui/UIWidgetForm.h"
#include "ui/UIWidgetImage.h"
#include "ui/UIWidgetLayout.h"

namespace
{
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// A 10 x 10 picture written to a file: opaque, with 3 x 3 fully transparent
// corners and one pixel (0, 5) of alpha 1.
std::string WritePicture(const char* name, GRPPROPERTYMODE mode)
{
  const std::string path = ::testing::TempDir() + name;
  GRPBITMAP* bitmap = grpfactory->CreateBitmap(10, 10, mode);
  EXPECT_NE(bitmap, nullptr);
  if (!bitmap) return path;
  for (int y = 0; y < 10; y++)
    for (int x = 0; x < 10; x++)
    {
      const bool corner = (x < 3 || x > 6) && (y < 3 || y > 6);
      GRPBUFFERCOLORRGBA8 colour(200, 100, 50, corner ? 0 : (x == 0 && y == 5 ? 1 : 255));
      bitmap->PutPixel(x, y, &colour);
    }
  GRPFILEBITMAP file;
  EXPECT_TRUE(file.Save(Wide(path).c_str(), bitmap));
  delete bitmap;
  return path;
}
}  // namespace

class UIWidgetSetTest : public UIROOTFIXTURE
{
};

TEST_F(UIWidgetSetTest, TextsAndFormsCopyTheirValuesAndFormsActivateTheirChildren)
{
  UIWIDGETTEXT text(u"t", manager);
  EXPECT_EQ(text.GetTypeCode(), UIWIDGET_TYPE_TEXT);
  EXPECT_FALSE(text.IsBold());
  EXPECT_FALSE(text.IsItalic());
  EXPECT_EQ(text.GetColor()[0] + text.GetColor()[1] + text.GetColor()[2], 0);
  EXPECT_TRUE(text.GetText()->IsEmpty());

  text.SetColor(255, 0, 0);
  text.SetBold(true);
  text.SetText(u"Hello");
  text.UIWIDGETFORM::SetText(u"form text");
  text.SetParentOnly(root);
  std::unique_ptr<UIWIDGET> copy(text.Clone());
  UIWIDGETTEXT* clone = dynamic_cast<UIWIDGETTEXT*>(copy.get());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetParent(), nullptr);
  EXPECT_EQ(clone->GetColor()[0], 255);
  EXPECT_TRUE(clone->IsBold());
  EXPECT_FALSE(clone->IsItalic());
  EXPECT_EQ(clone->GetText()->Compare(u"Hello"), 0);
  EXPECT_EQ(clone->UIWIDGETFORM::GetText()->Compare(u"form text"), 0);
  text.SetParentOnly(nullptr);

  UIWIDGETFORM* form = Place(new UIWIDGETFORM(u"form", manager), root, 0, 0, 10, 10);
  EXPECT_EQ(form->GetTypeCode(), UIWIDGET_TYPE_FORM);
  UIWIDGETCONTAINER* inner = Place(new UIWIDGETCONTAINER(u"inner", manager), form, 0, 0, 5, 5);
  UIWIDGETFORM* innerform = Place(new UIWIDGETFORM(u"innerform", manager), form, 0, 0, 5, 5);
  UIWIDGETCONTAINER* deep = Place(new UIWIDGETCONTAINER(u"deep", manager), innerform, 0, 0, 5, 5);
  form->SetActive(false);
  EXPECT_FALSE(inner->IsActive());
  EXPECT_FALSE(innerform->IsActive());
  EXPECT_FALSE(deep->IsActive());
  // A plain container does not pass activation on.
  inner->SetActive(true);
  EXPECT_TRUE(inner->IsActive());
}

TEST_F(UIWidgetSetTest, AnImageLoadsOncePerNameAndItsCloneKeepsThePicture)
{
  const std::string path = WritePicture("ui_image_once.png", GRPPROPERTYMODE_32_RGBA_8888);
  const std::string folder = ::testing::TempDir();
  UIWIDGETIMAGE* image = Place(new UIWIDGETIMAGE(u"image", manager), root, 0, 0, 10, 10);
  EXPECT_EQ(image->GetTypeCode(), UIWIDGET_TYPE_IMAGE);
  EXPECT_EQ(image->GetFolder(), nullptr);
  image->SetImage(u"ui_image_once.png", Wide(folder).c_str());
  ASSERT_NE(image->GetFolder(), nullptr);
  Frame();
  ASSERT_TRUE(image->IsLoaded());
  EXPECT_EQ(image->GetBitmapWidth(), 10);
  EXPECT_EQ(image->GetBitmapHeight(), 10);
  GRPBITMAP* first = image->GetBitmap();

  // The same name again does not reload.
  image->SetImage(u"ui_image_once.png", nullptr);
  Frame();
  EXPECT_EQ(image->GetBitmap(), first);

  // The clone holds its own copy of the picture: the file is not read again.
  std::unique_ptr<UIWIDGET> copy(image->Clone());
  UIWIDGETIMAGE* clone = dynamic_cast<UIWIDGETIMAGE*>(copy.get());
  ASSERT_NE(clone, nullptr);
  std::remove(path.c_str());
  EXPECT_TRUE(clone->LoadBitmap());
  ASSERT_NE(clone->GetBitmap(), nullptr);
  EXPECT_NE(clone->GetBitmap(), first);
  EXPECT_EQ(clone->GetBitmap()->GetPixel(5, 5)->a, 255);
  EXPECT_EQ(clone->GetBitmapWidth(), 10);

  // Another name reloads at the next interaction update: that file is
  // missing, so the widget keeps no picture, answers false once and is not
  // retried.
  image->SetImage(u"ui_image_missing.png", nullptr);
  EXPECT_FALSE(image->IsLoaded());
  EXPECT_FALSE(image->LoadBitmap());
  EXPECT_EQ(image->GetBitmap(), nullptr);
  EXPECT_TRUE(image->LoadBitmap());
}

TEST_F(UIWidgetSetTest, TheAlphaHitTestMissesTransparentPixelsOfRGBAPicturesOnly)
{
  WritePicture("ui_alpha.png", GRPPROPERTYMODE_32_RGBA_8888);
  WritePicture("ui_alpha.jpg", GRPPROPERTYMODE_24_RGB_888);
  const std::u16string folder = Wide(::testing::TempDir());
  struct CASE
  {
    const char16_t* file;
    bool alphatest;
    float x, y;  // the image covers 100..200 both ways, 10 UI units a pixel
    bool hit;
  };
  const CASE cases[] = {
      {u"ui_alpha.png", true, 105, 105, false},  // transparent corner
      {u"ui_alpha.png", true, 195, 195, false},  // transparent corner
      {u"ui_alpha.png", true, 150, 150, true},   // opaque
      {u"ui_alpha.png", true, 105, 155, true},   // alpha 1
      {u"ui_alpha.png", true, 135, 105, true},   // just past the corner
      {u"ui_alpha.png", false, 105, 105, true},  // a plain rectangle
      {u"ui_alpha.jpg", true, 105, 105, true},   // no alpha: a rectangle
      {u"ui_missing.png", true, 105, 105, true}, // no picture: a rectangle
  };
  for (const CASE& c : cases)
  {
    UIWIDGETIMAGE* image = Place(new UIWIDGETIMAGE(u"image", manager), root, 100, 100, 100, 100);
    image->SetImage(c.file, folder.c_str());
    image->SetAlphaHitTest(c.alphatest);
    MoveTo(c.x, c.y);
    Frame();  // loads the picture
    Frame();
    EXPECT_EQ(manager->GetHovered() == image, c.hit) << c.x << ", " << c.y;
    delete image;
  }

  // Left of or above the picture: a miss even when the zoomed rectangle
  // holds the pointer.
  UIWIDGETIMAGE* image = Place(new UIWIDGETIMAGE(u"image", manager), root, 100, 100, 100, 100);
  image->SetImage(u"ui_alpha.png", folder.c_str());
  MoveTo(80, 150);
  Frame();
  Frame();
  const float centre = 150.0f / (float)kScreen;
  EXPECT_TRUE(image->IsCursorInside(2.0f, centre, centre));
  image->SetAlphaHitTest(true);
  EXPECT_FALSE(image->IsCursorInside(2.0f, centre, centre));
}

TEST_F(UIWidgetSetTest, ButtonsRaisePressOnThePressAndTogglesLatchUntilTheSecondPress)
{
  UIWIDGETBUTTON* plain = Place(new UIWIDGETBUTTON(u"plain", manager), root, 0, 0, 100, 100);
  UIWIDGETBUTTON* toggle = Place(new UIWIDGETBUTTON(u"toggle", manager), root, 200, 0, 100, 100);
  toggle->SetToggle(true);
  UIWIDGETIMAGE* normal = Place(new UIWIDGETIMAGE(u"normal", manager), toggle, 0, 0, 100, 100);
  UIWIDGETIMAGE* pressed = Place(new UIWIDGETIMAGE(u"pressed", manager), toggle, 0, 0, 100, 100);
  // Images under a button are not hit themselves.
  normal->SetPressable(false);
  pressed->SetPressable(false);
  toggle->SetImages(normal, nullptr, pressed);
  EXPECT_EQ(plain->GetTypeCode(), UIWIDGET_TYPE_BUTTON);
  MoveTo(500, 500);
  Frame();

  struct STEP
  {
    UIWIDGETBUTTON* button;
    bool down;
    uint32_t flags;            // the button's flags after the frame
    std::vector<uint32_t> raised;  // the button's press and toggle events
  };
  const STEP steps[] = {
      {plain, true, 0x06, {UIEVENT_SUBTYPE_PRESS}},
      {plain, true, 0x04, {}},
      {plain, false, 0x00, {}},
      {toggle, true, 0x06, {UIEVENT_SUBTYPE_PRESS}},
      {toggle, false, 0x04, {}},
      {toggle, false, 0x04, {}},
      {toggle, true, 0x10, {UIEVENT_SUBTYPE_TOGGLE}},
      {toggle, false, 0x00, {}},
      {toggle, true, 0x06, {UIEVENT_SUBTYPE_PRESS}},
  };
  int index = 0;
  for (const STEP& s : steps)
  {
    MoveTo(s.button == plain ? 50 : 250, 50);
    Hold(s.down);
    recorder.events.clear();
    Frame();
    EXPECT_EQ(s.button->GetFlags(), s.flags) << index;
    std::vector<uint32_t> raised;
    for (const UIRECORDED& e : recorder.events)
      if (e.subtype != UIEVENT_SUBTYPE_FLAGS && e.subtype != UIEVENT_SUBTYPE_POSITION) raised.push_back(e.subtype);
    EXPECT_EQ(raised, s.raised) << index;
    // The latched button shows its pressed image.
    if (s.button == toggle)
    {
      const bool latched = (s.flags & UIWIDGET_FLAG_PRESSED) != 0;
      EXPECT_EQ(toggle->GetCurrentImage(), latched ? (UIWIDGET*)pressed : (UIWIDGET*)normal) << index;
      EXPECT_EQ(pressed->IsActive(), latched) << index;
      EXPECT_EQ(normal->IsActive(), !latched) << index;
    }
    index++;
  }
  for (const UIRECORDED& e : recorder.Of(UIEVENT_SUBTYPE_PRESS)) EXPECT_EQ(e.widget, toggle);
}

TEST_F(UIWidgetSetTest, ButtonImagesFollowHoverAndPressAndAreReplacedInPlace)
{
  UIWIDGETBUTTON* button = Place(new UIWIDGETBUTTON(u"button", manager), root, 0, 0, 100, 100);
  button->SetHoverable(true);
  UIWIDGETIMAGE* normal = new UIWIDGETIMAGE(u"normal", manager);
  UIWIDGETIMAGE* hover = new UIWIDGETIMAGE(u"hover", manager);
  UIWIDGETCONTAINER* caption = Place(new UIWIDGETCONTAINER(u"caption", manager), button, 0, 0, 1, 1);

  // The first normal image is only stored; hover and pressed become children.
  EXPECT_FALSE(button->SetNormalImage(normal));
  EXPECT_EQ(button->GetChildren()->GetSize(), 1u);
  ASSERT_TRUE(button->AddChild(normal));
  EXPECT_FALSE(button->SetHoverImage(hover));
  EXPECT_EQ(button->GetChild(2), hover);

  struct STATE
  {
    float x;
    bool down;
    UIWIDGET* current;
    UIWIDGET* shown;
    UIWIDGET* hidden;
  };
  // Held without a pressed image: the normal one shows, while the current
  // image stays the hover image chosen before.
  const STATE states[] = {{500, false, normal, normal, hover}, {50, false, hover, hover, normal}, {50, true, hover, normal, hover}};
  for (const STATE& s : states)
  {
    MoveTo(s.x, 50);
    Hold(s.down);
    Frame();
    EXPECT_EQ(button->GetCurrentImage(), s.current) << s.x << " " << s.down;
    EXPECT_TRUE(s.shown->IsActive()) << s.x << " " << s.down;
    EXPECT_FALSE(s.hidden->IsActive()) << s.x << " " << s.down;
  }
  Hold(false);

  // Replacing the normal image puts the new one at the old one's index.
  UIWIDGETIMAGE* other = new UIWIDGETIMAGE(u"other", manager);
  other->SetSize(100, 100);
  other->SetPressable(false);
  EXPECT_TRUE(button->SetNormalImage(other));
  EXPECT_EQ(button->GetChild(1), other);
  EXPECT_EQ(other->GetParent(), button);
  // The widget already in that role: no change, nothing freed.
  EXPECT_TRUE(button->SetNormalImage(other));
  EXPECT_EQ(button->GetChild(1), other);
  EXPECT_EQ(other->GetName()->Compare(u"other"), 0);
  // A stored image that is not a child is not replaced.
  UIWIDGETIMAGE outsider(u"outsider", manager);
  UIWIDGETBUTTON loose(u"loose", manager);
  loose.SetImages(&outsider, nullptr, nullptr);
  UIWIDGETIMAGE spare(u"spare", manager);
  EXPECT_FALSE(loose.SetNormalImage(&spare));
  EXPECT_EQ(loose.GetNormalImage(), &outsider);

  // Null removes and deletes the hover image; hovering shows the normal one.
  EXPECT_TRUE(button->SetHoverImage(nullptr));
  EXPECT_EQ(button->GetHoverImage(), nullptr);
  EXPECT_EQ(button->GetChildren()->GetSize(), 2u);
  MoveTo(50, 50);
  Frame();
  EXPECT_EQ(button->GetCurrentImage(), other);

  // A clone's image pointers name its own children.
  std::unique_ptr<UIWIDGET> copy(button->Clone());
  UIWIDGETBUTTON* clone = dynamic_cast<UIWIDGETBUTTON*>(copy.get());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetNormalImage(), clone->GetChild(1));
  EXPECT_NE(clone->GetNormalImage(), other);
  EXPECT_EQ(clone->GetHoverImage(), nullptr);

  // Deactivating hides every image; activating shows the current one.
  button->SetActive(false);
  EXPECT_FALSE(other->IsActive());
  button->SetActive(true);
  EXPECT_TRUE(other->IsActive());
  EXPECT_TRUE(caption->IsActive());
  EXPECT_TRUE(button->IsCursorInsideImage());
}

TEST_F(UIWidgetSetTest, AFitParentLayoutKeepsItsChildrenTheSizeOfItsContainer)
{
  struct CASE
  {
    int positionfit, sizefit;
    int x, y;
    uint32_t w, h;  // the child after the container became 300 x 50
  };
  // The child starts at (20, 30), 40 x 40.
  const CASE cases[] = {
      {3, 3, 0, 0, 300, 50}, {1, 3, 20, 0, 300, 50}, {2, 3, 0, 30, 300, 50},
      {3, 2, 0, 0, 300, 40}, {3, 1, 0, 0, 40, 50},   {0, 0, 20, 30, 40, 40},
  };
  for (const CASE& c : cases)
  {
    UIWIDGETCONTAINER* container = Place(new UIWIDGETCONTAINER(u"container", manager), root, 10, 10, 200, 100);
    UIWIDGETLAYOUTFITPARENT* layout = new UIWIDGETLAYOUTFITPARENT(u"layout", manager);
    EXPECT_EQ(layout->GetTypeCode(), UIWIDGET_TYPE_LAYOUT);
    ASSERT_TRUE(container->AddChild(layout));
    container->AddLayout(layout);
    EXPECT_EQ(layout->GetWidth(), 200u);
    EXPECT_EQ(layout->GetHeight(), 100u);
    UIWIDGETCONTAINER* child = new UIWIDGETCONTAINER(u"child", manager);
    ASSERT_TRUE(layout->AddChild(child));
    // Added: the layout's rectangle whatever the fits.
    EXPECT_EQ(child->GetWidth(), 200u);
    child->SetPosition(20, 30);
    child->SetSize(40, 40);
    layout->SetPositionFit(c.positionfit);
    layout->SetSizeFit(c.sizefit);
    container->SetSize(300, 50);
    EXPECT_EQ(layout->GetX(), 0);
    EXPECT_EQ(layout->GetWidth(), 300u);
    EXPECT_EQ(layout->GetHeight(), 50u);
    EXPECT_EQ(child->GetX(), c.x) << c.positionfit << c.sizefit;
    EXPECT_EQ(child->GetY(), c.y) << c.positionfit << c.sizefit;
    EXPECT_EQ(child->GetWidth(), c.w) << c.positionfit << c.sizefit;
    EXPECT_EQ(child->GetHeight(), c.h) << c.positionfit << c.sizefit;
    Frame();
    EXPECT_EQ(layout->GetEffectiveWidth(), 300u);
    container->GetLayouts()->DeleteAll();
    delete container;
  }
}

TEST_F(UIWidgetSetTest, AnExclusiveContainerKeepsOneToggleButtonPressed)
{
  UIWIDGETEXCLUSIVECONTAINER* group = Place(new UIWIDGETEXCLUSIVECONTAINER(u"group", manager), root, 0, 0, 400, 100);
  EXPECT_FALSE(group->IsPressable());
  EXPECT_EQ(group->GetTypeCode(), UIWIDGET_TYPE_FORM);
  UIWIDGETBUTTON* buttons[3];
  for (int c = 0; c < 3; c++)
  {
    buttons[c] = Place(new UIWIDGETBUTTON(u"radio", manager), group, c * 100, 0, 100, 100);
    buttons[c]->SetToggle(true);
  }
  struct STEP
  {
    int clicked;
    uint32_t pressed[3];  // the pressed bit of each button afterwards
    int selected;
  };
  const STEP steps[] = {
      {0, {4, 0, 0}, 0},
      {1, {0, 4, 0}, 1},
      {1, {0, 4, 0}, 1},  // the selected one stays pressed
      {2, {0, 0, 4}, 2},
      {0, {4, 0, 0}, 0},
  };
  int index = 0;
  for (const STEP& s : steps)
  {
    Click(50.0f + s.clicked * 100.0f, 50);
    Frame();
    for (int c = 0; c < 3; c++) EXPECT_EQ(buttons[c]->GetFlags() & UIWIDGET_FLAG_PRESSED, s.pressed[c]) << index << " " << c;
    EXPECT_EQ(group->GetSelected(), buttons[s.selected]) << index;
    index++;
  }
  // The selected button taken out of the group is no longer selected.
  UIWIDGETBUTTON* gone = buttons[0];
  ASSERT_TRUE(group->RemoveChild(static_cast<UIWIDGET*>(gone)));
  EXPECT_EQ(group->GetSelected(), nullptr);
  delete gone;
}

TEST_F(UIWidgetSetTest, ATabShowsOnlyItsCurrentPage)
{
  UIWIDGETTAB* tab = Place(new UIWIDGETTAB(u"tab", manager), root, 0, 0, 100, 100);
  EXPECT_EQ(tab->GetTypeCode(), UIWIDGET_TYPE_TAB);
  UIWIDGETCONTAINER* pages[3][2];
  for (int p = 0; p < 3; p++)
  {
    ASSERT_TRUE(tab->AddPage());
    for (int w = 0; w < 2; w++)
    {
      pages[p][w] = Place(new UIWIDGETCONTAINER(u"page widget", manager), tab, 0, 0, 10, 10);
      tab->GetPage(p)->Add(pages[p][w]);
    }
  }
  EXPECT_EQ(tab->GetPageCount(), 3);
  EXPECT_EQ(tab->GetPage(3), nullptr);
  EXPECT_FALSE(tab->SetCurrentPage(3));
  EXPECT_EQ(tab->GetCurrentPage(), 0);
  auto shown = [&]() {
    std::vector<bool> out;
    for (auto& page : pages)
      for (UIWIDGETCONTAINER* widget : page) out.push_back(widget->IsActive());
    return out;
  };
  EXPECT_TRUE(tab->SetCurrentPage(1));
  EXPECT_EQ(shown(), (std::vector<bool>{false, false, true, true, false, false}));
  tab->SetActive(false);
  EXPECT_EQ(shown(), std::vector<bool>(6, false));
  tab->SetActive(true);
  EXPECT_EQ(shown(), (std::vector<bool>{false, false, true, true, false, false}));
  EXPECT_TRUE(tab->RemovePage(0));
  EXPECT_FALSE(tab->RemovePage(2));
  EXPECT_EQ(tab->GetPageCount(), 2);
  EXPECT_TRUE(pages[0][0]->IsActive() == false && pages[0][0]->GetParent() == tab);
}

TEST_F(UIWidgetSetTest, TheTextAdapterMakesAnImageRowWithTheItemsText)
{
  UILISTADAPTERTEXT adapter(manager);
  XSTRING first(u"first");
  XSTRING second(u"second");
  adapter.AddItem(&first);
  adapter.AddItem(&second);
  adapter.AddItem(&first);
  adapter.SetRowHeight(40);
  EXPECT_EQ(adapter.GetCount(), 3);
  EXPECT_EQ(adapter.GetView(3), nullptr);
  EXPECT_EQ(adapter.GetView(-1), nullptr);
  std::unique_ptr<UIWIDGET> row(adapter.GetView(1));
  UIWIDGETIMAGE* image = dynamic_cast<UIWIDGETIMAGE*>(row.get());
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetName()->Compare(u"TextImage"), 0);
  EXPECT_EQ(image->GetFileName()->Compare(u"background_move.png"), 0);
  EXPECT_EQ(image->GetHeight(), 40u);
  EXPECT_EQ(image->GetFillParentWidth(), 1);
  UIWIDGETTEXT* text = dynamic_cast<UIWIDGETTEXT*>(image->GetChild(0));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetName()->Compare(u"TextText"), 0);
  EXPECT_EQ(text->GetText()->Compare(u"second"), 0);
  EXPECT_EQ(text->GetHorizontalAnchor(), 1);
  EXPECT_EQ(text->GetVerticalAnchor(), 4);
  EXPECT_EQ(text->GetFillParentHeight(), 1);
}
