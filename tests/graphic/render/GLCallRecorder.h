// Replaces the state cache's GL entry points by recorders that note each
// call that reaches the driver ("Enable 0xb71") and then make it.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "graphic/render/GRPOpenGL.h"

// Records which GL state calls reach the driver through the dispatch table. Construction empties
// the shared list and points each listed entry of grpopengldispatch at a lambda that notes the
// call and then forwards it to the same entry of grpopengldispatchdefault. Take hands back what
// was noted and empties the list. Destruction copies the whole default table back, so every entry
// is reset. The list is one function-local static, so every live recorder notes into it.
class GLCALLRECORDER
{
 public:
  GLCALLRECORDER()
  {
    // Calls noted by an earlier recorder would otherwise show up in this one's first Take.
    calls().clear();
    GRPOPENGLDISPATCH& gl = grpopengldispatch;
    // The lambdas capture nothing and reach the list only through the static calls().
    gl.Enable = [](GLenum c) { Note("Enable", {c}); grpopengldispatchdefault.Enable(c); };
    gl.Disable = [](GLenum c) { Note("Disable", {c}); grpopengldispatchdefault.Disable(c); };
    gl.ColorMask = [](GLboolean r, GLboolean g, GLboolean b, GLboolean a) {
      Note("ColorMask", {r, g, b, a});
      grpopengldispatchdefault.ColorMask(r, g, b, a);
    };
    gl.ActiveTexture = [](GLenum u) { Note("ActiveTexture", {u}); grpopengldispatchdefault.ActiveTexture(u); };
    gl.DepthMask = [](GLboolean on) { Note("DepthMask", {on}); grpopengldispatchdefault.DepthMask(on); };
    gl.DepthFunc = [](GLenum f) { Note("DepthFunc", {f}); grpopengldispatchdefault.DepthFunc(f); };
    gl.ClearColor = [](GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
      // Only the name is noted: the float arguments are not recorded.
      Note("ClearColor", {});
      grpopengldispatchdefault.ClearColor(r, g, b, a);
    };
    gl.CullFace = [](GLenum f) { Note("CullFace", {f}); grpopengldispatchdefault.CullFace(f); };
    gl.Scissor = [](GLint x, GLint y, GLsizei w, GLsizei h) {
      // Negative coordinates are cast to unsigned, so an x of -1 reads as 0xffffffff.
      Note("Scissor", {(unsigned)x, (unsigned)y, (unsigned)w, (unsigned)h});
      grpopengldispatchdefault.Scissor(x, y, w, h);
    };
    gl.BlendFunc = [](GLenum s, GLenum d) { Note("BlendFunc", {s, d}); grpopengldispatchdefault.BlendFunc(s, d); };
    gl.BlendEquation = [](GLenum m) { Note("BlendEquation", {m}); grpopengldispatchdefault.BlendEquation(m); };
    gl.StencilOp = [](GLenum a, GLenum b, GLenum c) {
      Note("StencilOp", {a, b, c});
      grpopengldispatchdefault.StencilOp(a, b, c);
    };
    gl.StencilFunc = [](GLenum f, GLint r, GLuint m) {
      Note("StencilFunc", {f, (unsigned)r, m});
      grpopengldispatchdefault.StencilFunc(f, r, m);
    };
    gl.StencilMask = [](GLuint m) { Note("StencilMask", {m}); grpopengldispatchdefault.StencilMask(m); };
    gl.UseProgram = [](GLuint p) { Note("UseProgram", {p}); grpopengldispatchdefault.UseProgram(p); };
  }
  ~GLCALLRECORDER() { grpopengldispatch = grpopengldispatchdefault; }

  // The calls noted since the last Take, and forgets them.
  std::vector<std::string> Take()
  {
    std::vector<std::string> taken;
    // Swapping leaves the static list empty without copying its strings.
    taken.swap(calls());
    return taken;
  }

  static std::vector<std::string>& calls()
  {
    static std::vector<std::string> list;
    return list;
  }

 private:
  static void Note(const char* name, std::initializer_list<unsigned> arguments)
  {
    std::string call = name;
    char number[16];
    for (unsigned argument : arguments)
    {
      // An argument of 255 appends " 0xff". A 32-bit value needs at most eleven characters plus
      // the terminator, which fits in number.
      snprintf(number, sizeof(number), " 0x%x", argument);
      call += number;
    }
    calls().push_back(call);
  }
};
