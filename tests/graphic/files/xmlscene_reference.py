"""Independent reading of an XML scene description with python's xml.etree.

Prints what a reader of the format must build from the document, one line
per item, in the form the XML scene reader's test dumps from the built
object: the layers (file, stack id, load flags, active), the states (default,
entries, transitions, rejections), the commands and the volumes of the sound
listeners. Names resolve through the definitions read before them, in the
document's fixed section order.

    python3 xmlscene_reference.py DOCUMENT
"""

import sys
import xml.etree.ElementTree as ET

ORDER = ["head", "config", "definitions", "strings", "layers", "states", "milestones", "overlays", "texts",
         "commands", "audio"]
FLAGS = [("All", 0x1FD), ("Geometry", 0x02), ("Materials", 0x04), ("Animation", 0x08), ("Cameras", 0x80),
         ("Lights", 0x40), ("Deformers", 0x100), ("Locators", 0x10)]
ACTIONS = [("pause", 0x02), ("forward", 0x08), ("rewind", 0x04), ("notify", 0x40)]
ACCEPT = {"always": 1, "finished": 2, "never": 0}
STATUS = {"started": 1, "finished": 4, "stopped": 3, "inactive": 6, "playing": 2}


def number(text, allowed="0123456789-+"):
    if text is None or text == "" or any(c not in allowed for c in text):
        return 0
    try:
        return int(text)
    except ValueError:
        return 0


def real(text):
    if text is None or text == "" or any(c not in "0123456789-+.eE" for c in text):
        return 0.0
    try:
        return float(text)
    except ValueError:
        return 0.0


def percent(text, default):
    if text is None:
        return default
    if "%" in text:
        return real(text.replace("%", "")) / 100.0
    return real(text)


