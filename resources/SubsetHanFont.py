#!/usr/bin/python3
# Makes the program's Chinese font: the glyphs of WenQuanYi Micro Hei (the face that
# fontconfig falls back to for Chinese in the program's windows) for exactly the CJK
# characters that the given source files hold, and for printable Latin-1 (the menu bar's
# font, whose titles mix both; with it fontconfig and Qt count the face as a Latin one),
# under a family name of its own. Drawing the program's texts then needs neither
# fontconfig's fallback search nor the 5 MB collection. Run by Debian's python3, which
# has Debian's fontTools (fonttools).
#
#   SubsetHanFont.py <collection.ttc> <face family> <new family> <out.ttf> <source>...

import sys

from fontTools import subset
from fontTools.ttLib import TTCollection

# Ideographs, their punctuation and symbols, kana, full-width forms: what a Latin
# interface font lacks and the Chinese face draws.
CJK_RANGES = (
    (0x2E80, 0x9FFF),
    (0xF900, 0xFAFF),
    (0xFE10, 0xFE1F),
    (0xFE30, 0xFE4F),
    (0xFF00, 0xFFEF),
    (0x20000, 0x3FFFF),
)


def code_points(paths):
    points = set()
    for path in paths:
        with open(path, encoding="utf-8") as source:
            points.update(ord(c) for c in source.read())
    cjk = {p for p in points if any(low <= p <= high for low, high in CJK_RANGES)}
    return sorted(cjk | set(range(0x20, 0x7F)) | set(range(0xA0, 0x100)))


def face_named(collection, family):
    for face in collection.fonts:
        if face["name"].getDebugName(1) == family:
            return face
    sys.exit(f"SubsetHanFont: no face '{family}' in the collection")


def main():
    if len(sys.argv) < 6:
        sys.exit("usage: SubsetHanFont.py <collection.ttc> <face family> <new family> <out.ttf> <source>...")
    collection_path, face_family, new_family, out_path = sys.argv[1:5]
    points = code_points(sys.argv[5:])
    font = face_named(TTCollection(collection_path), face_family)
    missing = [p for p in points if p not in font.getBestCmap()]
    if missing:
        sys.exit("SubsetHanFont: the face lacks " + " ".join(f"U+{p:04X}" for p in missing))

    options = subset.Options()
    options.name_IDs = [0, 1, 2, 3, 4, 5, 6, 16, 17]
    options.drop_tables.append("FFTM")  # FontForge's time stamps
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=points)
    subsetter.subset(font)

    for record in font["name"].names:
        if record.nameID in (1, 4, 16):
            record.string = new_family
        elif record.nameID == 6:
            record.string = new_family.replace(" ", "")
    font.save(out_path)


if __name__ == "__main__":
    main()
