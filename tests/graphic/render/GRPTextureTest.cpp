// Textures: uploads read exactly the bitmap's bytes in every pixel mode,
// depth textures, refused sources, GL names freed, external textures and
// cube maps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "GLFixture.h"
#include "Platforms/Windows/GRPWindowsFactory.h"
#include "TraceRecorder.h"
#include "graphic/images/GRPBitmap.h"
#include "graphic/images/GRPBitmapSequence.h"
#include "graphic/render/GRPShader.h"
#include "graphic/render/GRPTexture.h"
#include "base/XBuffer.h"

// Gives each test a GL context and installs the fixture's factory as the global grpfactory while
// the test runs.
class GRPTextureTest : public GLFIXTURE
{
 protected:
  void SetUp() override
  {
    GLFIXTURE::SetUp();
    if (IsSkipped()) return;
    // The factory's texture formats are set up before any test asks the factory for bitmaps.
    factory.IniTextureFormats();
    grpfactory = &factory;
  }
  void TearDown() override
  {
    // Cleared before the base tear-down so that the global never points at this fixture's member
    // factory after the fixture is gone.
    grpfactory = nullptr;
    GLFIXTURE::TearDown();
  }

  // A program that shows s_texture unchanged over the full quad.
  GRPSHADERPROGRAM* Show()
  {
    // Built on first use and kept for the life of the fixture; the destructor deletes it. The
    // sampler is never set, so it reads texture unit 0, because GLSL uniforms start at 0.
    if (!show)
    {
      show = new GRPSHADERPROGRAM();
      show->AddShader(new GRPSHADER(GRPSHADERPROGRAMTYPE_VERTEX,
                                    "attribute vec4 a_position; attribute vec2 a_texCoord; varying vec2 uv;\n"
                                    "void main(){ uv = a_texCoord; gl_Position = a_position; }\n"));
      show->AddShader(new GRPSHADER(GRPSHADERPROGRAMTYPE_FRAGMENT,
                                    "uniform sampler2D s_texture; varying vec2 uv;\n"
                                    "void main(){ gl_FragColor = texture2D(s_texture, uv); }\n"));
    }
    return show;
  }

  // Reads the parameter from whatever texture is bound to target, so the caller binds the texture
  // first.
  static GLint Level0(GLenum target, GLenum parameter)
  {
    GLint value = 0;
    glGetTexLevelParameteriv(target, 0, parameter, &value);
    return value;
  }

  GRPWINDOWSFACTORY factory;
  GRPSHADERPROGRAM* show = nullptr;

 public:
  ~GRPTextureTest() override { delete show; }
};

// The colour GL shows for one pixel of a block, from the mode's layout.
static GLPIXEL Decode(const uint8_t* pixel, int mode)
{
  // Widens an n-bit channel by scaling and rounding: 16 of 31 gives lround(131.6) = 132. The word
  // is the first two bytes in host order and is only used by the 16-bit modes.
  auto expand = [](unsigned value, unsigned maximum) { return (uint8_t)lround(value * 255.0 / maximum); };
  uint16_t word = 0;
  memcpy(&word, pixel, 2);
  switch (mode)
  {
    // Mode 3 takes five bits each from bits 10, 5 and 0 and ignores bit 15. Mode 4 splits the word
    // 5-6-5, with six bits of green. Both modes are shown opaque.
    case 3: return {expand((word >> 10) & 31, 31), expand((word >> 5) & 31, 31), expand(word & 31, 31), 255};
    case 4: return {expand(word >> 11, 31), expand((word >> 5) & 63, 63), expand(word & 31, 31), 255};
    // Modes 6 and 7 differ only in channel order, and so do mode 8 and the four-byte default; only
    // these last two carry alpha.
    case 6: return {pixel[0], pixel[1], pixel[2], 255};
    case 7: return {pixel[2], pixel[1], pixel[0], 255};
    case 8: return {pixel[0], pixel[1], pixel[2], pixel[3]};
    default: return {pixel[2], pixel[1], pixel[0], pixel[3]};
  }
}

