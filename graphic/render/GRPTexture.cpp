/*
 * Holds a texture's CPU-side source (a copied buffer it owns, a bitmap, or a bitmap sequence) and
 * turns it into OpenGL texture names. SetBuffer and SetBitmap only record the source and clear
 * uploaded. Upload runs later, from GetUploadedHandle or Bind: it checks the pixel size against
 * the layout, makes one name and adds the bytes to the shared texturememory. The sequence and
 * cube-map makers upload at once. GRPTEXTUREEXT reuses the handle list and uploads frames passed
 * in by the caller, with its own format and filter.
 */
#include "GRPTexture.h"

#include <cstring>
#include <new>
#include <vector>

#include "GRPOpenGL.h"
#include "base/XBuffer.h"
#include "base/XDebugCtrl.h"
#include "graphic/images/GRPBitmap.h"
#include "graphic/images/GRPBitmapSequence.h"
#include "graphic/images/GRPFactory.h"

// Sum of the bytes that uploads and image cube maps add; each texture subtracts its own
// countedmemory when destroyed.
int64_t GRPTEXTURE::texturememory = 0;
GLuint GRPTEXTURE::boundunits[GRPTEXTURE_MAXUNITS] = {};
GRPTEXTURE* GRPTEXTURE::lastboundmaterialtexture = nullptr;

