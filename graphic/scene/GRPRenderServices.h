// What the scene model needs of the renderer, the image library and the text
// code above it: shader programs by key and their locations, the OpenGL state
// cache, the frame statistics, textures, render targets, viewports, fonts and
// text elements.
//
// The scene library sits below those libraries and cannot include them, so it
// reaches them through this one interface. The renderer installs its own
// implementation with GRPRENDERSERVICES::Set at start-up; until then (and in
// programs that never draw) the base class answers every question with "none":
// no program, location -1, no texture, no viewport.
#pragma once

#include <cstdint>

#include "base/XString.h"
#include "base/XVector.h"

class GRPELEMENT;
class GRPINTERFACEANIMABLE;
class GRPMATERIAL;
class GRPMATRIX;
class GRPNODE;
class GRPPASS;
class GRPSCENE;
class GRPRENDERTARGET;
class GRPSHADERPROGRAM;
class GRPTEXTELEMENT;
class GRPTEXTURE;
class GRPVIEWPORT;

// Uniforms and attributes that elements and deformers look up in a program.
// GRPSHADERLOCATION_NAMES holds their names in the shader code.
enum GRPSHADERLOCATION
{
  GRPSHADERLOCATION_MODELMAT = 0,
  GRPSHADERLOCATION_VIEWMAT,
  GRPSHADERLOCATION_PROJECTIONMAT,
  GRPSHADERLOCATION_MODELVIEWMAT,
  GRPSHADERLOCATION_MODELVIEWPROJECTIONMAT,
  GRPSHADERLOCATION_INVVIEWMAT,
  GRPSHADERLOCATION_INVPROJECTIONMAT,
  GRPSHADERLOCATION_MATERIALDATAMAT,
  GRPSHADERLOCATION_BONEMATRICES,
  GRPSHADERLOCATION_BONEPOSEMATRICES,
  GRPSHADERLOCATION_BONEROOTMATRIX,
  GRPSHADERLOCATION_CHANNELSMORPH,
  GRPSHADERLOCATION_CHANNELSMORPH2,
  GRPSHADERLOCATION_CHANNELSMORPH3,
  GRPSHADERLOCATION_A_BONEINDICES,
  // "a_positionMorph1" to "a_positionMorph12" follow one after the other.
  GRPSHADERLOCATION_A_POSITIONMORPH1,
  GRPSHADERLOCATION_A_POSITIONMORPH12 = GRPSHADERLOCATION_A_POSITIONMORPH1 + 11,
  GRPSHADERLOCATION_COUNT
};

extern const char* const GRPSHADERLOCATION_NAMES[GRPSHADERLOCATION_COUNT];

// Attachment points of a render target.
inline constexpr unsigned int GRPRENDERSERVICES_DEPTH_ATTACHMENT = 0x8D00;
inline constexpr unsigned int GRPRENDERSERVICES_COLOR_ATTACHMENT0 = 0x8CE0;

class GRPRENDERSERVICES
{
 public:
  virtual ~GRPRENDERSERVICES() = default;

  // The installed services, or the built-in ones that provide nothing.
  static GRPRENDERSERVICES* Get();
  // Installs services (null goes back to the built-in ones). The caller keeps
  // ownership and uninstalls them before deleting them.
  static void Set(GRPRENDERSERVICES* services);

  // ---- Shader programs ----------------------------------------------------
  // The program of a three-letter key ("MPH", "MPD", "SKN", "SKD", ...).
  virtual GRPSHADERPROGRAM* GetProgramByKey(const char* key) { return nullptr; }
  // The program's 32-bit id, the order key of the element comparator.
  virtual uint32_t GetProgramID(GRPSHADERPROGRAM* program) { return 0; }
  // The program's GL name, compiled and linked at first use.
  virtual unsigned int GetProgramGLName(GRPSHADERPROGRAM* program) { return 0; }
  // Location of a uniform or attribute, -1 when the program lacks it.
  virtual int GetLocation(GRPSHADERPROGRAM* program, GRPSHADERLOCATION which) { return -1; }
  // Makes the program current and remembers it as the current program.
  virtual void UseProgram(GRPSHADERPROGRAM* program) {}
  // The program the state cache holds as current, and its GL name (-1 none).
  virtual GRPSHADERPROGRAM* GetCurrentProgram() { return nullptr; }
  virtual int GetCurrentProgramGLName() { return -1; }

  // ---- OpenGL state cache -------------------------------------------------
  virtual unsigned int GetBoundVertexBuffer() { return 0; }
  virtual void SetBoundVertexBuffer(unsigned int name) {}
  virtual unsigned int GetBoundIndexBuffer() { return 0; }
  virtual void SetBoundIndexBuffer(unsigned int name) {}
  // GL_MAX_VERTEX_ATTRIBS as the cache read it at its last reset.
  virtual int GetMaxVertexAttributes() { return 16; }
  // Makes the unit active; the cache skips the GL call when it already is.
  virtual void SelectTextureUnit(unsigned int unit) {}
  // Marks the unit in use with the GL texture name bound to it.
  virtual void SetTextureUnit(unsigned int unit, unsigned int name) {}
  virtual void SetCurrentMaterial(GRPMATERIAL* material) {}
  // Sends a 4 x 4 matrix to a uniform location of the current program
  // (nothing for -1). The renderer's cache skips the call when the program
  // already holds that value.
  virtual void SetUniformMatrix(int location, const float* values);
  // The vertex arrays enabled (bit n: array n) as the cache knows them; false
  // when it does not know them, and the draw then switches every array.
  virtual bool GetEnabledVertexArrays(uint32_t* mask) { return false; }
  virtual void SetEnabledVertexArrays(uint32_t mask) {}
  // When the driver takes one vertex buffer for several arrays (each array
  // given its format once, all reading binding 0): the format last given to
  // each array n (0 when the cache does not know one), which the draw
  // compares and updates. Null when arrays are pointed one by one.
  virtual uint32_t* GetVertexFormats() { return nullptr; }

