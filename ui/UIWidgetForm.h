// The container with its own text from which most widgets derive (events
// pass through it, activation reaches every child), and the text widget
// that shows one line in the UI fonts.
#pragma once

#include <cstdint>

#include "UIWidgetContainer.h"

class UIWIDGETFORM : public UIWIDGETCONTAINER
{
 public:
  UIWIDGETFORM(const XCHAR* name, UIMANAGER* manager);
  explicit UIWIDGETFORM(UIWIDGETFORM* other);
  ~UIWIDGETFORM() override {}

  void SetTypeCode() override { typecode = UIWIDGET_TYPE_FORM; }
  UIWIDGET* Clone() override;
  bool HandleInternalEvent(XEVENT* event) override { return true; }
  // The widget's own flag, then every child's, in child order.
  void SetActive(bool value) override;
  bool OnPreDraw(uint32_t* counter) override { return false; }
  bool OnInteraction(int depth) override { return true; }

  void SetText(const XCHAR* value) { text.Set(value); }
  XSTRING* GetText() { return &text; }

 protected:
  XSTRING text;
};

class UIWIDGETTEXT : public UIWIDGETFORM
{
 public:
  UIWIDGETTEXT(const XCHAR* name, UIMANAGER* manager);
  explicit UIWIDGETTEXT(UIWIDGETTEXT* other);
  ~UIWIDGETTEXT() override {}

  void SetTypeCode() override { typecode = UIWIDGET_TYPE_TEXT; }
  UIWIDGET* Clone() override;
  bool OnPreDraw(uint32_t* counter) override { return false; }
  bool OnInteraction(int depth) override { return true; }

  // The line shown (the form's own text is another one).
  void SetText(const XCHAR* value) { line.Set(value); }
  XSTRING* GetText() { return &line; }
  void SetBold(bool value) { bold = value; }
  bool IsBold() const { return bold; }
  void SetItalic(bool value) { italic = value; }
  bool IsItalic() const { return italic; }
  void SetColor(uint8_t red, uint8_t green, uint8_t blue)
  {
    color[0] = red;
    color[1] = green;
    color[2] = blue;
  }
  const uint8_t* GetColor() const { return color; }

 private:
  bool bold;
  bool italic;
  uint8_t color[3];
  XSTRING line;
};
