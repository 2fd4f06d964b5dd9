/*
 * Draws one mesh of a scene node and keeps what its draw needs: the model, model-view and
 * model-view-projection matrices, a shader program, material uniforms and the uniforms of its
 * deformers. An element either owns its mesh or shares another element's mesh as an instance,
 * observing the owner so it can take a private copy when the owner is deleted. Geometry edits,
 * such as baking the node transform or merging, copy a shared mesh first. Drawing goes through
 * Draw or DrawWith, UpdateMatrices and the uniform setters to DrawMesh, which uploads the mesh on
 * first use and binds buffers and vertex arrays only when the vertex buffer changes. The
 * comparator orders pass lists so that neighbouring elements share buffers, programs and textures.
 */
#include "GRPElement.h"

#include <GL/glew.h>

#include <bit>
#include <cstring>
#include <new>

#include "GRPDeformer.h"
#include "GRPMaterial.h"
#include "GRPMesh.h"
#include "GRPNode.h"
#include "GRPRenderServices.h"
#include "GRPSkin.h"
#include "base/XDebugCtrl.h"

GRPBLOCKSTORE_DEFINE(GRPELEMENT, 128)

// ---- Order of the pass lists ------------------------------------------------

int GRPELEMENT::COMPARATOR::Compare(GRPELEMENT* a, GRPELEMENT* b)
{
  // Lower priority sorts first; then, for uploaded meshes, ascending vertex buffer name keeps
  // elements that share a buffer together, so DrawMesh can skip the rebind.
  if (a->renderpriority > b->renderpriority) return 1;
  if (a->renderpriority < b->renderpriority) return -1;

  if (a->IsUploaded() && b->IsUploaded())
  {
    const unsigned int va = a->GetVertexBufferName();
    const unsigned int vb = b->GetVertexBufferName();
    if (va > vb) return 1;
    if (va < vb) return -1;
  }

  GRPRENDERSERVICES* services = GRPRENDERSERVICES::Get();
  if (a->program && b->program)
  {
    const uint32_t ia = services->GetProgramID(a->program);
    const uint32_t ib = services->GetProgramID(b->program);
    // Program IDs, and later texture handles, go in descending order. Example: IDs 3 and 5 return
    // 1, placing a after b.
    if (ia < ib) return 1;
    if (ia > ib) return -1;
  }

  // The comparator never returns 0: a missing node, missing materials or textures on both sides,
  // textures not uploaded, and equal handles all give -1.
  if (!b->node || !a->node) return -1;

  GRPMATERIAL* ma = a->node->GetMaterial();
  GRPMATERIAL* mb = b->node->GetMaterial();
  // An element with a material sorts after one without.
  if (!ma || !mb) return (ma && !mb) ? 1 : -1;

  GRPTEXTURE* ta = ma->GetLayer(0);
  GRPTEXTURE* tb = mb->GetLayer(0);
  if (!ta || !tb) return (ta && !tb) ? 1 : -1;

  if (!services->IsTextureUploaded(ta) || !services->IsTextureUploaded(tb)) return -1;
  const unsigned int na = services->GetTextureHandle(ta);
  const unsigned int nb = services->GetTextureHandle(tb);
  if (na < nb) return 1;
  return -1;
}

// ---- Life cycle ---------------------------------------------------------------

GRPELEMENT::GRPELEMENT()
    : mesh(nullptr),
      node(nullptr),
      program(nullptr),
      modelviewprojectionmatrix(1),
      modelmatrix(1),
      modelviewmatrix(1),
      boundingbox(-1.0f, -1.0f, 1.0f, 1.0f, 0, 0, 0, 0, 0, 0, 0, 0),
      colour(GRPCOLOR::WHITE),
      deletionpublished(false)
{
  GRPELEMENT::Clean();
  boundingbox.max.z = 0.0f;
  type = 8;
}

GRPELEMENT::~GRPELEMENT()
{
  // The deleted notice goes out before the mesh is deleted, so an instance sharing that mesh can
  // copy it in Notify first.
  PublishDeletion();
  // An instance owns neither the mesh nor the deformers; only the owner deletes them.
  if (!instance)
  {
    deformers.DeleteContents();
    deformers.DeleteAll();
    delete mesh;
  }
  mesh = nullptr;
  morphdeformer = nullptr;
  skin = nullptr;
  DetachAll();
  if (node) Detach();
  GRPELEMENT::Clean();
}

void GRPELEMENT::PublishDeletion()
{
  // The flag limits the deleted notice to one per element.
  if (deletionpublished) return;
  deletionpublished = true;
  Publish(GRPSUBJECT_EVENT_DELETED);
}

