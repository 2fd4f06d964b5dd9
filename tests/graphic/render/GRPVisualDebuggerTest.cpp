// Visual debugger: the line meshes of the element builders, the debug
// objects built over a scene (names, counts, visibility) and a curve plot
// drawn and read back. The scene has no camera or viewport, so elements
// draw with identity matrices in clip space.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RenderTestTools.h"
#include "TraceRecorder.h"
#include "graphic/render/GRPScene.h"
#include "graphic/render/GRPVisualDebugger.h"
#include "graphic/scene/GRPAnimation.h"
#include "graphic/scene/GRPAnimationControl.h"
#include "graphic/scene/GRPAnimationCurve.h"
#include "graphic/scene/GRPAnimationLayer.h"
#include "graphic/scene/GRPAnimationStack.h"
#include "graphic/scene/GRPCamera.h"
#include "graphic/scene/GRPLight.h"
#include "graphic/scene/GRPObject.h"

namespace
{
// Copies a node's or object's name into a std::u16string so that it compares with, and
// concatenates to, u"" literals in the expectations.
std::u16string Name(GRPNAMED* named)
{
  return std::u16string(named->GetName()->Get());
}

// The line ends of a line element as x, y, z triples, and whether its
// indices are 0, 1, 2, ...
std::vector<float> Ends(GRPELEMENT* element)
{
  // Returns every vertex position in mesh order, so a mesh without vertices gives an empty vector.
  // It also checks that the index buffer is exactly 0, 1, 2, … with one index per vertex, so the
  // positions alone describe the drawing.
  std::vector<float> out;
  GRPMESH* mesh = element->GetMesh();
  for (uint32_t v = 0; v < mesh->GetNVertexData(); v++)
  {
    out.insert(out.end(), mesh->GetVertexData()[v].position, mesh->GetVertexData()[v].position + 3);
    EXPECT_EQ(v, mesh->GetIndexData()[v]);
  }
  EXPECT_EQ(mesh->GetNVertexData(), mesh->GetNIndex());
  // Render mode 1 is GL_LINES, so each consecutive pair of triples is one segment: 6 floats per
  // segment.
  EXPECT_EQ(1, element->GetRenderMode());
  return out;
}

// Keeps heap copies of the points in the XVECTOR<GRPPOINT*> form that the builders take, and
// deletes them when it goes out of scope.
struct POINTS
{
  explicit POINTS(std::initializer_list<GRPPOINT> list)
  {
    for (const GRPPOINT& p : list) vector.Add(new GRPPOINT(p));
  }
  ~POINTS() { vector.DeleteContents(); }
  XVECTOR<GRPPOINT*> vector;
};
}  // namespace

class GRPVisualDebuggerTest : public RENDERFIXTURE
{
 protected:
  // A skipped base set-up returns early and leaves scene and debugger null. The debugger comes
  // from the scene built over the fixture's screen.
  void SetUp() override
  {
    RENDERFIXTURE::SetUp();
    if (IsSkipped()) return;
    scene = std::make_unique<GRPSCENE>(&screen);
    debugger = scene->GetVisualDebugger();
  }
  void TearDown() override
  {
    // The scene is released first, while the shader library and render services that
    // RENDERFIXTURE::TearDown removes are still in place.
    scene.reset();
    RENDERFIXTURE::TearDown();
  }

  std::unique_ptr<GRPSCENE> scene;
  GRPVISUALDEBUGGER* debugger = nullptr;
};

