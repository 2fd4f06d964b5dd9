/*
 * Draws the manager's widget tree as a render pass every frame: Draw turns depth testing off and
 * alpha blending on, then draws the root's tree, the pointer image over it and, when debugging,
 * the outlines. DrawTree hands each widget to DrawWidget, recurses into its active children, then
 * pops whatever clip or zoom entry that widget pushed, so each push is paired with a pop around
 * exactly one subtree. Images, text and models take the widget's screen-fraction rectangle (zoomed
 * by the top of the zoom stack) into scene units, refresh the camera matrices and draw their
 * elements at once through DrawElement.
 */
#include "UIStyleDrawer.h"

#include <cmath>
#include <new>

#include "UIManager.h"
#include "UIWidgetContainer.h"
#include "UIWidgetDialog.h"
#include "UIWidgetForm.h"
#include "UIWidgetImage.h"
#include "base/XDebugCtrl.h"
#include "base/XPath.h"
#include "graphic/images/GRPFileTTF.h"
#include "graphic/images/GRPFont.h"
#include "graphic/render/GRPOpenGL.h"
#include "graphic/render/GRPScene.h"
#include "graphic/render/GRPShader.h"
#include "graphic/render/GRPTextBox.h"
#include "graphic/render/GRPViewport.h"
#include "graphic/scene/GRPAABB.h"
#include "graphic/scene/GRPCamera.h"
#include "graphic/scene/GRPElement.h"
#include "graphic/scene/GRPMaterial.h"
#include "graphic/scene/GRPMaterialLibrary.h"
#include "graphic/scene/GRPMesh.h"
#include "graphic/scene/GRPNode.h"
#include "graphic/scene/GRPObject.h"

namespace
{
// Source alpha over one minus source alpha.
constexpr int kBlendAlpha = 5;

// Null when the shader library singleton does not exist; otherwise whatever the library holds for
// the key.
GRPSHADERPROGRAM* Program(const char* key)
{
  GRPSHADERLIBRARY* library = GRPSHADERLIBRARY::GetInstance();
  return library ? library->GetProgramByKey(key) : nullptr;
}

// Local matrix first, then world, so a node whose position, scale or rotation was just set is
// drawn there; null nodes are ignored.
void UpdateNode(GRPNODE* node)
{
  if (!node) return;
  node->UpdateLocalMatrix();
  node->UpdateWorldMatrix();
}
}  // namespace

UISTYLEDRAWER::UISTYLEDRAWER(GRPSCENE* scene, const XCHAR* name)
    : GRPPASS(name), drawscene(nullptr), builder(nullptr), debug(false)
{
  // Called by qualified name so the drawer's own Clean runs; the scene pointer and cache are set
  // only after it.
  UISTYLEDRAWER::Clean();
  SetScene(scene);
  AddFlags(GRPPASS_STATE_BLENDING);
  drawscene = scene;
  // Allocated without throwing, so the cache may be null; every drawing method checks it before
  // use.
  builder = new (std::nothrow) UIGRPOBJECTBUILDER(scene);
}

UISTYLEDRAWER::~UISTYLEDRAWER()
{
  // The cache is deleted before Clean nulls the pointer; the other order would lose it.
  delete builder;
  UISTYLEDRAWER::Clean();
  scissors.DeleteAll();
  zooms.DeleteAll();
}

void UISTYLEDRAWER::Clean()
{
  drawscene = nullptr;
  builder = nullptr;
  debug = false;
}

// ---- Frame --------------------------------------------------------------------

bool UISTYLEDRAWER::Draw()
{
  // Returning before Begin means End is never called for a pass that was not begun.
  if (!manager) return false;
  // Without depth testing, later draws cover earlier ones, so tree order is stacking order:
  // children over parents, the pointer over everything.
  SetDepthTest(false);
  SetBlending(true, kBlendAlpha);
  Begin();

  UIWIDGET* root = manager->GetRoot();
  // An inactive root hides the whole tree and also its debug outlines.
  if (root && root->IsActive()) DrawTree(root);
  UIWIDGET* pointer = manager->GetPointerImage();
  // The pointer image's own activity is not checked; only the manager's show flag decides.
  if (manager->GetShowPointer() && pointer) DrawTree(pointer);
  if (debug && root && root->IsActive()) DrawDebugTree(root);

  End();
  return true;
}

