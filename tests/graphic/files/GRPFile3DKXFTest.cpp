// The binary scene format: files the system writes are walked by an
// independent python reader written from the format's description, byte
// fixtures that reader writes are loaded, scenes survive a save and a load,
// and damaged files fail cleanly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "FBXGenScenes.h"
#include "FBXGenWriter.h"
#include "FBXGenXMLScene.h"
#include "FBXTestTools.h"
#include "KXFSampleLogic.h"
#include "Platforms/files/Python.h"
#include "base/XPathsManager.h"
#include "graphic/files/GRPFile3DKXF.h"
#include "graphic/images/GRPFont.h"
#include "graphic/images/GRPObjectBuilder.h"
#include "graphic/render/GRPScene.h"
#include "graphic/render/GRPTextBox.h"
#include "graphic/scene/AILogic.h"
#include "graphic/scene/AIState.h"
#include "graphic/scene/GRPAnimationControl.h"
#include "graphic/scene/GRPAnimationCurve.h"
#include "graphic/scene/GRPAnimationLayer.h"
#include "graphic/scene/GRPAnimationNode.h"
#include "graphic/scene/GRPAnimationStack.h"
#include "graphic/scene/GRPAnimationStackMilestone.h"
#include "graphic/scene/GRPDeformer.h"
#include "graphic/scene/GRPElement.h"
#include "graphic/scene/GRPMaterial.h"
#include "graphic/scene/GRPMesh.h"
#include "graphic/scene/GRPSkin.h"