void GRPELEMENT::Clean()
{
  // Resets state without freeing the mesh or the deformers; 100 is the default priority the
  // comparator sorts on.
  renderpriority = 100;
  mesh = nullptr;
  frametime = 0.0f;
  modelmatrix.LoadIdentity();
  modelviewmatrix.LoadIdentity();
  modelviewprojectionmatrix.LoadIdentity();
  node = nullptr;
  visibility = 1.0f;
  blending = false;
  blendingmode = 2;
  reflective = false;
  castsshadow = true;
  storedflag1 = true;
  storedflag2 = false;
  instance = false;
  morphdeformer = nullptr;
  skin = nullptr;
  rendermode = GL_TRIANGLES;
  storedvalue = 31;
  colour = GRPCOLOR::WHITE;
  program = nullptr;
}

bool GRPELEMENT::Notify(int notice, GRPSUBJECT* subject)
{
  if (!subject) return true;
  // A parent node that goes away would leave a dangling link behind.
  if (notice == GRPSUBJECT_EVENT_DELETED && parent && subject == static_cast<GRPSUBJECT*>(parent))
  {
    parent = nullptr;
    detached = true;
    return true;
  }
  // Only other elements matter from here on: they are the owners an instance observes through
  // ReferenceMesh.
  if (subject->GetSubjectType() != GRPELEMENT_SUBJECTTYPE) return true;
  if (notice == GRPSUBJECT_EVENT_DELETED)
  {
    GRPELEMENT* owner = dynamic_cast<GRPELEMENT*>(subject);
    // Example: B shares A's mesh. A's destructor publishes first, B copies the mesh here, and then
    // A deletes its own.
    if (instance && owner && owner->mesh == mesh) MakeMeshUnique();
  }
  else if (notice == GRPSUBJECT_EVENT_REMOVED)
  {
    if (GRPELEMENT* other = dynamic_cast<GRPELEMENT*>(subject)) RemoveObserver(other);
  }
  return true;
}

void GRPELEMENT::SetProgram(GRPSHADERPROGRAM* newprogram)
{
  if (program == newprogram) return;
  program = newprogram;
  // Pass lists sort by program, so a change publishes a reorder notice.
  Publish(GRPSUBJECT_EVENT_REORDER);
}

// ---- Mesh ---------------------------------------------------------------------

bool GRPELEMENT::SetMesh(GRPMESH* newmesh)
{
  // Only an owned mesh is deleted; the instance flag stays as it is.
  if (!instance && mesh && mesh != newmesh) delete mesh;
  mesh = newmesh;
  return true;
}

bool GRPELEMENT::ReferenceMesh(GRPELEMENT* other)
{
  if (!other || other == this) return false;
  if (!ReferenceMesh(other->mesh)) return false;
  // Observing the owner brings its deleted notice to Notify.
  other->AddObserver(this);
  return true;
}

bool GRPELEMENT::ReferenceMesh(GRPMESH* shared)
{
  // A null mesh is accepted and still marks the element as an instance.
  if (!instance && mesh && mesh != shared) delete mesh;
  mesh = shared;
  instance = true;
  return true;
}

bool GRPELEMENT::MakeMeshUnique()
{
  if (!instance || !mesh) return false;
  // The shared mesh is left to its owner. Only the vertex and index arrays and the vertices per
  // face are copied; without data the copy is empty, but the element still owns it.
  GRPMESH* shared = mesh;
  GRPMESH* copy = new (std::nothrow) GRPMESH();
  if (!copy) return false;

  const uint32_t nvertex = shared->GetNVertex();
  const uint32_t nindex = shared->GetNIndex();
  if (nvertex && nindex && shared->GetVertexData() && shared->GetIndexData())
  {
    GRPVERTEX* vertices = new (std::nothrow) GRPVERTEX[nvertex];
    uint16_t* indices = new (std::nothrow) uint16_t[nindex];
    if (!vertices || !indices)
    {
      delete[] vertices;
      delete[] indices;
      delete copy;
      return false;
    }
    std::memcpy(vertices, shared->GetVertexData(), static_cast<size_t>(nvertex) * sizeof(GRPVERTEX));
    std::memcpy(indices, shared->GetIndexData(), static_cast<size_t>(nindex) * sizeof(uint16_t));
    copy->SetVertexData(vertices);
    copy->SetNVertex(nvertex);
    copy->SetIndexData(indices);
    copy->SetNIndex(nindex);
    copy->SetVerticesPerFace(shared->GetVerticesPerFace());
    // The copy has to be uploaded into its own buffers before it is drawn.
    copy->SetBuffersReady(false);
  }
  mesh = copy;
  instance = false;
  return true;
}

bool GRPELEMENT::SetFaceBuffers()
{
  return mesh ? mesh->SetFaceBuffers() : false;
}

uint32_t GRPELEMENT::GetNFaces()
{
  return mesh ? mesh->GetFaces()->GetSize() : 0;
}

unsigned int GRPELEMENT::GetVertexBufferName()
{
  return mesh ? mesh->GetVertexBufferName() : 0;
}

