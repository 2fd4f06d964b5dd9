/*
 * Implements the GL state cache. The dispatch table starts as the real GLEW calls, and one global
 * state struct mirrors what was last sent. Each cached setter compares its argument with that
 * struct and calls through the table only on a change, and most count the change in statechanges;
 * the uncached setters always send and still record. GLSetDefaultState sets the starting state,
 * and GLForgetDrawState drops per-draw knowledge at pass and context starts. GLCheckError drains
 * the GL error queue into the trace, the log and a file until its budget of ten reports is used
 * up.
 */
#include "GRPOpenGL.h"

#include <cstdio>
#include <string>

#include "base/XDebugCtrl.h"
#include "base/XLog.h"
#include "base/XString.h"

// The GLEW entry points are pointers filled by glewInit, so each is reached
// through a small function that reads the pointer at call time.
const GRPOPENGLDISPATCH grpopengldispatchdefault = {
    [](GLenum capability) { glEnable(capability); },
    [](GLenum capability) { glDisable(capability); },
    [](GLbitfield mask) { glClear(mask); },
    [](GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) { glClearColor(red, green, blue, alpha); },
    [](GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha) { glColorMask(red, green, blue, alpha); },
    [](GLenum unit) { glActiveTexture(unit); },
    [](GLboolean on) { glDepthMask(on); },
    [](GLenum function) { glDepthFunc(function); },
    [](GLdouble depth) { glClearDepth(depth); },
    [](GLenum face) { glCullFace(face); },
    [](GLint x, GLint y, GLsizei width, GLsizei height) { glScissor(x, y, width, height); },
    [](GLenum source, GLenum destination) { glBlendFunc(source, destination); },
    [](GLenum mode) { glBlendEquation(mode); },
    [](GLenum stencilfail, GLenum depthfail, GLenum depthpass) { glStencilOp(stencilfail, depthfail, depthpass); },
    [](GLenum function, GLint reference, GLuint mask) { glStencilFunc(function, reference, mask); },
    [](GLuint mask) { glStencilMask(mask); },
    [](GLuint program) { glUseProgram(program); },
    []() -> GLenum { return glGetError(); },
    [](GLenum name, GLint* value) { glGetIntegerv(name, value); },
};

// This is a writable copy of the real entry points; entries replaced here are restored by copying
// grpopengldispatchdefault back.
GRPOPENGLDISPATCH grpopengldispatch = grpopengldispatchdefault;
GRPOPENGLSTATE grpopenglstate;

#define gl grpopengldispatch
#define cache grpopenglstate

static void EnableCapability(GLenum capability, bool on)
{
  if (on)
    gl.Enable(capability);
  else
    gl.Disable(capability);
}

// ---- Uncached ----------------------------------------------------------

void GLClear(GLbitfield mask)
{
  gl.Clear(mask);
}

void GLSetBlendFunc(GLenum source, GLenum destination)
{
  // The blend function is sent every time but still recorded, so the state struct shows what is in
  // force.
  cache.blendsource = source;
  cache.blenddestination = destination;
  gl.BlendFunc(source, destination);
  cache.statechanges++;
}

void GLSetBlendEquation(GLenum mode)
{
  cache.blendequation = mode;
  gl.BlendEquation(mode);
  cache.statechanges++;
}

// ---- Cached ------------------------------------------------------------

void GLSetClearColor(float red, float green, float blue, float alpha)
{
  if (red == cache.clearcolor[0] && green == cache.clearcolor[1] && blue == cache.clearcolor[2] &&
      alpha == cache.clearcolor[3])
    return;
  cache.clearcolor[0] = red;
  cache.clearcolor[1] = green;
  cache.clearcolor[2] = blue;
  cache.clearcolor[3] = alpha;
  gl.ClearColor(red, green, blue, alpha);
}

