// The widgets' graphics cache under a real GL context: the shared quad and
// the text boxes drawn and read back, text boxes kept per text and style
// with the four UI fonts, and models loaded once per (case-sensitive) file
// name with their bounding boxes, from FBX files the scene generator writes.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "FBXGenScene.h"
#include "FBXGenScenes.h"
#include "FBXGenWriter.h"
#include "graphic/images/GRPFont.h"
#include "graphic/images/GRPObjectBuilder.h"
#include "graphic/render/GRPTextFont.h"
#include "graphic/render/RenderTestTools.h"
#include "graphic/scene/GRPMaterialLibrary.h"
#include "graphic/render/GRPPass.h"
#include "graphic/render/GRPScene.h"
#include "graphic/render/GRPTextBox.h"
#include "graphic/scene/GRPAABB.h"
#include "graphic/scene/GRPMaterial.h"
#include "graphic/scene/GRPObject.h"
#include "ui/UI3DObjectLoader.h"
#include "ui/UIGRPObjectBuilder.h"

namespace
{
// Debian's Liberation Sans in its four styles (fewer glyphs to build than
// DejaVu's).
const char* const kFonts[4][2] = {
    {"UI", "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"},
    {"UI-Bold", "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf"},
    {"UI-Italic", "/usr/share/fonts/truetype/liberation2/LiberationSans-Italic.ttf"},
    {"UI-Bold-Italic", "/usr/share/fonts/truetype/liberation2/LiberationSans-BoldItalic.ttf"},
};

std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }
}  // namespace

class UIGRPObjectBuilderTest : public RENDERFIXTURE
{
 protected:
  void SetUp() override
  {
    RENDERFIXTURE::SetUp();
    if (IsSkipped()) return;
    scene = std::make_unique<GRPSCENE>(&screen);
    builder = std::make_unique<UIGRPOBJECTBUILDER>(scene.get());
    pass = scene->CreatePass(u"ui", 100, true);
    pass->SetDepthTest(false);
    scene->SetCurrentPass(pass);
  }
  void TearDown() override
  {
    // The cache goes before the scene whose nodes its objects use.
    builder.reset();
    scene.reset();
    GRPMATERIALLIBRARY::DelInstance();
    RENDERFIXTURE::TearDown();
  }

  // Registers the four UI fonts (once per program: loading builds every
  // glyph's shape).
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

  // Draws the element alone into the cleared frame buffer.
  void DrawAlone(GRPELEMENT* element)
  {
    ClearTo(0.0f, 1.0f, 0.0f, 1.0f);
    ASSERT_TRUE(pass->AddElement(element));
    EXPECT_TRUE(scene->Render());
    pass->RemoveElement(element);
  }

  static GRPFONT* Font(const char* name)
  {
    return GRPOBJECTBUILDER::GetInstance()->GetFontManager()->Get(Wide(name).c_str());
  }

  std::unique_ptr<GRPSCENE> scene;
  std::unique_ptr<UIGRPOBJECTBUILDER> builder;
  GRPPASS* pass = nullptr;
};

TEST_F(UIGRPObjectBuilderTest, OneQuadSpanningTheUnitSquareServesEveryImage)
{
  GRPMATERIAL* material = builder->GetDefaultMaterial();
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(GRPMATERIALLIBRARY::GetInstance()->FindMaterial(material->GetName()->Get()), material);
  GRPCOLOR* diffuse = material->GetAttributes()->GetDiffuse();
  GRPCOLOR* emissive = material->GetAttributes()->GetEmissive();
  EXPECT_FLOAT_EQ(diffuse->GetRed(), 0.8f);
  EXPECT_FLOAT_EQ(diffuse->GetGreen(), 0.0f);
  EXPECT_FLOAT_EQ(diffuse->GetBlue(), 0.8f);
  EXPECT_FLOAT_EQ(emissive->GetRed(), 1.0f);
  EXPECT_FLOAT_EQ(emissive->GetAlpha(), 1.0f);

  GRPELEMENT* quad = builder->GetQuad(UIGRPOBJECTBUILDER::PROPERTIES());
  ASSERT_NE(quad, nullptr);
  EXPECT_EQ(builder->GetQuad(UIGRPOBJECTBUILDER::PROPERTIES(0.0f)), quad);
  EXPECT_EQ(builder->GetQuad(UIGRPOBJECTBUILDER::PROPERTIES(1.0f)), nullptr);
  EXPECT_EQ(builder->GetNumQuads(), 1u);
  ASSERT_NE(quad->GetNode(), nullptr);
  EXPECT_EQ(quad->GetNode()->GetMaterial(), material);
  EXPECT_EQ(quad->GetProgram(), Program("STX"));

  // Half size: the plane's -1..1 square covers the middle half of the
  // frame; with no texture bound it samples black.
  quad->GetNode()->SetScale(0.5f, 0.5f, 1.0f);
  DrawAlone(quad);
  for (int x = 0; x < kWidth; x++)
  {
    const bool inside = x >= kWidth / 4 && x < kWidth * 3 / 4;
    EXPECT_TRUE(Near(Pixel(x, kHeight / 2), inside ? Rgb(0, 0, 0) : Rgb(0, 1, 0), 0)) << x;
    EXPECT_TRUE(Near(Pixel(kWidth / 2, x), inside ? Rgb(0, 0, 0) : Rgb(0, 1, 0), 0)) << x;
  }
}

