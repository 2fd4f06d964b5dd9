// Joining what a binary scene file's sections built, by the links of its
// property list, once the whole file is read.
#include <unordered_map>
#include <unordered_set>

#include "GRPFile3DKXF.h"
#include "base/XDebugCtrl.h"
#include "graphic/render/GRPShader.h"
#include "graphic/render/GRPTexture.h"
#include "graphic/scene/AILogic.h"
#include "graphic/scene/AIState.h"
#include "graphic/scene/GRPAnimationControl.h"
#include "graphic/scene/GRPAnimationLayer.h"
#include "graphic/scene/GRPAnimationNode.h"
#include "graphic/scene/GRPAnimationStack.h"
#include "graphic/scene/GRPAnimationStackMilestone.h"
#include "graphic/scene/GRPCamera.h"
#include "graphic/scene/GRPDeformer.h"
#include "graphic/scene/GRPElement.h"
#include "graphic/scene/GRPLight.h"
#include "graphic/scene/GRPMaterial.h"
#include "graphic/scene/GRPMesh.h"
#include "graphic/scene/GRPObject.h"
#include "graphic/scene/GRPSkin.h"
#include "graphic/scene/GRPUserDataContainer.h"

namespace
{

// The objects of one list by the id their tag holds (low 32 bits, high 32
// bits 0): the first and the last of each id.
template <class T>
class TAGINDEX
{
 public:
  // Walks the list once in order. Null items are left out, and so are tags below 0 or above
  // 0xFFFFFFFF, since no 32-bit id could name them. emplace keeps the first item stored for an id
  // while the assignment overwrites it, so for items tagged 5 at positions 0 and 3, First(5) gives
  // position 0 and Last(5) gives position 3.
  explicit TAGINDEX(XVECTOR<T*>& list)
  {
    for (uint32_t c = 0; c < list.GetSize(); c++)
    {
      T* item = list.Get(c);
      if (!item) continue;
      const int64_t tag = item->GetTag();
      if (tag < 0 || tag > 0xFFFFFFFFll) continue;
      const uint32_t id = static_cast<uint32_t>(tag);
      first.emplace(id, item);
      last[id] = item;
    }
  }
  // Both lookups give nullptr for an id no item carried, so every caller checks the result before
  // use.
  T* First(uint32_t id) const
  {
    auto found = first.find(id);
    return found == first.end() ? nullptr : found->second;
  }
  T* Last(uint32_t id) const
  {
    auto found = last.find(id);
    return found == last.end() ? nullptr : found->second;
  }

 private:
  std::unordered_map<uint32_t, T*> first;
  std::unordered_map<uint32_t, T*> last;
};

}  // namespace

