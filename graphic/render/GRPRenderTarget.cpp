/*
 * Wraps a GL frame buffer around one texture. Create generates the frame buffer and attaches the
 * texture; a colour target also gets a 24-bit depth render buffer the size of the target, and Ini
 * then checks that the frame buffer is complete. Bind attaches the texture again on every call,
 * which is how a cube-map face is chosen. ReadPixels makes a width x height x 4 byte buffer on
 * first use, and SaveRaw writes that buffer out row by row, flipped. The destructor frees the
 * buffer and the GL objects but leaves the texture alone.
 */
#include "GRPRenderTarget.h"

#include <new>

#include "GRPTexture.h"
#include "base/XDebugCtrl.h"
#include "base/XFactory.h"
#include "base/XFile.h"

GRPRENDERTARGET::GRPRENDERTARGET(int newwidth, int newheight)
    : width(newwidth > 0 ? newwidth : 0),
      height(newheight > 0 ? newheight : 0),
      bytesperpixel(4),
      buffersize(0),
      framebuffer(0),
      depthbuffer(0),
      texture(nullptr),
      buffer(nullptr),
      attachment(GL_COLOR_ATTACHMENT0)
{
  // The size of a target is a GL size: far below what would overflow here.
  const int64_t size = (int64_t)width * height * bytesperpixel;
  // Negative sizes were already clamped to 0. A product beyond int range also leaves buffersize at
  // 0, which makes ReadPixels return false.
  buffersize = size > 0x7FFFFFFF ? 0 : (int)size;
}

GRPRENDERTARGET::~GRPRENDERTARGET()
{
  delete[] buffer;
  buffer = nullptr;
  if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
  if (depthbuffer) glDeleteRenderbuffers(1, &depthbuffer);
  framebuffer = 0;
  depthbuffer = 0;
}

void GRPRENDERTARGET::Attach(int face)
{
  if (!texture) return;
  const GLuint name = texture->GetUploadedHandle();
  const GLenum target =
      texture->IsCubeMap() ? (GLenum)(GL_TEXTURE_CUBE_MAP_POSITIVE_X + (face >= 0 && face < 6 ? face : 0))
                           : GL_TEXTURE_2D;
  glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, target, name, 0);
}

bool GRPRENDERTARGET::Create(GRPTEXTURE* newtexture, GLenum newattachment)
{
  if (!framebuffer) glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  texture = newtexture;
  attachment = newattachment;
  Attach(0);

  // Only a colour target gets a depth render buffer of its own. On success its frame buffer stays
  // bound, ready to draw into.
  if (attachment == GL_COLOR_ATTACHMENT0)
  {
    if (!depthbuffer) glGenRenderbuffers(1, &depthbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, depthbuffer);
    // The storage is allocated again on every Create, with the size the target was constructed
    // with.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthbuffer);
    return Ini();
  }

  // A depth target is checked while it is bound, then the window's frame
  // buffer is bound again.
  const bool complete = Ini();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return complete;
}

bool GRPRENDERTARGET::Ini()
{
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status == GL_FRAMEBUFFER_COMPLETE) return true;
  const XCHAR* reason = u"Unknown Reason";
  switch (status)
  {
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT: reason = u"GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT"; break;
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT: reason = u"GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT"; break;
    case GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT: reason = u"GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS"; break;
    case GL_FRAMEBUFFER_UNSUPPORTED: reason = u"GL_FRAMEBUFFER_UNSUPPORTED"; break;
    default: break;
  }
  XTRACE_PRINTCOLOR(0x80, u"GRPRENDERTARGET::Ini Unable to create Framebuffer : %s", reason);
  // On failure the window's frame buffer is bound again, so later draws do not go to the
  // incomplete object.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return false;
}

void GRPRENDERTARGET::Bind(int face)
{
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  Attach(face);
}

void GRPRENDERTARGET::Unbind()
{
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool GRPRENDERTARGET::ReadPixels()
{
  if (!buffersize) return false;
  if (!buffer)
  {
    // The buffer is made once and reused by later reads. With nothrow, a failed allocation becomes
    // a false return.
    buffer = new (std::nothrow) uint8_t[buffersize];
    if (!buffer) return false;
  }
  // Pixels are read from the bound frame buffer starting at its bottom-left corner, so the first
  // row in the buffer is the image's bottom row.
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, buffer);
  return true;
}

bool GRPRENDERTARGET::SaveFrame(const XCHAR* path)
{
  return ReadPixels() && SaveRaw(path);
}

bool GRPRENDERTARGET::SaveRaw(const XCHAR* path)
{
  // Without a read-back there is no frame: nothing is written.
  XFILE* file = (buffer && xfactory && path) ? xfactory->Create_File() : nullptr;
  // A new file every time: an older, longer frame must not leave its tail.
  if (!file || !file->Create(path))
  {
    XTRACE_PRINTCOLOR(0x81, u"Unable to save Frame");
    if (file) xfactory->Delete_File(file);
    return false;
  }
  const int rowsize = width * bytesperpixel;
  bool written = true;
  // Rows go from last to first. For a 2 x 3 target each row is 8 bytes, and rows 2, 1, 0 are
  // written in that order. The loop stops at the first failed write.
  for (int row = height - 1; row >= 0 && written; row--)
    written = file->Write(buffer + (size_t)row * rowsize, rowsize);
  file->Close();
  xfactory->Delete_File(file);
  if (!written) XTRACE_PRINTCOLOR(0x81, u"Unable to save Frame");
  return written;
}
