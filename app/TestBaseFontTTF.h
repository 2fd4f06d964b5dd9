// TESTBASEFONTTTF (test 1): the glyph "X" of "arial.ttf", extruded and
// textured with the gold "oro_512.tga", standing on the node
// "Model::Point003" of the scene "test_fonts.FBX", whose animations play.
// Without that node the scene shows without the text.
#pragma once

#include "TestBase.h"

class GRPTEXTBOX;

#define TESTBASEFONTTTF_FONT u"arial.ttf"
#define TESTBASEFONTTTF_SCENE u"test_fonts.FBX"
#define TESTBASEFONTTTF_TEXTURE u"oro_512.tga"
#define TESTBASEFONTTTF_NODE u"Model::Point003"

class TESTBASEFONTTTF : public TESTBASE
{
 public:
  explicit TESTBASEFONTTTF(GRPAPPLICATION* owner) : TESTBASE(owner), textbox(nullptr) {}

  bool Notify(int type, GRPSUBJECT* subject) override { return false; }
  bool IniResources() override;
  bool EndResources() override { return true; }
  bool Update() override { return true; }

  // The text box on the node (the scene owns it); null without the node.
  GRPTEXTBOX* GetTextBox() { return textbox; }

 private:
  GRPTEXTBOX* textbox;
};
