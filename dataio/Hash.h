// HASH: the common base of the checksums and digests of the data-I/O layer.
// A hash is fed bytes from memory, from a buffer or from a region of a file
// and keeps its last result in a byte buffer, read raw or as lower-case
// hexadecimal text.
#pragma once

#include "base/XPath.h"
#include "base/XString.h"

class XBUFFER;
class XFILE;

enum HASHTYPE
{
  HASHTYPE_NONE = 0,
  HASHTYPE_CRC32 = 3,
  HASHTYPE_MD5 = 6,
  HASHTYPE_SHA1 = 7,
  HASHTYPE_SHA224 = 8,
  HASHTYPE_SHA256 = 9,
  HASHTYPE_SHA384 = 10,
  HASHTYPE_SHA512 = 11
};

class HASH
{
 public:
  HASH();
  virtual ~HASH();

  HASH(const HASH&) = delete;
  HASH& operator=(const HASH&) = delete;

  // The base hashes nothing and answers false.
  virtual bool Do(const unsigned char* data, int size);
  // Empties the result; false only when there is no result buffer.
  virtual bool ResetResult();
  virtual int GetDefaultSizeResult();
  // The result bytes and their count; null and 0 without a result buffer.
  virtual const unsigned char* GetResult(int* size);
  virtual XBUFFER* GetResult();

  bool Do(XBUFFER& buffer);
  // Hashes size bytes (-1: to the end of the file) from position of the
  // named file, which is opened read-only for the purpose. The result is
  // reset first.
  bool Do(XPATH& path, int size = -1, int position = 0);
  // The same over a file the caller has opened; it is read in blocks of
  // 8192 bytes that all pass through one running hash.
  bool Do(XFILE* file, int size = -1, int position = 0);

  // Every result byte as two lower-case hexadecimal digits; false when there
  // is no result or it is empty.
  bool GetResultString(XSTRING& text);
  HASHTYPE GetType() { return type; }
  const XSTRING& GetOID() const { return oid; }

 protected:
  // The incremental form the file path drives: start a running hash, add
  // bytes any number of times, finish into the result. The base form adds
  // through Do, which suits hashes whose Do already continues a running
  // value; the digests, whose Do starts afresh each call, override them.
  virtual bool StartIncremental();
  virtual bool AddIncremental(const unsigned char* data, int size);
  virtual bool EndIncremental();

  // Replaces (or, with append, extends) the result with these bytes.
  bool StoreResult(const unsigned char* bytes, int size, bool append);

  HASHTYPE type;
  XSTRING oid;
  XBUFFER* result;
};
