// Text layout: the align tool over boxes of known sizes, text boxes and text
// elements of DejaVu Sans measured against fonttools, animated numbers and
// their masks, re-entry, the 16-bit index limit, and glyph pixels drawn
// where the layout puts them (clip space: the scenes have no camera).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "TextTestTools.h"
#include "TraceRecorder.h"
#include "graphic/images/GRPFileTTF.h"
#include "graphic/render/GRPScene.h"
#include "graphic/render/GRPTextBox.h"
#include "graphic/scene/GRPNode.h"

namespace
{
// Gives the test a way to mark a layout as running.
class PROBETEXTBOX : public GRPTEXTBOX
{
 public:
  using GRPTEXTBOX::GRPTEXTBOX;
  void SetBusy() { ready = false; }
};

std::string Narrow(const XSTRING* text)
{
  std::string out;
  for (uint32_t c = 0; c < text->GetSize(); c++) out += (char)text->Get()[c];
  return out;
}
}  // namespace

class GRPTextBoxTest : public TEXTFIXTURE
{
 protected:
  void SetUp() override
  {
    TEXTFIXTURE::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    scene = std::make_unique<GRPSCENE>(&screen);
  }
  void TearDown() override
  {
    scene.reset();
    TEXTFIXTURE::TearDown();
  }

  // A text box of the font in the scene, on its own root node, not merged.
  PROBETEXTBOX* Box(const XCHAR* text, int align)
  {
    PROBETEXTBOX* box = new PROBETEXTBOX(scene.get());
    box->SetNode(scene->CreateNode());
    box->SetFont(font);
    box->SetAlign(align);
    XSTRING value;
    value.Set(text);
    box->SetText(value);
    EXPECT_TRUE(box->Update(false));
    return box;
  }

  std::unique_ptr<GRPSCENE> scene;
};

TEST(GRPArrayAlignTool, FlagsPlaceElementsAlongTheAxisAndModesShiftThem)
{
  struct CASE
  {
    int flags, mode, axis;
    std::vector<float> expected;  // position on the axis per element
  };
  // Three elements: sizes 1, 2, 3 along every axis; advances 0.5, 0.5, 0.5
  // with kernings -0.1, 0, 0; margins before 0.25 and after 0.5.
  const CASE cases[] = {
      {0, 0, 0, {0, 1, 3}},                            // box sizes
      {0x200, 0, 0, {0, 0.4f, 0.9f}},                  // advance + kerning
      {0x200, 64, 0, {-0.7f, -0.3f, 0.2f}},            // centred: total 1.4
      {0x200, 8, 0, {-1.4f, -1.0f, -0.5f}},            // right: ends at 0
      {0x80, 0, 0, {0, 2, 4}},                         // fixed step 2
      {0x80 | 0x200, 0, 0, {0, 2, 4}},                 // the step wins
      {0x20, 0, 0, {0, 1.5f, 4}},                      // size + spacing 0.5
      {0x8 | 0x10, 8, 0, {-8, -7, -5}},                // start 1, end 2: 1+6+2
      {0x100, 0, 0, {0, 1.75f, 4.5f}},                 // margins after and before
      {0, 64, 1, {0, -1, -3}},                         // y runs down, no shift
      {0x80 | 0x8, 0, 2, {1, 3, 5}},                   // z, start margin 1
  };
  for (size_t c = 0; c < sizeof(cases) / sizeof(cases[0]); c++)
  {
    GRPOBJECT object;
    std::vector<std::unique_ptr<GRPNODE>> nodes;
    for (int i = 0; i < 3; i++)
    {
      GRPELEMENT* element = new GRPELEMENT();
      nodes.push_back(std::make_unique<GRPNODE>());
      element->SetNode(nodes.back().get());
      GRPBB* box = element->GetBoundingBox();
      box->width = box->height = box->depth = (float)(i + 1);
      box->SetAdvanceWidth(0.5f);
      box->SetKerning(i == 0 ? -0.1f : 0.0f);
      for (int a = 0; a < 3; a++)
      {
        box->SetMarginBefore(a, 0.25f);
        box->SetMarginAfter(a, 0.5f);
      }
      object.AddElement(element);
    }
    GRPARRAYALIGNTOOL tool;
    tool.flags = cases[c].flags;
    tool.mode = cases[c].mode;
    tool.axis = cases[c].axis;
    tool.startmargin = GRPPOINT(1, 1, 1);
    tool.endmargin = GRPPOINT(2, 2, 2);
    tool.spacing = GRPPOINT(0.5f, 0.5f, 0.5f);
    tool.fixedstep = GRPPOINT(2, 2, 2);
    tool.Align(&object);
    for (int i = 0; i < 3; i++)
    {
      const GRPVECTOR* p = nodes[i]->GetPosition();
      const float along[3] = {p->x, p->y, p->z};
      EXPECT_NEAR(cases[c].expected[i], along[cases[c].axis], 1e-5f) << "case " << c << " element " << i;
      for (int a = 0; a < 3; a++)
      {
        if (a != cases[c].axis && !(cases[c].flags & 0x8))
        {
          EXPECT_EQ(0.0f, along[a]) << "case " << c;
        }
      }
    }
    // Elements die with the object; their nodes after them.
    XVECTOR<GRPELEMENT*> elements = *object.GetElements();
    object.GetElements()->DeleteAll();
    for (uint32_t e = 0; e < elements.GetSize(); e++) delete elements.Get(e);
  }
}

