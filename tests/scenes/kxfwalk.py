#!/usr/bin/env python3
"""An independent reader and writer of the binary scene format, written from
the format's description with python's struct module.

    kxfwalk.py check FILE        walks FILE; prints a summary line, or the fault
                                 and exits 1
    kxfwalk.py write NAME FILE   writes the byte fixture NAME (see FIXTURES)

The walker checks that the sections end exactly at the file's length, that
the header's counts are the sections found, that the dictionary lists exactly
the ids of the sections it covers, that every link names a section of the
stated type, that an object's root link (object -> locator) names one
locator of that object's own, that no locator has more than one parent link
and that a root's locator has one (id 0, the root of the object the file is
read into, for a root without parent).
"""
import struct
import sys

DICTIONARY_KINDS = {43, 54, 13, 10, 14, 15, 9, 41, 42}
# The section types a locator's parent link (kind 13, source type 13) may
# name; a link of that kind to an element (10) or a data section (53) names
# no parent.
PARENT_TYPES = {13, 14, 15, 16, 17, 41, 42}


class Fault(Exception):
    pass


class Reader:
    def __init__(self, data):
        self.data = data
        self.pos = 0
        self.ids = set()        # (type, id) of every section read
        self.counts = {}        # sections read per type
        self.locators = {}      # object id -> ids of its locator sections

    def take(self, fmt):
        size = struct.calcsize('<' + fmt)
        if self.pos + size > len(self.data):
            raise Fault('the file ends at %d inside a field' % len(self.data))
        values = struct.unpack_from('<' + fmt, self.data, self.pos)
        self.pos += size
        return values if len(values) > 1 else values[0]

    def text(self):
        count = self.take('H')
        raw = self.data[self.pos:self.pos + 2 * count]
        if len(raw) != 2 * count:
            raise Fault('a string runs past the end')
        self.pos += 2 * count
        return raw.decode('utf-16-le')

    def begin(self, wanted):
        if self.pos >= len(self.data):
            raise Fault('the file ends where section %d should start' % wanted)
        found = self.data[self.pos]
        if found != wanted:
            raise Fault('section %d expected at %d, found %d' % (wanted, self.pos, found))
        self.counts[wanted] = self.counts.get(wanted, 0) + 1
        start = self.pos
        self.pos += 1
        return start

    def sized(self, start, size, section):
        if start + size < self.pos:
            raise Fault('section %d at %d: size %d does not cover its fields' % (section, start, size))
        self.pos = start + size

    def note(self, kind, ident):
        self.ids.add((kind, ident))

    # ---- sections -------------------------------------------------------
    def shader(self):
        start = self.begin(43)
        size, ident = self.take('HI')
        self.text()
        self.sized(start, size, 43)
        self.note(43, ident)

    def font(self):
        start = self.begin(54)
        size, ident = self.take('II')
        self.text()
        self.text()
        self.take('B3I2BBBfI5B')
        self.sized(start, size, 54)
        self.note(54, ident)

    def data_section(self):
        start = self.begin(53)
        size, ident, pairs = self.take('HIH')
        for _ in range(pairs):
            self.text()
            self.text()
        self.sized(start, size, 53)
        self.note(53, ident)

    def locator(self):
        start = self.begin(13)
        size, ident = self.take('II')
        self.text()
        self.take('Bd10BdBB24fB24f')
        self.sized(start, size, 13)
        self.note(13, ident)
        self.data_section()
        return ident

    def mesh(self):
        self.begin(11)
        ident = self.take('I')
        self.text()
        self.note(11, ident)
        if self.take('B'):
            return
        channels = self.take('B')
        self.take('%dB' % channels) if channels else None
        faces, _, indices = self.take('IBH')
        self.take('%dH' % indices) if indices else None
        self.take('%dH' % (3 * faces)) if faces else None
        for _ in range(channels):
            start = self.begin(12)
            size, channel = self.take('II')
            self.text()
            vertices, components = self.take('HB')
            self.take('%df' % (vertices * components)) if vertices * components else None
            self.sized(start, size, 12)

    def deformer(self):
        start = self.begin(16)
        size, ident = self.take('BI')
        self.text()
        count = self.take('B')
        self.sized(start, size, 16)
        self.note(16, ident)
        for _ in range(count):
            start = self.begin(17)
            size, ident = self.take('BI')
            self.text()
            self.sized(start, size, 17)
            self.note(17, ident)

    def skin(self):
        start = self.begin(18)
        size, ident = self.take('BI')
        self.text()
        poses, clusters = self.take('BB')
        self.take('2B')
        self.sized(start, size, 18)
        self.note(18, ident)
        for _ in range(poses):
            start = self.begin(20)
            size, ident = self.take('BI')
            self.text()
            self.take('I16fI')
            self.sized(start, size, 20)
            self.note(20, ident)
        for _ in range(clusters):
            start = self.begin(19)
            size, ident = self.take('II')
            self.text()
            count = self.take('I')
            self.take('%dI' % count) if count else None
            count = self.take('I')
            self.take('%dd' % count) if count else None
            self.take('32f')
            self.sized(start, size, 19)
            self.note(19, ident)

    def element(self):
        start = self.begin(10)
        size, ident = self.take('II')
        self.text()
        fields = self.take('BB4f11B')
        instance, meshpresent, deformer, skin = fields[-4:]
        self.sized(start, size, 10)
        self.note(10, ident)
        if not instance:
            for _ in range(meshpresent):
                self.mesh()
        if deformer:
            self.deformer()
        if skin:
            self.skin()

    def camera(self):
        start = self.begin(14)
        size, ident = self.take('II')
        name = self.text()
        self.take('B12f4f8fB')
        length = self.take('B')
        self.take('%dH' % length) if length else None
        if self.pos - start != size:
            raise Fault('camera section at %d: size %d, fields %d' % (start, size, self.pos - start))
        self.note(14, ident)

    def light(self):
        start = self.begin(15)
        size, ident = self.take('II')
        self.text()
        self.take('BB6f12f5f')
        if self.pos - start != size:
            raise Fault('light section at %d: size %d, fields %d' % (start, size, self.pos - start))
        self.note(15, ident)

    def logic(self):
        start = self.begin(30)
        size, ident = self.take('II')
        self.text()
        controllers = self.take('B')
        self.sized(start, size, 30)
        self.note(30, ident)
        for _ in range(controllers):
            start = self.begin(31)
            size, ident = self.take('II')
            self.text()
            _, states, overlays, commands = self.take('4I')
            for _ in range(commands):
                pairs = self.take('4I')[3]
                self.take('%dI' % (2 * pairs)) if pairs else None
            self.sized(start, size, 31)
            self.note(31, ident)
            for _ in range(states):
                start = self.begin(33)
                size, ident = self.take('II')
                self.text()
                _, entries, transitions = self.take('3I')
                self.take('%dI' % transitions) if transitions else None
                self.sized(start, size, 33)
                self.note(33, ident)
                for _ in range(entries):
                    start = self.begin(32)
                    size, ident = self.take('II')
                    self.text()
                    self.take('7I')
                    self.sized(start, size, 32)
                    self.note(32, ident)
            for _ in range(overlays):
                start = self.begin(34)
                size, ident = self.take('II')
                self.text()
                self.take('IB')
                r, t, j, a = self.take('4I')
                n = r + t + j + 2 * a
                self.take('%dI' % n) if n else None
                self.sized(start, size, 34)
                self.note(34, ident)

    def object(self):
        start = self.begin(9)
        size, ident = self.take('II')
        self.text()
        elements, locators, cameras, lights, logic = self.take('5H')
        self.sized(start, size, 9)
        self.note(9, ident)
        self.locators[ident] = {self.locator() for _ in range(locators)}
        for _ in range(elements):
            self.element()
        for _ in range(cameras):
            self.camera()
        for _ in range(lights):
            self.light()
        for _ in range(logic):
            self.logic()

    def material(self):
        start = self.begin(41)
        size, ident = self.take('BI')
        self.text()
        self.take('5f16f2fB')
        self.sized(start, size, 41)
        self.note(41, ident)

    def texture(self):
        start = self.begin(42)
        size, ident = self.take('HI')
        self.text()
        self.take('BB')
        self.text()
        self.take('II')
        self.sized(start, size, 42)
        self.note(42, ident)

    def animation(self):
        start = self.begin(21)
        size, ident = self.take('II')
        self.take('f3B')
        stacks = self.take('H')
        self.pos = start + 18
        self.note(21, ident)
        for _ in range(stacks):
            start = self.begin(23)
            size, ident = self.take('II')
            self.text()
            self.take('I4qB3fB')
            events, layers = self.take('HH')
            self.sized(start, size, 23)
            self.note(23, ident)
            for _ in range(layers):
                self.begin(24)
                _, ident = self.take('II')
                self.text()
                self.take('2q2B')
                nodes, curves = self.take('HH')
                self.note(24, ident)
                for _ in range(curves):
                    start = self.begin(25)
                    size, ident = self.take('II')
                    self.text()
                    self.take('B')
                    for code in 'qdQqI':
                        count = self.take('H')
                        self.take('%d%s' % (count, code)) if count else None
                    self.sized(start, size, 25)
                    self.note(25, ident)
                for _ in range(nodes):
                    start = self.begin(26)
                    size, ident = self.take('II')
                    self.text()
                    self.text()
                    self.take('B')
                    entries = self.take('H')
                    for _ in range(entries):
                        self.take('IH')
                    self.sized(start, size, 26)
                    self.note(26, ident)
            for _ in range(events):
                start = self.begin(29)
                size, ident = self.take('II')
                self.take('3BI3f')
                self.sized(start, size, 29)
                self.note(29, ident)