void UISTYLEDRAWER::DrawTree(UIWIDGET* widget)
{
  if (!widget) return;
  // The result is ignored: the pop below happens whether or not the widget drew or pushed
  // anything, which is why list, scissor and zoom widgets push on every path.
  DrawWidget(widget);
  if (XVECTOR<UIWIDGET*>* children = widget->GetChildren())
  {
    for (uint32_t c = 0; c < children->GetSize(); c++)
    {
      UIWIDGET* child = children->Get(c);
      // An inactive child is skipped together with its whole subtree.
      if (child && child->IsActive()) DrawTree(child);
    }
  }
  // The pop comes after the children so the entry covers the entire subtree.
  switch (widget->GetTypeCode())
  {
    case UIWIDGET_TYPE_LIST:
    case UIWIDGET_TYPE_SCISSOR:
      PopScissor();
      break;
    case UIWIDGET_TYPE_ZOOM:
      PopZoom();
      break;
    default:
      break;
  }
}

bool UISTYLEDRAWER::DrawWidget(UIWIDGET* widget)
{
  if (!widget) return false;
  switch (widget->GetTypeCode())
  {
    // These types are drawn as their child widgets; they count as handled but draw nothing here.
    case UIWIDGET_TYPE_FORM:
    case UIWIDGET_TYPE_BUTTON:
    case UIWIDGET_TYPE_PROGRESSBAR:
    case UIWIDGET_TYPE_TAB:
    case UIWIDGET_TYPE_LAYOUT:
      return true;
    case UIWIDGET_TYPE_TEXT:
      return DrawText(widget);
    case UIWIDGET_TYPE_IMAGE:
      return DrawImage(widget, false);
    case UIWIDGET_TYPE_VIDEO:
      return DrawImage(widget, true);
    case UIWIDGET_TYPE_LIST:
    case UIWIDGET_TYPE_SCISSOR:
      return PushWidgetScissor(widget);
    case UIWIDGET_TYPE_3DMODEL:
      return DrawModel(widget);
    case UIWIDGET_TYPE_ZOOM:
    {
      // The tree walk pops one entry after the subtree: a widget that gives
      // no zoom of its own pushes the identity.
      float factor = 1.0f, cx = 0.0f, cy = 0.0f;
      // Any zoom widget not offering factor and centre pushes factor 1 about (0, 0), which
      // ApplyZoom leaves unchanged.
      if (UIZOOMSOURCE* source = dynamic_cast<UIZOOMSOURCE*>(widget))
      {
        factor = source->GetZoomFactor();
        source->GetZoomCenter(cx, cy);
      }
      PushZoom(factor, cx, cy);
      return true;
    }
    default:
      return false;
  }
}

// ---- Common steps ----------------------------------------------------------------

void UISTYLEDRAWER::UpdateCameraMatrices()
{
  // Both come from the scene each call, so a camera or viewport swapped between draws is picked
  // up.
  GRPCAMERA* activecamera = drawscene ? drawscene->GetCamera() : nullptr;
  GRPVIEWPORT* activeviewport = drawscene ? drawscene->GetViewport() : nullptr;
  viewmatrix = nullptr;
  if (activecamera)
  {
    activecamera->BuildLookAtMatrix();
    viewmatrix = activecamera->GetViewMatrix();
  }
  projectionmatrix = activeviewport ? activeviewport->GetProjectionMatrix() : nullptr;
  // Projection times view when both exist; with one missing the other is used alone, and with
  // neither the identity, so elements are drawn in scene units as given.
  if (viewmatrix && projectionmatrix) viewprojection.GetMultiplication(projectionmatrix, viewmatrix);
  else if (viewmatrix) viewprojection = *viewmatrix;
  else if (projectionmatrix) viewprojection = *projectionmatrix;
  else viewprojection.LoadIdentity();
}

void UISTYLEDRAWER::DrawElement(GRPELEMENT* element)
{
  if (!element) return;
  // Matrices are updated before the element's program is bound and drawn; blending is forced per
  // element so every element gets mode 5 whatever its own state.
  element->UpdateMatrices(viewmatrix, &viewprojection, projectionmatrix);
  GRPSHADER::UseProgram(element->GetProgram());
  element->SetBlending(true);
  element->SetBlendingMode(kBlendAlpha);
  element->Draw(viewmatrix, &viewprojection, projectionmatrix);
}

