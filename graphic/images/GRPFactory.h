// The abstract graphics factory: the platform makes screens and contexts
// and fills the texture-format table; the base makes and deletes software
// bitmaps, which need nothing of the platform.
#pragma once

#include <cstdint>

#include "GRPProperties.h"
#include "XBinaryMap.h"

class GRPSCREEN;
class GRPCONTEXT;
class GRPBITMAP;

class GRPFACTORY
{
 public:
  GRPFACTORY();
  virtual ~GRPFACTORY();

  // A new platform screen or context, null on failure; the base makes none.
  virtual GRPSCREEN* CreateScreen() { return nullptr; }
  virtual bool DeleteScreen(GRPSCREEN* screen) { return false; }
  virtual GRPCONTEXT* CreateContext() { return nullptr; }
  virtual bool DeleteContext(GRPCONTEXT* context) { return false; }

  // Fills the texture-format to OpenGL-format table. The base enters the
  // eight plain formats (0 GL_RED, 1 GL_RG, 2 GL_RGB, 3 GL_RGBA, 4 GL_R8,
  // 5 GL_RG8, 6 GL_RGB8, 7 GL_RGBA8); a platform adds the rest.
  virtual void IniTextureFormats();

  // A new bitmap of mode 3, 4, 6, 7, 8 or 9 with its block cleared to zero;
  // null for any other mode, a negative size or a block that cannot be
  // made. A bitmap of zero width or height has no block.
  GRPBITMAP* CreateBitmap(int width, int height, GRPPROPERTYMODE mode);
  // Deletes a bitmap of one of those modes; false for null or another mode.
  bool DeleteBitmap(GRPBITMAP* bitmap);

  // The OpenGL enum entered for a texture format, 0 when none is.
  unsigned int GetGLFormat(int format) const;

 protected:
  // Enters one format unless it is entered already.
  bool AddTextureFormat(int format, unsigned int glformat);

  XBINARYMAP<int, unsigned int> formats;
};

// The platform's graphics factory, set by the platform at start-up and
// cleared at shut-down; readers treat null as failure.
extern GRPFACTORY* grpfactory;
