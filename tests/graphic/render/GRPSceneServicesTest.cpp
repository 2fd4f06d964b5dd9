// The renderer's services to the scene model: the shader library's programs
// and locations as GL reports them, and skinned and morphed elements drawn
// through the library's own programs where the CPU places their vertices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "GLFixture.h"
#include "Platforms/PlatformFactory.h"
#include "Platforms/TempFolder.h"
#include "Platforms/files/Python.h"
#include "graphic/images/ImageTestTools.h"
#include "graphic/render/GRPOpenGL.h"
#include "graphic/render/GRPRenderServicesGL.h"
#include "graphic/render/GRPSceneServices.h"
#include "graphic/render/GRPShader.h"
#include "graphic/render/GRPTexture.h"
#include "graphic/render/GRPViewport.h"
#include "graphic/scene/GRPDeformer.h"
#include "graphic/scene/GRPElement.h"
#include "graphic/scene/GRPLight.h"
#include "graphic/scene/GRPMaterial.h"
#include "graphic/scene/GRPMaterialLibrary.h"
#include "graphic/scene/GRPMesh.h"
#include "graphic/scene/GRPNode.h"
#include "graphic/scene/GRPSkin.h"

class GRPSceneServicesTest : public GLFIXTURE
{
 protected:
  void SetUp() override
  {
    GLFIXTURE::SetUp();
    if (IsSkipped()) return;
    GRPSHADERLIBRARY::GetInstance()->Load();
    services.Install();
    ClearTo(0.0f, 0.0f, 1.0f, 1.0f);
  }
  void TearDown() override
  {
    // A skipped set-up made nothing and has no context to clean up.
    if (IsSkipped()) return;
    // The library gives its textures back through the services.
    GRPMATERIALLIBRARY::DelInstance();
    services.Uninstall();
    GRPSHADERLIBRARY::DelInstance();
    for (GLuint index = 0; index < 16; index++) glDisableVertexAttribArray(index);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    GLFIXTURE::TearDown();
  }

  // A rectangle as two triangles over control points 0 (x0, y0), 1 (x1, y0),
  // 2 (x1, y1), 3 (x0, y1).
  static GRPMESH* MakeRectangle(float x0, float y0, float x1, float y1)
  {
    const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    const uint32_t triangles[2][3] = {{0, 1, 2}, {0, 2, 3}};
    GRPMESH* mesh = new GRPMESH();
    for (const auto& triangle : triangles)
    {
      GRPFACE* face = new GRPFACE();
      for (int k = 0; k < 3; k++)
      {
        const uint32_t point = triangle[k];
        face->AddVertex(new GRPPOINT(corners[point][0], corners[point][1], 0.0f, static_cast<int>(point)));
        face->normals[k] = new GRPPOINT(0.0f, 0.0f, 1.0f);
        face->vertexindices[k] = point;
      }
      mesh->GetFaces()->Add(face);
    }
    mesh->SetFaceBuffers();
    return mesh;
  }

  // Columns and rows drawn in anything but the clear colour.
  static void Drawn(int* minx, int* maxx, int* miny, int* maxy)
  {
    std::vector<uint8_t> pixels = ReadPixels();
    *minx = *miny = 1000;
    *maxx = *maxy = -1;
    for (int y = 0; y < kHeight; y++)
      for (int x = 0; x < kWidth; x++)
      {
        const uint8_t* p = &pixels[(y * kWidth + x) * 4];
        if (p[0] == 0 && p[1] == 0 && p[2] == 255) continue;
        *minx = std::min(*minx, x);
        *maxx = std::max(*maxx, x);
        *miny = std::min(*miny, y);
        *maxy = std::max(*maxy, y);
      }
  }

  // First and last pixel whose centre a clip-space span covers.
  static int First(float edge, int size) { return static_cast<int>(std::ceil((edge + 1.0f) * size / 2.0f - 0.5f)); }

  void ExpectDrawnWithin(float x0, float y0, float x1, float y1)
  {
    int minx, maxx, miny, maxy;
    Drawn(&minx, &maxx, &miny, &maxy);
    EXPECT_NEAR(First(x0, kWidth), minx, 1);
    EXPECT_NEAR(First(x1, kWidth) - 1, maxx, 1);
    EXPECT_NEAR(First(y0, kHeight), miny, 1);
    EXPECT_NEAR(First(y1, kHeight) - 1, maxy, 1);
  }