namespace
{

std::string Bytes(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Name(GRPNAMED* named)
{
  return named ? U8(*named->GetName()) : std::string("-");
}

std::string F(double value)
{
  char text[32];
  std::snprintf(text, sizeof(text), "%.4f", std::fabs(value) < 5e-5 ? 0.0 : value);
  return text;
}

std::string V(GRPVECTOR* v)
{
  return F(v->x) + "," + F(v->y) + "," + F(v->z);
}

std::string C(const GRPCOLOR& c)
{
  return F(c.GetRed()) + "," + F(c.GetGreen()) + "," + F(c.GetBlue()) + "," + F(c.GetAlpha());
}

// A node's user data as text: " key=value" for every pair.
std::string UserData(GRPNODE* node)
{
  std::string out;
  for (uint32_t u = 0; u < node->GetUserData()->GetSize(); u++)
    out += " " + U8(*node->GetUserData()->GetValues()->GetKey(u)) + "=" +
           U8(*node->GetUserData()->GetValues()->GetElement(u));
  return out;
}

// A node's world matrix, composed from the local matrices up its parents.
GRPMATRIX World(GRPNODE* node)
{
  node->UpdateLocalMatrix();
  const GRPMATRIX local = *node->GetLocalMatrix();
  return node->GetParent() ? World(node->GetParent()) * local : local;
}

// A matrix as text, rounded to four decimals.
std::string M(const GRPMATRIX& matrix)
{
  std::string text;
  for (float value : matrix.m) text += F(value) + " ";
  return text;
}

// True when the root is the node or one of its ancestors.
bool Below(GRPNODE* node, GRPNODE* root)
{
  for (; node; node = node->GetParent())
    if (node == root) return true;
  return false;
}

// Every node of an object once: its node list, its root, and its cameras
// and lights the list does not hold.
std::vector<GRPNODE*> AllNodes(GRPOBJECT* object)
{
  std::vector<GRPNODE*> out;
  auto add = [&out](GRPNODE* node) {
    if (node && std::find(out.begin(), out.end(), node) == out.end()) out.push_back(node);
  };
  for (uint32_t c = 0; c < object->GetNodes()->GetSize(); c++) add(object->GetNodes()->Get(c));
  add(object->GetNode());
  for (uint32_t c = 0; c < object->GetCameras()->GetSize(); c++) add(object->GetCameras()->Get(c));
  for (uint32_t c = 0; c < object->GetLights()->GetSize(); c++) add(object->GetLights()->Get(c));
  return out;
}

// The world matrix of every node of an object (its node list, with the root,
// then its lights), by name, rounded to four decimals.
std::multimap<std::string, std::string> Worlds(GRPOBJECT* object)
{
  std::multimap<std::string, std::string> out;
  auto add = [&out](GRPNODE* node) { out.emplace(Name(node), M(World(node))); };
  for (uint32_t c = 0; c < object->GetNodes()->GetSize(); c++) add(object->GetNodes()->Get(c));
  for (uint32_t c = 0; c < object->GetLights()->GetSize(); c++)
    if (object->GetNodes()->Find(object->GetLights()->Get(c)) < 0) add(object->GetLights()->Get(c));
  return out;
}

// A canonical text of what a scene object holds: the root node, nodes,
// transforms, meshes, materials, cameras, lights, deformers, skins, stacks,
// curves and logic. Other nodes name the root node "root" and a missing
// node (no parent) "none".
std::string Dump(GRPOBJECT* object)
{
  std::ostringstream out;
  auto nodename = [object](GRPNODE* node) {
    return !node ? std::string("none") : node == object->GetNode() ? std::string("root") : Name(node);
  };
  out << "object " << Name(object) << "\n";
  if (GRPNODE* root = object->GetNode())
    out << "root " << Name(root) << " t " << V(root->GetPosition()) << " r " << V(root->GetRotation()) << " s "
        << V(root->GetScale()) << " vis " << F(root->GetVisibility()) << UserData(root) << "\n";
  for (uint32_t c = 0; c < object->GetNodes()->GetSize(); c++)
  {
    GRPNODE* node = object->GetNodes()->Get(c);
    if (node == object->GetNode() || dynamic_cast<GRPCAMERA*>(node)) continue;
    out << "node " << Name(node) << " parent " << nodename(node->GetParent()) << " t " << V(node->GetPosition())
        << " r " << V(node->GetRotation()) << " s " << V(node->GetScale()) << " pre " << V(node->GetPreRotation())
        << " vis " << F(node->GetVisibility()) << " limb " << (dynamic_cast<GRPSKINLIMB*>(node) != nullptr);
    if (GRPMATERIAL* m = node->GetMaterial())
      out << " material " << Name(m) << " " << C(*m->GetAttributes()->GetDiffuse()) << " "
          << F(m->GetAttributes()->GetOpacity()) << " layers " << m->GetLayers()->GetSize();
    out << UserData(node) << "\n";
  }
  for (uint32_t c = 0; c < object->GetElements()->GetSize(); c++)
  {
    GRPELEMENT* e = object->GetElements()->Get(c);
    GRPMESH* mesh = e->GetMesh();
    out << "element " << Name(e) << " node " << nodename(e->GetNode()) << " colour " << C(e->GetColor())
        << " priority " << e->GetRenderPriority() << " shadow " << e->CastsShadow() << " instance " << e->IsInstance();
    if (mesh)
    {
      double sum = 0;
      for (uint32_t v = 0; v < mesh->GetNVertex(); v++)
      {
        const float* f = mesh->GetVertexData()[v].position;
        for (int k = 0; k < 58; k++) sum += std::fabs(f[k]) * (1 + k % 7);
      }
      out << " mesh " << mesh->GetNVertex() << "/" << mesh->GetNIndex() << " channels";
      for (uint32_t k = 0; k < mesh->GetChannels()->GetSize(); k++) out << " " << mesh->GetChannels()->Get(k);
      out << " sum " << F(sum / 1000.0);
    }
    if (GRPDEFORMER* d = e->GetDeformer())
    {
      out << " deformer " << Name(d);
      for (uint32_t s = 0; s < d->GetSubDeformers()->GetSize(); s++) out << " " << Name(d->GetSubDeformers()->GetElement(s));
    }
    if (GRPSKIN* skin = e->GetSkin())
    {
      out << " skin " << Name(skin) << " poses " << skin->GetPoses()->GetSize();
      for (uint32_t p = 0; p < skin->GetPoses()->GetSize(); p++) out << " " << nodename(skin->GetPoses()->Get(p)->node);
      for (uint32_t k = 0; k < skin->GetClusters()->GetSize(); k++)
      {
        GRPSKINCLUSTER* cluster = skin->GetClusters()->Get(k);
        double weights = 0;
        for (uint32_t w = 0; w < cluster->weights.GetSize(); w++) weights += cluster->weights.Get(w);
        out << " cluster " << Name(cluster) << " " << cluster->indices.GetSize() << " " << F(weights) << " limbs";
        for (uint32_t l = 0; l < cluster->limbs.GetSize(); l++) out << " " << Name(cluster->limbs.Get(l));
      }
    }
    out << "\n";
  }
  for (uint32_t c = 0; c < object->GetTextElements()->GetSize(); c++)
  {
    GRPTEXTELEMENT* text = object->GetTextElements()->Get(c);
    out << "text " << Name(text) << " node " << nodename(text->GetNode()) << " value " << U8(*text->GetValue())
        << " font " << (text->GetFont() ? Name(text->GetFont()) : "-") << "\n";
  }
  for (uint32_t c = 0; c < object->GetCameras()->GetSize(); c++)
  {
    GRPCAMERA* cam = object->GetCameras()->Get(c);
    out << "camera " << Name(cam) << " t " << V(cam->GetPosition()) << " r " << V(cam->GetRotation()) << " fov "
        << F(cam->GetFov()) << " planes " << F(cam->GetNearPlane()) << "," << F(cam->GetFarPlane()) << " target "
        << Name(cam->GetTarget()) << " parent " << nodename(cam->GetParent()) << "\n";
  }
  for (uint32_t c = 0; c < object->GetLights()->GetSize(); c++)
  {
    GRPLIGHT* light = object->GetLights()->Get(c);
    out << "light " << Name(light) << " type " << light->GetType() << " t " << V(light->GetPosition()) << " colour "
        << C(*light->GetDiffuse()) << " intensity " << F(light->GetIntensity()) << " decay " << light->GetDecay()
        << " cone " << F(light->GetOuterCone()) << " parent " << nodename(light->GetParent()) << "\n";
  }
  if (GRPANIMATIONCONTROL* control = object->GetAnimationControl())
    for (uint32_t s = 0; s < control->GetStacks()->GetSize(); s++)
    {
      GRPANIMATIONSTACK* stack = control->GetStacks()->GetElement(s);
      out << "stack " << control->GetStacks()->GetKey(s) << " " << Name(stack) << " " << stack->GetLocalStart() << ".."
          << stack->GetLocalStop() << " milestones " << stack->GetMilestones()->GetSize() << "\n";
      for (uint32_t l = 0; l < stack->GetLayers()->GetSize(); l++)
      {
        GRPANIMATIONLAYER* layer = stack->GetLayers()->Get(l);
        out << " layer " << Name(layer) << " curves " << layer->GetCurves()->GetSize() << "\n";
        for (uint32_t k = 0; k < layer->GetCurves()->GetSize(); k++)
        {
          GRPANIMATIONCURVE* curve = layer->GetCurves()->Get(k);
          double values = 0;
          for (uint32_t v = 0; v < curve->GetKeyValues()->GetSize(); v++) values += curve->GetKeyValues()->Get(v);
          out << "  curve " << Name(curve) << " keys " << curve->GetKeyTimes()->GetSize() << " sum " << F(values)
              << " last " << (curve->GetKeyTimes()->GetSize() ? curve->GetKeyTimes()->GetLast() : 0) << "\n";
        }
        for (uint32_t n = 0; n < layer->GetNodes()->GetSize(); n++)
        {
          GRPANIMATIONNODE* node = layer->GetNodes()->Get(n);
          out << "  node " << Name(node) << " type " << node->GetCurveType() << " target "
              << (node->GetTarget() ? Name(node->GetTarget()) : "none") << " axes";
          for (uint32_t a = 0; a < node->GetCurves()->GetSize(); a++)
            out << " " << node->GetCurves()->GetKey(a) << ":" << Name(node->GetCurves()->GetElement(a));
          out << "\n";
        }
      }
    }
  if (AI::LOGIC* logic = object->GetLogic())
    for (uint32_t c = 0; c < logic->GetControllers()->GetSize(); c++)
    {
      AI::CONTROLLER* controller = logic->GetControllers()->Get(c);
      out << "controller " << Name(controller) << " default " << controller->GetDefaultState() << " commands";
      for (uint32_t k = 0; k < controller->GetCommands()->GetSize(); k++)
      {
        AI::COMMAND* command = controller->GetCommands()->GetElement(k);
        out << " " << command->GetID() << ":" << command->GetKind() << ":" << command->GetTargetState() << ":"
            << command->GetOverlayStatuses()->GetSize();
      }
      out << "\n";
      for (uint32_t k = 0; k < controller->GetStates()->GetSize(); k++)
      {
        AI::STATE* state = controller->GetStates()->GetElement(k);
        out << " state " << state->GetID() << " " << Name(state) << " transitions " << state->GetTransitions()->GetSize();
        for (uint32_t a = 0; a < state->GetAnimations()->GetSize(); a++)
        {
          AI::ANIMATION* entry = state->GetAnimations()->Get(a);
          out << " [" << entry->GetStackID() << " " << entry->GetLoops() << " " << entry->GetMilestone() << " "
              << entry->GetOnStart() << " " << entry->GetOnEnd() << " " << entry->GetAccept() << " attached "
              << entry->GetAttached()->GetSize() << "]";
        }
        out << "\n";
      }
      for (uint32_t k = 0; k < controller->GetOverlays()->GetSize(); k++)
      {
        AI::OVERLAY* overlay = controller->GetOverlays()->GetElement(k);
        out << " overlay " << overlay->GetID() << " " << Name(overlay) << " status " << overlay->GetStatus()
            << " requirements " << overlay->GetRequirements()->GetSize() << " attachments "
            << overlay->GetAttachments()->GetSize() << "\n";
      }
    }
  return out.str();
}

class KXFFILE : public FBXTEST
{
 protected:
  // The walker's verdict on a file: "OK ..." or "FAULT ...".
  std::string Walk(const std::string& path)
  {
    std::string text = RunPython(folder.path, Bytes(VANTREL_KXFWALK), "check '" + path + "'");
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
  }

  std::string Fixture(const std::string& name)
  {
    const std::string path = folder / (name + ".kxf");
    EXPECT_EQ(RunPython(folder.path, Bytes(VANTREL_KXFWALK), "write " + name + " '" + path + "'"), "");
    return path;
  }

  // Saves the object alone (no scene) to the path.
  bool Save(GRPOBJECT* object, const std::string& path)
  {
    GRPFILE3DKXF saver;
    saver.Ini();
    saver.SetObject(object);
    return saver.Save(U16(path).c_str());
  }

  // Reads bytes through a fresh file object into a fresh object; the object
  // on success (released by the fixture), null on failure.
  GRPOBJECT* LoadBytes(const std::string& bytes)
  {
    GRPOBJECT* object = new GRPOBJECT();
    GRPFILE3DKXF reader;
    reader.Ini();
    reader.SetObject(object);
    GRPOBJECT* loaded =
        reader.LoadFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint64_t>(bytes.size()));
    if (loaded) objects.push_back(loaded);
    else
      DeleteLoadedObject(object);
    return loaded;
  }

  // The FBX generator's scene, loaded through the FBX reader without its
  // textures.
  GRPOBJECT* LoadGenerated(const std::string& name)
  {
    fbxgen::OPTIONS options;
    options.megabytes = 0.2;
    fbxgen::SCENE scene = fbxgen::FindScene(name)->build(options);
    scene.textures.clear();
    for (fbxgen::MATERIAL& material : scene.materials) material.texture = material.opacitytexture = -1;
    const std::string path = folder / (name + ".fbx");
    std::ofstream(path, std::ios::binary) << fbxgen::FBXGENWRITER::Write(scene, name + ".fbx");
    return Load(path, 0x1FD, nullptr, 1);
  }

  // The generated cube with a spot light "Lamp" (it gets its shadow map as
  // it is read); null when either cannot be made.
  GRPLIGHT* CubeWithLamp(GRPOBJECT*& object)
  {
    object = LoadGenerated("testcube");
    GRPLIGHT* light = object ? object->CreateLight() : nullptr;
    if (!light) return nullptr;
    light->SetName(u"Lamp");
    light->SetType(2);
    return light;
  }

  // Empties the material library, as a new process would start.
  void FreshLibrary()
  {
    GRPMATERIALLIBRARY::DelInstance();
    GRPMATERIALLIBRARY::GetInstance();
  }

  void Release(GRPOBJECT* object)
  {
    for (size_t c = 0; c < objects.size(); c++)
      if (objects[c] == object) objects.erase(objects.begin() + c);
    DeleteLoadedObject(object);
  }

  // Saves the object in the folder (the walker must accept the file),
  // releases it and loads the file back as a new process would: the same
  // scene, which saves the same bytes. The reloaded object goes to
  // reloaded when one is given.
  void RoundTrip(GRPOBJECT* original, const std::string& where, GRPOBJECT** reloaded = nullptr)
  {
    const std::string before = Dump(original);
    const std::string first = where + "/first.kxf";
    ASSERT_TRUE(Save(original, first));
    EXPECT_FALSE(std::ifstream(first + ".part").good()) << "the temporary file stays";
    if (HavePython())
    {
      EXPECT_EQ(Walk(first).substr(0, 2), "OK") << Walk(first);
    }
    Release(original);
    FreshLibrary();

    trace->lines.clear();
    GRPOBJECT* loaded = Load(first);
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(Traced("--------------------------------   KXF::Load : "));
    EXPECT_EQ(Dump(loaded), before);

    const std::string second = where + "/second.kxf";
    ASSERT_TRUE(Save(loaded, second));
    EXPECT_TRUE(Bytes(first) == Bytes(second)) << "the reloaded scene saves other bytes";
    if (reloaded) *reloaded = loaded;
  }
};

}  // namespace

