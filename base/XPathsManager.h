// Numbered path sections. Section 1 is the absolute root (the executable's
// folder at start, then the resources folder, then a test's own folder); the
// other sections hold paths relative to it, so loaders ask for a folder by
// number instead of building paths themselves. Every stored path uses '/'
// only and ends with '/'.
//
// Not locked: sections are set on the main thread (start-up, test set-up)
// and must not change while another thread reads them.
#pragma once

#include "XPath.h"
#include "XVector.h"

enum XPATHSMANAGERSECTIONTYPE
{
  XPATHSMANAGERSECTIONTYPE_UNKNOWN = 0,
  XPATHSMANAGERSECTIONTYPE_ROOT = 1,
  XPATHSMANAGERSECTIONTYPE_WEB = 5,
  XPATHSMANAGERSECTIONTYPE_FONTS = 6,
  XPATHSMANAGERSECTIONTYPE_GRAPHICS = 7,
  XPATHSMANAGERSECTIONTYPE_SOUNDS = 8
};

class XPATHSMANAGERSECTION
{
 public:
  XPATHSMANAGERSECTION() : type(XPATHSMANAGERSECTIONTYPE_UNKNOWN), xpath(new XPATH()) {}
  ~XPATHSMANAGERSECTION() { delete xpath; }
  XPATHSMANAGERSECTION(const XPATHSMANAGERSECTION&) = delete;
  XPATHSMANAGERSECTION& operator=(const XPATHSMANAGERSECTION&) = delete;

  uint32_t type;
  XPATH* xpath;
};

class XPATHSMANAGER
{
 public:
  // The singleton, created on first use without a lock (the start-up on the
  // main thread is the first user).
  static XPATHSMANAGER& GetInstance();
  // False when there was none.
  static bool DelInstance();

  // The section's full path: with addroot (and a type other than the root)
  // the root comes first. A missing section with the root added gives the
  // root alone. True when the result is not empty.
  bool GetPathOfSection(int type, XPATH& out, bool addroot = true);
  XPATHSMANAGERSECTION* GetPathSection(int type);

  // Sets (or replaces) the section's path; the stored path gets '/' only and
  // a trailing '/', and an empty path stays empty. False only when memory
  // runs out.
  bool AddPathSection(int type, XSTRING& path);
  bool AddPathSection(int type, const XCHAR* path);

  bool DeleteAllPathSections();
  // Makes every section's folder that does not exist, with its parents.
  // A folder that cannot be made makes the answer false; the rest go on.
  bool CreateAllPathSectionOnDisk();

  // Moves the root to the named folder when it lies inside the root, or in
  // the folder three levels above it (next to the root when no name is
  // given). False, root unchanged, when neither exists. The application
  // name is not used.
  bool ReAdjustRootPathDefault(const XCHAR* applicationname, const XCHAR* foldername);

  uint32_t GetNSections() const { return sections.GetSize(); }

 private:
  XPATHSMANAGER();
  ~XPATHSMANAGER();
  XPATHSMANAGER(const XPATHSMANAGER&) = delete;
  XPATHSMANAGER& operator=(const XPATHSMANAGER&) = delete;

  static void Normalize(XPATH& path);

  static XPATHSMANAGER* instance;
  XVECTOR<XPATHSMANAGERSECTION*> sections;
};