TEST_F(GRPTextBoxTest, CentredHelloIsSymmetricWithTheAdvancesAndKerningOfFonttools)
{
  for (const char* text : {"Hello", "AVATAR To"})
  {
    MEASURE m = Measure(text);
    std::u16string u(text, text + strlen(text));
    std::unique_ptr<PROBETEXTBOX> box(Box(u.c_str(), 1));
    ASSERT_EQ(strlen(text), box->GetElements()->GetSize()) << text;
    double total = 0;
    std::vector<double> starts;
    for (size_t i = 0; i < m.advance.size(); i++)
    {
      starts.push_back(total);
      total += m.advance[i] + m.kerning[i];
    }
    total /= 6853.0;
    for (size_t i = 0; i < starts.size(); i++)
    {
      const float x = box->GetElements()->Get((uint32_t)i)->GetNode()->GetPosition()->x;
      EXPECT_NEAR(starts[i] / 6853.0 - total / 2.0, x, 1e-5) << text << " glyph " << i;
    }
    // Symmetric about 0: the first glyph starts where the last one's
    // advance ends, mirrored.
    const uint32_t last = box->GetElements()->GetSize() - 1;
    const float first = box->GetElements()->Get(0)->GetNode()->GetPosition()->x;
    const float end = box->GetElements()->Get(last)->GetNode()->GetPosition()->x + (float)(m.advance.back() / 6853.0);
    EXPECT_NEAR(-first, end, 1e-5) << text;
    EXPECT_FLOAT_EQ(font->GetLineHeight(), box->GetLineHeight());
  }
}

TEST_F(GRPTextBoxTest, AMissingGlyphLeavesNoGapAndAGlyphIsBuiltOnce)
{
  // A character the font cannot draw has null in the glyph cache.
  font->GetGlyphCache()->Add(u'#', nullptr);
  MEASURE m = Measure("He");
  std::unique_ptr<PROBETEXTBOX> box(Box(u"H#e", 0));
  ASSERT_EQ(2u, box->GetElements()->GetSize());
  EXPECT_NEAR((m.advance[0] + m.kerning[0]) / 6853.0, box->GetElements()->Get(1)->GetNode()->GetPosition()->x, 1e-5);

  // Every laid-out glyph shares the cached glyph's mesh.
  GRPELEMENT* glyph = font->GetGlyphCache()->Get(u'H');
  ASSERT_NE(nullptr, glyph);
  EXPECT_EQ(glyph->GetMesh(), box->GetElements()->Get(0)->GetMesh());
  std::unique_ptr<PROBETEXTBOX> again(Box(u"HH", 0));
  EXPECT_EQ(glyph, font->GetGlyphCache()->Get(u'H'));
  EXPECT_EQ(glyph->GetMesh(), again->GetElements()->Get(1)->GetMesh());
}

