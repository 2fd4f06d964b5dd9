// The morph deformer of an element with its sub-deformers, and the skin with
// its bind poses and bone clusters.
#include "KXFBuilders.h"
#include "graphic/scene/GRPDeformer.h"
#include "graphic/scene/GRPElement.h"
#include "graphic/scene/GRPSkin.h"

namespace
{

// Sixteen floats, 64 bytes, in the order CopyTo gives them; every size constant below that holds a
// matrix counts these 64 bytes.
void WriteMatrix(KXFWRITER& w, GRPMATRIX& matrix)
{
  float values[16];
  matrix.CopyTo(values);
  for (float value : values) w.F32(value);
}

// Reads the sixteen floats back in the order WriteMatrix put them down and hands them to Set in
// one piece.
void ReadMatrix(KXFCURSOR& c, GRPMATRIX& matrix)
{
  float values[16];
  for (float& value : values) value = c.F32();
  matrix.Set(values);
}

// The common head of these sections: type, size (one or four bytes), id,
// name. False with the section's message when the type is not the one.
bool ReadHead(GRPFILE3DKXF* file, const uint8_t* data, uint64_t position, KXF_SECTION_TYPE type, bool widesize,
              const XCHAR* message, KXFCURSOR& c, uint32_t& size, uint32_t& id, XSTRING& name)
{
  // A type with no registered builder fails here quietly, before any byte is looked at.
  if (!file->GetBuilder(type)) return false;
  // The head is read with a copy of the position, so the caller's position moves only when the
  // section reads in full.
  if (position >= file->GetFileSize())
    return file->Damaged(u"KXF: the file ends at %lld where a section of type %d should start",
                         static_cast<long long>(position), static_cast<int>(type));
  // A wrong type byte is only logged with the caller's message, not marked as damage, and the
  // cursor has not moved.
  if (data[position] != type)
  {
    file->Log(4, message, static_cast<int>(data[position]));
    return false;
  }
  c.SetPosition(position + 1);
  // Small sections keep their size in one byte, so they are capped at 255 bytes; the cluster,
  // whose arrays can be long, passes widesize for four.
  size = widesize ? c.U32() : c.U8();
  id = c.U32();
  c.Str(name);
  return true;
}

}  // namespace

// ---- Deformer -----------------------------------------------------------------------

KXFSECTIONBLOCK* KXFDEFORMER_BUILDER::CreateBlock(GRPFILE3DKXF* file, void* pointer)
{
  GRPDEFORMER* deformer = static_cast<GRPDEFORMER*>(pointer);
  if (!deformer) return nullptr;
  XSTRING* name = deformer->GetName();
  // The fixed bytes are 1 type, 1 size, 4 id, 2 the name carries besides its characters, and 1
  // count, two bytes a character; a five-character name gives 9 + 10 = 19.
  const uint64_t size = 9 + 2ull * name->GetSize();
  file->Fits(size, 255, u"the size of a deformer section");
  const uint32_t count = deformer->GetSubDeformers()->GetSize();
  // The count is written in one byte, so more than 255 sub-deformers cannot be stored.
  file->Fits(count, 255, u"the number of sub-deformers of a deformer");
  KXFSECTIONBLOCK* block = NewBlock(KXF_SECTION_DEFORMER, size);
  if (!block) return nullptr;
  KXFWRITER w(block->GetData(), block->GetSize());
  w.U8(KXF_SECTION_DEFORMER);
  w.U8(static_cast<uint32_t>(size));
  w.U32(file->Id(deformer));
  w.Str(name);
  w.U8(count);
  // Sub-deformers become child blocks in list order, and the reader expects them right after this
  // section's own bytes.
  for (uint32_t c = 0; c < count; c++)
    block->AddChild(file->GetBuilder(KXF_SECTION_SUBDEFORMER)->CreateBlock(file, deformer->GetSubDeformers()->GetElement(c)));
  return block;
}