void UISTYLEDRAWER::PlaceRect(UIWIDGETCONTAINER* container, bool zoomed, bool aboutpivot, float& w, float& h,
                              float& cx, float& cy)
{
  float left = container->GetLeft(), top = container->GetTop();
  float right = container->GetRight(), bottom = container->GetBottom();
  float width = right - left, height = bottom - top;
  // The zoomed rectangle is also stored back into the widget.
  if (zoomed && zooms.GetSize())
  {
    ApplyZoom(left, top, right, bottom, width, height);
    container->SetRect(left, top, right, bottom);
  }
  GRPVIEWPORT* viewport = drawscene->GetViewport();
  const float sw = (float)manager->GetScreenWidth();
  // Both sizes are scaled by the screen width, height then divided by the viewport's aspect ratio:
  // width 0.25 and height 0.5 on 800 pixels with ratio 4/3 give w = 200 and h = 300.
  w = width * sw;
  h = height * sw;
  GRPPOINT corner = viewport->NormalizedToScene(left, top, 0.0f);
  h /= viewport->GetAspectRatio();
  corner.x *= sw;
  corner.y *= sw;
  // The corner is the top left, so the centre lies w to the right and h below it when nothing
  // rotates.
  cx = corner.x + w;
  cy = corner.y - h;

  const float angle = container->GetRotation()[2];
  if (angle == 0.0f) return;
  const float radians = angle * (float)M_PI / 180.0f;
  const float c = cosf(radians), s = sinf(radians);
  float a = w, b = h, fx = 0.0f, fy = 0.0f;
  // The pivot sits at corner + (2fx·w, −2fy·h); (a, b) is the centre's offset from it, rotated by
  // the angle. At fx = fy = 0.5, a = b = 0 and the centre does not move; without a pivot fx = fy =
  // 0 and the quad turns about its corner.
  if (aboutpivot)
  {
    // A side of no length has no pivot fraction: the pivot stays at the
    // middle of that side.
    const uint32_t uw = container->GetWidth(), uh = container->GetHeight();
    fx = uw ? (float)container->GetRotationPivotX() / (float)uw : 0.5f;
    fy = uh ? (float)container->GetRotationPivotY() / (float)uh : 0.5f;
    a = w * (1.0f - 2.0f * fx);
    b = h * (1.0f - 2.0f * fy);
  }
  cx = corner.x + 2.0f * fx * w + (a * c - b * s);
  cy = corner.y - 2.0f * fy * h - (a * s + b * c);
}

// ---- Images and video ------------------------------------------------------------

bool UISTYLEDRAWER::DrawImage(UIWIDGET* widget, bool video)
{
  UIWIDGETCONTAINER* container = UIWIDGETCONTAINER::AsContainer(widget);
  if (!container || !builder || !drawscene || !drawscene->GetViewport()) return false;
  // One quad from the cache with default properties; its node is repositioned for every image and
  // video.
  GRPELEMENT* quad = builder->GetQuad(UIGRPOBJECTBUILDER::PROPERTIES());
  if (!quad) return false;

  GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();
  GRPMATERIAL* material = nullptr;
  if (video)
  {
    // Video uses a fixed material name and the "VID" program; images use their file's material and
    // "STX".
    material = library ? library->FindMaterial(u"VideoRender") : nullptr;
    quad->SetProgram(Program("VID"));
  }
  else
  {
    UIWIDGETIMAGE* image = dynamic_cast<UIWIDGETIMAGE*>(widget);
    if (image && library)
    {
      XSTRING* name = image->GetFileName();
      material = library->FindMaterial(*name);
      // A missing material is loaded from the widget's path under the file name and looked up
      // again; if still missing, the node gets a null material.
      if (!material)
      {
        XPATH path;
        image->GetPath(path);
        library->Load(path.Get(), name->Get(), 1, -1);
        material = library->FindMaterial(*name);
      }
    }
    quad->SetProgram(Program("STX"));
  }
  GRPNODE* node = quad->GetNode();
  if (!node) return false;
  node->SetMaterial(material);

  float w, h, cx, cy;
  // Only images are zoomed and rotated about their pivot; video ignores the zoom stack and turns
  // about its corner.
  PlaceRect(container, !video, !video, w, h, cx, cy);
  const float* rotation = container->GetRotation();
  node->SetPosition(cx, cy, 0.0f);
  node->SetScale(w, h, 1.0f);
  // The node gets the negated rotation, while PlaceRect has already moved the centre by the
  // positive z angle.
  node->SetRotation(-rotation[0], -rotation[1], -rotation[2]);
  UpdateNode(node);
  UpdateCameraMatrices();
  DrawElement(quad);
  return true;
}

