#!/usr/bin/python3
"""Reads an .xlsx file with openpyxl and prints what the tests check, as JSON in the shape of
read_xls.py: each sheet's cells (type, value, number format, horizontal alignment as xlrd
numbers it), merged ranges (first row, row end, first column, column end), column widths
in 1/256 of a character, and the print setup: paper, orientation, fit to pages and the rows
repeated on every page."""
import json
import sys

import openpyxl
from openpyxl.utils import column_index_from_string

ALIGN = {None: 0, "general": 0, "left": 1, "center": 2, "right": 3}


def cell_json(cell):
    """A cell of the streaming read; a cell missing from the file is an EmptyCell."""
    value = cell.value
    if value is None:
        kind, value = ("blank" if getattr(cell, "has_style", False) else "empty"), ""
    elif isinstance(value, str):
        kind = "text"
    else:
        kind, value = "number", float(value)
    horizontal = cell.alignment.horizontal if cell.alignment else None
    return {"type": kind, "value": value, "format": cell.number_format or "General",
            "align": ALIGN.get(horizontal, horizontal)}


def print_json(sheet):
    """The page setup as a reader takes it: an attribute missing from the file is the format's
    default (portrait, one page across and down when fitted)."""
    setup = sheet.page_setup
    fitted = sheet.sheet_properties.pageSetUpPr
    return {"paper": int(setup.paperSize) if setup.paperSize is not None else None,
            "orientation": setup.orientation or "portrait",
            "fit_to_page": bool(fitted is not None and fitted.fitToPage),
            "fit_width": int(setup.fitToWidth) if setup.fitToWidth is not None else 1,
            "fit_height": int(setup.fitToHeight) if setup.fitToHeight is not None else 1,
            "title_rows": sheet.print_title_rows}


def main(path, cells_wanted):
    # The cells come from a streaming read, which keeps every cell's own format; the full read
    # gives the merged ranges and widths but makes the covered cells of a range unformatted.
    cells_book = openpyxl.load_workbook(path, read_only=True)
    book = openpyxl.load_workbook(path)
    sheets = []
    for sheet, streamed in zip(book.worksheets, cells_book.worksheets):
        nrows, ncols = streamed.max_row or 0, streamed.max_column or 0
        rows = [[cell_json(c) for c in row] for row in
                streamed.iter_rows(min_row=1, max_row=min(nrows, cells_wanted), max_col=ncols)]
        last = [cell_json(c)["value"] for row in
                streamed.iter_rows(min_row=nrows, max_row=nrows, max_col=ncols) for c in row]
        widths = {}
        for letter, dimension in sheet.column_dimensions.items():
            if dimension.customWidth:
                first = dimension.min or column_index_from_string(letter)
                for c in range(first, (dimension.max or first) + 1):
                    widths[str(c - 1)] = round(dimension.width * 256)
        sheets.append({
            "name": sheet.title,
            "nrows": nrows,
            "ncols": ncols,
            "cells": rows,
            "last_row": last if nrows else [],
            "merged": [[m.min_row - 1, m.max_row, m.min_col - 1, m.max_col]
                       for m in sheet.merged_cells.ranges],
            "widths": widths,
            "print": print_json(sheet),
        })
    json.dump({"sheets": sheets}, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 1 << 30)
