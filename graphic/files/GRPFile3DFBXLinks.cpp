// The FBX reader's connection phase: object links (child object under a
// parent object) and property links (child object to a named property of a
// parent), which put the built objects together into the target.
#include <new>

#include "GRPFile3DFBX.h"
#include "base/XDebugCtrl.h"
#include "graphic/render/GRPTexture.h"
#include "graphic/scene/GRPAnimationCurve.h"
#include "graphic/scene/GRPAnimationLayer.h"
#include "graphic/scene/GRPAnimationNode.h"
#include "graphic/scene/GRPAnimationStack.h"
#include "graphic/scene/GRPCamera.h"
#include "graphic/scene/GRPDeformer.h"
#include "graphic/scene/GRPElement.h"
#include "graphic/scene/GRPLight.h"
#include "graphic/scene/GRPMaterial.h"
#include "graphic/scene/GRPNode.h"
#include "graphic/scene/GRPObject.h"
#include "graphic/scene/GRPSkin.h"
#include "graphic/scene/XLoader.h"

namespace
{
// True when the element already lists the deformer.
bool Holds(GRPELEMENT* element, GRPDEFORMER* deformer) { return element->GetDeformers()->Find(deformer) >= 0; }

// A deformer goes on one element only: the element deletes what it holds.
bool Taken(GRPDEFORMER* deformer, GRPELEMENT* element)
{
  // A deformer with no element yet is not taken; it counts as taken only when it already sits on a
  // different element.
  return deformer->GetElement() && deformer->GetElement() != element;
}
}  // namespace

