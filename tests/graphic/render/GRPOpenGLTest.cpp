// The GL state cache: which calls reach the driver, what GL then holds, the
// counters and the "opengl.err" error check.
#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>

#include "GLCallRecorder.h"
#include "GLFixture.h"
#include "Platforms/TempFolder.h"
#include "TraceRecorder.h"
#include "graphic/render/GRPOpenGL.h"

typedef std::vector<std::string> CALLS;

class GRPOpenGLTest : public GLFIXTURE
{
};

TEST_F(GRPOpenGLTest, DefaultStateIsInForce)
{
  GLboolean mask[4];
  glGetBooleanv(GL_COLOR_WRITEMASK, mask);
  EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
  EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
  GLint value = 0;
  glGetIntegerv(GL_DEPTH_WRITEMASK, &value);
  EXPECT_EQ(GL_TRUE, value);
  glGetIntegerv(GL_CULL_FACE_MODE, &value);
  EXPECT_EQ(GL_BACK, value);
  // Applying the defaults again reaches nothing.
  GLCALLRECORDER recorder;
  // The fixture has already applied the defaults, so everything cached is skipped; only these two
  // disables still reach the driver on a second application.
  GLSetDefaultState();
  EXPECT_EQ((CALLS{"Disable 0x8037", "Disable 0x809e"}), recorder.Take());
}

// Each case runs its steps after the default state and expects exactly the
// calls listed to reach the driver.
struct CACHECASE
{
  // Shown by SCOPED_TRACE so a failing case can be told apart.
  const char* name;
  // Runs with the recorder live; every driver call it causes is captured.
  std::function<void()> steps;
  // Driver calls in order, as the recorder formats them, with enums and values in hex.
  CALLS expected;
};

TEST_F(GRPOpenGLTest, CachedSettersSkipWhatIsAlreadyInForce)
{
  const CACHECASE cases[] = {
      {"colour writes on twice keep the first channels",
       [] {
         GLSetColorMask(true, true, false, true, true);
         GLSetColorMask(false, true, true, true, true);
         // Repeating the first call reaches nothing: two calls are recorded for three steps.
         GLSetColorMask(true, true, false, true, true);
       },
       {"ColorMask 0x0 0x0 0x0 0x0", "ColorMask 0x1 0x0 0x1 0x1"}},
      {"unit 40 selects unit 0 but caches 40",
       [] {
         GLSetActiveTexture(40);
         // The cache holds 40, not 0, so selecting 0 goes to the driver again; the third call is
         // skipped.
         GLSetActiveTexture(0);
         GLSetActiveTexture(0);
       },
       {"ActiveTexture 0x84c0", "ActiveTexture 0x84c0"}},
      {"cull mode 3 enables without a face; mode 1 enables again",
       [] {
         GLSetCulling(true, 3);
         // The repeat is skipped; mode 1 then enables again and sets the face, and the final
         // disable with mode 2 is skipped because culling is already off.
         GLSetCulling(true, 3);
         GLSetCulling(true, 1);
         GLSetCulling(false, 1);
         GLSetCulling(false, 2);
       },
       {"Enable 0xb44", "Enable 0xb44", "CullFace 0x405", "Disable 0xb44"}},
      {"scissor by corners, repeated once",
       [] {
         // Corners (10, 20) to (110, 70) reach GL as width 100 and height 50; the repeat and the
         // second disable are skipped.
         GLSetScissor(true, 10, 20, 110, 70);
         GLSetScissor(true, 10, 20, 110, 70);
         GLSetScissor(false, 0, 0, 0, 0);
         GLSetScissor(false, 0, 0, 0, 0);
       },
       {"Enable 0xc11", "Scissor 0xa 0x14 0x64 0x32", "Disable 0xc11"}},
      {"scissor moved while on: one enable",
       [] {
         GLSetScissor(true, 10, 20, 110, 70);
         // Scissor is already enabled, so only the new box reaches GL.
         GLSetScissor(true, 0, 0, 5, 5);
         GLSetScissor(false, 0, 0, 0, 0);
       },
       {"Enable 0xc11", "Scissor 0xa 0x14 0x64 0x32", "Scissor 0x0 0x0 0x5 0x5", "Disable 0xc11"}},
      {"blend mode 7 makes no blend call; mode 5 again sets the functions",
       [] {
         // Mode 7 enables blending without setting functions, so mode 5 must still send both the
         // function and the equation.
         GLSetBlending(true, 7);
         GLSetBlending(true, 7);
         GLSetBlending(true, 5);
         GLSetBlending(false, 5);
       },
       {"Enable 0xbe2", "BlendFunc 0x302 0x303", "BlendEquation 0x8006", "Disable 0xbe2"}},
      {"blend modes 1 to 4",
       [] {
         // Modes 2 and 4 send the same function and differ only in the equation.
         for (int mode = 1; mode <= 4; mode++) GLSetBlendMode(mode);
       },
       {"BlendFunc 0x0 0x0", "BlendEquation 0x8006", "BlendFunc 0x1 0x1", "BlendEquation 0x8006",
        "BlendFunc 0x306 0x1", "BlendEquation 0x8006", "BlendFunc 0x1 0x1", "BlendEquation 0x800a"}},
      {"stencil function with read mask 255; first stencil op reaches GL",
       [] {
         GLSetStencilFunc(GL_EQUAL, 1);
         GLSetStencilFunc(GL_EQUAL, 1);
         GLSetStencilOp(GL_FRONT, 0, 0, 0);
         GLSetStencilOp(GL_FRONT, 0, 0, 0);
         // A mask of 255 is already in force after the reset, so only the change to 1 is sent.
         GLSetStencilMask(255);
         GLSetStencilMask(1);
         GLSetStencilTest(true);
         GLSetStencilTest(true);
       },
       {"StencilFunc 0x202 0x1 0xff", "StencilOp 0x0 0x0 0x0", "StencilMask 0x1", "Enable 0xb90"}},
      {"depth, clear depth, clear colour and dither",
       [] {
         // Depth test, mask, LESS, clear depth 1 and clear colour black are all in force after the
         // reset; only the changes reach the driver, and the clear colour is recorded without its
         // values.
         GLSetDepthTest(true);
         GLSetDepthMask(true);
         GLSetDepthFunc(GL_LESS);
         GLSetDepthFunc(GL_EQUAL);
         GLSetClearDepth(1.0f);
         GLSetClearColor(0, 0, 0, 1);
         GLSetClearColor(0.5f, 0, 0, 1);
         GLSetDepthTest(false);
         GLSetDepthMask(false);
         // Dither is already off after the reset, so only turning it on is sent.
         GLSetDither(false);
         GLSetDither(true);
       },
       {"DepthFunc 0x202", "ClearColor", "Disable 0xb71", "DepthMask 0x0", "Enable 0xbd0"}},
  };
  for (const CACHECASE& test : cases)
  {
    SCOPED_TRACE(test.name);
    // Each case starts from the default cache, so earlier cases cannot hide calls.
    ResetGLState();
    // Made after the reset, so the reset's own calls are not recorded.
    GLCALLRECORDER recorder;
    test.steps();
    EXPECT_EQ(test.expected, recorder.Take());
  }
}

