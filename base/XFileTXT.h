// XFILETXT: a text file held in memory as a vector of owned lines. Reading
// recognises the encoding by its byte-order mark and cuts lines at any of the
// four line-end forms; writing encodes every line with the chosen encoding,
// mark and line end. Base of the INI, XML and JSON files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "XFile.h"
#include "XPath.h"
#include "XString.h"
#include "XVector.h"

class XBUFFER;
class XUTF8LINES;

// Encoding codes.
enum XFILETXTFORMAT
{
  XFILETXTFORMAT_UNKNOWN = 0,
  XFILETXTFORMAT_ASCII = 1,     // 8-bit text, no mark
  XFILETXTFORMAT_UTF8 = 2,      // EF BB BF
  XFILETXTFORMAT_UTF16_BE = 3,  // FE FF
  XFILETXTFORMAT_UTF16_LE = 4   // FF FE
};

// Line-end types.
enum XFILETXTTYPELF
{
  XFILETXTTYPELF_UNKNOWN = 0,
  XFILETXTTYPELF_0A = 1,    // "\n"
  XFILETXTTYPELF_0D = 2,    // "\r"
  XFILETXTTYPELF_0A0D = 3,  // "\n\r"
  XFILETXTTYPELF_0D0A = 4   // "\r\n"
};

#define XFILETXT_MAXBUFFER 262144  // bytes per read block

// A long list (lines, keys, values, elements, log entries) grows by half its
// size once it holds 1024 items, so that filling it from a large file does
// not copy it over and over.
template <typename T>
inline void XGROWLONGLIST(XVECTOR<T>& list)
{
  uint32_t n = list.GetSize();
  if (n >= 1024 && list.GetGrowStep() < n / 2)
    list.SetGrowStep(n / 2);
}

// Adds an item the list then owns, growing a long list as above; an item
// the list cannot take is deleted and the answer is false.
template <typename T>
inline bool XADDTOLONGLIST(XVECTOR<T*>& list, T* item)
{
  XGROWLONGLIST(list);
  if (list.Add(item))
    return true;
  delete item;
  return false;
}

class XFILETXT : public XFILECONTAINER
{
 public:
  XFILETXT();
  // Gives the primary file back to the factory and deletes every line.
  virtual ~XFILETXT();

  // Opens the file. The line-end type becomes CR LF until a read finds the
  // file's own; an unset format becomes the one the byte-order mark tells.
  virtual bool Open(const XPATH& path, bool readonly = true);
  // Stores both codes, then creates (or empties) the file.
  virtual bool Create(const XPATH& path, int format = XFILETXTFORMAT_ASCII, int lineendtype = XFILETXTTYPELF_0D0A);
  virtual bool IsOpen();
  // Closes the file; the lines stay.
  virtual bool Close();

  int GetFormat() const { return format; }
  void SetFormat(int newformat);
  int GetLineEndType() const { return lineendtype; }
  void SetLineEndType(int type);

  // The encoding the first three bytes of the open file tell (1 without a
  // mark) and the mark's length. The file position is kept.
  int DetectFormat(int& marklength);
  // Bytes per character of a format (0 for an unknown code).
  static int SizeOfCharacter(int format);
  // The mark of a format in bytes (room for 3); false when it has none.
  static bool GetBOM(int format, uint8_t* bytes, int& length);
  // The line-end bytes of a format and type (room for 4); length 0 when none.
  static void GetLineEnd(int format, int type, uint8_t* bytes, int& length);
  // Appends the 8-bit line end of the object's type; false for type 0.
  bool AddLineEnd(XBUFFER& buffer);
  XSTRING& GetLineEndText();

  // The first line end within datalength bytes of data: its type, its length
  // and its index, both in characters of the format.
  static bool FindLineEnd(int format, const uint8_t* data, int& type, int& length, int& index, int datalength);

  // The whole open file into lines (replacing the lines held).
  bool ReadAllFile();
  // Every line, each with its line end, after the mark; the file is cut
  // behind the text.
  bool WriteAllFile();
  // Appends one encoded line and its line end at the end of the open file;
  // the byte counts of both are given back when asked for. An empty text
  // writes nothing and answers true.
  bool WriteLine(const XCHAR* text, int* textsize = nullptr, int* lineendsize = nullptr);
  bool WriteLine(const XSTRING& text, int* textsize = nullptr, int* lineendsize = nullptr);

