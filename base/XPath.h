// Path string: an XSTRING with operations that split a path into drive,
// folder, file name and extension, rebuild paths from pieces and manage
// separators. Both the backslash and '/' separate; paths built here are
// normalised to '/'. A drive is the text up to and including the first ':'.
#pragma once

#include <cstdarg>

#include "XString.h"

class XPATH : public XSTRING
{
 public:
  XPATH() : XSTRING() {}
  explicit XPATH(int n) : XSTRING(n) {}
  XPATH(const char* text) : XSTRING(text) {}
  XPATH(const XCHAR* text) : XSTRING(text) {}
  XPATH(const XCHAR* text, int n) : XSTRING(text, n) {}
  XPATH(const XSTRING& other) : XSTRING(other) {}
  XPATH(const XPATH& other) : XSTRING(other) {}
  XPATH(const unsigned short* text) : XSTRING(text) {}
  virtual ~XPATH() {}

  bool operator=(const XCHAR* text) { return XSTRING::operator=(text); }
  bool operator=(const char* text) { return XSTRING::operator=(text); }
  bool operator=(const XPATH& other) { return XSTRING::operator=(other); }
  bool operator+=(const XCHAR* text) { return XSTRING::operator+=(text); }
  bool operator+=(const XPATH& other) { return XSTRING::operator+=(other); }

  // Fills the given pieces (any may be null); false only for an empty path.
  // A piece that is absent leaves its out string as it was.
  bool Split(XSTRING* drive, XSTRING* folder, XSTRING* name, XSTRING* extension) const;

  // Each getter answers true when its result is not empty.
  bool GetDrive(XSTRING& out) const;
  bool GetPath(XSTRING& out) const;
  bool GetDriveAndPath(XSTRING& out) const;
  bool GetPathAndNamefile(XSTRING& out) const;
  bool GetNamefile(XSTRING& out) const;
  bool GetNamefileExt(XSTRING& out) const;
  bool GetExt(XSTRING& out) const;
  // The index-th folder segment (0: the text before the first separator);
  // the text after the last separator is never a segment.
  bool GetPathInSequence(int index, XSTRING& out) const;

  // Replace the path by the matching getter's answer (empty when the piece
  // is absent); each returns the new text.
  const XCHAR* SetOnlyDrive();
  const XCHAR* SetOnlyPath();
  const XCHAR* SetOnlyDriveAndPath();
  const XCHAR* SetOnlyPathAndNamefile();
  const XCHAR* SetOnlyNamefile();
  const XCHAR* SetOnlyNamefileExt();
  const XCHAR* SetOnlyExt();

  // Removes a leading "X:" from a path longer than two characters.
  bool DeleteDrive();
  // Inserts text before (at start) or after the file name.
  bool AddToNameFile(bool atstart, const XCHAR* text);
  // Builds the path from count wide texts (const XCHAR*), with a separator
  // before every text after the first that does not start with '.'.
  bool Create(int count, ...);
  // The same after the full path of a paths-manager section (root
  // included); the first text follows that path without a separator added.
  bool Create(int section, int count, ...);

  bool Slash_HaveAtLast() const;
  bool Slash_Add();
  bool Slash_Normalize(bool tobackslash = false);
  bool Slash_Delete();

  static bool IsSeparator(XCHAR character) { return character == u'\\' || character == u'/'; }

 private:
  // Characters before the first zero (at most the size).
  int GetLength() const;
  // Appends count wide texts by the rule of Create.
  void AddTexts(int count, va_list arg);
  const XCHAR* SetOnly(bool (XPATH::*getter)(XSTRING&) const);
};
