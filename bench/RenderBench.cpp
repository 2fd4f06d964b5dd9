// CPU time of one frame of a scene of 1,000 cubes, each with its own mesh,
// node and place: drawn by the renderer (scene update, pass state, element
// order, matrices, uniforms and draws) against the same frame drawn by plain
// OpenGL calls (one program, one matrix product and one draw per cube).
// Both wait for the frame with glFinish, so the rasteriser's work is not
// queued from one iteration to the next; the time is the calling thread's.
// Without an X display with GLX both sides are skipped.
#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Platforms/Windows/GRPWindowsContext.h"
#include "Platforms/Windows/GRPWindowsScreen.h"
#include "graphic/render/GRPRenderStatistics.h"
#include "graphic/render/GRPRenderer.h"
#include "graphic/render/GRPScene.h"
#include "graphic/render/GRPShader.h"
#include "graphic/render/GRPViewport.h"
#include "graphic/scene/GRPCamera.h"
#include "graphic/scene/GRPElement.h"
#include "graphic/scene/GRPMesh.h"
#include "graphic/scene/GRPNode.h"
#include "graphic/scene/GRPObject.h"
#include "host/HostX11.h"

namespace
{
constexpr int kCubes = 1000;
constexpr int kSize = 64;

// The window and context, made once for the program.
struct RENDERBENCHHOST
{
  RENDERBENCHHOST()
  {
    if (!host::X11Display()) return;
    screen = new GRPWINDOWSSCREEN();
    screen->width = kSize;
    screen->height = kSize;
    context = new GRPWINDOWSCONTEXT();
    context->SetScreen(screen);
    context->SetSampleCount(0);
    ready = context->Create(nullptr) && context->MakeCurrent();
  }
  bool ready = false;
  GRPWINDOWSSCREEN* screen = nullptr;
  GRPWINDOWSCONTEXT* context = nullptr;
};

RENDERBENCHHOST* Host()
{
  static RENDERBENCHHOST* host = new RENDERBENCHHOST();
  return host->ready && host->context->MakeCurrent() ? host : nullptr;
}

// The 36 corners of a cube of side 0.2, faces wound outwards.
std::vector<float> CubeCorners()
{
  std::vector<float> corners;
  const float half = 0.1f;
  const float square[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  const int order[6] = {0, 1, 2, 0, 2, 3};
  for (int axis = 0; axis < 3; axis++)
  {
    for (int sign = -1; sign <= 1; sign += 2)
    {
      for (int k = 0; k < 6; k++)
      {
        const int corner = sign > 0 ? order[k] : order[5 - k];
        float point[3];
        point[axis] = sign * half;
        point[(axis + 1) % 3] = square[corner][0] * half;
        point[(axis + 2) % 3] = square[corner][1] * half;
        corners.insert(corners.end(), point, point + 3);
      }
    }
  }
  return corners;
}

// Cube c sits on a 10 x 10 x 10 grid round the origin.
void CubePlace(int c, float& x, float& y, float& z)
{
  x = (float)(c % 10) * 0.3f - 1.35f;
  y = (float)((c / 10) % 10) * 0.3f - 1.35f;
  z = (float)(c / 100) * 0.3f - 1.35f;
}

// The renderer with one scene seen from (4, 3, 5) by its default camera
// through its default viewport; null when it cannot be set up.
std::unique_ptr<GRPRENDERER> MakeRenderer(RENDERBENCHHOST* host, GRPSCENE** made)
{
  auto renderer = std::make_unique<GRPRENDERER>(host->screen, host->context, false);
  GRPSCENE* scene = new GRPSCENE(host->screen);
  renderer->AddScene(scene);
  if (!renderer->Ini()) return nullptr;
  scene->GetCamera()->SetPosition(4.0f, 3.0f, 5.0f);
  *made = scene;
  return renderer;
}

void FrameOurs(benchmark::State& state)
{
  RENDERBENCHHOST* host = Host();
  if (!host)
  {
    state.SkipWithError("no X display with GLX");
    return;
  }
  GRPSCENE* scene = nullptr;
  std::unique_ptr<GRPRENDERER> renderer = MakeRenderer(host, &scene);
  if (!renderer)
  {
    state.SkipWithError("renderer set-up failed");
    return;
  }

  const std::vector<float> corners = CubeCorners();
  const std::vector<float> normals(corners.size(), 0.0f);
  const std::vector<float> coordinates(corners.size() / 3 * 2, 0.0f);
  GRPOBJECT* object = new GRPOBJECT();
  GRPSHADERPROGRAM* program = GRPSHADERLIBRARY::GetInstance()->GetProgramByKey("BAS");
  for (int c = 0; c < kCubes; c++)
  {
    GRPMESH* mesh = new GRPMESH();
    mesh->LoadModel((uint32_t)corners.size() / 3, corners.data(), normals.data(), coordinates.data());
    GRPNODE* node = scene->CreateNode();
    float x, y, z;
    CubePlace(c, x, y, z);
    node->SetPosition(x, y, z);
    GRPELEMENT* element = new GRPELEMENT();
    element->SetMesh(mesh);
    element->SetRenderMode(GL_TRIANGLES);
    element->SetNode(node);
    element->SetProgram(program);
    object->AddElement(element);
  }
  scene->AddObject(object);
  renderer->Update();
  renderer->SetClearColor(GRPCOLOR(0.1f, 0.1f, 0.1f, 1.0f));
  renderer->Render();
  glFinish();

  for (auto _ : state)
  {
    renderer->Render();
    glFinish();
  }
  state.counters["draws"] = (double)GRPRENDERSTATISTICS::drawcalls;
  renderer->End();
}

// The same frame with plain GL: the cubes' buffers, one program, and per cube
// the product of projection, view and model, one uniform and one draw.
void FrameReference(benchmark::State& state)
{
  RENDERBENCHHOST* host = Host();
  if (!host)
  {
    state.SkipWithError("no X display with GLX");
    return;
  }
  const char* vertex =
      "attribute vec4 a_position;\n"
      "uniform mat4 mvp;\n"
      "void main() { gl_Position = mvp * a_position; }\n";
  const char* fragment = "void main() { gl_FragColor = vec4(1.0); }\n";
  GLuint shaders[2] = {glCreateShader(GL_VERTEX_SHADER), glCreateShader(GL_FRAGMENT_SHADER)};
  glShaderSource(shaders[0], 1, &vertex, nullptr);
  glShaderSource(shaders[1], 1, &fragment, nullptr);
  GLuint program = glCreateProgram();
  for (GLuint shader : shaders)
  {
    glCompileShader(shader);
    glAttachShader(program, shader);
  }
  glBindAttribLocation(program, 0, "a_position");
  glLinkProgram(program);
  const GLint mvplocation = glGetUniformLocation(program, "mvp");

  const std::vector<float> corners = CubeCorners();
  std::vector<uint16_t> indices(corners.size() / 3);
  for (size_t c = 0; c < indices.size(); c++) indices[c] = (uint16_t)c;
  std::vector<GLuint> buffers(2 * kCubes);
  glGenBuffers((GLsizei)buffers.size(), buffers.data());
  std::vector<float> places(3 * kCubes);
  for (int c = 0; c < kCubes; c++)
  {
    glBindBuffer(GL_ARRAY_BUFFER, buffers[2 * c]);
    glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(corners.size() * sizeof(float)), corners.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[2 * c + 1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)(indices.size() * sizeof(uint16_t)), indices.data(),
                 GL_STATIC_DRAW);
    CubePlace(c, places[3 * c], places[3 * c + 1], places[3 * c + 2]);
  }

  // The view-projection of the renderer's frame, taken from a renderer set
  // up as for that frame, so that both sides draw the same pixels.
  GRPMATRIX viewprojection;
  {
    GRPSCENE* scene = nullptr;
    std::unique_ptr<GRPRENDERER> renderer = MakeRenderer(host, &scene);
    if (!renderer)
    {
      state.SkipWithError("renderer set-up failed");
      return;
    }
    GRPVIEWPORT* viewport = scene->GetViewport();
    viewport->UpdateProjection();
    GRPCAMERA* camera = scene->GetCamera();
    camera->BuildLookAtMatrix();
    viewprojection.GetMultiplication(viewport->GetProjectionMatrix(), camera->GetViewMatrix());
    renderer->End();
  }

  auto frame = [&]() {
    glViewport(0, 0, kSize, kSize);
    glClearColor(0.1f, 0.1f, 0.1f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glUseProgram(program);
    for (int c = 0; c < kCubes; c++)
    {
      GRPMATRIX model(1);
      model.m[12] = places[3 * c];
      model.m[13] = places[3 * c + 1];
      model.m[14] = places[3 * c + 2];
      GRPMATRIX mvp;
      mvp.GetMultiplication(&viewprojection, &model);
      glUniformMatrix4fv(mvplocation, 1, GL_FALSE, mvp.m);
      glBindBuffer(GL_ARRAY_BUFFER, buffers[2 * c]);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[2 * c + 1]);
      glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
      glEnableVertexAttribArray(0);
      glDrawElements(GL_TRIANGLES, (GLsizei)indices.size(), GL_UNSIGNED_SHORT, nullptr);
    }
  };
  frame();
  glFinish();
  for (auto _ : state)
  {
    frame();
    glFinish();
  }

  glDisableVertexAttribArray(0);
  glUseProgram(0);
  glDeleteBuffers((GLsizei)buffers.size(), buffers.data());
  glDeleteProgram(program);
  for (GLuint shader : shaders) glDeleteShader(shader);
}
}  // namespace

BENCHMARK(FrameOurs)->Name("SceneFrame1000/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(FrameReference)->Name("SceneFrame1000/reference")->Unit(benchmark::kMicrosecond);
