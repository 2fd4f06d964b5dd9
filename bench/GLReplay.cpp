/*
 * Keeps each OpenGL call made during a recording as a closure in the active GLREPLAY. OpenGL 1.1
 * entry points are caught by link-time __wrap_ functions, and later ones by Record_ functions that
 * Begin puts into GLEW's pointers and End takes out again. Every wrapper still passes its call to
 * the driver, so the recorded frame draws as usual. Closures call the __real_ or saved original
 * function, not a wrapper, so Play reaches the driver without being recorded again. The refusing
 * wrappers pass their call on and name it through Refuse without adding a closure.
 */
#include "GLReplay.h"

#include <GL/glew.h>

#include <cstring>
#include <memory>

namespace
{
// The recording in progress, null when none: the wrappers then only pass the
// call on.
GLREPLAY* recording = nullptr;

// A copy of n values that the call reads through a pointer, kept for replays.
template <typename T>
std::shared_ptr<std::vector<T>> Keep(const T* values, size_t n)
{
  // The copy is taken at call time because the caller may reuse or free its array once the call
  // returns; a null pointer gives an empty vector.
  auto kept = std::make_shared<std::vector<T>>();
  if (values) kept->assign(values, values + n);
  return kept;
}

// Declared here because the glDrawElements wrapper below uses it; it queries through
// __real_glGetIntegerv, so the query itself is never recorded.
GLint Binding(GLenum which);
}  // namespace

// ---- OpenGL 1.1, caught at link time ------------------------------------------------

// A call whose arguments are all values: recorded as it is.
#define GLREPLAY_WRAP(name, params, args)                         \
  extern "C" void __real_##name params;                           \
  extern "C" void __wrap_##name params                            \
  {                                                               \
    if (recording) recording->Add([=] { __real_##name args; });   \
    __real_##name args;                                           \
  }
// A call a replay cannot repeat: the recording is refused.
#define GLREPLAY_REFUSE(ret, name, params, args) \
  extern "C" ret __real_##name params;           \
  extern "C" ret __wrap_##name params            \
  {                                              \
    if (recording) recording->Refuse(#name);     \
    return __real_##name args;                   \
  }

// The closure captures the arguments by value and calls __real_ directly, so a replay repeats the
// exact call without passing through the wrapper.
GLREPLAY_WRAP(glClear, (GLbitfield mask), (mask))
GLREPLAY_WRAP(glClearColor, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a))
GLREPLAY_WRAP(glClearDepth, (GLclampd depth), (depth))
GLREPLAY_WRAP(glClearStencil, (GLint s), (s))
GLREPLAY_WRAP(glViewport, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h))
GLREPLAY_WRAP(glScissor, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h))
GLREPLAY_WRAP(glEnable, (GLenum cap), (cap))
GLREPLAY_WRAP(glDisable, (GLenum cap), (cap))
GLREPLAY_WRAP(glDepthMask, (GLboolean flag), (flag))
GLREPLAY_WRAP(glDepthFunc, (GLenum func), (func))
GLREPLAY_WRAP(glCullFace, (GLenum mode), (mode))
GLREPLAY_WRAP(glFrontFace, (GLenum mode), (mode))
GLREPLAY_WRAP(glColorMask, (GLboolean r, GLboolean g, GLboolean b, GLboolean a), (r, g, b, a))
GLREPLAY_WRAP(glBlendFunc, (GLenum s, GLenum d), (s, d))
GLREPLAY_WRAP(glStencilOp, (GLenum f, GLenum zf, GLenum zp), (f, zf, zp))
GLREPLAY_WRAP(glStencilMask, (GLuint mask), (mask))
GLREPLAY_WRAP(glStencilFunc, (GLenum func, GLint ref, GLuint mask), (func, ref, mask))
GLREPLAY_WRAP(glPolygonOffset, (GLfloat factor, GLfloat units), (factor, units))
GLREPLAY_WRAP(glLineWidth, (GLfloat width), (width))
GLREPLAY_WRAP(glBindTexture, (GLenum target, GLuint texture), (target, texture))
GLREPLAY_WRAP(glTexParameteri, (GLenum target, GLenum name, GLint value), (target, name, value))
GLREPLAY_WRAP(glTexParameterf, (GLenum target, GLenum name, GLfloat value), (target, name, value))
GLREPLAY_WRAP(glPixelStorei, (GLenum name, GLint value), (name, value))
GLREPLAY_WRAP(glDrawArrays, (GLenum mode, GLint first, GLsizei count), (mode, first, count))
GLREPLAY_WRAP(glFlush, (), ())
GLREPLAY_REFUSE(void, glTexImage2D,
                (GLenum target, GLint level, GLint internal, GLsizei w, GLsizei h, GLint border, GLenum format,
                 GLenum type, const void* pixels),
                (target, level, internal, w, h, border, format, type, pixels))
