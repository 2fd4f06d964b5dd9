// The sound side of XML scenes for the test bench: samples go to the sound
// manager, listeners are sound animation listeners over the sound factory.
// Installed once at start-up (GRPFILE3DXML::SetSoundBinder).
#pragma once

#include "graphic/files/GRPFile3DXML.h"

class XMLSCENESOUNDS : public GRPFILE3DXMLSOUNDBINDER
{
 public:
  bool HasManager() override;
  void AddSample(const XSTRING& file, const XSTRING& group) override;
  GRPANIMATIONSTACKMILESTONE* CreateListener(const GRPFILE3DXMLLISTENERSETUP& setup, bool& loaded) override;
};