// ---- Text ------------------------------------------------------------------------

bool UISTYLEDRAWER::DrawText(UIWIDGET* widget)
{
  UIWIDGETTEXT* text = dynamic_cast<UIWIDGETTEXT*>(widget);
  if (!text || !builder || !drawscene || !drawscene->GetViewport()) return false;
  GRPTEXTBOX* box =
      builder->GetTextBox(UIGRPOBJECTBUILDER::TEXTPROPERTIES(text->GetText()->Get(), text->IsBold(), text->IsItalic()));
  if (!box) return false;

  float ascent = 0.0f, descent = 0.0f, linegap = 0.0f;
  GRPFONT* font = box->GetFont();
  GRPFILETTF* file = font ? font->GetFileTTF() : nullptr;
  // Without a font file all three metrics stay 0, so the height check below rejects the text.
  if (file) file->GetVerticalMetrics(&ascent, &descent, &linegap);
  // A font without height cannot be fitted to anything.
  const float fontheight = fabsf(ascent) + fabsf(descent);
  // Written as not-greater-than-zero so a NaN height is rejected too.
  if (!(fontheight > 0.0f)) return false;
  // The first element's bounding box gives the text's horizontal extent in font units.
  GRPELEMENT* first = box->GetElements()->Get(0);
  const float minx = first ? first->GetBoundingBox()->min.x : 0.0f;
  const float maxx = first ? first->GetBoundingBox()->max.x : 0.0f;

  float left = text->GetLeft(), top = text->GetTop(), right = text->GetRight(), bottom = text->GetBottom();
  float width = right - left, height = bottom - top;
  // Unlike images, text is always zoomed when the stack has an entry.
  if (zooms.GetSize())
  {
    ApplyZoom(left, top, right, bottom, width, height);
    text->SetRect(left, top, right, bottom);
  }
  const float sw = (float)manager->GetScreenWidth();
  const float sh = (float)manager->GetScreenHeight();
  // Font units to pixels: the font's full height fills the widget's.
  const float scale = sh / fontheight * (bottom - top);
  // Pixels left over beside the text: 0.5 of 800 pixels is 400, minus 3000 units × 0.06 = 180,
  // leaves 220. Anchor 3 centres (offset 110), anchor 2 right-aligns (220), anything else keeps
  // the left edge.
  const float freewidth = (right - left) * sw - (maxx - minx) * scale;
  float offset = 0.0f;
  if (text->GetHorizontalAnchor() == 3) offset = freewidth / 2.0f;
  else if (text->GetHorizontalAnchor() == 2) offset = freewidth;

  // Text is placed from the bottom-left corner because the baseline is measured upward from it.
  GRPPOINT corner = drawscene->GetViewport()->NormalizedToScene(left, bottom, 0.0f);
  corner.x *= sw;
  corner.y *= sw;
  GRPNODE* node = box->GetNode();
  if (!node) return false;
  // Pixel values are doubled into scene units; subtracting minx puts the text's left edge at the
  // corner, and the descent lifts the baseline so descenders stay inside the widget.
  node->SetPosition(corner.x + 2.0f * offset - 2.0f * minx * scale, corner.y + 2.0f * fabsf(descent) * scale, 0.0f);
  node->SetScale(2.0f * scale, 2.0f * scale, 1.0f);
  UpdateNode(node);

  const uint8_t* colour = text->GetColor();
  XVECTOR<GRPELEMENT*>* elements = box->GetElements();
  for (uint32_t e = 0; e < elements->GetSize(); e++)
  {
    GRPELEMENT* element = elements->Get(e);
    if (!element) continue;
    if (GRPNODE* elementnode = element->GetNode())
    {
      // Element nodes are reset to unit scale so only the box node scales the glyphs.
      elementnode->SetScale(1.0f, 1.0f, 1.0f);
      GRPMATERIAL* material = elementnode->GetMaterial();
      // The material's attributes when the node has a material, otherwise the node's own.
      GRPMATERIALATTRIBUTES* attributes =
          material ? material->GetAttributes() : elementnode->GetMaterialAttributes();
      // The widget's colour bytes become 0..1 components with full alpha; marking them changed
      // lets the new diffuse take effect.
      attributes->SetDiffuse(GRPCOLOR(colour[0] / 255.0f, colour[1] / 255.0f, colour[2] / 255.0f, 1.0f));
      attributes->SetChanged(true);
      UpdateNode(elementnode);
    }
    UpdateCameraMatrices();
    DrawElement(element);
  }
  return true;
}

