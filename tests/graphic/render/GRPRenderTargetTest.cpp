// Render targets: colour and depth attachments, cube faces, completeness
// and the raw frame dump.
#include <gtest/gtest.h>

#include <fstream>

#include "GLFixture.h"
#include "Platforms/PlatformFactory.h"
#include "Platforms/TempFolder.h"
#include "TraceRecorder.h"
#include "graphic/render/GRPRenderTarget.h"
#include "graphic/render/GRPTexture.h"

// Reads framebuffer state straight from GL, so each test checks what the driver holds rather than
// what GRPRENDERTARGET reports about itself.
class GRPRenderTargetTest : public GLFIXTURE
{
 protected:
  static GLint Bound()
  {
    // -1 is never a framebuffer name, so it cannot be mistaken for the window's 0 or for a
    // target's name.
    GLint framebuffer = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    return framebuffer;
  }
  static GLint Attached(GLenum attachment, GLenum parameter)
  {
    GLint value = -1;
    // The query reads the framebuffer bound at call time, so the target must be bound before this
    // is called.
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, parameter, &value);
    return value;
  }
};

TEST_F(GRPRenderTargetTest, ColourTargetDrawsAndSavesItsRowsTopFirst)
{
  PlatformFactory platform;
  // The buffer holds four bytes per pixel: 512 * 512 * 4 = 1048576.
  EXPECT_EQ(1048576, GRPRENDERTARGET(512, 512).GetBufferSize());

  GRPTEXTURE texture;
  // A 2x2 texture of 4-byte pixels with no data, 16 bytes in all, which the target draws into.
  ASSERT_TRUE(texture.SetBuffer(nullptr, 2 * 2 * 4, 2, 2, 4, 32, 0));
  GRPRENDERTARGET target(2, 2);
  ASSERT_TRUE(target.Create(&texture, GL_COLOR_ATTACHMENT0));
  // Creating a colour target leaves its framebuffer bound, unlike the depth target below.
  EXPECT_EQ((GLint)target.GetFrameBuffer(), Bound());
  EXPECT_EQ((GLint)texture.GetUploadedHandle(), Attached(GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME));
  EXPECT_EQ((GLint)target.GetDepthBuffer(), Attached(GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME));

  // Bottom row (10, 20, 30, 40), top row (50, 60, 70, 80).
  glViewport(0, 0, 2, 2);
  glDisable(GL_SCISSOR_TEST);
  // The whole target is cleared to the bottom colour first; the scissor then limits the second
  // clear to row y = 1, which is the top row in GL's bottom-up order.
  glClearColor(10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 40 / 255.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 1, 2, 1);
  glClearColor(50 / 255.0f, 60 / 255.0f, 70 / 255.0f, 80 / 255.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);

  TempFolder folder;
  const std::string path = folder / "target.raw";
  // The file is filled with 100 bytes beforehand, so an exact 16-byte result shows that SaveFrame
  // replaces the file rather than writing over its start.
  TempFolder::WriteText(path, std::string(100, 'x'));
  XSTRING xpath;
  xpath.Set(path.c_str());
  ASSERT_TRUE(target.SaveFrame(xpath.Get()));
  const std::string saved = TempFolder::ReadText(path);
  // The top row (50..80) comes first, twice, then the bottom row: the saved rows run top first,
  // the reverse of GL's bottom-up read order.
  const std::string expected = {50, 60, 70, 80, 50, 60, 70, 80, 10, 20, 30, 40, 10, 20, 30, 40};
  EXPECT_EQ(expected, saved);

  target.Unbind();
  EXPECT_EQ(0, Bound());

  // Captures trace lines from here on; the folder in the path does not exist, so the file cannot
  // be opened.
  TRACERECORDER trace;
  xpath.Set((folder / "missing/folder/target.raw").c_str());
  // Bound again because the Unbind above left the window framebuffer bound.
  target.Bind();
  EXPECT_FALSE(target.SaveFrame(xpath.Get()));
  EXPECT_TRUE(trace.Has(u"Unable to save Frame"));
}