bool GRPELEMENT::IsUploaded()
{
  return mesh && mesh->AreBuffersReady();
}

// ---- Node and looks -------------------------------------------------------------

void GRPELEMENT::SetNode(GRPNODE* newnode)
{
  if (!newnode)
  {
    // Null detaches the element from its former node; a new node is only marked dirty.
    if (node)
    {
      Detach();
      node = nullptr;
    }
    return;
  }
  node = newnode;
  node->SetDirty(true);
}

bool GRPELEMENT::IsVisible()
{
  // Visibility works as a threshold: 0.5 hides the element and 0.51 shows it.
  return node && node->IsVisible() && visibility > 0.5f;
}

void GRPELEMENT::SetRenderPriority(int priority)
{
  renderpriority = priority;
  Publish(GRPSUBJECT_EVENT_REORDER);
}

void GRPELEMENT::SetBlendingMode(int mode)
{
  blendingmode = mode;
  // Mode 1 forces blending off; other modes leave the flag as it is.
  if (mode == 1) blending = false;
}

bool GRPELEMENT::IsTransparent()
{
  if (blending) return true;
  GRPMATERIAL* material = node ? node->GetMaterial() : nullptr;
  // An opacity below 1 makes an element transparent even without blending.
  return material && material->GetAttributes()->GetOpacity() < 1.0f;
}

void GRPELEMENT::UpdateBoundingBox()
{
  // A fixed box, an empty mesh or missing vertex data leaves the box unchanged.
  if (boundingbox.IsFixed() || !mesh || !mesh->GetNVertex() || !mesh->GetVertexData()) return;
  const GRPVERTEX* v = mesh->GetVertexData();
  // Starting from vertex 0 means min and max need no sentinel. Example: positions (1,2,0) and
  // (-1,5,3) give min (-1,2,0), max (1,5,3), width 2, height 3 and depth 3.
  float low[3] = {v[0].position[0], v[0].position[1], v[0].position[2]};
  float high[3] = {low[0], low[1], low[2]};
  for (uint32_t i = 1; i < mesh->GetNVertex(); i++)
  {
    for (int a = 0; a < 3; a++)
    {
      if (v[i].position[a] < low[a]) low[a] = v[i].position[a];
      if (v[i].position[a] > high[a]) high[a] = v[i].position[a];
    }
  }
  boundingbox.min.x = low[0];
  boundingbox.min.y = low[1];
  boundingbox.min.z = low[2];
  boundingbox.max.x = high[0];
  boundingbox.max.y = high[1];
  boundingbox.max.z = high[2];
  boundingbox.width = high[0] - low[0];
  boundingbox.height = high[1] - low[1];
  boundingbox.depth = high[2] - low[2];
}

// ---- Deformers ------------------------------------------------------------------

void GRPELEMENT::SetDeformer(GRPDEFORMER* deformer)
{
  // The list keeps every deformer ever set, so a replaced one still gets SetUniforms at each draw
  // and is deleted along with an owning element.
  morphdeformer = deformer;
  if (deformer) deformers.Add(deformer);
}

void GRPELEMENT::SetSkin(GRPSKIN* newskin)
{
  skin = newskin;
  if (!newskin) return;
  // The skin joins the same list, so it also gets SetUniforms at each draw.
  newskin->SetElement(this);
  deformers.Add(newskin);
}

// ---- Geometry edits ---------------------------------------------------------------

bool GRPELEMENT::ApplyTransform(bool translationonly)
{
  return translationonly ? ApplyNodeTranslation() : ApplyNodeTransform();
}

bool GRPELEMENT::ApplyNodeTransform()
{
  // A shared mesh is copied first, so the owner's geometry stays untouched.
  if (instance && !MakeMeshUnique()) return false;
  if (!node || !mesh) return false;

  node->UpdateLocalMatrix();
  GRPMATRIX local;
  // Positions take local times geometric; normals take only the node's rotation matrix.
  local.GetMultiplication(node->GetLocalMatrix(), node->GetGeometricMatrix());
  const GRPMATRIX* rotation = node->GetRotationMatrix();

  GRPVERTEX* v = mesh->GetVertexData();
  for (uint32_t i = 0; v && i < mesh->GetNVertex(); i++)
  {
    const GRPVECTOR p = local.TransformPoint(v[i].position[0], v[i].position[1], v[i].position[2]);
    const GRPVECTOR n = rotation->TransformDirection(v[i].normal[0], v[i].normal[1], v[i].normal[2]);
    v[i].position[0] = p.x;
    v[i].position[1] = p.y;
    v[i].position[2] = p.z;
    v[i].normal[0] = n.x;
    v[i].normal[1] = n.y;
    v[i].normal[2] = n.z;
  }

  // The node's transform is reset after baking so it is not applied a second time; the changed
  // vertices need a new upload.
  node->GetGeometricMatrix()->LoadIdentity();
  node->SetPosition(0.0f, 0.0f, 0.0f);
  node->SetRotation(0.0f, 0.0f, 0.0f);
  node->SetScale(1.0f, 1.0f, 1.0f);
  node->SetGeometricTransform(false);
  mesh->SetBuffersReady(false);
  return true;
}