  void Draw(GRPELEMENT* element)
  {
    GRPMATRIX identity(1);
    ASSERT_TRUE(element->DrawWith(&identity, &identity, &identity, nullptr));
    ASSERT_EQ((GLenum)GL_NO_ERROR, glGetError());
  }

  GRPSCENESERVICES services;
};

TEST_F(GRPSceneServicesTest, LocationsAreTheProgramsOwn)
{
  for (const char* key : {"MPH", "MPD", "SKN", "SKD"})
  {
    GRPSHADERPROGRAM* program = services.GetProgramByKey(key);
    ASSERT_NE(nullptr, program) << key;
    const GLuint name = services.GetProgramGLName(program);
    ASSERT_NE(0u, name) << key;
    for (int which = 0; which < GRPSHADERLOCATION_COUNT; which++)
    {
      const char* uniform = GRPSHADERLOCATION_NAMES[which];
      const bool attribute = uniform[0] == 'a' && uniform[1] == '_';
      const GLint expected = attribute ? glGetAttribLocation(name, uniform) : glGetUniformLocation(name, uniform);
      EXPECT_EQ(expected, services.GetLocation(program, static_cast<GRPSHADERLOCATION>(which))) << key << " "
                                                                                                 << uniform;
    }
  }
  // Bone attributes belong to the skinning programs only.
  EXPECT_EQ(6, services.GetLocation(services.GetProgramByKey("SKD"), GRPSHADERLOCATION_A_BONEINDICES));
  EXPECT_EQ(-1, services.GetLocation(services.GetProgramByKey("MPD"), GRPSHADERLOCATION_A_BONEINDICES));
  EXPECT_NE(-1, services.GetLocation(services.GetProgramByKey("MPD"), GRPSHADERLOCATION_A_POSITIONMORPH1));

  services.UseProgram(services.GetProgramByKey("SKD"));
  EXPECT_EQ(services.GetProgramByKey("SKD"), services.GetCurrentProgram());
  EXPECT_EQ(static_cast<int>(services.GetProgramGLName(services.GetProgramByKey("SKD"))),
            services.GetCurrentProgramGLName());
}

TEST_F(GRPSceneServicesTest, CamerasAndLightsGetTheirViewports)
{
  GRPLIGHT light;
  ASSERT_NE(nullptr, light.GetViewport());
  GRPVIEWPORT screen;
  screen.SetWindowSize(200.0f, 100.0f);
  light.SetShadowMapFactor(2.0f);
  ASSERT_TRUE(light.SetViewport(&screen));
  float width = 0.0f;
  float height = 0.0f;
  light.GetViewport()->GetWindowSize(width, height);
  EXPECT_FLOAT_EQ(400.0f, width);
  EXPECT_FLOAT_EQ(200.0f, height);
  EXPECT_FLOAT_EQ(45.0f, light.GetFov());
}

TEST_F(GRPSceneServicesTest, SkinDrawsThroughTheLibraryProgram)
{
  GRPNODE node;
  GRPELEMENT element;
  element.SetNode(&node);
  element.SetMesh(MakeRectangle(-0.75f, -0.5f, -0.25f, 0.0f));
  GRPSKIN* skin = new GRPSKIN();
  element.SetSkin(skin);
  // One bone moves every point by (0.5, 0.25); its pose matrix by (0, 0.25).
  GRPSKINLIMB limb;
  limb.SetPosition(0.5f, 0.25f, 0.0f);
  limb.UpdateLocalMatrix();
  GRPSKINCLUSTER* cluster = new GRPSKINCLUSTER();
  cluster->limbs.Add(&limb);
  for (unsigned int point = 0; point < 4; point++)
  {
    cluster->indices.Add(point);
    cluster->weights.Add(1.0);
  }
  cluster->transformlink.BuildTranslation(0.0f, 0.25f, 0.0f);
  skin->GetClusters()->Add(cluster);
  skin->GetPoses()->Add(new GRPSKINPOSE());
  ASSERT_TRUE(skin->Apply());
  ASSERT_EQ(services.GetProgramByKey("SKD"), element.GetProgram());

  Draw(&element);
  EXPECT_EQ(1, services.GetDrawCalls());
  ExpectDrawnWithin(-0.25f, 0.0f, 0.25f, 0.5f);
}

