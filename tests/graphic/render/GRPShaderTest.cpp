// The shader library: every built-in program builds and links, the flat
// colour programs draw their colours, key, name and index look-ups, the
// location cache, a broken program and the program cache.
#include <gtest/gtest.h>

#include <cmath>

#include "GLCallRecorder.h"
#include "GLFixture.h"
#include "TraceRecorder.h"
#include "graphic/render/GRPShader.h"

// Fixture for the shader tests. Each test gets a freshly loaded library singleton, and TearDown
// deletes it again. When the GL fixture is skipped, SetUp returns before the library is touched.
class GRPShaderTest : public GLFIXTURE
{
 protected:
  void SetUp() override
  {
    GLFIXTURE::SetUp();
    if (IsSkipped()) return;
    library = GRPSHADERLIBRARY::GetInstance();
    library->Load();
  }
  void TearDown() override
  {
    // The library is deleted before the base fixture is torn down.
    GRPSHADERLIBRARY::DelInstance();
    GLFIXTURE::TearDown();
  }

  // Draws the full quad with the program and an identity transform.
  static void DrawWith(GRPSHADERPROGRAM* program)
  {
    // UseProgram gives the program's id, which is above 0, on success and 0 on failure. An ASSERT
    // here ends only this helper, not the calling test.
    ASSERT_GT(GRPSHADER::UseProgram(program), 0);
    static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // A location of -1 means the program has no model-view-projection uniform, so no matrix is
    // set.
    if (program->modelviewprojectionMatLoc != -1)
      glUniformMatrix4fv(program->modelviewprojectionMatLoc, 1, GL_FALSE, identity);
    DrawFullQuad();
  }

  // Turns a 0..1 channel into a rounded byte, for example 0.6f gives 153 and 0.4f gives 102.
  static uint8_t Byte(float value) { return (uint8_t)lroundf(value * 255.0f); }

  GRPSHADERLIBRARY* library = nullptr;
};

TEST_F(GRPShaderTest, EveryTableProgramCompilesAndLinks)
{
  TRACERECORDER trace;
  // Load fills the table with 31 programs. Each one must sit at its own stored index.
  ASSERT_EQ(31u, library->GetPrograms()->GetSize());
  for (uint32_t index = 0; index < library->GetPrograms()->GetSize(); index++)
  {
    GRPSHADERPROGRAM* program = library->GetPrograms()->Get(index);
    SCOPED_TRACE(program->GetKey());
    EXPECT_EQ((int)index, program->GetIndex());
    // Linking is lazy. A program is unlinked until its first GetID, which compiles, links and
    // returns the id.
    EXPECT_FALSE(program->IsLinked());
    const int id = program->GetID();
    EXPECT_GT(id, 0);
    EXPECT_TRUE(program->IsLinked());
    EXPECT_TRUE(program->GetShader(GRPSHADERPROGRAMTYPE_VERTEX)->IsCompiledOK());
    EXPECT_TRUE(program->GetShader(GRPSHADERPROGRAMTYPE_FRAGMENT)->IsCompiledOK());
    GLint linked = GL_FALSE;
    glGetProgramiv((GLuint)id, GL_LINK_STATUS, &linked);
    EXPECT_EQ(GL_TRUE, linked);
    // The fixed attribute locations hold wherever the program takes them.
    EXPECT_TRUE(program->positionLoc == -1 || program->positionLoc == 0);
    EXPECT_TRUE(program->normalLoc == -1 || program->normalLoc == 1);
    EXPECT_TRUE(program->texCoordLoc == -1 || program->texCoordLoc == 4);
    EXPECT_TRUE(program->boneIndicesLoc == -1 || program->boneIndicesLoc == 6);
    // A second GetID returns the same id, without linking again.
    EXPECT_EQ(id, program->GetID());
  }
  // The trace must show no link failure for any of the 31 programs.
  EXPECT_FALSE(trace.Has(u"link failed"));
  EXPECT_EQ(GL_NO_ERROR, glGetError());
}