TEST_F(GRPVisualDebuggerTest, ElementBuildersWriteTheirSegments)
{
  ASSERT_NE(nullptr, debugger);
  EXPECT_EQ(1.0, debugger->GetScale());

  std::unique_ptr<GRPELEMENT> line(debugger->CreateLineElement(GRPPOINT(1, 2, 3), GRPPOINT(4, 5, 6)));
  EXPECT_EQ((std::vector<float>{1, 2, 3, 4, 5, 6}), Ends(line.get()));
  EXPECT_EQ(Program("BAS"), line->GetProgram());

  POINTS five({{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}});
  // Points are paired 0–1 and 2–3 and scaled by 2. The fifth, unpaired point is left out, so 5
  // points give 2 segments.
  std::unique_ptr<GRPELEMENT> segments(debugger->CreateSegmentsElement(&five.vector, 2.0f));
  EXPECT_EQ((std::vector<float>{2, 0, 0, 4, 0, 0, 6, 0, 0, 8, 0, 0}), Ends(segments.get()));

  POINTS four({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  // Four points give only two segments, p0–p1 and p1–p2, and the last point never appears. This is
  // why two points below give no segment at all.
  std::unique_ptr<GRPELEMENT> polyline(debugger->CreatePolylineElement(&four.vector));
  EXPECT_EQ((std::vector<float>{0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 1, 0}), Ends(polyline.get()));
  POINTS two({{0, 0, 0}, {1, 0, 0}});
  std::unique_ptr<GRPELEMENT> nosegment(debugger->CreatePolylineElement(&two.vector));
  EXPECT_TRUE(Ends(nosegment.get()).empty());

  std::unique_ptr<GRPELEMENT> cube(debugger->CreateCubeElement());
  std::vector<float> c = Ends(cube.get());
  // 72 floats are 24 ends, or 12 segments: one per cube edge, with corners at ±1 while the scale
  // is still 1.
  ASSERT_EQ(72u, c.size());
  // First and last edges of the cube's order.
  EXPECT_EQ((std::vector<float>{-1, -1, 1, -1, 1, 1}), std::vector<float>(c.begin(), c.begin() + 6));
  EXPECT_EQ((std::vector<float>{1, 1, -1, 1, 1, 1}), std::vector<float>(c.end() - 6, c.end()));

  // The scale affects every builder called after it. With 0.5, the locator is three axis segments
  // running from -0.5 to 0.5.
  debugger->SetScale(0.5);
  std::unique_ptr<GRPELEMENT> locator(debugger->CreateLocatorElement());
  EXPECT_EQ((std::vector<float>{-0.5f, 0, 0, 0.5f, 0, 0, 0, -0.5f, 0, 0, 0.5f, 0, 0, 0, -0.5f, 0, 0, 0.5f}),
            Ends(locator.get()));

  std::unique_ptr<GRPELEMENT> light(debugger->CreateLightLocatorElement());
  // The scale is still 0.5 here. 72 floats again give 12 segments.
  std::vector<float> l = Ends(light.get());
  ASSERT_EQ(72u, l.size());
  EXPECT_FLOAT_EQ(0.45f, l[1]);    // upper apex 1.5 x 0.3
  EXPECT_FLOAT_EQ(-0.3f, l[3]);    // first corner (-1, 0, 1) x 0.3
  EXPECT_FLOAT_EQ(-0.45f, l[67]);  // lower apex in the last segment

  // A box from the mesh's own extent; an element without a mesh gives none.
  std::unique_ptr<GRPELEMENT> quad(Quad(0.25f, 0.5f, nullptr));
  // The quad spans ±0.25 in x and y at z 0.5. Its box is flat in z, so its first edge runs along y
  // at z 0.5.
  std::unique_ptr<GRPELEMENT> box(debugger->CreateBoundingBoxElement(quad.get()));
  std::vector<float> b = Ends(box.get());
  EXPECT_EQ((std::vector<float>{-0.25f, -0.25f, 0.5f, -0.25f, 0.25f, 0.5f}), std::vector<float>(b.begin(), b.begin() + 6));
  // A default element has no mesh, and both builders return null for it.
  GRPELEMENT empty;
  EXPECT_EQ(nullptr, debugger->CreateBoundingBoxElement(&empty));
  EXPECT_EQ(nullptr, debugger->CreateNormalsElement(&empty));

  // Normals: one segment per vertex, scale long.
  std::unique_ptr<GRPELEMENT> normals(debugger->CreateNormalsElement(quad.get()));
  // The quad has 6 vertices, so there are 6 segments of 6 floats. FromTriangles gives every normal
  // as (0, 0, 1), so each segment runs from z 0.5 to 0.5 + scale 0.5 = 1.0.
  std::vector<float> n = Ends(normals.get());
  ASSERT_EQ(36u, n.size());
  EXPECT_FLOAT_EQ(0.5f, n[2]);
  EXPECT_FLOAT_EQ(1.0f, n[5]);

  // A mesh without vertices: the trace names the element.
  TRACERECORDER trace;
  // The mesh exists but holds no vertices, so the builder returns null and writes a trace line
  // that ends with the element's name.
  GRPELEMENT hollow;
  hollow.SetName(u"hollow");
  hollow.SetMesh(new GRPMESH());
  EXPECT_EQ(nullptr, debugger->CreateNormalsElement(&hollow));
  ASSERT_FALSE(trace.lines.empty());
  EXPECT_TRUE(trace.EndsWith(trace.lines.size() - 1, u"El elemento hollow tiene menos de 3 vertices"));
  EXPECT_EQ(0x84, trace.levels.back());
}

TEST_F(GRPVisualDebuggerTest, AddDebugObjectsNamesCountsAndHidesThem)
{
  GRPOBJECT* model = new GRPOBJECT();
  // Root "Model" with child "Part". The quad on Part has program BAS, and the instance shares the
  // quad's mesh.
  GRPNODE* root = scene->CreateNode();
  root->SetName(u"Model");
  model->SetNode(root);
  GRPNODE* part = scene->CreateNode();
  part->SetName(u"Part");
  part->SetParent(root);
  model->AddElement(Quad(0.5f, 0.0f, Program("BAS"), part));
  GRPELEMENT* instance = new GRPELEMENT();
  instance->ReferenceMesh(model->GetElements()->Get(0));
  instance->SetNode(part);
  model->AddElement(instance);
  scene->AddObject(model);

  GRPCAMERA* camera = scene->CreateCamera();
  camera->SetName(u"Cam");
  GRPLIGHT* light = scene->CreateLight();
  light->SetName(u"Sun");

  // The node count is taken before the call, because the debug objects add nodes of their own and
  // these get no locators.
  const uint32_t nodes = scene->GetNodes()->GetSize();
  debugger->AddDebugObjects(0x3ffe);

  // One box object and one normal viewer for the model, one light, one
  // camera and one locator per node present before the call.
  std::vector<std::u16string> names;
  // The debug objects are listed in creation order: box, normals, light, camera, then one locator
  // per earlier node.
  for (uint32_t o = 0; o < scene->GetDebugObjects()->GetSize(); o++)
    names.push_back(Name(scene->GetDebugObjects()->Get(o)->GetNode()));
  std::vector<std::u16string> expected = {u"Debug Object::BoundingBox::Model", u"Debug Object::NormalViewer::Model",
                                          u"Debug Object::LightLocator::Sun", u"Debug Object::Camera::Cam"};
  for (uint32_t n = 0; n < nodes; n++)
    expected.push_back(u"DebugObject::Locator::" + Name(scene->GetNodes()->Get(n)));
  EXPECT_EQ(expected, names);

  GRPOBJECT* boxes = scene->GetDebugObjects()->Get(0);
  // There is one box per model element. The first sits on the element's node with the element's
  // program; the second uses YLW.
  ASSERT_EQ(2u, boxes->GetElements()->GetSize());
  EXPECT_EQ(part, boxes->GetElements()->Get(0)->GetNode());
  EXPECT_EQ(Program("BAS"), boxes->GetElements()->Get(0)->GetProgram());
  EXPECT_EQ(Program("YLW"), boxes->GetElements()->Get(1)->GetProgram());
  // The box object's node hangs under the model's root node.
  EXPECT_EQ(root, boxes->GetNode()->GetParent());
  // The instance shares its mesh: no normals of its own.
  EXPECT_EQ(1u, scene->GetDebugObjects()->Get(1)->GetElements()->GetSize());
  // Index 4 is the first locator, drawn with GRN.
  EXPECT_EQ(Program("GRN"), scene->GetDebugObjects()->Get(4)->GetElements()->Get(0)->GetProgram());
  // A camera without target: a single cube.
  EXPECT_EQ(1u, scene->GetDebugObjects()->Get(3)->GetElements()->GetSize());
  // 24 ends make the 12 edges of a cube.
  EXPECT_EQ(24u, scene->GetDebugObjects()->Get(3)->GetElements()->Get(0)->GetMesh()->GetNVertexData());

  // Debug objects are scene objects too, hidden; the model stays visible.
  for (uint32_t o = 0; o < scene->GetDebugObjects()->GetSize(); o++)
  {
    // Find returns -1 when the object is absent, so each debug object must also be in the scene's
    // object list.
    EXPECT_NE(-1, scene->GetObjects()->Find(scene->GetDebugObjects()->Get(o)));
    for (uint32_t e = 0; e < scene->GetDebugObjects()->Get(o)->GetElements()->GetSize(); e++)
      EXPECT_EQ(0.0f, scene->GetDebugObjects()->Get(o)->GetElements()->Get(e)->GetVisibility());
  }
  EXPECT_EQ(1.0f, model->GetElements()->Get(0)->GetVisibility());
  scene->SetVisible(3);
  EXPECT_EQ(1.0f, boxes->GetElements()->Get(0)->GetVisibility());
}

TEST_F(GRPVisualDebuggerTest, AnObjectWhoseFirstElementHasNoMeshGetsNoBoxObject)
{
  GRPOBJECT* model = new GRPOBJECT();
  model->SetNode(scene->CreateNode());
  model->AddElement(new GRPELEMENT());
  model->AddElement(Quad(0.5f, 0.0f, nullptr, scene->CreateNode()));
  scene->AddObject(model);
  // The count is taken after the model is added, so any object added by AddDebugObjects would show
  // up as a difference.
  const uint32_t objects = scene->GetObjects()->GetSize();
  debugger->AddDebugObjects(0x02);
  EXPECT_EQ(0u, scene->GetDebugObjects()->GetSize());
  EXPECT_EQ(objects, scene->GetObjects()->GetSize());
}

TEST_F(GRPVisualDebuggerTest, ACameraWithTargetGetsAimUpAndTargetCubes)
{
  GRPCAMERA* camera = scene->CreateCamera();
  camera->SetPosition(0, 0, 10);
  GRPNODE* target = scene->CreateNode();
  camera->SetTarget(target);
  // Local and world matrices are updated before the builder runs, so the camera at z 10 and the
  // target at the origin are in place when it reads them.
  for (GRPNODE* node : {(GRPNODE*)camera, target})
  {
    node->UpdateLocalMatrix();
    node->UpdateWorldMatrix();
  }
  GRPOBJECT* object = debugger->CreateCameraObject(camera);
  ASSERT_NE(nullptr, object);
  // Cube, up line, target cube, aim line.
  ASSERT_EQ(4u, object->GetElements()->GetSize());
  EXPECT_EQ(target, object->GetElements()->Get(2)->GetNode());
  std::vector<float> aim = Ends(object->GetElements()->Get(3));
  // The aim line's second end has z -10: the target's offset from the camera at z 10.
  EXPECT_FLOAT_EQ(-10.0f, aim[5]);
  EXPECT_EQ(Program("BLU"), object->GetElements()->Get(0)->GetProgram());
}

TEST_F(GRPVisualDebuggerTest, CurvePlotFollowsTheCurveAndDrawsItsSegments)
{
  GRPANIMATIONCONTROL control;
  GRPANIMATIONSTACK* stack = new GRPANIMATIONSTACK();
  // A stack a third of a second long. The control turns it into a frame count, which sets the
  // plot's x range.
  stack->SetEndTime(GRPANIMATION_TICKSPERSECOND / 3);
  ASSERT_TRUE(control.AddStack(stack, 0));
  const uint64_t frames = control.GetFrameCount();
  ASSERT_GT(frames, 0u);

  GRPANIMATIONCURVE curve;
  curve.SetName(u"AnimCurve::T|d|y");
  for (int k = 0; k < 2; k++)
  {
    curve.GetKeyTimes()->Add(k * GRPANIMATION_TICKSPERSECOND);
    curve.GetKeyValues()->Add(0.55);
  }
  // Segments are built from the two keys at 0 s and 1 s. Both keys hold 0.55, so the curve is
  // flat.
  curve.CreateSegments();

  GRPELEMENT* plot = debugger->CreateCurveElement(&curve, &control);
  ASSERT_NE(nullptr, plot);
  EXPECT_EQ(Program("GRN"), plot->GetProgram());
  std::vector<float> ends = Ends(plot);
  // There are 2 × frames segments of 6 floats each. This assertion also keeps the indexed reads
  // below in range.
  ASSERT_EQ(frames * 2 * 6, ends.size());
  EXPECT_FLOAT_EQ(0.5f, ends[3]);
  EXPECT_FLOAT_EQ(0.55f, ends[4]);
  // x runs in frame units and ends at the frame count; y is the curve's value.
  EXPECT_FLOAT_EQ((float)frames, ends[ends.size() - 3]);

  // Drawn across the right half of the frame at y 0.55 (clip space).
  plot->SetProgram(Program("BAS"));
  GRPNODE* node = scene->CreateNode();
  // Scaling x by 1 / frames maps the plot onto x from 0 to 1. With identity matrices, that is the
  // right half of clip space.
  node->SetScale(1.0f / (float)frames, 1.0f, 1.0f);
  plot->SetNode(node);
  GRPOBJECT* object = new GRPOBJECT();
  object->SetNode(scene->CreateNode());
  object->AddElement(plot);
  GRPPASS* pass = scene->CreatePass(u"lines", 100, true);
  // Depth testing is off so that nothing hides the lines.
  pass->SetDepthTest(false);
  scene->SetCurrentPass(pass);
  scene->AddObject(object);
  ASSERT_TRUE(scene->Render());
  // Clip y 0.55 maps to (0.55 + 1) / 2 = 0.775 of the frame's height.
  const int row = (int)((0.55f + 1.0f) / 2.0f * kHeight);
  for (int x = kWidth / 2 + 1; x < kWidth - 1; x++)
  {
    // BAS lines come out white. Three rows up is still black, so the line is thin and sits on that
    // row.
    EXPECT_TRUE(Near(Pixel(x, row), Rgb(1, 1, 1), 0)) << x;
    EXPECT_TRUE(Near(Pixel(x, row - 3), Rgb(0, 0, 0), 0)) << x;
  }
  EXPECT_TRUE(Near(Pixel(kWidth / 4, row), Rgb(0, 0, 0), 0));

  // No frames: no segment; the grid needs a stack.
  GRPANIMATIONCONTROL nostack;
  // A control with no stack gives no grid.
  EXPECT_EQ(nullptr, debugger->CreateCurveGrid(&nostack));
  std::unique_ptr<GRPOBJECT> grid(debugger->CreateCurveGrid(&control));
  ASSERT_NE(nullptr, grid);
  ASSERT_EQ(2u, grid->GetElements()->GetSize());
  // The first grid element has 4 vertices. The second holds 28 lines, with 2 ends each.
  EXPECT_EQ(4u, grid->GetElements()->Get(0)->GetMesh()->GetNVertexData());
  // 19 horizontal lines (v = 0 left out) and 9 vertical ones.
  EXPECT_EQ((19u + 9u) * 2u, grid->GetElements()->Get(1)->GetMesh()->GetNVertexData());
  EXPECT_EQ(Program("GRY"), grid->GetElements()->Get(1)->GetProgram());
  // With the end time at 0 there are no frames, so the plot has no segments.
  stack->SetEndTime(0);
  std::unique_ptr<GRPELEMENT> flat(debugger->CreateCurveElement(&curve, &control));
  EXPECT_TRUE(Ends(flat.get()).empty());
}
