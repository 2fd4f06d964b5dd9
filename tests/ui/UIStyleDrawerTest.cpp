// The widget drawing pass. Placement is read back from the model-view-
// projection matrices the pass hands OpenGL (each quad's corners and each
// text's font lines taken to window pixels and compared with the widget's
// rectangle), clipping from the scissor calls that reach the driver, and
// whole frames from the pixels drawn under Xvfb: pictures where their
// widgets are, nothing outside a scissor container, zoomed children, text in
// its widget's colour and the pink outlines.

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "UITestTools.h"
#include "graphic/images/GRPFileTTF.h"
#include "graphic/images/GRPFont.h"
#include "graphic/render/GLCallRecorder.h"
#include "graphic/render/GRPScene.h"
#include "graphic/render/GRPTextBox.h"
#include "graphic/render/GRPTextFont.h"
#include "graphic/render/GRPViewport.h"
#include "graphic/render/RenderTestTools.h"
#include "graphic/scene/GRPCamera.h"
#include "graphic/scene/GRPMaterialLibrary.h"
#include "ui/UIStyleDrawer.h"
#include "ui/UIWidgetForm.h"
#include "ui/UIWidgetImage.h"
#include "ui/UIWidgetLayout.h"

namespace
{
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// Catches the model-view-projection uploads: every glUniformMatrix4fv to the
// current program's "modelviewprojectionMat".
class MVPRECORDER
{
 public:
  MVPRECORDER()
  {
    List().clear();
    original = __glewUniformMatrix4fv;
    __glewUniformMatrix4fv = Record;
  }
  ~MVPRECORDER() { __glewUniformMatrix4fv = original; }

  static std::vector<GRPMATRIX>& List()
  {
    static std::vector<GRPMATRIX> list;
    return list;
  }

 private:
  static void GLAPIENTRY Record(GLint location, GLsizei count, GLboolean transpose, const GLfloat* values)
  {
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    if (program && location != -1 && location == glGetUniformLocation((GLuint)program, "modelviewprojectionMat"))
    {
      GRPMATRIX matrix;
      for (int c = 0; c < 16; c++) matrix.m[c] = values[c];
      List().push_back(matrix);
    }
    original(location, count, transpose, values);
  }
  static inline PFNGLUNIFORMMATRIX4FVPROC original = nullptr;
};

// A point of the model taken to window pixels (y down) of a W x H window.
struct PIXELPOINT
{
  double x, y;
};
PIXELPOINT ToPixels(const GRPMATRIX& m, double x, double y, double width, double height)
{
  const double cx = m.m[0] * x + m.m[4] * y + m.m[12];
  const double cy = m.m[1] * x + m.m[5] * y + m.m[13];
  const double cw = m.m[3] * x + m.m[7] * y + m.m[15];
  return {(cx / cw + 1.0) / 2.0 * width, (1.0 - cy / cw) / 2.0 * height};
}

// A container drawn by the drawer's generic paths for a type code that no
// class of this library carries (lists, video).
class KINDWIDGET : public UIWIDGETCONTAINER
{
 public:
  KINDWIDGET(const XCHAR* name, UIMANAGER* manager, int code) : UIWIDGETCONTAINER(name, manager) { typecode = code; }
};

class ZOOMWIDGET : public UIWIDGETCONTAINER, public UIZOOMSOURCE
{
 public:
  ZOOMWIDGET(UIMANAGER* manager, float factor, float cx, float cy)
      : UIWIDGETCONTAINER(u"zoom", manager), factor(factor), cx(cx), cy(cy)
  {
    typecode = UIWIDGET_TYPE_ZOOM;
  }
  float GetZoomFactor() override { return factor; }
  void GetZoomCenter(float& x, float& y) override
  {
    x = cx;
    y = cy;
  }
  float factor, cx, cy;
};

// A 2 x 2 uncompressed 32-bit TGA of one colour.
void WriteTGA(const std::string& path, uint8_t r, uint8_t g, uint8_t b)
{
  uint8_t header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 32, 8};
  std::ofstream out(path, std::ios::binary);
  out.write((const char*)header, sizeof(header));
  for (int p = 0; p < 4; p++)
  {
    const uint8_t pixel[4] = {b, g, r, 255};
    out.write((const char*)pixel, 4);
  }
}