bool GRPELEMENT::ApplyNodeTranslation()
{
  if (instance && !MakeMeshUnique()) return false;
  if (!node || !mesh) return false;

  // Only the translation is added to the positions, while both position and scale are reset below.
  const GRPVECTOR* position = node->GetPosition();
  GRPVERTEX* v = mesh->GetVertexData();
  for (uint32_t i = 0; v && i < mesh->GetNVertex(); i++)
  {
    v[i].position[0] += position->x;
    v[i].position[1] += position->y;
    v[i].position[2] += position->z;
  }
  node->SetPosition(0.0f, 0.0f, 0.0f);
  node->SetScale(1.0f, 1.0f, 1.0f);
  mesh->SetBuffersReady(false);
  return true;
}

bool GRPELEMENT::Merge(GRPELEMENT* other)
{
  if (!other || !other->mesh) return false;

  GRPELEMENT* temporary = nullptr;
  GRPELEMENT* source = other;
  // A shared source is copied into a temporary element and, when it has a node, baked with that
  // node's transform, which resets the node's position, rotation and scale. An owned source is
  // appended as it stands, without its node transform.
  if (other->instance)
  {
    temporary = new (std::nothrow) GRPELEMENT();
    if (!temporary) return false;
    temporary->SetNode(other->node);
    temporary->ReferenceMesh(other->mesh);
    temporary->ApplyNodeTransform();
    source = temporary;
  }
  auto fail = [&temporary]() {
    delete temporary;
    return false;
  };

  // An instance bakes its own transform, which also makes its mesh its own.
  if (instance && !ApplyNodeTransform()) return fail();
  if (!mesh)
  {
    mesh = new (std::nothrow) GRPMESH();
    if (!mesh) return fail();
  }

  GRPMESH* from = source->mesh;
  const uint32_t nv1 = mesh->GetNVertex();
  const uint32_t ni1 = mesh->GetNIndex();
  const uint32_t nv2 = from->GetNVertex();
  const uint32_t ni2 = from->GetNIndex();
  // Indices are 16-bit, so the total may not exceed GRPMESH_MAXVERTICES; the sum is widened to 64
  // bits so the check itself cannot overflow.
  if (static_cast<uint64_t>(nv1) + nv2 > GRPMESH_MAXVERTICES)
  {
    XTRACE_PRINTCOLOR(0x84, u"GRPELEMENT::Merge : %d vertices do not fit 16-bit indices", nv1 + nv2);
    return fail();
  }

  // Each array gets at least one element so empty meshes still allocate, and the () zeroes the
  // arrays.
  GRPVERTEX* vertices = new (std::nothrow) GRPVERTEX[nv1 + nv2 ? nv1 + nv2 : 1]();
  uint16_t* indices = new (std::nothrow) uint16_t[ni1 + ni2 ? ni1 + ni2 : 1]();
  if (!vertices || !indices)
  {
    delete[] vertices;
    delete[] indices;
    return fail();
  }
  if (nv1 && mesh->GetVertexData()) std::memcpy(vertices, mesh->GetVertexData(), nv1 * sizeof(GRPVERTEX));
  if (nv2 && from->GetVertexData()) std::memcpy(vertices + nv1, from->GetVertexData(), nv2 * sizeof(GRPVERTEX));
  if (ni1 && mesh->GetIndexData()) std::memcpy(indices, mesh->GetIndexData(), ni1 * sizeof(uint16_t));
  const uint16_t* fromindices = from->GetIndexData();
  for (uint32_t i = 0; fromindices && i < ni2; i++)
  {
    // Source indices are shifted past this mesh's vertices: with 100 vertices here, index 5
    // becomes 105.
    indices[ni1 + i] = static_cast<uint16_t>(fromindices[i] + nv1);
  }

  mesh->SetVertexData(vertices);
  mesh->SetNVertex(nv1 + nv2);
  mesh->SetIndexData(indices);
  mesh->SetNIndex(ni1 + ni2);
  mesh->SetIndexCounter(mesh->GetIndexCounter() + static_cast<int32_t>(ni1 + ni2));
  mesh->SetBuffersReady(false);
  instance = false;
  // The temporary's private copy of the mesh, once made, is deleted along with it.
  delete temporary;
  return true;
}