// ---- Models ----------------------------------------------------------------------

const XCHAR* UISTYLEDRAWER::GetModelFile(UIWIDGET* widget)
{
  UIWIDGET3DMODEL* model = dynamic_cast<UIWIDGET3DMODEL*>(widget);
  return model ? model->GetFileName()->Get() : nullptr;
}

bool UISTYLEDRAWER::DrawModel(UIWIDGET* widget)
{
  UIWIDGETCONTAINER* container = UIWIDGETCONTAINER::AsContainer(widget);
  if (!container || !builder || !drawscene || !drawscene->GetViewport()) return false;
  // The cache entry must have both an object and a box size; DrawDebugTree fills the box size.
  UIGRPOBJECTBUILDER::OBJECTENTRY* entry = builder->GetObjectEntry(GetModelFile(widget));
  if (!entry || !entry->object || !entry->box) return false;
  GRPOBJECT* object = entry->object;
  object->SetProgram(Program("SDF"));

  float w, h, cx, cy;
  PlaceRect(container, true, true, w, h, cx, cy);

  // Fit by width unless the model's proportions differ from the widget's
  // and it is the taller of the two.
  const float boxwidth = entry->box->width, boxheight = entry->box->height;
  // Compared in double with a 1e-9 tolerance: a 200 × 100 widget (ratio 2) with a 50 × 10 model
  // (ratio 5) fits by width 50, with a 10 × 50 model (0.2) by height 50.
  const double widgetratio = (double)container->GetEffectiveWidth() / (double)container->GetEffectiveHeight();
  const double modelratio = (double)boxwidth / (double)boxheight;
  float fit = boxwidth;
  if (fabs(modelratio - widgetratio) > 1e-9) fit = modelratio > widgetratio ? boxwidth : boxheight;
  // A flat or empty model has nothing to scale to the widget.
  if (!(fit > 0.0f)) return false;
  // Depth uses the screen height when the model box is taller than wide, otherwise the screen
  // width: fit 50 on an 800-wide screen gives 0.0625.
  const float depthscale =
      boxheight > boxwidth ? fit / (float)manager->GetScreenHeight() : fit / (float)manager->GetScreenWidth();

  GRPNODE* root = object->GetNode();
  if (!root) return false;
  root->SetPosition(cx + w * depthscale / 2.0f, cy + h * depthscale / 2.0f, 0.0f);
  // The fitted side spans 2w, the quad's full width in scene units: w = 200 and fit 50 scale x and
  // y by 8. Both axes use w, even when fitting by height.
  root->SetScale(2.0f * w / fit, 2.0f * w / fit, depthscale);
  // Unlike images, the model's node takes the z angle unnegated.
  root->SetRotation(0.0f, 0.0f, container->GetRotation()[2]);
  UpdateNode(root);

  XVECTOR<GRPELEMENT*>* elements = object->GetElements();
  for (uint32_t e = 0; e < elements->GetSize(); e++)
  {
    GRPELEMENT* element = elements->Get(e);
    if (!element) continue;
    // Bounding boxes are refreshed before each element's node and draw.
    element->UpdateBoundingBox();
    UpdateNode(element->GetNode());
    UpdateCameraMatrices();
    DrawElement(element);
  }
  return true;
}

// ---- Clip stack --------------------------------------------------------------------

bool UISTYLEDRAWER::PushWidgetScissor(UIWIDGET* widget)
{
  UIWIDGETCONTAINER* container = UIWIDGETCONTAINER::AsContainer(widget);
  // The walk pops after the subtree whatever happens here: a widget without
  // a rectangle keeps the enclosing clip (or clips nothing).
  if (!container || !manager)
  {
    // These bounds span x2 − x1 = 2147483647, which still fits an int32; intersect narrows them to
    // the enclosing clip.
    PushScissor(INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2, true);
    return true;
  }
  const float sw = (float)manager->GetScreenWidth(), sh = (float)manager->GetScreenHeight();
  // Window y runs upward, so widget fractions are flipped: on a 600-pixel screen bottom 0.75 gives
  // y1 = 150 and top 0.25 gives y2 = 450. The casts truncate toward zero.
  PushScissor((int)(sw * container->GetLeft()), (int)(sh * (1.0f - container->GetBottom())),
              (int)(sw * container->GetRight()), (int)(sh * (1.0f - container->GetTop())), true);
  return true;
}