TEST_F(KXFFILE, ReadsTheWalkersFixtures)
{
  if (!HavePython()) GTEST_SKIP() << "python3 is not installed";
  // The empty scene is the 24 bytes of header, dictionary and property list.
  const std::string empty = Fixture("empty");
  ASSERT_EQ(Bytes(empty).size(), 24u);
  GRPOBJECT* object = Load(empty);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->GetElements()->GetSize(), 0u);
  EXPECT_TRUE(Traced("Header:   Fonts 0  Objects 0 Materials 0 Textures 0 Shaders 0"));

  object = Load(Fixture("triangle"));
  ASSERT_NE(object, nullptr);
  ASSERT_EQ(object->GetElements()->GetSize(), 1u);
  GRPELEMENT* element = object->GetElements()->Get(0);
  EXPECT_EQ(Name(element), "TriMesh");
  ASSERT_NE(element->GetMesh(), nullptr);
  EXPECT_EQ(element->GetMesh()->GetNVertex(), 3u);
  EXPECT_EQ(element->GetMesh()->GetNIndex(), 3u);
  EXPECT_FLOAT_EQ(element->GetMesh()->GetVertexData()[1].position[0], 1.0f);
  EXPECT_FLOAT_EQ(element->GetMesh()->GetVertexData()[2].position[1], 1.0f);
  GRPNODE* node = element->GetNode();
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(Name(node), "Tri");
  EXPECT_EQ(node->GetParent(), object->GetNode());
  EXPECT_EQ(V(node->GetPosition()), "1.0000,2.0000,3.0000");
  ASSERT_NE(node->GetUserData()->Get(u"Kind"), nullptr);
  EXPECT_EQ(U8(*node->GetUserData()->Get(u"Kind")), "triangle");
  EXPECT_EQ(object->GetTag(), 1);
  EXPECT_TRUE(Traced("Loaded 1/1 Locators"));
  // The triangle's file carries no locator of its object's root (the layout
  // written before roots were saved): the root is made afresh.
  ASSERT_NE(object->GetNode(), nullptr);
  EXPECT_EQ(object->GetNodes()->GetSize(), 2u);
  EXPECT_EQ(V(object->GetNode()->GetScale()), "1.0000,1.0000,1.0000");
  EXPECT_EQ(object->GetNode()->GetUserData()->GetSize(), 0u);
  GRPVECTOR world = World(node).TransformPoint(0, 0, 0);
  EXPECT_EQ(V(&world), "1.0000,2.0000,3.0000");

  // The same object with its root saved: the root's locator, named by the
  // object's root link, goes onto the object's root node.
  trace->lines.clear();
  object = Load(Fixture("rooted"));
  ASSERT_NE(object, nullptr);
  GRPNODE* root = object->GetNode();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(object->GetNodes()->GetSize(), 2u);
  EXPECT_EQ(Name(root), "RootObject");
  EXPECT_EQ(V(root->GetScale()), "2.0000,2.0000,2.0000");
  EXPECT_EQ(UserData(root), " Title=Hola");
  ASSERT_EQ(object->GetElements()->GetSize(), 1u);
  node = object->GetElements()->Get(0)->GetNode();
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(Name(node), "Tri");
  EXPECT_EQ(node->GetParent(), root);
  world = World(node).TransformPoint(0, 0, 0);
  EXPECT_EQ(V(&world), "2.0000,4.0000,6.0000");
  EXPECT_TRUE(Traced("Loaded 2/2 Locators"));

  // Read into an object with a root of its own, the saved root becomes a
  // node below that root by its parent link to id 0.
  GRPOBJECT* target = new GRPOBJECT();
  objects.push_back(target);
  GRPNODE* own = target->CreateNode();
  ASSERT_NE(own, nullptr);
  target->SetNode(own);
  own->SetPosition(10.0f, 0.0f, 0.0f);
  ASSERT_EQ(Load(Fixture("rooted"), 0x1FD, target), target);
  EXPECT_EQ(target->GetNode(), own);
  root = target->FindNode(u"RootObject");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->GetParent(), own);
  node = target->FindNode(u"Tri");
  ASSERT_NE(node, nullptr);
  world = World(node).TransformPoint(0, 0, 0);
  EXPECT_EQ(V(&world), "12.0000,4.0000,6.0000");
}