// Reads the deformer, then its sub-deformers, and only then attaches it to the element given as
// parent.
bool KXFDEFORMER_BUILDER::ReadBlock(GRPFILE3DKXF* file, const uint8_t* data, uint64_t& position, void* parent)
{
  GRPELEMENT* element = static_cast<GRPELEMENT*>(parent);
  KXFCURSOR c(data, file->GetFileSize(), position);
  uint32_t size = 0, id = 0;
  XSTRING name;
  if (!ReadHead(file, data, position, KXF_SECTION_DEFORMER, false, u"KXFDEFORMER_BUILDER Unexpected Section! : %d", c,
                size, id, name))
    return false;
  const uint8_t count = c.U8();
  // Position still marks the section's first byte, so the end is measured from the type byte.
  const uint64_t start = position;
  uint64_t end;
  if (!SectionEnd(file, c, start, size, u"KXF_SECTION_DEFORMER", end)) return false;
  // The element is checked after the bounds, so a missing parent still fails only once the section
  // has been found to fit.
  if (!element) return false;
  GRPDEFORMER* deformer = new (std::nothrow) GRPDEFORMER();
  if (!deformer) return false;
  deformer->SetTag(id);
  deformer->SetName(name.Get());
  // The sub-deformers start where this section ends, not where the cursor stopped.
  position = end;
  for (uint32_t s = 0; s < count; s++)
    if (!file->GetBuilder(KXF_SECTION_SUBDEFORMER)->ReadBlock(file, data, position, deformer))
    {
      // What the deformer holds goes with it; the list names it no more.
      for (uint32_t k = 0; k < deformer->GetSubDeformers()->GetSize(); k++)
      {
        const int index = file->subdeformers.Find(deformer->GetSubDeformers()->GetElement(k));
        if (index >= 0) file->subdeformers.DeleteIndex(static_cast<uint32_t>(index));
      }
      delete deformer;
      return false;
    }
  // The deformer joins the file's list and the element only when every sub-deformer has been read.
  file->deformers.Add(deformer);
  deformer->SetElement(element);
  element->SetDeformer(deformer);
  return true;
}

// ---- Sub-deformer ----------------------------------------------------------------------

KXFSECTIONBLOCK* KXFSUBDEFORMER_BUILDER::CreateBlock(GRPFILE3DKXF* file, void* pointer)
{
  GRPSUBDEFORMER* subdeformer = static_cast<GRPSUBDEFORMER*>(pointer);
  if (!subdeformer) return nullptr;
  XSTRING* name = subdeformer->GetName();
  // As for the deformer, less the count byte: 1 + 1 + 4 + 2 plus two bytes a character.
  const uint64_t size = 8 + 2ull * name->GetSize();
  file->Fits(size, 255, u"the size of a sub-deformer section");
  KXFSECTIONBLOCK* block = NewBlock(KXF_SECTION_SUBDEFORMER, size);
  if (!block) return nullptr;
  KXFWRITER w(block->GetData(), block->GetSize());
  w.U8(KXF_SECTION_SUBDEFORMER);
  w.U8(static_cast<uint32_t>(size));
  w.U32(file->Id(subdeformer));
  w.Str(name);
  return block;
}

bool KXFSUBDEFORMER_BUILDER::ReadBlock(GRPFILE3DKXF* file, const uint8_t* data, uint64_t& position, void* parent)
{
  GRPDEFORMER* deformer = static_cast<GRPDEFORMER*>(parent);
  KXFCURSOR c(data, file->GetFileSize(), position);
  uint32_t size = 0, id = 0;
  XSTRING name;
  if (!ReadHead(file, data, position, KXF_SECTION_SUBDEFORMER, false,
                u"KXFSUBDEFORMER_BUILDER Unexpected Section! : %d", c, size, id, name))
    return false;
  uint64_t end;
  // Builds nothing without a deformer to hold it, and nothing if the section overruns.
  if (!SectionEnd(file, c, position, size, u"KXF_SECTION_SUBDEFORMER", end) || !deformer) return false;
  GRPSUBDEFORMER* subdeformer = new (std::nothrow) GRPSUBDEFORMER();
  if (!subdeformer) return false;
  subdeformer->SetTag(id);
  subdeformer->SetName(name.Get());
  // A refused add is reported as an id given twice, and the new object is freed since nothing
  // holds it.
  if (!deformer->AddSubdeformer(subdeformer))
  {
    delete subdeformer;
    return file->Damaged(u"KXFSUBDEFORMER_BUILDER: sub-deformer %d given twice", static_cast<int>(id));
  }
  // Listed only after the deformer takes it, so the deformer's failure cleanup finds exactly what
  // it added.
  file->subdeformers.Add(subdeformer);
  position = end;
  return true;
}