TEST_F(GRPSceneServicesTest, MorphDrawsThroughTheLibraryProgram)
{
  GRPNODE node;
  node.UpdateLocalMatrix();
  GRPELEMENT element;
  element.SetNode(&node);
  element.SetMesh(MakeRectangle(-0.5f, -0.5f, 0.0f, 0.0f));
  GRPDEFORMER* deformer = new GRPDEFORMER();
  deformer->SetElement(&element);
  element.SetDeformer(deformer);
  // The right edge moves by 0.5 in x at full weight.
  GRPSUBDEFORMERSHAPE* shape = new GRPSUBDEFORMERSHAPE();
  for (int point : {1, 2})
  {
    GRPVERTEX* offset = new GRPVERTEX();
    offset->position[0] = 0.5f;
    shape->vertexindices.Add(point);
    shape->positions.Add(offset);
  }
  GRPSUBDEFORMER* sub = new GRPSUBDEFORMER();
  sub->SetShape(shape);
  sub->SetAnimatedValue(0, GRPSUBDEFORMER_CHANNEL_DEFORMPERCENT, 50.0, 0.0);
  deformer->GetSubDeformers()->Add(1, sub);
  ASSERT_TRUE(deformer->Apply());
  ASSERT_EQ(services.GetProgramByKey("MPD"), element.GetProgram());

  Draw(&element);
  ExpectDrawnWithin(-0.5f, -0.5f, 0.25f, 0.0f);
}

// Notes the uniform uploads (by location), the vertex-array switches,
// pointers, formats and vertex-buffer bindings that reach the driver, and
// makes them.
class UPLOADRECORDER
{
 public:
  UPLOADRECORDER()
  {
    Calls().clear();
    uniform = __glewUniformMatrix4fv;
    enable = __glewEnableVertexAttribArray;
    disable = __glewDisableVertexAttribArray;
    pointer = __glewVertexAttribPointer;
    format = __glewVertexAttribFormat;
    vertexbuffer = __glewBindVertexBuffer;
    __glewUniformMatrix4fv = [](GLint location, GLsizei count, GLboolean transpose, const GLfloat* values) {
      Calls().push_back("uniform " + std::to_string(location));
      uniform(location, count, transpose, values);
    };
    __glewEnableVertexAttribArray = [](GLuint index) {
      Calls().push_back("enable " + std::to_string(index));
      enable(index);
    };
    __glewDisableVertexAttribArray = [](GLuint index) {
      Calls().push_back("disable " + std::to_string(index));
      disable(index);
    };
    __glewVertexAttribPointer = [](GLuint index, GLint size, GLenum type, GLboolean normalised, GLsizei stride,
                                   const void* offset) {
      Calls().push_back("pointer " + std::to_string(index));
      pointer(index, size, type, normalised, stride, offset);
    };
    __glewVertexAttribFormat = [](GLuint index, GLint size, GLenum type, GLboolean normalised, GLuint offset) {
      Calls().push_back("format " + std::to_string(index));
      format(index, size, type, normalised, offset);
    };
    __glewBindVertexBuffer = [](GLuint binding, GLuint buffer, GLintptr offset, GLsizei stride) {
      Calls().push_back("vertexbuffer " + std::to_string(binding));
      vertexbuffer(binding, buffer, offset, stride);
    };
  }
  ~UPLOADRECORDER()
  {
    __glewUniformMatrix4fv = uniform;
    __glewEnableVertexAttribArray = enable;
    __glewDisableVertexAttribArray = disable;
    __glewVertexAttribPointer = pointer;
    __glewVertexAttribFormat = format;
    __glewBindVertexBuffer = vertexbuffer;
  }

  // The calls noted since the last Take whose text starts with the prefix.
  std::vector<std::string> Take(const std::string& prefix)
  {
    std::vector<std::string> taken;
    for (const std::string& call : Calls())
      if (call.rfind(prefix, 0) == 0) taken.push_back(call);
    return taken;
  }
  void Forget() { Calls().clear(); }

  static std::vector<std::string>& Calls()
  {
    static std::vector<std::string> list;
    return list;
  }