const char* const kFonts[4][2] = {
    {"UI", "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"},
    {"UI-Bold", "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf"},
    {"UI-Italic", "/usr/share/fonts/truetype/liberation2/LiberationSans-Italic.ttf"},
    {"UI-Bold-Italic", "/usr/share/fonts/truetype/liberation2/LiberationSans-BoldItalic.ttf"},
};
}  // namespace

class UIStyleDrawerTest : public RENDERFIXTURE
{
 protected:
  void SetUp() override
  {
    RENDERFIXTURE::SetUp();
    if (IsSkipped()) return;
    scene = new GRPSCENE(&screen);
    ASSERT_TRUE(scene->CreateViewport(7));
    scene->GetCamera()->SetPosition(0.0f, 0.0f, 150.0f);
    scene->GetCamera()->GetTarget()->SetPosition(0.0f, 0.0f, 0.0f);
    scene->GetViewport()->SetPlanes(1.0f, 1000.0f);
    manager = new UIMANAGER(INPMANAGER::GetInstance(), nullptr);
    drawer = new UISTYLEDRAWER(scene, u"UIDRAWER");
    drawer->SetPriority(400);
    ASSERT_TRUE(scene->AddPass(drawer));
    manager->SetStyleDrawer(drawer);
    root = new UIWIDGETFORM(u"MainWindow", manager);
    root->SetSize(1, 1);
    manager->SetRoot(root);
    folder = ::testing::TempDir();
    WriteTGA(folder + "ui_red.tga", 255, 0, 0);
    Screen(kWidth, kHeight, kWidth, kHeight);
  }
  void TearDown() override
  {
    if (IsSkipped()) return;
    delete manager;
    // The scene deletes its passes, the drawer among them.
    delete scene;
    std::remove((folder + "ui_red.tga").c_str());
    GRPMATERIALLIBRARY::DelInstance();
    INPMANAGER::DelInstance();
    RENDERFIXTURE::TearDown();
  }

  // The window of W x H pixels as the UI test sets it up, and a UI design
  // size of uw x uh.
  void Screen(float width, float height, uint32_t uw, uint32_t uh)
  {
    GRPVIEWPORT* viewport = scene->GetViewport();
    viewport->SetWindowSize(width, height);
    viewport->SetSize(1.0f, 1.0f);
    viewport->SetPosition(0.0f, 0.0f);
    viewport->SetProjection(1);
    viewport->SetHalfWidth(width);
    viewport->UpdatePerspective();
    glViewport(0, 0, kWidth, kHeight);
    manager->SetScreenSize((uint32_t)width, (uint32_t)height);
    manager->SetUISize(uw, uh);
  }

  template <typename WIDGET>
  WIDGET* Add(UIWIDGET* parent, WIDGET* widget, int x, int y, uint32_t w, uint32_t h)
  {
    widget->SetPosition(x, y);
    widget->SetSize(w, h);
    parent->AddChild(widget);
    return widget;
  }
  UIWIDGETIMAGE* Image(UIWIDGET* parent, int x, int y, uint32_t w, uint32_t h)
  {
    UIWIDGETIMAGE* image = new UIWIDGETIMAGE(u"image", manager);
    image->SetImage(u"ui_red.tga", Wide(folder.substr(0, folder.size() - 1)).c_str());
    return Add(parent, image, x, y, w, h);
  }

  // The manager's geometry, then the pass alone over a green frame.
  void Frame()
  {
    manager->Update();
    ClearTo(0.0f, 1.0f, 0.0f, 1.0f);
    EXPECT_TRUE(drawer->Draw());
  }

  static void LoadFonts()
  {
    for (const auto& font : kFonts)
    {
      if (!std::ifstream(font[1]).good()) GTEST_SKIP() << "missing test font " << font[1];
      if (!GRPTEXTFONT_Find(Wide(font[0]).c_str()))
      {
        ASSERT_TRUE(GRPTEXTFONT_Load(Wide(font[1]).c_str(), Wide(font[0]).c_str(), 1, 0.0f, false));
      }
    }
  }

  UITESTCLOCK clock;
  std::string folder;
  GRPSCENE* scene = nullptr;
  UIMANAGER* manager = nullptr;
  UISTYLEDRAWER* drawer = nullptr;
  UIWIDGETFORM* root = nullptr;
};

