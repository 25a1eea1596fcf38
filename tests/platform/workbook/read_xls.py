#!/usr/bin/python3
"""Reads an .xls file with xlrd and prints what the tests check, as JSON: each sheet's cells
(type, value, number format, horizontal alignment), merged ranges and column widths."""
import json
import sys

import xlrd

CELL_TYPES = {xlrd.XL_CELL_EMPTY: "empty", xlrd.XL_CELL_TEXT: "text",
              xlrd.XL_CELL_NUMBER: "number", xlrd.XL_CELL_BLANK: "blank"}


def main(path, cells_wanted):
    book = xlrd.open_workbook(path, formatting_info=True)
    sheets = []
    for sheet in book.sheets():
        cells = []
        for r in range(min(sheet.nrows, cells_wanted)):
            row = []
            for c in range(sheet.ncols):
                cell = sheet.cell(r, c)
                xf = book.xf_list[cell.xf_index]
                row.append({
                    "type": CELL_TYPES.get(cell.ctype, str(cell.ctype)),
                    "value": cell.value,
                    "format": book.format_map[xf.format_key].format_str,
                    "align": xf.alignment.hor_align,
                })
            cells.append(row)
        sheets.append({
            "name": sheet.name,
            "nrows": sheet.nrows,
            "ncols": sheet.ncols,
            "cells": cells,
            "last_row": [sheet.cell_value(sheet.nrows - 1, c) for c in range(sheet.ncols)]
            if sheet.nrows else [],
            "merged": [list(m) for m in sheet.merged_cells],
            "widths": {str(c): info.width for c, info in sheet.colinfo_map.items()},
        })
    names = []
    for name in book.name_obj_list:
        areas = []
        if name.result is not None and name.result.kind == xlrd.oREF:
            areas = [list(ref.coords) for ref in name.result.value]
        names.append({"name": name.name, "scope": name.scope, "areas": areas})
    json.dump({"codepage": book.codepage, "sheets": sheets, "names": names}, sys.stdout,
              ensure_ascii=False)


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 1 << 30)