bool GRPELEMENT::MergeTaking(GRPELEMENT* other)
{
  GRPMESH* from = other ? other->mesh : nullptr;
  // The arrays are moved instead of copied only when this mesh is empty and owned, and the other
  // mesh is owned, distinct, non-empty and fits 16-bit indices; no index offset is then needed.
  const bool movable = from && mesh && !instance && !other->instance && from != mesh && mesh->GetNVertex() == 0 &&
                       mesh->GetNIndex() == 0 && from->GetNVertex() && from->GetNVertex() <= GRPMESH_MAXVERTICES && from->GetNIndex() &&
                       from->GetVertexData() &&
                       from->GetIndexData();
  if (!movable) return Merge(other);
  const uint32_t nindex = from->GetNIndex();
  from->MoveArraysTo(mesh);
  mesh->SetIndexCounter(mesh->GetIndexCounter() + static_cast<int32_t>(nindex));
  mesh->SetBuffersReady(false);
  return true;
}

// ---- Drawing ------------------------------------------------------------------------

bool GRPELEMENT::Draw(GRPPASS* pass)
{
  GRPMATRIX* view = nullptr;
  GRPMATRIX* viewprojection = nullptr;
  GRPMATRIX* projection = nullptr;
  GRPSHADERPROGRAM* passprogram = nullptr;
  // Returns false when the pass gives no state; the pass program may be null.
  if (!GRPRENDERSERVICES::Get()->GetPassState(pass, &view, &viewprojection, &projection, &passprogram)) return false;
  return DrawWith(view, viewprojection, projection, passprogram);
}

bool GRPELEMENT::DrawWith(GRPMATRIX* view, GRPMATRIX* viewprojection, GRPMATRIX* projection,
                          GRPSHADERPROGRAM* passprogram)
{
  // A hidden element counts as drawn.
  if (!IsVisible()) return true;
  UpdateMatrices(view, viewprojection, projection);
  if (!passprogram)
  {
    // Without a pass program the element's own program is selected; a pass program is used as it
    // stands, without being selected here.
    GRPRENDERSERVICES::Get()->UseProgram(program);
    SetUniforms(view, viewprojection, projection, program);
    SetMaterialUniforms(nullptr);
  }
  else
  {
    SetUniforms(view, viewprojection, projection, passprogram);
    SetMaterialUniforms(passprogram);
  }
  SetDeformerUniforms();
  DrawMesh(rendermode);
  return true;
}

bool GRPELEMENT::Draw(GRPMATRIX* view, GRPMATRIX* viewprojection, GRPMATRIX* projection)
{
  // This overload uses the matrices from the last UpdateMatrices and does not select the program.
  if (!IsVisible()) return true;
  SetUniforms(view, viewprojection, projection, program);
  SetMaterialUniforms(nullptr);
  SetDeformerUniforms();
  DrawMesh(rendermode);
  return true;
}

void GRPELEMENT::UpdateMatrices(GRPMATRIX* view, GRPMATRIX* viewprojection, GRPMATRIX* projection)
{
  if (node)
  {
    // The model matrix is world times geometric; without a node it keeps its last value.
    modelmatrix = *node->GetWorldMatrix();
    if (node->HasGeometricTransform()) modelmatrix.GetMultiplication(&modelmatrix, node->GetGeometricMatrix());
  }
  // View and projection are optional: a null one drops out, so with neither, the
  // model-view-projection matrix equals the model matrix.
  if (view) modelviewmatrix.GetMultiplication(view, &modelmatrix);
  else modelviewmatrix = modelmatrix;
  if (projection) modelviewprojectionmatrix.GetMultiplication(projection, &modelviewmatrix);
  else modelviewprojectionmatrix = modelviewmatrix;
}

void GRPELEMENT::SetUniforms(GRPMATRIX* view, GRPMATRIX* viewprojection, GRPMATRIX* projection,
                             GRPSHADERPROGRAM* useprogram)
{
  if (!useprogram) return;
  GRPRENDERSERVICES* services = GRPRENDERSERVICES::Get();
  // Uniforms the program does not declare (-1) and null matrices are skipped.
  auto upload = [&](GRPSHADERLOCATION which, const GRPMATRIX* matrix) {
    const int location = services->GetLocation(useprogram, which);
    if (location != -1 && matrix) services->SetUniformMatrix(location, matrix->m);
  };
  upload(GRPSHADERLOCATION_MODELMAT, &modelmatrix);
  upload(GRPSHADERLOCATION_VIEWMAT, view);
  upload(GRPSHADERLOCATION_PROJECTIONMAT, projection);
  upload(GRPSHADERLOCATION_MODELVIEWMAT, &modelviewmatrix);
  upload(GRPSHADERLOCATION_MODELVIEWPROJECTIONMAT, &modelviewprojectionmatrix);
  if (view && services->GetLocation(useprogram, GRPSHADERLOCATION_INVVIEWMAT) != -1)
  {
    GRPMATRIX inverse(*view);
    // The translation is cleared before inverting, so the uniform holds the inverse of only the
    // view's 3x3 part.
    inverse.m[12] = 0.0f;
    inverse.m[13] = 0.0f;
    inverse.m[14] = 0.0f;
    inverse.Inverse();
    upload(GRPSHADERLOCATION_INVVIEWMAT, &inverse);
  }
  if (projection && services->GetLocation(useprogram, GRPSHADERLOCATION_INVPROJECTIONMAT) != -1)
  {
    GRPMATRIX inverse(*projection);
    inverse.Inverse();
    upload(GRPSHADERLOCATION_INVPROJECTIONMAT, &inverse);
  }
}

