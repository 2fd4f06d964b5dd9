// Text layout: the align tool, text containers, text boxes and text elements.
#include "GRPTextBox.h"

#include <cstring>
#include <new>
#include <vector>

#include "GRPScene.h"
#include "GRPTextFont.h"
#include "base/XDebugCtrl.h"
#include "base/XFactory.h"
#include "base/XMutex.h"
#include "graphic/scene/GRPAnimationControl.h"
#include "graphic/scene/GRPMaterialAttributes.h"
#include "graphic/scene/GRPMesh.h"
#include "graphic/scene/GRPNode.h"

namespace
{
// Copies the glyph metrics of the glyph's box into the laid-out element's
// box, marks it fixed and gives it the kerning.
void TakeGlyphMetrics(GRPBB* to, GRPBB* glyph, float kerning)
{
  to->SetLeftSideBearing(glyph->GetLeftSideBearing());
  to->SetAdvanceWidth(glyph->GetAdvanceWidth());
  to->SetAscent(glyph->GetAscent());
  to->SetDescent(glyph->GetDescent());
  to->SetFixed(true);
  to->SetKerning(kerning);
}

// Vertices of every element of the object, as the merge would count them.
uint64_t CountVertices(GRPOBJECT* object)
{
  uint64_t n = 0;
  XVECTOR<GRPELEMENT*>* elements = object->GetElements();
  for (uint32_t e = 0; e < elements->GetSize(); e++)
  {
    GRPMESH* mesh = elements->Get(e)->GetMesh();
    if (mesh) n += mesh->GetNVertex();
  }
  return n;
}
}  // namespace

// ---- Align tool ----------------------------------------------------------------------

void GRPARRAYALIGNTOOL::Clean()
{
  flags = 0;
  mode = 0;
  axis = 0;
  startmargin = GRPPOINT();
  endmargin = GRPPOINT();
  spacing = GRPPOINT();
  fixedstep = GRPPOINT();
}

// Places each element's node at a cursor that starts at the start margin. After each element the
// cursor moves along the axis by the spacing, then by the fixed step, the advance width plus
// kerning, or the box's size. For a line along x, right and centre modes then shift every node
// back by the full or half end position. Three glyphs advancing 0.5 each end at 1.5, so centring
// shifts them by -0.75 to -0.75, -0.25 and 0.25.
void GRPARRAYALIGNTOOL::Align(GRPOBJECT* object)
{
  if (!object) return;
  XVECTOR<GRPELEMENT*>* elements = object->GetElements();
  const uint32_t n = elements->GetSize();
  if (n == 0) return;

  float cursor[3] = {0.0f, 0.0f, 0.0f};
  if (flags & GRPARRAYALIGNTOOL_FLAG_STARTMARGIN)
  {
    cursor[0] += startmargin.x;
    cursor[1] += startmargin.y;
    cursor[2] += startmargin.z;
  }
  // An axis outside 0 to 2 falls back to x.
  const int a = (axis >= 0 && axis <= 2) ? axis : 0;
  // Along y the line runs downwards.
  const float sign = (a == 1) ? -1.0f : 1.0f;
  auto component = [a](const GRPPOINT& p) { return a == 0 ? p.x : (a == 1 ? p.y : p.z); };

  for (uint32_t i = 0; i < n; i++)
  {
    GRPELEMENT* element = elements->Get(i);
    GRPNODE* node = element ? element->GetNode() : nullptr;
    // Elements without a node are skipped and do not move the cursor.
    if (!node) continue;
    GRPBB* box = element->GetBoundingBox();
    // The first element gets no margin before it, so the line starts exactly at the start margin.
    if ((flags & GRPARRAYALIGNTOOL_FLAG_MARGINS) && i > 0) cursor[a] += sign * box->GetMarginBefore(a);
    node->SetPosition(cursor[0], cursor[1], cursor[2]);
    if (flags & GRPARRAYALIGNTOOL_FLAG_SPACING) cursor[a] += sign * component(spacing);
    // When several step flags are set, the fixed step wins over the advance. The advance always
    // moves x, even on a y line.
    if (flags & GRPARRAYALIGNTOOL_FLAG_FIXEDSTEP) cursor[a] += sign * component(fixedstep);
    else if (flags & GRPARRAYALIGNTOOL_FLAG_ADVANCE)
      cursor[0] += box->GetAdvanceWidth() + box->GetKerning();
    else
    {
      const float size[3] = {box->width, box->height, box->depth};
      cursor[a] += sign * size[a];
    }
    if (flags & GRPARRAYALIGNTOOL_FLAG_MARGINS) cursor[a] += sign * box->GetMarginAfter(a);
  }
  if (flags & GRPARRAYALIGNTOOL_FLAG_ENDMARGIN)
  {
    cursor[0] += endmargin.x;
    cursor[1] += endmargin.y;
    cursor[2] += endmargin.z;
  }
  // Only lines along x are shifted: a y line, like the slot reel's strip, keeps its positions
  // whatever the mode.
  if (a != 0) return;
  float shift = 0.0f;
  // The shift includes the end margin, because cursor[0] already holds it. Left mode, or any other
  // value, returns with no shift.
  if (mode == GRPARRAYALIGNTOOL_MODE_RIGHT) shift = -cursor[0];
  else if (mode == GRPARRAYALIGNTOOL_MODE_CENTER) shift = -cursor[0] / 2.0f;
  else return;
  for (uint32_t i = 0; i < n; i++)
  {
    GRPELEMENT* element = elements->Get(i);
    GRPNODE* node = element ? element->GetNode() : nullptr;
    if (!node) continue;
    const GRPVECTOR* p = node->GetPosition();
    node->SetPosition(p->x + shift, p->y, p->z);
  }
}

