/*
 * Holds single error messages and a table of them. XERRORMSG stores a code, three integers and a
 * title and text. XERRORSMSG keeps heap-made XERRORMSG pointers in a vector and looks them up by
 * code with a linear scan. It creates them in AddMsg and frees them in DeleteMsg, DeleteAllMsg and
 * its destructor. Title and text setters that take a raw pointer refuse null; the XSTRING
 * overloads always succeed.
 */
#include "XErrorsMsg.h"

#include <new>

XERRORMSG::XERRORMSG() { Clean(); }

XERRORMSG::XERRORMSG(int code, const XCHAR* title, const XCHAR* text)
{
  // Clean runs first so the values are zero before Set assigns code, title and text.
  Clean();
  Set(code, title, text);
}

XERRORMSG::~XERRORMSG() { Clean(); }

bool XERRORMSG::Clean()
{
  code = 0;
  value1 = 0;
  value2 = 0;
  value3 = 0;
  title.Empty();
  text.Empty();
  return true;
}

bool XERRORMSG::Set(int code, const XCHAR* title, const XCHAR* text)
{
  SetCode(code);
  if (!SetTitle(title)) return false;
  return SetText(text);
}

bool XERRORMSG::Set(int code, int value1, int value2, int value3, const XCHAR* title, const XCHAR* text)
{
  SetCode(code);
  SetValue1(value1);
  SetValue2(value2);
  SetValue3(value3);
  if (!SetTitle(title)) return false;
  return SetText(text);
}

bool XERRORMSG::SetCode(int value)
{
  code = value;
  return true;
}

bool XERRORMSG::SetValue1(int value)
{
  value1 = value;
  return true;
}

bool XERRORMSG::SetValue2(int value)
{
  value2 = value;
  return true;
}

bool XERRORMSG::SetValue3(int value)
{
  value3 = value;
  return true;
}

bool XERRORMSG::SetTitle(const XCHAR* value)
{
  if (!value) return false;
  title = value;
  return true;
}

bool XERRORMSG::SetTitle(const XSTRING& value)
{
  title = value;
  return true;
}

bool XERRORMSG::SetText(const XCHAR* value)
{
  if (!value) return false;
  text = value;
  return true;
}

bool XERRORMSG::SetText(const XSTRING& value)
{
  text = value;
  return true;
}

XERRORSMSG::XERRORSMSG() {}

XERRORSMSG::XERRORSMSG(const XCHAR* title, const XCHAR* text)
{
  // The setters' results are ignored, so a null title or text leaves that field empty.
  Clean();
  SetTitle(title);
  SetText(text);
}

XERRORSMSG::~XERRORSMSG()
{
  // The messages are freed before the table's own strings are emptied.
  DeleteAllMsg();
  Clean();
}

bool XERRORSMSG::Clean()
{
  title.Empty();
  text.Empty();
  return true;
}

bool XERRORSMSG::SetTitle(const XCHAR* value)
{
  if (!value) return false;
  title = value;
  return true;
}

bool XERRORSMSG::SetTitle(const XSTRING& value)
{
  title = value;
  return true;
}

bool XERRORSMSG::SetText(const XCHAR* value)
{
  if (!value) return false;
  text = value;
  return true;
}

bool XERRORSMSG::SetText(const XSTRING& value)
{
  text = value;
  return true;
}

XERRORMSG* XERRORSMSG::FindMsg(int code)
{
  for (uint32_t c = 0; c < messages.GetSize(); c++)
  {
    XERRORMSG* msg = messages.GetUnchecked(c);
    if (msg && msg->GetCode() == code) return msg;
  }
  return nullptr;
}

bool XERRORSMSG::AddMsg(int code, int value1, int value2, int value3, const XCHAR* title, const XCHAR* text)
{
  // Refusing a duplicate code keeps each code unique, so the first match FindMsg returns is the
  // only one.
  if (FindMsg(code)) return false;
  // The constructor's Set result is not checked, so the message is still added when its title or
  // text was null.
  XERRORMSG* msg = new (std::nothrow) XERRORMSG(code, title, text);
  if (!msg) return false;
  msg->SetValue1(value1);
  msg->SetValue2(value2);
  msg->SetValue3(value3);
  if (!messages.Add(msg))
  {
    // The vector did not take the message, so it is freed here.
    delete msg;
    return false;
  }
  return true;
}

bool XERRORSMSG::DeleteMsg(int code)
{
  if (messages.IsEmpty()) return false;
  XERRORMSG* msg = FindMsg(code);
  if (!msg) return false;
  // The pointer leaves the vector before the object is deleted, so the table never lists a freed
  // message.
  messages.Delete(msg);
  delete msg;
  return true;
}

bool XERRORSMSG::DeleteAllMsg()
{
  // An empty table reports false; the destructor calls this either way.
  if (messages.IsEmpty()) return false;
  messages.DeleteContents();
  messages.DeleteAll();
  return true;
}