 private:
  static inline PFNGLUNIFORMMATRIX4FVPROC uniform = nullptr;
  static inline PFNGLENABLEVERTEXATTRIBARRAYPROC enable = nullptr;
  static inline PFNGLDISABLEVERTEXATTRIBARRAYPROC disable = nullptr;
  static inline PFNGLVERTEXATTRIBPOINTERPROC pointer = nullptr;
  static inline PFNGLVERTEXATTRIBFORMATPROC format = nullptr;
  static inline PFNGLBINDVERTEXBUFFERPROC vertexbuffer = nullptr;
};

TEST_F(GRPSceneServicesTest, AValueTheProgramHoldsIsNotSentAgainAndAChangedOneIs)
{
  // Two squares drawn by the flat-colour program, whose colour comes from
  // the material block: the left one red, the right one green.
  GRPSHADERPROGRAM* program = services.GetProgramByKey("SDF");
  ASSERT_NE(nullptr, program);
  ASSERT_GT(program->GetID(), 0);
  // Another program with the same matrix, built now so that building it
  // later does not change the current program.
  GRPSHADERPROGRAM* other = services.GetProgramByKey("BAS");
  ASSERT_NE(nullptr, other);
  ASSERT_GT(other->GetID(), 0);
  ASSERT_EQ(other->modelviewprojectionMatLoc, program->modelviewprojectionMatLoc);
  const std::string mvp = "uniform " + std::to_string(program->modelviewprojectionMatLoc);
  const std::string material = "uniform " + std::to_string(program->materialDataMatLoc);
  ASSERT_NE(-1, program->modelviewprojectionMatLoc);
  ASSERT_NE(-1, program->materialDataMatLoc);
  GRPNODE leftnode, rightnode;
  GRPELEMENT left, right;
  leftnode.SetPosition(-0.5f, 0.0f, 0.0f);
  rightnode.SetPosition(0.5f, 0.0f, 0.0f);
  for (GRPNODE* node : {&leftnode, &rightnode})
  {
    node->UpdateLocalMatrix();
    node->UpdateWorldMatrix();
  }
  left.SetNode(&leftnode);
  right.SetNode(&rightnode);
  left.SetMesh(MakeRectangle(-0.25f, -0.25f, 0.25f, 0.25f));
  right.SetMesh(MakeRectangle(-0.25f, -0.25f, 0.25f, 0.25f));
  left.SetProgram(program);
  right.SetProgram(program);
  left.SetColor(GRPCOLOR(1.0f, 0.0f, 0.0f, 1.0f));
  right.SetColor(GRPCOLOR(0.0f, 1.0f, 0.0f, 1.0f));

  const GLPIXEL red = {255, 0, 0, 255}, green = {0, 255, 0, 255}, blue = {0, 0, 255, 255};
  const int row = kHeight / 2, leftx = kWidth / 4, rightx = 3 * kWidth / 4;
  UPLOADRECORDER recorder;
  struct STEP
  {
    const char* what;
    GRPELEMENT* element;
    std::vector<std::string> uniforms;  // in the order sent
    bool arrays;                        // vertex arrays switched on or off
    GLPIXEL atleft, atright;            // after the step, over a blue clear
  };
  // Each step clears first; the pointers follow each new buffer, but an
  // array already on is not switched on again.
  const STEP steps[] = {
      {"first draw sends everything", &left, {mvp, material}, true, red, blue},
      {"the same values again", &left, {}, false, red, blue},
      {"another place and colour", &right, {mvp, material}, false, blue, green},
      {"the right one again", &right, {}, false, blue, green},
      {"back to the left", &left, {mvp, material}, false, red, blue},
  };
  for (const STEP& step : steps)
  {
    SCOPED_TRACE(step.what);
    ClearTo(0.0f, 0.0f, 1.0f, 1.0f);
    recorder.Forget();
    Draw(step.element);
    EXPECT_EQ(step.uniforms, recorder.Take("uniform"));
    EXPECT_EQ(step.arrays, !recorder.Take("enable").empty() || !recorder.Take("disable").empty());
    EXPECT_TRUE(Near(Pixel(leftx, row), step.atleft, 1));
    EXPECT_TRUE(Near(Pixel(rightx, row), step.atright, 1));
  }

  // A new colour is sent; the unchanged matrix is not.
  left.SetColor(GRPCOLOR(1.0f, 1.0f, 0.0f, 1.0f));
  ClearTo(0.0f, 0.0f, 1.0f, 1.0f);
  recorder.Forget();
  Draw(&left);
  EXPECT_EQ(std::vector<std::string>{material}, recorder.Take("uniform"));
  EXPECT_TRUE(Near(Pixel(leftx, row), GLPIXEL{255, 255, 0, 255}, 1));

  // A pass start forgets what the programs hold and which arrays are on:
  // everything is sent again, and the draw is still right.
  GLForgetDrawState();
  ClearTo(0.0f, 0.0f, 1.0f, 1.0f);
  recorder.Forget();
  services.SetBoundVertexBuffer(GRPRENDERSERVICESGL_NOBUFFER);
  Draw(&left);
  EXPECT_EQ((std::vector<std::string>{mvp, material}), recorder.Take("uniform"));
  EXPECT_EQ(std::vector<std::string>{"enable 0"}, recorder.Take("enable 0"));
  EXPECT_FALSE(recorder.Take(grpopenglstate.vertexbinding ? "format" : "pointer").empty());
  EXPECT_TRUE(Near(Pixel(leftx, row), GLPIXEL{255, 255, 0, 255}, 1));

  // Linking again resets the program's uniforms, so its values go again.
  ASSERT_TRUE(program->CacheLocations());
  services.UseProgram(program);
  recorder.Forget();
  Draw(&left);
  EXPECT_EQ((std::vector<std::string>{mvp, material}), recorder.Take("uniform"));

  // A matrix sent while another program stands in for the current one
  // (pushed by GL name) goes to that program: the current one's value is
  // unchanged, so a square at the centre still gets its matrix sent.
  GRPNODE centrenode;
  centrenode.UpdateLocalMatrix();
  centrenode.UpdateWorldMatrix();
  GRPELEMENT centre;
  centre.SetNode(&centrenode);
  centre.SetMesh(MakeRectangle(-0.25f, -0.25f, 0.25f, 0.25f));
  centre.SetProgram(program);
  centre.SetColor(GRPCOLOR(1.0f, 1.0f, 0.0f, 1.0f));
  GRPSHADER::PushProgram(other->GetID());
  const GRPMATRIX identity(1);
  services.SetUniformMatrix(program->modelviewprojectionMatLoc, identity.m);
  GRPSHADER::PopProgram();
  ClearTo(0.0f, 0.0f, 1.0f, 1.0f);
  recorder.Forget();
  Draw(&centre);
  EXPECT_EQ(std::vector<std::string>{mvp}, recorder.Take("uniform"));
  EXPECT_TRUE(Near(Pixel(kWidth / 2, row), GLPIXEL{255, 255, 0, 255}, 1));
  EXPECT_TRUE(Near(Pixel(leftx, row), blue, 1));
}