TEST_F(GRPOpenGLTest, GLHoldsWhatTheCacheSays)
{
  GLSetScissor(true, 10, 20, 110, 70);
  GLint box[4];
  glGetIntegerv(GL_SCISSOR_BOX, box);
  EXPECT_EQ(10, box[0]);
  EXPECT_EQ(20, box[1]);
  EXPECT_EQ(100, box[2]);
  EXPECT_EQ(50, box[3]);
  GLSetStencilFunc(GL_EQUAL, 1);
  GLint value = 0;
  glGetIntegerv(GL_STENCIL_FUNC, &value);
  EXPECT_EQ(GL_EQUAL, value);
  glGetIntegerv(GL_STENCIL_VALUE_MASK, &value);
  EXPECT_EQ(255, value);
  GLSetActiveTexture(40);
  glGetIntegerv(GL_ACTIVE_TEXTURE, &value);
  EXPECT_EQ(GL_TEXTURE0, value);
  // The cache keeps the requested unit even though GL was given unit 0, which is why a later
  // request for 0 is not skipped.
  EXPECT_EQ(40, grpopenglstate.activetexture);
  GLSetColorMask(true, true, false, true, true);
  GLboolean mask[4];
  glGetBooleanv(GL_COLOR_WRITEMASK, mask);
  EXPECT_TRUE(mask[1]);
}

TEST_F(GRPOpenGLTest, StateChangesAreCountedAsTheyReachTheDriver)
{
  // Zeroes the counter so state changes made by the fixture do not count.
  GLResetCounters();
  GLSetDepthTest(false);      // 1
  GLSetDepthTest(false);      // skipped
  GLSetDepthMask(false);      // 2
  GLSetDepthFunc(GL_EQUAL);   // 3
  GLSetClearDepth(0.5f);      // 4
  GLSetCulling(true, 2);      // 5
  GLSetColorMask(false, 1, 1, 1, 1);  // 6
  GLSetBlending(true, 5);     // func + equation + enable = 9
  GLSetTexture2D(true);       // 10
  GLSetScissor(true, 0, 0, 1, 1);     // not counted
  GLSetClearColor(1, 0, 0, 1);        // not counted
  GLSetStencilTest(true);             // not counted
  GLSetActiveTexture(3);              // not counted
  EXPECT_EQ(10, GLGetStateChanges());
  GLResetCounters();
  EXPECT_EQ(0, GLGetStateChanges());
}

