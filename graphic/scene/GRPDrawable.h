// Anything that holds a shader program.
#pragma once

class GRPSHADERPROGRAM;

class GRPDRAWABLE
{
 public:
  virtual ~GRPDRAWABLE() = default;
  virtual GRPSHADERPROGRAM* GetProgram() = 0;
  virtual void SetProgram(GRPSHADERPROGRAM* program) = 0;
};