void GLSetColorMask(bool on, bool red, bool green, bool blue, bool alpha)
{
  // Channels are applied only when writes go from off to on. A call with on true while writes are
  // already on changes nothing, so a red-only mask asked for while all channels write is dropped.
  if (on && !cache.colorwrites)
  {
    gl.ColorMask(red, green, blue, alpha);
    cache.colorchannels[0] = red;
    cache.colorchannels[1] = green;
    cache.colorchannels[2] = blue;
    cache.colorchannels[3] = alpha;
    cache.colorwrites = true;
    cache.statechanges++;
  }
  else if (!on && cache.colorwrites)
  {
    // Turning writes off masks all four channels but keeps colorchannels as they were.
    gl.ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    cache.colorwrites = false;
    cache.statechanges++;
  }
}

void GLSetDither(bool on)
{
  if (on == cache.dither) return;
  cache.dither = on;
  EnableCapability(GL_DITHER, on);
}

void GLSetActiveTexture(int unit)
{
  if (unit == cache.activetexture) return;
  // Units outside 0..31 select GL_TEXTURE0 in GL while the cache stores the raw unit. For example,
  // 40 is cached as 40.
  gl.ActiveTexture((unit >= 0 && unit < 32) ? (GLenum)(GL_TEXTURE0 + unit) : GL_TEXTURE0);
  cache.activetexture = unit;
}

void GLSetTexture2D(bool on, GLenum capability)
{
  if (on == cache.texture2d) return;
  cache.texture2d = on;
  EnableCapability(capability, on);
  cache.statechanges++;
}

void GLSetDepthTest(bool on)
{
  if (on == cache.depthtest) return;
  cache.depthtest = on;
  EnableCapability(GL_DEPTH_TEST, on);
  cache.statechanges++;
}

void GLSetDepthMask(bool on)
{
  if (on == cache.depthwrites) return;
  cache.depthwrites = on;
  gl.DepthMask(on ? GL_TRUE : GL_FALSE);
  cache.statechanges++;
}

void GLSetDepthFunc(GLenum function)
{
  if (function == cache.depthfunction) return;
  cache.depthfunction = function;
  gl.DepthFunc(function);
  cache.statechanges++;
}

void GLSetClearDepth(float depth)
{
  if (depth == cache.cleardepth) return;
  cache.cleardepth = depth;
  gl.ClearDepth((GLdouble)depth);
  cache.statechanges++;
}

void GLSetCulling(bool on, int mode)
{
  if (!on)
  {
    if (cache.culling)
    {
      gl.Disable(GL_CULL_FACE);
      cache.statechanges++;
      cache.culling = false;
    }
    return;
  }
  // Nothing is sent only when culling is already on with the same mode.
  if (cache.culling && mode == cache.cullmode) return;
  // Enabled again also when only the mode changes.
  gl.Enable(GL_CULL_FACE);
  cache.statechanges++;
  cache.culling = true;
  if (mode != cache.cullmode)
  {
    // Mode 1 culls back faces and mode 2 front faces. Any other mode sends no CullFace call yet is
    // still stored as the current mode.
    if (mode == 1)
      gl.CullFace(GL_BACK);
    else if (mode == 2)
      gl.CullFace(GL_FRONT);
    cache.cullmode = mode;
  }
}

void GLSetScissor(bool on, int x1, int y1, int x2, int y2)
{
  if (!on)
  {
    if (cache.scissor)
    {
      gl.Disable(GL_SCISSOR_TEST);
      cache.scissor = false;
    }
    return;
  }
  // The cache keeps corners, while GL takes an origin and a size. For example, (10, 20, 110, 70)
  // is sent as 10, 20, 100, 50.
  int* rect = cache.scissorrect;
  if (cache.scissor && rect[0] == x1 && rect[1] == y1 && rect[2] == x2 && rect[3] == y2) return;
  // GL_SCISSOR_TEST is enabled only on the off-to-on change; moving an active rectangle resends
  // just the box.
  if (!cache.scissor) gl.Enable(GL_SCISSOR_TEST);
  gl.Scissor(x1, y1, x2 - x1, y2 - y1);
  cache.scissor = true;
  rect[0] = x1;
  rect[1] = y1;
  rect[2] = x2;
  rect[3] = y2;
}

