// The section builders of the binary scene format, one class per section
// type; each writes and reads its own section and asks the file's registry
// for the builders of its children.
#pragma once

#include "GRPFile3DKXF.h"

class GRPMESH;

#define KXF_DECLARE_BUILDER(NAME)                                                                    \
  class NAME : public KXFSECTIONBUILDER                                                              \
  {                                                                                                  \
   public:                                                                                           \
    KXFSECTIONBLOCK* CreateBlock(GRPFILE3DKXF* file, void* object) override;                         \
    bool ReadBlock(GRPFILE3DKXF* file, const uint8_t* data, uint64_t& position, void* parent) override; \
  };

KXF_DECLARE_BUILDER(KXFROOT_BUILDER)
KXF_DECLARE_BUILDER(KXFHEADER_BUILDER)
KXF_DECLARE_BUILDER(KXFDICTIONARY_BUILDER)
KXF_DECLARE_BUILDER(KXFPROPERTY_BUILDER)
KXF_DECLARE_BUILDER(KXFFONT_BUILDER)
KXF_DECLARE_BUILDER(KXFOBJECT_BUILDER)
KXF_DECLARE_BUILDER(KXFELEMENT_BUILDER)
KXF_DECLARE_BUILDER(KXFMESH_BUILDER)
KXF_DECLARE_BUILDER(KXFLOCATOR_BUILDER)
KXF_DECLARE_BUILDER(KXFCAMERA_BUILDER)
KXF_DECLARE_BUILDER(KXFLIGHT_BUILDER)
KXF_DECLARE_BUILDER(KXFDEFORMER_BUILDER)
KXF_DECLARE_BUILDER(KXFSUBDEFORMER_BUILDER)
KXF_DECLARE_BUILDER(KXFSKIN_BUILDER)
KXF_DECLARE_BUILDER(KXFSKINCLUSTER_BUILDER)
KXF_DECLARE_BUILDER(KXFSKINPOSE_BUILDER)
KXF_DECLARE_BUILDER(KXFANIMATION_BUILDER)
KXF_DECLARE_BUILDER(KXFANIMATION_STACK_BUILDER)
KXF_DECLARE_BUILDER(KXFANIMATION_LAYER_BUILDER)
KXF_DECLARE_BUILDER(KXFANIMATION_CURVE_BUILDER)
KXF_DECLARE_BUILDER(KXFANIMATION_NODE_BUILDER)
KXF_DECLARE_BUILDER(KXFANIMATION_EVENT_BUILDER)
KXF_DECLARE_BUILDER(KXFLOGIC_BUILDER)
KXF_DECLARE_BUILDER(KXFLOGIC_CONTROLLER_BUILDER)
KXF_DECLARE_BUILDER(KXFLOGIC_ANIMATION_BUILDER)
KXF_DECLARE_BUILDER(KXFLOGIC_STATE_BUILDER)
KXF_DECLARE_BUILDER(KXFLOGIC_OVERLAY_BUILDER)
KXF_DECLARE_BUILDER(KXFMATERIAL_BUILDER)
KXF_DECLARE_BUILDER(KXFTEXTURE_BUILDER)
KXF_DECLARE_BUILDER(KXFSHADER_BUILDER)
KXF_DECLARE_BUILDER(KXFDATA_BUILDER)

#undef KXF_DECLARE_BUILDER

// The mesh layer builder carries, set by its caller before each call, the
// vertex channel to write and the mesh to read into.
class KXFMESH_LAYER_BUILDER : public KXFSECTIONBUILDER
{
 public:
  KXFSECTIONBLOCK* CreateBlock(GRPFILE3DKXF* file, void* object) override;
  bool ReadBlock(GRPFILE3DKXF* file, const uint8_t* data, uint64_t& position, void* parent) override;

  uint8_t channel = 0;
  GRPMESH* mesh = nullptr;
};

// Vertex channels of the mesh layers: the name, the number of components
// and the first float of the 232-byte vertex record they fill.
struct KXFCHANNEL
{
  const XCHAR* name;
  uint32_t components;
  uint32_t offset;
};
// The channel's description, or null for an id without a layer (5, or
// beyond 19).
const KXFCHANNEL* KXF_GetChannel(uint32_t channel);

// The section type a link names an animation or parent target by, from the
// target's kind: 16 deformer, 17 sub-deformer, 41 material, 42 texture,
// 13 node, 14 camera, 15 light; 0 for other kinds.
uint32_t KXF_TargetType(GRPNAMED* target);
