// TESTBASESHADERLOADER (test 32, the default test): a shader playground. A
// fragment shader read from a plain text file is drawn over the whole window
// by a background pass; five credit lines stand over it for the first 90
// frames and a looped tune plays. The run ends by itself once the time of
// the test (0.01 per frame) reaches the run-time limit of the window
// configuration file.
#pragma once

#include <cstdint>
#include <string>

#include "TestBase.h"

class GRPBACKGROUNDPASS;
class GRPSHADERPROGRAM;
class GRPTEXTBOX;

#define TESTBASESHADERLOADER_FOLDER u"shaderloader"
#define TESTBASESHADERLOADER_FONT u"arial.ttf"
#define TESTBASESHADERLOADER_MUSIC u"music.ogg"
// Opened from the current folder, as the window configuration file is.
#define TESTBASESHADERLOADER_SHADERFILE "./resources/shaderloader/graphics/shader.txt"
#define TESTBASESHADERLOADER_PROGRAMKEY u"test"
#define TESTBASESHADERLOADER_PROGRAMNAME u"tst"
#define TESTBASESHADERLOADER_TEXTPROGRAM u"Diffuse"
#define TESTBASESHADERLOADER_PASSNAME u"Backgroundpass"
#define TESTBASESHADERLOADER_NBOXES 5
// Time added per frame, and the time from which the credit lines are hidden.
#define TESTBASESHADERLOADER_TIMESTEP 0.01f
#define TESTBASESHADERLOADER_CREDITSEND 0.9

// One credit line: its text, alignment code, place and scale.
struct TESTBASESHADERLOADERLINE
{
  const XCHAR* text;
  int align;
  float position[3];
  float scale[3];
};

class TESTBASESHADERLOADER : public TESTBASE
{
 public:
  explicit TESTBASESHADERLOADER(GRPAPPLICATION* owner);
  // The text boxes and the pass belong to the main scene, the program to the
  // shader library: none is deleted here.
  ~TESTBASESHADERLOADER() override;

  // The viewport and camera, the font, the tune, the credit lines, the
  // background pass and its program from the shader file. False when the
  // font or the tune cannot be had.
  bool IniResources() override;
  bool EndResources() override { return true; }
  // Moves the time on, hands it to the program, ends the run at the limit
  // and recolours (and, from 0.9 on, hides) the credit lines. True.
  bool Update() override;

  // The vertex shader of the playground program: the plane's corners
  // straight to the far plane, with the varyings the shader file can read.
  static const char* VertexSource();
  // The credit lines, box 0 to 4.
  static const TESTBASESHADERLOADERLINE* Lines();
  // Reads the whole file as one text, never more bytes than the file holds.
  // False with an empty text when the file is missing, empty, not a regular
  // file or cannot be read.
  static bool ReadSource(const char* path, std::string& source);

  // The process-wide values: the fragment source read by the last start
  // and the time accumulated by the frames.
  static const std::string& GetFragmentSource() { return fragmentsource; }
  static float GetTime() { return time; }
  static void SetTime(float value) { time = value; }
  // Whether a frame with this time shows the credit lines.
  static bool AreCreditsShown(float value) { return (double)value < TESTBASESHADERLOADER_CREDITSEND; }
  // Whether a frame with this time ends the run for the limit.
  static bool IsTimeUp(float value, int32_t limit) { return value >= (float)limit; }

  GRPTEXTBOX* GetBox(int index) const;
  GRPSHADERPROGRAM* GetProgram() const { return program; }
  GRPBACKGROUNDPASS* GetPass() const { return pass; }

 protected:
  // The run-time limit of the owner (0 when the owner is not the test
  // bench).
  virtual int32_t GetRunTimeLimit() const;

 private:
  bool SetUpView();
  bool LoadFont();
  bool StartMusic();
  bool CreateBoxes();
  bool CreateBackground();

  GRPTEXTBOX* boxes[TESTBASESHADERLOADER_NBOXES];
  GRPSHADERPROGRAM* program;
  GRPBACKGROUNDPASS* pass;

  static std::string fragmentsource;
  static float time;
};
