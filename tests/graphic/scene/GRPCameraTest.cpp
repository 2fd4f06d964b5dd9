#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "FakeRenderServices.h"
#include "TraceRecorder.h"
#include "graphic/scene/GRPCamera.h"
#include "graphic/scene/GRPLight.h"
#include "graphic/scene/GRPMaterialLibrary.h"

TEST(GRPCameraTest, LensTableAsMeasured)
{
  const struct
  {
    float focallength;
    float fov;
  } rows[] = {{300.0f, 10.286f}, {200.0f, 10.286f}, {199.9f, 15.189f}, {100.0f, 15.189f}, {85.0f, 23.913f},
              {50.0f, 39.598f},  {49.9f, 54.432f},  {35.0f, 54.432f},  {28.0f, 65.47f},   {24.0f, 73.74f},
              {20.0f, 83.974f},  {19.9f, 100.389f}, {0.0f, 100.389f},  {-5.0f, 100.389f}};
  for (const auto& row : rows)
  {
    GRPCAMERA camera;
    camera.SetFocalLength(row.focallength);
    camera.SetFovFromFocalLength();
    EXPECT_FLOAT_EQ(row.fov, camera.GetFov()) << row.focallength;
  }
  // The rows follow 2 atan (18 / f) of a 36 mm gate, except the 100 mm row,
  // which the table keeps at the 135 mm value.
  for (float f : {200.0f, 85.0f, 50.0f, 35.0f, 28.0f, 24.0f, 20.0f})
  {
    const double formula = 2.0 * std::atan(18.0 / f) * 180.0 / M_PI;
    EXPECT_NEAR(formula, GRPCAMERA::GetFovOfFocalLength(f), 0.001) << f;
  }
  EXPECT_NEAR(2.0 * std::atan(18.0 / 135.0) * 180.0 / M_PI, GRPCAMERA::GetFovOfFocalLength(100.0f), 0.001);
  EXPECT_NEAR(2.0 * std::atan(18.0 / 15.0) * 180.0 / M_PI, GRPCAMERA::GetFovOfFocalLength(10.0f), 0.001);
}

TEST(GRPCameraTest, DefaultsAndAnimatedValues)
{
  GRPCAMERA camera;
  EXPECT_EQ(0, camera.GetName()->Compare(u"Default Camera Name"));
  EXPECT_FLOAT_EQ(54.0f, camera.GetFov());
  EXPECT_EQ(21, camera.GetSubjectType());
  EXPECT_EQ(21, camera.GetType());
  EXPECT_TRUE(camera.SetAnimatedValue(13, 0, 30.0, 0.0));
  EXPECT_FLOAT_EQ(30.0f, camera.GetFov());
  EXPECT_FALSE(camera.SetAnimatedValue(14, 0, 10.0, 0.0));
  EXPECT_FALSE(camera.SetAnimatedValue(15, 0, 10.0, 0.0));
  EXPECT_FLOAT_EQ(30.0f, camera.GetFov());
  EXPECT_TRUE(camera.SetAnimatedValue(1, 2, 4.0, 0.0));
  EXPECT_FLOAT_EQ(4.0f, camera.GetPosition()->y);
}

TEST(GRPCameraTest, LookAtWithoutAndWithTarget)
{
  GRPCAMERA camera;
  camera.BuildLookAtMatrix();
  EXPECT_FLOAT_EQ(-1.0f, camera.GetTargetPosition()->z);
  EXPECT_FLOAT_EQ(1.0f, camera.GetUpVector()->y);
  for (int c = 0; c < 16; c++) EXPECT_NEAR(GRPMATRIX::IDENTITY.m[c], camera.GetViewMatrix()->m[c], 1e-6) << c;
  EXPECT_FALSE(camera.IsDirty());
  EXPECT_TRUE(camera.IsChanged());

  GRPNODE origin;
  camera.SetPosition(0.0f, 0.0f, 10.0f);
  camera.SetTarget(&origin);
  camera.BuildLookAtMatrix();
  const GRPVECTOR* f = camera.GetForwardAxis();
  const GRPVECTOR* r = camera.GetRightAxis();
  const GRPVECTOR* u = camera.GetUpAxis();
  EXPECT_NEAR(1.0f, f->z, 1e-6);
  EXPECT_NEAR(1.0f, r->x, 1e-6);
  EXPECT_NEAR(1.0f, u->y, 1e-6);
  EXPECT_NEAR(-10.0f, camera.GetViewMatrix()->m[14], 1e-5);

  // A target off to the side: the view matrix maps it onto the -z axis.
  origin.SetPosition(10.0f, 0.0f, 10.0f);
  camera.BuildLookAtMatrix();
  const GRPVECTOR seen = camera.GetViewMatrix()->TransformPoint(10.0f, 0.0f, 10.0f);
  EXPECT_NEAR(0.0f, seen.x, 1e-5);
  EXPECT_NEAR(-10.0f, seen.z, 1e-5);

  // Clearing the target keeps the pointer but the camera ignores it.
  camera.SetTarget(nullptr);
  EXPECT_EQ(&origin, camera.GetTarget());
  camera.BuildLookAtMatrix();
  EXPECT_NEAR(-1.0f, camera.GetTargetPosition()->z - 10.0f, 1e-5);

  // Orbit round the target at its distance.
  camera.SetTarget(&origin);
  camera.SetPosition(10.0f, 0.0f, 15.0f);
  camera.SetOrbitPosition(0.0f, static_cast<float>(M_PI / 2));
  EXPECT_NEAR(15.0f, camera.GetPosition()->x, 1e-5);
  EXPECT_NEAR(10.0f, camera.GetPosition()->z, 1e-5);
}

