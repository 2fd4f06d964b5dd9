/*
 * Builds list rows on request. Each call makes a fresh image row with a text child for the item at
 * the index and hands both to the caller.
 */
#include "UIListAdapter.h"

#include <new>

#include "UIWidgetImage.h"

UIWIDGET* UILISTADAPTERTEXT::GetView(int index)
{
  if (index < 0 || index >= GetCount()) return nullptr;
  XSTRING* item = items.Get((uint32_t)index);
  UIWIDGETIMAGE* image = new (std::nothrow) UIWIDGETIMAGE(u"TextImage", manager);
  if (!image) return nullptr;
  image->SetImage(u"background_move.png", nullptr);
  image->SetHeight((uint32_t)rowheight);
  image->SetFillParentWidth(1);
  UIWIDGETTEXT* text = new (std::nothrow) UIWIDGETTEXT(u"TextText", manager);
  if (!text)
  {
    delete image;
    return nullptr;
  }
  // A null item shows an empty text.
  text->SetText(item ? item->Get() : u"");
  text->SetHorizontalAnchor(1);
  text->SetVerticalAnchor(4);
  text->SetFillParentWidth(1);
  text->SetFillParentHeight(1);
  text->SetColor(0, 0, 0);
  // When the image does not take the child, the text is freed and the row is returned without it.
  if (!image->AddChild(text)) delete text;
  return image;
}
