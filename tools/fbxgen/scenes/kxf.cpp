// Scenes of the binary-scene test (10): an XML scene description whose
// whole loaded scene the test saves to a binary scene file and loads back.
#include "FBXGenScenes.h"
#include "FBXGenXMLScene.h"

namespace fbxgen
{

namespace
{

// Every layer names the box "Body" the same way; the base layer holds the
// whole scene: a checkered floor, the orange body, a half-transparent blue
// pane in front of it (for the blending pass), the null "Label01" that
// carries the text box, a camera and a light.
SCENE KXFModels(bool geometry)
{
  SCENE scene;
  scene.defaultcamera = "Camera01";
  if (!geometry)
  {
    scene.AddModel(Model("Body", MODELKIND_NULL, -1, {0, 0, 0}));
    scene.AddModel(Model("Pane", MODELKIND_NULL, -1, {2.5, 0, 3}));
    return scene;
  }
  int checker = scene.AddTexture({"FloorChecker", "kxf_floor.tga", 8, 8, {0.2, 0.5, 0.3}, {0.1, 0.25, 0.15}});
  int floormaterial = scene.AddMaterial(Material("KXFFloorMat", {1, 1, 1}, 1.0, checker));
  int bodymaterial = scene.AddMaterial(Material("KXFBodyMat", {0.9, 0.45, 0.1}));
  int panematerial = scene.AddMaterial(Material("KXFPaneMat", {0.1, 0.3, 0.9}, 0.5));
  AddMeshModel(scene, "Floor", scene.AddMesh(MakePlane("Floor", 30, 30, 2, 2)), floormaterial, {0, -2, 0});
  AddMeshModel(scene, "Body", scene.AddMesh(MakeBox("Body", 2.5, 2.5, 2.5)), bodymaterial, {0, 0, 0});
  AddMeshModel(scene, "Pane", scene.AddMesh(MakeBox("Pane", 3, 3, 0.2)), panematerial, {2.5, 0, 3});
  scene.AddModel(Model("Label01", MODELKIND_NULL, -1, {-5, -1.5, 3}));
  scene.AddModel(Camera("Camera01", {0, 1, 14}, 0.5, 200));
  scene.AddModel(Light("Omni01", LIGHTTYPE_POINT, {4, 8, 10}, {1.0, 1.0, 1.0}, 100.0, 0));
  return scene;
}

// The base layer (stack 0, off until key 1): the body turning about y.
SCENE BuildKXFBase(const OPTIONS&)
{
  SCENE scene = KXFModels(true);
  int body = scene.FindModel("Body");
  AddTake(scene, 4.0, "BaseLayer", Curves(CURVETARGET_MODEL, body, "Lcl Rotation", "R", {"X", "Y", "Z"},
                                          {0.0, 2.0, 4.0}, {{0, 0, 0}, {0, 90, 180}, {0, 0, 0}}));
  return scene;
}

// The rest layer (stack 1, the idle state's): the body held where it stands.
SCENE BuildKXFRest(const OPTIONS&)
{
  SCENE scene = KXFModels(false);
  AddTake(scene, 1.0, "BaseLayer", Curves(CURVETARGET_MODEL, 0, "Lcl Translation", "T", {"X", "Y", "Z"},
                                          {0.0, 1.0}, {{0, 0}, {0, 0}, {0, 0}}));
  return scene;
}

// The hop layer (stack 2, the hop state's): the body held high.
SCENE BuildKXFHop(const OPTIONS&)
{
  SCENE scene = KXFModels(false);
  AddTake(scene, 2.0, "BaseLayer", Curves(CURVETARGET_MODEL, 0, "Lcl Translation", "T", {"X", "Y", "Z"},
                                          {0.0, 2.0}, {{0, 0}, {3.5, 3.5}, {0, 0}}));
  return scene;
}

// The wave layer (stack 3, an overlay): the pane moving up and down.
SCENE BuildKXFWave(const OPTIONS&)
{
  SCENE scene = KXFModels(false);
  AddTake(scene, 2.0, "BaseLayer", Curves(CURVETARGET_MODEL, 1, "Lcl Translation", "T", {"X", "Y", "Z"},
                                          {0.0, 1.0, 2.0}, {{2.5, 2.5, 2.5}, {0, 2, 0}, {3, 3, 3}}));
  return scene;
}

// The document: stacks 0 to 3, an idle and a hop state, an overlay, the
// keys J, K and L (button ids 58, 59 and 60) as commands, a text box on
// Label01.
XMLSCENE BuildKXF(const OPTIONS& options)
{
  XMLSCENE xml;
  xml.layers = {{"kxf_base.fbx", BuildKXFBase(options)},
                {"kxf_rest.fbx", BuildKXFRest(options)},
                {"kxf_hop.fbx", BuildKXFHop(options)},
                {"kxf_wave.fbx", BuildKXFWave(options)}};
  xml.document = R"(<?xml version="1.0" encoding="UTF-8"?>
<scene>
  <head>
    <title>Binary scene</title>
    <author>vantrel-fbxgen</author>
  </head>
  <config>
    <font name="arial.ttf" file="arial.ttf" quality="4" extrude="-0.2"/>
  </config>
  <definitions>
    <definition name="BASE" value="0"/>
    <definition name="REST" value="1"/>
    <definition name="HOP" value="2"/>
    <definition name="WAVE" value="3"/>
    <definition name="IDLE_STATE" value="100"/>
    <definition name="HOP_STATE" value="101"/>
  </definitions>
  <layers version="1">
    <layer file="kxf_base.fbx" id="BASE" flags="All" loop="repeat"/>
    <layer file="kxf_rest.fbx" id="REST" status="true" flags="Animation" loop="repeat"/>
    <layer file="kxf_hop.fbx" id="HOP" flags="Animation" loop="repeat"/>
    <layer file="kxf_wave.fbx" id="WAVE" flags="Animation" loop="repeat"/>
  </layers>
  <states default="IDLE_STATE">
    <state id="IDLE_STATE">
      <animations>
        <animation id="REST" loops="0" accept="always" onStart="rewind"/>
      </animations>
      <transitions>
        <transition id="HOP_STATE"/>
      </transitions>
    </state>
    <state id="HOP_STATE">
      <animations>
        <animation id="HOP" loops="0" accept="always" onStart="rewind"/>
      </animations>
      <transitions>
        <transition id="IDLE_STATE"/>
      </transitions>
    </state>
  </states>
  <overlays>
    <overlay id="WAVE" status="inactive"/>
  </overlays>
  <texts>
    <text name="Model::Label01" value="KXF" font="arial" align="1" cellwidth="50%" cellspacing="10%"/>
  </texts>
  <commands>
    <layout>
      <key name="KEY_J" value="58"/>
      <key name="KEY_K" value="59"/>
      <key name="KEY_L" value="60"/>
    </layout>
    <command id="KEY_J" type="changestate" command="HOP_STATE"/>
    <command id="KEY_K" type="changestate" command="IDLE_STATE"/>
    <command id="KEY_L" type="changeoverlay">
      <overlay name="WAVE" value="started"/>
    </command>
  </commands>
</scene>
)";
  return xml;
}

const SCENEREGISTRAR registrar({
    {"kxf_base", "binary-scene test: the base layer (floor, body, pane, label locator, camera, light)", BuildKXFBase},
    {"kxf_rest", "binary-scene test: the rest layer (animation only)", BuildKXFRest},
    {"kxf_hop", "binary-scene test: the hop layer (animation only)", BuildKXFHop},
    {"kxf_wave", "binary-scene test: the wave layer (animation only)", BuildKXFWave},
});

const XMLSCENEREGISTRAR xmlregistrar({
    {"kxf", "binary-scene test: the XML document kxf.xml with its four layer files", BuildKXF},
});

}  // namespace

}  // namespace fbxgen
