/*
 * Keeps a list of numbered path sections, at most one per type, and builds full folder paths by
 * putting the root section in front of the others. Paths are normalized when they are stored, so
 * GetPathOfSection can join the root and a section by plain appending. CreateAllPathSectionOnDisk
 * and ReAdjustRootPathDefault each borrow a directory object from the global factory and give it
 * back before they return. The singleton is made on first use and owns every section, which it
 * deletes when it is destroyed.
 */
#include "XPathsManager.h"

#include "XDir.h"
#include "XFactory.h"

XPATHSMANAGER* XPATHSMANAGER::instance = nullptr;

XPATHSMANAGER& XPATHSMANAGER::GetInstance()
{
  if (!instance)
    instance = new XPATHSMANAGER();
  return *instance;
}

bool XPATHSMANAGER::DelInstance()
{
  if (!instance)
    return false;
  delete instance;
  instance = nullptr;
  return true;
}

XPATHSMANAGER::XPATHSMANAGER()
{
}

XPATHSMANAGER::~XPATHSMANAGER()
{
  DeleteAllPathSections();
}

void XPATHSMANAGER::Normalize(XPATH& path)
{
  path.Slash_Add();
  path.Slash_Normalize(false);
}

bool XPATHSMANAGER::GetPathOfSection(int type, XPATH& out, bool addroot)
{
  out.Empty();

  // Asking for the root itself with addroot gives the root once, not twice.
  if (addroot && type != XPATHSMANAGERSECTIONTYPE_ROOT)
  {
    XPATHSMANAGERSECTION* root = GetPathSection(XPATHSMANAGERSECTIONTYPE_ROOT);
    // An empty root stays empty rather than becoming "/".
    if (root && !root->xpath->IsEmpty())
    {
      // Example: root "/app/" and section 6 "fonts/" give "/app/fonts/"; with no section 6 the
      // result is "/app/" alone.
      out += *root->xpath;
      out.Slash_Add();
    }
  }

  XPATHSMANAGERSECTION* section = GetPathSection(type);
  if (section)
    out += *section->xpath;

  return !out.IsEmpty();
}

XPATHSMANAGERSECTION* XPATHSMANAGER::GetPathSection(int type)
{
  if (sections.IsEmpty())
    return nullptr;
  for (uint32_t c = 0; c < sections.GetSize(); c++)
  {
    XPATHSMANAGERSECTION* section = sections.Get(c);
    // Types are unique in the list because AddPathSection replaces an existing section instead of
    // adding a second one, so the first match is the only one.
    if (section && section->type == (uint32_t)type)
      return section;
  }
  return nullptr;
}

bool XPATHSMANAGER::AddPathSection(int type, XSTRING& path)
{
  XPATHSMANAGERSECTION* section = GetPathSection(type);
  if (section)
  {
    section->xpath->Set(path);
    // An emptied section stays empty rather than becoming "/".
    if (!section->xpath->IsEmpty())
      Normalize(*section->xpath);
    return true;
  }

  section = new (std::nothrow) XPATHSMANAGERSECTION();
  // On failure the section is released, and its destructor releases its path object, so nothing is
  // left behind.
  if (!section || !section->xpath)
  {
    delete section;
    return false;
  }
  section->type = (uint32_t)type;
  section->xpath->Set(path);
  if (!section->xpath->IsEmpty())
    Normalize(*section->xpath);

  if (!sections.Add(section))
  {
    delete section;
    return false;
  }
  return true;
}

bool XPATHSMANAGER::AddPathSection(int type, const XCHAR* path)
{
  XSTRING text(path);
  return AddPathSection(type, text);
}

bool XPATHSMANAGER::DeleteAllPathSections()
{
  if (sections.IsEmpty())
    return false;
  // The list owns its elements: the sections themselves are deleted first, then the list is
  // emptied.
  sections.DeleteContents();
  sections.DeleteAll();
  return true;
}

bool XPATHSMANAGER::CreateAllPathSectionOnDisk()
{
  if (!xfactory)
    return false;
  XDIR* dir = xfactory->Create_Dir();
  if (!dir)
    return false;

  bool status = true;
  for (uint32_t c = 0; c < sections.GetSize(); c++)
  {
    XPATHSMANAGERSECTION* section = sections.Get(c);
    if (!section)
      continue;
    XPATH path;
    // The full path includes the root, so the root section is itself made as a folder; sections
    // whose full path is empty are skipped.
    if (!GetPathOfSection((int)section->type, path, true))
      continue;
    if (dir->Exist(path))
      continue;
    if (!dir->Make(path))
      status = false;
  }

  xfactory->Delete_Dir(dir);
  return status;
}

bool XPATHSMANAGER::ReAdjustRootPathDefault(const XCHAR* applicationname, const XCHAR* foldername)
{
  if (!xfactory)
    return false;
  XDIR* dir = xfactory->Create_Dir();
  if (!dir)
    return false;

  bool hasfolder = foldername && foldername[0];

  XPATH root;
  GetPathOfSection(XPATHSMANAGERSECTIONTYPE_ROOT, root, false);

  // Example: root "/opt/app/bin/" and folder "res": "/opt/app/bin/res/" is tried first; if it is
  // missing, or the root itself is missing, then "/opt/app/bin/../../../res/" is tried.
  XPATH candidate(root);
  bool found = dir->Exist(candidate);
  if (found && hasfolder)
  {
    candidate += foldername;
    candidate.Slash_Add();
    found = dir->Exist(candidate);
  }

  if (!found)
  {
    candidate = root;
    candidate += u"../../";
    candidate += u"../";
    if (hasfolder)
    {
      candidate += foldername;
      candidate.Slash_Add();
    }
    found = dir->Exist(candidate);
  }

  // The candidate passes through AddPathSection's normalization; with no folder and an existing
  // root, this stores the root's own value again.
  if (found)
    AddPathSection(XPATHSMANAGERSECTIONTYPE_ROOT, candidate);

  xfactory->Delete_Dir(dir);
  return found;
}