// ---- Container -----------------------------------------------------------------------

GRPTEXTCONTAINER::GRPTEXTCONTAINER() : mutex(nullptr)
{
  // The type is set before Clean. Without a factory there is no mutex, and Lock and UnLock then
  // succeed without locking.
  type = GRPTEXTCONTAINER_NAMEDTYPE;
  Clean();
  mutex = xfactory ? xfactory->Create_Mutex() : nullptr;
}

GRPTEXTCONTAINER::~GRPTEXTCONTAINER()
{
  if (mutex && xfactory) xfactory->Delete_Mutex(mutex);
  mutex = nullptr;
}

void GRPTEXTCONTAINER::Clean()
{
  showntext.Empty();
  mask.Set(GRPOBJECT_DEFAULTMASK);
  aligntool.Clean();
  // Clean has just zeroed the flags, so advance spacing is set again as the default layout.
  aligntool.flags = GRPARRAYALIGNTOOL_FLAG_ADVANCE;
  scene = nullptr;
  align = 1;
  direction = 0;
  font = nullptr;
  value.Empty();
  ready = true;
  lastvalue = 0.0;
  lineheight = 0.0f;
}

bool GRPTEXTCONTAINER::Lock()
{
  return mutex ? mutex->Lock() : true;
}

bool GRPTEXTCONTAINER::UnLock()
{
  return mutex ? mutex->UnLock() : true;
}

bool GRPTEXTCONTAINER::SetText(const XSTRING& text)
{
  // Only stores the text; the glyphs are rebuilt at the next Update.
  Lock();
  value.Set(text);
  UnLock();
  return true;
}

bool GRPTEXTCONTAINER::SetValueText(const XSTRING& text)
{
  // An unchanged text skips the rebuild. A new one is rebuilt at once, merged, through the
  // subclass's Update.
  if (value.Compare(text) == 0) return true;
  value.Set(text);
  Update(true);
  return true;
}

bool GRPTEXTCONTAINER::SetMask(const XCHAR* text)
{
  // An invalid mask is replaced by the default, with a trace, and the call still reports true.
  if (!GRPOBJECT_IsNumberMask(text))
  {
    XTRACE_PRINTCOLOR(0x84, u"GRPTEXTCONTAINER::SetMask: Invalid mask %s, using %s", text ? text : u"(null)",
                      GRPOBJECT_DEFAULTMASK);
    mask.Set(GRPOBJECT_DEFAULTMASK);
    return true;
  }
  mask.Set(text);
  return true;
}

void GRPTEXTCONTAINER::FormatValue(double number, XSTRING& out)
{
  // A mask is only ever read as a number format when it is one.
  out.Format(GRPOBJECT_IsNumberMask(mask.Get()) ? mask.Get() : GRPOBJECT_DEFAULTMASK, number);
}

GRPELEMENT* GRPTEXTCONTAINER::GetGlyph(XCHAR character)
{
  return GRPTEXTFONT_GetGlyph(font, character);
}