void GLSetBlending(bool on, int mode)
{
  if (!on)
  {
    if (cache.blending)
    {
      cache.blending = false;
      gl.Disable(GL_BLEND);
      cache.statechanges++;
    }
    return;
  }
  if (cache.blending && mode == cache.blendmode) return;
  if (!cache.blending) gl.Enable(GL_BLEND);
  cache.blending = true;
  // GLSetBlendMode adds its own state changes through GLSetBlendFunc and GLSetBlendEquation on top
  // of the one counted here.
  GLSetBlendMode(mode);
  cache.statechanges++;
}

void GLSetBlendMode(int mode)
{
  struct BLENDROW
  {
    GLenum source;
    GLenum destination;
    GLenum equation;
  };
  static const BLENDROW table[5] = {
      {GL_ZERO, GL_ZERO, GL_FUNC_ADD},
      {GL_ONE, GL_ONE, GL_FUNC_ADD},
      {GL_DST_COLOR, GL_ONE, GL_FUNC_ADD},
      {GL_ONE, GL_ONE, GL_FUNC_SUBTRACT},
      {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_FUNC_ADD},
  };
  // Modes are 1-based rows of the table. Mode 5 sends GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA with
  // GL_FUNC_ADD. A mode outside 1..5 sends nothing but is still stored, and a direct call always
  // resends, having no skip check.
  if (mode >= 1 && mode <= 5)
  {
    GLSetBlendFunc(table[mode - 1].source, table[mode - 1].destination);
    GLSetBlendEquation(table[mode - 1].equation);
  }
  cache.blendmode = mode;
}

void GLSetStencilTest(bool on)
{
  if (on == cache.stenciltest) return;
  cache.stenciltest = on;
  EnableCapability(GL_STENCIL_TEST, on);
}

void GLSetStencilOp(GLenum face, GLenum stencilfail, GLenum depthfail, GLenum depthpass)
{
  // The face is compared and stored but not passed on; glStencilOp sets front and back together.
  if (face == cache.stencilopface && stencilfail == cache.stencilfail && depthfail == cache.stencildepthfail &&
      depthpass == cache.stencildepthpass)
    return;
  gl.StencilOp(stencilfail, depthfail, depthpass);
  cache.stencilopface = face;
  cache.stencilfail = stencilfail;
  cache.stencildepthfail = depthfail;
  cache.stencildepthpass = depthpass;
}

void GLSetStencilFunc(GLenum function, int reference)
{
  if (function == cache.stencilfunction && reference == cache.stencilreference) return;
  // The mask is fixed at 255, so the test compares the low eight bits of reference and buffer.
  gl.StencilFunc(function, reference, 255);
  cache.stencilfunction = function;
  cache.stencilreference = reference;
}

void GLSetStencilMask(unsigned int mask)
{
  if (mask == cache.stencilmask) return;
  gl.StencilMask(mask);
  cache.stencilmask = mask;
}

// ---- Context start -----------------------------------------------------

void GLSetDefaultState()
{
  // On a fresh cache only values that differ from the struct's initial ones reach GL: depth test,
  // depth mask, culling and colour writes are sent. The stencil, dither, scissor and blending
  // switches, the clear depth and the depth function match and send nothing.
  GLSetStencilTest(false);
  GLSetDither(false);
  // These two go straight to the table and are not cached.
  gl.Disable(GL_POLYGON_OFFSET_FILL);
  gl.Disable(GL_SAMPLE_ALPHA_TO_COVERAGE);
  GLSetScissor(false, 0, 0, 0, 0);
  GLSetDepthTest(true);
  GLSetDepthMask(true);
  GLSetClearDepth(1.0f);
  GLSetDepthFunc(GL_LESS);
  GLSetCulling(true, 1);
  GLSetColorMask(true, true, true, true, true);
  GLSetBlending(false, 5);
  GLint attributes = -1;
  // If the query fails, -1 stays and appears in INVALID_VALUE reports.
  gl.GetIntegerv(GL_MAX_VERTEX_ATTRIBS, &attributes);
  cache.maxvertexattribs = attributes;
  // Vertex attribute binding is available from GL 4.3 or with the ARB extension.
  cache.vertexbinding = GLEW_VERSION_4_3 || GLEW_ARB_vertex_attrib_binding;
  GLForgetDrawState();
  // Rows of pixels are tightly packed in both directions: bitmaps of any
  // width upload and read back without row padding.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
}

