/*
 * Builds composite widgets out of pictures and texts, allocating each one without throwing so that
 * a failed allocation gives null instead of an exception. Two file-local helpers make the parts: a
 * picture that fills its parent and a text that fills it, both set not pressable so the composite,
 * not its part, takes the press. A part that cannot be made is skipped and the rest is still
 * built, so null comes back only when the outer widget itself fails. The file-based scroll bar
 * builds its parts through CreateButton and hands them to the part-based overload.
 */
#include "UIWidgetCreatorHelper.h"

#include <new>

#include "UIWidgetButton.h"
#include "UIWidgetDialog.h"
#include "UIWidgetForm.h"
#include "UIWidgetImage.h"
#include "UIWidgetScrollBar.h"

namespace
{
// A picture that fills its parent both ways and is not hit itself.
UIWIDGETIMAGE* MakeFillingImage(const XCHAR* name, const XCHAR* file, UIMANAGER* manager)
{
  UIWIDGETIMAGE* image = new (std::nothrow) UIWIDGETIMAGE(name, manager);
  if (!image) return nullptr;
  image->SetImage(file, nullptr);
  image->SetPressable(false);
  image->SetFillParentWidth(1);
  image->SetFillParentHeight(1);
  return image;
}

// A text that fills its parent both ways, centred, and is not hit itself.
UIWIDGETTEXT* MakeCentredText(const XCHAR* name, const XCHAR* text, UIMANAGER* manager)
{
  UIWIDGETTEXT* widget = new (std::nothrow) UIWIDGETTEXT(name, manager);
  if (!widget) return nullptr;
  widget->SetText(text);
  widget->SetPressable(false);
  widget->SetHorizontalAnchor(3);
  widget->SetVerticalAnchor(3);
  widget->SetFillParentWidth(1);
  widget->SetFillParentHeight(1);
  return widget;
}
}  // namespace

UIWIDGETBUTTON* UIWIDGETCREATORHELPER::CreateButton(const XCHAR* text, const XCHAR* normal, const XCHAR* hover,
                                                    const XCHAR* pressed)
{
  const XCHAR* name = text ? text : u"";
  UIWIDGETBUTTON* button = new (std::nothrow) UIWIDGETBUTTON(name, manager);
  if (!button) return nullptr;

  UIWIDGETIMAGE* images[3] = {nullptr, nullptr, nullptr};
  const XCHAR* files[3] = {normal, hover, pressed};
  for (int c = 0; c < 3; c++)
  {
    // A null file leaves its slot null and adds no child, so SetImages below gets null for that
    // state.
    if (!files[c]) continue;
    // The flag follows the file given, not the picture made: a pressed file makes the button
    // pressable even when its picture could not be allocated.
    if (c == 1) button->SetHoverable(true);
    if (c == 2) button->SetPressable(true);
    images[c] = MakeFillingImage(name, files[c], manager);
    if (!images[c]) continue;
    images[c]->SetAlphaHitTest(true);
    button->AddChild(images[c]);
  }
  button->SetImages(images[0], images[1], images[2]);

  if (text)
  {
    // Added after the pictures, so the caption is always the last child and draws over them.
    UIWIDGETTEXT* caption = MakeCentredText(u"Text", text, manager);
    if (caption)
    {
      caption->SetColor(0, 0, 0);
      caption->SetBold(false);
      caption->SetItalic(false);
      button->AddChild(caption);
    }
  }
  return button;
}

UIWIDGETTOAST* UIWIDGETCREATORHELPER::CreateToast(const XCHAR* text, const XCHAR* picture)
{
  const XCHAR* name = text ? text : u"";
  UIWIDGETTOAST* toast = new (std::nothrow) UIWIDGETTOAST(name, manager);
  if (!toast) return nullptr;
  UIWIDGETIMAGE* image = MakeFillingImage(name, picture, manager);
  if (image) toast->AddChild(image);
  // The caption takes the toast's name and shows that same string, so a null text gives both an
  // empty name and an empty caption.
  UIWIDGETTEXT* caption = MakeCentredText(name, name, manager);
  if (caption) toast->AddChild(caption);
  return toast;
}

UIWIDGETSCROLLBAR* UIWIDGETCREATORHELPER::CreateScrollBar(const XCHAR* name, const XCHAR* decreasenormal,
                                                          const XCHAR* decreasehover, const XCHAR* decreasepressed,
                                                          const XCHAR* increasenormal, const XCHAR* increasehover,
                                                          const XCHAR* increasepressed, const XCHAR* backgroundfile,
                                                          const XCHAR* thumbnormal, const XCHAR* thumbhover,
                                                          const XCHAR* thumbpressed)
{
  // u"" is not null, so each part button also gets an empty "Text" caption besides its pictures;
  // for example, decrease files for normal and pressed only give two pictures and a caption,
  // pressable but not hoverable.
  UIWIDGETBUTTON* decrease = CreateButton(u"", decreasenormal, decreasehover, decreasepressed);
  UIWIDGETBUTTON* increase = CreateButton(u"", increasenormal, increasehover, increasepressed);
  UIWIDGETBUTTON* thumb = CreateButton(u"", thumbnormal, thumbhover, thumbpressed);
  // Unlike the button pictures, the background keeps its default fill and press settings.
  UIWIDGETIMAGE* background = new (std::nothrow) UIWIDGETIMAGE(u"Background", manager);
  if (background) background->SetImage(backgroundfile, nullptr);
  // A part that failed to allocate goes in as null; the bar is still made around the others.
  UIWIDGETSCROLLBAR* bar = CreateScrollBar(name, decrease, increase, background, thumb);
  if (!bar)
  {
    // Nothing holds the parts: they go with the failed bar.
    delete decrease;
    delete increase;
    delete background;
    delete thumb;
  }
  return bar;
}

UIWIDGETSCROLLBAR* UIWIDGETCREATORHELPER::CreateScrollBar(const XCHAR* name, UIWIDGETFORM* decrease,
                                                          UIWIDGETFORM* increase, UIWIDGETFORM* background,
                                                          UIWIDGETFORM* thumb)
{
  UIWIDGETSCROLLBAR* bar = new (std::nothrow) UIWIDGETSCROLLBAR(name ? name : u"", manager);
  if (!bar) return nullptr;
  bar->SetParts(decrease, increase, background, thumb);
  return bar;
}