TEST(GRPCameraTest, RenderTexturesThroughTheRenderer)
{
  FAKERENDERSERVICES services;
  {
    GRPCAMERA camera;
    camera.SetName(u"eye");
    EXPECT_FALSE(camera.CreateDepthRenderTexture(0, 64));
    EXPECT_EQ(0u, services.attachments.size());

    ASSERT_TRUE(camera.CreateDepthRenderTexture(64, 32));
    FAKETEXTURE* depth = FAKETEXTURE::From(camera.GetDepthTexture());
    EXPECT_EQ(0, depth->name.Compare(u"eye::DepthRenderTexture"));
    EXPECT_TRUE(depth->cubemap);
    EXPECT_EQ(4, services.rendertextures[0].type);
    EXPECT_EQ(16, services.rendertextures[0].bits);
    EXPECT_EQ(0x8D00u, services.attachments[0]);
    EXPECT_EQ(77u, camera.GetRenderTextureName());
    EXPECT_EQ(camera.GetDepthTexture(), GRPMATERIALLIBRARY::GetInstance()->FindTexture(u"eye::DepthRenderTexture"));
    services.DeleteRenderTarget(camera.GetRenderTarget());

    GRPNODE target;
    camera.SetTarget(&target);
    ASSERT_TRUE(camera.CreateDiffuseRenderTexture(16, 16));
    FAKETEXTURE* colour = FAKETEXTURE::From(camera.GetColorTexture());
    EXPECT_EQ(0, colour->name.Compare(u"eye::DiffuseRenderTexture"));
    EXPECT_FALSE(colour->cubemap);
    EXPECT_EQ(4, services.rendertextures[1].channels);
    EXPECT_EQ(0x8CE0u, services.attachments[1]);
    services.DeleteRenderTarget(camera.GetRenderTarget());
  }
  GRPMATERIALLIBRARY::DelInstance();
}

class GRPLightTest : public ::testing::Test
{
 protected:
  void TearDown() override { GRPMATERIALLIBRARY::DelInstance(); }
  static void ExpectColumn(const GRPMATRIX* m, int column, float a, float b, float c, float d)
  {
    EXPECT_FLOAT_EQ(a, m->m[4 * column]) << column;
    EXPECT_FLOAT_EQ(b, m->m[4 * column + 1]) << column;
    EXPECT_FLOAT_EQ(c, m->m[4 * column + 2]) << column;
    EXPECT_FLOAT_EQ(d, m->m[4 * column + 3]) << column;
  }
  FAKERENDERSERVICES services;
};