// The arrays of the vertex record read one buffer: where the driver binds
// one buffer to several arrays, each array gets its format once per pass and
// each new mesh costs one binding; the pixels are those of pointing every
// array at every mesh's buffer.
TEST_F(GRPSceneServicesTest, ArraysGetTheirFormatsOnceAndEachMeshOneBinding)
{
  if (!grpopenglstate.vertexbinding) GTEST_SKIP() << "the driver has no vertex buffer bindings";
  GRPSHADERPROGRAM* program = services.GetProgramByKey("SDF");
  ASSERT_NE(nullptr, program);
  GRPNODE leftnode, rightnode;
  GRPELEMENT left, right;
  leftnode.SetPosition(-0.5f, 0.0f, 0.0f);
  rightnode.SetPosition(0.5f, 0.25f, 0.0f);
  for (GRPNODE* node : {&leftnode, &rightnode})
  {
    node->UpdateLocalMatrix();
    node->UpdateWorldMatrix();
  }
  left.SetNode(&leftnode);
  right.SetNode(&rightnode);
  left.SetMesh(MakeRectangle(-0.25f, -0.25f, 0.25f, 0.25f));
  right.SetMesh(MakeRectangle(-0.25f, -0.5f, 0.25f, 0.25f));
  for (GRPELEMENT* element : {&left, &right})
  {
    element->SetProgram(program);
    services.UseProgram(program);
  }
  left.SetColor(GRPCOLOR(1.0f, 0.0f, 0.0f, 1.0f));
  right.SetColor(GRPCOLOR(0.0f, 1.0f, 0.0f, 1.0f));

  const std::vector<std::string> formats = {"format 0", "format 1", "format 2", "format 3", "format 4"};
  const std::vector<std::string> bound = {"vertexbuffer 0"};
  const std::vector<std::string> none;
  struct STEP
  {
    const char* what;
    GRPELEMENT* element;
    std::vector<std::string> formats;       // with the binding
    std::vector<std::string> vertexbuffers;  // with the binding
    size_t pointers;                         // without it
  };
  const STEP steps[] = {
      {"the pass's first mesh", &left, formats, bound, 5},
      {"another mesh", &right, none, bound, 5},
      {"the same mesh again", &right, none, none, 0},
      {"back to the first", &left, none, bound, 5},
  };
  UPLOADRECORDER recorder;
  std::vector<std::vector<uint8_t>> frames[2];
  for (bool binding : {true, false})
  {
    SCOPED_TRACE(binding ? "one binding" : "array by array");
    grpopenglstate.vertexbinding = binding;
    GLForgetDrawState();
    services.SetBoundVertexBuffer(GRPRENDERSERVICESGL_NOBUFFER);
    ClearTo(0.0f, 0.0f, 1.0f, 1.0f);
    for (const STEP& step : steps)
    {
      SCOPED_TRACE(step.what);
      recorder.Forget();
      Draw(step.element);
      if (binding)
      {
        EXPECT_EQ(step.formats, recorder.Take("format"));
        EXPECT_EQ(step.vertexbuffers, recorder.Take("vertexbuffer"));
        EXPECT_TRUE(recorder.Take("pointer").empty());
      }
      else
      {
        EXPECT_EQ(step.pointers, recorder.Take("pointer").size());
        EXPECT_TRUE(recorder.Take("format").empty());
        EXPECT_TRUE(recorder.Take("vertexbuffer").empty());
      }
      frames[binding ? 0 : 1].push_back(ReadPixels());
    }
  }
  grpopenglstate.vertexbinding = true;
  GLForgetDrawState();
  ASSERT_EQ(frames[0].size(), frames[1].size());
  for (size_t step = 0; step < frames[0].size(); step++) EXPECT_TRUE(frames[0][step] == frames[1][step]) << step;
  // The last frame: red square left of the centre, green one right of it and
  // lower, blue elsewhere.
  const GLPIXEL red = {255, 0, 0, 255}, green = {0, 255, 0, 255}, blue = {0, 0, 255, 255};
  const int row = kHeight / 2;
  EXPECT_TRUE(Near(Pixel(kWidth / 4, row), red, 1));
  EXPECT_TRUE(Near(Pixel(3 * kWidth / 4, row), green, 1));
  EXPECT_TRUE(Near(Pixel(3 * kWidth / 4, kHeight * 11 / 16), green, 1));
  EXPECT_TRUE(Near(Pixel(kWidth / 4, kHeight * 11 / 16), blue, 1));
  EXPECT_TRUE(Near(Pixel(kWidth / 2, row), blue, 1));
}