TEST_F(GRPTextureTest, OddSizedBitmapsOfEveryModeUploadTheirExactBytes)
{
  // With 3 x 3 pixels a row takes 6 or 9 bytes in the shorter modes, which is not a multiple of 4.
  for (int mode : {3, 4, 6, 7, 8, 9})
  {
    SCOPED_TRACE(mode);
    GRPBITMAP* bitmap = factory.CreateBitmap(3, 3, (GRPPROPERTYMODE)mode);
    ASSERT_NE(nullptr, bitmap);
    for (int y = 0; y < 3; y++)
      for (int x = 0; x < 3; x++)
      {
        // Every texel gets its own colour: x = 2, y = 1 gives (127, 150, 189, 215).
        GRPBUFFERCOLORRGBA8 colour((uint8_t)(40 * x + 30 * y + 17), (uint8_t)(200 - 50 * y), (uint8_t)(90 * x + 9),
                                   (uint8_t)(255 - 20 * (x + y)));
        bitmap->PutPixel(x, y, &colour);
      }
    const int bytes = bitmap->GetBytesPerPixel();
    // A snapshot of the bytes as the bitmap stores them. The expected colours are decoded from
    // this block, not from the colours put in, and the indexing below reads the block as rows
    // packed with no padding.
    std::vector<uint8_t> block(bitmap->GetBuffer(), bitmap->GetBuffer() + bitmap->GetBufferSize());

    GRPTEXTURE texture;
    texture.SetName(u"odd");
    ASSERT_TRUE(texture.SetBitmap(bitmap, 0));
    ClearTo(0, 0, 0, 0);
    // One pixel per texel: each pixel centre samples one texel centre.
    glViewport(0, 0, 3, 3);
    // With depth testing off, the quad is never rejected by whatever is in the depth buffer.
    GLSetDepthTest(false);
    ASSERT_GT(GRPSHADER::UseProgram(Show()), 0);
    GLSetActiveTexture(0);
    ASSERT_TRUE(texture.Bind());
    // 32-bit modes upload as RGBA, the others as RGB.
    EXPECT_EQ(bytes == 4 ? 8 : 0, Level0(GL_TEXTURE_2D, GL_TEXTURE_ALPHA_SIZE));
    DrawFullQuad();
    const std::vector<uint8_t> shown = ReadPixels(0, 0, 3, 3);
    // Row r of the block is row r of the texture, the bottom row first.
    for (int row = 0; row < 3; row++)
      for (int x = 0; x < 3; x++)
      {
        const GLPIXEL expected = Decode(&block[(size_t)(row * 3 + x) * bytes], mode);
        // ReadPixels returns four bytes per pixel in RGBA order.
        const GLPIXEL got = {shown[(row * 3 + x) * 4], shown[(row * 3 + x) * 4 + 1], shown[(row * 3 + x) * 4 + 2],
                             shown[(row * 3 + x) * 4 + 3]};
        // 5- and 6-bit channels widen to 8 bits by rounding or by bit
        // replication, one step apart at most.
        EXPECT_TRUE(Near(got, expected, bytes == 2 ? 1 : 0)) << "row " << row << " x " << x;
      }
    EXPECT_EQ(GL_NO_ERROR, glGetError());
  }
}

TEST_F(GRPTextureTest, DepthTypesUploadEmptyDepthTexturesWithAWhiteBorder)
{
  for (int type : {4, 6, 7})
  {
    GRPTEXTURE texture;
    const uint8_t pixels[16] = {1, 2, 3};
    ASSERT_TRUE(texture.SetBuffer(pixels, sizeof(pixels), 2, 2, 4, 32, type));
    const GLuint name = texture.GetUploadedHandle();
    ASSERT_NE(0u, name);
    glBindTexture(GL_TEXTURE_2D, name);
    EXPECT_GT(Level0(GL_TEXTURE_2D, GL_TEXTURE_DEPTH_SIZE), 0);
    EXPECT_EQ(0, Level0(GL_TEXTURE_2D, GL_TEXTURE_RED_SIZE));
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &value);
    EXPECT_EQ(GL_CLAMP_TO_BORDER, value);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
    EXPECT_EQ(GL_NEAREST, value);
    float border[4] = {0, 0, 0, 0};
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    EXPECT_EQ(1.0f, border[0]);
    EXPECT_EQ(1.0f, border[3]);
  }
}