def walk(data):
    r = Reader(data)
    mark, major, minor, _, fonts, objects, materials, textures, shaders = r.take('3sBBB5B')
    if mark != b'KXF':
        raise Fault('the file mark is %r' % mark)
    start = r.begin(3)
    size, count = r.take('II')
    dictionary = [r.take('qI') for _ in range(count)]
    if size != 9 + 12 * count or r.pos != start + size:
        raise Fault('dictionary size %d for %d entries' % (size, count))
    count = r.take('I')
    links = [r.take('5I') for _ in range(count)]
    for _ in range(shaders):
        r.shader()
    for _ in range(fonts):
        r.font()
    for _ in range(objects):
        r.object()
    for _ in range(materials):
        r.material()
    for _ in range(textures):
        r.texture()
    for _ in range(objects):
        r.animation()
    if r.pos != len(data):
        raise Fault('the sections end at %d, the file at %d' % (r.pos, len(data)))
    for kind, wanted in ((43, shaders), (54, fonts), (9, objects), (41, materials), (42, textures), (21, objects)):
        if r.counts.get(kind, 0) != wanted:
            raise Fault('header announces %d sections of type %d, found %d' % (wanted, kind, r.counts.get(kind, 0)))
    listed = {(kind, ident & 0xFFFFFFFF) for ident, kind in dictionary}
    written = {(kind, ident) for kind, ident in r.ids if kind in DICTIONARY_KINDS}
    if listed != written or len(dictionary) != len(listed):
        raise Fault('dictionary %s differs from the sections %s' % (sorted(listed ^ written)[:5], len(written)))
    roots = {}
    parents = {}
    for kind, source_type, source, target_type, target in links:
        if source_type == 9 and target_type == 13:
            # An object names its root node's locator, one of its own.
            if target not in r.locators.get(source, ()) or source in roots:
                raise Fault('root link %d -> %d names no locator of that object, or a second root' % (source, target))
            roots[source] = target
        if kind == 13 and source_type == 13 and target_type in PARENT_TYPES:
            parents[source] = parents.get(source, 0) + 1
        if source_type == 32:
            continue  # logic-animation links name stack ids
        if source and (source_type, source) not in r.ids:
            raise Fault('link source %d:%d names no section' % (source_type, source))
        if target and (target_type, target) not in r.ids:
            raise Fault('link %d %d:%d -> %d:%d names no section' % (kind, source_type, source, target_type, target))
    for source, count in parents.items():
        if count > 1:
            raise Fault('locator %d has %d parent links' % (source, count))
    for source, target in roots.items():
        # Read into an object with a root of its own, or as a later object
        # of the file, the root hangs below that root by this link.
        if parents.get(target, 0) != 1:
            raise Fault('the root locator %d of object %d has %d parent links' % (target, source, parents.get(target, 0)))
    return {'size': len(data), 'version': (major, minor), 'sections': sum(r.counts.values()) + 1,
            'objects': objects, 'links': len(links), 'dictionary': len(dictionary), 'counts': r.counts}