void GRPTEXTCONTAINER::ApplyAlignment()
{
  // Values outside 0 to 2 keep the tool's previous mode, and a direction other than 0 or 1 keeps
  // its axis.
  switch (align)
  {
    case 0: aligntool.mode = GRPARRAYALIGNTOOL_MODE_LEFT; break;
    case 1: aligntool.mode = GRPARRAYALIGNTOOL_MODE_CENTER; break;
    case 2: aligntool.mode = GRPARRAYALIGNTOOL_MODE_RIGHT; break;
    default: break;
  }
  if (direction == 0) aligntool.axis = 0;
  else if (direction == 1) aligntool.axis = 1;
}

// ---- Text box -----------------------------------------------------------------------

GRPTEXTBOX::GRPTEXTBOX(GRPSCENE* owner)
{
  type = GRPTEXTCONTAINER_NAMEDTYPE;
  // The box draws through the owner scene, which Update asks for one node per glyph.
  scene = owner;
}

GRPTEXTBOX::~GRPTEXTBOX()
{
  Lock();
  ready = false;
  Clear();
  // The animation control drops this box as a target, so it no longer drives a freed object.
  if (animationcontrol) animationcontrol->RemoveTarget(static_cast<GRPINTERFACEANIMABLE*>(this));
  UnLock();
}

void GRPTEXTBOX::SetNode(GRPNODE* node)
{
  Lock();
  // A null node is ignored, leaving the current node in place.
  if (node)
  {
    GRPOBJECT::SetNode(node);
    for (uint32_t e = 0; e < elements.GetSize(); e++)
    {
      GRPNODE* glyphnode = elements.Get(e)->GetNode();
      // Every glyph node is re-parented to the new node, except when a glyph uses that node
      // itself.
      if (glyphnode && glyphnode != node) glyphnode->SetParent(node);
    }
  }
  UnLock();
}

void GRPTEXTBOX::Clear()
{
  Lock();
  if (elements.GetSize())
  {
    // The list is emptied first and the elements are deleted from the copy. An element listed
    // twice is deleted only at its first place, so [A, B, A] frees A and B once each.
    XVECTOR<GRPELEMENT*> old = elements;
    elements.DeleteAll();
    for (uint32_t e = 0; e < old.GetSize(); e++)
    {
      GRPELEMENT* element = old.Get(e);
      bool seen = false;
      for (uint32_t k = 0; k < e && !seen; k++) seen = old.Get(k) == element;
      if (!seen) delete element;
    }
  }
  UnLock();
}