TEST_F(GRPTextBoxTest, TheSameValueLaysOutOnceAndReentryIsRefused)
{
  scene->CreateViewport(GRPSCENE_SETUP_MAINPASS);
  GRPTEXTBOX* box = new GRPTEXTBOX(scene.get());
  box->SetNode(scene->CreateNode());
  box->SetFont(font);
  scene->AddObject(box);
  ASSERT_TRUE(box->SetValue(u"%d", 42));
  ASSERT_EQ(1u, box->GetElements()->GetSize());  // merged
  GRPELEMENT* merged = box->GetElements()->Get(0);
  const uint32_t nodes = scene->GetNodes()->GetSize();
  EXPECT_TRUE(box->SetValue(u"%d", 42));
  EXPECT_EQ(merged, box->GetElements()->Get(0));
  EXPECT_EQ(nodes, scene->GetNodes()->GetSize());

  // An animated number: laid out once per new text; the glyphs join the
  // scene's pass again.
  box->SetMask(u"%.1f");
  box->SetAnimatedValue(21, 0, 2.25, 0);
  EXPECT_EQ("2.2", Narrow(box->GetValue()));
  GRPELEMENT* after = box->GetElements()->Get(0);
  EXPECT_NE(-1, scene->GetMainPass()->GetElements()->Find(after));
  box->SetAnimatedValue(21, 0, 2.24, 0);
  EXPECT_EQ(after, box->GetElements()->Get(0));
  // The diffuse factor does not reach a text box.
  box->SetAnimatedValue(6, 0, 0.5, 0);

  TRACERECORDER trace;
  std::unique_ptr<PROBETEXTBOX> busy(Box(u"ab", 0));
  busy->SetBusy();
  GRPELEMENT* first = busy->GetElements()->Get(0);
  EXPECT_TRUE(busy->Update(true));
  EXPECT_EQ(first, busy->GetElements()->Get(0));
  ASSERT_FALSE(trace.lines.empty());
  EXPECT_TRUE(trace.EndsWith(trace.lines.size() - 1, u"GRPTextbox busy when updating"));
  EXPECT_EQ(0x84, trace.levels.back());
}

TEST_F(GRPTextBoxTest, MasksAreNumberFormatsOnly)
{
  struct CASE
  {
    const XCHAR* mask;
    double value;
    const char* shown;
  };
  const CASE cases[] = {
      {u"%.02f", 3.14159, "3.14"},   {u"%5.1f kg", 3.14159, "  3.1 kg"}, {u"%.0f%%", 50.0, "50%"},
      {u"%s", 3.14159, "3.14"},      {u"%d %f", 1.0, "1.00"},            {u"%n", 2.0, "2.00"},
      {u"%f%f", 1.0, "1.00"},        {u"plain", 7.0, "plain"},
  };
  for (const CASE& c : cases)
  {
    TRACERECORDER trace;
    GRPNODE node;
    GRPTEXTELEMENT text;
    text.GRPELEMENT::SetNode(&node);
    text.SetFont(font);
    text.SetMask(c.mask);
    text.SetAnimatedValue(21, 0, c.value, 0);
    EXPECT_EQ(c.shown, Narrow(text.GetValue())) << Narrow(text.GRPTEXTCONTAINER::GetMask());
    EXPECT_DOUBLE_EQ(c.value, text.GetLastValue());
    text.GRPELEMENT::SetNode(nullptr);
  }
}

TEST_F(GRPTextBoxTest, TextElementMergesItsLineAndRefusesWhatPassesTheIndexRange)
{
  MEASURE m = Measure("Hi");
  GRPNODE node;
  GRPTEXTELEMENT text;
  text.GRPELEMENT::SetNode(&node);
  text.SetFont(font);
  text.SetAlign(0);
  ASSERT_TRUE(text.SetValue(u"%s", u"Hi"));
  GRPMESH* mesh = text.GetMesh();
  ASSERT_NE(nullptr, mesh);
  EXPECT_FALSE(text.IsInstance());
  const uint32_t expected =
      font->GetGlyphCache()->Get(u'H')->GetMesh()->GetNVertex() + font->GetGlyphCache()->Get(u'i')->GetMesh()->GetNVertex();
  EXPECT_EQ(expected, mesh->GetNVertex());
  // Left aligned: the line's left edge is H's left side bearing, its right
  // edge the extent of i after H's advance.
  text.UpdateBoundingBox();
  EXPECT_NEAR(m.xmin[0] / 6853.0, text.GetBoundingBox()->min.x, 1e-4);
  EXPECT_NEAR((m.advance[0] + m.kerning[0] + m.xmax[1]) / 6853.0, text.GetBoundingBox()->max.x, 1e-4);

  // An empty text leaves the previous mesh.
  XSTRING empty;
  text.SetText(empty);
  EXPECT_TRUE(text.Update(true));
  EXPECT_EQ(mesh, text.GetMesh());

  // More glyph vertices than 16-bit indices can number: false and a trace,
  // the line stays as it was.
  const uint32_t per = font->GetGlyphCache()->Get(u'H')->GetMesh()->GetNVertex();
  ASSERT_GT(per, 0u);
  XSTRING longtext;
  for (uint32_t c = 0; c <= 65536 / per; c++) longtext.Add(u'H');
  TRACERECORDER trace;
  text.SetText(longtext);
  EXPECT_FALSE(text.Update(true));
  EXPECT_EQ(mesh, text.GetMesh());
  EXPECT_TRUE(text.IsReady());
  ASSERT_FALSE(trace.lines.empty());
  EXPECT_EQ(0x84, trace.levels.back());

  std::unique_ptr<PROBETEXTBOX> box(Box(longtext.Get(), 0));
  EXPECT_FALSE(box->Update(true));
  EXPECT_EQ(longtext.GetSize(), box->GetElements()->GetSize());
  text.GRPELEMENT::SetNode(nullptr);
}