TEST_F(GRPRenderTargetTest, SaveRawWritesTheLastReadBackNotTheFrameBufferOfNow)
{
  PlatformFactory platform;
  GRPTEXTURE texture;
  ASSERT_TRUE(texture.SetBuffer(nullptr, 3 * 2 * 4, 3, 2, 4, 32, 0));
  GRPRENDERTARGET target(3, 2);
  ASSERT_TRUE(target.Create(&texture, GL_COLOR_ATTACHMENT0));
  TempFolder folder;
  const std::string path = folder / "target.raw";
  XSTRING xpath;
  xpath.Set(path.c_str());

  // Nothing read back yet: no frame to write, and no file.
  {
    TRACERECORDER trace;
    EXPECT_FALSE(target.SaveRaw(xpath.Get()));
    EXPECT_TRUE(trace.Has(u"Unable to save Frame"));
    EXPECT_FALSE(std::ifstream(path).good());
  }

  glViewport(0, 0, 3, 2);
  glDisable(GL_SCISSOR_TEST);
  glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  // ReadPixels copies the framebuffer into the target's memory, and SaveRaw writes that copy, not
  // the pixels GL holds when it is called.
  ASSERT_TRUE(target.ReadPixels());
  // Drawn over after the read: the file still holds the read frame.
  glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  // 1000 bytes beforehand against an expected 24: the old contents must not survive.
  TempFolder::WriteText(path, std::string(1000, 'x'));
  ASSERT_TRUE(target.SaveRaw(xpath.Get()));
  std::string expected;
  // 3 x 2 = 6 pixels, each RGBA (255, 0, 0, 255) from the red clear.
  for (int c = 0; c < 6; c++) expected += std::string{(char)255, 0, 0, (char)255};
  EXPECT_EQ(expected, TempFolder::ReadText(path));
  target.Unbind();
}

TEST_F(GRPRenderTargetTest, DepthTargetLeavesTheWindowFrameBufferBound)
{
  GRPTEXTURE depth;
  ASSERT_TRUE(depth.SetBuffer(nullptr, 0, 16, 16, 4, 32, 4));
  GRPRENDERTARGET target(16, 16);
  ASSERT_TRUE(target.Create(&depth, GL_DEPTH_ATTACHMENT));
  // A depth target leaves the window framebuffer bound after Create, and it makes no depth buffer
  // of its own, so that name stays 0.
  EXPECT_EQ(0, Bound());
  EXPECT_EQ(0u, target.GetDepthBuffer());
  // Bound first because Attached queries whichever framebuffer is bound.
  target.Bind();
  EXPECT_EQ((GLint)depth.GetUploadedHandle(), Attached(GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME));
  target.Unbind();
}

TEST_F(GRPRenderTargetTest, CubeTargetsAttachOneFaceAtATime)
{
  GRPTEXTURE cube;
  ASSERT_TRUE(cube.CreateCubeMap(8, 8, 4, 8, 0));
  GRPRENDERTARGET target(8, 8);
  ASSERT_TRUE(target.Create(&cube, GL_COLOR_ATTACHMENT0));
  // Create attaches the first face, positive X.
  EXPECT_EQ(GL_TEXTURE_CUBE_MAP_POSITIVE_X,
            Attached(GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_CUBE_MAP_FACE));
  // Face 3 in GL's order (+X, -X, +Y, -Y, +Z, -Z) is negative Y.
  target.Bind(3);
  EXPECT_EQ(GL_TEXTURE_CUBE_MAP_NEGATIVE_Y,
            Attached(GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_CUBE_MAP_FACE));
  EXPECT_EQ(GL_FRAMEBUFFER_COMPLETE, glCheckFramebufferStatus(GL_FRAMEBUFFER));
  target.Unbind();
}

TEST_F(GRPRenderTargetTest, IncompleteFrameBufferIsTracedAndLeft)
{
  TRACERECORDER trace;
  // A texture whose images have no pixels cannot be drawn into.
  GRPTEXTURE empty;
  // Making a zero-sized cube map succeeds; only attaching it fails.
  ASSERT_TRUE(empty.CreateCubeMap(0, 0, 4, 8, 0));
  GRPRENDERTARGET target(4, 4);
  EXPECT_FALSE(target.Create(&empty, GL_COLOR_ATTACHMENT0));
  // After the failure, the window framebuffer is bound again.
  EXPECT_EQ(0, Bound());
  bool traced = false;
  // The message is searched as a substring over every captured line, because other trace lines and
  // a prefix may surround it.
  for (const std::u16string& line : trace.lines)
    if (line.find(u"GRPRENDERTARGET::Ini Unable to create Framebuffer : GL_FRAMEBUFFER_INCOMPLETE") !=
        std::u16string::npos)
      traced = true;
  EXPECT_TRUE(traced);
  // The target keeps its names; a later bind attaches to them again.
  EXPECT_NE(0u, target.GetFrameBuffer());
}
