// A frame buffer object with one texture attached as its colour buffer
// (with a depth render buffer of its own) or as its depth buffer. A cube map
// is attached one face at a time. The target can read its pixels back and
// save them as raw RGBA bytes, top row first.
#pragma once

#include <GL/glew.h>

#include <cstdint>

#include "base/XBase.h"

class GRPTEXTURE;

class GRPRENDERTARGET
{
 public:
  GRPRENDERTARGET(int width, int height);
  virtual ~GRPRENDERTARGET();

  // Makes the frame buffer and attaches the texture at GL_COLOR_ATTACHMENT0
  // or GL_DEPTH_ATTACHMENT; true when the frame buffer is complete.
  bool Create(GRPTEXTURE* texture, GLenum attachment);
  // True when the bound frame buffer is complete; otherwise traces why and
  // binds the window's frame buffer.
  bool Ini();
  // Binds the frame buffer and attaches the texture again (for a cube map
  // the face 0 to 5: +X, -X, +Y, -Y, +Z, -Z).
  void Bind(int face = 0);
  // Back to the window's frame buffer.
  void Unbind();
  // Reads the bound frame buffer into the read-back buffer (bottom row
  // first); false when the buffer cannot be made.
  bool ReadPixels();
  // Writes the read-back buffer as it stands, its last row first (so the
  // image's top row first), width x 4 bytes a row and no header, to a new
  // file (an existing one is emptied first); false when nothing was read
  // back yet or the file cannot be written.
  bool SaveRaw(const XCHAR* path);
  // ReadPixels, then SaveRaw.
  bool SaveFrame(const XCHAR* path);

  int GetWidth() const { return width; }
  int GetHeight() const { return height; }
  int GetBufferSize() const { return buffersize; }
  uint8_t* GetBuffer() const { return buffer; }
  GLuint GetFrameBuffer() const { return framebuffer; }
  GLuint GetDepthBuffer() const { return depthbuffer; }
  GRPTEXTURE* GetTexture() const { return texture; }
  GLenum GetAttachment() const { return attachment; }

 private:
  void Attach(int face);

  int width;
  int height;
  int bytesperpixel;
  int buffersize;
  GLuint framebuffer;
  GLuint depthbuffer;
  GRPTEXTURE* texture;
  uint8_t* buffer;
  GLenum attachment;
};