bool GRPTEXTBOX::Update(bool merge)
{
  Lock();
  // A call made while another Update or SetAnimatedValue on this box holds ready false returns
  // true with a trace and builds nothing.
  if (!ready)
  {
    XTRACE_PRINTCOLOR(0x84, u"GRPTextbox busy when updating");
    UnLock();
    return true;
  }
  ready = false;
  // finish restores ready and unlocks on every exit, including the failure returns.
  auto finish = [this](bool result) {
    ready = true;
    UnLock();
    return result;
  };

  XSTRING text;
  text.Set(value);
  const int length = static_cast<int>(text.GetSize());

  // The look of the current text.
  GRPSHADERPROGRAM* keptprogram = program;
  // The program and material attributes are read from the first glyph before the glyphs are
  // deleted, so the new glyphs look like the old ones. The box's own program, when set, wins.
  GRPMATERIALATTRIBUTES keptattributes;
  if (elements.GetSize())
  {
    GRPELEMENT* first = elements.Get(0);
    if (!keptprogram) keptprogram = first->GetProgram();
    if (first->GetNode()) keptattributes = *first->GetNode()->GetMaterialAttributes();
  }

  // The previous glyphs and their nodes go.
  for (uint32_t e = elements.GetSize(); e > 0; e--)
  {
    // Walking backwards, a node shared with an earlier element is left for that element's turn, so
    // each node is deleted once. The root node is never deleted.
    GRPELEMENT* element = elements.Get(e - 1);
    if (!element) continue;
    GRPNODE* node = element->GetNode();
    if (!node || node == rootnode) continue;
    static_cast<GRPATTACHEABLE*>(element)->Detach();
    element->SetNode(nullptr);
    bool shared = false;
    for (uint32_t k = 0; k < e - 1 && !shared; k++) shared = elements.Get(k) && elements.Get(k)->GetNode() == node;
    if (!shared)
    {
      // Every entry of the node in the object's node list is removed before the node is freed, so
      // the list keeps no dangling pointer.
      while (nodes.Delete(node))
      {
      }
      delete node;
    }
  }
  Clear();
  if (rootnode) rootnode->UpdateLocalMatrix();

  for (int i = 0; i < length; i++)
  {
    const XCHAR c = text.Get()[i];
    GRPELEMENT* glyph = GetGlyph(c);
    // Characters without a glyph in the font are skipped and take no place in the line.
    if (!glyph) continue;
    // The kerning pairs this character with the next one in the text, even if that one has no
    // glyph; the last character gets 0.
    const float kerning = (i + 1 < length) ? GRPTEXTFONT_GetKerning(font, c, text.Get()[i + 1]) : 0.0f;
    GRPELEMENT* element = new (std::nothrow) GRPELEMENT();
    // A failed allocation returns false, with the glyphs made so far kept in the box.
    if (!element) return finish(false);
    GRPNODE* node = scene ? scene->CreateNode() : nullptr;
    if (!node)
    {
      delete element;
      return finish(false);
    }
    element->SetNode(node);
    node->SetName(glyph->GetName()->Get());
    node->SetTransformMode(GRPNODE_TRANSFORMMODE_RSRT);
    node->BuildPivotMatrices();
    AddElement(element);
    element->ReferenceMesh(glyph);
    element->UpdateBoundingBox();
    // The glyph's metrics overwrite the box just computed, so the advance layout reads the font's
    // advance and kerning.
    TakeGlyphMetrics(element->GetBoundingBox(), glyph->GetBoundingBox(), kerning);
    if (rootnode) node->SetParent(rootnode);
    node->SetChanged(true);
    element->SetRenderPriority(0);
    element->SetProgram(keptprogram);
  }

  ApplyAlignment();
  aligntool.Align(this);

  SetMaterial(material);
  if (rootnode) rootnode->SetMaterialAttributes(&keptattributes);
  for (uint32_t e = 0; e < elements.GetSize(); e++)
  {
    GRPNODE* node = elements.Get(e)->GetNode();
    if (node) node->SetMaterialAttributes(&keptattributes);
  }

  if (merge && elements.GetSize())
  {
    // One mesh numbers its vertices with 16 bits: a longer text stays as
    // separate glyphs.
    const uint64_t total = CountVertices(this);
    if (total > GRPMESH_MAXVERTICES)
    {
      XTRACE_PRINTCOLOR(0x84, u"GRPTextbox: %d glyph vertices do not fit one mesh", static_cast<int>(total));
      return finish(false);
    }
    if (total > 0)
    {
      // After the merge the first element carries the text, so it gets priority 0 and the kept
      // attributes again.
      if (!MergeElements()) return finish(false);
      GRPELEMENT* first = elements.Get(0);
      if (first)
      {
        first->SetRenderPriority(0);
        if (first->GetNode()) first->GetNode()->SetMaterialAttributes(&keptattributes);
      }
    }
  }

  SetProgram(keptprogram);
  lineheight = GRPTEXTFONT_GetLineHeight(font);
  return finish(true);
}

bool GRPTEXTBOX::SetAnimatedValue(int curvetype, int property, double number, double basevalue)
{
  Lock();
  if (ready)
  {
    ready = false;
    // The number is formatted with the mask, and the glyphs are rebuilt only when the text
    // changes, so two values that format alike cost nothing.
    if (curvetype == GRPTEXTCONTAINER_CURVE_USERVALUE)
    {
      XSTRING text;
      FormatValue(number, text);
      if (text.Compare(showntext) != 0)
      {
        showntext.Set(text);
        value.Set(text);
        // ready is set true around the call so that Update's busy guard lets this rebuild through,
        // then false again until the end.
        ready = true;
        Update(true);
        ready = false;
        if (scene) scene->AddObject(this);
        if (rootnode && rootnode->GetName()->Compare(u"Model::3_02_04_countdowm") == 0)
          XTRACE_PRINTCOLOR(0x80, u"Countdown: %.f", number);
      }
    }
    else if (curvetype != GRPTEXTCONTAINER_CURVE_DIFFUSEFACTOR)
    {
      // Diffuse-factor curves are ignored. Other curves go to the root node and to every glyph
      // node.
      if (rootnode) rootnode->SetAnimatedValue(curvetype, property, number, basevalue);
      for (uint32_t e = 0; e < elements.GetSize(); e++)
      {
        GRPNODE* node = elements.Get(e)->GetNode();
        if (node) node->SetAnimatedValue(curvetype, property, number, basevalue);
      }
    }
  }
  ready = true;
  UnLock();
  return true;
}