void GLForgetDrawState()
{
  cache.vertexarraysknown = false;
  cache.vertexarrays = 0;
  // Zero marks a format as unknown, so the next draw gives every array its format again.
  for (uint32_t& format : cache.vertexformats) format = 0;
  // A new generation makes every program's cached uniform values stale.
  cache.uniformgeneration++;
}

// ---- Statistics --------------------------------------------------------

int GLGetStateChanges()
{
  return cache.statechanges;
}

int GLGetProgramSwitches()
{
  return cache.programswitches;
}

void GLResetCounters()
{
  cache.statechanges = 0;
  cache.programswitches = 0;
}

// ---- Diagnostics -------------------------------------------------------

bool GLClearErrors()
{
  // Bounded: a lost context may answer an error for every call.
  for (int count = 0; count < 1000 && gl.GetError() != GL_NO_ERROR; count++)
  {
  }
  return true;
}

static const XCHAR* ErrorName(GLenum error, XSTRING& text)
{
  switch (error)
  {
    case GL_INVALID_ENUM: text.Set(u"INVALID_ENUM"); break;
    // Vertex attribute indices at or above this limit raise INVALID_VALUE, so the limit is shown
    // with it.
    case GL_INVALID_VALUE: text.Format(u"INVALID_VALUE (MaxAttrib %d)", cache.maxvertexattribs); break;
    case GL_INVALID_OPERATION: text.Set(u"INVALID_OPERATION"); break;
    case GL_OUT_OF_MEMORY: text.Set(u"OUT_OF_MEMORY"); break;
    case GL_INVALID_FRAMEBUFFER_OPERATION: text.Set(u"INVALID_FRAMEBUFFER_OPERATION"); break;
    default: text.Set(u"unknown"); break;
  }
  return text.Get();
}

bool GLCheckError(const XCHAR* place, const char* file, const char* function, int line)
{
  // Once the budget reaches zero every check returns false at once; nothing in this file refills
  // it, and GLResetCounters leaves it alone.
  if (cache.errorbudget <= 0) return false;
  bool reported = false;
  GLenum error = gl.GetError();
  XSTRING name;
  XSTRING filetext;
  XSTRING functiontext;
  filetext.Set(file ? file : "");
  functiontext.Set(function ? function : "");
  // GL can hold several error flags, so the loop reads until GL_NO_ERROR, one report and one
  // budget unit per error.
  while (error != GL_NO_ERROR)
  {
    cache.errorbudget--;
    GLint current = 0;
    gl.GetIntegerv(GL_CURRENT_PROGRAM, &current);
    XSTRING text;
    // The first number is the budget left after this report. The last two are the program GL has
    // current and the one the cache believes current.
    text.Format(u"%d %s : %s %i in File %s in Function %s:%d using shader(%d - [%d])\r\n", cache.errorbudget,
                place ? place : u"", ErrorName(error, name), (int)error, filetext.Get(), functiontext.Get(), line,
                (int)current, cache.currentprogram);
    XTRACE_PRINTCOLOR(0x84, u"%s", text.Get());
    XLOG::GetInstance().AddEntry(XLOGLEVEL_ERROR, u"GUI", false, u"%s", text.Get());
    std::string bytes;
    // Each UTF-16 unit is cut to its low byte for the byte-oriented file write.
    for (int index = 0; index < (int)text.GetSize(); index++) bytes.push_back((char)text.Get()[index]);
    GLWriteErrorFile(bytes.c_str());

    error = gl.GetError();
    reported = true;
    if (cache.errorbudget <= 0)
    {
      XTRACE_PRINTCOLOR(0x84, u"\t\t------------------------- TOO MANY ERRORS! stopping checks");
      break;
    }
  }
  return reported;
}

bool GLWriteErrorFile(const char* text)
{
  // The file is opened relative to the working directory in append mode; a failed open writes
  // nothing and still answers true.
  FILE* file = fopen("opengl.err", "at");
  if (!file) return true;
  fseek(file, 0, SEEK_END);
  fputs(text ? text : "", file);
  fclose(file);
  return true;
}