TEST_F(GRPLightTest, DefaultLightMatrices)
{
  GRPLIGHT light;
  EXPECT_EQ(0, light.GetName()->Compare(u"Default Light Name"));
  EXPECT_EQ(22, light.GetSubjectType());
  light.SetPosition(1.0f, 2.0f, 3.0f);
  light.BuildLightData();
  const GRPMATRIX* data = light.GetLightDataMatrix();
  ExpectColumn(data, 0, 1.0f, 2.0f, 3.0f, 1.0f);
  ExpectColumn(data, 1, 2.0f, 0.0f, 0.0f, 100.0f);
  ExpectColumn(data, 2, -1.0f, -1.0f, -1.0f, 1.0f);
  ExpectColumn(data, 3, 45.0f, 48.0f, 1.0f, 1.0f);
  const GRPMATRIX* colours = light.GetLightColorMatrix();
  ExpectColumn(colours, 0, 0.1f, 0.1f, 0.1f, 1.0f);
  ExpectColumn(colours, 1, 1.0f, 1.0f, 1.0f, 1.0f);
  ExpectColumn(colours, 2, 1.0f, 1.0f, 1.0f, 1.0f);
  ExpectColumn(colours, 3, 0.0f, 0.0f, 0.0f, 1.0f);
  EXPECT_EQ(nullptr, light.GetRenderTarget());

  // Into eye space: the position through the view matrix, the intensity
  // scaled to 100 / 100 x strength x multiplier.
  GRPMATRIX view;
  view.BuildTranslation(0.0f, 0.0f, -5.0f);
  light.UpdateEyeSpace(&view);
  ExpectColumn(data, 0, 1.0f, 2.0f, -2.0f, 1.0f);
  EXPECT_FLOAT_EQ(1.0f, data->m[7]);
  light.SetStrength(0.5f);
  light.SetMultiplier(3.0f);
  light.SetIntensity(80.0f);
  light.UpdateEyeSpace(&view);
  EXPECT_FLOAT_EQ(0.8f * 0.5f * 3.0f, data->m[7]);
}

TEST_F(GRPLightTest, TargetGivesDirectionAndLightSpace)
{
  GRPLIGHT light;
  GRPNODE target;
  target.SetPosition(0.0f, 0.0f, -4.0f);
  target.UpdateLocalMatrix();
  light.SetPosition(0.0f, 3.0f, 0.0f);
  light.SetTarget(&target);
  light.SetAttenuation(0.5f, 0.25f, 0.125f, 9.0f);
  light.BuildLightData();
  const GRPMATRIX* data = light.GetLightDataMatrix();
  ExpectColumn(data, 1, 1.5f, 0.25f, 0.125f, 100.0f);
  ExpectColumn(data, 2, 0.0f, -0.6f, -0.8f, 1.0f);

  GRPMATRIX view(1);
  light.UpdateEyeSpace(&view);
  ExpectColumn(data, 2, 0.0f, 0.0f, -4.0f, 1.0f);
  // The fake viewport's projection is the identity: light space = view.
  for (int c = 0; c < 16; c++)
    EXPECT_NEAR(light.GetViewMatrix()->m[c], light.GetLightSpaceMatrix()->m[c], 1e-6) << c;
  const GRPVECTOR seen = light.GetLightSpaceMatrix()->TransformPoint(0.0f, 0.0f, -4.0f);
  EXPECT_NEAR(-5.0f, seen.z, 1e-5);
}

TEST_F(GRPLightTest, AnimatedColourAndShadowMap)
{
  GRPLIGHT light;
  EXPECT_TRUE(light.SetAnimatedValue(5, 8, 0.5, 0.0));
  EXPECT_FLOAT_EQ(0.5f, light.GetDiffuse()->GetGreen());
  EXPECT_FLOAT_EQ(0.5f, light.GetLightColorMatrix()->m[5]);
  EXPECT_TRUE(light.SetAnimatedValue(5, 4, 0.25, 0.0));
  EXPECT_FLOAT_EQ(0.5f, light.GetDiffuse()->GetGreen());
  EXPECT_TRUE(light.SetAnimatedValue(16, 0, 40.0, 0.0));
  EXPECT_FLOAT_EQ(40.0f, light.GetLightDataMatrix()->m[7]);
  EXPECT_FALSE(light.SetAnimatedValue(13, 0, 40.0, 0.0));

  // A type-2 light gets its shadow map the first time its data are built,
  // sized by the viewport's window times the factor.
  light.SetName(u"sun");
  light.SetType(2);
  light.SetShadowMapFactor(2.0f);
  services.SetWindowSize(light.GetViewport(), 64.0f, 32.0f);
  light.BuildLightData();
  ASSERT_NE(nullptr, light.GetRenderTarget());
  EXPECT_EQ(1, services.livetargets);
  FAKETEXTURE* depth = FAKETEXTURE::From(light.GetDepthTexture());
  EXPECT_EQ(128, depth->width);
  EXPECT_EQ(64, depth->height);
  EXPECT_TRUE(depth->cubemap);
  light.BuildLightData();
  EXPECT_EQ(1, services.livetargets);
}

