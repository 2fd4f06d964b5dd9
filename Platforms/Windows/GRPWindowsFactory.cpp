#include "GRPWindowsFactory.h"

#include <GL/glew.h>

#include <new>

#include "GRPWindowsContext.h"
#include "GRPWindowsScreen.h"

GRPSCREEN* GRPWINDOWSFACTORY::CreateScreen()
{
  return new (std::nothrow) GRPWINDOWSSCREEN();
}

bool GRPWINDOWSFACTORY::DeleteScreen(GRPSCREEN* screen)
{
  if (!screen) return false;
  delete screen;
  return true;
}

GRPCONTEXT* GRPWINDOWSFACTORY::CreateContext()
{
  return new (std::nothrow) GRPWINDOWSCONTEXT();
}

bool GRPWINDOWSFACTORY::DeleteContext(GRPCONTEXT* context)
{
  delete context;
  return true;
}

void GRPWINDOWSFACTORY::IniTextureFormats()
{
  // Formats 0 to 7 (the unsized and 8-bit formats) come from the base.
  GRPFACTORY::IniTextureFormats();
  static const unsigned int formats[] = {
      // 8-15: 16- and 32-bit floats, R, RG, RGB, RGBA.
      GL_R16F, GL_RG16F, GL_RGB16F, GL_RGBA16F, GL_R32F, GL_RG32F, GL_RGB32F, GL_RGBA32F,
      // 16-27: signed integers of 8, 16 and 32 bits.
      GL_R8I, GL_RG8I, GL_RGB8I, GL_RGBA8I, GL_R16I, GL_RG16I, GL_RGB16I, GL_RGBA16I, GL_R32I, GL_RG32I,
      GL_RGB32I, GL_RGBA32I,
      // 28-39: unsigned integers of 8, 16 and 32 bits.
      GL_R8UI, GL_RG8UI, GL_RGB8UI, GL_RGBA8UI, GL_R16UI, GL_RG16UI, GL_RGB16UI, GL_RGBA16UI, GL_R32UI,
      GL_RG32UI, GL_RGB32UI, GL_RGBA32UI,
      // 40-41: sRGB.
      GL_SRGB, GL_SRGB_ALPHA,
      // 42-49: S3TC, each linear then sRGB.
      GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_COMPRESSED_SRGB_S3TC_DXT1_EXT, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT,
      GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT,
      GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT,
      GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT,
      // 50-55: ETC2 and EAC.
      0x9274, 0x9275, 0x9276, 0x9277, 0x9278, 0x9279,
      // 56-69: linear ASTC, 4x4 to 12x12.
      0x93B0, 0x93B1, 0x93B2, 0x93B3, 0x93B4, 0x93B5, 0x93B6, 0x93B7, 0x93B8, 0x93B9, 0x93BA, 0x93BB, 0x93BC,
      0x93BD,
      // 70-83: sRGB ASTC, 4x4 to 12x12.
      0x93D0, 0x93D1, 0x93D2, 0x93D3, 0x93D4, 0x93D5, 0x93D6, 0x93D7, 0x93D8, 0x93D9, 0x93DA, 0x93DB, 0x93DC,
      0x93DD,
      // 84-87: BPTC.
      GL_COMPRESSED_RGBA_BPTC_UNORM, GL_COMPRESSED_SRGB_ALPHA_BPTC_UNORM, GL_COMPRESSED_RGB_BPTC_SIGNED_FLOAT,
      GL_COMPRESSED_RGB_BPTC_UNSIGNED_FLOAT,
      // 88-92: depth.
      GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT32F, GL_DEPTH_STENCIL};
  static_assert(sizeof(formats) / sizeof(formats[0]) == 85, "formats 8 to 92");
  for (int index = 0; index < 85; index++) AddTextureFormat(8 + index, formats[index]);
}