// ---- Skin ---------------------------------------------------------------------------------

KXFSECTIONBLOCK* KXFSKIN_BUILDER::CreateBlock(GRPFILE3DKXF* file, void* pointer)
{
  GRPSKIN* skin = static_cast<GRPSKIN*>(pointer);
  if (!skin) return nullptr;
  XSTRING* name = skin->GetName();
  // 1 type, 1 size, 4 id, 2 for the name, two counts and two reserved bytes make 12.
  const uint64_t size = 12 + 2ull * name->GetSize();
  file->Fits(size, 255, u"the size of a skin section");
  const uint32_t nposes = skin->GetPoses()->GetSize(), nclusters = skin->GetClusters()->GetSize();
  file->Fits(nposes, 255, u"the number of poses of a skin");
  file->Fits(nclusters, 255, u"the number of clusters of a skin");
  KXFSECTIONBLOCK* block = NewBlock(KXF_SECTION_SKIN, size);
  if (!block) return nullptr;
  KXFWRITER w(block->GetData(), block->GetSize());
  w.U8(KXF_SECTION_SKIN);
  w.U8(static_cast<uint32_t>(size));
  w.U32(file->Id(skin));
  w.Str(name);
  w.U8(nposes);
  w.U8(nclusters);
  // Two reserved zero bytes; the reader never reads them and passes over them by jumping to the
  // section end.
  w.U16(0);
  // Poses are written before clusters, the order ReadBlock reads them in.
  for (uint32_t c = 0; c < nposes; c++)
    block->AddChild(file->GetBuilder(KXF_SECTION_SKINPOSE)->CreateBlock(file, skin->GetPoses()->Get(c)));
  for (uint32_t c = 0; c < nclusters; c++)
    block->AddChild(file->GetBuilder(KXF_SECTION_SKINCLUSTER)->CreateBlock(file, skin->GetClusters()->Get(c)));
  return block;
}

// Reads the skin, then every pose, then every cluster; the first child that fails stops the rest
// and undoes the skin.
bool KXFSKIN_BUILDER::ReadBlock(GRPFILE3DKXF* file, const uint8_t* data, uint64_t& position, void* parent)
{
  GRPELEMENT* element = static_cast<GRPELEMENT*>(parent);
  KXFCURSOR c(data, file->GetFileSize(), position);
  uint32_t size = 0, id = 0;
  XSTRING name;
  if (!ReadHead(file, data, position, KXF_SECTION_SKIN, false, u"KXFSKIN_BUILDER Unexpected Section! : %d", c, size,
                id, name))
    return false;
  const uint8_t nposes = c.U8(), nclusters = c.U8();
  uint64_t end;
  // The end comes from size, which also steps over the reserved bytes after the two counts.
  if (!SectionEnd(file, c, position, size, u"KXF_SECTION_SKIN", end) || !element) return false;
  GRPSKIN* skin = new (std::nothrow) GRPSKIN();
  if (!skin) return false;
  skin->SetTag(id);
  skin->SetName(name.Get());
  position = end;
  bool ok = true;
  // The ok guard in both loops makes a failed pose skip every cluster.
  for (uint32_t p = 0; ok && p < nposes; p++) ok = file->GetBuilder(KXF_SECTION_SKINPOSE)->ReadBlock(file, data, position, skin);
  for (uint32_t k = 0; ok && k < nclusters; k++)
    ok = file->GetBuilder(KXF_SECTION_SKINCLUSTER)->ReadBlock(file, data, position, skin);
  // Each pose and cluster already taken is first dropped from the file's lists, so they name
  // nothing once the skin is deleted.
  if (!ok)
  {
    for (uint32_t k = 0; k < skin->GetPoses()->GetSize(); k++)
    {
      const int index = file->skinposes.Find(skin->GetPoses()->Get(k));
      if (index >= 0) file->skinposes.DeleteIndex(static_cast<uint32_t>(index));
    }
    for (uint32_t k = 0; k < skin->GetClusters()->GetSize(); k++)
    {
      const int index = file->skinclusters.Find(skin->GetClusters()->Get(k));
      if (index >= 0) file->skinclusters.DeleteIndex(static_cast<uint32_t>(index));
    }
    delete skin;
    return false;
  }
  element->SetSkin(skin);
  return true;
}