// ---- Text element -------------------------------------------------------------------

GRPTEXTELEMENT::GRPTEXTELEMENT()
{
  // The element part is made after the container: the type word is an
  // element's.
  type = 8;
}

GRPTEXTELEMENT::~GRPTEXTELEMENT()
{
  Lock();
  ready = false;
  UnLock();
  // Instances of this mesh copy it before the element part deletes it.
  PublishDeletion();
}

bool GRPTEXTELEMENT::Update(bool merge)
{
  (void)merge;
  Lock();
  ready = false;
  auto finish = [this](bool result) {
    ready = true;
    UnLock();
    return result;
  };

  // The program, material and material attributes are read before the rebuild and put back after
  // it.
  GRPSHADERPROGRAM* keptprogram = GetProgram();
  GRPMATERIAL* keptmaterial = nullptr;
  GRPMATERIALATTRIBUTES keptattributes;
  if (node)
  {
    keptmaterial = node->GetMaterial();
    keptattributes = *node->GetMaterialAttributes();
  }

  // The glyphs, each on a node of its own, laid out by the align tool.
  GRPOBJECT line;
  // The temporary line object and the glyph nodes belong to this call. release frees them on every
  // path, and only the merged mesh stays.
  std::vector<GRPNODE*> glyphnodes;
  auto release = [&line, &glyphnodes]() {
    XVECTOR<GRPELEMENT*>* list = line.GetElements();
    for (uint32_t e = 0; e < list->GetSize(); e++) delete list->Get(e);
    list->DeleteAll();
    for (GRPNODE* glyphnode : glyphnodes) delete glyphnode;
    glyphnodes.clear();
  };
  const int length = static_cast<int>(value.GetSize());
  for (int i = 0; i < length; i++)
  {
    const XCHAR c = value.Get()[i];
    GRPELEMENT* glyph = GetGlyph(c);
    if (!glyph) continue;
    const float kerning = (i + 1 < length) ? GRPTEXTFONT_GetKerning(font, c, value.Get()[i + 1]) : 0.0f;
    GRPELEMENT* element = new (std::nothrow) GRPELEMENT();
    GRPNODE* glyphnode = new (std::nothrow) GRPNODE();
    if (!element || !glyphnode)
    {
      delete element;
      delete glyphnode;
      release();
      return finish(false);
    }
    glyphnodes.push_back(glyphnode);
    // The element references the glyph's mesh and gets a node of its own, not one from a scene.
    element->ReferenceMesh(glyph->GetMesh());
    element->SetNode(glyphnode);
    GRPBB* box = element->GetBoundingBox();
    GRPBB* from = glyph->GetBoundingBox();
    // The box sizes are copied because the element's box is not computed here, and Align's size
    // step reads width, height and depth.
    box->width = from->width;
    box->height = from->height;
    box->depth = from->depth;
    TakeGlyphMetrics(box, from, kerning);
    line.Add(element);
  }

  ApplyAlignment();
  aligntool.Align(&line);

  // The merged mesh: every glyph's vertices moved to its place.
  uint64_t nvertex = 0;
  uint64_t nindex = 0;
  XVECTOR<GRPELEMENT*>* list = line.GetElements();
  for (uint32_t e = 0; e < list->GetSize(); e++)
  {
    GRPMESH* m = list->Get(e)->GetMesh();
    if (!m) continue;
    nvertex += m->GetNVertex();
    nindex += m->GetNIndex();
  }
  // The index data is 16 bits wide, so more vertices than the limit cannot be numbered. The call
  // fails and keeps the old mesh.
  if (nvertex > GRPMESH_MAXVERTICES)
  {
    XTRACE_PRINTCOLOR(0x84, u"GRPTEXTELEMENT: %d glyph vertices do not fit one mesh", static_cast<int>(nvertex));
    release();
    return finish(false);
  }
  if (list->GetSize())
  {
    GRPMESH* merged = new (std::nothrow) GRPMESH();
    GRPVERTEX* vertices = nvertex ? new (std::nothrow) GRPVERTEX[nvertex] : nullptr;
    uint16_t* indices = nindex ? new (std::nothrow) uint16_t[nindex] : nullptr;
    if (!merged || (nvertex && !vertices) || (nindex && !indices))
    {
      delete merged;
      delete[] vertices;
      delete[] indices;
      release();
      return finish(false);
    }
    // Each glyph's vertices are moved by its node's laid-out position, and its indices are offset
    // by the vertices before it. If the first glyph has 4 vertices, the second glyph's index 0
    // becomes 4.
    uint32_t vertexat = 0;
    uint32_t indexat = 0;
    for (uint32_t e = 0; e < list->GetSize(); e++)
    {
      GRPELEMENT* element = list->Get(e);
      GRPMESH* m = element->GetMesh();
      if (!m || !m->GetVertexData()) continue;
      const GRPVECTOR* at = element->GetNode()->GetPosition();
      for (uint32_t v = 0; v < m->GetNVertex(); v++)
      {
        GRPVERTEX& out = vertices[vertexat + v];
        std::memcpy(&out, &m->GetVertexData()[v], sizeof(GRPVERTEX));
        out.position[0] += at->x;
        out.position[1] += at->y;
        out.position[2] += at->z;
      }
      const uint16_t* from = m->GetIndexData();
      for (uint32_t k = 0; from && k < m->GetNIndex(); k++)
        indices[indexat + k] = static_cast<uint16_t>(from[k] + vertexat);
      vertexat += m->GetNVertex();
      indexat += m->GetNIndex();
    }
    merged->SetVertexData(vertices);
    merged->SetNVertex(vertexat);
    merged->SetIndexData(indices);
    merged->SetNIndex(indexat);
    merged->SetIndexCounter(static_cast<int32_t>(indexat));
    // Three vertices per face: the merged indices are read as triangles.
    merged->SetVerticesPerFace(3);
    merged->AddChannel(GRPVERTEX_CHANNEL_POSITION);
    merged->AddChannel(GRPVERTEX_CHANNEL_NORMAL);
    merged->AddChannel(GRPVERTEX_CHANNEL_TEXTURECOORDINATES);
    if (instance)
    {
      // A shared mesh is someone else's: drop it without deleting it.
      mesh = nullptr;
      instance = false;
    }
    // The merged mesh replaces the element's own, and its bounding box is recomputed from it; the
    // slot display copies that box to its reels.
    SetMesh(merged);
    SetRenderMode(4);
    UpdateBoundingBox();
  }
  // The temporary glyph elements and nodes are freed whether or not a mesh was built. An empty
  // text leaves the previous mesh in place.
  release();

  if (node)
  {
    node->SetMaterial(keptmaterial);
    node->SetMaterialAttributes(&keptattributes);
  }
  SetProgram(keptprogram);
  SetRenderPriority(0);
  lineheight = GRPTEXTFONT_GetLineHeight(font);
  return finish(true);
}

