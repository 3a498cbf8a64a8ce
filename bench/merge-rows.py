#!/usr/bin/python3
# The merge benchmark's rows for its forms, and the check that a merged output holds them.
# FORM is one of: order (make-merge-template.py), office (office-form.pdf, exported by
# LibreOffice), stub (make-stub-form.py).
#   merge-rows.py write FORM N ROWS.csv
#                     writes a title row (the fields' full names) and N data rows,
#                     Shift-JIS, CRLF: realistic order data in English and Japanese, some
#                     values quoted because they hold commas; check boxes and radio groups
#                     get state names
#   merge-rows.py check FORM OUT.pdf ROWS.csv
#                     exits non-zero unless every widget on every page of OUT.pdf (read
#                     with qpdf --json) shows its row's value: a text field's value, a
#                     check box's state on each of its widgets, a radio group's state on
#                     exactly one of its widgets and Off on the others
import json
import random
import re
import subprocess
import sys

JAPANESE_NAMES = ["山田 太郎", "佐藤 花子", "鈴木 一郎", "高橋 美咲", "田中 健太", "伊藤 由美", "渡辺 翔",
                  "中村 陽子", "小林 大輔", "加藤 愛"]
ENGLISH_NAMES = ["John Smith", "Maria Garcia", "Chen Wei", "Anna Kowalski", "David Brown", "Yuki Tanaka",
                 "Emma Wilson", "Lars Nilsson", "Priya Sharma", "Tom O'Neill"]
COMPANIES = ["Acme Trading Ltd.", "Blue River Foods", "Northwind Systems", "Sakura Design Office",
             "Harbor Logistics Inc.", "株式会社山田商事", "有限会社鈴木工務店", "東洋精機株式会社",
             "みなと不動産株式会社"]
DEPARTMENTS = ["Purchasing", "General Affairs", "Sales Dept. 2", "IT Support", "経理部", "総務課",
               "ソフト開発部", "代表取締役室"]
ADDRESSES = ["\"1-2-3 Shiba, Minato-ku, Tokyo\"", "\"4-5-6 Umeda, Kita-ku, Osaka\"",
             "12 Nishiki 3-chome Naka-ku Nagoya", "東京都港区芝1-2-3", "大阪府大阪市北区梅田2-4-9",
             "福岡県福岡市博多区博多駅前3-1-1", "北海道札幌市中央区北一条西5-7"]
BUILDINGS = ["Sunrise Bldg. 5F", "Room 1203 Harbor Tower", "Kanda Square 11F", "Annex B", "グランドビル 7階",
             "第二森ビル 302号室", "駅前センタービル 地下1階"]
ITEMS = ["A4 copy paper 500 sheets", "Ballpoint pen black (box of 10)", "Stapler HD-10",
         "Clear file folders A4", "Whiteboard marker set", "Toner cartridge TN-2410", "コピー用紙 A4 500枚",
         "ボールペン 黒 10本入", "付箋 75mm角 (5冊)", "ファイルボックス 青"]
NOTES = ["Leave at reception", "Please call before delivery", "Deliver after 2 pm", "Gate code 4711",
         "Invoice to head office", "午前中配達希望", "不在時は管理人室へお預けください", "請求書は別送でお願いします"]
REPRESENTATIVES = ["Kenji Mori (ext. 214)", "Sarah Lee (ext. 108)", "森 健二 (内線214)", "松本 さくら (内線305)"]
PAYMENTS = ["Bank transfer", "Credit card", "Cash on delivery", "Monthly invoice"]
CITIES = ["Tokyo", "Osaka", "Nagoya", "Sapporo", "Fukuoka", "港区", "大阪市北区", "札幌市中央区"]
STREETS = ["\"1-2-3 Shiba, Minato-ku\"", "4-5-6 Umeda", "12 Nishiki 3-chome", "芝1-2-3", "梅田2-4-9",
           "博多駅前3-1-1", "北一条西5-7 グランドビル 7階"]


def email(name):
    return re.sub(r"[^a-z.]", "", name.lower().replace(" ", ".")) + "@example.com"


def quoted_amount(yen):
    # A thousands separator makes the value quoted, as spreadsheets write it.
    return '"{:,}"'.format(yen) if yen >= 1000 else str(yen)


def postal_code(rng):
    return "%03d-%04d" % (rng.randrange(100, 999), rng.randrange(10000))


def phone(rng):
    return "0%d-%04d-%04d" % (rng.choice([3, 6, 52, 90]), rng.randrange(10000), rng.randrange(10000))


def order_row(number, rng):
    customer = rng.choice(JAPANESE_NAMES + ENGLISH_NAMES)
    contact = rng.choice(ENGLISH_NAMES)
    return {
        "order_no": "ORD-%07d" % number,
        "order_date": "2026-12-%02d" % (1 + number % 28),
        "customer": customer,
        "company": rng.choice(COMPANIES),
        "department": rng.choice(DEPARTMENTS),
        "contact": contact,
        "postal_code": postal_code(rng),
        "phone": phone(rng),
        "address1": rng.choice(ADDRESSES),
        "address2": rng.choice(BUILDINGS),
        "email": email(contact),
        "reference": "PO-2026-%05d" % rng.randrange(100000),
        "item1": rng.choice(ITEMS),
        "qty1": str(rng.randrange(1, 50)),
        "item2": rng.choice(ITEMS),
        "qty2": str(rng.randrange(1, 20)),
        "amount": quoted_amount(rng.randrange(300, 250000)),
        "delivery_date": "2027-01-%02d" % rng.randrange(4, 29),
        "notes": rng.choice(NOTES),
        "sales_rep": rng.choice(REPRESENTATIVES),
        "express": rng.choice(["Yes", "Off"]),
        "receipt": rng.choice(["Yes", "Off"]),
        "payment": rng.choice(PAYMENTS),
    }