// Images read through the material library, made by Pillow at test time.
class GRPSceneServicesTextureTest : public GRPSceneServicesTest
{
 protected:
  void SetUp() override
  {
    GRPSceneServicesTest::SetUp();
    if (IsSkipped()) return;
    if (!HavePython()) GTEST_SKIP() << "no python3";
    const std::string made = RunPython(folder.path,
                                       "import sys\n"
                                       "from PIL import Image\n"
                                       "folder = sys.argv[1]\n"
                                       "Image.new('RGB', (2, 2), (255, 0, 0)).save(folder + '/wood.png')\n"
                                       "for i in range(3):\n"
                                       "    Image.new('RGB', (2, 2), (0, 80 * i, 0)).save(folder + '/f%d.png' % i)\n"
                                       "for i in range(6):\n"
                                       "    Image.new('RGB', (4, 4), (40 * i, 0, 0)).save(folder + '/c%d.png' % i)\n",
                                       folder.path);
    ASSERT_EQ("", made);
  }
  static XSTRING Text(const std::string& text)
  {
    XSTRING out;
    out.Set(text.c_str());
    return out;
  }

  PlatformFactory platform;
  GraphicsFactory graphics;
  TempFolder folder;
};

TEST_F(GRPSceneServicesTextureTest, LibraryLoadsSelectsAndShares)
{
  GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();
  const XSTRING wood = Text(folder / "wood.png");
  ASSERT_EQ(1, library->Load(wood.Get(), u"wood"));
  GRPTEXTURE* texture = library->FindTexture(u"wood");
  ASSERT_NE(nullptr, texture);
  EXPECT_EQ(0, services.GetTextureFileName(texture)->Compare(wood));
  EXPECT_FALSE(services.IsTextureUploaded(texture));
  EXPECT_EQ(2, library->Load(wood.Get(), u"wood"));
  EXPECT_EQ(2, library->Load(wood.Get(), u"planks"));
  EXPECT_EQ(texture, library->FindMaterial(u"planks")->GetLayer(0));
  EXPECT_EQ(0, library->Load(Text(folder / "missing.png").Get(), u"gone"));

  // Selecting uploads at first use and binds unit 0.
  ASSERT_NE(nullptr, library->Select(u"planks"));
  const GLuint handle = services.GetTextureHandle(texture);
  ASSERT_NE(0u, handle);
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(static_cast<GLint>(handle), bound);
  EXPECT_TRUE(services.IsTextureUnitInUse(0));
  EXPECT_EQ(handle, services.GetTextureUnitName(0));
  EXPECT_EQ(library->FindMaterial(u"planks"), services.GetCurrentMaterial());

  // A pattern gives a sequence material whose frame follows the time.
  ASSERT_EQ(1, library->Load(Text(folder / "f%d.png").Get(), nullptr, 0, 3));
  GRPMATERIAL* sprite = library->FindMaterial(Text(folder / "f%d.png").Get());
  ASSERT_NE(nullptr, sprite);
  GRPTEXTURE* frames = sprite->GetLayer(0);
  ASSERT_NE(nullptr, frames);
  EXPECT_EQ(3u, frames->GetHandles()->GetSize());
  services.SetTextureFrame(frames, 4.5f);
  EXPECT_EQ(1, frames->GetCurrentFrame());

  XVECTOR<XSTRING*> faces;
  for (int c = 0; c < 6; c++) faces.Add(new XSTRING(Text(folder / ("c" + std::to_string(c) + ".png"))));
  EXPECT_TRUE(library->LoadCubeMap(&faces, u"sky"));
  ASSERT_NE(nullptr, library->FindTexture(u"sky"));
  EXPECT_TRUE(library->FindTexture(u"sky")->IsCubeMap());
  faces.DeleteContents();
}