// Builds every index once, then takes the links in file order and dispatches on the source
// section. Each case looks up both ends and drops the link quietly, or with a log line, when
// either end is missing. Element and mesh pairs are only collected here and joined after the loop,
// so the choice of mesh owner sees every link. With a target object it then applies deformers,
// skins, animation and logic. Returns true on every path.
bool GRPFILE3DKXF::ResolveLinks()
{
  GRPOBJECT* target = object;
  TAGINDEX<GRPELEMENT> elementindex(elements);
  TAGINDEX<GRPMESH> meshindex(meshes);
  TAGINDEX<GRPNODE> nodeindex(nodes);
  TAGINDEX<GRPCAMERA> cameraindex(cameras);
  TAGINDEX<GRPLIGHT> lightindex(lights);
  TAGINDEX<GRPMATERIAL> materialindex(materials);
  TAGINDEX<GRPTEXTURE> textureindex(textures);
  TAGINDEX<GRPUSERDATACONTAINER> dataindex(userdata);
  TAGINDEX<GRPSKINCLUSTER> clusterindex(skinclusters);
  TAGINDEX<GRPSKINPOSE> poseindex(skinposes);
  TAGINDEX<GRPANIMATIONSTACK> stackindex(stacks);
  TAGINDEX<GRPANIMATIONLAYER> layerindex(layers);
  TAGINDEX<GRPANIMATIONSTACKMILESTONE> milestoneindex(milestones);
  TAGINDEX<GRPSUBDEFORMER> subdeformerindex(subdeformers);
  // Animation nodes are taken out as they are found: a second link of the
  // same id finds the next node of that id.
  std::unordered_map<uint32_t, std::vector<GRPANIMATIONNODE*>> animationnodeindex;
  // Filling from the end of the list leaves the earliest node of each id at the back of its
  // vector, so pop_back hands them out in list order: nodes tagged 7 at positions 2 and 5 are
  // pushed as 5 then 2, and the first link for 7 gets position 2.
  for (uint32_t c = animationnodes.GetSize(); c-- > 0;)
    if (GRPANIMATIONNODE* node = animationnodes.Get(c))
      if (node->GetTag() >= 0 && node->GetTag() <= 0xFFFFFFFFll)
        animationnodeindex[static_cast<uint32_t>(node->GetTag())].push_back(node);

  GRPSHADERLIBRARY* shaderlibrary = GRPSHADERLIBRARY::GetInstance();
  std::vector<std::pair<GRPELEMENT*, GRPMESH*>> pendingmeshes;

  for (uint32_t l = 0; l < links.GetSize(); l++)
  {
    const KXFPROPERTY link = *links.Get(l);
    switch (link.sourcetype)
    {
      case KXF_SECTION_ELEMENT:
      {
        // The element is the last of its id but the mesh is the first; a missing element drops the
        // link whatever its target.
        GRPELEMENT* element = elementindex.Last(link.sourceid);
        if (!element) break;
        if (link.targettype == KXF_SECTION_MESH)
        {
          if (GRPMESH* mesh = meshindex.First(link.targetid)) pendingmeshes.emplace_back(element, mesh);
        }
        else if (link.targettype == KXF_SECTION_SHADER && shaderlibrary)
        {
          // Every program record whose tag equals the target id is looked up by name in the shader
          // library, so with several matches the last one the library knows wins; a name the
          // library lacks leaves the element's program unchanged.
          for (uint32_t c = 0; c < programs.GetSize(); c++)
          {
            GRPSHADERPROGRAM* record = programs.Get(c);
            if (record->GetTag() != static_cast<int64_t>(link.targetid)) continue;
            if (GRPSHADERPROGRAM* program = shaderlibrary->GetProgramByName(record->GetName()->Get()))
              element->SetProgram(program);
          }
        }
        break;
      }

      case KXF_SECTION_LOCATOR:
      {
        // A source id of 0 stands for the object's own root node; a failed lookup is logged only
        // for a nonzero id.
        GRPNODE* node = link.sourceid ? nodeindex.First(link.sourceid) : (target ? target->GetNode() : nullptr);
        if (!node)
        {
          if (link.sourceid) Log(4, u"Error lcoalizando node %lld", static_cast<long long>(link.sourceid));
          break;
        }
        switch (link.targettype)
        {
          case KXF_SECTION_ELEMENT:
            if (GRPELEMENT* element = elementindex.First(link.targetid))
              element->SetNode(node);
            else
              Log(4, u"Error attacheando el localizador al elemento");
            break;
          case KXF_SECTION_LOCATOR:
          {
            GRPNODE* parent = link.targetid ? nodeindex.First(link.targetid) : (target ? target->GetNode() : nullptr);
            // The self-check keeps a node from becoming its own parent; that case is neither
            // applied nor logged.
            if (parent && parent != node)
              node->SetParent(parent);
            else if (!parent)
              Log(4, u"Error attacheando locator");
            break;
          }
          case KXF_SECTION_CAMERA:
            // Cameras and lights are compared with the node as pointers, so a link that would
            // parent a node to itself is skipped.
            if (GRPCAMERA* camera = cameraindex.First(link.targetid))
              if (camera != node) node->SetParent(camera);
            break;
          case KXF_SECTION_LIGHT:
            if (GRPLIGHT* light = lightindex.First(link.targetid))
              if (light != node) node->SetParent(light);
            break;
          case KXF_SECTION_MATERIAL:
            if (GRPMATERIAL* material = materialindex.First(link.targetid))
              node->SetMaterial(material);
            else
              Log(4, u"Error aplicando material");
            break;
          case KXF_SECTION_DATA:
            if (GRPUSERDATACONTAINER* container = dataindex.First(link.targetid))
              node->GetUserData()->CopyFrom(container);
            break;
          default: break;
        }
        break;
      }

      case KXF_SECTION_SKINCLUSTER:
        if (GRPSKINCLUSTER* cluster = clusterindex.First(link.sourceid))
          if (link.targettype == KXF_SECTION_LOCATOR && link.targetid)
            if (GRPSKINLIMB* limb = dynamic_cast<GRPSKINLIMB*>(nodeindex.First(link.targetid)))
              cluster->limbs.Add(limb);
        break;

      case KXF_SECTION_SKINPOSE:
        if (GRPSKINPOSE* pose = poseindex.First(link.sourceid))
          if (link.targettype == KXF_SECTION_LOCATOR && link.targetid)
            if (GRPNODE* node = nodeindex.First(link.targetid)) pose->node = node;
        break;

      case KXF_SECTION_ANIMATION:
        // Stacks are matched by GetID against the link's kind, not by tag, and all of them go to
        // the first animation control.
        if (link.targettype == KXF_SECTION_ANIMATION_STACK && animationcontrols.GetSize())
        {
          GRPANIMATIONCONTROL* control = animationcontrols.Get(0);
          for (uint32_t c = 0; c < stacks.GetSize(); c++)
          {
            GRPANIMATIONSTACK* stack = stacks.Get(c);
            // A stack already held by a control stays where it is.
            if (stack->GetID() == link.kind && !stack->GetControl()) control->AddStack(stack, link.kind);
          }
        }
        break;

      case KXF_SECTION_ANIMATION_STACK:
      {
        GRPANIMATIONSTACK* stack = stackindex.First(link.sourceid);
        if (!stack) break;
        if (link.targettype == KXF_SECTION_ANIMATION_LAYER)
        {
          GRPANIMATIONLAYER* layer = layerindex.First(link.targetid);
          // A layer already in a stack is not moved; milestones below follow the same rule.
          if (layer && !layer->GetStack()) stack->AddLayer(layer);
        }
        else if (link.targettype == KXF_SECTION_ANIMATION_EVENT)
        {
          GRPANIMATIONSTACKMILESTONE* milestone = milestoneindex.First(link.targetid);
          if (milestone && !milestone->GetStack()) stack->AddMilestone(milestone);
        }
        break;
      }

      case KXF_SECTION_ANIMATION_NODE:
      {
        auto found = animationnodeindex.find(link.sourceid);
        // Each link consumes one node of its source id; once the vector is empty, further links
        // for that id are ignored.
        if (found == animationnodeindex.end() || found->second.empty()) break;
        GRPANIMATIONNODE* node = found->second.back();
        found->second.pop_back();
        // The node also leaves animationnodes, so that list keeps only nodes no link has claimed.
        const int index = animationnodes.Find(node);
        if (index >= 0) animationnodes.DeleteIndex(static_cast<uint32_t>(index));
        GRPINTERFACEANIMABLE* animated = nullptr;
        switch (link.targettype)
        {
          case KXF_SECTION_LOCATOR: animated = nodeindex.First(link.targetid); break;
          case KXF_SECTION_CAMERA: animated = cameraindex.First(link.targetid); break;
          case KXF_SECTION_LIGHT: animated = lightindex.First(link.targetid); break;
          case KXF_SECTION_SUBDEFORMER: animated = subdeformerindex.First(link.targetid); break;
          case KXF_SECTION_MATERIAL: animated = materialindex.First(link.targetid); break;
          default: break;
        }
        // The id lets the object find a target left unresolved by its name.
        node->SetTargetID(link.targetid);
        if (animated) node->SetTarget(animated);
        break;
      }

      case KXF_SECTION_LOGIC_ANIMATION:
        for (uint32_t c = 0; c < logicanimations.GetSize(); c++)
        {
          AI::ANIMATION* entry = logicanimations.Get(c);
          // Only the first entry whose stack id matches gets the attached animation; one that
          // AddAttached refuses is deleted here, since nothing else holds it.
          if (entry->GetStackID() != link.sourceid) continue;
          AI::ANIMATION* attached = new (std::nothrow) AI::ANIMATION(link.targetid, 0, 0);
          if (attached && !entry->AddAttached(attached)) delete attached;
          break;
        }
        break;

      case KXF_SECTION_MATERIAL:
      {
        // Materials and textures both take the last object of their id; the link's kind goes to
        // AddLayer along with the texture.
        GRPMATERIAL* material = materialindex.Last(link.sourceid);
        if (!material) break;
        if (GRPTEXTURE* texture = textureindex.Last(link.targetid))
          material->AddLayer(link.kind, texture);
        else
          XTRACE_PRINTCOLOR(0x84, u"texture not found");
        break;
      }

      default: break;
    }
  }

  // Meshes are joined before loose ones are deleted; without a target object there is nothing
  // further to set up.
  AttachMeshes(pendingmeshes);
  DeleteLooseMeshes();
  if (!target) return true;

  target->LinkAnimations();
  target->CreateTextsFromLocators();
  XVECTOR<GRPELEMENT*>* list = target->GetElements();
  // Every element's deformer is applied before any skin.
  for (uint32_t c = 0; c < list->GetSize(); c++)
    if (GRPDEFORMER* deformer = list->Get(c)->GetDeformer()) deformer->Apply();
  for (uint32_t c = 0; c < list->GetSize(); c++)
    if (GRPSKIN* skin = list->Get(c)->GetSkin()) skin->Apply();
  GRPANIMATIONCONTROL* control = target->GetAnimationControl();
  // The control is rewound before the first logic controller enters its default state, and it is
  // only played afterwards.
  if (control) control->Rewind();
  if (AI::LOGIC* logic = target->GetLogic())
    if (AI::CONTROLLER* first = logic->GetControllers()->Get(0)) first->GoToDefaultState();
  if (control) control->Play();
  return true;
}

