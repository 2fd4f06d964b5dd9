/*
 * Maps pixel modes to the six concrete bitmap classes and keeps the texture-format table.
 * CreateBitmap picks the pixel-format instantiation by mode and leaves the size checks to its
 * Create. DeleteBitmap deletes only bitmaps whose mode is one of those six. The table keeps the
 * first non-zero value entered for each format.
 */
#include "GRPFactory.h"

#include "GRPBitmap.h"

GRPFACTORY* grpfactory = nullptr;

GRPFACTORY::GRPFACTORY() : formats(true) {}

GRPFACTORY::~GRPFACTORY() {}

void GRPFACTORY::IniTextureFormats()
{
  // The OpenGL values of GL_RED, GL_RG, GL_RGB, GL_RGBA, GL_R8, GL_RG8,
  // GL_RGB8 and GL_RGBA8.
  static const unsigned int plain[] = {0x1903, 0x8227, 0x1907, 0x1908, 0x8229, 0x822B, 0x8051, 0x8058};
  // The array index becomes the format number, so the order of this table fixes each format's
  // number.
  for (int c = 0; c < (int)(sizeof(plain) / sizeof(plain[0])); c++)
    AddTextureFormat(c, plain[c]);
}

bool GRPFACTORY::AddTextureFormat(int format, unsigned int glformat)
{
  // GetGLFormat gives 0 for a format with no entry, so an entered non-zero value blocks a second
  // entry for that format.
  if (GetGLFormat(format))
    return false;
  return formats.Add(format, glformat);
}

unsigned int GRPFACTORY::GetGLFormat(int format) const
{
  return formats.Get(format);
}

GRPBITMAP* GRPFACTORY::CreateBitmap(int width, int height, GRPPROPERTYMODE mode)
{
  switch (mode)
  {
    case GRPPROPERTYMODE_16_RGB_555: return GRPBUFFERBITMAPPIXELFORMAT<GRPPIXELFORMAT_RGB555>::Create(width, height, mode);
    case GRPPROPERTYMODE_16_RGB_565: return GRPBUFFERBITMAPPIXELFORMAT<GRPPIXELFORMAT_RGB565>::Create(width, height, mode);
    case GRPPROPERTYMODE_24_RGB_888: return GRPBUFFERBITMAPPIXELFORMAT<GRPPIXELFORMAT_RGB24>::Create(width, height, mode);
    case GRPPROPERTYMODE_24_BGR_888: return GRPBUFFERBITMAPPIXELFORMAT<GRPPIXELFORMAT_BGR24>::Create(width, height, mode);
    case GRPPROPERTYMODE_32_RGBA_8888: return GRPBUFFERBITMAPPIXELFORMAT<GRPPIXELFORMAT_RGBA32>::Create(width, height, mode);
    case GRPPROPERTYMODE_32_BGRA_8888: return GRPBUFFERBITMAPPIXELFORMAT<GRPPIXELFORMAT_BGRA32>::Create(width, height, mode);
    default: return nullptr;
  }
}

bool GRPFACTORY::DeleteBitmap(GRPBITMAP* bitmap)
{
  if (!bitmap)
    return false;
  switch (bitmap->GetMode())
  {
    case GRPPROPERTYMODE_16_RGB_555:
    case GRPPROPERTYMODE_16_RGB_565:
    case GRPPROPERTYMODE_24_RGB_888:
    case GRPPROPERTYMODE_24_BGR_888:
    case GRPPROPERTYMODE_32_RGBA_8888:
    // Bitmaps of any other mode are left undeleted and reported with false.
    case GRPPROPERTYMODE_32_BGRA_8888: delete bitmap; return true;
    default: return false;
  }
}
