// Serial configuration text form, stream base and enumerator base.
#include "DIOStreamUART.h"

#include "base/XFactory.h"
#include "base/XTimer.h"

namespace
{

// The field cut to its room and at its terminator.
void CutField(XSTRING& field)
{
  // Stops at the first of the string's size, DIOSTREAMUARTCONFIG_MAXFIELD or a null character, so
  // a 300-character field keeps its first 256.
  int length = 0;
  const XCHAR* text = field.Get();
  while(length < (int)field.GetSize() && length < DIOSTREAMUARTCONFIG_MAXFIELD && text[length]) length++;
  XSTRING cut(text, length);
  field = cut;
}

bool AllDigits(const XSTRING& text)
{
  // Empty text is not a number, and neither is any non-digit: "COM3" is not.
  if(text.IsEmpty()) return false;
  for(uint32_t index = 0; index < text.GetSize(); index++)
    if(!XSTRING::Character_IsNumber(text.Get()[index])) return false;
  return true;
}

}  // namespace

DIOSTREAMUARTCONFIG::DIOSTREAMUARTCONFIG()
    : port(0),
      baudrate(0),
      databits(8),
      parity(DIOSTREAMUARTPARITY_NONE),
      stopbits(DIOSTREAMUARTSTOPBITS_ONE),
      flowcontrol(DIOSTREAMUARTFLOWCONTROL_NONE)
{
  type = DIOSTREAMTYPE_UART;
}

DIOSTREAMUARTCONFIG::~DIOSTREAMUARTCONFIG() {}

bool DIOSTREAMUARTCONFIG::GetToString(XSTRING* text)
{
  if(!text) return false;
  text->Empty();

  // A device name wins over the port, so port 0 fails only when there is no name.
  if(devicename.IsEmpty())
  {
    if(!port) return false;
    text->AddFormat(u"%d,", port);
  }
  else
  {
    text->Add(devicename);
    text->Add(u",");
  }

  // A zero baud rate, data bits outside 5..8 or any enum outside its table stops the output there,
  // leaving the fields already added in text.
  if(!baudrate) return false;
  text->AddFormat(u"%d,", baudrate);

  if(databits < 5 || databits > 8) return false;
  text->AddFormat(u"%d,", databits);

  // Indexed by the enum value, so the order must match DIOSTREAMUARTPARITY; the range check keeps
  // the index inside the table.
  static const XCHAR* parities[] = {u"N,", u"O,", u"E,", u"M,", u"S,"};
  if(parity < 0 || parity > 4) return false;
  text->Add(parities[parity]);

  static const XCHAR* stops[] = {u"1,", u"1.5,", u"2,"};
  if(stopbits < 0 || stopbits > 2) return false;
  text->Add(stops[stopbits]);

  static const XCHAR* flows[] = {u"NONE", u"XON/XOFF", u"RTS/CTS"};
  if(flowcontrol < 0 || flowcontrol > 2) return false;
  text->Add(flows[flowcontrol]);
  return true;
}

bool DIOSTREAMUARTCONFIG::SetFromString(const XCHAR* text)
{
  if(!text) return false;
  XSTRING source(text);
  XSTRING first, stopword, flowword;
  int baud = 0, bits = 0;
  XCHAR parityletter = 0;
  // "COM3,115200,8,N,1,NONE" gives first "COM3", baud 115200, bits 8, parity 'N', stop word "1"
  // and flow word "NONE"; the parity is one character.
  source.UnFormat(u"%s,%d,%d,%c,%s,%s", &first, &baud, &bits, &parityletter, &stopword, &flowword);
  CutField(first);
  CutField(stopword);
  CutField(flowword);

  if(first.IsEmpty()) return false;
  // "3" sets port 3, but a device name already set stays, and GetToString still writes that name.
  if(AllDigits(first))
  {
    int number = first.ConvertToInt();
    if(!number) return false;
    port = number;
  }
  else
    devicename = first;

  if(baud <= 0) return false;
  baudrate = baud;

  if(bits < 5 || bits > 8) return false;
  databits = bits;

  static const XCHAR letters[] = {u'N', u'O', u'E', u'M', u'S'};
  int found = -1;
  // The parity letter must match exactly: 'n' is not found and the call fails.
  for(int index = 0; index < 5; index++)
    if(parityletter == letters[index]) found = index;
  if(found < 0) return false;
  parity = (DIOSTREAMUARTPARITY)found;

  if(!stopword.Compare(u"1"))
    stopbits = DIOSTREAMUARTSTOPBITS_ONE;
  else if(!stopword.Compare(u"1.5"))
    stopbits = DIOSTREAMUARTSTOPBITS_ONEANDAHALF;
  else if(!stopword.Compare(u"2"))
    stopbits = DIOSTREAMUARTSTOPBITS_TWO;
  else
    return false;

  // "SOFT" and "HARD" are read as the same values as "XON/XOFF" and "RTS/CTS"; GetToString always
  // writes the long forms back.
  if(!flowword.Compare(u"NONE", true))
    flowcontrol = DIOSTREAMUARTFLOWCONTROL_NONE;
  else if(!flowword.Compare(u"XON/XOFF") || !flowword.Compare(u"SOFT"))
    flowcontrol = DIOSTREAMUARTFLOWCONTROL_SOFT;
  else if(!flowword.Compare(u"RTS/CTS") || !flowword.Compare(u"HARD"))
    flowcontrol = DIOSTREAMUARTFLOWCONTROL_HARD;
  else
    return false;
  return true;
}

DIOSTREAMUART::DIOSTREAMUART() : config(nullptr), timer(nullptr)
{
  // Without a base factory the timer stays null, and GetTimer returns null.
  if(xfactory) timer = xfactory->CreateTimer();
}

DIOSTREAMUART::~DIOSTREAMUART()
{
  if(xfactory && timer) xfactory->DeleteTimer(timer);
  timer = nullptr;
  // The configuration is not deleted: the stream only points to it.
  config = nullptr;
}

bool DIOSTREAMUART::SetConfig(DIOSTREAMCONFIG* newconfig)
{
  if(!newconfig) return false;
  config = static_cast<DIOSTREAMUARTCONFIG*>(newconfig);
  return true;
}

DIOSTREAMUARTLOCALENUMDEVICES::DIOSTREAMUARTLOCALENUMDEVICES() : searching(false)
{
  type = DIOSTREAMENUMTYPE_UART_LOCAL;
}

DIOSTREAMUARTLOCALENUMDEVICES::~DIOSTREAMUARTLOCALENUMDEVICES() {}
