// Renderer services over real OpenGL for the scene model's drawing tests:
// programs compiled from the test's own shaders with the attribute indices
// the vertex record needs, their uniform locations, the current program and
// the bound buffers. Everything else answers "none".
#pragma once

#include <GL/glew.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "graphic/scene/GRPRenderServices.h"

// The renderer only sees GRPSHADERPROGRAM pointers; this struct is that pointer reinterpreted, and
// Get and From convert between the two views.
struct SCENEGLPROGRAM
{
  GLuint name = 0;
  // Indexed by GRPSHADERLOCATION and filled after a successful link; -1 where the program lacks
  // the name.
  int locations[GRPSHADERLOCATION_COUNT];
  GRPSHADERPROGRAM* Get() { return reinterpret_cast<GRPSHADERPROGRAM*>(this); }
  static SCENEGLPROGRAM* From(GRPSHADERPROGRAM* program) { return reinterpret_cast<SCENEGLPROGRAM*>(program); }
};

class SCENEGLSERVICES : public GRPRENDERSERVICES
{
 public:
  // Registers itself as the global services and clears them again in the destructor, so only one
  // instance should exist at a time.
  SCENEGLSERVICES() { GRPRENDERSERVICES::Set(this); }
  ~SCENEGLSERVICES() override
  {
    GRPRENDERSERVICES::Set(nullptr);
    // Deletes the GL program of each program built; the unique pointers free the structs.
    for (auto& program : programs) glDeleteProgram(program->name);
  }

  // Compiles and links; attributes go to the indices of the vertex record.
  // Null, with the log printed, when the shaders do not build.
  SCENEGLPROGRAM* Build(const char* vertex, const char* fragment)
  {
    GLuint shaders[2] = {Compile(GL_VERTEX_SHADER, vertex), Compile(GL_FRAGMENT_SHADER, fragment)};
    if (!shaders[0] || !shaders[1]) return nullptr;
    auto program = std::make_unique<SCENEGLPROGRAM>();
    program->name = glCreateProgram();
    for (GLuint shader : shaders) glAttachShader(program->name, shader);
    // Index 5 has no name and stays unbound; indices 0 to 7 are fixed by the vertex record.
    const char* attributes[] = {"a_position", "a_normal", "a_binormal", "a_tangent", "a_texCoord", nullptr,
                                "a_boneIndices", "a_boneWeights"};
    for (GLuint index = 0; index < 8; index++)
      if (attributes[index]) glBindAttribLocation(program->name, index, attributes[index]);
    GLint maxattributes = 0;
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &maxattributes);
    // Morph targets take indices 8 onward, at most twelve and no more than GL allows: with 16
    // attributes k runs 0 to 7, binding a_positionMorph1 to 8 through a_positionMorph8 to 15.
    for (GLuint k = 0; k < 12 && static_cast<GLint>(8 + k) < maxattributes; k++)
    {
      const std::string morph = "a_positionMorph" + std::to_string(k + 1);
      glBindAttribLocation(program->name, 8 + k, morph.c_str());
    }
    glLinkProgram(program->name);
    // The shaders can go once linking is done; the program keeps what it needs.
    for (GLuint shader : shaders) glDeleteShader(shader);
    GLint linked = 0;
    glGetProgramiv(program->name, GL_LINK_STATUS, &linked);
    if (!linked)
    {
      char log[2048] = {0};
      glGetProgramInfoLog(program->name, sizeof(log), nullptr, log);
      std::fprintf(stderr, "link: %s\n", log);
      glDeleteProgram(program->name);
      return nullptr;
    }
    for (int which = 0; which < GRPSHADERLOCATION_COUNT; which++)
    {
      const char* uniform = GRPSHADERLOCATION_NAMES[which];
      // Names starting with "a_" are looked up as attributes and the others as uniforms.
      program->locations[which] = (uniform[0] == 'a' && uniform[1] == '_')
                                      ? glGetAttribLocation(program->name, uniform)
                                      : glGetUniformLocation(program->name, uniform);
    }
    // The vector owns the program, and the returned pointer stays valid until the services are
    // destroyed.
    programs.push_back(std::move(program));
    return programs.back().get();
  }

  GRPSHADERPROGRAM* GetProgramByKey(const char* key) override
  {
    // count is checked first because operator[] would insert an empty entry for an unknown key.
    return byKey.count(key) ? byKey[key]->Get() : nullptr;
  }
  uint32_t GetProgramID(GRPSHADERPROGRAM* program) override { return GetProgramGLName(program); }
  unsigned int GetProgramGLName(GRPSHADERPROGRAM* program) override
  {
    return program ? SCENEGLPROGRAM::From(program)->name : 0;
  }
  int GetLocation(GRPSHADERPROGRAM* program, GRPSHADERLOCATION which) override
  {
    return program ? SCENEGLPROGRAM::From(program)->locations[which] : -1;
  }
  void UseProgram(GRPSHADERPROGRAM* program) override
  {
    current = program;
    glUseProgram(program ? SCENEGLPROGRAM::From(program)->name : 0);
  }
  GRPSHADERPROGRAM* GetCurrentProgram() override { return current; }
  // -1 when no program is current, where GetProgramGLName gives 0 for null.
  int GetCurrentProgramGLName() override { return current ? static_cast<int>(GetProgramGLName(current)) : -1; }
  unsigned int GetBoundVertexBuffer() override { return vertexbuffer; }
  // The buffer setters only record the name; they make no GL call.
  void SetBoundVertexBuffer(unsigned int name) override { vertexbuffer = name; }
  unsigned int GetBoundIndexBuffer() override { return indexbuffer; }
  void SetBoundIndexBuffer(unsigned int name) override { indexbuffer = name; }
  int GetMaxVertexAttributes() override
  {
    GLint count = 0;
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &count);
    return count;
  }
  // Counters that tests read after drawing.
  void CountBufferBind() override { bufferbinds++; }
  void CountDrawCall(unsigned int triangles) override
  {
    drawcalls++;
    this->triangles += triangles;
  }

  std::map<std::string, SCENEGLPROGRAM*> byKey;
  GRPSHADERPROGRAM* current = nullptr;
  unsigned int vertexbuffer = 0;
  unsigned int indexbuffer = 0;
  int bufferbinds = 0;
  int drawcalls = 0;
  unsigned int triangles = 0;

 private:
  // Returns the shader name, or 0 after printing the log and deleting the shader when compilation
  // fails.
  static GLuint Compile(GLenum type, const char* source)
  {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled) return shader;
    char log[2048] = {0};
    glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
    std::fprintf(stderr, "compile: %s\n", log);
    glDeleteShader(shader);
    return 0;
  }

  std::vector<std::unique_ptr<SCENEGLPROGRAM>> programs;
};