TEST_F(GRPShaderTest, FlatColourProgramsFillTheFrameAndNullDrawsNothing)
{
  const struct
  {
    const char* key;
    float red, green, blue;
  } cases[] = {{"BLU", 0.3f, 0.3f, 1.0f}, {"RED", 1.0f, 0.3f, 0.3f}, {"GRN", 0.3f, 1.0f, 0.3f},
               {"YLW", 1.0f, 0.6f, 0.2f}, {"PNK", 1.0f, 0.7f, 1.0f}, {"GRY", 0.4f, 0.4f, 0.4f},
               {"BAS", 1.0f, 1.0f, 1.0f}, {"TST", 1.0f, 1.0f, 1.0f}};
  for (const auto& test : cases)
  {
    SCOPED_TRACE(test.key);
    ClearTo(0.0f, 0.0f, 0.0f, 0.0f);
    // The full-screen stage draws at the far plane, depth 1.
    GLSetDepthFunc(std::string(test.key) == "TST" ? GL_LEQUAL : GL_LESS);
    DrawWith(library->GetProgramByKey(test.key));
    const GLPIXEL expected = {Byte(test.red), Byte(test.green), Byte(test.blue), 255};
    // Samples corners, edges and the middle of the frame, with a tolerance of 1 for rounding.
    for (int y : {0, kHeight / 2, kHeight - 1})
      for (int x : {0, kWidth / 3, kWidth - 1}) EXPECT_TRUE(Near(Pixel(x, y), expected, 1));
  }

  // NIL must leave the clear colour untouched. The clear colour 0.2, 0.4, 0.6, 0.8 is exactly 51,
  // 102, 153, 204, so the tolerance is 0.
  ClearTo(0.2f, 0.4f, 0.6f, 0.8f);
  DrawWith(library->GetProgramByKey("NIL"));
  EXPECT_TRUE(Near(Pixel(kWidth / 2, kHeight / 2), {51, 102, 153, 204}, 0));

  // SDF draws the material's diffuse colour, the first column of the block.
  GRPSHADERPROGRAM* diffuse = library->GetProgramByKey("SDF");
  ClearTo(0, 0, 0, 0);
  ASSERT_GT(GRPSHADER::UseProgram(diffuse), 0);
  const float material[16] = {0.2f, 0.4f, 0.6f, 1.0f, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0};
  // The uniform is set on the program object and stays when DrawWith makes the program current
  // again.
  glUniformMatrix4fv(diffuse->materialDataMatLoc, 1, GL_FALSE, material);
  DrawWith(diffuse);
  EXPECT_TRUE(Near(Pixel(3, 5), {51, 102, 153, 255}, 1));
}

TEST_F(GRPShaderTest, LookUpByKeyNameAndIndex)
{
  TRACERECORDER trace;
  EXPECT_EQ(9, library->GetProgramByKey("SDF")->GetIndex());
  // The four-letter key resolves to the same program as SDF, at index 9.
  EXPECT_EQ(9, library->GetProgramByKey(u"SDFX")->GetIndex());
  EXPECT_EQ(library->GetLastProgram(), library->GetProgramByIndex(31));
  EXPECT_STREQ("TST", library->GetProgramByIndex(31)->GetKey());
  // Name look-up is case-sensitive: "diffuse" misses, "Diffuse" finds SDF.
  EXPECT_EQ(nullptr, library->GetProgramByName(u"diffuse"));
  EXPECT_STREQ("SDF", library->GetProgramByName(u"Diffuse")->GetKey());

  GRPSHADERPROGRAM* missing = library->GetProgramByKey("ZZZ");
  // A missing key gives the last program, TST, and traces its id in the message checked below.
  EXPECT_STREQ("TST", missing->GetKey());
  XSTRING line;
  line.Format(u"GRPSHADERLIBRARY::GetProgramByKey : Key not found ZZZ, returning %d instead", missing->GetID());
  EXPECT_TRUE(trace.Has(line.Get()));

  // Programs added later are found by name only; a miss now gives them.
  ASSERT_TRUE(library->AddProgram(0, u"test", u"tst", u"attribute vec4 a_position; void main(){gl_Position=a_position;}",
                                  u"void main(){gl_FragColor=vec4(1.0);}", ""));
  GRPSHADERPROGRAM* added = library->GetLastProgram();
  // The added program's key is the first three characters of its name, so "test" gives "tes".
  EXPECT_STREQ("tes", added->GetKey());
  EXPECT_EQ(added, library->GetProgramByName(u"tst"));
  EXPECT_EQ(added, library->GetProgramByKey("tes"));
  // Adding a program leaves the built-in indices where they were.
  EXPECT_EQ(22, library->GetProgramByKey("PST")->GetIndex());

  GRPSHADERLIBRARY::DelInstance();
  library = GRPSHADERLIBRARY::GetInstance();
  // A fresh instance is empty until Load runs, so key and index look-ups give null.
  EXPECT_EQ(nullptr, library->GetProgramByKey("SDF"));
  EXPECT_EQ(nullptr, library->GetProgramByIndex(0));
}

