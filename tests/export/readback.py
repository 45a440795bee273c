"""Prints a workbook's first sheet as JSON, read with openpyxl: every cell as
[data type, value, number format], dates as 'YYYY-MM-DD hh:mm:ss'."""
import datetime
import json
import sys

import openpyxl


def cell_value(value):
    if isinstance(value, datetime.datetime):
        return value.isoformat(sep=' ')
    return value


# A file object, because openpyxl refuses names ending in .xls.
with open(sys.argv[1], 'rb') as f:
    book = openpyxl.load_workbook(f)
sheet = book.worksheets[0]
rows = [[[c.data_type, cell_value(c.value), c.number_format] for c in row] for row in sheet.iter_rows()]
print(json.dumps({'sheets': book.sheetnames, 'rows': rows}))
