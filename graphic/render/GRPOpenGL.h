// The OpenGL state cache: one process-wide picture of the GL state that the
// renderer, passes, textures and programs change. Each cached setter skips
// its GL call when the value asked for is already in force. Next to it: the
// default state set once after the context is made current, two statistics
// counters and an error check that writes "opengl.err".
//
// Everything here runs on the thread that owns the GL context; nothing is
// locked. The cache trusts that no other code changes the state it keeps.
#pragma once

#include <GL/glew.h>

#include <cstdint>

#include "base/XBase.h"

// The GL entry points the cache calls. They start as the real functions; a
// test may replace entries to see which calls reach the driver.
struct GRPOPENGLDISPATCH
{
  void (*Enable)(GLenum capability);
  void (*Disable)(GLenum capability);
  void (*Clear)(GLbitfield mask);
  void (*ClearColor)(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha);
  void (*ColorMask)(GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha);
  void (*ActiveTexture)(GLenum unit);
  void (*DepthMask)(GLboolean on);
  void (*DepthFunc)(GLenum function);
  void (*ClearDepth)(GLdouble depth);
  void (*CullFace)(GLenum face);
  void (*Scissor)(GLint x, GLint y, GLsizei width, GLsizei height);
  void (*BlendFunc)(GLenum source, GLenum destination);
  void (*BlendEquation)(GLenum mode);
  void (*StencilOp)(GLenum stencilfail, GLenum depthfail, GLenum depthpass);
  void (*StencilFunc)(GLenum function, GLint reference, GLuint mask);
  void (*StencilMask)(GLuint mask);
  void (*UseProgram)(GLuint program);
  GLenum (*GetError)();
  void (*GetIntegerv)(GLenum name, GLint* value);
};

extern GRPOPENGLDISPATCH grpopengldispatch;
// The real entry points, for restoring the dispatch table.
extern const GRPOPENGLDISPATCH grpopengldispatchdefault;

class GRPSHADERPROGRAM;

// The cached values, with the values they hold before any GL call.
struct GRPOPENGLSTATE
{
  float clearcolor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  bool colorwrites = false;
  bool colorchannels[4] = {true, true, true, true};
  bool dither = false;
  int activetexture = -1;
  bool texture2d = false;
  bool depthtest = false;
  bool depthwrites = false;
  GLenum depthfunction = GL_LESS;
  float cleardepth = 1.0f;
  bool culling = false;
  int cullmode = 1;
  bool scissor = false;
  int scissorrect[4] = {0, 0, 0, 0};  // x1, y1, x2, y2
  bool blending = false;
  int blendmode = 5;
  GLenum blendequation = GL_FUNC_ADD;
  GLenum blendsource = 0;
  GLenum blenddestination = 0;
  bool stenciltest = false;
  GLenum stencilopface = GL_FRONT_AND_BACK;
  GLenum stencilfail = 0;
  GLenum stencildepthfail = 0;
  GLenum stencildepthpass = 0;
  GLenum stencilfunction = GL_ALWAYS;
  int stencilreference = 0;
  unsigned int stencilmask = 255;
  int maxvertexattribs = -1;
  int errorbudget = 10;
  int currentprogram = -1;
  GRPSHADERPROGRAM* currentprogramobject = nullptr;
  int pushedprogram = -1;
  // The vertex arrays enabled (bit n: array n), when known.
  bool vertexarraysknown = false;
  uint32_t vertexarrays = 0;
  // The driver binds one vertex buffer to several arrays (set at context
  // start): the element draw then gives each array its format once and
  // binds each mesh's buffer with one call. The formats given, per array
  // (0: not known).
  bool vertexbinding = false;
  uint32_t vertexformats[32] = {};
  // Programs compare their cached uniform values' generation with this one;
  // a new generation makes every program send its values again.
  uint32_t uniformgeneration = 1;
  int statechanges = 0;
  int programswitches = 0;
};

extern GRPOPENGLSTATE grpopenglstate;

// Blend modes of GLSetBlendMode.
enum GRPBLENDINGMODE
{
  GRPBLENDINGMODE_NONE = 1,
  GRPBLENDINGMODE_ADDITIVE = 2,
  GRPBLENDINGMODE_MULTIPLICATIVE = 3,
  GRPBLENDINGMODE_SUBTRACTIVE = 4,
  GRPBLENDINGMODE_ALPHABLEND = 5
};

// Uncached.
void GLClear(GLbitfield mask);
void GLSetBlendFunc(GLenum source, GLenum destination);
void GLSetBlendEquation(GLenum mode);

// Cached.
void GLSetClearColor(float red, float green, float blue, float alpha);
void GLSetColorMask(bool on, bool red, bool green, bool blue, bool alpha);
void GLSetDither(bool on);
void GLSetActiveTexture(int unit);
void GLSetTexture2D(bool on, GLenum capability = GL_TEXTURE_2D);
void GLSetDepthTest(bool on);
void GLSetDepthMask(bool on);
void GLSetDepthFunc(GLenum function);
void GLSetClearDepth(float depth);
void GLSetCulling(bool on, int mode);
void GLSetScissor(bool on, int x1, int y1, int x2, int y2);
void GLSetBlending(bool on, int mode);
void GLSetBlendMode(int mode);
void GLSetStencilTest(bool on);
void GLSetStencilOp(GLenum face, GLenum stencilfail, GLenum depthfail, GLenum depthpass);
void GLSetStencilFunc(GLenum function, int reference);
void GLSetStencilMask(unsigned int mask);

// Once, right after the context is made current.
void GLSetDefaultState();

// Forgets the uniform values and the enabled vertex arrays the cache holds,
// so that the next draws send them again: at the start of every pass, and
// when the context is new. Between two such points every upload and every
// switch of a vertex array goes through the cache.
void GLForgetDrawState();

// Statistics read and reset by the frame statistics.
int GLGetStateChanges();
int GLGetProgramSwitches();
void GLResetCounters();

// Diagnostics.
bool GLClearErrors();
bool GLCheckError(const XCHAR* place, const char* file, const char* function, int line);
bool GLWriteErrorFile(const char* text);

// Checks GL errors at the calling place.
#define GLCHECKERROR(place) GLCheckError(place, __FILE__, __func__, __LINE__)