TEST_F(UIStyleDrawerTest, QuadsCoverTheirWidgetsRectangleRotatedAboutThePivotOrTheVideoCorner)
{
  // A 1280 x 720 window under a 1920 x 1080 design: two thirds of a pixel
  // to a UI unit.
  const double W = 1280.0, H = 720.0, k = W / 1920.0;
  Screen((float)W, (float)H, 1920, 1080);
  struct CASE
  {
    int kind;  // image or video
    int x, y, w, h;
    float angle;
    int pivotx, pivoty;
  };
  const CASE cases[] = {
      {UIWIDGET_TYPE_IMAGE, 0, 0, 1920, 1080, 0.0f, 0, 0},
      {UIWIDGET_TYPE_IMAGE, 480, 270, 960, 540, 0.0f, 0, 0},
      {UIWIDGET_TYPE_IMAGE, 100, 900, 300, 120, 90.0f, 150, 60},
      {UIWIDGET_TYPE_IMAGE, 100, 900, 300, 120, 30.0f, 0, 0},
      {UIWIDGET_TYPE_IMAGE, 600, 300, 200, 100, -45.0f, 200, 25},
      {UIWIDGET_TYPE_VIDEO, 600, 300, 200, 100, 30.0f, 100, 50},
      {UIWIDGET_TYPE_VIDEO, 60, 30, 640, 360, 0.0f, 0, 0},
  };
  for (const CASE& c : cases)
  {
    SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " at " << c.x << "," << c.y << " angle " << c.angle);
    UIWIDGETCONTAINER* widget = c.kind == UIWIDGET_TYPE_IMAGE ? (UIWIDGETCONTAINER*)Image(root, c.x, c.y, c.w, c.h)
                                                              : Add(root, new KINDWIDGET(u"video", manager, 7), c.x, c.y, c.w, c.h);
    widget->SetRotation(0.0f, 0.0f, c.angle);
    widget->SetRotationPivot(c.pivotx, c.pivoty);
    MVPRECORDER recorder;
    Frame();
    ASSERT_EQ(MVPRECORDER::List().size(), 1u);
    const GRPMATRIX mvp = MVPRECORDER::List()[0];

    // The rectangle in pixels (y down), turned by the angle about the pivot
    // (the video's top-left corner): clockwise on screen for a positive
    // angle.
    const bool video = c.kind == UIWIDGET_TYPE_VIDEO;
    const double px = (c.x + (video ? 0 : c.pivotx)) * k, py = (c.y + (video ? 0 : c.pivoty)) * k;
    const double radians = c.angle * M_PI / 180.0, cs = cos(radians), sn = sin(radians);
    const double corners[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    const double pixels[4][2] = {{(double)c.x, (double)c.y},
                                 {(double)c.x + c.w, (double)c.y},
                                 {(double)c.x + c.w, (double)c.y + c.h},
                                 {(double)c.x, (double)c.y + c.h}};
    for (int corner = 0; corner < 4; corner++)
    {
      const double dx = pixels[corner][0] * k - px, dy = pixels[corner][1] * k - py;
      const PIXELPOINT got = ToPixels(mvp, corners[corner][0], corners[corner][1], W, H);
      EXPECT_NEAR(got.x, px + dx * cs - dy * sn, 0.01) << "corner " << corner;
      EXPECT_NEAR(got.y, py + dx * sn + dy * cs, 0.01) << "corner " << corner;
    }
    root->RemoveChild(widget);
    delete widget;
  }
}