  // ---- Frame statistics ---------------------------------------------------
  virtual void CountBufferBind() {}
  virtual void CountDrawCall(unsigned int triangles) {}

  // ---- Textures -----------------------------------------------------------
  // The texture's own name (its GRPNAMED name) and its source file name.
  virtual XSTRING* GetTextureName(GRPTEXTURE* texture) { return nullptr; }
  virtual XSTRING* GetTextureFileName(GRPTEXTURE* texture) { return nullptr; }
  virtual bool IsTextureUploaded(GRPTEXTURE* texture) { return false; }
  // Uploads on first use; the GL name of the current frame.
  virtual unsigned int GetTextureHandle(GRPTEXTURE* texture) { return 0; }
  // Binds the texture to its target on the active unit.
  virtual bool BindTexture(GRPTEXTURE* texture, unsigned int unit) { return false; }
  virtual void SetTextureFrame(GRPTEXTURE* texture, float time) {}
  virtual void DeleteTexture(GRPTEXTURE* texture) {}
  // Reads an image file into a texture that keeps a CPU copy of the pixels,
  // named name with path as its source file name; no GL call. Null when the
  // file cannot be read.
  virtual GRPTEXTURE* LoadTexture(const XCHAR* path, const XCHAR* name) { return nullptr; }
  // One frame per image of a numbered pattern (first up to end, end
  // excluded; a negative end until a file is missing). Null on failure.
  virtual GRPTEXTURE* LoadSequenceTexture(const XCHAR* pattern, int first, int end) { return nullptr; }
  // A cube map from the first six of the images, named name.
  virtual GRPTEXTURE* LoadCubeMapTexture(XVECTOR<XSTRING*>* paths, const XCHAR* name) { return nullptr; }
  // An empty texture of the format (channels, bits per channel, texture
  // type), a 2D one or a cube map, uploaded.
  virtual GRPTEXTURE* CreateRenderTexture(int width, int height, int channels, int bits, int type, bool cubemap,
                                          const XCHAR* name)
  {
    return nullptr;
  }

  // ---- Render targets -----------------------------------------------------
  // A frame buffer of the size with the texture on the attachment point.
  virtual GRPRENDERTARGET* CreateRenderTarget(int width, int height, GRPTEXTURE* texture, unsigned int attachment)
  {
    return nullptr;
  }
  virtual void DeleteRenderTarget(GRPRENDERTARGET* target) {}
  virtual void UnbindRenderTarget(GRPRENDERTARGET* target) {}

  // ---- Viewports ----------------------------------------------------------
  virtual GRPVIEWPORT* CreateViewport() { return nullptr; }
  virtual void DeleteViewport(GRPVIEWPORT* viewport) {}
  virtual void CopyViewport(GRPVIEWPORT* to, GRPVIEWPORT* from) {}
  // The active projection matrix; false leaves out as it was.
  virtual bool GetProjectionMatrix(GRPVIEWPORT* viewport, GRPMATRIX* out) { return false; }
  virtual bool GetWindowSize(GRPVIEWPORT* viewport, float* width, float* height) { return false; }
  virtual void SetWindowSize(GRPVIEWPORT* viewport, float width, float height) {}
  virtual void UpdateProjection(GRPVIEWPORT* viewport) {}

  // ---- Scenes and passes -------------------------------------------------
  // The scene's current pass, or null.
  virtual GRPPASS* GetCurrentPass(GRPSCENE* scene) { return nullptr; }
  // The pass's view, view-projection and projection matrices and its own
  // program (null when the pass draws every element with the element's
  // program). False for a pass it cannot read.
  virtual bool GetPassState(GRPPASS* pass, GRPMATRIX** view, GRPMATRIX** viewprojection, GRPMATRIX** projection,
                            GRPSHADERPROGRAM** program)
  {
    return false;
  }

  // ---- Fonts and text elements --------------------------------------------
  virtual bool GetDefaultFontName(XSTRING* name) { return false; }
  virtual bool HasFont(const XCHAR* name) { return false; }
  // A one-line text element placed by the node, with its font, alignment,
  // value and mask (may be null). The value is plain text from a scene file:
  // it is set as data ("%s" with the text), never read as a format. The
  // mask holds at most one number directive (GRPOBJECT_IsNumberMask).
  virtual GRPTEXTELEMENT* CreateTextElement(GRPNODE* node, const XCHAR* font, int align, const XCHAR* value,
                                            const XCHAR* mask)
  {
    return nullptr;
  }
  // The element part (what goes into element lists) and the animated part.
  virtual GRPELEMENT* GetTextElementPart(GRPTEXTELEMENT* text) { return nullptr; }
  virtual GRPINTERFACEANIMABLE* GetTextElementAnimable(GRPTEXTELEMENT* text) { return nullptr; }
};