namespace
{

// How the pixels of one source go to glTexImage2D.
struct UPLOADFORMAT
{
  GLenum internal;
  GLenum format;
  GLenum type;
  int bytesperpixel;
};

// The layout of a bitmap mode, so that GL reads exactly the bitmap's bytes:
// the packed 16-bit words as they are, the blue-first modes as GL_BGR(A).
// A raw buffer (mode 0) is RGB at 24 bits per pixel and RGBA otherwise.
UPLOADFORMAT FormatOf(int mode, int bitsperpixel)
{
  // Example: a 24-bit BGR bitmap gives GL_RGB storage read as GL_BGR bytes at 3 bytes per pixel;
  // bytesperpixel feeds the size checks in IsWhole and Upload.
  switch (mode)
  {
    case GRPPROPERTYMODE_16_RGB_555: return {GL_RGB, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2};
    case GRPPROPERTYMODE_16_RGB_565: return {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2};
    case GRPPROPERTYMODE_24_RGB_888: return {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, 3};
    case GRPPROPERTYMODE_24_BGR_888: return {GL_RGB, GL_BGR, GL_UNSIGNED_BYTE, 3};
    case GRPPROPERTYMODE_32_RGBA_8888: return {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 4};
    case GRPPROPERTYMODE_32_BGRA_8888: return {GL_RGBA, GL_BGRA, GL_UNSIGNED_BYTE, 4};
    default: break;
  }
  // An unlisted mode with any bit count other than 24, such as 16, falls back to RGBA at 4 bytes
  // per pixel.
  if (bitsperpixel == 24) return {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, 3};
  return {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 4};
}

bool IsDepthType(int type)
{
  // Depth kinds get GL_DEPTH_COMPONENT storage with no pixels, so Upload skips the pixel-size
  // check for them.
  return type == GRPTEXTURE_TYPE_DEPTH || type == GRPTEXTURE_TYPE_DEPTH_SHADOW || type == GRPTEXTURE_TYPE_DEPTH_CUBE;
}

void SetFilterAndWrap(GLenum target, GLint filter, GLint wrap)
{
  glTexParameteri(target, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(target, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(target, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(target, GL_TEXTURE_WRAP_T, wrap);
}

void TraceReflexion()
{
  XTRACE_PRINTCOLOR(0x84, u"GRPTEXTURE: Unsupported texture type: reflexion");
}

// The bitmaps of a sequence in order; false when any frame has none.
bool SequenceBitmaps(GRPBITMAPSEQUENCE* sequence, XVECTOR<GRPBITMAP*>& bitmaps)
{
  // A null or empty sequence fails before anything is added to bitmaps.
  if (!sequence || sequence->GetNFrames() <= 0) return false;
  for (int index = 0; index < sequence->GetNFrames(); index++)
  {
    GRPBITMAPFRAME* frame = sequence->GetFrame((uint16_t)index);
    if (!frame || !frame->GetBitmap()) return false;
    bitmaps.Add(frame->GetBitmap());
  }
  return true;
}

// A bitmap whose block holds every pixel its size and mode call for.
bool IsWhole(GRPBITMAP* bitmap)
{
  const UPLOADFORMAT layout = FormatOf(bitmap->GetMode(), bitmap->GetBitsPerPixel());
  // The product is taken in 64 bits, so width times height cannot overflow before the comparison;
  // example: 100x50 RGB888 needs 15000 bytes.
  return bitmap->width > 0 && bitmap->height > 0 && bitmap->GetBuffer() &&
         (uint64_t)bitmap->GetBufferSize() >= (uint64_t)bitmap->width * bitmap->height * layout.bytesperpixel;
}

}  // namespace

// ---- GRPTEXTURE --------------------------------------------------------

GRPTEXTURE::GRPTEXTURE()
    : uploaded(false),
      failed(false),
      data(nullptr),
      ownsdata(false),
      width(0),
      height(0),
      datasize(0),
      bytesperpixel(0),
      bitsperpixel(0),
      pixelmode(0),
      type(0),
      cubemap(false),
      layertype(0),
      bitmap(nullptr),
      ownsbitmap(false),
      sequence(nullptr),
      currentframe(0),
      countedmemory(0)
{
}

GRPTEXTURE::~GRPTEXTURE()
{
  // A texture that never uploaded has no handles, so the trace shows 0.
  XTRACE_PRINTCOLOR(0x80, u"Deleting Texture: %d %s", (int)(handles.IsEmpty() ? 0 : handles.Get(0)),
                    texturename.Get());
  // Clearing the static pointer keeps it from naming a deleted texture.
  if (lastboundmaterialtexture == this) lastboundmaterialtexture = nullptr;
  texturememory -= countedmemory;
  countedmemory = 0;
  ReleaseSources();
  // The GL names go with the texture; the context that made them is the one
  // current on this (the main) thread.
  for (uint32_t index = 0; index < handles.GetSize(); index++)
  {
    const GLuint name = handles.Get(index);
    // Any unit still recorded as holding this name is reset to 0, so the table never names a
    // deleted texture.
    for (GLuint& bound : boundunits)
      if (bound == name) bound = 0;
    if (name) glDeleteTextures(1, &name);
  }
  handles.DeleteAll();
}

void GRPTEXTURE::ReleaseSources()
{
  // A held sequence is always deleted. bitmap and data are deleted only under their owns flags:
  // after SetBitmap, data points into the bitmap, and after the sequence makers, bitmap is one of
  // the sequence's frames.
  delete sequence;
  sequence = nullptr;
  if (ownsbitmap) delete bitmap;
  bitmap = nullptr;
  ownsbitmap = false;
  if (ownsdata) delete[] data;
  data = nullptr;
  ownsdata = false;
}

bool GRPTEXTURE::SetBuffer(const uint8_t* source, uint64_t size, int newwidth, int newheight, int newbytesperpixel,
                           int newbitsperpixel, int newtype)
{
  // Allocating at least one byte gives a valid pointer for size 0. The copy is made before
  // ReleaseSources, so a failed allocation leaves the old source in place, and the texture's own
  // GetData() can be passed in.
  uint8_t* copy = new (std::nothrow) uint8_t[size ? size : 1];
  if (!copy) return false;
  if (source)
    memcpy(copy, source, size);
  else
    memset(copy, 0, size);
  ReleaseSources();
  data = copy;
  ownsdata = true;
  datasize = size;
  width = (float)newwidth;
  height = (float)newheight;
  bytesperpixel = (uint8_t)newbytesperpixel;
  bitsperpixel = (uint8_t)newbitsperpixel;
  // pixelmode 0 makes FormatOf pick RGB for 24 bits and RGBA for anything else.
  pixelmode = 0;
  type = newtype;
  // With uploaded and failed cleared, the next GetUploadedHandle or Bind runs Upload again.
  uploaded = false;
  failed = false;
  return true;
}

bool GRPTEXTURE::SetBitmap(GRPBITMAP* source, int newtype)
{
  if (!source) return false;
  // Passing the current bitmap again keeps it; any other source is released first.
  if (source != bitmap) ReleaseSources();
  bitmap = source;
  // From here on, ReleaseSources deletes the bitmap.
  ownsbitmap = true;
  width = (float)source->width;
  height = (float)source->height;
  data = source->GetBuffer();
  ownsdata = false;
  datasize = source->GetBufferSize();
  bytesperpixel = (uint8_t)source->GetBytesPerPixel();
  bitsperpixel = (uint8_t)source->GetBitsPerPixel();
  pixelmode = (int)source->GetMode();
  type = newtype;
  uploaded = false;
  failed = false;
  return true;
}

bool GRPTEXTURE::CreateFromSequence(GRPBITMAPSEQUENCE* source, int newtype)
{
  XVECTOR<GRPBITMAP*> bitmaps;
  // Every frame is checked before the old sources are released, so a rejected sequence leaves the
  // texture as it was.
  if (!SequenceBitmaps(source, bitmaps)) return false;
  for (uint32_t index = 0; index < bitmaps.GetSize(); index++)
    if (!IsWhole(bitmaps.Get(index))) return false;

  if (source != sequence) ReleaseSources();
  type = newtype;
  sequence = source;

  const uint32_t count = bitmaps.GetSize();
  // All names are made in one call. Frame i uploads to names[i], so SetCurrentFrame(i) later
  // selects that frame's texture in GetUploadedHandle.
  std::vector<GLuint> names(count, 0);
  glGenTextures((GLsizei)count, names.data());
  for (uint32_t index = 0; index < count; index++)
  {
    GRPBITMAP* frame = bitmaps.Get(index);
    const UPLOADFORMAT layout = FormatOf(frame->GetMode(), frame->GetBitsPerPixel());
    handles.Add(names[index]);
    // Binding on unit 0 makes the following glTexImage2D and parameter calls act on this name.
    GLSetActiveTexture(0);
    glBindTexture(GL_TEXTURE_2D, names[index]);
    glTexImage2D(GL_TEXTURE_2D, 0, (GLint)layout.internal, frame->width, frame->height, 0, layout.format,
                 layout.type, frame->GetBuffer());
    SetFilterAndWrap(GL_TEXTURE_2D, GL_LINEAR, GL_CLAMP_TO_EDGE);
  }
  // Width and height come from the last frame; the sequence keeps owning its bitmaps.
  bitmap = bitmaps.GetLast();
  ownsbitmap = false;
  width = (float)bitmap->width;
  height = (float)bitmap->height;
  // With uploaded already true, GetUploadedHandle never calls Upload for this texture.
  uploaded = true;
  return true;
}

void GRPTEXTURE::NewCubeName()
{
  GLuint name = 0;
  glGenTextures(1, &name);
  handles.Add(name);
  glBindTexture(GL_TEXTURE_CUBE_MAP, name);
  if (!glIsTexture(name))
    XTRACE_PRINTCOLOR(0x84, u"GRPTEXTURE::CreateCubeMap : Error, your hardware does not support cubemaps");
}

bool GRPTEXTURE::CreateCubeMap(GRPBITMAPSEQUENCE* source, int newtype)
{
  // type is reset before the checks, so a rejected sequence leaves type 0 while the other fields
  // keep their values.
  type = 0;
  XVECTOR<GRPBITMAP*> bitmaps;
  if (!SequenceBitmaps(source, bitmaps)) return false;
  // Only the first six frames must be whole; any further frames are not used.
  for (uint32_t index = 0; index < bitmaps.GetSize() && index < 6; index++)
    if (!IsWhole(bitmaps.Get(index))) return false;

  if (source != sequence) ReleaseSources();
  type = newtype;
  cubemap = true;
  sequence = source;
  bitmap = bitmaps.Get(0);
  ownsbitmap = false;
  width = (float)bitmap->width;
  height = (float)bitmap->height;
  // Only the first face's buffer size is counted for the whole cube.
  countedmemory += bitmap->GetBufferSize();
  texturememory += bitmap->GetBufferSize();

  NewCubeName();

  // With fewer than six frames, the missing faces get no image.
  for (uint32_t face = 0; face < 6 && face < bitmaps.GetSize(); face++)
  {
    GRPBITMAP* image = bitmaps.Get(face);
    // Face targets follow GL order: POSITIVE_X plus 0 to 5 gives +X, -X, +Y, -Y, +Z, -Z, so frame
    // 3 becomes -Y.
    const GLenum target = GL_TEXTURE_CUBE_MAP_POSITIVE_X + face;
    if (type == GRPTEXTURE_TYPE_REFLEXION)
    {
      TraceReflexion();
      return false;
    }
    if (IsDepthType(type))
    {
      glTexImage2D(target, 0, GL_DEPTH_COMPONENT, image->width, image->height, 0, GL_DEPTH_COMPONENT, GL_FLOAT,
                   nullptr);
      continue;
    }
    const UPLOADFORMAT layout = FormatOf(image->GetMode(), image->GetBitsPerPixel());
    glTexImage2D(target, 0, (GLint)layout.internal, image->width, image->height, 0, layout.format, layout.type,
                 image->GetBuffer());
  }
  SetFilterAndWrap(GL_TEXTURE_CUBE_MAP, GL_LINEAR, GL_CLAMP_TO_EDGE);
  uploaded = true;
  return true;
}

bool GRPTEXTURE::CreateCubeMap(int newwidth, int newheight, int newbytesperpixel, int newbitsperpixel,
                               int newtype)
{
  type = newtype;
  width = (float)newwidth;
  height = (float)newheight;
  cubemap = true;
  // ReleaseSources drops only the sources; the type, size and cubemap flag set above stay.
  ReleaseSources();

  NewCubeName();

  // A colour face is RGB only for a 24-bit texture, as a 2D texture is.
  const GLenum colorformat = newbitsperpixel == 24 ? GL_RGB : GL_RGBA;
  for (int face = 0; face < 6; face++)
  {
    const GLenum target = GL_TEXTURE_CUBE_MAP_POSITIVE_X + face;
    if (type == GRPTEXTURE_TYPE_REFLEXION)
    {
      TraceReflexion();
      return false;
    }
    if (IsDepthType(type))
      glTexImage2D(target, 0, GL_DEPTH_COMPONENT, newwidth, newheight, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    else
      glTexImage2D(target, 0, (GLint)colorformat, newwidth, newheight, 0, colorformat, GL_UNSIGNED_BYTE, nullptr);
  }
  SetFilterAndWrap(GL_TEXTURE_CUBE_MAP, GL_LINEAR, GL_CLAMP_TO_EDGE);
  uploaded = true;
  return true;
}

GLuint GRPTEXTURE::GetUploadedHandle()
{
  if (!uploaded) Upload();
  // A frame outside the handle list, for example 2 on a texture with one name, yields 0, and
  // binding 0 binds no texture.
  if (currentframe < 0 || (uint32_t)currentframe >= handles.GetSize()) return 0;
  return handles.Get((uint32_t)currentframe);
}

bool GRPTEXTURE::Bind()
{
  // The target follows cubemap, so a texture marked with SetCubeMap binds as a cube map.
  glBindTexture(cubemap ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D, GetUploadedHandle());
  return true;
}

bool GRPTEXTURE::Upload()
{
  if (uploaded) return true;
  // A texture that cannot be made fails once; it does not take a new GL
  // name at every frame that asks for it.
  if (failed) return false;
  if (type == GRPTEXTURE_TYPE_REFLEXION)
  {
    TraceReflexion();
    failed = true;
    return false;
  }

  // width and height are floats; the casts drop any fraction.
  const int w = (int)width;
  const int h = (int)height;
  const UPLOADFORMAT layout = FormatOf(pixelmode, bitsperpixel);
  // Example: 64x32 RGBA needs 8192 bytes. A smaller buffer fails and sets failed, which stays set
  // until SetBuffer or SetBitmap clears it.
  if (!IsDepthType(type) && (w <= 0 || h <= 0 || !data || datasize < (uint64_t)w * h * layout.bytesperpixel))
  {
    XTRACE_PRINTCOLOR(0x84, u"GRPTEXTURE: pixel data smaller than the texture: %s", texturename.Get());
    failed = true;
    return false;
  }

  GLuint name = 0;
  glGenTextures(1, &name);
  // A zero name returns false without setting failed, so a later call tries again.
  if (!name) return false;
  handles.Add(name);
  // countedmemory lets the destructor take back exactly what this texture added.
  countedmemory += (int64_t)datasize;
  texturememory += (int64_t)datasize;

  GLSetActiveTexture(0);
  glBindTexture(GL_TEXTURE_2D, name);
  if (IsDepthType(type))
  {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, w, h, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    // Nearest filtering keeps depth values from being blended; clamping to the border makes reads
    // outside the map use the colour below.
    SetFilterAndWrap(GL_TEXTURE_2D, GL_NEAREST, GL_CLAMP_TO_BORDER);
    // Look-ups outside a shadow map read the farthest depth.
    const float border[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
  }
  else
  {
    glTexImage2D(GL_TEXTURE_2D, 0, (GLint)layout.internal, w, h, 0, layout.format, layout.type, data);
    // Colour textures repeat, so coordinates outside 0 to 1 tile the image.
    SetFilterAndWrap(GL_TEXTURE_2D, GL_LINEAR, GL_REPEAT);
  }

  XTRACE_PRINTCOLOR(0x83, u"Texture loaded: %s", texturename.Get());
  uploaded = true;
  return true;
}

// ---- GRPTEXTUREEXT -----------------------------------------------------

GRPTEXTUREEXT::GRPTEXTUREEXT() : format(0), filter(0), extwidth(0), extheight(0) {}

GRPTEXTUREEXT::~GRPTEXTUREEXT() {}

bool GRPTEXTUREEXT::Create(XBUFFER* pixels, int newwidth, int newheight, GRPTEXTURE_FORMAT newformat, int newfilter)
{
  // The name comes first, then size, format and filter, which Upload reads; if no name can be
  // made, false returns before any field changes.
  if (!GenerateHandle()) return false;
  SetSize(newwidth, newheight);
  SetFormat(newformat);
  SetFilter(newfilter);
  return Upload(pixels);
}

bool GRPTEXTUREEXT::GenerateHandle()
{
  GLuint name = 0;
  glGenTextures(1, &name);
  if (!name) return false;
  // The name is appended to handles. GetHandle reads index currentframe, so with the default frame
  // 0 the first name made is the one bound.
  return handles.Add(name);
}

void GRPTEXTUREEXT::SetSize(int newwidth, int newheight)
{
  extwidth = newwidth;
  extheight = newheight;
  // The base class's float size follows, for GetWidth and GetHeight.
  width = (float)newwidth;
  height = (float)newheight;
}

void GRPTEXTUREEXT::SetFormat(GRPTEXTURE_FORMAT newformat)
{
  format = newformat;
}

void GRPTEXTUREEXT::SetFilter(int newfilter)
{
  filter = newfilter;
}

// The pixel layout of an internal format given by the format table: the
// sized 8-bit formats take their unsized layout; one byte per channel.
static GLenum ExternalFormat(GLenum internal, int& channels)
{
  // Example: GL_RGBA8 gives GL_RGBA with 4 channels. Any other format gives 0 channels, which
  // Upload refuses.
  switch (internal)
  {
    case GL_RED:
    case GL_R8: channels = 1; return GL_RED;
    case GL_RG:
    case GL_RG8: channels = 2; return GL_RG;
    case GL_RGB:
    case GL_RGB8: channels = 3; return GL_RGB;
    case GL_RGBA:
    case GL_RGBA8: channels = 4; return GL_RGBA;
    default: channels = 0; return internal;
  }
}

bool GRPTEXTUREEXT::Upload(XBUFFER* pixels)
{
  // Without grpfactory, internal is 0 and the upload is refused.
  const GLenum internal = grpfactory ? grpfactory->GetGLFormat(format) : 0;
  int channels = 0;
  const GLenum external = ExternalFormat(internal, channels);
  if (!internal || !channels)
  {
    XTRACE_PRINTCOLOR(0x84, u"GRPTEXTUREEXT: texture format %d cannot take bytes", (int)format);
    return false;
  }
  // A null buffer skips the byte check and only allocates storage. Example: 1920x1080 GL_RG8 needs
  // 4147200 bytes.
  if (extwidth <= 0 || extheight <= 0 ||
      (pixels && pixels->GetSize() < (uint64_t)extwidth * extheight * channels))
  {
    XTRACE_PRINTCOLOR(0x84, u"GRPTEXTUREEXT: frame of %dx%d does not fit its pixels", extwidth, extheight);
    return false;
  }

  // uploaded is set before Bind, so the GetUploadedHandle call inside Bind does not run the base
  // Upload on the empty base source.
  uploaded = true;
  Bind(0);
  glTexImage2D(GL_TEXTURE_2D, 0, (GLint)internal, extwidth, extheight, 0, external, GL_UNSIGNED_BYTE,
               pixels ? pixels->Get() : nullptr);
  // Filter 2 selects nearest sampling; every other value selects linear.
  const GLint mode = filter == 2 ? GL_NEAREST : GL_LINEAR;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mode);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mode);
  return true;
}

GLuint GRPTEXTUREEXT::Bind(int unit)
{
  GLSetActiveTexture(unit);
  const GLuint name = GetHandle();
  glBindTexture(GL_TEXTURE_2D, name);
  // Only units inside the table are recorded; the destructor clears the ones that hold this
  // texture's names.
  if (unit >= 0 && unit < GRPTEXTURE_MAXUNITS) boundunits[unit] = name;
  return name;
}

GLuint GRPTEXTUREEXT::GetHandle()
{
  // Returns the name of the current frame, normally the one GenerateHandle added.
  return GetUploadedHandle();
}