TEST_F(GRPShaderTest, MorphLocationsOnlyWithTheFirstMorphAttribute)
{
  GRPSHADERPROGRAM* morph = library->GetProgramByKey("MPH");
  ASSERT_GT(morph->GetID(), 0);
  // MPH caches four morph position locations. The other eight of the twelve slots stay -1.
  for (int index = 0; index < 4; index++) EXPECT_NE(-1, morph->positionMorphLoc[index]);
  for (int index = 4; index < 12; index++) EXPECT_EQ(-1, morph->positionMorphLoc[index]);
  EXPECT_NE(-1, morph->channelsMorphLoc);

  library->AddProgram(31, "MOR", "NoMorph",
                      "attribute vec4 a_position; uniform vec4 channelsMorph;\n"
                      "void main(){ gl_Position = a_position + channelsMorph; }\n",
                      "void main(){ gl_FragColor = vec4(1.0); }\n", "");
  GRPSHADERPROGRAM* plain = library->GetLastProgram();
  ASSERT_GT(plain->GetID(), 0);
  EXPECT_NE(-1, glGetUniformLocation((GLuint)plain->GetID(), "channelsMorph"));
  // The program has a channelsMorph uniform, but without the first morph attribute none of the
  // morph locations are cached.
  EXPECT_EQ(-1, plain->channelsMorphLoc);
  EXPECT_EQ(-1, plain->positionMorphLoc[0]);

  // Samplers are tied to their units when the locations are cached.
  GRPSHADERPROGRAM* normalmap = library->GetProgramByKey("NMP");
  ASSERT_GT(normalmap->GetID(), 0);
  GLint unit = -1;
  // After caching, the sampler at textureChannelLoc[1] reads texture unit 2.
  glGetUniformiv((GLuint)normalmap->GetID(), normalmap->textureChannelLoc[1], &unit);
  EXPECT_EQ(2, unit);
}