// Example: pairs (A owner, M), (B owner, M), (C instance, N). The first pass gives M to A and
// skips B, since M is taken, and skips C as an instance. The second pass lets B reference M and
// makes C the owner of N, because no one holds N. An element named in several pairs keeps only its
// first accepted pair.
void GRPFILE3DKXF::AttachMeshes(std::vector<std::pair<GRPELEMENT*, GRPMESH*>>& pending)
{
  // One owner per mesh: elements written as owners take their mesh first;
  // the others, and a second claimant, share it. An instance whose mesh
  // nobody owns becomes its owner.
  std::unordered_set<GRPELEMENT*> done;
  std::unordered_set<GRPMESH*> owned;
  for (auto& [element, mesh] : pending)
  {
    if (element->IsInstance() || done.count(element) || owned.count(mesh)) continue;
    element->SetMesh(mesh);
    owned.insert(mesh);
    done.insert(element);
  }
  for (auto& [element, mesh] : pending)
  {
    // insert both tests and marks the element, so an element done in the first pass, or already
    // met in this one, is skipped.
    if (!done.insert(element).second) continue;
    if (owned.count(mesh))
      element->ReferenceMesh(mesh);
    else
    {
      element->SetInstance(false);
      element->SetMesh(mesh);
      owned.insert(mesh);
    }
  }
}