// Runs after the object readers have filled the maps. It walks objectLinks in file order and
// dispatches on the kind of the child id C, with P as its parent. Kinds it does not list are
// passed over. It answers false when a required object is absent or the task ends. It resets
// linksprocessed, which ProcessPropertyLinks then keeps counting, so it must run first. The
// attributeLinks it records are also read later by the property phase.
bool GRPFILE3DFBX::ProcessObjectLinks()
{
  progressphase = 3;
  linksprocessed = 0;
  // Geometry links are honoured when either of the two low flag bits is set.
  const bool geometry = (loadflags & 0x03) != 0;
  // The target's root node may be null; every use below checks it.
  GRPNODE* rootnode = object->GetNode();

  for (size_t i = 0; i < objectLinks.size(); i++)
  {
    const uint64_t C = objectLinks[i].first;
    const uint64_t P = objectLinks[i].second;
    linksprocessed++;
    UpdateProgress();
    // A cancelled task stops the phase at the next link, with the links before it already applied.
    if (task && task->IsEnd()) return false;
    // The ids are traced truncated to unsigned int.
    if (verbose & 0x04) XTRACE_PRINTCOLOR(0x80, u"Attaching %15u -> %15u", (unsigned int)C, (unsigned int)P);

    const int kind = GetObjectKind(C);
    switch (kind)
    {
      case 1:
      case 2:
      case 3:
      case 5:
      case 26:
      {
        // The child is looked up among mesh models, then locators, then lights; a child found in
        // none of them is skipped without a trace.
        GRPNODE* node = meshModels.Get(C);
        if (!node) node = locators.Get(C);
        if (!node) node = lights.Get(C);
        if (!node) break;
        // A parent id of 0 hangs the model under the target's root node instead of under another
        // model.
        if (P)
        {
          const int parentkind = GetObjectKind(P);
          // A parent of kind 26 gives no parent here, so such a model keeps whatever parent it
          // had.
          GRPNODE* parent = parentkind == 26 ? nullptr : ModelOfKind(parentkind, P);
          // A model linked to itself is refused, and traced, by the link
          // check of SetParent.
          if (parent) node->SetParent(parent);
        }
        else
        {
          XSTRING* name = objectNames.Get(C);
          // Kind 26 is never matched by name; the other kinds first look for a node of the same
          // name already in the target.
          GRPNODE* existing = (name && kind != 26) ? object->FindNode(name->Get()) : nullptr;
          // When a same-named node exists, this model's own node is neither parented nor added to
          // the target's node list.
          if (existing)
          {
            // A node of that name that already hangs somewhere stays there:
            // models of one name share it.
            if (!existing->GetParent() && rootnode && existing != rootnode) existing->SetParent(rootnode);
          }
          else if (rootnode && node != rootnode)
          {
            node->SetParent(rootnode);
            // The check keeps the node from being listed twice when several links reach it.
            if (object->GetNodes()->Find(node) < 0) object->GetNodes()->Add(node);
          }
        }
        break;
      }
      case 7:
      {
        // Here P is the light model and C its attribute; both must exist, or the link is only
        // traced.
        GRPLIGHT* model = lights.Get(P);
        if (!model)
        {
          XTRACE_PRINTCOLOR(0x84, u"Light %u not found", (unsigned int)P);
          break;
        }
        GRPLIGHT* attribute = lightAttributes.Get(C);
        if (!attribute)
        {
          XTRACE_PRINTCOLOR(0x84, u"Light %u not found", (unsigned int)C);
          break;
        }
        // The model takes the attribute's state. Only then is the pair recorded, so the property
        // phase can send animation aimed at the attribute to the model.
        if (model->CopyFrom(attribute))
        {
          // attributeLinks allows a key twice and answers its latest model.
          attributeLinks.Add(C, P);
          // Set is used because idLabels refuses a second Add of a key. Only ids that already have
          // a label take the model's name.
          if (idLabels.Has(C)) idLabels.Set(C, model->GetName());
          if (idLabels.Has(P)) idLabels.Set(P, model->GetName());
        }
        else
          XTRACE_PRINTCOLOR(0x84, u"Error copying light state %lld", (long long)C);
        break;
      }
      case 8:
      {
        // Cameras follow the light pattern, but an absent camera or attribute is skipped silently
        // and the copy's result is not checked.
        GRPCAMERA* model = cameras.Get(P);
        GRPCAMERA* attribute = cameraAttributes.Get(C);
        if (model && attribute)
        {
          model->CopyFrom(attribute);
          attributeLinks.Add(C, P);
        }
        break;
      }
      case 11:
      {
        if (!geometry) break;
        GRPELEMENT* element = elements.Get(C);
        if (!element)
        {
          // An absent element is tolerated when flag bit 0x02 is set, or when the geometry was
          // skipped because the target already had it. Otherwise the whole load fails.
          if ((loadflags & 0x02) || IsSkippedGeometry(C)) break;
          if (verbose & 0x01) XTRACE_PRINTCOLOR(0x84, u"FBX: Error, Invalid Geometry node %u", (unsigned int)P);
          return false;
        }
        // Example: geometry G is linked to models A then B. The first link adds G's element on A.
        // The second finds it in the target and builds a new element on B, referencing G's mesh
        // with its name and color.
        if (object->GetElements()->Find(element) >= 0)
        {
          // One geometry drawn by several models: the next model gets an
          // element sharing the mesh.
          GRPELEMENT* instance = new (std::nothrow) GRPELEMENT();
          if (!instance) return false;
          // Recorded so that a failed load or the destructor can delete the instance.
          createdelements.push_back(instance);
          instance->SetName(element->GetName()->Get());
          instance->ReferenceMesh(element);
          instance->SetColor(element->GetColor());
          element = instance;
        }
        XSTRING* name = objectNames.Get(P);
        // A node of the same name already in the target wins over the reader's own model, matching
        // how the model links above reuse such nodes.
        GRPNODE* node = name ? object->FindNode(name->Get()) : nullptr;
        if (!node) node = meshModels.Get(P);
        if (!node)
        {
          if (verbose & 0x01) XTRACE_PRINTCOLOR(0x84, u"FBX: Error, Invalid Geometry node target %u", (unsigned int)P);
          return false;
        }
        // The element is bound to its node before the target takes it.
        element->SetNode(node);
        object->AddElement(element);
        break;
      }
      case 13:
      {
        // An unknown material fails the load, while an unknown target model only leaves the
        // material unassigned.
        GRPMATERIAL* material = materials.Get(C);
        if (!material)
        {
          if (verbose & 0x01) XTRACE_PRINTCOLOR(0x84, u"FBX: Error, Unknown Material id %u", (unsigned int)P);
          return false;
        }
        XSTRING* name = objectNames.Get(P);
        GRPNODE* node = name ? object->FindNode(name->Get()) : nullptr;
        if (!node) node = meshModels.Get(P);
        if (node) node->SetMaterial(material);
        break;
      }
      case 14:
      {
        if (!(loadflags & 0x08)) break;
        GRPANIMATIONLAYER* layer = animationLayers.Get(C);
        if (!layer)
        {
          if (verbose & 0x01) XTRACE_PRINTCOLOR(0x84, u"FBX: Error, Invalid Animation Layer %u", (unsigned int)C);
          return false;
        }
        GRPANIMATIONSTACK* stack = animationStacks.Get(P);
        if (!stack)
        {
          if (verbose & 0x01) XTRACE_PRINTCOLOR(0x84, u"FBX: Error, Invalid Animation Stack %u", (unsigned int)P);
          return false;
        }
        // A layer stays in the first stack that took it.
        if (layer->GetStack()) break;
        stack->AddLayer(layer);
        // The layer takes its time range from its stack.
        layer->SetMaxTime(stack->GetEndTime());
        layer->SetMinTime(stack->GetStartTime());
        break;
      }
      case 16:
      {
        // An animation node linked to id 0 is ignored.
        if (!P) break;
        GRPANIMATIONNODE* node = animationNodes.Get(C);
        if (!node)
        {
          if (verbose & 0x01) XTRACE_PRINTCOLOR(0x84, u"FBX: Error, Invalid Animation Node %u", (unsigned int)P);
          return false;
        }
        const int parentkind = GetObjectKind(P);
        // A parent id of no known kind fails the load; a known kind other than 14 only warns.
        if (!parentkind)
        {
          XTRACE_PRINTCOLOR(0x84, u"FBX: Error, Unknown Animation Target Type %u ", (unsigned int)P);
          return false;
        }
        if (parentkind != 14)
        {
          XTRACE_PRINTCOLOR(0x84, u"FBX: Warning, Unexpected Object-to-Object Animation Target Type %u ", (unsigned int)P);
          break;
        }
        GRPANIMATIONLAYER* layer = animationLayers.Get(P);
        // An animation node stays in the first layer that took it.
        if (layer && !node->GetLayer()) layer->AddNode(node);
        break;
      }
      case 19:
      {
        GRPDEFORMER* deformer = deformers.Get(C);
        if (!deformer)
        {
          if (verbose & 0x01) XTRACE_PRINTCOLOR(0x84, u"FBX: Unknown Deformer %u ", (unsigned int)C);
          return false;
        }
        // Deformer to geometry: with flag bit 0x100 clear, an unknown element fails the load
        // unless that geometry was skipped.
        GRPELEMENT* element = elements.Get(P);
        if (element)
        {
          // Both conditions keep every deformer on one element and listed there once; repeated
          // links change nothing.
          if (!Taken(deformer, element) && !Holds(element, deformer))
          {
            element->SetDeformer(deformer);
            deformer->SetElement(element);
          }
        }
        else if (!(loadflags & 0x100) && !IsSkippedGeometry(P))
        {
          if (verbose & 0x01) XTRACE_PRINTCOLOR(0x84, u"FBX: Unknown Geometry target %u ", (unsigned int)C);
          return false;
        }
        break;
      }
      case 20:
      {
        // Skin links are read only with flag bit 0x100 set.
        if (!(loadflags & 0x100)) break;
        GRPSKIN* skin = skins.Get(C);
        if (!skin)
        {
          if (verbose & 0x01) XTRACE_PRINTCOLOR(0x84, u"FBX: Error, Unknown Skin Deformer Connection %u", (unsigned int)C);
          return false;
        }
        GRPELEMENT* element = elements.Get(P);
        if (!element && IsSkippedGeometry(P)) break;
        if (!element)
        {
          if (verbose & 0x01)
            XTRACE_PRINTCOLOR(0x84, u"FBX: Error, Unknown Skin Deformer Target Geometry Connection %u", (unsigned int)C);
          return false;
        }
        // The first skin to reach an element is the one it keeps.
        if (!Taken(skin, element) && !Holds(element, skin) && !element->GetSkin()) element->SetSkin(skin);
        break;
      }
      case 21:
      {
        GRPSUBDEFORMER* channel = subdeformers.Get(C);
        if (!channel)
        {
          if (verbose & 0x01)
            XTRACE_PRINTCOLOR(0x82, u"FBX: Attaching Subdeformer %u to Deformer layer: %u ", (unsigned int)C, (unsigned int)P);
          return false;
        }
        GRPDEFORMER* deformer = deformers.Get(P);
        // An unknown channel fails the load, but an unknown parent deformer only skips the link.
        if (!deformer) break;
        if (verbose & 0x02)
          XTRACE_PRINTCOLOR(0x82, u"FBX: Attaching Subdeformer %u to Deformer layer: %u ", (unsigned int)C, (unsigned int)P);
        bool held = false;
        // All() also yields values whose key was added again, so a channel held by a replaced
        // deformer still counts. Each channel joins at most one deformer, keyed by its own id.
        for (auto* other : deformers.All())
          if (other && other->GetSubDeformers()->values.Find(channel) >= 0) held = true;
        if (!held) deformer->GetSubDeformers()->Add(C, channel);
        break;
      }
      case 22:
      {
        GRPSKINCLUSTER* cluster = skinClusters.Get(C);
        GRPSKIN* skin = skins.Get(P);
        if (!cluster || !skin) break;
        bool held = false;
        // As with channels, a cluster joins only the first skin that links it.
        for (auto* other : skins.All())
          if (other && other->GetClusters()->Find(cluster) >= 0) held = true;
        if (!held) skin->GetClusters()->Add(cluster);
        break;
      }
      case 23:
      {
        GRPSUBDEFORMERSHAPE* shape = subdeformerShapes.Get(C);
        if (!shape)
        {
          if (verbose & 0x01)
            XTRACE_PRINTCOLOR(0x84, u"FBX: Error Attaching Unknown Subdeformer Shape %u to SubDeformer layer: %u ",
                              (unsigned int)C, (unsigned int)P);
          return false;
        }
        GRPSUBDEFORMER* channel = subdeformers.Get(P);
        if (!channel)
        {
          if (verbose & 0x01)
            XTRACE_PRINTCOLOR(0x84, u"FBX: Attaching Subdeformer %u to Deformer layer: %u ", (unsigned int)C, (unsigned int)P);
          return false;
        }
        bool held = false;
        // A shape goes to at most one channel, and a channel keeps its first shape.
        for (auto* other : subdeformers.All())
          if (other && other->GetShape() == shape) held = true;
        if (!held && !channel->GetShape()) channel->SetShape(shape);
        if (verbose & 0x02)
          XTRACE_PRINTCOLOR(0x82, u"FBX: Attaching Subdeformer Shape %u to SubDeformer: %u ", (unsigned int)C,
                            (unsigned int)P);
        break;
      }
      case 24:
      {
        // Unknown limbs are skipped. Parent kinds not listed below leave the limb where it is.
        GRPSKINLIMB* limb = limbs.Get(C);
        if (!limb) break;
        if (P)
        {
          const int parentkind = GetObjectKind(P);
          if (parentkind == 22)
          {
            // Under a cluster, the limb is only added to the cluster's limb list; its place in the
            // node tree does not change.
            if (GRPSKINCLUSTER* cluster = skinClusters.Get(P)) cluster->limbs.Add(limb);
          }
          else if (parentkind == 24)
          {
            GRPSKINLIMB* parent = limbs.Get(P);
            // A limb linked to itself is not made its own parent.
            if (parent && parent != limb) limb->SetParent(parent);
          }
          else if (parentkind == 26)
          {
            GRPNODE* parent = locators.Get(P);
            if (parent) limb->SetParent(parent);
          }
          else if (parentkind == 1 || parentkind == 2 || parentkind == 3)
          {
            // A bone below a mesh or a null keeps its place in the tree.
            GRPNODE* parent = ModelOfKind(parentkind, P);
            if (parent) limb->SetParent(parent);
          }
        }
        else
        {
          // A root-level limb hangs under the target's root and joins the target's node list once.
          if (rootnode) limb->SetParent(rootnode);
          if (object->GetNodes()->Find(limb) < 0) object->GetNodes()->Add(limb);
        }
        break;
      }
      default: break;
    }
  }
  // True once every link has been handled or passed over.
  return true;
}