TEST_F(GRPTextureTest, RefusedTexturesFailOnceAndTakeNoName)
{
  TRACERECORDER trace;
  GRPTEXTURE reflexion;
  const uint8_t pixels[16] = {};
  // This type is refused: asking twice for the handle yields the trace that names reflexion only
  // once, and no GL name is kept.
  ASSERT_TRUE(reflexion.SetBuffer(pixels, sizeof(pixels), 2, 2, 4, 32, 3));
  EXPECT_EQ(0u, reflexion.GetUploadedHandle());
  EXPECT_EQ(0u, reflexion.GetUploadedHandle());
  EXPECT_TRUE(reflexion.GetHandles()->IsEmpty());
  int reported = 0;
  for (const std::u16string& line : trace.lines)
    if (line.find(u"GRPTEXTURE: Unsupported texture type: reflexion") != std::u16string::npos) reported++;
  EXPECT_EQ(1, reported);

  // Pixels short of width x height x 4 are never handed to GL.
  GRPTEXTURE shortdata;
  // 15 bytes is one byte short of 2 x 2 x 4 = 16.
  ASSERT_TRUE(shortdata.SetBuffer(pixels, 15, 2, 2, 4, 32, 0));
  EXPECT_EQ(0u, shortdata.GetUploadedHandle());
  EXPECT_TRUE(shortdata.GetHandles()->IsEmpty());
  EXPECT_FALSE(shortdata.SetBitmap(nullptr, 0));
}

TEST_F(GRPTextureTest, NamesAndMemoryGoWithTheTexture)
{
  const int64_t before = GRPTEXTURE::GetTextureMemory();
  GLuint name = 0;
  {
    GRPTEXTURE texture;
    // Null pixels with a size of 2 x 2 x 3 = 12 still give a name, and 12 bytes are added to the
    // memory count.
    ASSERT_TRUE(texture.SetBuffer(nullptr, 2 * 2 * 3, 2, 2, 3, 24, 0));
    name = texture.GetUploadedHandle();
    ASSERT_NE(0u, name);
    EXPECT_EQ(name, texture.GetUploadedHandle());
    EXPECT_TRUE(glIsTexture(name));
    EXPECT_EQ(8, Level0(GL_TEXTURE_2D, GL_TEXTURE_BLUE_SIZE));
    EXPECT_EQ(0, Level0(GL_TEXTURE_2D, GL_TEXTURE_ALPHA_SIZE));
    EXPECT_EQ(before + 12, GRPTEXTURE::GetTextureMemory());
    // The destructor must reset this static; otherwise it would point at a dead texture.
    GRPTEXTURE::lastboundmaterialtexture = &texture;
  }
  EXPECT_FALSE(glIsTexture(name));
  EXPECT_EQ(before, GRPTEXTURE::GetTextureMemory());
  EXPECT_EQ(nullptr, GRPTEXTURE::lastboundmaterialtexture);
}

TEST_F(GRPTextureTest, ExternalTexturesTakeTheTableFormatAndFilter)
{
  XBUFFER plane;
  plane.Resize(5 * 3);
  // The plane holds 15 distinct bytes, 0, 16, ..., 224, so a wrong row stride would show in the
  // compare.
  for (unsigned index = 0; index < plane.GetSize(); index++) plane.Get()[index] = (uint8_t)(index * 16);
  for (int filter : {1, 2})
  {
    GRPTEXTUREEXT texture;
    // Format 0 gives one 8-bit red channel. Filter 2 gives nearest filtering and 1 gives linear
    // filtering.
    ASSERT_TRUE(texture.Create(&plane, 5, 3, 0, filter));
    const GLuint name = texture.Bind(2);
    EXPECT_EQ(name, GRPTEXTURE::boundunits[2]);
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &value);
    EXPECT_EQ(filter == 2 ? GL_NEAREST : GL_LINEAR, value);
    EXPECT_EQ(8, Level0(GL_TEXTURE_2D, GL_TEXTURE_RED_SIZE));
    EXPECT_EQ(0, Level0(GL_TEXTURE_2D, GL_TEXTURE_GREEN_SIZE));
    uint8_t back[15] = {};
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, back);
    EXPECT_EQ(0, memcmp(back, plane.Get(), 15));
    // A frame with fewer bytes than 5 x 3 is refused.
    XBUFFER small;
    small.Resize(14);
    EXPECT_FALSE(texture.Upload(&small));
    // Sets unit 0 active again, so that later binds do not land on unit 2.
    GLSetActiveTexture(0);
  }
  GRPTEXTUREEXT unknown;
  EXPECT_FALSE(unknown.Create(&plane, 5, 3, 200, 1));
}