TEST_F(UIGRPObjectBuilderTest, TextBoxesAreMadeOncePerTextAndStyleInTheirFontAndDrawnInTheDefaultColour)
{
  LoadFonts();
  if (IsSkipped() || HasFatalFailure()) return;
  typedef UIGRPOBJECTBUILDER::TEXTPROPERTIES KEY;
  struct STYLE
  {
    bool bold, italic;
    const char* font;
  };
  const STYLE styles[] = {{false, false, "UI"}, {true, false, "UI-Bold"}, {false, true, "UI-Italic"}, {true, true, "UI-Bold-Italic"}};
  GRPTEXTBOX* boxes[4];
  for (int c = 0; c < 4; c++)
  {
    boxes[c] = builder->GetTextBox(KEY(u"I", styles[c].bold, styles[c].italic));
    ASSERT_NE(boxes[c], nullptr);
    EXPECT_EQ(boxes[c]->GetFont(), Font(styles[c].font));
    EXPECT_NE(Font(styles[c].font), nullptr);
    for (int d = 0; d < c; d++) EXPECT_NE(boxes[c], boxes[d]);
  }
  for (int c = 0; c < 4; c++) EXPECT_EQ(builder->GetTextBox(KEY(u"I", styles[c].bold, styles[c].italic)), boxes[c]);
  EXPECT_EQ(builder->GetNumTextBoxes(), 4u);
  // An empty text touches nothing; another text is another box.
  EXPECT_EQ(builder->GetTextBox(KEY(u"", false, false)), nullptr);
  EXPECT_EQ(builder->GetNumTextBoxes(), 4u);
  GRPTEXTBOX* other = builder->GetTextBox(KEY(u"i", false, false));
  EXPECT_NE(other, boxes[0]);
  EXPECT_EQ(builder->GetNumTextBoxes(), 5u);
  // A format-looking text is taken as it stands.
  GRPTEXTBOX* percent = builder->GetTextBox(KEY(u"%d%s", false, false));
  ASSERT_NE(percent, nullptr);
  EXPECT_EQ(percent->GetValue()->Compare(u"%d%s"), 0);

  // Merged into one element whose box gives the bar of the "I".
  GRPTEXTBOX* box = boxes[0];
  ASSERT_EQ(box->GetElements()->GetSize(), 1u);
  GRPELEMENT* element = box->GetElements()->Get(0);
  EXPECT_EQ(box->GetProgram(), Program("SDF"));
  EXPECT_EQ(box->GetMaterial(), builder->GetDefaultMaterial());
  GRPBB* bounds = element->GetBoundingBox();
  const float scale = 16.0f;
  box->GetNode()->SetScale(scale, scale, 1.0f);
  box->GetNode()->SetPosition(-scale * (bounds->min.x + bounds->max.x) / 2.0f,
                              -scale * (bounds->min.y + bounds->max.y) / 2.0f, 0.0f);
  DrawAlone(element);

  // The bar, centred: diffuse (0.8, 0, 0.8) inside, the clear colour around.
  const double half = scale * (bounds->max.x - bounds->min.x) / 2.0;
  ASSERT_GT(half, 2.0 / kWidth);
  for (int x = 0; x < kWidth; x++)
  {
    const double centre = (x + 0.5) / kWidth * 2.0 - 1.0;
    if (std::fabs(centre) < half - 0.07)
    {
      EXPECT_TRUE(Near(Pixel(x, kHeight / 2), Rgb(0.8f, 0.0f, 0.8f), 1)) << x;
    }
    else if (std::fabs(centre) > half + 0.07)
    {
      EXPECT_TRUE(Near(Pixel(x, kHeight / 2), Rgb(0, 1, 0), 0)) << x;
    }
  }
}

TEST_F(UIGRPObjectBuilderTest, ModelsAreLoadedOncePerFileNameAndMeasured)
{
  fbxgen::SCENE model;
  fbxgen::MODEL box = fbxgen::Model("Box", fbxgen::MODELKIND_MESH, -1, {0, 0, 0});
  box.mesh = model.AddMesh(fbxgen::MakeBox("Box", 2, 4, 6));
  model.AddModel(box);
  const std::string lower = ::testing::TempDir() + "ui_model.fbx";
  const std::string upper = ::testing::TempDir() + "UI_MODEL.fbx";
  for (const std::string& path : {lower, upper})
  {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    const std::string text = fbxgen::FBXGENWRITER::Write(model, path);
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }

  EXPECT_EQ(builder->GetObjectEntry(nullptr), nullptr);
  const std::u16string missing = Wide(::testing::TempDir() + "ui_missing.fbx");
  for (int c = 0; c < 2; c++) EXPECT_EQ(builder->GetObjectEntry(missing.c_str()), nullptr);
  EXPECT_EQ(builder->GetNumObjects(), 0u);

  UIGRPOBJECTBUILDER::OBJECTENTRY* first = builder->GetObjectEntry(Wide(lower).c_str());
  ASSERT_NE(first, nullptr);
  ASSERT_NE(first->object, nullptr);
  ASSERT_NE(first->box, nullptr);
  EXPECT_EQ(builder->GetObjectEntry(Wide(lower).c_str()), first);
  UIGRPOBJECTBUILDER::OBJECTENTRY* second = builder->GetObjectEntry(Wide(upper).c_str());
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(builder->GetNumObjects(), 2u);

  // The box the generator was asked for: 2 wide, 4 high.
  EXPECT_NEAR(first->box->max.x - first->box->min.x, 2.0f, 1e-4f);
  EXPECT_NEAR(first->box->max.y - first->box->min.y, 4.0f, 1e-4f);
  // Untextured elements draw with "DDF".
  ASSERT_GT(first->object->GetElements()->GetSize(), 0u);
  EXPECT_EQ(first->object->GetElements()->Get(0)->GetProgram(), Program("DDF"));
  std::remove(lower.c_str());
  std::remove(upper.c_str());
}