TEST_F(GRPTextBoxTest, GlyphPixelsAreWhereTheLayoutPutsThem)
{
  // "I" is one bar from xMin to xMax in font units: centred and scaled by
  // 4 it covers [-advance / 2 + xMin, -advance / 2 + xMax] x 4 / 6853.
  MEASURE m = Measure("I");
  GRPPASS* pass = scene->CreatePass(u"text", 100, true);
  pass->SetDepthTest(false);
  scene->SetCurrentPass(pass);
  GRPTEXTBOX* box = GRPFONT_CreateTextBox(font, scene.get(), u"I", 1);
  ASSERT_NE(nullptr, box);
  box->GetNode()->SetScale(4.0f, 4.0f, 1.0f);
  box->GetNode()->SetPosition(0.0f, -0.5f, 0.0f);
  box->SetProgram(Program("BAS"));
  ASSERT_TRUE(box->Update(true));
  scene->AddObject(box);
  ASSERT_TRUE(scene->Render());

  const double half = m.advance[0] / 2.0;
  const double left = (m.xmin[0] - half) * 4.0 / 6853.0;
  const double right = (m.xmax[0] - half) * 4.0 / 6853.0;
  auto column = [](double x) { return (int)std::floor((x + 1.0) / 2.0 * kWidth); };
  const int row = (int)((-0.5 + 0.5) / 2.0 * kHeight) + 4;  // inside the bar's height
  for (int x = 0; x < kWidth; x++)
  {
    const double centre = (x + 0.5) / kWidth * 2.0 - 1.0;
    if (centre > left + 0.07 && centre < right - 0.07)
    {
      EXPECT_TRUE(Near(Pixel(x, row), Rgb(1, 1, 1), 0)) << x;
    }
    else if (centre < left - 0.07 || centre > right + 0.07)
    {
      EXPECT_TRUE(Near(Pixel(x, row), Rgb(0, 0, 0), 0)) << x;
    }
  }
  EXPECT_LT(column(left), column(right));
}

TEST_F(GRPTextBoxTest, LocatorTextsTakeTheirValueAsDataAndOnlyNumberMasks)
{
  // What the scene model's locator reader asks of the renderer.
  GRPRENDERSERVICES* services = GRPRENDERSERVICESGL::GetInstance();
  EXPECT_TRUE(services->HasFont(u"DejaVu"));
  EXPECT_FALSE(services->HasFont(u"dejavu"));
  GRPNODE node;
  TRACERECORDER trace;
  GRPTEXTELEMENT* text = services->CreateTextElement(&node, u"DejaVu", 2, u"%s%n%d", u"%s");
  ASSERT_NE(nullptr, text);
  EXPECT_EQ("%s%n%d", Narrow(text->GetValue()));
  EXPECT_EQ("%.02f", Narrow(text->GRPTEXTCONTAINER::GetMask()));
  EXPECT_EQ(static_cast<GRPELEMENT*>(text), services->GetTextElementPart(text));
  ASSERT_NE(nullptr, text->GetMesh());
  EXPECT_GT(text->GetMesh()->GetNVertex(), 0u);
  // Right aligned: the line ends at x = 0.
  text->UpdateBoundingBox();
  EXPECT_LE(text->GetBoundingBox()->max.x, 0.0f);
  services->GetTextElementAnimable(text)->SetAnimatedValue(21, 0, 1.5, 0);
  EXPECT_EQ("1.50", Narrow(text->GetValue()));
  text->GRPELEMENT::SetNode(nullptr);
  delete static_cast<GRPELEMENT*>(text);
}
