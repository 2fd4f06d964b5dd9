// A picture file shown in the widget's rectangle, read once at the first
// interaction update after its name changed, with an optional pixel-exact
// cursor test that misses the picture's transparent pixels.
#pragma once

#include <cstdint>

#include "UIWidgetForm.h"
#include "base/XPath.h"

class GRPBITMAP;

class UIWIDGETIMAGE : public UIWIDGETFORM
{
 public:
  UIWIDGETIMAGE(const XCHAR* name, UIMANAGER* manager);
  // Name, folder and flags of the source and a copy of its picture.
  explicit UIWIDGETIMAGE(UIWIDGETIMAGE* other);
  ~UIWIDGETIMAGE() override;

  void SetTypeCode() override { typecode = UIWIDGET_TYPE_IMAGE; }
  UIWIDGET* Clone() override;
  bool OnPreDraw(uint32_t* counter) override { return false; }
  bool OnInteraction(int depth) override;
  void OnPreUpdate() override {}
  void OnPostUpdate() override {}
  bool HandleInternalEvent(XEVENT* event) override { return true; }
  bool IsCursorInside(float zoom, float zoomx, float zoomy) override;

  // A non-null text that differs from the stored one replaces it and makes
  // the picture load again.
  void SetImage(const XCHAR* filename, const XCHAR* folder);
  XSTRING* GetFileName() { return &filename; }
  // Null when no folder is set.
  XSTRING* GetFolder() { return folder.IsEmpty() ? nullptr : &folder; }
  // The picture's path: the folder and the file name when a folder is set,
  // else the file name in the test's graphics section.
  void GetPath(XPATH& path);
  void SetAlphaHitTest(bool value) { alphahittest = value; }
  bool GetAlphaHitTest() const { return alphahittest; }
  // Reads the picture once per file name; false only when this call tried
  // and failed.
  bool LoadBitmap();
  bool IsLoaded() const { return loaded; }
  GRPBITMAP* GetBitmap() { return bitmap; }
  int GetBitmapWidth() const { return bitmapwidth; }
  int GetBitmapHeight() const { return bitmapheight; }

 private:
  XSTRING filename;
  XSTRING folder;
  bool loaded;
  bool alphahittest;
  GRPBITMAP* bitmap;
  int bitmapwidth;
  int bitmapheight;
};