// Each attenuation term set alone changes that term only; the set of four
// at once gives the same data. Column 1 of the data matrix carries the
// constant term + 1, the linear and the quadratic term.
TEST_F(GRPLightTest, AttenuationTermsOneByOneAndTogether)
{
  const struct
  {
    const char* setter;
    void (GRPLIGHT::*set)(float);
    float value;
    float constant, linear, quadratic, cubic;
  } rows[] = {{"constant", &GRPLIGHT::SetConstantAttenuation, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f},
              {"linear", &GRPLIGHT::SetLinearAttenuation, 0.25f, 1.0f, 0.25f, 0.0f, 0.0f},
              {"quadratic", &GRPLIGHT::SetQuadraticAttenuation, 0.125f, 1.0f, 0.0f, 0.125f, 0.0f},
              {"cubic", &GRPLIGHT::SetCubicAttenuation, 9.0f, 1.0f, 0.0f, 0.0f, 9.0f}};
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.setter);
    GRPLIGHT light;
    (light.*row.set)(row.value);
    EXPECT_FLOAT_EQ(row.constant, light.GetConstantAttenuation());
    EXPECT_FLOAT_EQ(row.linear, light.GetLinearAttenuation());
    EXPECT_FLOAT_EQ(row.quadratic, light.GetQuadraticAttenuation());
    EXPECT_FLOAT_EQ(row.cubic, light.GetCubicAttenuation());
    light.BuildLightData();
    ExpectColumn(light.GetLightDataMatrix(), 1, row.constant + 1.0f, row.linear, row.quadratic, 100.0f);

    GRPLIGHT together;
    together.SetAttenuation(row.constant, row.linear, row.quadratic, row.cubic);
    together.BuildLightData();
    for (int c = 0; c < 16; c++)
      EXPECT_FLOAT_EQ(light.GetLightDataMatrix()->m[c], together.GetLightDataMatrix()->m[c]) << c;
    EXPECT_FLOAT_EQ(light.GetCubicAttenuation(), together.GetCubicAttenuation());
  }
}

// A light takes only a shadow-map factor its scene file can carry: finite,
// above 0 and at most GRPLIGHT_SHADOWMAP_MAXFACTOR, the range the file
// reader accepts. Any other is refused with a trace and the light keeps the
// factor it had.
TEST_F(GRPLightTest, ShadowMapFactorTakesOnlyWhatItsFileCanCarry)
{
  TRACERECORDER trace;
  GRPLIGHT light;
  light.SetName(u"spot");
  EXPECT_EQ(1.0f, light.GetShadowMapFactor());
  const struct
  {
    float factor;
    bool taken;
  } rows[] = {{0.25f, true},
              {GRPLIGHT_SHADOWMAP_MAXFACTOR, true},
              {std::numeric_limits<float>::denorm_min(), true},
              {2.0f, true},
              {0.0f, false},
              {-0.0f, false},
              {-1.0f, false},
              {std::nextafter(GRPLIGHT_SHADOWMAP_MAXFACTOR, INFINITY), false},
              {20.0f, false},
              {1e30f, false},
              {std::nanf(""), false},
              {INFINITY, false},
              {-INFINITY, false}};
  float held = 1.0f;
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.factor);
    trace.lines.clear();
    EXPECT_EQ(row.taken, GRPLIGHT::IsShadowMapFactorValid(row.factor));
    EXPECT_EQ(row.taken, light.SetShadowMapFactor(row.factor));
    if (row.taken) held = row.factor;
    EXPECT_EQ(held, light.GetShadowMapFactor());
    if (row.taken)
    {
      EXPECT_TRUE(trace.lines.empty());
      continue;
    }
    ASSERT_EQ(1u, trace.lines.size());
    EXPECT_NE(std::u16string::npos, trace.lines[0].find(u"GRPLIGHT <spot>: shadow map factor "));
  }
}