void GRPELEMENT::SetMaterialUniforms(GRPSHADERPROGRAM* useprogram)
{
  if (!useprogram && !program) return;
  if (!node) return;
  GRPRENDERSERVICES* services = GRPRENDERSERVICES::Get();
  // The material block's location comes from the pass program when one is given, else from the
  // element's own program.
  const int location = services->GetLocation(useprogram ? useprogram : program, GRPSHADERLOCATION_MATERIALDATAMAT);
  GRPMATERIALATTRIBUTES* own = node->GetMaterialAttributes();

  if (GRPMATERIAL* material = node->GetMaterial())
  {
    if (material->GetLayers()->GetSize() > 0)
    {
      // The first layer's animation frame follows the element's frame time before the material
      // binds its layers.
      if (GRPTEXTURE* texture = material->GetLayer(0)) services->SetTextureFrame(texture, frametime);
      material->Select();
    }
    if (location != -1) material->GetAttributes()->SetMaterialUniform(own->GetDiffuseFactor(), location);
    return;
  }
  // A program without the material block gets nothing; the block is
  // refreshed only when marked changed, as a draw that sends it would leave
  // it, and is filled afresh before every send.
  if (location == -1)
  {
    if (own->IsChanged()) own->UpdateShaderData();
    return;
  }
  own->UpdateShaderData();
  // Without a material, the node's own attributes send the element's colour with their diffuse
  // factor.
  own->SetColorUniform(own->GetDiffuseFactor(), colour, location);
}

void GRPELEMENT::SetDeformerUniforms()
{
  for (uint32_t c = 0; c < deformers.GetSize(); c++)
  {
    // Each deformer in the list, morph and skin alike, sends its uniforms.
    if (GRPDEFORMER* deformer = deformers.Get(c)) deformer->SetUniforms();
  }
}

namespace
{
// Where the driver binds buffers to arrays (see GetVertexFormats), a mesh's
// buffer holds its vertex records field by field: the field at byte o of the
// record, s bytes long, fills bytes o * n to (o + s) * n for n vertices, each
// vertex's value s bytes after the one before. A shader then reads only
// the fields it takes, packed, rather than one cache line of every record.
// The fields cover the record: their sizes add up to GRPVERTEX_SIZE, and
// each array reads one whole field.
struct GRPVERTEXFIELD
{
  uint32_t offset;
  uint32_t size;
};
constexpr GRPVERTEXFIELD kVertexFields[] = {
    {offsetof(GRPVERTEX, position), sizeof(GRPVERTEX::position)},
    {offsetof(GRPVERTEX, normal), sizeof(GRPVERTEX::normal)},
    {offsetof(GRPVERTEX, binormal), sizeof(GRPVERTEX::binormal)},
    {offsetof(GRPVERTEX, tangent), sizeof(GRPVERTEX::tangent)},
    {offsetof(GRPVERTEX, texturecoordinate), sizeof(GRPVERTEX::texturecoordinate)},
    {offsetof(GRPVERTEX, boneindices), sizeof(GRPVERTEX::boneindices)},
    {offsetof(GRPVERTEX, boneweights), sizeof(GRPVERTEX::boneweights)},
};
// Each morph target's positions are a field of their own.
constexpr uint32_t kMorphField = sizeof(GRPVERTEX::morph[0]);
constexpr uint32_t FieldBytes()
{
  uint32_t total = 0;
  for (const GRPVERTEXFIELD& field : kVertexFields) total += field.size;
  return total + GRPVERTEX_MAXMORPHS * kMorphField;
}
static_assert(FieldBytes() == GRPVERTEX_SIZE, "the fields cover the vertex record");

// The records rearranged field by field; null when memory runs out.
uint8_t* ByField(const GRPVERTEX* vertices, uint32_t count)
{
  // The buffer is count * GRPVERTEX_SIZE bytes, the same as the records, because the fields cover
  // the record.
  uint8_t* out = new (std::nothrow) uint8_t[static_cast<size_t>(count) * GRPVERTEX_SIZE];
  if (!out) return nullptr;
  const uint8_t* in = reinterpret_cast<const uint8_t*>(vertices);
  auto copy = [&](uint32_t offset, uint32_t size) {
    // Example: with 100 vertices, a 12-byte field at byte 12 fills bytes 1200 to 2399, with vertex
    // v at 1200 + 12v.
    uint8_t* to = out + static_cast<size_t>(offset) * count;
    const uint8_t* from = in + offset;
    for (uint32_t v = 0; v < count; v++, to += size, from += GRPVERTEX_SIZE) memcpy(to, from, size);
  };
  for (const GRPVERTEXFIELD& field : kVertexFields) copy(field.offset, field.size);
  for (uint32_t k = 0; k < GRPVERTEX_MAXMORPHS; k++)
    copy(static_cast<uint32_t>(offsetof(GRPVERTEX, morph)) + k * kMorphField, kMorphField);
  return out;
}
}  // namespace

