// Shared pieces of the scene, pass and renderer tests: a drawing fixture
// with the platform factory, the renderer's services and the shader library
// in place, a screen of the fixture's frame-buffer size, and quads and cubes
// made straight from vertex arrays.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "GLFixture.h"
#include "Platforms/PlatformFactory.h"
#include "graphic/render/GRPRenderServicesGL.h"
#include "graphic/render/GRPRenderStatistics.h"
#include "graphic/render/GRPScreen.h"
#include "graphic/render/GRPShader.h"
#include "graphic/scene/GRPElement.h"
#include "graphic/scene/GRPMesh.h"
#include "graphic/scene/GRPNode.h"

class RENDERFIXTURE : public GLFIXTURE
{
 protected:
  void SetUp() override
  {
    GLFIXTURE::SetUp();
    if (IsSkipped()) return;
    GRPRENDERSERVICESGL::GetInstance()->Install();
    GRPSHADERLIBRARY::GetInstance()->Load();
    screen.SetWidth(kWidth);
    screen.SetHeight(kHeight);
    ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
  }

  void TearDown() override
  {
    // A skipped set-up made nothing and has no context to clean up.
    if (IsSkipped()) return;
    GRPSHADERLIBRARY::DelInstance();
    GRPRENDERSERVICESGL::GetInstance()->Uninstall();
    GLFIXTURE::TearDown();
  }

  static GRPSHADERPROGRAM* Program(const char* key) { return GRPSHADERLIBRARY::GetInstance()->GetProgramByKey(key); }

  // An element of two triangles covering x, y in [-half, half] at depth z,
  // with its program (may be null) and node (may be null).
  static GRPELEMENT* Quad(float half, float z, GRPSHADERPROGRAM* program, GRPNODE* node = nullptr)
  {
    const float p[] = {-half, -half, z, half, -half, z, half, half, z, -half, -half, z, half, half, z, -half, half, z};
    return FromTriangles(std::vector<float>(p, p + 18), program, node);
  }

  // A cube of side 2 x half round the origin, faces wound outwards.
  static GRPELEMENT* Cube(float half, GRPSHADERPROGRAM* program, GRPNODE* node = nullptr)
  {
    std::vector<float> p;
    // Each face: the axis it faces, and its sign.
    for (int axis = 0; axis < 3; axis++)
    {
      for (int sign = -1; sign <= 1; sign += 2)
      {
        const int u = (axis + 1) % 3;
        const int v = (axis + 2) % 3;
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        const int order[6] = {0, 1, 2, 0, 2, 3};
        for (int k = 0; k < 6; k++)
        {
          const int corner = sign > 0 ? order[k] : order[5 - k];
          float point[3];
          point[axis] = sign * half;
          point[u] = corners[corner][0] * half;
          point[v] = corners[corner][1] * half;
          p.insert(p.end(), point, point + 3);
        }
      }
    }
    return FromTriangles(p, program, node);
  }

  static GRPELEMENT* FromTriangles(const std::vector<float>& positions, GRPSHADERPROGRAM* program, GRPNODE* node)
  {
    const uint32_t count = (uint32_t)positions.size() / 3;
    std::vector<float> normals(positions.size(), 0.0f);
    for (uint32_t c = 0; c < count; c++) normals[c * 3 + 2] = 1.0f;
    std::vector<float> coordinates(count * 2, 0.0f);
    GRPMESH* mesh = new GRPMESH();
    EXPECT_TRUE(mesh->LoadModel(count, positions.data(), normals.data(), coordinates.data()));
    GRPELEMENT* element = new GRPELEMENT();
    element->SetMesh(mesh);
    element->SetRenderMode(GL_TRIANGLES);
    if (program) element->SetProgram(program);
    if (node) element->SetNode(node);
    return element;
  }

  static GLPIXEL Rgb(float red, float green, float blue)
  {
    return {(uint8_t)lroundf(red * 255.0f), (uint8_t)lroundf(green * 255.0f), (uint8_t)lroundf(blue * 255.0f), 255};
  }

  static GLPIXEL Centre() { return Pixel(kWidth / 2, kHeight / 2); }

  PlatformFactory factory;
  GRPSCREEN screen;
};