// ---- Skin cluster ----------------------------------------------------------------------------

KXFSECTIONBLOCK* KXFSKINCLUSTER_BUILDER::CreateBlock(GRPFILE3DKXF* file, void* pointer)
{
  GRPSKINCLUSTER* cluster = static_cast<GRPSKINCLUSTER*>(pointer);
  if (!cluster) return nullptr;
  XSTRING* name = cluster->GetName();
  const uint32_t nindices = cluster->indices.GetSize(), nweights = cluster->weights.GetSize();
  // The name length is checked against 0xFFFF on its own, since this section's size field is wide.
  file->Fits(name->GetSize(), 0xFFFF, u"the length of a cluster name");
  // 1 type, 4 size, 4 id, 2 for the name, two 4-byte counts and two 64-byte matrices make 147; 3
  // indices and 3 weights with an empty name give 147 + 12 + 24 = 183.
  const uint64_t size = 147 + 2ull * name->GetSize() + 4ull * nindices + 8ull * nweights;
  file->Fits(size, 0xFFFFFFFFu, u"the size of a cluster section");
  KXFSECTIONBLOCK* block = NewBlock(KXF_SECTION_SKINCLUSTER, size);
  if (!block) return nullptr;
  const uint32_t id = file->Id(cluster);
  KXFWRITER w(block->GetData(), block->GetSize());
  w.U8(KXF_SECTION_SKINCLUSTER);
  // The four-byte size field that ReadHead expects when widesize is set.
  w.U32(static_cast<uint32_t>(size));
  w.U32(id);
  w.Str(name);
  w.U32(nindices);
  for (uint32_t i = 0; i < nindices; i++) w.U32(cluster->indices.Get(i));
  w.U32(nweights);
  for (uint32_t i = 0; i < nweights; i++) w.F64(cluster->weights.Get(i));
  WriteMatrix(w, cluster->transform);
  WriteMatrix(w, cluster->transformlink);
  // Limbs are not written into the section; each saved limb becomes a link from this cluster to a
  // locator.
  for (uint32_t l = 0; l < cluster->limbs.GetSize(); l++)
  {
    const uint32_t limb = file->NodeRef(cluster->limbs.Get(l));
    // A limb the object does not save cannot be named.
    if (limb) file->AddLink(KXF_SECTION_SKINCLUSTER, KXF_SECTION_SKINCLUSTER, id, KXF_SECTION_LOCATOR, limb);
  }
  return block;
}

// The arrays are bounds-checked before they are filled, so a lying count fails without a large
// read.
bool KXFSKINCLUSTER_BUILDER::ReadBlock(GRPFILE3DKXF* file, const uint8_t* data, uint64_t& position, void* parent)
{
  GRPSKIN* skin = static_cast<GRPSKIN*>(parent);
  KXFCURSOR c(data, file->GetFileSize(), position);
  uint32_t size = 0, id = 0;
  XSTRING name;
  if (!ReadHead(file, data, position, KXF_SECTION_SKINCLUSTER, true,
                u"KXFSKINCLUSTER_BUILDER Unexpected Section! : %d", c, size, id, name))
    return false;
  const uint64_t start = position;
  const uint32_t nindices = c.U32();
  // The check uses 64-bit arithmetic, so a count near four billion cannot wrap the needed size.
  if (!c.Need(4ull * nindices)) return CutShort(file, u"KXF_SECTION_SKINCLUSTER", start);
  // The parent is checked after the first bounds check, before anything is allocated.
  if (!skin) return false;
  GRPSKINCLUSTER* cluster = new (std::nothrow) GRPSKINCLUSTER();
  if (!cluster) return false;
  // The grow step is set to the count, so the array grows once for the whole read.
  if (nindices) cluster->indices.SetGrowStep(nindices);
  for (uint32_t i = 0; i < nindices; i++) cluster->indices.Add(c.U32());
  const uint32_t nweights = c.U32();
  // The cluster already holds its indices, so it must be freed on this failure and each one after.
  if (!c.Need(8ull * nweights))
  {
    delete cluster;
    return CutShort(file, u"KXF_SECTION_SKINCLUSTER", start);
  }
  if (nweights) cluster->weights.SetGrowStep(nweights);
  for (uint32_t i = 0; i < nweights; i++) cluster->weights.Add(c.F64());
  ReadMatrix(c, cluster->transform);
  ReadMatrix(c, cluster->transformlink);
  // The end is checked only after both arrays and matrices have been read through the cursor.
  uint64_t end;
  if (!SectionEnd(file, c, start, size, u"KXF_SECTION_SKINCLUSTER", end))
  {
    delete cluster;
    return false;
  }
  cluster->SetTag(id);
  cluster->SetName(name.Get());
  // A refused cluster is freed and ends the read without a message.
  if (!skin->AddCluster(cluster))
  {
    delete cluster;
    return false;
  }
  file->skinclusters.Add(cluster);
  position = end;
  return true;
}