void UISTYLEDRAWER::PushScissor(int x1, int y1, int x2, int y2, bool intersect)
{
  UISCISSOR entry(x1, y1, x2, y2, intersect);
  // Intersection keeps the larger low edges and smaller high edges; disjoint rectangles give an
  // entry with x1 > x2 or y1 > y2, which is stored as is.
  if (intersect && scissors.GetLastNode())
  {
    const UISCISSOR& top = scissors.GetLastNode()->element;
    if (top.x1 > entry.x1) entry.x1 = top.x1;
    if (top.y1 > entry.y1) entry.y1 = top.y1;
    if (top.x2 < entry.x2) entry.x2 = top.x2;
    if (top.y2 < entry.y2) entry.y2 = top.y2;
  }
  GLSetScissor(true, entry.x1, entry.y1, entry.x2, entry.y2);
  // The narrowed rectangle is stored, so popping a child restores exactly the parent's clip.
  scissors.Add(entry);
}

void UISTYLEDRAWER::PopScissor()
{
  // Popping an empty stack does nothing, leaving the scissor state as it was.
  if (!scissors.GetSize()) return;
  scissors.DeleteLast();
  ApplyScissorTop();
}

void UISTYLEDRAWER::ApplyScissorTop()
{
  if (XLISTDATA<UISCISSOR>* top = scissors.GetLastNode())
    GLSetScissor(true, top->element.x1, top->element.y1, top->element.x2, top->element.y2);
  else
    GLSetScissor(false, 0, 0, 0, 0);
}

// ---- Zoom stack ---------------------------------------------------------------------

void UISTYLEDRAWER::PushZoom(float factor, float centerx, float centery) { zooms.Add(UIZOOM(factor, centerx, centery)); }

void UISTYLEDRAWER::PopZoom()
{
  // Popping an empty stack is ignored.
  if (zooms.GetSize()) zooms.DeleteLast();
}

void UISTYLEDRAWER::ApplyZoom(float& left, float& top, float& right, float& bottom, float& width, float& height)
{
  XLISTDATA<UIZOOM>* entry = zooms.GetLastNode();
  if (!entry) return;
  const UIZOOM& zoom = entry->element;
  // Position is scaled about the centre, size by the factor: centre 0.5, factor 2, left 0.4 and
  // width 0.2 give left 0.3, width 0.4, right 0.7.
  left = zoom.centerx + (left - zoom.centerx) * zoom.factor;
  top = zoom.centery + (top - zoom.centery) * zoom.factor;
  width *= zoom.factor;
  height *= zoom.factor;
  right = left + width;
  bottom = top + height;
}

// ---- Debug outlines ------------------------------------------------------------------