TEST_F(UIStyleDrawerTest, TextFillsItsWidgetsHeightFromTheFontsLinesAndFollowsTheHorizontalAnchor)
{
  LoadFonts();
  if (IsSkipped() || HasFatalFailure()) return;
  const double W = 1280.0, H = 720.0, k = W / 1920.0;
  Screen((float)W, (float)H, 1920, 1080);
  GRPFILETTF* file = GRPTEXTFONT_Find(u"UI")->GetFileTTF();
  float ascent = 0, descent = 0;
  ASSERT_TRUE(file->GetVerticalMetrics(&ascent, &descent, nullptr));
  ASSERT_LT(descent, 0.0f);

  struct CASE
  {
    const XCHAR* text;
    int anchor;
  };
  // The long text overflows its 600-unit widget.
  const CASE cases[] = {{u"Hello", 0}, {u"Hello", 1}, {u"Hello", 2}, {u"Hello", 3},
                        {u"A line far wider than the widget that holds it", 3},
                        {u"A line far wider than the widget that holds it", 2}};
  for (const CASE& c : cases)
  {
    SCOPED_TRACE(::testing::Message() << "anchor " << c.anchor);
    UIWIDGETTEXT* text = Add(root, new UIWIDGETTEXT(u"text", manager), 300, 200, 600, 90);
    text->SetText(c.text);
    text->SetHorizontalAnchor(c.anchor);
    MVPRECORDER recorder;
    Frame();
    ASSERT_EQ(MVPRECORDER::List().size(), 1u);
    const GRPMATRIX mvp = MVPRECORDER::List()[0];
    GRPTEXTBOX* box = drawer->GetBuilder()->GetTextBox(UIGRPOBJECTBUILDER::TEXTPROPERTIES(c.text, false, false));
    ASSERT_NE(box, nullptr);
    GRPBB* bounds = box->GetElements()->Get(0)->GetBoundingBox();

    // The font's ascent line on the widget's top, its descent line on the
    // bottom.
    EXPECT_NEAR(ToPixels(mvp, 0, ascent, W, H).y, 200 * k, 0.01);
    EXPECT_NEAR(ToPixels(mvp, 0, descent, W, H).y, 290 * k, 0.01);
    // The ink's width at that scale, placed by the anchor.
    const double inkwidth = (bounds->max.x - bounds->min.x) * 90 * k / (ascent - descent);
    const double spare = 600 * k - inkwidth;
    const double offset = c.anchor == 3 ? spare / 2 : (c.anchor == 2 ? spare : 0.0);
    EXPECT_NEAR(ToPixels(mvp, bounds->min.x, 0, W, H).x, 300 * k + offset, 0.01);
    EXPECT_NEAR(ToPixels(mvp, bounds->max.x, 0, W, H).x, 300 * k + offset + inkwidth, 0.01);
    if (spare < 0)
    {
      EXPECT_LT(ToPixels(mvp, bounds->min.x, 0, W, H).x, 300 * k);
    }
    root->RemoveChild(text);
    delete text;
  }

  // An empty text draws nothing and answers false; its children still draw.
  UIWIDGETTEXT* empty = Add(root, new UIWIDGETTEXT(u"empty", manager), 0, 0, 100, 100);
  Image(empty, 0, 0, 10, 10);
  manager->Update();
  EXPECT_FALSE(drawer->DrawWidget(empty));
  MVPRECORDER recorder;
  Frame();
  EXPECT_EQ(MVPRECORDER::List().size(), 1u);
}

TEST_F(UIStyleDrawerTest, TextIsDrawnInItsWidgetsColourInsideItsRectangle)
{
  LoadFonts();
  if (IsSkipped() || HasFatalFailure()) return;
  UIWIDGETTEXT* text = Add(root, new UIWIDGETTEXT(u"text", manager), 4, 8, 24, 16);
  text->SetText(u"HH");
  text->SetColor(0, 0, 255);
  text->SetHorizontalAnchor(3);
  Frame();
  int inside = 0;
  for (int y = 0; y < kHeight; y++)
  {
    for (int x = 0; x < kWidth; x++)
    {
      const GLPIXEL pixel = Pixel(x, kHeight - 1 - y);
      const bool blue = Near(pixel, Rgb(0, 0, 1), 1);
      const bool within = x >= 4 && x < 28 && y >= 8 && y < 24;
      if (!within)
      {
        EXPECT_TRUE(Near(pixel, Rgb(0, 1, 0), 0)) << x << "," << y;
      }
      if (within && blue) inside++;
    }
  }
  // Two capitals fill a good part of their box.
  EXPECT_GT(inside, 24);
}