// ---- Skin pose --------------------------------------------------------------------------------

KXFSECTIONBLOCK* KXFSKINPOSE_BUILDER::CreateBlock(GRPFILE3DKXF* file, void* pointer)
{
  GRPSKINPOSE* pose = static_cast<GRPSKINPOSE*>(pointer);
  if (!pose) return nullptr;
  XSTRING* name = pose->GetName();
  // 1 type, 1 size, 4 id, 2 for the name, 4 node id, 64 matrix and 4 node reference make 80.
  const uint64_t size = 80 + 2ull * name->GetSize();
  file->Fits(size, 255, u"the size of a pose section");
  KXFSECTIONBLOCK* block = NewBlock(KXF_SECTION_SKINPOSE, size);
  if (!block) return nullptr;
  const uint32_t id = file->Id(pose);
  // The reference is both stored in the section and made a link to a locator.
  const uint32_t node = file->NodeRef(pose->node);
  KXFWRITER w(block->GetData(), block->GetSize());
  w.U8(KXF_SECTION_SKINPOSE);
  w.U8(static_cast<uint32_t>(size));
  w.U32(id);
  w.Str(name);
  w.U32(pose->nodeid);
  WriteMatrix(w, pose->matrix);
  w.U32(node);
  file->AddLink(KXF_SECTION_SKINPOSE, KXF_SECTION_SKINPOSE, id, KXF_SECTION_LOCATOR, node);
  return block;
}

bool KXFSKINPOSE_BUILDER::ReadBlock(GRPFILE3DKXF* file, const uint8_t* data, uint64_t& position, void* parent)
{
  GRPSKIN* skin = static_cast<GRPSKIN*>(parent);
  KXFCURSOR c(data, file->GetFileSize(), position);
  uint32_t size = 0, id = 0;
  XSTRING name;
  if (!ReadHead(file, data, position, KXF_SECTION_SKINPOSE, false, u"KXFSKINPOSE_BUILDER Unexpected Section! : %d", c,
                size, id, name))
    return false;
  // Fields come in the order CreateBlock wrote them: node id, matrix, node reference.
  const uint32_t nodeid = c.U32();
  GRPMATRIX matrix;
  ReadMatrix(c, matrix);
  const uint32_t noderef = c.U32();
  uint64_t end;
  // The fields are read before the end check; the pose is built only after the section fits and a
  // skin was given.
  if (!SectionEnd(file, c, position, size, u"KXF_SECTION_SKINPOSE", end) || !skin) return false;
  GRPSKINPOSE* pose = new (std::nothrow) GRPSKINPOSE();
  if (!pose) return false;
  pose->SetTag(id);
  pose->SetName(name.Get());
  pose->nodeid = nodeid;
  pose->matrix = matrix;
  // The reference is kept as the number read; nothing here turns it into a node.
  pose->noderef = noderef;
  if (!skin->AddPose(pose))
  {
    delete pose;
    return false;
  }
  file->skinposes.Add(pose);
  position = end;
  return true;
}