// A sequence of solid 2 x 2 bitmaps of the colours given.
static GRPBITMAPSEQUENCE* SolidSequence(GRPFACTORY& factory, const std::vector<GLPIXEL>& colours)
{
  GRPBITMAPSEQUENCE* sequence = new GRPBITMAPSEQUENCE();
  for (const GLPIXEL& colour : colours)
  {
    GRPBITMAP* bitmap = factory.CreateBitmap(2, 2, GRPPROPERTYMODE_32_RGBA_8888);
    GRPBUFFERCOLORRGBA8 pixel(colour[0], colour[1], colour[2], colour[3]);
    for (int y = 0; y < 2; y++)
      for (int x = 0; x < 2; x++) bitmap->PutPixel(x, y, &pixel);
    sequence->AddFrame(bitmap);
  }
  return sequence;
}

TEST_F(GRPTextureTest, CubeMapShowsEachFaceOnItsAxis)
{
  const std::vector<GLPIXEL> faces = {
      {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}, {0, 255, 255, 255}, {255, 0, 255, 255}};
  GRPTEXTURE cube;
  // The faces are listed in the same order as the axes below: +X, -X, +Y, -Y, +Z, -Z.
  ASSERT_TRUE(cube.CreateCubeMap(SolidSequence(factory, faces), 0));
  EXPECT_TRUE(cube.IsCubeMap());
  EXPECT_EQ(2.0f, cube.GetWidth());

  GRPSHADERPROGRAM program;
  program.AddShader(new GRPSHADER(GRPSHADERPROGRAMTYPE_VERTEX,
                                  "attribute vec4 a_position; void main(){ gl_Position = a_position; }\n"));
  program.AddShader(new GRPSHADER(GRPSHADERPROGRAMTYPE_FRAGMENT,
                                  "uniform samplerCube s_texture; uniform vec3 axis;\n"
                                  "void main(){ gl_FragColor = textureCube(s_texture, axis); }\n"));
  ASSERT_GT(GRPSHADER::UseProgram(&program), 0);
  const GLint axis = glGetUniformLocation((GLuint)program.GetID(), "axis");
  GLSetActiveTexture(0);
  ASSERT_TRUE(cube.Bind());
  const float axes[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (int face = 0; face < 6; face++)
  {
    SCOPED_TRACE(face);
    ClearTo(0, 0, 0, 0);
    glUniform3fv(axis, 1, axes[face]);
    DrawFullQuad();
    // Every pixel samples along the same axis, so the centre pixel shows the face's colour
    // exactly.
    EXPECT_TRUE(Near(Pixel(kWidth / 2, kHeight / 2), faces[face], 0));
  }

  // Four bitmaps fill the first four faces only.
  GRPTEXTURE partial;
  ASSERT_TRUE(partial.CreateCubeMap(SolidSequence(factory, {faces[0], faces[1], faces[2], faces[3]}), 0));
  glBindTexture(GL_TEXTURE_CUBE_MAP, partial.GetUploadedHandle());
  // The four frames fill +X, -X, +Y and -Y, so -Y has width 2 and +Z has no level 0 at all.
  EXPECT_EQ(2, Level0(GL_TEXTURE_CUBE_MAP_NEGATIVE_Y, GL_TEXTURE_WIDTH));
  EXPECT_EQ(0, Level0(GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_WIDTH));

  GRPTEXTURE none;
  EXPECT_FALSE(none.CreateCubeMap(nullptr, 0));
  GRPBITMAPSEQUENCE* empty = new GRPBITMAPSEQUENCE();
  EXPECT_FALSE(none.CreateCubeMap(empty, 0));
  delete empty;
}

// Each type is uploaded from a 16-byte buffer, yet the checks below find depth bits and no red
// bits, so the bytes given are not what ends up in the texture; each texture also gets nearest
// filtering and a clamp-to-border wrap whose border is white.
TEST_F(GRPTextureTest, SequenceMakesOneNamePerFrame)
{
  GRPTEXTURE frames;
  ASSERT_TRUE(frames.CreateFromSequence(
      SolidSequence(factory, {{10, 20, 30, 40}, {50, 60, 70, 80}, {90, 100, 110, 120}}), 0));
  ASSERT_EQ(3u, frames.GetHandles()->GetSize());
  EXPECT_EQ(frames.GetHandles()->Get(0), frames.GetUploadedHandle());
  // Changing the frame changes which handle GetUploadedHandle returns. The third frame holds (90,
  // 100, 110, 120).
  frames.SetCurrentFrame(2);
  EXPECT_EQ(frames.GetHandles()->Get(2), frames.GetUploadedHandle());
  glBindTexture(GL_TEXTURE_2D, frames.GetUploadedHandle());
  uint8_t pixel[16] = {};
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  EXPECT_EQ(90, pixel[0]);
  EXPECT_EQ(120, pixel[3]);
}