TEST_F(UIStyleDrawerTest, ListsAndScissorContainersNarrowTheClipForTheirSubtreeOnly)
{
  // Scissor container (4, 4) 20 x 20; a list inside at (8, 8) 20 x 20 that
  // reaches past it.
  UIWIDGETSCISSORCONTAINER* clip = Add(root, new UIWIDGETSCISSORCONTAINER(u"clip", manager), 4, 4, 20, 20);
  Add(clip, new KINDWIDGET(u"list", manager, UIWIDGET_TYPE_LIST), 8, 8, 20, 20);
  GLCALLRECORDER recorder;
  Frame();
  std::vector<std::string> scissor;
  for (const std::string& call : recorder.Take())
    if (call.rfind("Scissor", 0) == 0 || call.find(" 0xc11") != std::string::npos) scissor.push_back(call);
  const std::vector<std::string> expected = {
      "Enable 0xc11",
      "Scissor 0x4 0x8 0x14 0x14",  // the container: x 4..24, y 8..28 from the bottom
      "Scissor 0xc 0x8 0xc 0xc",    // the list within it: x 12..24, y 8..20
      "Scissor 0x4 0x8 0x14 0x14",  // the container's again
      "Disable 0xc11",
  };
  EXPECT_EQ(scissor, expected);
  EXPECT_EQ(drawer->GetScissors()->GetSize(), 0u);

  // A push without intersect replaces the clip; with it, narrows it.
  struct PUSH
  {
    int x1, y1, x2, y2;
    bool intersect;
    UISCISSOR top;
  };
  const PUSH pushes[] = {
      {0, 0, 10, 10, true, {0, 0, 10, 10, true}},
      {5, 5, 30, 30, false, {5, 5, 30, 30, false}},
      {-5, 8, 40, 9, true, {5, 8, 30, 9, true}},
  };
  for (const PUSH& push : pushes)
  {
    drawer->PushScissor(push.x1, push.y1, push.x2, push.y2, push.intersect);
    EXPECT_TRUE(drawer->GetScissors()->GetLastNode()->element == push.top);
  }
  for (int c = 0; c < 4; c++) drawer->PopScissor();
  EXPECT_EQ(drawer->GetScissors()->GetSize(), 0u);
}

TEST_F(UIStyleDrawerTest, PicturesAreDrawnWhereTheirWidgetsAreAndNothingOutsideAScissorContainer)
{
  // Left half clipped; inside it a picture over the whole screen.
  UIWIDGETSCISSORCONTAINER* clip = Add(root, new UIWIDGETSCISSORCONTAINER(u"clip", manager), 0, 0, 16, 32);
  Image(clip, 0, 0, 32, 32);
  // After the container the clip is gone: the lower right quarter.
  Image(root, 16, 16, 16, 16);
  // A hidden container hides its active picture: the upper right quarter.
  UIWIDGETCONTAINER* hidden = Add(root, new UIWIDGETCONTAINER(u"hidden", manager), 16, 0, 16, 16);
  Image(hidden, 0, 0, 16, 16);
  hidden->SetActive(false);
  Frame();
  for (int y = 0; y < kHeight; y++)
  {
    for (int x = 0; x < kWidth; x++)
    {
      const bool red = x < 16 || y >= 16;
      EXPECT_TRUE(Near(Pixel(x, kHeight - 1 - y), red ? Rgb(1, 0, 0) : Rgb(0, 1, 0), 0)) << x << "," << y;
    }
  }

  // An inactive root draws nothing.
  root->SetActive(false);
  Frame();
  EXPECT_TRUE(Near(Pixel(2, 2), Rgb(0, 1, 0), 0));
}