GLREPLAY_REFUSE(void, glReadPixels,
                (GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, void* pixels),
                (x, y, w, h, format, type, pixels))
GLREPLAY_REFUSE(void, glGenTextures, (GLsizei n, GLuint* names), (n, names))
GLREPLAY_REFUSE(void, glDeleteTextures, (GLsizei n, const GLuint* names), (n, names))

extern "C" void __real_glTexParameterfv(GLenum target, GLenum name, const GLfloat* values);
extern "C" void __wrap_glTexParameterfv(GLenum target, GLenum name, const GLfloat* values)
{
  if (recording)
  {
    // Four floats are copied whatever the parameter name, and the closure passes the copy instead
    // of the caller's pointer.
    auto kept = Keep(values, 4);
    recording->Add([=] { __real_glTexParameterfv(target, name, kept->data()); });
  }
  __real_glTexParameterfv(target, name, values);
}

extern "C" void __real_glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices);
// With an element buffer bound, indices is an offset into that buffer, so the closure can repeat
// the same pointer value in a replay.
extern "C" void __wrap_glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
  if (recording)
  {
    // Indices in client memory may be gone by the replay.
    if (!Binding(GL_ELEMENT_ARRAY_BUFFER_BINDING)) recording->Refuse("glDrawElements from client memory");
    recording->Add([=] { __real_glDrawElements(mode, count, type, indices); });
    // Only glDrawElements is counted, so GetDrawCount leaves glDrawArrays calls out.
    recording->CountDraw();
  }
  __real_glDrawElements(mode, count, type, indices);
}

// Queries reach the driver in the recorded frame, so they do in the replay.
extern "C" void __real_glGetIntegerv(GLenum name, GLint* values);
// The replay writes into a 16-value scratch array and drops the result, because the caller's
// pointer is not kept.
extern "C" void __wrap_glGetIntegerv(GLenum name, GLint* values)
{
  if (recording)
    recording->Add([=] {
      GLint ignored[16];
      __real_glGetIntegerv(name, ignored);
    });
  __real_glGetIntegerv(name, values);
}

extern "C" GLenum __real_glGetError();
// The replayed call reads and clears the driver's error flag at the same point as the recorded one
// did.
extern "C" GLenum __wrap_glGetError()
{
  if (recording) recording->Add([] { __real_glGetError(); });
  return __real_glGetError();
}

extern "C" GLboolean __real_glIsTexture(GLuint texture);
// The replay repeats the query for its driver cost alone; its result is dropped.
extern "C" GLboolean __wrap_glIsTexture(GLuint texture)
{
  if (recording) recording->Add([=] { __real_glIsTexture(texture); });
  return __real_glIsTexture(texture);
}

namespace
{
// Returns 0 when no buffer is bound to the target, which is how the two pointer wrappers detect
// client memory.
GLint Binding(GLenum which)
{
  GLint name = 0;
  __real_glGetIntegerv(which, &name);
  return name;
}
}  // namespace

// ---- Later versions, through GLEW's pointers -----------------------------------------