TEST_F(KXFFILE, DamagedFixturesFailWithATrace)
{
  if (!HavePython()) GTEST_SKIP() << "python3 is not installed";
  const struct
  {
    const char* fixture;
    const char* trace;
  } cases[] = {{"badindex", "at or past the vertex count 3"}, {"widelayer", "9 components for channel 0"}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.fixture);
    trace->lines.clear();
    EXPECT_EQ(Load(Fixture(c.fixture)), nullptr);
    EXPECT_TRUE(Traced(c.trace));
    EXPECT_TRUE(Traced("is no complete scene file"));
  }
  // A file that is no scene file at all, and one that is cut in its header.
  const std::string other = Write("other.kxf", "PNG not a scene file");
  EXPECT_EQ(Load(other), nullptr);
  EXPECT_TRUE(Traced("File mark failed reading file:"));
  EXPECT_EQ(Load(Write("short.kxf", "KXF")), nullptr);
  EXPECT_EQ(Load(folder / "missing.kxf"), nullptr);
  EXPECT_TRUE(Traced("Unable to open file for reading :"));
}

// The factor that sizes a light's shadow map comes from the file: one that
// is not finite, not positive or beyond the largest factor fails the load
// with a trace, before any map is sized with it.
TEST_F(KXFFILE, LightWithAnUnusableShadowMapFactorFails)
{
  // A file found by fuzzing: its light's last floats are NaN.
  trace->lines.clear();
  EXPECT_EQ(Load(std::string(VANTREL_FILES_DATA) + "/kxf-light-nan-shadow.kxf"), nullptr);
  EXPECT_TRUE(Traced("KXF_SECTION_LIGHT at 727: shadow map factor"));

  // A spot light (it gets its shadow map as it is read) saved, then its
  // factor changed in the bytes.
  GRPOBJECT* object = nullptr;
  GRPLIGHT* light = CubeWithLamp(object);
  ASSERT_NE(light, nullptr);
  const std::string path = folder / "lamp.kxf";
  ASSERT_TRUE(Save(object, path));
  const std::string saved = Bytes(path);
  // The light section: type 15, size 105 + 2L, id, then the name "Lamp".
  const std::string head = std::string("\x0F") + std::string("\x71\0\0\0", 4);
  size_t section = std::string::npos;
  for (size_t at = saved.find(head); at != std::string::npos; at = saved.find(head, at + 1))
    if (saved.compare(at + 9, 10, std::string("\x04\0L\0a\0m\0p\0", 10)) == 0) section = at;
  ASSERT_NE(section, std::string::npos);
  const size_t factorat = section + 97 + 2 * 4;

  const struct
  {
    float factor;
    bool loads;
  } rows[] = {{2.0f, true},
              {GRPLIGHT_SHADOWMAP_MAXFACTOR, true},
              {std::nanf(""), false},
              {INFINITY, false},
              {-INFINITY, false},
              {-1.0f, false},
              {0.0f, false},
              {GRPLIGHT_SHADOWMAP_MAXFACTOR * 1.5f, false},
              {1e30f, false}};
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.factor);
    std::string bytes = saved;
    std::memcpy(&bytes[factorat], &row.factor, 4);
    trace->lines.clear();
    GRPOBJECT* loaded = LoadBytes(bytes);
    EXPECT_EQ(loaded != nullptr, row.loads);
    EXPECT_EQ(Traced("shadow map factor"), !row.loads);
    if (!loaded) continue;
    GRPLIGHT* back = loaded->FindLight(u"Lamp");
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->GetShadowMapFactor(), row.factor);
    Release(loaded);
  }
}