TEST_F(GRPSceneServicesTextureTest, CameraAndLightRenderTargets)
{
  GRPCAMERA camera;
  camera.SetName(u"probe");
  // Without a target the camera looks all round: a cube map.
  ASSERT_TRUE(camera.CreateDiffuseRenderTexture(16, 16));
  ASSERT_NE(nullptr, camera.GetRenderTarget());
  EXPECT_TRUE(camera.GetColorTexture()->IsCubeMap());
  EXPECT_NE(0u, camera.GetRenderTextureName());
  GLint framebuffer = -1;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
  EXPECT_EQ(0, framebuffer);
  services.DeleteRenderTarget(camera.GetRenderTarget());

  // A spot light (type 2, with a target) gets a 2D depth map of its
  // viewport's window times the factor.
  GRPLIGHT light;
  light.SetName(u"spot");
  GRPNODE aim;
  light.SetTarget(&aim);
  light.SetType(2);
  light.SetShadowMapFactor(2.0f);
  services.SetWindowSize(light.GetViewport(), 32.0f, 16.0f);
  light.BuildLightData();
  ASSERT_NE(nullptr, light.GetRenderTarget());
  GRPTEXTURE* depth = light.GetDepthTexture();
  ASSERT_NE(nullptr, depth);
  EXPECT_EQ(4, depth->GetType());
  EXPECT_FALSE(depth->IsCubeMap());
  EXPECT_FLOAT_EQ(64.0f, depth->GetWidth());
  EXPECT_EQ(depth, GRPMATERIALLIBRARY::GetInstance()->FindTexture(u"spot::DepthRenderTexture"));
  BindFixtureFramebuffer();
}
