#!/usr/bin/python3
"""Turns the export's text file (code page 950, tab-separated) into an .xls workbook with
xlwt, as a spreadsheet's import would: columns 1 to 4 as text, numbers as numbers, the title
merged over every column; the peer the export is timed against.
    xlwt_convert.py IN.txt OUT.xls"""
import re
import sys

import xlwt

NUMBER = re.compile(r"^[+-]?(\d{1,3}(,\d{3})+|\d+(\.\d*)?|\.\d+)$")


def main(source, target):
    with open(source, encoding="cp950", newline="") as f:
        lines = f.read().split("\r\n")
    if lines and lines[-1] == "":
        lines.pop()
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("KP64480")
    thousands = xlwt.easyxf(num_format_str="#,##0")
    columns = max(len(line.split("\t")) for line in lines)
    sheet.write_merge(0, 0, 0, columns - 1, lines[0])
    for r, line in enumerate(lines[1:], start=1):
        for c, field in enumerate(line.split("\t")):
            if not field:
                continue
            if c >= 4 and NUMBER.match(field.strip()):
                sheet.write(r, c, float(field.replace(",", "")), thousands)
            else:
                sheet.write(r, c, field)
    book.save(target)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
