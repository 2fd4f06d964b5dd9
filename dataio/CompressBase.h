// COMPRESSBASE: the base of the byte-buffer compressors, itself a stored
// copy. The buffer forms write into a target buffer; the hook forms hand
// every output byte to OnByte instead. Decompressing needs a target whose
// size is at least the decompressed length: the compressed forms do not
// record it.
#pragma once

class XBUFFER;

enum COMPRESSTYPE
{
  COMPRESSTYPE_NONE = 0,
  COMPRESSTYPE_LZW = 1,
  COMPRESSTYPE_LZRW1KH = 2,
  COMPRESSTYPE_ZIP = 3,
  COMPRESSTYPE_GZ = 4
};

class COMPRESSBASE
{
 public:
  COMPRESSBASE();
  explicit COMPRESSBASE(COMPRESSTYPE type);
  virtual ~COMPRESSBASE();

  COMPRESSBASE(const COMPRESSBASE&) = delete;
  COMPRESSBASE& operator=(const COMPRESSBASE&) = delete;

  // Hands every source byte to OnByte; false (the base compresses nothing).
  virtual bool Compress(const unsigned char* source, int size, void* hookparameter);
  // Stored copy into the target, which grows when it is too small.
  virtual bool Compress(const unsigned char* source, int size, XBUFFER* target);
  virtual bool Decompress(const unsigned char* source, int size, void* hookparameter);
  virtual bool Decompress(const unsigned char* source, int size, XBUFFER* target);
  // The per-byte output hook; the base does nothing and answers false.
  virtual bool OnByte(bool compress, unsigned char byte, void* hookparameter);

  COMPRESSTYPE GetType() const { return type; }

 protected:
  // Hands the bytes to OnByte in order.
  void HandOver(bool compress, const unsigned char* bytes, int size, void* parameter);
  // Sets the target to exactly these bytes, growing it when needed.
  static bool PutInto(XBUFFER* target, const unsigned char* bytes, int size);

  void* hookparameter;
  COMPRESSTYPE type;
};