void GRPELEMENT::SetAttributePointers(GRPSHADERPROGRAM* current, unsigned int vertexbuffer)
{
  GRPRENDERSERVICES* services = GRPRENDERSERVICES::Get();
  const int maxattributes = services->GetMaxVertexAttributes();
  // Arrays this draw points at; any other array left enabled by an earlier
  // mesh would read through that mesh's pointers, so it is switched off.
  // An array is switched on or off only when the cache does not know it in
  // that state already. Where the driver binds buffers to arrays, array n
  // reads binding n, gets its format only when the cache does not know it
  // has that one, and the mesh's buffer (laid out field by field) is bound
  // to every array with one call; otherwise every array is pointed at the
  // buffer of whole records (bound to GL_ARRAY_BUFFER first).
  uint32_t* formats = services->GetVertexFormats();
  if (!formats)
  {
    // On this path the offsets given below are relative to this bound buffer.
    glBindBuffer(GL_ARRAY_BUFFER, vertexbuffer);
  }
  const GLintptr nvertex = static_cast<GLintptr>(mesh->GetNVertex());
  GLuint buffers[32];
  GLintptr offsets[32];
  GLsizei strides[32];
  int bindings = 0;
  uint32_t enabled = 0;
  uint32_t known = 0;
  const bool cached = services->GetEnabledVertexArrays(&known);
  auto pointer = [&](int index, GLint components, GLboolean normalised, size_t offset) {
    // Indices past the driver's limit or past the 32-bit masks are ignored.
    if (index < 0 || index >= maxattributes || index >= 32) return;
    if (formats)
    {
      // Bit 0 is always set, so a format is never 0 and a cleared cache entry never matches.
      // Example: 3 normalised components give 1 | 2 | 12 = 15.
      const uint32_t format = 1u | (normalised ? 2u : 0u) | static_cast<uint32_t>(components) << 2;
      if (formats[index] != format)
      {
        glVertexAttribFormat(static_cast<GLuint>(index), components, GL_FLOAT, normalised, 0);
        glVertexAttribBinding(static_cast<GLuint>(index), static_cast<GLuint>(index));
        formats[index] = format;
      }
      // Bindings below this index that no attribute claims get buffer 0, so a single
      // glBindVertexBuffers call covers a contiguous range.
      for (; bindings < index; bindings++)
      {
        buffers[bindings] = 0;
        offsets[bindings] = 0;
        strides[bindings] = 0;
      }
      buffers[index] = vertexbuffer;
      // The field's block starts at its offset times the vertex count, matching ByField. Example:
      // the normal at byte 12 with 100 vertices starts at 1200, with stride 12.
      offsets[index] = static_cast<GLintptr>(offset) * nvertex;
      strides[index] = components * static_cast<GLsizei>(sizeof(float));
      if (bindings <= index) bindings = index + 1;
    }
    else
    {
      // With whole records, the stride is the record size and the offset is the field's place
      // within it.
      glVertexAttribPointer(static_cast<GLuint>(index), components, GL_FLOAT, normalised, GRPVERTEX_SIZE,
                            reinterpret_cast<const void*>(offset));
    }
    const uint32_t bit = 1u << index;
    if (!cached || !(known & bit)) glEnableVertexAttribArray(static_cast<GLuint>(index));
    enabled |= bit;
  };
  pointer(0, 3, GL_FALSE, offsetof(GRPVERTEX, position));
  pointer(1, 3, GL_TRUE, offsetof(GRPVERTEX, normal));
  pointer(2, 3, GL_TRUE, offsetof(GRPVERTEX, binormal));
  pointer(3, 3, GL_TRUE, offsetof(GRPVERTEX, tangent));
  pointer(4, 2, GL_FALSE, offsetof(GRPVERTEX, texturecoordinate));
  // Bone arrays are set up only for programs that declare bone indices.
  if (services->GetLocation(current, GRPSHADERLOCATION_A_BONEINDICES) != -1)
  {
    pointer(6, 4, GL_FALSE, offsetof(GRPVERTEX, boneindices));
    pointer(7, 4, GL_FALSE, offsetof(GRPVERTEX, boneweights));
  }
  // Morph slot k goes to the location the program gives "a_positionMorph"
  // k + 1: programs that bind only the first eight attributes leave the
  // morph attributes wherever the linker put them, not at 8 + k. The walk
  // stops at the first target the program does not take.
  for (int k = 0; k < GRPVERTEX_MAXMORPHS; k++)
  {
    const int location =
        services->GetLocation(current, static_cast<GRPSHADERLOCATION>(GRPSHADERLOCATION_A_POSITIONMORPH1 + k));
    if (location == -1 || location >= maxattributes) break;
    pointer(location, 3, GL_FALSE, offsetof(GRPVERTEX, morph) + 12 * static_cast<size_t>(k));
  }
  if (formats && bindings > 0) glBindVertexBuffers(0, bindings, buffers, offsets, strides);
  // The arrays of the first 32 that this draw leaves off and that may be on
  // (all of them when the cache knows none), lowest first.
  const uint32_t range = maxattributes >= 32 ? ~0u : maxattributes > 0 ? (1u << maxattributes) - 1u : 0u;
  // off &= off - 1 clears the lowest set bit and countr_zero names it, so each array to switch off
  // is visited once.
  for (uint32_t off = range & ~enabled & (cached ? known : ~0u); off; off &= off - 1u)
    glDisableVertexAttribArray(static_cast<GLuint>(std::countr_zero(off)));
  // The cache then holds exactly the arrays this draw enabled.
  services->SetEnabledVertexArrays(enabled);
}

