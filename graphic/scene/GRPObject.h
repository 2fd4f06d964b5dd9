// One loaded or built model: the elements, nodes, cameras, lights and text
// elements of a scene file, its animation control, an optional behaviour
// logic, a root node, and a program and material it can give all its
// elements at once. It can merge its elements into one, link loaded
// animation curves to their targets by name and turn locator nodes that
// carry user data into text elements.
//
// The object owns its elements, cameras, lights, animation control and
// logic; nodes belong to whoever made them (the scene that adds the object).
#pragma once

#include <cstdint>

#include "GRPAABB.h"
#include "GRPNamed.h"
#include "GRPObserver.h"
#include "GRPSubject.h"
#include "base/XString.h"
#include "base/XVector.h"

namespace AI
{
class LOGIC;
}
class GRPANIMATIONCONTROL;
class GRPCAMERA;
class GRPELEMENT;
class GRPLIGHT;
class GRPMATERIAL;
class GRPMATRIX;
class GRPNODE;
class GRPSCENE;
class GRPSHADERPROGRAM;
class GRPTEXTELEMENT;

inline constexpr int GRPOBJECT_SUBJECTTYPE = 10;

// The mask a locator's "UserMask" falls back to when it is not a safe one.
inline constexpr const XCHAR* GRPOBJECT_DEFAULTMASK = u"%.02f";

// True for a number mask: literal text, "%%" and at most one
// %[flags][width][.precision] directive of kind f, e or g.
bool GRPOBJECT_IsNumberMask(const XCHAR* mask);

class GRPOBJECT : public GRPOBSERVER, public GRPSUBJECT, public virtual GRPNAMED
{
 public:
  GRPOBJECT();
  // Deletes each distinct element, camera and light once, the animation
  // control and the logic. Nodes are left alone.
  ~GRPOBJECT() override;

  // Notice 4 from an element takes it out of the element list. True.
  bool Notify(int type, GRPSUBJECT* subject) override;
  // Draws the elements whose program is the one in use with the current
  // pass's matrices; false as soon as one fails.
  virtual bool Draw(GRPMATRIX* view, GRPSCENE* scene);
  virtual void SetNode(GRPNODE* node) { rootnode = node; }
  GRPNODE* GetNode() { return rootnode; }

  int GetSubjectType() override { return GRPOBJECT_SUBJECTTYPE; }
  void Clean() override;
  // Tags every element; the object's own tag stays.
  void SetTag(int64_t tag) override;

  XVECTOR<GRPELEMENT*>* GetElements() { return &elements; }
  XVECTOR<GRPNODE*>* GetNodes() { return &nodes; }
  XVECTOR<GRPLIGHT*>* GetLights() { return &lights; }
  XVECTOR<GRPCAMERA*>* GetCameras() { return &cameras; }
  XVECTOR<GRPTEXTELEMENT*>* GetTextElements() { return &textelements; }
  GRPANIMATIONCONTROL* GetAnimationControl() { return animationcontrol; }
  // Deletes the current control and takes the new one.
  void SetAnimationControl(GRPANIMATIONCONTROL* control);
  AI::LOGIC* GetLogic() { return logic; }
  void SetLogic(AI::LOGIC* newlogic) { logic = newlogic; }
  GRPSHADERPROGRAM* GetProgram() { return program; }
  GRPMATERIAL* GetMaterial() { return material; }
  int GetCameraIndex() const { return activecamera; }
  void SetCameraIndex(int index) { activecamera = index; }
  GRPCAMERA* GetActiveCamera();
  GRPBB* GetBoundingBox() { return &boundingbox; }

  // Subscribes the object to the element and appends it. True.
  bool AddElement(GRPELEMENT* element);
  bool Add(GRPELEMENT* element) { return AddElement(element); }
  bool AddTextElement(GRPTEXTELEMENT* text);
  // A new node in the node list, marked as made by its owner.
  GRPNODE* CreateNode();
  GRPLIGHT* CreateLight();
  // Stores the program; a non-null one goes to every element.
  void SetProgram(GRPSHADERPROGRAM* newprogram);
  // Stores the material and sets it on the root node and every element node.
  void SetMaterial(GRPMATERIAL* newmaterial);
  void SetRenderMode(int mode);
  void SetVisible(bool visible);

  // By exact name, from the last entry to the first.
  GRPNODE* FindNode(const XCHAR* name);
  GRPELEMENT* FindElement(const XCHAR* name);
  GRPLIGHT* FindLight(const XCHAR* name);
  GRPCAMERA* FindCamera(const XCHAR* name);
  GRPTEXTELEMENT* FindTextElement(const XCHAR* name);
  // By exact name, from the first entry.
  GRPELEMENT* FindFirstElement(const XCHAR* name);
  GRPELEMENT* FindElementByNodeName(const XCHAR* name);

  // Bakes every element's position into its vertices and replaces all
  // elements by one element with one mesh.
  bool MergeElements();
  // Resolves by name the target of every animation node that has none.
  bool LinkAnimations();
  void PlayAll();
  GRPTEXTELEMENT* CreateTextFromLocator(GRPNODE* node);
  bool CreateTextsFromLocators();
  GRPOBJECT* UpdateBoundingBox();

 protected:
  AI::LOGIC* logic;
  GRPANIMATIONCONTROL* animationcontrol;
  GRPNODE* rootnode;
  XVECTOR<GRPNODE*> nodes;
  XVECTOR<GRPELEMENT*> elements;
  XVECTOR<GRPLIGHT*> lights;
  XVECTOR<GRPCAMERA*> cameras;
  XVECTOR<GRPTEXTELEMENT*> textelements;
  int activecamera;
  GRPSHADERPROGRAM* program;
  GRPMATERIAL* material;
  GRPBB boundingbox;
};