// A shadow map is only made at a size a map can have: a window that is not
// finite, is negative or is too large for the factor is refused with a
// trace, and the viewport and the map already made stay as they were.
// Making the map again multiplies the window again, so a repeated scaling
// stops at the largest map too.
TEST_F(GRPLightTest, ShadowMapRefusesSizesNoMapCanHave)
{
  TRACERECORDER trace;
  GRPLIGHT light;
  light.SetName(u"spot");
  ASSERT_TRUE(light.SetShadowMapFactor(GRPLIGHT_SHADOWMAP_MAXFACTOR));
  services.SetWindowSize(light.GetViewport(), 64.0f, 32.0f);
  ASSERT_TRUE(light.CreateShadowMap());
  GRPRENDERTARGET* first = light.GetRenderTarget();
  ASSERT_NE(nullptr, first);

  // The same float, NaN included.
  auto same = [](float a, float b) { return std::isnan(a) ? std::isnan(b) : a == b; };
  const struct
  {
    float width, height;
  } rows[] = {{std::nanf(""), 32.0f},
              {INFINITY, 32.0f},
              {64.0f, -INFINITY},
              {-1.0f, 32.0f},
              {1e30f, 32.0f},
              {GRPLIGHT_SHADOWMAP_MAXSIZE / GRPLIGHT_SHADOWMAP_MAXFACTOR + 1.0f, 32.0f}};
  for (const auto& row : rows)
  {
    SCOPED_TRACE(testing::Message() << row.width << " x " << row.height);
    trace.lines.clear();
    services.SetWindowSize(light.GetViewport(), row.width, row.height);
    EXPECT_FALSE(light.CreateShadowMap());
    ASSERT_EQ(1u, trace.lines.size());
    EXPECT_NE(std::u16string::npos, trace.lines[0].find(u"GRPLIGHT <spot>: no shadow map of "));
    EXPECT_EQ(first, light.GetRenderTarget());
    EXPECT_EQ(1, services.livetargets);
    float width = 0.0f, height = 0.0f;
    services.GetWindowSize(light.GetViewport(), &width, &height);
    EXPECT_TRUE(same(row.width, width) && same(row.height, height)) << width << " x " << height;
    // Taking a viewport of that window keeps the copied window.
    GRPVIEWPORT* other = services.CreateViewport();
    services.SetWindowSize(other, row.width, row.height);
    EXPECT_TRUE(light.SetViewport(other));
    services.GetWindowSize(light.GetViewport(), &width, &height);
    EXPECT_TRUE(same(row.width, width) && same(row.height, height)) << width << " x " << height;
    services.DeleteViewport(other);
  }

  // A factor of 2 doubles the window on each call, up to the largest map.
  services.SetWindowSize(light.GetViewport(), 64.0f, 32.0f);
  ASSERT_TRUE(light.SetShadowMapFactor(2.0f));
  int made = 0;
  while (light.CreateShadowMap() && made < 64) made++;
  EXPECT_EQ(8, made);  // 64 x 2^8 = 16384
  float width = 0.0f, height = 0.0f;
  services.GetWindowSize(light.GetViewport(), &width, &height);
  EXPECT_EQ(GRPLIGHT_SHADOWMAP_MAXSIZE, width);
  EXPECT_EQ(GRPLIGHT_SHADOWMAP_MAXSIZE / 2.0f, height);
  EXPECT_EQ(1, services.livetargets);
}

TEST_F(GRPLightTest, CopyFromTakesValuesAndUpNode)
{
  GRPLIGHT light;
  EXPECT_FALSE(light.CopyFrom(nullptr));
  EXPECT_FLOAT_EQ(100.0f, light.GetIntensity());

  GRPLIGHT other;
  GRPNODE up;
  other.SetUpNode(&up);
  other.SetIntensity(7.0f);
  other.SetType(1);
  other.GetAmbient()->Set(0.3f, 0.2f, 0.1f, 1.0f);
  other.SetAttenuation(2.0f, 3.0f, 4.0f, 5.0f);
  other.SetCone(10.0f, 20.0f);
  other.SetDecay(8);
  other.SetScaleFactor(0.01f);
  ASSERT_TRUE(light.CopyFrom(&other));
  EXPECT_FLOAT_EQ(7.0f, light.GetIntensity());
  EXPECT_EQ(1, light.GetType());
  EXPECT_FLOAT_EQ(0.2f, light.GetAmbient()->GetGreen());
  EXPECT_FLOAT_EQ(5.0f, light.GetCubicAttenuation());
  // The spot cone, decay and distance scale travel with the rest.
  EXPECT_FLOAT_EQ(10.0f, light.GetInnerCone());
  EXPECT_FLOAT_EQ(20.0f, light.GetOuterCone());
  EXPECT_EQ(8u, light.GetDecay());
  EXPECT_FLOAT_EQ(0.01f, light.GetScaleFactor());
  EXPECT_EQ(&up, light.GetUpNode());
  EXPECT_EQ(static_cast<GRPNODE*>(&light), up.GetParent());
  static_cast<GRPATTACHEABLE&>(up).Detach();
}
