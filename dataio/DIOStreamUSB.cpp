// USB configuration text form and the stream base.
#include "DIOStreamUSB.h"

DIOSTREAMUSBCONFIG::DIOSTREAMUSBCONFIG() : vendorid(0), productid(0), deviceclass(0)
{
  type = DIOSTREAMTYPE_USB;
}

DIOSTREAMUSBCONFIG::~DIOSTREAMUSBCONFIG() {}

bool DIOSTREAMUSBCONFIG::GetToString(XSTRING* text)
{
  if(!text) return false;
  text->Empty();
  // With vendor 0x1234, product 0xABCD and class 3 the text is "0x1234,0xABCD,3"; this vendor form
  // wins whenever all three are set.
  if(vendorid && productid && deviceclass)
  {
    text->Format(u"0x%04X,0x%04X,%d", vendorid, productid, (int)deviceclass);
    return true;
  }
  // Otherwise the location form needs both a location and a non-zero class.
  if(location.IsEmpty() || !deviceclass) return false;
  text->Format(u"%s,%d", location.Get(), (int)deviceclass);
  return true;
}

bool DIOSTREAMUSBCONFIG::SetFromString(const XCHAR* text)
{
  if(!text) return false;
  XSTRING source(text);
  // A location text answers true whatever the parse yields.
  if(source.Find(u"Port_", true) != -1 && source.Find(u"Hub_", true) != -1)
  {
    XSTRING place;
    int number = 0;
    source.UnFormat(u"%s,%d", &place, &number);
    location = place;
    deviceclass = (uint32_t)number;
    return true;
  }
  unsigned int vendor = 0, product = 0;
  int number = 0;
  // In this form the class may come out 0 and the answer is still true.
  source.UnFormat(u"0x%04X,0x%04X,%d", &vendor, &product, &number);
  vendorid = vendor;
  productid = product;
  deviceclass = (uint32_t)number;
  return vendorid && productid;
}

DIOSTREAMUSB::DIOSTREAMUSB() : config(nullptr) {}

DIOSTREAMUSB::~DIOSTREAMUSB()
{
  // The configuration is only referenced; the stream never deletes it.
  config = nullptr;
}

bool DIOSTREAMUSB::SetConfig(DIOSTREAMCONFIG* newconfig)
{
  if(!newconfig) return false;
  config = static_cast<DIOSTREAMUSBCONFIG*>(newconfig);
  return true;
}
