// An OpenGL texture with the CPU-side source it is made from: a bitmap, a
// raw pixel buffer or a bitmap sequence; also cube maps and depth textures.
// A texture is described on any thread and made on the GPU lazily, on the
// thread that owns the GL context, the first time its GL name is asked for.
// GRPTEXTUREEXT is fed new pixels from outside every frame (video planes).
#pragma once

#include <GL/glew.h>

#include <cstdint>

#include "base/XString.h"
#include "base/XVector.h"
#include "graphic/scene/GRPNamed.h"

class GRPBITMAP;
class GRPBITMAPSEQUENCE;
class XBUFFER;

// Texture formats, turned into GL formats by GRPFACTORY::GetGLFormat.
typedef int GRPTEXTURE_FORMAT;

enum GRPTEXTURE_TYPE
{
  GRPTEXTURE_TYPE_COLOR = 0,
  GRPTEXTURE_TYPE_REFLEXION = 3,
  GRPTEXTURE_TYPE_DEPTH = 4,
  GRPTEXTURE_TYPE_DEPTH_SHADOW = 6,
  GRPTEXTURE_TYPE_DEPTH_CUBE = 7
};

#define GRPTEXTURE_MAXUNITS 32

class GRPTEXTURE : public virtual GRPNAMED
{
 public:
  GRPTEXTURE();
  ~GRPTEXTURE() override;

  XSTRING* GetName() override { return &texturename; }
  void SetName(const XCHAR* text) override { texturename.Set(text ? text : u""); }

  // Copies size bytes (zeros when data is null) into a buffer of its own.
  bool SetBuffer(const uint8_t* data, uint64_t size, int width, int height, int bytesperpixel, int bitsperpixel,
                 int type);
  // The bitmap becomes the texture's own source; its pixels upload as the
  // bitmap's mode lays them out. False for null.
  bool SetBitmap(GRPBITMAP* bitmap, int type);
  // One GL texture per bitmap of the sequence, made now; the texture owns the
  // sequence.
  bool CreateFromSequence(GRPBITMAPSEQUENCE* sequence, int type);
  // A cube map from the first six bitmaps of a sequence (+X, -X, +Y, -Y, +Z,
  // -Z), made now; the texture owns the sequence.
  bool CreateCubeMap(GRPBITMAPSEQUENCE* sequence, int type);
  // An empty cube map for rendering into, made now.
  bool CreateCubeMap(int width, int height, int bytesperpixel, int bitsperpixel, int type);

  bool IsCubeMap() const { return cubemap; }
  // Marks the texture as a cube map (a scene file says so of a texture it
  // reads again from an image file).
  void SetCubeMap(bool value) { cubemap = value; }
  // The material layer the texture was put in by a scene file (0 diffuse,
  // 1 specular, 2 normal map, 5 opacity, 8 emissive, 9 bump).
  unsigned int GetLayerType() const { return layertype; }
  void SetLayerType(unsigned int value) { layertype = value; }
  bool IsUploaded() const { return uploaded; }
  // Uploads when not uploaded yet; the GL name of the current frame (0 when
  // there is none).
  GLuint GetUploadedHandle();
  // Binds the texture on the active unit.
  bool Bind();
  bool Upload();

  float GetWidth() const { return width; }
  float GetHeight() const { return height; }
  int GetType() const { return type; }
  int GetBytesPerPixel() const { return bytesperpixel; }
  int GetBitsPerPixel() const { return bitsperpixel; }
  uint64_t GetDataSize() const { return datasize; }
  uint8_t* GetData() const { return data; }
  GRPBITMAP* GetBitmap() const { return bitmap; }
  GRPBITMAPSEQUENCE* GetSequence() const { return sequence; }
  XVECTOR<GLuint>* GetHandles() { return &handles; }
  int GetCurrentFrame() const { return currentframe; }
  void SetCurrentFrame(int frame) { currentframe = frame; }

  // Bytes handed to GL by every texture (read by the frame statistics).
  static int64_t GetTextureMemory() { return texturememory; }
  // The GL name bound to each texture unit, as the binders record it.
  static GLuint boundunits[GRPTEXTURE_MAXUNITS];
  // The last texture a material bound; cleared when that texture goes.
  static GRPTEXTURE* lastboundmaterialtexture;

 protected:
  void ReleaseSources();
  // Makes and binds one cube-map name, checking that it is a texture.
  void NewCubeName();

  static int64_t texturememory;

  bool uploaded;
  bool failed;
  uint8_t* data;
  bool ownsdata;
  float width;
  float height;
  uint64_t datasize;
  uint8_t bytesperpixel;
  uint8_t bitsperpixel;
  int pixelmode;
  XSTRING texturename;
  int type;
  XVECTOR<GLuint> handles;
  bool cubemap;
  unsigned int layertype;
  GRPBITMAP* bitmap;
  bool ownsbitmap;
  GRPBITMAPSEQUENCE* sequence;
  int currentframe;
  // Bytes this texture added to the texture-memory count.
  int64_t countedmemory;
};

class GRPTEXTUREEXT : public GRPTEXTURE
{
 public:
  GRPTEXTUREEXT();
  ~GRPTEXTUREEXT() override;

  virtual bool Create(XBUFFER* pixels, int width, int height, GRPTEXTURE_FORMAT format, int filter);
  virtual bool GenerateHandle();
  virtual void SetSize(int width, int height);
  virtual void SetFormat(GRPTEXTURE_FORMAT format);
  // Uploads a new frame of pixels (null: storage without pixels). False when
  // the format has no GL format or the buffer holds fewer bytes than a frame.
  virtual bool Upload(XBUFFER* pixels);
  virtual GLuint Bind(int unit);
  virtual void SetFilter(int filter);
  virtual GLuint GetHandle();

  GRPTEXTURE_FORMAT GetFormat() const { return format; }
  int GetFilter() const { return filter; }

 private:
  GRPTEXTURE_FORMAT format;
  int filter;
  int extwidth;
  int extheight;
};