// An error check over a driver that reports a scripted list of errors.
static std::vector<GLenum>& ScriptedErrors()
{
  // A function-local static, so the replacement GetError below can reach it without capturing
  // anything.
  static std::vector<GLenum> errors;
  return errors;
}

TEST_F(GRPOpenGLTest, ErrorCheckWritesTenLinesThenStops)
{
  // The check writes opengl.err into the working directory, so the test moves into a temporary
  // folder and reads the file from there.
  TempFolder folder;
  char previous[4096];
  ASSERT_NE(nullptr, getcwd(previous, sizeof(previous)));
  ASSERT_EQ(0, chdir(folder.path.c_str()));

  // Captures the trace output, which repeats each written line and carries the stop message.
  TRACERECORDER trace;
  // A real error first: an enum GL does not know.
  glEnable(0x1234);
  // Returns true when an error was pending; the line starts with 9, a count of lines still
  // allowed.
  EXPECT_TRUE(GLCheckError(u"Here", "File.cpp", "Function", 42));
  std::string text = TempFolder::ReadText("opengl.err");
  EXPECT_EQ(std::string("9 Here : INVALID_ENUM 1280 in File File.cpp in Function Function:42 using shader(0 - [-1])\r\n"),
            text);
  // No error pending: returns false and the file gains no line, which the total of ten below
  // relies on.
  EXPECT_FALSE(GLCheckError(u"Clean", "File.cpp", "Function", 43));

  // Eleven more pending: nine lines, the stop trace, the tenth taken and
  // dropped, the eleventh left queued; later checks touch nothing.
  ScriptedErrors() = {GL_INVALID_VALUE, GL_INVALID_OPERATION, GL_OUT_OF_MEMORY, GL_INVALID_FRAMEBUFFER_OPERATION,
                      GL_STACK_OVERFLOW, GL_INVALID_ENUM, GL_INVALID_ENUM, GL_INVALID_ENUM, GL_INVALID_ENUM,
                      GL_INVALID_ENUM, GL_INVALID_OPERATION};
  // Each call pops the next scripted error and reports GL_NO_ERROR once the list is empty.
  grpopengldispatch.GetError = []() -> GLenum {
    if (ScriptedErrors().empty()) return GL_NO_ERROR;
    GLenum error = ScriptedErrors().front();
    ScriptedErrors().erase(ScriptedErrors().begin());
    return error;
  };
  EXPECT_TRUE(GLCheckError(u"Many", "F", "G", 1));
  EXPECT_EQ(1u, ScriptedErrors().size());
  // After the stop the check returns false without asking the driver, so one error stays queued.
  EXPECT_FALSE(GLCheckError(u"After", "F", "G", 2));
  EXPECT_EQ(1u, ScriptedErrors().size());
  // Puts the real driver back before anything else calls GL.
  grpopengldispatch = grpopengldispatchdefault;

  text = TempFolder::ReadText("opengl.err");
  std::vector<std::string> lines;
  // Splits on CRLF; text after the last CRLF is not kept.
  for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  ASSERT_EQ(10u, lines.size());
  // The leading counts run from 9 down to 0 across the ten lines.
  for (int index = 0; index < 10; index++) EXPECT_EQ(std::to_string(9 - index) + " ", lines[index].substr(0, 2));
  char expected[64];
  // The INVALID_VALUE line also reports the cached vertex attribute limit.
  snprintf(expected, sizeof(expected), "INVALID_VALUE (MaxAttrib %d) 1281", grpopenglstate.maxvertexattribs);
  EXPECT_NE(std::string::npos, lines[1].find(expected));
  EXPECT_NE(std::string::npos, lines[2].find("INVALID_OPERATION 1282"));
  EXPECT_NE(std::string::npos, lines[3].find("OUT_OF_MEMORY 1285"));
  EXPECT_NE(std::string::npos, lines[4].find("INVALID_FRAMEBUFFER_OPERATION 1286"));
  // GL_STACK_OVERFLOW has no name in the check and is written as "unknown".
  EXPECT_NE(std::string::npos, lines[5].find("unknown 1283"));
  EXPECT_TRUE(trace.Has(u"\t\t------------------------- TOO MANY ERRORS! stopping checks"));
  EXPECT_TRUE(trace.Has(u"9 Here : INVALID_ENUM 1280 in File File.cpp in Function Function:42 using shader(0 - [-1])\r\n"));

  // Returns to the directory the test started in.
  ASSERT_EQ(0, chdir(previous));
}
