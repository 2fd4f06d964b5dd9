// A platform factory installed as the process's factory for the length of a
// test, and a fresh folder for its files.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Platforms/TempFolder.h"
#include "Platforms/Windows/XWindowsFactory.h"
#include "base/XPath.h"

class FileTest : public ::testing::Test
{
 protected:
  void SetUp() override
  {
    saved = xfactory;
    xfactory = &factory;
    ASSERT_FALSE(folder.path.empty());
  }
  void TearDown() override { xfactory = saved; }

  // The path of a file in the test's folder, as a framework path.
  XPATH Path(const std::string& name) const
  {
    std::string full = folder / name;
    return XPATH(full.c_str());
  }
  std::string Native(const std::string& name) const { return folder / name; }

  void WriteBytes(const std::string& name, const std::string& bytes) { TempFolder::WriteText(folder / name, bytes); }
  std::string ReadBytes(const std::string& name) { return TempFolder::ReadText(folder / name); }

  XWINDOWSFACTORY factory;
  XFACTORY* saved = nullptr;
  TempFolder folder;
};

inline std::u16string U16(const XCHAR* text)
{
  return text ? std::u16string(text) : std::u16string();
}