# ---- fixtures --------------------------------------------------------------

def text(value):
    raw = value.encode('utf-16-le')
    return struct.pack('<H', len(raw) // 2) + raw


def header(fonts=0, objects=0, materials=0, textures=0, shaders=0):
    return b'KXF' + struct.pack('<8B', 0, 0, 5, fonts, objects, materials, textures, shaders)


def dictionary(entries):
    body = b''.join(struct.pack('<qI', ident, kind) for ident, kind in entries)
    return struct.pack('<BII', 3, 9 + 12 * len(entries), len(entries)) + body


def properties(links):
    return struct.pack('<I', len(links)) + b''.join(struct.pack('<5I', *link) for link in links)


def locator(ident, name, position=(0, 0, 0), pairs=(), scale=(1, 1, 1)):
    body = struct.pack('<Bd10Bd', 0, 0.0, *([0] * 10), 1.0) + struct.pack('<BB', 1, 0)
    body += struct.pack('<24f', *([0.0] * 24)) + struct.pack('<B', 0)
    body += struct.pack('<4f', position[0], position[1], position[2], 0.0)
    body += struct.pack('<4f', 0, 0, 0, 0) + struct.pack('<4f', scale[0], scale[1], scale[2], 0)
    body += struct.pack('<4f', 0, 0, 0, 0) * 2 + struct.pack('<4f', 1, 1, 1, 0)
    name = text(name)
    section = struct.pack('<BII', 13, 9 + len(name) + len(body), ident) + name + body
    assert len(section) == 233 + len(name) - 2
    payload = b''.join(text(k) + text(v) for k, v in pairs)
    data = struct.pack('<BHIH', 53, 9 + len(payload), 1000 + ident, len(pairs)) + payload
    return section + data


def element(ident, name, meshpresent=1):
    name = text(name)
    body = struct.pack('<BB4f11B', 0, 0, 1.0, 1.0, 1.0, 1.0, 4, 31, 1, 1, 0, 0, 100, 0, meshpresent, 0, 0)
    return struct.pack('<BII', 10, 9 + len(name) + len(body), ident) + name + body


def mesh(ident, name, positions, indices):
    out = struct.pack('<BI', 11, ident) + text(name) + struct.pack('<BB', 0, 1) + struct.pack('<B', 0)
    faces = len(indices) // 3
    out += struct.pack('<IBH', faces, 3, len(indices)) + struct.pack('<%dH' % len(indices), *indices)
    out += struct.pack('<%dH' % len(indices), *indices)
    values = [v for p in positions for v in p]
    layer_name = text('position')
    layer = struct.pack('<II', 0, 0)[:0]
    layer = struct.pack('<I', 0) + layer_name + struct.pack('<HB', len(positions), 3)
    layer += struct.pack('<%df' % len(values), *values)
    return out + struct.pack('<BI', 12, 5 + len(layer)) + layer


def object_section(ident, name, elements, locators):
    name = text(name)
    return struct.pack('<BII', 9, 21 + len(name) - 2, ident) + name + struct.pack('<5H', elements, locators, 0, 0, 0)


def animation(ident):
    return struct.pack('<BIIf3BH', 21, 18, ident, 1.0, 0, 6, 0, 0)


def fixture_empty():
    """The empty scene: header, empty dictionary, empty property list."""
    return header() + dictionary([]) + properties([])


def fixture_triangle():
    """One object with a root-level locator "Tri" at (1, 2, 3) holding one
    user-data pair, and one element "TriMesh" on it with a three-vertex mesh."""
    links = [(13, 13, 2, 13, 0), (13, 13, 2, 10, 3), (10, 10, 3, 11, 4), (13, 13, 2, 53, 1002)]
    entries = [(2, 13), (3, 10), (1, 9)]
    out = header(objects=1) + dictionary(entries) + properties(links)
    out += object_section(1, 'Scene', 1, 1)
    out += locator(2, 'Tri', (1.0, 2.0, 3.0), [('Kind', 'triangle')])
    out += element(3, 'TriMesh')
    out += mesh(4, 'TriMesh', [(0, 0, 0), (1, 0, 0), (0, 1, 0)], [0, 1, 2])
    out += animation(5)
    return out


def fixture_rooted():
    """The triangle whose object saves its root: a locator "RootObject"
    scaled by 2 with the user-data pair Title = "Hola", named the object's
    root by the link (13, 9, 1, 13, 6) and, having no parent, the child of
    the target's root by (13, 13, 6, 13, 0), as the writer saves a root;
    "Tri" hangs below it."""
    links = [(13, 9, 1, 13, 6), (13, 13, 6, 13, 0), (13, 13, 6, 53, 1006), (13, 13, 2, 13, 6),
             (13, 13, 2, 10, 3), (10, 10, 3, 11, 4), (13, 13, 2, 53, 1002)]
    entries = [(6, 13), (2, 13), (3, 10), (1, 9)]
    out = header(objects=1) + dictionary(entries) + properties(links)
    out += object_section(1, 'Scene', 1, 2)
    out += locator(6, 'RootObject', scale=(2.0, 2.0, 2.0), pairs=[('Title', 'Hola')])
    out += locator(2, 'Tri', (1.0, 2.0, 3.0), [('Kind', 'triangle')])
    out += element(3, 'TriMesh')
    out += mesh(4, 'TriMesh', [(0, 0, 0), (1, 0, 0), (0, 1, 0)], [0, 1, 2])
    out += animation(5)
    return out


def fixture_badindex():
    """The triangle with a face index past its three vertices."""
    data = bytearray(fixture_triangle())
    good = struct.pack('<3H', 0, 1, 2) * 2
    at = data.find(good)
    data[at + 10:at + 12] = struct.pack('<H', 7)
    return bytes(data)


def fixture_widelayer():
    """The triangle whose position layer claims 9 components a vertex."""
    data = bytearray(fixture_triangle())
    name = text('position')
    at = data.find(name) + len(name)
    data[at + 2] = 9
    return bytes(data)


FIXTURES = {'empty': fixture_empty, 'triangle': fixture_triangle, 'rooted': fixture_rooted, 'badindex': fixture_badindex,
            'widelayer': fixture_widelayer}


def main(argv):
    if len(argv) == 3 and argv[1] == 'check':
        with open(argv[2], 'rb') as f:
            data = f.read()
        try:
            summary = walk(data)
        except Fault as fault:
            print('FAULT %s' % fault)
            return 1
        print('OK size=%d sections=%d objects=%d links=%d dictionary=%d' % (
            summary['size'], summary['sections'], summary['objects'], summary['links'], summary['dictionary']))
        return 0
    if len(argv) == 4 and argv[1] == 'write' and argv[2] in FIXTURES:
        with open(argv[3], 'wb') as f:
            f.write(FIXTURES[argv[2]]())
        return 0
    print(__doc__)
    return 2


if __name__ == '__main__':
    sys.exit(main(sys.argv))
