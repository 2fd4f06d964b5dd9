// The shader playground without a window: how the shader file is read, and
// the frames at which the credit lines go and the run ends, counted with the
// same single-precision steps the frames take.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "Platforms/PlatformFactory.h"
#include "TestBaseShaderLoader.h"
#include "Vantrel.h"

namespace
{

// The playground with a run-time limit of the test's choice.
class LIMITEDLOADER : public TESTBASESHADERLOADER
{
 public:
  LIMITEDLOADER(GRPAPPLICATION* owner, int32_t limit) : TESTBASESHADERLOADER(owner), limit(limit) {}

 protected:
  int32_t GetRunTimeLimit() const override { return limit; }

 private:
  int32_t limit;
};

class SCRATCHFOLDER
{
 public:
  SCRATCHFOLDER()
  {
    char pattern[] = "/tmp/shaderloaderXXXXXX";
    const char* made = mkdtemp(pattern);
    folder = made ? made : "";
  }
  ~SCRATCHFOLDER()
  {
    if (!folder.empty()) std::system(("rm -rf '" + folder + "'").c_str());
  }
  std::string Write(const char* name, const std::string& bytes)
  {
    std::string path = folder + "/" + name;
    FILE* file = fopen(path.c_str(), "wb");
    if (file)
    {
      fwrite(bytes.data(), 1, bytes.size(), file);
      fclose(file);
    }
    return path;
  }
  std::string folder;
};

// The frame at which a predicate of the time first holds, counting from 1.
template <typename PREDICATE>
int FirstFrameWhere(PREDICATE predicate)
{
  float time = 0.0f;
  for (int frame = 1; frame < 100000; frame++)
  {
    time += TESTBASESHADERLOADER_TIMESTEP;
    if (predicate(time)) return frame;
  }
  return -1;
}

}  // namespace

TEST(TestBaseShaderLoaderTest, ShaderFileIsReadWholeOrGivesAnEmptySource)
{
  SCRATCHFOLDER scratch;
  ASSERT_FALSE(scratch.folder.empty());

  // Every byte as it is, a NUL inside included, and nothing after the end.
  std::string bytes = "void main()\n{\n  gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0);\n}\n";
  bytes += std::string("\0\xff\r\n", 4);
  std::string source = "left over";
  EXPECT_TRUE(TESTBASESHADERLOADER::ReadSource(scratch.Write("shader.txt", bytes).c_str(), source));
  EXPECT_EQ(source, bytes);

  std::string fifo = scratch.folder + "/fifo";
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  struct CASE
  {
    std::string path;
    const char* what;
  } cases[] = {
      {scratch.Write("empty.txt", ""), "an empty file"},
      {scratch.folder + "/missing.txt", "a missing file"},
      {scratch.folder, "a folder"},
      // A pipe without a writer would hold the start-up if it were opened.
      {fifo, "a pipe"},
  };
  for (const CASE& c : cases)
  {
    source = "left over";
    EXPECT_FALSE(TESTBASESHADERLOADER::ReadSource(c.path.c_str(), source)) << c.what;
    EXPECT_TRUE(source.empty()) << c.what;
  }
  EXPECT_FALSE(TESTBASESHADERLOADER::ReadSource(nullptr, source));
}

TEST(TestBaseShaderLoaderTest, CreditsGoFromFrame91AndALimitOfOneEndsFrame101)
{
  EXPECT_EQ(91, FirstFrameWhere([](float t) { return !TESTBASESHADERLOADER::AreCreditsShown(t); }));
  EXPECT_EQ(101, FirstFrameWhere([](float t) { return TESTBASESHADERLOADER::IsTimeUp(t, 1); }));
  EXPECT_EQ(1, FirstFrameWhere([](float t) { return TESTBASESHADERLOADER::IsTimeUp(t, 0); }));
  // A negative limit is reached at once as well.
  EXPECT_TRUE(TESTBASESHADERLOADER::IsTimeUp(0.0f, -5));
}

TEST(TestBaseShaderLoaderTest, FramesEndTheRunWhenTheTimeReachesTheLimit)
{
  PlatformFactory platform;
  struct CASE
  {
    int32_t limit;
    int frames;
  } cases[] = {{1, 101}, {0, 1}, {2, 201}};
  for (const CASE& c : cases)
  {
    // The time is the process's: each run starts it again.
    TESTBASESHADERLOADER::SetTime(0.0f);
    VANTREL application;
    // Without its resources the frame has no program and no lines to touch.
    LIMITEDLOADER test(&application, c.limit);
    for (int frame = 1; frame < c.frames; frame++)
    {
      EXPECT_TRUE(test.Update());
      ASSERT_EQ(XAPPLICATIONEXITTYPE_NONE, application.GetExitType()) << "limit " << c.limit << " frame " << frame;
    }
    EXPECT_TRUE(test.Update());
    EXPECT_EQ(XAPPLICATIONEXITTYPE_APPEND, application.GetExitType()) << "limit " << c.limit;
  }
  TESTBASESHADERLOADER::SetTime(0.0f);
}

TEST(TestBaseShaderLoaderTest, IsTheDefaultTestAndReadsTheBenchLimit)
{
  VANTREL application;
  std::unique_ptr<TESTBASE> test(VANTREL::CreateTest(VANTREL_DEFAULTTEST, &application));
  EXPECT_NE(nullptr, dynamic_cast<TESTBASESHADERLOADER*>(test.get()));
  // Without a configuration the bench's limit is 0: the first frame ends it.
  TESTBASESHADERLOADER::SetTime(0.0f);
  test->Update();
  EXPECT_EQ(XAPPLICATIONEXITTYPE_APPEND, application.GetExitType());
  TESTBASESHADERLOADER::SetTime(0.0f);
}