// A light holds only factors its file can carry: one at either edge of the
// range (the largest factor and the smallest positive float) saves and
// reads back as it was; one the light refused leaves the factor it had,
// which saves and reads back, so the file loads.
TEST_F(KXFFILE, ALightSavesAndReadsBackEveryFactorItHolds)
{
  const struct
  {
    float factor;
    bool taken;
  } rows[] = {{GRPLIGHT_SHADOWMAP_MAXFACTOR, true},
              {std::numeric_limits<float>::denorm_min(), true},
              {0.0f, false},
              {20.0f, false},
              {std::nanf(""), false}};
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.factor);
    GRPOBJECT* object = nullptr;
    GRPLIGHT* light = CubeWithLamp(object);
    ASSERT_NE(light, nullptr);
    ASSERT_TRUE(light->SetShadowMapFactor(0.5f));
    EXPECT_EQ(light->SetShadowMapFactor(row.factor), row.taken);
    const float held = row.taken ? row.factor : 0.5f;
    EXPECT_EQ(light->GetShadowMapFactor(), held);
    const std::string path = folder / "lamp.kxf";
    ASSERT_TRUE(Save(object, path));
    Release(object);
    FreshLibrary();

    trace->lines.clear();
    GRPOBJECT* loaded = Load(path);
    ASSERT_NE(loaded, nullptr);
    GRPLIGHT* back = loaded->FindLight(u"Lamp");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetShadowMapFactor(), held);
    Release(loaded);
  }
}

class KXFROUNDTRIP : public KXFFILE, public ::testing::WithParamInterface<std::string>
{
};

// Every generated scene saved and read back is the same scene; the walker
// accepts the file, and saving the reloaded scene gives the same bytes.
TEST_P(KXFROUNDTRIP, SaveAndLoadGiveTheSameScene)
{
  GRPOBJECT* original = LoadGenerated(GetParam());
  ASSERT_NE(original, nullptr);
  RoundTrip(original, folder.path);
}

INSTANTIATE_TEST_SUITE_P(Generated, KXFROUNDTRIP, ::testing::ValuesIn([] {
                           std::vector<std::string> names;
                           for (const fbxgen::SCENEENTRY& entry : fbxgen::Scenes()) names.push_back(entry.name);
                           return names;
                         }()));

// Behaviour logic and milestones built by hand come back as they were.
TEST_F(KXFFILE, LogicAndMilestonesSurviveSaveAndLoad)
{
  GRPOBJECT* object = LoadGenerated("testcube");
  ASSERT_NE(object, nullptr);
  ASSERT_TRUE(AddSampleLogic(object));

  const std::string path = folder / "logic.kxf";
  ASSERT_TRUE(Save(object, path));
  if (HavePython())
  {
    EXPECT_EQ(Walk(path).substr(0, 2), "OK") << Walk(path);
  }
  const std::string before = Dump(object);
  Release(object);
  FreshLibrary();

  GRPOBJECT* loaded = Load(path);
  ASSERT_NE(loaded, nullptr);
  // The attached entries come back with their stack ids, loops and
  // milestone 0; the rejections are not stored.
  std::string expected = before;
  const std::string written = "[7 2 -1 4 0 2 attached 2]";
  ASSERT_NE(expected.find(written), std::string::npos);
  EXPECT_EQ(Dump(loaded), expected);
  AI::STATE* run = loaded->GetLogic()->GetControllers()->Get(0)->GetStates()->Get(2);
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(run->GetRejections()->GetSize(), 0u);
  AI::ANIMATION* attached = run->GetAnimations()->Get(0)->GetAttached()->Get(1);
  EXPECT_EQ(attached->GetStackID(), 12u);
  EXPECT_EQ(attached->GetLoops(), 0);
  GRPANIMATIONSTACKMILESTONE* back = loaded->GetAnimationControl()->GetStack(7)->GetMilestones()->Get(0);
  EXPECT_EQ(back->GetType(), GRPANIMATIONSTACKMILESTONE_TYPE_NOTIFY);
  EXPECT_FALSE(back->IsDisabled()) << "a notifying milestone stays active";
  EXPECT_FLOAT_EQ(back->GetEndFrame(), 9.0f);
}

// Every prefix of a saved scene, and copies with bytes changed from a fixed
// seed, fail cleanly or load; none crashes, leaks or reads out of bounds.
TEST_F(KXFFILE, DamagedCopiesFailCleanly)
{
  GRPOBJECT* object = LoadGenerated("testcube");
  ASSERT_NE(object, nullptr);
  const std::string path = folder / "cube.kxf";
  ASSERT_TRUE(Save(object, path));
  const std::string bytes = Bytes(path);
  ASSERT_GT(bytes.size(), 24u);
  for (size_t length = 0; length < bytes.size(); length += 1 + length / 64)
  {
    trace->lines.clear();
    EXPECT_EQ(LoadBytes(bytes.substr(0, length)), nullptr) << "prefix " << length;
  }
  EXPECT_NE(LoadBytes(bytes), nullptr);
  std::mt19937 random(20261215);
  for (int copy = 0; copy < 200; copy++)
  {
    trace->lines.clear();
    std::string changed = bytes;
    for (int k = 0; k < 1 + copy % 4; k++) changed[random() % changed.size()] = static_cast<char>(random());
    GRPOBJECT* loaded = LoadBytes(changed);
    if (loaded) Release(loaded);
  }
}