void GRPELEMENT::DrawMesh(int mode)
{
  GRPRENDERSERVICES* services = GRPRENDERSERVICES::Get();
  GRPSHADERPROGRAM* current = services->GetCurrentProgram();
  if (!IsUploaded())
  {
    // A mesh that cannot be uploaded is simply not drawn, and no error is reported.
    if (!mesh || !UploadMesh()) return;
  }

  const unsigned int vertexbuffer = mesh->GetVertexBufferName();
  // Buffers and attribute pointers are set only when the vertex buffer differs from the cached
  // one, so elements that share a buffer and sit next to each other in the pass list skip this
  // step; the pointers follow the locations of the program read above.
  if (vertexbuffer != services->GetBoundVertexBuffer())
  {
    services->SetBoundVertexBuffer(vertexbuffer);
    services->CountBufferBind();
    SetAttributePointers(current, vertexbuffer);
    services->SetBoundIndexBuffer(mesh->GetIndexBufferName());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh->GetIndexBufferName());
  }
  // The index count is drawn as 16-bit indices from the bound element buffer, and the statistic
  // counts nindex / 3 triangles whatever the mode.
  glDrawElements(mode, static_cast<GLsizei>(mesh->GetNIndex()), GL_UNSIGNED_SHORT, nullptr);
  services->CountDrawCall(mesh->GetNIndex() / 3);
}

bool GRPELEMENT::UploadMesh()
{
  if (!mesh) return false;
  // Fills one buffer, made first when the mesh has none; false when GL gives
  // no name.
  auto fill = [](GLenum target, unsigned int name, GLsizeiptr bytes, const void* data) -> unsigned int {
    // An existing buffer name is refilled; otherwise a new one is generated.
    if (!name)
    {
      GLuint made = 0;
      glGenBuffers(1, &made);
      if (!made) return 0;
      name = made;
    }
    glBindBuffer(target, name);
    glBufferData(target, bytes, data, GL_STATIC_DRAW);
    return name;
  };
  // Field by field where the draw binds the fields to the arrays.
  const bool byfield = GRPRENDERSERVICES::Get()->GetVertexFormats() != nullptr;
  const void* vertexdata = mesh->GetVertexData();
  uint8_t* rearranged = nullptr;
  // The records are laid out field by field where the draw binds per attribute; if the
  // rearrangement fails, the upload fails.
  if (byfield && vertexdata)
  {
    rearranged = ByField(mesh->GetVertexData(), mesh->GetNVertex());
    if (!rearranged) return false;
    vertexdata = rearranged;
  }
  mesh->SetVertexBufferName(fill(GL_ARRAY_BUFFER, mesh->GetVertexBufferName(),
                                 static_cast<GLsizeiptr>(mesh->GetNVertex()) * GRPVERTEX_SIZE, vertexdata));
  // glBufferData has already copied the bytes, so the rearranged copy can be freed.
  delete[] rearranged;
  if (!mesh->GetVertexBufferName()) return false;
  mesh->SetIndexBufferName(fill(GL_ELEMENT_ARRAY_BUFFER, mesh->GetIndexBufferName(),
                                static_cast<GLsizeiptr>(mesh->GetNIndex()) * sizeof(uint16_t), mesh->GetIndexData()));
  if (!mesh->GetIndexBufferName()) return false;

  // The buffers just bound are not the ones the state cache remembers, so the
  // next draw binds them again and sets the attribute pointers.
  GRPRENDERSERVICES::Get()->SetBoundVertexBuffer(0);
  mesh->SetBuffersReady(true);
  return true;
}
