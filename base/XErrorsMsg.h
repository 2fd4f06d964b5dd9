// Table of error messages keyed by a numeric code. Each message has a title,
// a text and three values handed back unchanged; the table has a title and a
// text of its own and owns its messages.
#pragma once

#include <cstdint>

#include "XString.h"
#include "XVector.h"

class XERRORMSG
{
 public:
  XERRORMSG();
  XERRORMSG(int code, const XCHAR* title, const XCHAR* text);
  virtual ~XERRORMSG();

  bool Clean();

  // Sets the code, then the title, then the text; false as soon as one fails
  // (a null title or text fails and leaves the rest unset).
  bool Set(int code, const XCHAR* title, const XCHAR* text);
  bool Set(int code, int value1, int value2, int value3, const XCHAR* title, const XCHAR* text);

  int GetCode() const { return code; }
  int GetValue1() const { return value1; }
  int GetValue2() const { return value2; }
  int GetValue3() const { return value3; }

  bool SetCode(int value);
  bool SetValue1(int value);
  bool SetValue2(int value);
  bool SetValue3(int value);

  XSTRING* GetTitle() { return &title; }
  XSTRING* GetText() { return &text; }

  // False for a null text.
  bool SetTitle(const XCHAR* value);
  bool SetTitle(const XSTRING& value);
  bool SetText(const XCHAR* value);
  bool SetText(const XSTRING& value);

  XERRORMSG* GetMsg() { return this; }

 private:
  int code;
  int value1;
  int value2;
  int value3;
  XSTRING title;
  XSTRING text;
};

class XERRORSMSG
{
 public:
  XERRORSMSG();
  XERRORSMSG(const XCHAR* title, const XCHAR* text);
  virtual ~XERRORSMSG();

  // The table owns its messages: copying would share them.
  XERRORSMSG(const XERRORSMSG&) = delete;
  XERRORSMSG& operator=(const XERRORSMSG&) = delete;

  // Hook for showing a message; the base shows nothing.
  virtual bool ShowMsg(uint32_t code, uint32_t value1, uint32_t value2, uint32_t value3, uint32_t flags)
  {
    return false;
  }

  bool Clean();

  XSTRING* GetTitle() { return &title; }
  XSTRING* GetText() { return &text; }
  bool SetTitle(const XCHAR* value);
  bool SetTitle(const XSTRING& value);
  bool SetText(const XCHAR* value);
  bool SetText(const XSTRING& value);

  // The first message with the code, or null.
  XERRORMSG* FindMsg(int code);
  // False when the code is already present or the message cannot be made.
  bool AddMsg(int code, int value1, int value2, int value3, const XCHAR* title, const XCHAR* text);
  bool DeleteMsg(int code);
  bool DeleteAllMsg();

  uint32_t GetSize() const { return messages.GetSize(); }
  XERRORMSG* GetMsg(uint32_t index) const { return messages.Get(index); }

 private:
  XSTRING title;
  XSTRING text;
  XVECTOR<XERRORMSG*> messages;
};