// Two objects of one scene whose animations use the same stack id (two
// files loaded at stack 0) save into one file, which loads whole into one
// object: the first stack joins the object's animation, the second stays
// the file's, traced, and every element and node of both objects is there.
TEST_F(KXFFILE, ObjectsSharingAStackIdLoadWhole)
{
  GRPOBJECT* first = LoadGenerated("testcube");
  GRPOBJECT* second = LoadGenerated("mergelayersb");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(first->GetAnimationControl()->GetStack(0), nullptr);
  ASSERT_NE(second->GetAnimationControl()->GetStack(0), nullptr);
  const std::string firststack = Name(first->GetAnimationControl()->GetStack(0));
  // Each element by its name and its mesh's vertex count.
  auto meshes = [](GRPOBJECT* object, std::multiset<std::string>& out) {
    for (uint32_t c = 0; c < object->GetElements()->GetSize(); c++)
    {
      GRPELEMENT* element = object->GetElements()->Get(c);
      out.insert(Name(element) + " " + (element->GetMesh() ? std::to_string(element->GetMesh()->GetNVertex()) : "-"));
    }
  };
  std::multiset<std::string> elements, nodes, rooted;
  for (GRPOBJECT* object : {first, second})
  {
    meshes(object, elements);
    for (uint32_t c = 0; c < object->GetNodes()->GetSize(); c++)
      if (object->GetNodes()->Get(c) != object->GetNode()) nodes.insert(Name(object->GetNodes()->Get(c)));
    // The nodes below each object's root, and the root itself.
    for (uint32_t c = 0; c < object->GetNodes()->GetSize(); c++)
      if (Below(object->GetNodes()->Get(c), object->GetNode())) rooted.insert(Name(object->GetNodes()->Get(c)));
    if (object->GetNodes()->Find(object->GetNode()) < 0) rooted.insert(Name(object->GetNode()));
  }
  ASSERT_GT(elements.size(), 2u);

  const std::string path = folder / "two.kxf";
  {
    GRPSCENE scene;
    scene.GetObjects()->Add(first);
    scene.GetObjects()->Add(second);
    GRPFILE3DKXF saver;
    saver.Ini();
    saver.SetScene(&scene);
    const bool saved = saver.Save(U16(path).c_str());
    // The objects stay the test's.
    scene.GetObjects()->DeleteAll();
    ASSERT_TRUE(saved);
  }
  if (HavePython())
  {
    EXPECT_EQ(Walk(path).substr(0, 2), "OK") << Walk(path);
  }
  Release(first);
  Release(second);
  FreshLibrary();

  trace->lines.clear();
  GRPOBJECT* loaded = Load(path);
  ASSERT_NE(loaded, nullptr);
  EXPECT_TRUE(Traced("stack 0 is taken in the object's animation"));
  std::multiset<std::string> elementsback, nodesback;
  meshes(loaded, elementsback);
  for (uint32_t c = 0; c < loaded->GetNodes()->GetSize(); c++) nodesback.insert(Name(loaded->GetNodes()->Get(c)));
  EXPECT_EQ(elementsback, elements);
  for (const std::string& name : nodes) EXPECT_GT(nodesback.count(name), 0u) << name;
  // Both objects' nodes hang below the target's root: the first object's
  // root became it, and the second's is its child.
  std::multiset<std::string> rootedback;
  for (uint32_t c = 0; c < loaded->GetNodes()->GetSize(); c++)
    if (Below(loaded->GetNodes()->Get(c), loaded->GetNode())) rootedback.insert(Name(loaded->GetNodes()->Get(c)));
  EXPECT_EQ(rootedback, rooted);
  ASSERT_EQ(loaded->GetAnimationControl()->GetStacks()->GetSize(), 1u);
  EXPECT_EQ(Name(loaded->GetAnimationControl()->GetStack(0)), firststack);
}

// The root node is saved with its object: a root that is moved, scaled and
// holds user data (as the XML scene build stores its strings there) gives
// the same world matrix for every node and the same root user data after a
// save and a load; the reloaded scene saves the same bytes.
TEST_F(KXFFILE, RootNodeSurvivesSaveAndLoad)
{
  GRPOBJECT* object = LoadGenerated("testcube");
  ASSERT_NE(object, nullptr);
  GRPNODE* root = object->GetNode();
  ASSERT_NE(root, nullptr);
  root->SetPosition(1.0f, -2.0f, 0.5f);
  root->SetRotation(0.0f, 30.0f, 0.0f);
  root->SetScale(2.0f, 2.0f, 3.0f);
  root->UpdateLocalMatrix();
  ASSERT_TRUE(root->GetUserData()->Set(u"Title", u"Cubo giratorio"));
  ASSERT_TRUE(root->GetUserData()->Set(u"Lang", u"es"));
  const std::multimap<std::string, std::string> worlds = Worlds(object);
  const std::string userdata = UserData(root);
  ASSERT_GT(worlds.size(), 2u);

  GRPOBJECT* loaded = nullptr;
  RoundTrip(object, folder.path, &loaded);
  ASSERT_NE(loaded, nullptr);
  ASSERT_NE(loaded->GetNode(), nullptr);
  EXPECT_EQ(UserData(loaded->GetNode()), userdata);
  EXPECT_EQ(Worlds(loaded), worlds);
}

