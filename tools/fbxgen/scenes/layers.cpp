// Scenes of the scene-layers test (28): an XML scene description with three
// layer files, one animation stack each.
#include "FBXGenScenes.h"
#include "FBXGenXMLScene.h"

namespace fbxgen
{

namespace
{

// The models every layer names the same way: a floor, the box "Body" the
// states move, and the null "Label01" that carries the text box.
SCENE LayerModels(bool geometry)
{
  SCENE scene;
  scene.defaultcamera = "Camera01";
  // With geometry false the only model added is the null Body, so it is model 0, the index the
  // jump and spin layers hand to Curves; with geometry true Floor is added first and Body is
  // looked up by name instead.
  if (geometry)
  {
    int floormaterial = scene.AddMaterial(Material("FloorMat", {0.25, 0.3, 0.35}));
    int bodymaterial = scene.AddMaterial(Material("BodyMat", {0.9, 0.45, 0.1}));
    int floormesh = scene.AddMesh(MakePlane("Floor", 30, 30, 2, 2));
    int bodymesh = scene.AddMesh(MakeBox("Body", 2.5, 2.5, 2.5));
    MODEL floor = Model("Floor", MODELKIND_MESH, -1, {0, -2, 0});
    floor.mesh = floormesh;
    floor.material = floormaterial;
    scene.AddModel(floor);
    MODEL body = Model("Body", MODELKIND_MESH, -1, {0, 0, 0});
    body.mesh = bodymesh;
    body.material = bodymaterial;
    scene.AddModel(body);
  }
  else
    scene.AddModel(Model("Body", MODELKIND_NULL, -1, {0, 0, 0}));
  // Label01, the camera and the light exist only in the full layer; the document's text entry
  // names Model::Label01, so that null has to stay in the base layer.
  if (geometry)
  {
    scene.AddModel(Model("Label01", MODELKIND_NULL, -1, {-3, -1.5, 2}));
    scene.AddModel(Camera("Camera01", {0, 1, 14}, 0.5, 200));
    scene.AddModel(Light("Omni01", LIGHTTYPE_POINT, {4, 8, 10}, {1.0, 1.0, 1.0}, 100.0, 0));
  }
  return scene;
}

// The base layer: the whole scene, the body turning slowly about y.
SCENE BuildLayersBase(const OPTIONS&)
{
  // Floor was added first, so FindModel returns 1 for Body here.
  SCENE scene = LayerModels(true);
  int body = scene.FindModel("Body");
  // Curves takes one value list per channel with one value per key, so Y turns 0, 45 and 90
  // degrees at 0, 2 and 4 s while X and Z stay at 0; the take lasts 4 s, ending on the last key.
  AddTake(scene, 4.0, "BaseLayer", Curves(CURVETARGET_MODEL, body, "Lcl Rotation", "R", {"X", "Y", "Z"},
                                          {0.0, 2.0, 4.0}, {{0, 0, 0}, {0, 45, 90}, {0, 0, 0}}));
  return scene;
}

// The jump layer: animation only, the body held high above the floor.
SCENE BuildLayersJump(const OPTIONS&)
{
  SCENE scene = LayerModels(false);
  // Y holds 3.5 at both keys, so for the whole 2 s take the body sits 3.5 units up with X and Z at
  // 0; in JUMP_STATE the document plays this layer with BASE attached.
  AddTake(scene, 2.0, "BaseLayer", Curves(CURVETARGET_MODEL, 0, "Lcl Translation", "T", {"X", "Y", "Z"},
                                          {0.0, 2.0}, {{0, 0}, {3.5, 3.5}, {0, 0}}));
  return scene;
}

// The spin layer: animation only, the body turning about x.
SCENE BuildLayersSpin(const OPTIONS&)
{
  SCENE scene = LayerModels(false);
  // X runs from 0 to 360 degrees over 2 s, one full turn; the document gives this layer a pingpong
  // loop at speed 0.5 and starts it only as the SPIN overlay, which requires JUMP.
  AddTake(scene, 2.0, "BaseLayer", Curves(CURVETARGET_MODEL, 0, "Lcl Rotation", "R", {"X", "Y", "Z"},
                                          {0.0, 2.0}, {{0, 360}, {0, 0}, {0, 0}}));
  return scene;
}

// The document: definitions tie layers (stacks 0, 1, 2), states, commands
// (the keys J, K and L: button ids 58, 59 and 60) and sounds together.
XMLSCENE BuildLayers(const OPTIONS& options)
{
  XMLSCENE xml;
  // These file names must equal the file attributes of the layer elements in the document, and the
  // order base, jump, spin follows the BASE, JUMP and SPIN definitions.
  xml.layers = {{"layers_base.fbx", BuildLayersBase(options)},
                {"layers_jump.fbx", BuildLayersJump(options)},
                {"layers_spin.fbx", BuildLayersSpin(options)}};
  // The document's names must match this file: Model::Label01 exists only in layers_base.fbx, and
  // the ids BASE, JUMP, SPIN, IDLE_STATE, JUMP_STATE and SPEED are declared in its own definitions
  // block. IDLE_STATE is the default and plays BASE, while JUMP_STATE plays JUMP and rejects a
  // second JUMP_STATE.
  xml.document = R"(<?xml version="1.0" encoding="UTF-8"?>
<scene>
  <head>
    <title>Scene layers</title>
    <author>vantrel-fbxgen</author>
  </head>
  <config>
    <font name="arial.ttf" file="arial.ttf" quality="4" extrude="-0.2"/>
    <light multiplier="1.0"/>
    <scale x="1" y="1" z="1"/>
  </config>
  <definitions>
    <definition name="BASE" value="0"/>
    <definition name="JUMP" value="1"/>
    <definition name="SPIN" value="2"/>
    <definition name="IDLE_STATE" value="100"/>
    <definition name="JUMP_STATE" value="101"/>
    <definition name="SPEED" value="200"/>
  </definitions>
  <strings default="en">
    <language name="en">
      <string id="greeting" value="hello"/>
    </language>
    <language name="es">
      <string id="greeting" value="hola"/>
    </language>
  </strings>
  <layers version="1">
    <layer file="layers_base.fbx" id="BASE" status="true" flags="All" loop="repeat"/>
    <layer file="layers_jump.fbx" id="JUMP" flags="Animation" loop="repeat"/>
    <layer file="layers_spin.fbx" id="SPIN" flags="Animation" loop="pingpong" speed="0.5"/>
  </layers>
  <states default="IDLE_STATE">
    <state id="IDLE_STATE">
      <animations>
        <animation id="BASE" loops="0" accept="always" onStart="rewind"/>
      </animations>
      <transitions>
        <transition id="JUMP_STATE"/>
      </transitions>
    </state>
    <state id="JUMP_STATE">
      <animations>
        <animation id="JUMP" loops="0" accept="always" onStart="rewind" onEnd="notify">
          <attach id="BASE" passes="1"/>
        </animation>
      </animations>
      <transitions>
        <transition id="IDLE_STATE"/>
        <reject id="JUMP_STATE"/>
      </transitions>
    </state>
  </states>
  <milestones>
    <layer id="BASE">
      <milestone name="BASE" active="true" start="0" end="30" passes="0" type="notify"/>
    </layer>
  </milestones>
  <overlays>
    <overlay id="SPIN" status="inactive">
      <requires id="JUMP"/>
      <attach id="BASE" status="paused"/>
    </overlay>
  </overlays>
  <texts>
    <text name="Model::Label01" value="VANTREL" font="arial" align="1" cellwidth="50%" cellspacing="10%"/>
  </texts>
  <commands>
    <layout>
      <key name="KEY_J" value="58"/>
      <key name="KEY_K" value="59"/>
      <key name="KEY_L" value="60"/>
    </layout>
    <command id="KEY_J" type="changestate" command="JUMP_STATE"/>
    <command id="KEY_K" type="changestate" command="IDLE_STATE"/>
    <command id="KEY_L" type="changeoverlay">
      <overlay name="SPIN" value="started"/>
    </command>
    <command id="SPEED" type="alterproperty">
      <property name="SPEED" value="int:12"/>
      <property name="SPEED" value="float:0.5"/>
    </command>
  </commands>
  <audio>
    <definitions>
      <definition name="BEEP" value="300"/>
    </definitions>
    <media>
      <playlist name="effects">
        <sample id="BEEP" file="effect.ogg" volume="50%"/>
      </playlist>
    </media>
    <sounds mastervolume="80%">
      <layer id="BASE">
        <sound sample="BEEP" type="play" frame="1" end="10" volume="50%"/>
      </layer>
      <layer id="JUMP">
        <sound name="effects" type="playlist" default="300" frame="+1" end="5"/>
      </layer>
    </sounds>
  </audio>
</scene>
)";
  return xml;
}

// Each name equals a layer file's stem above and is paired with its description and builder, so
// each layer can also be built as a file of its own.
const SCENEREGISTRAR registrar({
    {"layers_base", "scene-layers test: the base layer (floor, body, label locator, camera, light)", BuildLayersBase},
    {"layers_jump", "scene-layers test: the jump layer (animation only)", BuildLayersJump},
    {"layers_spin", "scene-layers test: the spin layer (animation only)", BuildLayersSpin},
});

// BuildLayers calls the three layer builders itself, passing the same options on.
const XMLSCENEREGISTRAR xmlregistrar({
    {"layers", "scene-layers test: the XML document layers.xml with its three layer files", BuildLayers},
});

}  // namespace

}  // namespace fbxgen
