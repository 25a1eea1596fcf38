#!/usr/bin/python3
"""Derives a form font from one face of a CJK font.

Qt's PDF writer gives each glyph of an embedded font the lowest code point that the font maps
to it. Noto CJK draws 大 and the Kangxi radical ⼤ (and 力 and ⼒, ～ and 〜, 　 and the em space,
...) with one glyph, so the text of a PDF said ⼤ where the form printed 大. The derived font
holds only the characters of the BMP that share a glyph with another one, each with a copy of
its own; the forms try it before the original face, which draws every other character.

usage: derive_form_font.py SOURCE INDEX FAMILY NEW_FAMILY OUTPUT
  SOURCE, INDEX  the font file and the face in it (fc-match's %{file} and %{index})
  FAMILY         the face's family, checked against the file
  NEW_FAMILY     the derived font's family: the SIL Open Font License asks a modified font
                 for a name of its own, and Noto is a trademark
"""

import collections
import sys

from fontTools import subset
from fontTools.misc.psCharStrings import T2CharString
from fontTools.ttLib import TTFont


def shared_glyph_groups(font):
    """The BMP code points of every glyph that more than one of them maps to."""
    by_glyph = collections.defaultdict(list)
    for code, glyph in font.getBestCmap().items():
        if code < 0x10000:
            by_glyph[glyph].append(code)
    return [sorted(codes) for codes in by_glyph.values() if len(codes) > 1]


def keep_only(font, codes):
    options = subset.Options()
    options.layout_features = []
    options.drop_tables += ["GSUB", "GPOS", "GDEF", "BASE", "vhea", "vmtx", "VORG"]
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.name_legacy = True
    options.notdef_outline = True
    options.desubroutinize = True  # so a copied charstring needs no subroutines
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=codes)
    subsetter.subset(font)


def give_each_code_its_glyph(font, groups):
    """The first code point of a group keeps the glyph; each other one gets a copy."""
    top = font["CFF "].cff.topDictIndex[0]
    charstrings = top.CharStrings
    order = list(font.getGlyphOrder())
    used_cids = {int(name[3:]) for name in order if name.startswith("cid")}
    free_cids = (cid for cid in range(top.CIDCount - 1, 0, -1) if cid not in used_cids)
    metrics = font["hmtx"].metrics
    best = font.getBestCmap()
    for codes in groups:
        source = best[codes[0]]
        charstring, fd = charstrings.getItemAndSelector(source)
        charstring.decompile()
        for code in codes[1:]:
            name = "cid%05d" % next(free_cids)
            charstrings.charStringsIndex.append(T2CharString(
                program=list(charstring.program), private=charstring.private,
                globalSubrs=charstring.globalSubrs))
            charstrings.charStrings[name] = len(charstrings.charStringsIndex) - 1
            top.FDSelect.gidArray.append(fd)
            metrics[name] = metrics[source]
            order.append(name)
            for table in font["cmap"].tables:
                if code in table.cmap:
                    table.cmap[code] = name
    top.charset = order
    font.setGlyphOrder(order)


def rename(font, family, new_family):
    names = font["name"]
    style = names.getDebugName(2)
    postscript = new_family.replace(" ", "") + "-" + style.replace(" ", "")
    version = names.getDebugName(5)
    for record in list(names.names):
        if record.nameID in (1, 4, 16):
            record.string = record.toUnicode().replace(family, new_family)
    names.setName(postscript, 6, 3, 1, 0x409)
    names.setName(f"{version};{postscript}", 3, 3, 1, 0x409)
    names.setName(f"{new_family} is derived from {family}: only the characters that share "
                  "a glyph with another one, each with a glyph of its own.", 10, 3, 1, 0x409)
    cff = font["CFF "].cff
    old_postscript = cff.fontNames[0]
    cff.fontNames[0] = postscript
    top = cff.topDictIndex[0]
    top.FullName = f"{new_family} {style}"
    top.FamilyName = new_family
    for fd in getattr(top, "FDArray", []):
        fd.FontName = fd.FontName.replace(old_postscript, postscript)


def main(argv):
    if len(argv) != 6:
        sys.exit(__doc__)
    source, index, family, new_family, output = argv[1:]
    font = TTFont(source, fontNumber=int(index), recalcTimestamp=False)  # same bytes each build
    found = font["name"].getDebugName(1)
    if found != family:
        sys.exit(f"{source} face {index} is {found}, not {family}")
    if "CFF " not in font:
        sys.exit(f"{family}: only fonts with CFF outlines are handled")
    groups = shared_glyph_groups(font)
    keep_only(font, [code for codes in groups for code in codes])
    give_each_code_its_glyph(font, groups)
    rename(font, family, new_family)
    font.save(output)


if __name__ == "__main__":
    main(sys.argv)