// A saved scene read into an object that has a root of its own hangs below
// that root: the saved root becomes a node whose parent is the target's
// root, so every node saved below it follows the target root's position,
// rotation, scale and visibility. A node saved without parent stays
// without one.
TEST_F(KXFFILE, ASceneReadIntoARootedObjectFollowsThatRoot)
{
  GRPOBJECT* object = LoadGenerated("testcube");
  ASSERT_NE(object, nullptr);
  GRPNODE* savedroot = object->GetNode();
  ASSERT_NE(savedroot, nullptr);
  savedroot->SetName(u"SavedRoot");
  savedroot->SetPosition(0.0f, 1.0f, 0.0f);
  savedroot->SetScale(2.0f, 2.0f, 2.0f);
  GRPCAMERA* loose = new GRPCAMERA();
  ASSERT_TRUE(object->GetCameras()->Add(loose));
  loose->SetName(u"LooseCamera");
  loose->SetPosition(0.0f, 0.0f, 9.0f);

  // The target's root: moved, turned, scaled and hidden.
  GRPOBJECT* target = new GRPOBJECT();
  objects.push_back(target);
  GRPNODE* root = target->CreateNode();
  ASSERT_NE(root, nullptr);
  target->SetNode(root);
  root->SetName(u"TargetRoot");
  root->SetPosition(5.0f, -1.0f, 2.0f);
  root->SetRotation(0.0f, 0.0f, 30.0f);
  root->SetScale(3.0f, 3.0f, 3.0f);
  const GRPMATRIX placed = World(root);

  // Each saved node's world matrix and visibility as they must read back:
  // below the saved root, the target root's placement times the node's
  // world, and hidden where hiding the saved root hides it; the others as
  // they are.
  struct PLACE
  {
    GRPMATRIX world;
    bool visible;
  };
  std::multimap<std::string, PLACE> expected;
  const std::vector<GRPNODE*> saved = AllNodes(object);
  savedroot->SetVisible(false);
  size_t below = 0;
  for (GRPNODE* node : saved)
  {
    const bool follows = Below(node, savedroot);
    below += follows;
    expected.emplace(Name(node), PLACE{follows ? placed * World(node) : World(node), node->IsVisible()});
  }
  savedroot->SetVisible(true);
  ASSERT_GT(below, 2u);
  ASSERT_LT(below, saved.size());

  const std::string path = folder / "rooted.kxf";
  ASSERT_TRUE(Save(object, path));
  Release(object);
  FreshLibrary();

  root->SetVisible(false);
  ASSERT_EQ(Load(path, 0x1FD, target), target);
  ASSERT_EQ(target->GetNode(), root);
  std::multimap<std::string, PLACE> read;
  for (GRPNODE* node : AllNodes(target))
    if (node != root) read.emplace(Name(node), PLACE{World(node), node->IsVisible()});
  ASSERT_EQ(read.size(), expected.size());
  for (auto was = expected.begin(), is = read.begin(); was != expected.end(); ++was, ++is)
  {
    SCOPED_TRACE(was->first);
    ASSERT_EQ(is->first, was->first);
    EXPECT_EQ(is->second.visible, was->second.visible);
    for (int c = 0; c < 16; c++)
      EXPECT_NEAR(is->second.world.m[c], was->second.world.m[c], 1e-4 * (1.0 + std::fabs(was->second.world.m[c])))
          << "element " << c;
  }
  GRPNODE* back = target->FindNode(u"SavedRoot");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetParent(), root);
  GRPCAMERA* camera = target->FindCamera(u"LooseCamera");
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->GetParent(), nullptr);
  // The dump tells the two apart.
  const std::string dump = Dump(target);
  EXPECT_NE(dump.find("node SavedRoot parent root "), std::string::npos) << dump;
  EXPECT_NE(dump.find("camera LooseCamera "), std::string::npos) << dump;
  EXPECT_NE(dump.find(" parent none\n"), std::string::npos) << dump;
}

// Long curves (4,321 keys, linear and cubic) come back from a save with
// their keys, values and segments, every key array, the key flags, the
// segment slots and the mesh's faces each sized once to what the file
// holds. A key count the file cannot hold fails the load with a trace.
TEST_F(KXFFILE, LongCurvesLoadWholeAndSizedToTheirKeys)
{
  const uint32_t keys = 4321;
  for (int interpolation : {fbxgen::INTERPOLATION_LINEAR, fbxgen::INTERPOLATION_CUBIC})
  {
    SCOPED_TRACE(interpolation);
    const fbxgen::SCENE scene = fbxgen::CurvesScene(1, 1, keys, interpolation);
    const std::vector<float>& ys = scene.stacks[0].layers[0].nodes[0].curves[1].values;
    const std::string fbx = folder / "long.fbx";
    std::ofstream(fbx, std::ios::binary) << fbxgen::FBXGENWRITER::Write(scene, "long.fbx");
    GRPOBJECT* object = Load(fbx);
    ASSERT_NE(object, nullptr);
    const std::string path = folder / "long.kxf";
    ASSERT_TRUE(Save(object, path));
    Release(object);
    FreshLibrary();

    GRPOBJECT* loaded = Load(path);
    ASSERT_NE(loaded, nullptr);
    GRPANIMATIONSTACK* stack = loaded->GetAnimationControl()->GetStack(0);
    ASSERT_NE(stack, nullptr);
    ASSERT_EQ(stack->GetLayers()->GetSize(), 1u);
    XVECTOR<GRPANIMATIONCURVE*>* curves = stack->GetLayers()->Get(0)->GetCurves();
    ASSERT_EQ(curves->GetSize(), 3u);
    EXPECT_EQ(curves->GetCapacity(), 3u);
    bool wave = false;
    for (uint32_t c = 0; c < curves->GetSize(); c++)
    {
      GRPANIMATIONCURVE* curve = curves->Get(c);
      ASSERT_EQ(curve->GetKeyTimes()->GetSize(), keys);
      ASSERT_EQ(curve->GetKeyValues()->GetSize(), keys);
      EXPECT_EQ(curve->GetKeyTimes()->GetCapacity(), keys);
      EXPECT_EQ(curve->GetKeyValues()->GetCapacity(), keys);
      EXPECT_EQ(curve->GetAttributeFlags()->GetCapacity(), curve->GetAttributeFlags()->GetSize());
      EXPECT_EQ(curve->GetAttributeData()->GetCapacity(), curve->GetAttributeData()->GetSize());
      EXPECT_EQ(curve->GetAttributeRefCount()->GetCapacity(), curve->GetAttributeRefCount()->GetSize());
      ASSERT_EQ(curve->GetKeyFlags()->GetSize(), keys - 1);
      EXPECT_EQ(curve->GetKeyFlags()->GetCapacity(), keys - 1);
      EXPECT_EQ(curve->GetSegments()->GetCapacity(), keys - 1);
      EXPECT_EQ(curve->GetSegmentCount(), interpolation == fbxgen::INTERPOLATION_CUBIC ? int(keys - 1) : 0);
      EXPECT_EQ(curve->GetKeyTimes()->GetLast(), fbxgen::Ticks((keys - 1) / 120.0));
      // The wave along y (x and z stay put): its values at the keys and
      // between two keys.
      if (curve->GetKeyValues()->Get(1) == curve->GetKeyValues()->Get(0)) continue;
      wave = true;
      for (uint32_t k = 0; k + 1 < keys; k += 97)
      {
        ASSERT_TRUE(curve->Update(curve->GetKeyTimes()->Get(k)));
        ASSERT_NEAR(curve->GetValue(), ys[k], 1e-5) << "key " << k;
        ASSERT_TRUE(curve->Update((curve->GetKeyTimes()->Get(k) + curve->GetKeyTimes()->Get(k + 1)) / 2));
        ASSERT_NEAR(curve->GetValue(), (ys[k] + ys[k + 1]) / 2, 1e-4) << "between keys " << k << " and " << k + 1;
      }
    }
    EXPECT_TRUE(wave) << "no curve along y";
    ASSERT_EQ(loaded->GetElements()->GetSize(), 1u);
    XVECTOR<GRPFACE*>* faces = loaded->GetElements()->Get(0)->GetMesh()->GetFaces();
    EXPECT_EQ(faces->GetSize(), 12u);
    EXPECT_EQ(faces->GetCapacity(), 12u);
    Release(loaded);
    FreshLibrary();

    // The last curve's key count raised to 65,535 in the saved bytes.
    std::string bytes = Bytes(path);
    const std::string count = std::string("\xE1\x10") + std::string(8, '\0');
    const size_t at = bytes.rfind(count);
    ASSERT_NE(at, std::string::npos);
    bytes[at] = bytes[at + 1] = '\xFF';
    trace->lines.clear();
    EXPECT_EQ(LoadBytes(bytes), nullptr);
    EXPECT_TRUE(Traced("KXF: KXF_SECTION_ANIMATION_CURVE at "));
    EXPECT_TRUE(Traced("runs past the end of the file or out of range"));
  }
}

