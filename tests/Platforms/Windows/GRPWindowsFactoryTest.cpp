// The platform graphics factory: screens, contexts and the texture-format
// table.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include "Platforms/Windows/GRPWindowsContext.h"
#include "Platforms/Windows/GRPWindowsFactory.h"
#include "Platforms/Windows/GRPWindowsScreen.h"

TEST(GRPWindowsFactoryTest, CreatesAndDeletesScreensAndContexts)
{
  GRPWINDOWSFACTORY factory;
  // Deleting a null screen reports failure, while deleting a null context reports success.
  EXPECT_FALSE(factory.DeleteScreen(nullptr));
  EXPECT_TRUE(factory.DeleteContext(nullptr));
  GRPSCREEN* screen = factory.CreateScreen();
  ASSERT_NE(nullptr, dynamic_cast<GRPWINDOWSSCREEN*>(screen));
  GRPCONTEXT* context = factory.CreateContext();
  ASSERT_NE(nullptr, dynamic_cast<GRPWINDOWSCONTEXT*>(context));
  EXPECT_TRUE(context->GetOption());
  EXPECT_TRUE(factory.DeleteContext(context));
  EXPECT_TRUE(factory.DeleteScreen(screen));
}

TEST(GRPWindowsFactoryTest, TextureFormatTableHasAllNinetyThreeFormats)
{
  GRPWINDOWSFACTORY factory;
  // Before IniTextureFormats fills the table, a lookup gives 0.
  EXPECT_EQ(0u, factory.GetGLFormat(7));
  factory.IniTextureFormats();
  // The expected GL enum for chosen indexes, including both ends of several runs; 93 and -1 lie
  // outside the table and must give 0.
  const struct
  {
    int format;
    unsigned int gl;
  } cases[] = {{0, GL_RED},
               {3, GL_RGBA},
               {7, GL_RGBA8},
               {8, GL_R16F},
               {15, GL_RGBA32F},
               {16, GL_R8I},
               {27, GL_RGBA32I},
               {28, GL_R8UI},
               {39, GL_RGBA32UI},
               {40, GL_SRGB},
               {41, GL_SRGB_ALPHA},
               {42, GL_COMPRESSED_RGB_S3TC_DXT1_EXT},
               {43, GL_COMPRESSED_SRGB_S3TC_DXT1_EXT},
               {49, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT},
               {50, GL_COMPRESSED_RGB8_ETC2},
               {55, GL_COMPRESSED_SRGB8_ALPHA8_ETC2_EAC},
               {56, GL_COMPRESSED_RGBA_ASTC_4x4_KHR},
               {69, GL_COMPRESSED_RGBA_ASTC_12x12_KHR},
               {70, GL_COMPRESSED_SRGB8_ALPHA8_ASTC_4x4_KHR},
               {83, GL_COMPRESSED_SRGB8_ALPHA8_ASTC_12x12_KHR},
               {84, GL_COMPRESSED_RGBA_BPTC_UNORM},
               {87, GL_COMPRESSED_RGB_BPTC_UNSIGNED_FLOAT},
               {88, GL_DEPTH_COMPONENT},
               {91, GL_DEPTH_COMPONENT32F},
               {92, GL_DEPTH_STENCIL},
               {93, 0},
               {-1, 0}};
  for (const auto& test : cases) EXPECT_EQ(test.gl, factory.GetGLFormat(test.format)) << test.format;
  // Every index from 0 to 92 must map to a non-zero enum, so the table holds 93 entries.
  for (int format = 0; format <= 92; format++) EXPECT_NE(0u, factory.GetGLFormat(format)) << format;
}