class READER:
    def __init__(self, root):
        self.root = root
        self.definitions = []
        self.layers = []          # (file, id, flags, active)
        self.states = {}          # id -> (name, entries, transitions, rejections)
        self.default = None
        self.commands = {}        # id -> (kind, target, overlays, values)
        self.media = {}           # id -> (file, volume, playlist)
        self.listeners = []       # (stack, mode, volume)
        self.master = 1.0

    def define(self, element):
        for child in element:
            self.definitions.append((child.get("name", ""), number(child.get("value")) & 0xFFFFFFFF))

    def value(self, name):
        for key, value in self.definitions:
            if key == (name or ""):
                return value
        return 0

    def run(self):
        for name in ORDER:
            section = self.root.find(name)
            if section is not None and hasattr(self, "section_" + name):
                getattr(self, "section_" + name)(section)

    def section_definitions(self, element):
        self.define(element)

    def section_strings(self, element):
        for child in element:
            if child.tag == "definitions":
                self.define(child)

    def section_layers(self, element):
        seen = set()
        for child in element:
            if child.tag != "layer":
                continue
            ident = self.value(child.get("id")) if child.get("id") is not None else 0
            if ident in seen:
                continue
            seen.add(ident)
            flags = 0x08
            words = child.get("flags")
            if words is not None:
                for word, bit in FLAGS:
                    if word in words:
                        flags |= bit
            self.layers.append((child.get("file", ""), ident, flags, child.get("status") == "true"))

    def section_states(self, element):
        if len(element.attrib):
            self.default = self.value(element.get("default"))
        for child in element:
            if child.get("id") is None:
                continue
            ident = self.value(child.get("id"))
            entries, transitions, rejections = [], [], []
            animations = child.find(".//animations")
            if animations is not None:
                for a in animations:
                    if a.get("id") is None:
                        continue
                    onstart = next((bit for word, bit in ACTIONS if word in a.get("onStart", "")), 0)
                    onend = next((bit for word, bit in ACTIONS if word in a.get("onEnd", "")), 0)
                    milestone = number(a.get("milestone")) if a.get("milestone") is not None else -1
                    attached = [(self.value(x.get("id")), number(x.get("passes")) if x.get("passes") is not None else 1)
                                for x in a if x.get("id") is not None]
                    entries.append((self.value(a.get("id")), number(a.get("loops")), milestone, onstart, onend,
                                    ACCEPT.get(a.get("accept", ""), 0), attached))
            found = list(child.iter())
            start = found.index(animations) if animations is not None else 0
            transitions_element = next((e for e in found[start:] if e.tag == "transitions"), None)
            if transitions_element is not None:
                for t in transitions_element:
                    if t.get("id") is None:
                        continue
                    if t.tag == "transition":
                        transitions.append(self.value(t.get("id")))
                    elif t.tag == "reject":
                        rejections.append(self.value(t.get("id")))
            if ident not in self.states:
                self.states[ident] = (child.get("id"), entries, transitions, rejections)

    def section_commands(self, element):
        for child in element:
            if child.tag == "layout":
                self.define(child)
                continue
            if child.tag != "command":
                continue
            ident = self.value(child.get("id")) if child.get("id") is not None else 0
            kind, target, overlays, values = 1, 0, [], []
            kindword = child.get("type", "")
            if kindword == "changestate":
                target = self.value(child.get("command")) if child.get("command") is not None else 0
            elif kindword == "changeoverlay":
                kind = 2
                for o in child:
                    text = o.get("value", "")
                    overlays.append((self.value(o.get("name")), STATUS[text] if text in STATUS else number(text)))
            elif kindword == "alterproperty":
                kind = 3
                for p in child:
                    if p.get("name") is None or p.get("value") is None:
                        continue
                    pieces = [piece for piece in p.get("value").split(":") if piece]
                    if len(pieces) != 2 or pieces[0] not in ("bool", "int", "float", "string", "color"):
                        continue
                    variable = self.value(p.get("name"))
                    if variable in [v for v, _ in values]:
                        continue
                    kindname, text = pieces
                    if kindname == "int":
                        shown = "int:%d" % number(text)
                    elif kindname == "float":
                        shown = "float:%.4f" % real(text)
                    elif kindname == "bool":
                        shown = "int:%d" % (0 if text.lower() in ("false", "no", "0") else 1)
                    else:
                        shown = "string:" + text
                    values.append((variable, shown))
            if ident not in self.commands:
                self.commands[ident] = (kind, target, overlays, values)

    def section_audio(self, element):
        for child in element:
            if child.tag == "definitions":
                self.define(child)
            elif child.tag == "media":
                for playlist in child:
                    if playlist.tag != "playlist" or playlist.get("name") is None:
                        continue
                    for sample in playlist:
                        if sample.tag != "sample":
                            continue
                        ident = self.value(sample.get("id")) if sample.get("id") is not None else 0
                        if ident not in self.media:
                            self.media[ident] = (sample.get("file", ""), percent(sample.get("volume"), 1.0),
                                                 playlist.get("name"))
            elif child.tag == "sounds":
                self.master = percent(child.get("mastervolume"), 1.0)
                layer = 0
                for group in child:
                    if group.get("id") is not None:
                        layer = self.value(group.get("id"))
                    for sound in group:
                        if sound.tag != "sound":
                            continue
                        mode = {"play": 1, "stop": 3, "playlist": 8}.get(sound.get("type", ""), 1)
                        media_volume, mediaid = 1.0, 0
                        if sound.get("sample") is not None:
                            mediaid = self.value(sound.get("sample"))
                            media_volume = self.media[mediaid][1] if mediaid in self.media else 0.0
                        elif sound.get("name") is not None:
                            mediaid = number(sound.get("default"))
                        if layer not in [ident for _, ident, _, _ in self.layers]:
                            continue
                        if mediaid == 0 and mode != 8:
                            continue
                        if mode == 8:
                            media_volume = 1.0
                        volume = percent(sound.get("volume"), 1.0) * self.master * media_volume
                        self.listeners.append((layer, mode, volume))

    def dump(self):
        lines = []
        for index, (file, ident, flags, active) in enumerate(self.layers):
            lines.append("layer %d %s id=%d flags=0x%X active=%d" % (index, file, ident, flags, active))
        lines.append("default %d" % (self.default or 0))
        for ident in sorted(self.states):
            name, entries, transitions, rejections = self.states[ident]
            text = " ".join("%d/%d/%d/%d/%d/%d[%s]" % (e[0], e[1], e[2], e[3], e[4], e[5],
                                                      ",".join("%d/%d" % a for a in e[6])) for e in entries)
            lines.append("state %d %s anims %s trans %s rej %s" % (
                ident, name, text, ",".join(map(str, transitions)), ",".join(map(str, rejections))))
        for ident in sorted(self.commands):
            kind, target, overlays, values = self.commands[ident]
            lines.append("command %d kind=%d target=%d overlays=%s values=%s" % (
                ident, kind, target, ",".join("%d:%d" % o for o in overlays),
                ",".join("%d:%s" % v for v in values)))
        for stack, mode, volume in self.listeners:
            lines.append("listener stack=%d mode=%d volume=%.4f" % (stack, mode, volume))
        return lines


def main():
    reader = READER(ET.parse(sys.argv[1]).getroot())
    reader.run()
    print("\n".join(reader.dump()))


if __name__ == "__main__":
    main()