namespace
{
// One GLEW entry: its pointer, the recording function put there while a
// frame is recorded, and the driver's function kept meanwhile.
struct SWAP
{
  // Address of GLEW's function pointer for this entry.
  void** slot;
  // The Record_ function that Begin writes into the slot.
  void* recorder;
  // Where Begin saves the driver's pointer; the Record_ function and its closures call through it.
  void** original;
};
// A function-local static, so that Register, which runs from namespace-scope initialisers, always
// finds the list constructed.
std::vector<SWAP>& Swaps()
{
  static std::vector<SWAP> swaps;
  return swaps;
}
// Returns true only so that the call can initialise a namespace-scope bool at start-up.
bool Register(void** slot, void* recorder, void** original)
{
  Swaps().push_back({slot, recorder, original});
  return true;
}
}  // namespace

// Each use defines, in an anonymous namespace, the saved driver pointer, a Record_ function whose
// body is the last argument, and a bool whose initialiser registers all three. The body
// dereferences recording unchecked, which is sound only while Begin has the function installed. In
// GLREPLAY_GLEW_ARRAY, the closure declares its own values pointing at the copy, so the same args
// list reaches the copy instead of the caller's array. For example, Uniform4fv with count 3 copies
// 12 floats.
#define GLREPLAY_GLEW_ENTRY(ret, var, params, ...)                                                       \
  namespace                                                                                              \
  {                                                                                                      \
  decltype(var) original_##var = nullptr;                                                                \
  ret GLAPIENTRY Record_##var params { __VA_ARGS__; }                                                    \
  const bool registered_##var = Register(reinterpret_cast<void**>(&var),                                 \
                                         reinterpret_cast<void*>(&Record_##var),                         \
                                         reinterpret_cast<void**>(&original_##var));                     \
  }
// Arguments all values.
#define GLREPLAY_GLEW(var, params, args) \
  GLREPLAY_GLEW_ENTRY(void, var, params, recording->Add([=] { original_##var args; }); original_##var args)
// Arguments all values and n values read from `values`, each of type T.
#define GLREPLAY_GLEW_ARRAY(var, T, n, params, args)       \
  GLREPLAY_GLEW_ENTRY(void, var, params, {               \
    auto kept = Keep<T>(values, (size_t)(n));              \
    recording->Add([=] {                                   \
      const T* values = kept->data();                      \
      original_##var args;                                 \
    });                                                    \
    original_##var args;                                   \
  })
// The refused call still reaches the driver and its value is returned, so the recorded frame goes
// on unchanged.
#define GLREPLAY_GLEW_REFUSE(ret, var, params, args) \
  GLREPLAY_GLEW_ENTRY(ret, var, params, recording->Refuse(#var); return original_##var args)

// Each entry is registered at static initialisation but changes nothing until Begin swaps it in.
GLREPLAY_GLEW(__glewUseProgram, (GLuint program), (program))
GLREPLAY_GLEW(__glewUniform1f, (GLint l, GLfloat a), (l, a))
GLREPLAY_GLEW(__glewUniform2f, (GLint l, GLfloat a, GLfloat b), (l, a, b))
GLREPLAY_GLEW(__glewUniform3f, (GLint l, GLfloat a, GLfloat b, GLfloat c), (l, a, b, c))
GLREPLAY_GLEW(__glewUniform4f, (GLint l, GLfloat a, GLfloat b, GLfloat c, GLfloat d), (l, a, b, c, d))
GLREPLAY_GLEW(__glewUniform1i, (GLint l, GLint a), (l, a))
GLREPLAY_GLEW(__glewUniform2i, (GLint l, GLint a, GLint b), (l, a, b))
GLREPLAY_GLEW_ARRAY(__glewUniform1fv, GLfloat, count, (GLint l, GLsizei count, const GLfloat* values),
                    (l, count, values))
GLREPLAY_GLEW_ARRAY(__glewUniform2fv, GLfloat, 2 * count, (GLint l, GLsizei count, const GLfloat* values),
                    (l, count, values))
GLREPLAY_GLEW_ARRAY(__glewUniform3fv, GLfloat, 3 * count, (GLint l, GLsizei count, const GLfloat* values),
                    (l, count, values))
GLREPLAY_GLEW_ARRAY(__glewUniform4fv, GLfloat, 4 * count, (GLint l, GLsizei count, const GLfloat* values),
                    (l, count, values))
GLREPLAY_GLEW_ARRAY(__glewUniform1iv, GLint, count, (GLint l, GLsizei count, const GLint* values),
                    (l, count, values))
GLREPLAY_GLEW_ARRAY(__glewUniformMatrix3fv, GLfloat, 9 * count,
                    (GLint l, GLsizei count, GLboolean transpose, const GLfloat* values),
                    (l, count, transpose, values))
GLREPLAY_GLEW_ARRAY(__glewUniformMatrix4fv, GLfloat, 16 * count,
                    (GLint l, GLsizei count, GLboolean transpose, const GLfloat* values),
                    (l, count, transpose, values))
GLREPLAY_GLEW(__glewActiveTexture, (GLenum unit), (unit))
GLREPLAY_GLEW(__glewBlendEquation, (GLenum mode), (mode))
GLREPLAY_GLEW(__glewBlendFuncSeparate, (GLenum a, GLenum b, GLenum c, GLenum d), (a, b, c, d))
GLREPLAY_GLEW(__glewStencilOpSeparate, (GLenum face, GLenum a, GLenum b, GLenum c), (face, a, b, c))
GLREPLAY_GLEW(__glewStencilFuncSeparate, (GLenum face, GLenum f, GLint r, GLuint m), (face, f, r, m))
GLREPLAY_GLEW(__glewBindBuffer, (GLenum target, GLuint buffer), (target, buffer))
GLREPLAY_GLEW(__glewBindFramebuffer, (GLenum target, GLuint buffer), (target, buffer))
GLREPLAY_GLEW(__glewBindRenderbuffer, (GLenum target, GLuint buffer), (target, buffer))
GLREPLAY_GLEW(__glewFramebufferTexture2D, (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level),
              (target, attachment, textarget, texture, level))
GLREPLAY_GLEW(__glewFramebufferRenderbuffer, (GLenum target, GLenum attachment, GLenum rtarget, GLuint buffer),
              (target, attachment, rtarget, buffer))
GLREPLAY_GLEW(__glewRenderbufferStorage, (GLenum target, GLenum format, GLsizei w, GLsizei h), (target, format, w, h))
GLREPLAY_GLEW(__glewGenerateMipmap, (GLenum target), (target))
GLREPLAY_GLEW(__glewEnableVertexAttribArray, (GLuint index), (index))
GLREPLAY_GLEW(__glewDisableVertexAttribArray, (GLuint index), (index))
GLREPLAY_GLEW_ENTRY(void, __glewVertexAttribPointer,
                    (GLuint index, GLint size, GLenum type, GLboolean normalised, GLsizei stride, const void* pointer), {
                      // Client memory may be gone by the replay; buffer offsets stay.
                      if (!Binding(GL_ARRAY_BUFFER_BINDING)) recording->Refuse("glVertexAttribPointer to client memory");
                      recording->Add([=] { original___glewVertexAttribPointer(index, size, type, normalised, stride, pointer); });
                      original___glewVertexAttribPointer(index, size, type, normalised, stride, pointer);
                    })
GLREPLAY_GLEW(__glewVertexAttribFormat,
              (GLuint index, GLint size, GLenum type, GLboolean normalised, GLuint offset),
              (index, size, type, normalised, offset))
GLREPLAY_GLEW(__glewVertexAttribBinding, (GLuint index, GLuint binding), (index, binding))
GLREPLAY_GLEW(__glewBindVertexBuffer, (GLuint binding, GLuint buffer, GLintptr offset, GLsizei stride),
              (binding, buffer, offset, stride))
// Three arrays of count values each: buffers, offsets and strides.
GLREPLAY_GLEW_ENTRY(void, __glewBindVertexBuffers,
                    (GLuint first, GLsizei count, const GLuint* buffers, const GLintptr* offsets, const GLsizei* strides), {
                      auto keptBuffers = Keep(buffers, (size_t)count);
                      auto keptOffsets = Keep(offsets, (size_t)count);
                      auto keptStrides = Keep(strides, (size_t)count);
                      recording->Add([=] {
                        // An array that was null in the recorded call is passed as null again,
                        // rather than as the data of an empty copy.
                        original___glewBindVertexBuffers(first, count, buffers ? keptBuffers->data() : nullptr,
                                                         offsets ? keptOffsets->data() : nullptr,
                                                         strides ? keptStrides->data() : nullptr);
                      });
                      original___glewBindVertexBuffers(first, count, buffers, offsets, strides);
                    })
GLREPLAY_GLEW_ENTRY(GLenum, __glewCheckFramebufferStatus, (GLenum target), {
  recording->Add([=] { original___glewCheckFramebufferStatus(target); });
  return original___glewCheckFramebufferStatus(target);
})
GLREPLAY_GLEW_ENTRY(GLint, __glewGetUniformLocation, (GLuint program, const GLchar* name), {
  std::string kept = name ? name : "";
  recording->Add([=] { original___glewGetUniformLocation(program, kept.c_str()); });
  return original___glewGetUniformLocation(program, name);
})
GLREPLAY_GLEW_ENTRY(GLint, __glewGetAttribLocation, (GLuint program, const GLchar* name), {
  std::string kept = name ? name : "";
  recording->Add([=] { original___glewGetAttribLocation(program, kept.c_str()); });
  return original___glewGetAttribLocation(program, name);
})
GLREPLAY_GLEW_REFUSE(void, __glewBufferData, (GLenum target, GLsizeiptr size, const void* data, GLenum usage),
                     (target, size, data, usage))
GLREPLAY_GLEW_REFUSE(void, __glewBufferSubData, (GLenum target, GLintptr offset, GLsizeiptr size, const void* data),
                     (target, offset, size, data))
GLREPLAY_GLEW_REFUSE(void, __glewGenBuffers, (GLsizei n, GLuint* names), (n, names))
GLREPLAY_GLEW_REFUSE(void, __glewGenFramebuffers, (GLsizei n, GLuint* names), (n, names))
GLREPLAY_GLEW_REFUSE(void, __glewGenRenderbuffers, (GLsizei n, GLuint* names), (n, names))
GLREPLAY_GLEW_REFUSE(void, __glewDeleteBuffers, (GLsizei n, const GLuint* names), (n, names))
GLREPLAY_GLEW_REFUSE(void, __glewDeleteFramebuffers, (GLsizei n, const GLuint* names), (n, names))
GLREPLAY_GLEW_REFUSE(void, __glewDeleteRenderbuffers, (GLsizei n, const GLuint* names), (n, names))
GLREPLAY_GLEW_REFUSE(GLuint, __glewCreateProgram, (), ())
GLREPLAY_GLEW_REFUSE(GLuint, __glewCreateShader, (GLenum type), (type))
GLREPLAY_GLEW_REFUSE(void, __glewLinkProgram, (GLuint program), (program))

// ---- Recording and replay ------------------------------------------------------------

void GLREPLAY::Begin()
{
  // Each recording starts from nothing, so a GLREPLAY can be recorded again without keeping the
  // calls, refusal or draw count of an earlier frame.
  calls.clear();
  refused.clear();
  draws = 0;
  // The driver's pointer is saved first because both the recorder and its closures call it. A null
  // slot is left null, since its recorder would call a null original.
  for (SWAP& swap : Swaps())
  {
    *swap.original = *swap.slot;
    // An entry the driver does not have stays empty.
    if (*swap.slot) *swap.slot = swap.recorder;
  }
  // Set only after the swaps, and nothing on this thread makes a GL call in between, so no Record_
  // function runs while recording is still null.
  recording = this;
}

bool GLREPLAY::End()
{
  // Cleared first, so from here on the __wrap_ functions only pass calls on.
  recording = nullptr;
  for (SWAP& swap : Swaps())
  {
    // Only slots that still hold the recorder are restored; a slot given another pointer since
    // Begin is left as it is.
    if (*swap.slot == swap.recorder) *swap.slot = *swap.original;
  }
  // False whenever any refused call happened since Begin; the calls recorded so far are kept
  // either way.
  return refused.empty();
}

void GLREPLAY::Play() const
{
  // Calls run in the order they were recorded; each one goes straight to the driver, so replaying
  // during a recording adds nothing to it.
  for (const std::function<void()>& call : calls) call();
}