  int GetNLines() const { return (int)lines.GetSize(); }
  XSTRING* GetLine(int index);
  const XCHAR* GetLineText(int index);
  bool AddLine(const XCHAR* text);
  bool AddLine(const XSTRING& text);
  // An index beyond the count appends.
  bool InsertLine(int index, const XCHAR* text);
  bool InsertLine(int index, const XSTRING& text);
  bool DeleteLine(int index);
  bool DeleteAllLines();

  // Sets the format and splits the buffer's bytes into lines.
  bool AddBufferLines(int format, XBUFFER& buffer);
  // Lines first up to before last (-1: to the end) joined without separators.
  bool GetAllLinesText(XSTRING& out, int first = 0, int last = -1);
  // The same lines appended to an emptied buffer as buffer strings.
  bool GetAllLinesBuffer(XBUFFER& out, int first = 0, int last = -1);

 protected:
  // The bytes of one line in the given format (no line end), appended.
  static bool EncodeLine(int format, const XSTRING& line, XBUFFER& out);
  static bool EncodeLine(int format, const XSTRING& line, std::vector<uint8_t>& out);
  // One line from its bytes in the given format. 8-bit text that is valid
  // UTF-8 is read as UTF-8, other 8-bit text byte by byte; multibyte tells
  // whether UTF-8 sequences of more than one byte were met.
  static bool DecodeLine(int format, const uint8_t* data, int size, XSTRING& line, bool* multibyte = nullptr);
  // Appends count spaces (the indent of the XML and JSON writers).
  static void AddBlanks(XSTRING& out, int count);
  // Splits size bytes in the given format into lines appended to the list.
  bool SplitIntoLines(int decodeformat, const uint8_t* data, int size);
  // Decodes the line the size bytes start with into line and notes its end
  // (NoteLineEnd); gives the number of bytes the line and its end take.
  int TakeLine(int decodeformat, const uint8_t* data, int size, XSTRING& line, bool* multibyte);
  // The line-end type found while reading, kept when none was known yet or
  // the one known came with the open.
  void NoteLineEnd(int type);
  // The bytes of the open file after its mark (the lines held are emptied
  // and the format set as by ReadAllFile); detected is the encoding the mark
  // tells.
  bool ReadFileBytes(std::vector<uint8_t>& data, int& detected);

  // The text of bytes held in memory as SplitIntoLines would cut it, the
  // lines joined without their ends, handed out in pieces of about
  // XFILETXT_MAXBUFFER characters: a decoder reads a whole file without a
  // string per line. With uptozero each line counts only up to its first
  // zero character, as a reader of the line texts sees it. The line-end type
  // and the UTF-8 rule of an unmarked file are set as SplitIntoLines sets
  // them (Finish passes what the decoder did not read). The bytes must stay
  // while the object reads them.
  class JOINEDLINES
  {
   public:
    JOINEDLINES(XFILETXT& owner, int decodeformat, const uint8_t* data, int size, bool uptozero);
    // The next piece (never empty); false at the end of the text.
    bool Next(const XCHAR*& text, int& n);
    // Reads the rest of the text for the line-end type and the UTF-8 rule.
    void Finish();

   private:
    // The next piece into piece; false when the text is all read.
    bool Fill();
    // Appends the line of n bytes at data to the piece.
    void AddLine(const uint8_t* line, int n, bool high);

    XFILETXT& owner;
    int format;
    const uint8_t* data;
    int size;
    int offset;
    bool uptozero;
    bool multibyte;
    bool finished;
    std::u16string piece;
    XSTRING line;  // a line of the general path (UTF-16, other codes)
  };
  // Empties the lines before a read of the whole file and gives back the
  // encoding its mark tells (and the mark's length); the format becomes it
  // when unset or when it came from Open's defaults.
  int StartReading(int& marklength);
  // After text in decodeformat was read from a file opened with the default
  // codes: 8-bit text that held UTF-8 sequences (multibyte) is UTF-8
  // without a mark, so it is written back as such.
  void KeepUnmarkedUTF8(int decodeformat, bool multibyte);
  // Starts reading bytes in decodeformat as well-formed UTF-8 lines in
  // place: notes the first line end and the UTF-8 rule as a full read
  // would; false when the bytes are to be read as 16-bit text.
  bool StartUTF8Lines(XUTF8LINES& utf8, int decodeformat);

  int format;
  int lineendtype;
  XSTRING lineendtext;
  XVECTOR<XSTRING*> lines;

  // The codes came from Open's defaults, not from the caller: the next read
  // may replace them by what it finds in the file.
  bool formatfromopen;
  bool lineendfromopen;
  // Whether WriteAllFile writes the byte-order mark: false for a UTF-8 file
  // that was read without one, so it is written back as it was.
  bool writemark;
};