// What the fields cannot hold is refused, and no file is left behind.
TEST_F(KXFFILE, SaveRefusesWhatTheFileCannotHold)
{
  GRPOBJECT* object = LoadGenerated("testcube");
  ASSERT_NE(object, nullptr);
  ASSERT_GT(object->GetElements()->GetSize(), 0u);
  GRPMATERIAL* material = new GRPMATERIAL();
  material->SetName(std::u16string(78, u'm').c_str());
  GRPMATERIALLIBRARY::GetInstance()->Add(material);
  const std::string path = folder / "refused.kxf";
  EXPECT_FALSE(Save(object, path));
  EXPECT_TRUE(Traced("the size of a material section is 257"));
  EXPECT_FALSE(std::ifstream(path).good());
  EXPECT_FALSE(std::ifstream(path + ".part").good());
  // At 77 units the material fits.
  material->SetName(std::u16string(77, u'm').c_str());
  EXPECT_TRUE(Save(object, path));
}

TEST_F(KXFFILE, RegistryHoldsOneBuilderPerKnownType)
{
  GRPFILE3DKXF file;
  file.Ini();
  int known = 0;
  for (int type = 0; type < 256; type++)
    if (file.GetBuilder(static_cast<KXF_SECTION_TYPE>(type))) known++;
  EXPECT_EQ(known, 32);
  EXPECT_EQ(file.CreateBuilder(static_cast<KXF_SECTION_TYPE>(2), 3, 4), nullptr);
  EXPECT_TRUE(Traced("Unknown section type. Requested 2 3:4 Current 0:1"));
}

// The XML scene descriptions of the generator, loaded with their real layer
// files, fonts and textures: the whole scene, with its behaviour logic
// (controllers, states, overlays, commands) and text boxes, survives a save
// and a load, and the reloaded scene saves the same bytes.
class KXFXMLROUNDTRIP : public KXFFILE, public ::testing::WithParamInterface<std::string>
{
 protected:
  void SetUp() override
  {
    KXFFILE::SetUp();
    UseAsResources();
    XPATHSMANAGER& paths = XPATHSMANAGER::GetInstance();
    XPATH graphics;
    paths.GetPathOfSection(XPATHSMANAGERSECTIONTYPE_GRAPHICS, graphics);
    GRPMATERIALLIBRARY::GetInstance()->SetResourceLocation(graphics);
  }
  void TearDown() override
  {
    GRPOBJECTBUILDER::DelInstance();
    KXFFILE::TearDown();
  }

  // Writes the generator's document and its layer files (with their
  // textures) in the graphics folder; the document's path.
  std::string WriteDocument(const std::string& name)
  {
    fbxgen::OPTIONS options;
    fbxgen::XMLSCENE xml = fbxgen::FindXMLScene(name)->build(options);
    for (const auto& [file, layer] : xml.layers)
    {
      Write("graphics/" + file, fbxgen::FBXGENWRITER::Write(layer, file));
      for (const fbxgen::TEXTURE& texture : layer.textures)
        std::ofstream(folder / ("graphics/" + texture.file), std::ios::binary)
            << fbxgen::FBXGENWRITER::WriteTexture(texture);
    }
    return Write("graphics/" + name + ".xml", xml.document);
  }
};

TEST_P(KXFXMLROUNDTRIP, SaveAndLoadGiveTheSameScene)
{
  GRPOBJECT* original = Load(WriteDocument(GetParam()));
  ASSERT_NE(original, nullptr);
  ASSERT_NE(original->GetLogic(), nullptr);
  ASSERT_GT(original->GetLogic()->GetControllers()->GetSize(), 0u);
  // The textures are read back from the graphics folder.
  RoundTrip(original, folder / "graphics");
}

INSTANTIATE_TEST_SUITE_P(Generated, KXFXMLROUNDTRIP, ::testing::ValuesIn([] {
                           std::vector<std::string> names;
                           for (const fbxgen::XMLSCENEENTRY& entry : fbxgen::XMLScenes()) names.push_back(entry.name);
                           return names;
                         }()));
