// CIPHER: the base of the data-I/O ciphers, itself a repeating-key XOR, and
// CIPHERKEY / CIPHERKEYSYMMETRICAL, the keys it is given. A cipher holds up
// to two keys it does not own, an init vector, the chaining mode and the
// padding settings; Cipher and Uncipher leave their output in the result
// buffer. A failed call leaves the result empty, never the plain bytes.
#pragma once

#include "base/XString.h"

class XBUFFER;

enum CIPHERTYPE
{
  CIPHERTYPE_XOR = 0,
  CIPHERTYPE_AES = 4
};

enum CIPHERCHAININGMODE
{
  CIPHERCHAININGMODE_UNKNOWN = 0,
  CIPHERCHAININGMODE_ECB = 1,
  CIPHERCHAININGMODE_CBC = 2,
  CIPHERCHAININGMODE_CFB = 3,
  CIPHERCHAININGMODE_CTR = 4
};

// Kinds 1 and 2 go to key slot 0, kind 3 to slot 1. Only the symmetrical
// kind has a class here.
enum CIPHERKEYTYPE
{
  CIPHERKEYTYPE_UNKNOWN = 0,
  CIPHERKEYTYPE_SYMMETRICAL = 1,
  CIPHERKEYTYPE_PUBLIC = 2,
  CIPHERKEYTYPE_PRIVATE = 3
};

class CIPHERKEY
{
 public:
  CIPHERKEY() : type(CIPHERKEYTYPE_UNKNOWN) {}
  virtual ~CIPHERKEY() {}

  virtual int GetSizeInBytes() { return 0; }

  CIPHERKEYTYPE GetType() const { return type; }
  void SetType(CIPHERKEYTYPE newtype) { type = newtype; }

 protected:
  CIPHERKEYTYPE type;
};

class CIPHERKEYSYMMETRICAL : public CIPHERKEY
{
 public:
  CIPHERKEYSYMMETRICAL();
  ~CIPHERKEYSYMMETRICAL() override;

  CIPHERKEYSYMMETRICAL(const CIPHERKEYSYMMETRICAL&) = delete;
  CIPHERKEYSYMMETRICAL& operator=(const CIPHERKEYSYMMETRICAL&) = delete;

  int GetSizeInBytes() override;

  const unsigned char* GetKey(int* size);
  XBUFFER* GetKey() { return key; }
  // Replaces the key bytes; false for null bytes.
  bool Set(const unsigned char* bytes, int size);
  bool Set(XBUFFER& bytes);

 private:
  XBUFFER* key;
};

class CIPHER
{
 public:
  CIPHER();
  virtual ~CIPHER();

  CIPHER(const CIPHER&) = delete;
  CIPHER& operator=(const CIPHER&) = delete;

  // Files the key by its kind (slot 0 for kinds 1 and 2, slot 1 for kind 3).
  virtual bool SetKey(CIPHERKEY* key);
  // Repeating-key XOR with the key in slot 0.
  virtual bool Cipher(const unsigned char* data, int size);
  // XOR is its own inverse.
  virtual bool Uncipher(const unsigned char* data, int size);
  virtual const unsigned char* GetResult(int* size);

  bool Cipher(XBUFFER& data);
  bool Uncipher(XBUFFER& data);
  XBUFFER* GetResult() { return result; }
  // Every result byte as two lower-case hexadecimal digits.
  bool GetResultString(XSTRING& text);

  CIPHERTYPE GetType() const { return type; }
  CIPHERCHAININGMODE GetChainingMode() const { return chainingmode; }
  void SetChainingMode(CIPHERCHAININGMODE mode) { chainingmode = mode; }
  // An XBUFFER_PADDINGTYPE (0: none); other values are refused.
  int GetPaddingType() const { return paddingtype; }
  bool SetPaddingType(int padding);
  // The block size padding fills up to (1 to 255).
  int GetPaddingAdjustSize() const { return paddingadjustsize & 0xFF; }
  bool SetPaddingAdjustSize(int size);

  CIPHERKEY* GetKey(int index);
  bool SetKey(int index, CIPHERKEY* key);
  CIPHERKEY* GetKey(CIPHERKEYTYPE keytype);

  const unsigned char* GetInitVector();
  XBUFFER* GetInitVectorBuffer() { return initvector; }
  bool SetInitVector(const unsigned char* data, int size);
  bool SetInitVector(XBUFFER& data);

 protected:
  // Replaces the result with the n bytes; with n of 0 the result is empty.
  bool SetResult(const unsigned char* data, int n);
  // Empties the result after a failure, so no plain bytes stay behind.
  bool Fail();

  CIPHERTYPE type;
  CIPHERCHAININGMODE chainingmode;
  int paddingtype;
  int paddingadjustsize;
  CIPHERKEY* keys[2];
  XBUFFER* initvector;
  XBUFFER* result;
};