bool GRPTEXTELEMENT::SetAnimatedValue(int curvetype, int property, double number, double basevalue)
{
  Lock();
  if (ready)
  {
    ready = false;
    // As for the text box, the mesh is rebuilt only when the formatted text changes, and lastvalue
    // records the number that caused the rebuild.
    if (curvetype == GRPTEXTCONTAINER_CURVE_USERVALUE)
    {
      XSTRING text;
      FormatValue(number, text);
      if (text.Compare(showntext) != 0)
      {
        showntext.Set(text);
        value.Set(text);
        ready = true;
        Update(true);
        ready = false;
        lastvalue = number;
      }
    }
    else if (node)
      node->SetAnimatedValue(curvetype, property, number, basevalue);
  }
  ready = true;
  UnLock();
  return true;
}

// ---- The font's text-box factory -----------------------------------------------------

GRPTEXTBOX* GRPFONT_CreateTextBox(GRPFONT* font, GRPSCENE* scene, GRPNODE* node, const XCHAR* text, int align)
{
  XSTRING copy;
  // A null text becomes empty. The box stores it without building glyphs until its first Update.
  copy.Set(text ? text : u"");
  GRPTEXTBOX* box = new (std::nothrow) GRPTEXTBOX(scene);
  if (!box) return nullptr;
  // A null node leaves the box without one, since SetNode ignores null.
  box->SetNode(node);
  box->SetFont(font);
  box->SetText(copy);
  box->SetAlign(align);
  return box;
}

GRPTEXTBOX* GRPFONT_CreateTextBox(GRPFONT* font, GRPSCENE* scene, const XCHAR* text, int align)
{
  // Without a scene there is no node to make, so no box is made.
  GRPNODE* node = scene ? scene->CreateNode() : nullptr;
  if (!node) return nullptr;
  return GRPFONT_CreateTextBox(font, scene, node, text, align);
}