def office_row(number, rng):
    contact = rng.choice(ENGLISH_NAMES)
    return {
        "order_no": "ORD-%07d" % number,
        "order_date": "2026-12-%02d" % (1 + number % 28),
        "customer": rng.choice(JAPANESE_NAMES + ENGLISH_NAMES),
        "company": rng.choice(COMPANIES),
        "contact": contact,
        "phone": phone(rng),
        "email": email(contact),
        "address.street": rng.choice(STREETS),
        "address.city": rng.choice(CITIES),
        "address.zip": postal_code(rng),
        "item": rng.choice(ITEMS),
        "qty": str(rng.randrange(1, 50)),
        "amount": quoted_amount(rng.randrange(300, 250000)),
        "delivery_date": "2027-01-%02d" % rng.randrange(4, 29),
        "notes": rng.choice(NOTES),
        "delivery": rng.choice(["standard", "express", "pickup"]),
        "payment": rng.choice(["bank", "card", "cash", "invoice"]),
        "gift_wrap": rng.choice(["Yes", "Off"]),
        "receipt": rng.choice(["Yes", "Off"]),
        "delivery_time": rng.choice(["Morning", "12-14", "14-16", "16-18", "18-21"]),
    }


def stub_row(number, rng):
    return {
        "slip_no": "DN-%06d" % number,
        "date": "2026-12-%02d" % (1 + number % 28),
        "customer": rng.choice(JAPANESE_NAMES + ENGLISH_NAMES),
        "address": rng.choice(ADDRESSES),
        "postal_code": postal_code(rng),
        "phone": phone(rng),
        "item": rng.choice(ITEMS),
        "amount": quoted_amount(rng.randrange(300, 250000)),
        "paid": rng.choice(["Yes", "Off"]),
        "express": rng.choice(["Yes", "Off"]),
    }


# Each form: its row maker, and the kind of its button fields (the others are text).
FORMS = {
    "order": (order_row, {"express": "check", "receipt": "check"}),
    "office": (office_row, {"delivery": "radio", "payment": "radio", "gift_wrap": "check", "receipt": "check"}),
    "stub": (stub_row, {"paid": "check", "express": "check"}),
}


def write(form, count, path):
    make_row = FORMS[form][0]
    rng = random.Random(20261214)
    rows = [make_row(number, rng) for number in range(1, count + 1)]
    lines = [",".join(rows[0])] + [",".join(row.values()) for row in rows]
    with open(path, "wb") as out:
        out.write(("\r\n".join(lines) + "\r\n").encode("cp932"))


def expected_rows(path):
    with open(path, "rb") as data:
        lines = data.read().decode("cp932").split("\r\n")
    titles = lines[0].split(",")
    rows = []
    for line in lines[1:]:
        if line:
            values = re.findall(r'"[^"]*"|[^,]+', line)
            rows.append(dict(zip(titles, (value.strip('"') for value in values))))
    return rows


def widgets(pdf):
    """(page, field name without the merge's renaming) -> [(value, appearance state)], a pair per widget."""
    form = json.loads(subprocess.run(["qpdf", "--json", "--json-key=acroform", pdf], check=True,
                                     capture_output=True).stdout)["acroform"]
    seen = {}
    for field in form["fields"]:
        name = ".".join(re.sub(r"[-+]\d+$", "", part) for part in field["fullname"].split("."))
        value = field["value"] or ""
        value = value[2:] if value.startswith("u:") else value.lstrip("/")
        state = (field["annotation"].get("appearancestate") or "").lstrip("/")
        seen.setdefault((field["pageposfrom1"], name), []).append((value, state))
    return seen


def check(form, pdf, path):
    kinds = FORMS[form][1]
    seen = widgets(pdf)
    wrong = []
    for page, row in enumerate(expected_rows(path), 1):
        for name, want in row.items():
            got = seen.get((page, name), [])
            kind = kinds.get(name, "text")
            if kind == "text":
                good = [value for value, _ in got] == [want] * len(got)
            elif kind == "check":
                good = got == [(want, want)] * len(got)
            else:
                states = sorted(state for _, state in got)
                good = [value for value, _ in got] == [want] * len(got) and states == sorted(
                    [want] + ["Off"] * (len(got) - 1))
            if not got or not good:
                wrong.append("page %d, field %s: %r, not %r" % (page, name, got, want))
    for line in wrong[:10]:
        print("merge-rows.py: " + line, file=sys.stderr)
    return 1 if wrong else 0


def main():
    if len(sys.argv) == 5 and sys.argv[1] == "write" and sys.argv[2] in FORMS:
        write(sys.argv[2], int(sys.argv[3]), sys.argv[4])
        return 0
    if len(sys.argv) == 5 and sys.argv[1] == "check" and sys.argv[2] in FORMS:
        return check(sys.argv[2], sys.argv[3], sys.argv[4])
    print("usage: merge-rows.py write FORM N ROWS.csv | check FORM OUT.pdf ROWS.csv (FORM: %s)"
          % ", ".join(FORMS), file=sys.stderr)
    return 2


sys.exit(main())