TEST_F(UIStyleDrawerTest, AZoomScalesItsChildrenAboutItsCentreButNotVideo)
{
  const double W = 1280.0, H = 720.0, k = W / 1920.0;
  Screen((float)W, (float)H, 1920, 1080);
  struct CASE
  {
    float factor, cx, cy;
    float innerfactor;  // 0: no inner zoom
  };
  const CASE cases[] = {{0.5f, 0.0f, 0.0f, 0.0f}, {2.0f, 0.25f, 0.75f, 0.0f}, {2.0f, 0.25f, 0.75f, 3.0f}};
  for (const CASE& c : cases)
  {
    SCOPED_TRACE(::testing::Message() << "factor " << c.factor << " inner " << c.innerfactor);
    UIWIDGET* zoom = Add(root, new ZOOMWIDGET(manager, c.factor, c.cx, c.cy), 0, 0, 1, 1);
    UIWIDGET* parent = zoom;
    // Only the innermost zoom counts; zooms do not compose.
    if (c.innerfactor > 0) parent = Add(zoom, new ZOOMWIDGET(manager, c.innerfactor, c.cx, c.cy), 0, 0, 1, 1);
    const float s = c.innerfactor > 0 ? c.innerfactor : c.factor;
    Image(parent, 480, 270, 480, 270);
    Add(parent, new KINDWIDGET(u"video", manager, UIWIDGET_TYPE_VIDEO), 480, 270, 480, 270);
    MVPRECORDER recorder;
    Frame();
    ASSERT_EQ(MVPRECORDER::List().size(), 2u);
    // The picture: its corners moved towards (or away from) the centre.
    const double left = (c.cx + (0.25 - c.cx) * s) * W, top = (c.cy + (0.25 - c.cy) * s) * H;
    PIXELPOINT a = ToPixels(MVPRECORDER::List()[0], -1, 1, W, H), b = ToPixels(MVPRECORDER::List()[0], 1, -1, W, H);
    EXPECT_NEAR(a.x, left, 0.01);
    EXPECT_NEAR(a.y, top, 0.01);
    EXPECT_NEAR(b.x, left + 480 * k * s, 0.01);
    EXPECT_NEAR(b.y, top + 270 * k * s, 0.01);
    // The video where it stands.
    a = ToPixels(MVPRECORDER::List()[1], -1, 1, W, H);
    b = ToPixels(MVPRECORDER::List()[1], 1, -1, W, H);
    EXPECT_NEAR(a.x, 480 * k, 0.01);
    EXPECT_NEAR(b.y, 540 * k, 0.01);
    EXPECT_EQ(drawer->GetZooms()->GetSize(), 0u);
    root->RemoveChild(zoom);
    delete zoom;
  }
}

TEST_F(UIStyleDrawerTest, DebugOutlinesEveryActiveWidgetInPink)
{
  drawer->SetDebug(true);
  UIWIDGETCONTAINER* box = Add(root, new UIWIDGETCONTAINER(u"box", manager), 4, 4, 12, 12);
  UIWIDGETCONTAINER* hidden = Add(root, new UIWIDGETCONTAINER(u"hidden", manager), 20, 20, 8, 8);
  hidden->SetActive(false);
  Frame();
  auto pink = [](int x, int y) { return Near(Pixel(x, kHeight - 1 - y), {255, 178, 255, 255}, 1); };
  auto pinkNear = [&](int x, int y, bool vertical) {
    return vertical ? (pink(x - 1, y) || pink(x, y)) : (pink(x, y - 1) || pink(x, y));
  };
  // The four sides of the box (a line on a pixel edge lights one side of it).
  for (int t = 6; t < 14; t++)
  {
    EXPECT_TRUE(pinkNear(t, 4, false)) << "top " << t;
    EXPECT_TRUE(pinkNear(t, 16, false)) << "bottom " << t;
    EXPECT_TRUE(pinkNear(4, t, true)) << "left " << t;
    EXPECT_TRUE(pinkNear(16, t, true)) << "right " << t;
  }
  EXPECT_TRUE(Near(Pixel(10, kHeight - 1 - 10), Rgb(0, 1, 0), 0));
  // Nothing of the hidden one's top and left sides (the root's outline,
  // round everything, passes its lower right corner).
  for (int t = 21; t < 27; t++)
  {
    EXPECT_FALSE(pinkNear(t, 20, false)) << t;
    EXPECT_FALSE(pinkNear(20, t, true)) << t;
  }
  (void)box;
}

TEST_F(UIStyleDrawerTest, WidgetKindsAnswerWhatTheyDraw)
{
  EXPECT_FALSE(drawer->DrawWidget(nullptr));
  struct CASE
  {
    int code;
    bool drawn;
  };
  // Kinds with nothing of their own answer true; kinds the drawer does not
  // know answer false (their children are still walked).
  const CASE cases[] = {{0, false},  {1, false}, {2, true},  {4, true},  {5, true},  {9, true},
                        {10, true},  {12, false}, {14, false}, {15, false}, {16, false}, {18, false}};
  manager->Update();
  for (const CASE& c : cases)
  {
    KINDWIDGET widget(u"kind", manager, c.code);
    EXPECT_EQ(drawer->DrawWidget(&widget), c.drawn) << c.code;
  }
  // The pass state: blending added to the default flags.
  EXPECT_EQ(drawer->GetFlags(), 0xA6u);
  // Without a manager the frame draws nothing and fails.
  UISTYLEDRAWER alone(scene, u"alone");
  EXPECT_FALSE(alone.Draw());
}
