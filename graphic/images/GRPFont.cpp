#include "GRPFont.h"

GRPFONTMANAGER::GRPFONTMANAGER()
{
  Clean();
}

GRPFONTMANAGER::~GRPFONTMANAGER()
{
  Clean();
}

void GRPFONTMANAGER::Clean()
{
  defaultfontname = u"arial.ttf";
  lasterror = 0;
}