TEST_F(GRPShaderTest, PerFragmentProgramsAttenuateByTheirOwnFormulas)
{
  // A light 2 units in front of the quad (view space), facing it: d = 2,
  // lambertian 1, no specular (the reflection points away from the eye).
  const float intensity = 0.5f, constant = 1.0f, linear = 0.25f, quadratic = 0.0f, d = 2.0f;
  // The light matrix holds the position (0, 0, d, 1), then constant, linear, quadratic and
  // intensity, then the direction (0, 0, -1).
  const float light[16] = {0, 0, d, 1, constant, linear, quadratic, intensity, 0, 0, -1, 1, 45, 48, 1, 1};
  const float colours[16] = {0.1f, 0.1f, 0.1f, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 1};
  const float diffuse[4] = {0.2f, 0.6f, 1.0f, 1.0f};
  const float material[16] = {diffuse[0], diffuse[1], diffuse[2], 1, 0, 0, 0, 1, 0, 0, 0, 1, 30, 1, 0, 0};
  const uint8_t texel[4] = {204, 153, 102, 255};
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);

  // DDT divides by the light's terms alone, as the per-vertex lighting does;
  // DDP adds 1.0 to the constant term.
  const float ddt = intensity / (constant + linear * d + quadratic * d * d);
  const float ddp = intensity / (1.0f + constant + linear * d + quadratic * d * d);
  // DDT expects the texel times 0.333: 204/255 * 0.333 = 0.267, giving 68, 51, 34 and alpha 85.
  // DDP expects the diffuse colour times 0.2: 10, 31, 51 and alpha 255.
  const struct
  {
    const char* key;
    float expected[4];
  } cases[] = {{"DDT", {texel[0] / 255.0f * ddt, texel[1] / 255.0f * ddt, texel[2] / 255.0f * ddt, ddt}},
               {"DDP", {diffuse[0] * ddp, diffuse[1] * ddp, diffuse[2] * ddp, 1.0f}}};
  static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  for (const auto& test : cases)
  {
    SCOPED_TRACE(test.key);
    GRPSHADERPROGRAM* program = library->GetProgramByKey(test.key);
    ASSERT_GT(GRPSHADER::UseProgram(program), 0);
    const GLuint id = (GLuint)program->GetID();
    // The uniforms are looked up by name here, not through the cached locations.
    glUniformMatrix4fv(glGetUniformLocation(id, "modelMat"), 1, GL_FALSE, identity);
    glUniformMatrix4fv(glGetUniformLocation(id, "modelviewMat"), 1, GL_FALSE, identity);
    glUniformMatrix4fv(glGetUniformLocation(id, "materialDataMat"), 1, GL_FALSE, material);
    glUniformMatrix4fv(glGetUniformLocation(id, "lightDataMatrix"), 1, GL_FALSE, light);
    glUniformMatrix4fv(glGetUniformLocation(id, "lightColorMatrix"), 1, GL_FALSE, colours);
    // Constant attributes: arrays an earlier draw left on are switched off.
    for (GLuint index : {1u, 2u, 3u, 5u, 6u, 7u}) glDisableVertexAttribArray(index);
    // With no array buffer and array 1 switched off, glVertexAttrib3f gives attribute 1, the
    // normal slot, the constant facing (0, 0, 1).
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttrib3f(1, 0.0f, 0.0f, 1.0f);
    ClearTo(0, 0, 0, 0);
    DrawWith(program);
    const GLPIXEL expected = {Byte(test.expected[0]), Byte(test.expected[1]), Byte(test.expected[2]),
                              Byte(test.expected[3])};
    // The tolerance is 2, because the expected bytes come from floats computed on the CPU.
    EXPECT_TRUE(Near(Pixel(kWidth / 2, kHeight / 2), expected, 2));
  }
  glDeleteTextures(1, &texture);
  EXPECT_EQ(GL_NO_ERROR, glGetError());
}

TEST_F(GRPShaderTest, BrokenProgramIsRefusedWithItsLogAndSourceLines)
{
  TRACERECORDER trace;
  std::string source;
  for (int line = 1; line <= 20; line++)
    source += line == 7 ? "  this is not glsl;\n" : (line == 1 ? "void main() {\n" : "  // line\n");
  source += "}\n";
  library->AddProgram(31, "BRK", "Broken", "attribute vec4 a_position; void main(){gl_Position=a_position;}",
                      source.c_str(), "");
  GRPSHADERPROGRAM* broken = library->GetLastProgram();
  // With BAS current, the check below can show that a failed use leaves the current program as it
  // was.
  GRPSHADER::UseProgram(library->GetProgramByKey("BAS"));
  const int current = grpopenglstate.currentprogram;

  // A failed build returns 0, marks the program failed with id -1 and never links it.
  EXPECT_EQ(0, GRPSHADER::UseProgram(broken));
  EXPECT_EQ(current, grpopenglstate.currentprogram);
  EXPECT_EQ(-1, broken->GetID());
  EXPECT_TRUE(broken->IsFailed());
  EXPECT_FALSE(broken->IsLinked());

  std::vector<std::pair<uint8_t, std::u16string>> listed;
  bool logged = false;
  // Collects each traced source line, marked by a tab, tab, bracket, together with its trace
  // level.
  for (size_t index = 0; index < trace.lines.size(); index++)
  {
    if (trace.lines[index].find(u"Fragment Shader Compilation : ") != std::u16string::npos &&
        trace.lines[index].find(u"error") != std::u16string::npos)
      logged = true;
    const size_t at = trace.lines[index].find(u"\t\t[");
    if (at != std::u16string::npos) listed.push_back({trace.levels[index], trace.lines[index].substr(at)});
  }
  EXPECT_TRUE(logged);
  ASSERT_EQ(5u, listed.size());
  for (int index = 0; index < 5; index++)
  {
    const int number = 5 + index;
    EXPECT_EQ(u"\t\t[" + std::u16string(1, (char16_t)('0' + number)) + u"] " +
                  (number == 7 ? u"  this is not glsl;" : u"  // line"),
              listed[index].second);
    // The error line is traced at level 0x84, the lines around it at 0x80.
    EXPECT_EQ(number == 7 ? 0x84 : 0x80, listed[index].first);
  }
}

