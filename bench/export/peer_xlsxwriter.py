"""The peer of the export benchmark: writes the rows of a tab-separated file
(header line first) with python3-xlsxwriter, as the Linux writer stores them:
column A numbers, column B date-times in "yyyy-MM-dd hh:mm:ss", the rest
text-formatted texts. Prints the seconds the workbook took, reading excluded."""
import datetime
import sys
import time

import xlsxwriter

source, target = sys.argv[1], sys.argv[2]
with open(source, encoding='utf-8') as f:
    lines = [line.rstrip('\n').split('\t') for line in f]
headers, rows = lines[0], lines[1:]

start = time.perf_counter()
book = xlsxwriter.Workbook(target, {'constant_memory': True})
sheet = book.add_worksheet()
date_format = book.add_format({'num_format': 'yyyy-MM-dd hh:mm:ss'})
text_format = book.add_format({'num_format': '@'})
for c, header in enumerate(headers):
    sheet.write_string(0, c, header)
for r, row in enumerate(rows, start=1):
    sheet.write_number(r, 0, int(row[0]))
    sheet.write_datetime(r, 1, datetime.datetime.fromisoformat(row[1]), date_format)
    for c in range(2, len(row)):
        sheet.write_string(r, c, row[c], text_format)
book.close()
print(f'{time.perf_counter() - start:.3f}')
