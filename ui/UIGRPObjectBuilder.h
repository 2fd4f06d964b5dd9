// The widget drawing pass's cache of graphics objects, each made once and
// handed back on every later request: the one textured quad shared by
// image and video widgets, one text box per text and style (fonts "UI",
// "UI-Bold", "UI-Italic", "UI-Bold-Italic"), and one loaded model per file
// name with its measured bounding box.
#pragma once

#include "base/XBinaryMap.h"
#include "base/XString.h"

class GRPBB;
class GRPELEMENT;
class GRPMATERIAL;
class GRPOBJECT;
class GRPSCENE;
class GRPTEXTBOX;
class UI3DOBJECTLOADER;

class UIGRPOBJECTBUILDER
{
 public:
  // The key of a quad: only the value 0 makes one.
  class PROPERTIES
  {
   public:
    PROPERTIES() : value(0.0f) {}
    explicit PROPERTIES(float value) : value(value) {}
    bool operator==(const PROPERTIES& other) const { return value == other.value; }
    bool operator<(const PROPERTIES& other) const { return value < other.value; }
    float value;
  };

  // The key of a text box: the text (owned copy), bold and italic.
  class TEXTPROPERTIES
  {
   public:
    TEXTPROPERTIES() : bold(false), italic(false) {}
    TEXTPROPERTIES(const XCHAR* text, bool bold, bool italic) : text(text), bold(bold), italic(italic) {}
    bool operator==(const TEXTPROPERTIES& other) const
    {
      return text == other.text && bold == other.bold && italic == other.italic;
    }
    // Text first, then bold, then italic (false before true).
    bool operator<(const TEXTPROPERTIES& other) const
    {
      if (text < other.text) return true;
      if (other.text < text) return false;
      if (bold != other.bold) return !bold;
      return !italic && other.italic;
    }
    XSTRING text;
    bool bold;
    bool italic;
  };

  // A loaded model and its bounding box, both owned by the cache.
  class OBJECTENTRY
  {
   public:
    OBJECTENTRY() : object(nullptr), box(nullptr) {}
    GRPOBJECT* object;
    GRPBB* box;
  };

  // Makes the loader and the default material (registered in, and owned
  // by, the material library).
  explicit UIGRPOBJECTBUILDER(GRPSCENE* scene);
  // Deletes every quad, text box, model, box and entry, and the loader.
  virtual ~UIGRPOBJECTBUILDER();

  UIGRPOBJECTBUILDER(const UIGRPOBJECTBUILDER&) = delete;
  UIGRPOBJECTBUILDER& operator=(const UIGRPOBJECTBUILDER&) = delete;

  // The shared plane for the key; null for any value but 0.
  GRPELEMENT* GetQuad(const PROPERTIES& key);
  // The laid-out text box of the text and style; null for an empty text.
  GRPTEXTBOX* GetTextBox(const TEXTPROPERTIES& key);
  // The model of the file (case-sensitive name); null for a null name or a
  // model that does not load (tried again at the next request).
  OBJECTENTRY* GetObjectEntry(const XCHAR* filename);

  GRPMATERIAL* GetDefaultMaterial() { return defaultmaterial; }
  GRPSCENE* GetScene() { return scene; }
  UI3DOBJECTLOADER* GetLoader() { return loader; }
  uint32_t GetNumQuads() const { return quads.GetSize(); }
  uint32_t GetNumTextBoxes() const { return textboxes.GetSize(); }
  uint32_t GetNumObjects() const { return objects.GetSize(); }

 private:
  // The model's merged bounding box, or null.
  GRPBB* Measure(GRPOBJECT* loaded);

  UI3DOBJECTLOADER* loader;
  GRPSCENE* scene;
  GRPMATERIAL* defaultmaterial;
  XBINARYMAP<PROPERTIES, GRPELEMENT*> quads;
  XBINARYMAP<TEXTPROPERTIES, GRPTEXTBOX*> textboxes;
  XBINARYMAP<XSTRING, OBJECTENTRY*> objects;
};