TEST_F(GRPShaderTest, ProgramCacheCallsUseProgramOnlyOnChange)
{
  GRPSHADERPROGRAM* red = library->GetProgramByKey("RED");
  GRPSHADERPROGRAM* blue = library->GetProgramByKey("BLU");
  const int redid = red->GetID();
  const int blueid = blue->GetID();
  // Clears the cache, so the first use of red below is counted as a switch.
  GRPSHADER::UseProgram(0);

  GLCALLRECORDER recorder;
  GLResetCounters();
  // Using red a second time and passing null both leave GL untouched. Null returns the current id,
  // so only one switch is counted.
  EXPECT_EQ(redid, GRPSHADER::UseProgram(red));
  EXPECT_EQ(redid, GRPSHADER::UseProgram(red));
  EXPECT_EQ(red, GRPSHADER::GetCurrentProgram());
  EXPECT_EQ(redid, GRPSHADER::UseProgram((GRPSHADERPROGRAM*)nullptr));
  EXPECT_EQ(1, GLGetProgramSwitches());

  // Push and pop leave the cache alone and count a switch each.
  EXPECT_EQ(redid, GRPSHADER::PushProgram(blueid));
  GLint current = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &current);
  EXPECT_EQ(blueid, current);
  EXPECT_EQ(redid, GRPSHADER::PopProgram());
  glGetIntegerv(GL_CURRENT_PROGRAM, &current);
  EXPECT_EQ(redid, current);
  // 1 from the first use of red, plus 1 each for the push and the pop.
  EXPECT_EQ(3, GLGetProgramSwitches());

  EXPECT_EQ(0, GRPSHADER::UseProgram(0));
  EXPECT_EQ(nullptr, GRPSHADER::GetCurrentProgram());
  char redcall[32], bluecall[32];
  snprintf(redcall, sizeof(redcall), "UseProgram 0x%x", redid);
  snprintf(bluecall, sizeof(bluecall), "UseProgram 0x%x", blueid);
  // The recorder shows each glUseProgram actually issued, in order.
  EXPECT_EQ((std::vector<std::string>{redcall, bluecall, redcall, "UseProgram 0x0"}), recorder.Take());

  // A deleted current program is forgotten, so its name may be reused.
  GRPSHADER::UseProgram(red);
  GRPSHADERLIBRARY::DelInstance();
  library = nullptr;
  // Deleting the library while red is current resets the cached current program to -1 and null.
  EXPECT_EQ(-1, grpopenglstate.currentprogram);
  EXPECT_EQ(nullptr, GRPSHADER::GetCurrentProgram());
}

// Reads the error line from either log style, "0(7)" or "0:2(12)", and traces up to two source
// lines on each side of it. It returns how many lines it showed.
TEST(GRPShaderListingTest, ErrorLinesOfEitherLogStyle)
{
  const std::string source = "l1\nl2\nl3\nl4\nl5\nl6\nl7\nl8\nl9\nl10";  // l10 has no newline
  const struct
  {
    const char* log;
    int shown;
  } cases[] = {{"0(7) : error C1008: undefined variable", 5},
               {"0:2(12): error: syntax error", 4},
               {"0:9(1): error: x", 3},  // 7, 8, 9: line 10 ends without a newline
               {"Success", 2},  // no line named: line 0, so lines 1 and 2
               {"0:-2147483648(1): error", 0},
               {"", 2}};
  for (const auto& test : cases)
  {
    TRACERECORDER trace;
    EXPECT_EQ(test.shown, GRPSHADER::TraceErrorLines(source.c_str(), test.log)) << test.log;
  }
  TRACERECORDER trace;
  GRPSHADER::TraceErrorLines(source.c_str(), "0(7) : error");
  ASSERT_EQ(5u, trace.lines.size());
  EXPECT_TRUE(trace.EndsWith(2, u"\t\t[7] l7"));
  EXPECT_EQ(0x84, trace.levels[2]);
  EXPECT_EQ(0x80, trace.levels[0]);
  // A null source shows no lines.
  EXPECT_EQ(0, GRPSHADER::TraceErrorLines(nullptr, "0(1)"));
}