// Same walk for property links, where entry i of propertyLinkNames names the parent's property for
// link i. The names are compared with Compare, which answers 0 on a match. Unknown kinds are
// passed over. The method answers false only for absent materials, animation nodes and curves, or
// a cancelled task.
bool GRPFILE3DFBX::ProcessPropertyLinks()
{
  for (size_t i = 0; i < propertyLinks.size(); i++)
  {
    const uint64_t C = propertyLinks[i].first;
    const uint64_t P = propertyLinks[i].second;
    XSTRING* F = propertyLinkNames[i];
    linksprocessed++;
    UpdateProgress();
    if (task && task->IsEnd()) return false;
    if (verbose & 0x08) XTRACE_PRINTCOLOR(0x81, u" \tProperty %15u -> %15u", (unsigned int)C, (unsigned int)P);

    switch (GetObjectKind(C))
    {
      case 2:
      {
        // Only the LookAtProperty link of a locator makes it the target of a camera or light.
        if (F->Compare("LookAtProperty")) break;
        GRPNODE* locator = locators.Get(C);
        const int parentkind = GetObjectKind(P);
        if (parentkind == 4)
        {
          GRPCAMERA* camera = cameras.Get(P);
          if (camera)
          {
            camera->SetTarget(locator);
            camera->SetHasTarget(1);
          }
          else if (verbose & 0x01)
            XTRACE_PRINTCOLOR(0x84, u"The camera owner of the locator %lld does not exist!", (long long)P);
        }
        else if (parentkind == 5)
        {
          GRPLIGHT* light = lights.Get(P);
          if (light)
          {
            light->SetTarget(locator);
            // A light given a target is switched to type 2.
            light->SetType(2);
          }
          else if (verbose & 0x01)
            XTRACE_PRINTCOLOR(0x84, u"The light owner of the locator %lld does not exist!", (long long)P);
        }
        break;
      }
      case 9:
      {
        if (!(loadflags & 0x100)) break;
        GRPSKINLIMB* limb = limbs.Get(P);
        GRPSKINLIMB* attribute = limbAttributes.Get(C);
        // Only with flag bit 0x100 set does the limb take its size from the linked attribute.
        if (limb && attribute) limb->SetSize(attribute->GetSize());
        break;
      }
      case 12:
      {
        GRPTEXTURE* texture = textures.Get(C);
        if (!texture) break;
        // A camera's background texture is only traced. The link then ends here unless P is also a
        // material.
        if (!F->Compare(u"Background Texture") && cameras.Has(P) && (verbose & 0x02))
          XTRACE_PRINTCOLOR(0x82, u"\t\t FBX: Warning Image Plane is unsupported: %u %s - Skipping", (unsigned int)C, F->Get());
        GRPMATERIAL* material = materials.Get(P);
        if (!material) break;
        // The property name picks the material layer. For example, "NormalMap" gives layer 2,
        // which is set on the texture and used as the key in the material. Any name not listed
        // below leaves the texture unused.
        int layer = -1;
        if (!F->Compare(u"DiffuseColor"))
          layer = 0;
        else if (!F->Compare(u"TransparentColor"))
        {
          layer = 5;
          XTRACE_PRINTCOLOR(0x80, u"Adding layer as OPACITY %lld : %lld", (long long)P, (long long)C);
        }
        else if (!F->Compare(u"SpecularFactor"))
          layer = 1;
        else if (!F->Compare(u"Bump"))
          layer = 9;
        else if (!F->Compare(u"NormalMap"))
          layer = 2;
        else if (!F->Compare(u"EmissiveColor"))
          layer = 8;
        if (layer < 0) break;
        texture->SetLayerType((unsigned int)layer);
        material->AddLayer((unsigned int)layer, texture);
        break;
      }
      case 13:
      {
        GRPMATERIAL* material = materials.Get(C);
        if (!material)
        {
          if (verbose & 0x01) XTRACE_PRINTCOLOR(0x84, u"FBX: Error, Unknown Material id %u", (unsigned int)P);
          return false;
        }
        // A material reaches a locator only through a property link; an unknown material fails the
        // load.
        if (GRPNODE* locator = locators.Get(P)) locator->SetMaterial(material);
        break;
      }
      case 16:
      {
        if (!(loadflags & 0x08)) break;
        GRPANIMATIONNODE* node = animationNodes.Get(C);
        if (!node)
        {
          if (verbose & 0x01) XTRACE_PRINTCOLOR(0x84, u"\t\t FBX: Error, Invalid Animation Node %u", (unsigned int)P);
          return false;
        }
        // The target id is stored before the zero check, so a link to id 0 leaves the node aimed
        // at id 0.
        node->SetTargetID((int64_t)P);
        if (!P) break;
        // An empty property name keeps the node's curve type. An unknown name skips the rest of
        // the link, so no name and no target are set.
        if (F->GetSize())
        {
          const int type = GetCurveType(*F);
          if (!type)
          {
            if (verbose & 0x02)
              XTRACE_PRINTCOLOR(0x82, u"\t\t FBX: Warning!, Unknown Curve Type %u %s  - Skipping", (unsigned int)C, F->Get());
            break;
          }
          node->SetCurveType(type);
        }
        if (XSTRING* name = idLabels.Get(P))
          node->SetTargetName(name->Get());
        else if (verbose & 0x02)
          XTRACE_PRINTCOLOR(0x82, u"\t\t FBX: Error, Unnamed target node %lld", (long long)P);
        // With no load flag other than 0x08 set, the node keeps only its id, type and name, with
        // no object bound.
        if (!(loadflags & ~0x08)) break;

        const int parentkind = GetObjectKind(P);
        GRPINTERFACEANIMABLE* target = nullptr;
        bool unsupported = false;
        switch (parentkind)
        {
          case 0:
            XTRACE_PRINTCOLOR(0x84, u"\t\t FBX: Error, Unknown Animation Node Target Type %u", (unsigned int)P);
            break;
          case 1:
          case 3: target = meshModels.Get(P); break;
          case 2:
          case 26: target = locators.Get(P); break;
          case 4: target = cameras.Get(P); break;
          case 5: target = lights.Get(P); break;
          // An animated light attribute is sent to its model through the pair that the object
          // phase recorded. The node then takes the model's id and name, and the attribute's label
          // is dropped.
          case 7:
          {
            if (!attributeLinks.Has(P)) break;
            const uint64_t model = attributeLinks.Get(P);
            GRPLIGHT* light = lights.Get(model);
            if (!light) break;
            target = light;
            node->SetTargetID((int64_t)model);
            node->SetTargetName(light->GetName()->Get());
            idLabels.Remove(P);
            break;
          }
          // A camera attribute is also sent to its model, but the node keeps the attribute's id
          // and name.
          case 8:
            if (attributeLinks.Has(P)) target = cameras.Get(attributeLinks.Get(P));
            break;
          case 13: target = materials.Get(P); break;
          case 21: target = subdeformers.Get(P); break;
          case 24: target = limbs.Get(P); break;
          // Kinds with no case here are unsupported, and the node is dropped from the animation.
          default: unsupported = true; break;
        }
        if (unsupported)
        {
          XTRACE_PRINTCOLOR(0x82, u"\t\t FBX: Warning, Unsupported Animation Node Target Type %u", (unsigned int)P);
          // Out of its layer first, so that nothing keeps pointing at it.
          if (GRPANIMATIONLAYER* layer = node->GetLayer())
          {
            XVECTOR<GRPANIMATIONCURVE*>* curves = layer->GetCurves();
            XMAP<unsigned int, GRPANIMATIONCURVE*>* own = node->GetCurves();
            // The node's curves, then the node itself, are taken out of the layer's lists.
            for (uint32_t c = 0; c < own->GetSize(); c++) curves->Delete(own->GetElement(c));
            layer->GetNodes()->Delete(node);
          }
          // Released with the reader's other unlinked objects, its curves
          // too.
          animationNodes.Remove(C);
          break;
        }
        if (target) node->SetTarget(target);
        break;
      }
      case 17:
      {
        GRPANIMATIONCURVE* curve = animationCurves.Get(C);
        if (!curve)
        {
          if (verbose & 0x01) XTRACE_PRINTCOLOR(0x84, u"\t\t FBX: Error, Unknown Animation Curve %u", (unsigned int)C);
          return false;
        }
        // A curve whose node is unknown is skipped rather than failing the load.
        GRPANIMATIONNODE* node = animationNodes.Get(P);
        if (!node)
        {
          if (verbose & 0x01)
            XTRACE_PRINTCOLOR(0x82, u"\t\t FBX: Error, Unknown Animation Node %lld for %s -- Skiping", (long long)P,
                              curve->GetName()->Get());
          // Left in the reader's map, which releases it.
          break;
        }
        // Channel code 20 marks a property with no usable axis; such a curve is left unattached.
        const int channel = GetChannelCode(*F);
        if (channel == 20)
        {
          if (verbose & 0x02)
            XTRACE_PRINTCOLOR(0x82, u"\t\t FBX: Warning! Unsupported Curve Axis %lld Type: %s", (long long)C, F->Get());
          break;
        }
        // A curve belongs to one node.
        bool held = false;
        // Entries() holds only the current nodes, so curves of a removed unsupported node do not
        // count as held.
        for (auto& other : animationNodes.Entries())
          if (other.second && other.second->GetCurves()->values.Find(curve) >= 0) held = true;
        if (held) break;
        // The curve is named after its node and property. For example, node "T" with property "X"
        // gives "T X".
        XSTRING name;
        name.Set(*node->GetName());
        name.Add(u" ");
        name.Add(*F);
        curve->SetName(name.Get());
        // A curve without keys gets no segments and is left out of builtCurves.
        if (curve->GetKeyTimes()->GetSize())
        {
          // The curve's time window from its first and last key.
          curve->CreateSegments();
          builtCurves.insert(curve);
        }
        node->AddCurve((unsigned int)channel, curve);
        break;
      }
      case 19:
      {
        // Like the object link of a deformer, except that an unknown element is only traced and
        // never fails the load.
        if (!(loadflags & 0x100) || !deformers.Has(C)) break;
        GRPDEFORMER* deformer = deformers.Get(C);
        GRPELEMENT* element = elements.Get(P);
        if (element)
        {
          if (!Taken(deformer, element) && !Holds(element, deformer))
          {
            element->SetDeformer(deformer);
            deformer->SetElement(element);
          }
        }
        else if (verbose & 0x01)
          XTRACE_PRINTCOLOR(0x84, u"\t\t FBX: Error! Unreferenced Deformer %u,%u", (unsigned int)C, (unsigned int)P);
        break;
      }
      case 21:
      {
        if (!(loadflags & 0x100)) break;
        GRPDEFORMER* deformer = deformers.Get(P);
        GRPSUBDEFORMER* channel = subdeformers.Get(C);
        // An unknown deformer is traced and skipped; an unknown channel is skipped silently.
        if (!deformer)
        {
          if (verbose & 0x01) XTRACE_PRINTCOLOR(0x84, u"FBX: Error, Invalid Deformer Layer %u", (unsigned int)C);
          break;
        }
        if (!channel) break;
        bool held = false;
        for (auto* other : deformers.All())
          if (other && other->GetSubDeformers()->values.Find(channel) >= 0) held = true;
        if (!held) deformer->GetSubDeformers()->Add(C, channel);
        break;
      }
      case 22:
      {
        // Clusters are put in skins by object links; this case only traces ids that no reader
        // knew.
        if (!(loadflags & 0x100)) break;
        if (!skinClusters.Has(C) && (verbose & 0x01))
          XTRACE_PRINTCOLOR(0x84, u"\t\t FBX: Error, Unknown Skin Cluster Connection %u", (unsigned int)C);
        if (!skins.Has(P) && (verbose & 0x01))
          XTRACE_PRINTCOLOR(0x84, u"\t\t FBX: Error, Unknown Skin Cluster Target Deformer Connection %u", (unsigned int)C);
        break;
      }
      default: break;
    }
  }
  // True when every property link has been handled or passed over.
  return true;
}
