/*
 * Holds a picture's file name and folder, reads the picture when first needed and can test the
 * cursor against the picture's pixels. SetImage only marks the picture unloaded when a name
 * changes. OnInteraction then calls LoadBitmap, which builds the path with GetPath and reads the
 * file once per change. The widget owns the bitmap and deletes it in its destructor.
 * IsCursorInside uses the container's rectangle test unless alpha hit testing is on.
 */
#include "UIWidgetImage.h"

#include <new>

#include "UIManager.h"
#include "base/XPath.h"
#include "graphic/images/GRPBitmap.h"
#include "graphic/images/GRPFileBitmap.h"

UIWIDGETIMAGE::UIWIDGETIMAGE(const XCHAR* name, UIMANAGER* manager)
    : UIWIDGETFORM(name, manager), loaded(false), alphahittest(false), bitmap(nullptr), bitmapwidth(0), bitmapheight(0)
{
  typecode = UIWIDGET_TYPE_IMAGE;
}

UIWIDGETIMAGE::UIWIDGETIMAGE(UIWIDGETIMAGE* other)
    : UIWIDGETFORM(other),
      filename(other->filename),
      folder(other->folder),
      loaded(other->loaded),
      alphahittest(other->alphahittest),
      bitmap(nullptr),
      bitmapwidth(0),
      bitmapheight(0)
{
  if (other->bitmap)
  {
    // The copy gets its own bitmap, so each widget can delete its picture without touching the
    // other's.
    bitmap = other->bitmap->Clone();
    // The copy reports the size of the picture it holds.
    if (bitmap)
    {
      bitmapwidth = bitmap->GetWidth();
      bitmapheight = bitmap->GetHeight();
    }
  }
}

UIWIDGETIMAGE::~UIWIDGETIMAGE()
{
  delete bitmap;
  bitmap = nullptr;
}

UIWIDGET* UIWIDGETIMAGE::Clone() { return new (std::nothrow) UIWIDGETIMAGE(this); }

void UIWIDGETIMAGE::SetImage(const XCHAR* name, const XCHAR* path)
{
  // Comparing first keeps an unchanged name from forcing a reload: setting the same file twice
  // leaves loaded true.
  if (name && filename.Compare(name) != 0)
  {
    filename.Set(name);
    loaded = false;
  }
  if (path && folder.Compare(path) != 0)
  {
    folder.Set(path);
    loaded = false;
  }
}

bool UIWIDGETIMAGE::OnInteraction(int depth)
{
  LoadBitmap();
  return true;
}

void UIWIDGETIMAGE::GetPath(XPATH& path)
{
  if (!folder.IsEmpty())
  {
    path.Set(folder);
    path.Slash_Add();
    path += filename.Get();
  }
  else
  {
    path.Create(7, 1, filename.Get());
  }
}

bool UIWIDGETIMAGE::LoadBitmap()
{
  if (loaded) return true;
  XPATH path;
  GetPath(path);
  // The old picture is freed before the read, so a failed load leaves bitmap null rather than the
  // old picture.
  delete bitmap;
  bitmap = nullptr;
  GRPFILEBITMAP file;
  bitmap = file.Load(path);
  // Set even when the read fails, so a missing file is not read again on every interaction until
  // SetImage changes a name.
  loaded = true;
  if (!bitmap) return false;
  bitmapwidth = bitmap->GetWidth();
  bitmapheight = bitmap->GetHeight();
  return true;
}

bool UIWIDGETIMAGE::IsCursorInside(float zoom, float zoomx, float zoomy)
{
  if (!alphahittest) return UIWIDGETCONTAINER::IsCursorInside(zoom, zoomx, zoomy);

  UIINPUT* input = manager ? manager->GetInput() : nullptr;
  float px = 0.0f, py = 0.0f;
  if (input) input->GetCursorPosition(&px, &py);
  const float sw = manager ? (float)manager->GetScreenWidth() : 0.0f;
  const float sh = manager ? (float)manager->GetScreenHeight() : 0.0f;
  // Screen fractions with v flipped, so 0 is the bottom; a zero screen size gives 0. For example,
  // px 480 of 960 gives u 0.5.
  const float u = sw != 0.0f ? px / sw : 0.0f;
  const float v = sh != 0.0f ? 1.0f - py / sh : 0.0f;
  const float w = right - left;
  const float h = bottom - top;
  // A rectangle without width or height holds no pixel.
  if (w <= 0.0f || h <= 0.0f)
  {
    UIWIDGETCONTAINER::IsCursorInside(zoom, zoomx, zoomy);
    return false;
  }
  // The cursor's place within the rectangle as a fraction, then scaled to pixels: left 0.2, width
  // 0.4 and u 0.4 give fx 0.5, which is column 32 of a 64-pixel-wide picture.
  float fx = (u - left) / w;
  float fy = (v - top) / h;
  if (fx < 0.0f || fy < 0.0f)
  {
    UIWIDGETCONTAINER::IsCursorInside(zoom, zoomx, zoomy);
    return false;
  }
  if (!bitmap) return UIWIDGETCONTAINER::IsCursorInside(1.0f, 0.0f, 0.0f);

  fx *= (float)bitmap->GetWidth();
  fy *= (float)bitmap->GetHeight();
  const GRPPROPERTYMODE mode = bitmap->GetMode();
  if (mode == GRPPROPERTYMODE_32_RGBA_8888)
  {
    if (!UIWIDGETCONTAINER::IsCursorInside(1.0f, 0.0f, 0.0f)) return UIWIDGETCONTAINER::IsCursorInside(1.0f, 0.0f, 0.0f);
    GRPBUFFERCOLORRGBA8* pixel = bitmap->GetPixel((int)fx, (int)fy);
    return pixel && pixel->a != 0;
  }
  if (mode >= GRPPROPERTYMODE_08_INDEX && mode <= GRPPROPERTYMODE_32_BGRA_8888)
    return UIWIDGETCONTAINER::IsCursorInside(1.0f, 0.0f, 0.0f);
  UIWIDGETCONTAINER::IsCursorInside(zoom, zoomx, zoomy);
  return false;
}