void UISTYLEDRAWER::DrawDebugTree(UIWIDGET* widget)
{
  UIWIDGETCONTAINER* container = UIWIDGETCONTAINER::AsContainer(widget);
  if (!container || !manager) return;
  // Refreshed once per widget; DrawDebugLine draws with these matrices.
  UpdateCameraMatrices();
  // Screen fractions to −1..1 with y upward: left 0.25 gives a = −0.5, top 0.25 gives b = 0.5.
  const float a = 2.0f * (container->GetLeft() - 0.5f);
  const float b = 2.0f * (0.5f - container->GetTop());
  const GRPPOINT extent = widget->GetExtent();
  const float uiwidth = (float)manager->GetUIWidth(), uiheight = (float)manager->GetUIHeight();
  // The widget's extent over the UI size; a UI size of 0 gives a zero-sized outline instead of
  // dividing by zero.
  const float fw = uiwidth > 0.0f ? 2.0f * extent.x / uiwidth : 0.0f;
  const float fh = uiheight > 0.0f ? 2.0f * extent.y / uiheight : 0.0f;
  const float sw = (float)manager->GetScreenWidth(), sh = (float)manager->GetScreenHeight();
  auto line = [&](float x1, float y1, float x2, float y2) {
    // Here x is scaled by the screen width and y by the screen height, unlike PlaceRect, which
    // uses the width for both.
    DrawDebugLine(GRPPOINT(x1 * sw, y1 * sh, 0.0f), GRPPOINT(x2 * sw, y2 * sh, 0.0f));
  };
  // Top, bottom, left and right edges in that order.
  line(a, b, a + fw, b);
  line(a, b - fh, a + fw, b - fh);
  line(a, b, a, b - fh);
  line(a + fw, b - fh, a + fw, b);

  // The model's box size is set here from the first element's vertex x and y ranges.
  if (widget->GetTypeCode() == UIWIDGET_TYPE_3DMODEL && builder)
  {
    UIGRPOBJECTBUILDER::OBJECTENTRY* entry = builder->GetObjectEntry(GetModelFile(widget));
    GRPELEMENT* first = (entry && entry->object) ? entry->object->GetElements()->Get(0) : nullptr;
    if (entry && entry->box && first)
    {
      float minx = 0.0f, maxx = 0.0f, miny = 0.0f, maxy = 0.0f;
      GRPMESH* mesh = first->GetMesh();
      const GRPVERTEX* vertices = mesh ? mesh->GetVertexData() : nullptr;
      const uint32_t count = (mesh && vertices) ? mesh->GetNVertex() : 0;
      for (uint32_t v = 0; v < count; v++)
      {
        const float x = vertices[v].position[0], y = vertices[v].position[1];
        // The first vertex seeds all four bounds; a mesh with no vertices leaves a 0 × 0 box, and
        // DrawModel then returns false because fit is 0.
        if (v == 0 || x < minx) minx = x;
        if (v == 0 || x > maxx) maxx = x;
        if (v == 0 || y < miny) miny = y;
        if (v == 0 || y > maxy) maxy = y;
      }
      entry->box->width = maxx - minx;
      entry->box->height = maxy - miny;
    }
  }

  if (XVECTOR<UIWIDGET*>* children = widget->GetChildren())
  {
    for (uint32_t c = 0; c < children->GetSize(); c++)
    {
      UIWIDGET* child = children->Get(c);
      if (child && child->IsActive()) DrawDebugTree(child);
    }
  }
}

void UISTYLEDRAWER::DrawDebugLine(const GRPPOINT& a, const GRPPOINT& b)
{
  if (!drawscene) return;
  // A fresh element, mesh and node for every line, all freed before returning.
  GRPELEMENT* element = new (std::nothrow) GRPELEMENT();
  GRPMESH* mesh = element ? new (std::nothrow) GRPMESH() : nullptr;
  // When the element fails, the mesh is never attempted.
  if (!mesh)
  {
    delete element;
    return;
  }
  element->SetMesh(mesh);
  GRPVERTEX* vertices = new (std::nothrow) GRPVERTEX[2]();
  if (!vertices)
  {
    XTRACE_PRINTCOLOR(0x84, u"Not enought memory");
    delete element;
    return;
  }
  uint16_t* indices = new (std::nothrow) uint16_t[2];
  if (!indices)
  {
    delete[] vertices;
    delete element;
    return;
  }
  vertices[0].position[0] = a.x;
  vertices[0].position[1] = a.y;
  vertices[0].position[2] = a.z;
  vertices[1].position[0] = b.x;
  vertices[1].position[1] = b.y;
  vertices[1].position[2] = b.z;
  indices[0] = 0;
  indices[1] = 1;
  // Two vertices and two indices, two per face: one line segment.
  mesh->SetVertexData(vertices);
  mesh->SetIndexData(indices);
  mesh->SetNVertex(2);
  mesh->SetNIndex(2);
  mesh->SetIndexCounter(2);
  mesh->SetVerticesPerFace(2);
  mesh->AddChannel(GRPVERTEX_CHANNEL_POSITION);
  element->SetColor(GRPCOLOR(1.0f, 0.0f, 233.0f / 255.0f, 1.0f));
  element->SetRenderMode(1);
  element->SetProgram(Program("PNK"));

  // The node comes from the scene only so the element has a transform to update and draw with.
  GRPNODE* node = drawscene->CreateNode();
  element->SetNode(node);
  UpdateNode(node);
  GRPSHADER::UseProgram(element->GetProgram());
  element->UpdateMatrices(viewmatrix, &viewprojection, projectionmatrix);
  element->Draw(viewmatrix, &viewprojection, projectionmatrix);
  // The element lets go of the node before either goes.
  element->SetNode(nullptr);
  delete node;
  delete element;
}
