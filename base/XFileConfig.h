// A configuration file: program variables bound to keys of an INI file in
// the resources root. A derived configuration lists its values (type,
// section, key, address of the variable) in IniValues; Ini reads the file
// into the variables and writes the file back, so keys missing from the
// file appear there with the variables' current values.
#pragma once

#include <cstdint>

#include "XPath.h"
#include "XString.h"
#include "XVector.h"

class XFILEINI;

// Kinds of variable and how they are written in the file.
enum XFILECONFIGVALUETYPE
{
  XFILECONFIGVALUETYPE_UNKNOWN = 0,
  XFILECONFIGVALUETYPE_INT = 1,      // int, "%d"
  XFILECONFIGVALUETYPE_MASK = 2,     // uint16_t, "%04X"
  XFILECONFIGVALUETYPE_FLOAT = 3,    // float, "%f"
  XFILECONFIGVALUETYPE_STRING = 4,   // XSTRING, its text
  XFILECONFIGVALUETYPE_BOOLEAN = 5   // bool, "yes" or "no"
};

#define XFILECONFIG_EXTENSION u".ini"

class XFILECONFIGVALUE
{
 public:
  XFILECONFIGVALUE() : type(XFILECONFIGVALUETYPE_UNKNOWN), value(nullptr) {}
  virtual ~XFILECONFIGVALUE() {}

  uint32_t GetType() const { return type; }
  void SetType(uint32_t newtype) { type = newtype; }
  XSTRING* GetSection() { return &section; }
  XSTRING* GetKey() { return &key; }
  // The variable, not owned.
  void* GetValue() const { return value; }
  void SetValue(void* address) { value = address; }

 private:
  uint32_t type;
  XSTRING section;
  XSTRING key;
  void* value;
};

class XFILECONFIG
{
 public:
  // With a name the file is the resources root's "name.ini"; without one
  // there is no file and every file operation fails.
  explicit XFILECONFIG(const XCHAR* name = nullptr);
  // Deletes the INI object and every value.
  virtual ~XFILECONFIG();

  // IniValues, then Load and Save of the file (both always run); true when
  // both succeed.
  virtual bool Ini();
  // Reads every listed key present in the file into its variable; missing
  // keys leave their variables as they are.
  virtual bool Load(const XPATH& path);
  // Rewrites the file with exactly the listed values, in the order they were
  // added, grouped by section.
  virtual bool Save(const XPATH& path);
  // A derived configuration adds its values here.
  virtual bool IniValues() { return true; }
  virtual bool EndValues() { return true; }

  // The same section and key may be listed twice.
  bool AddValue(uint32_t type, const XCHAR* section, const XCHAR* key, void* address);
  bool DeleteAllValues();

  const XPATH& GetPathFile() const { return xpathfile; }
  const XSTRING& GetNameFile() const { return namefile; }
  XVECTOR<XFILECONFIGVALUE*>& GetValues() { return values; }

 protected:
  // Opens the INI file for reading and writing, creating it (8-bit text,
  // CR LF) when it does not exist.
  bool OpenFile(const XPATH& path);

  XPATH xpathfile;
  XSTRING namefile;
  XFILEINI* fileini;
  XVECTOR<XFILECONFIGVALUE*> values;
};
