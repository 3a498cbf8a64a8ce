#!/usr/bin/python3
# The merge benchmark's rows for the form of make-merge-template.py, and the check that a
# merged output holds them.
#   merge-rows.py write N ROWS.csv    writes a title row and N data rows, Shift-JIS, CRLF:
#                                     realistic order data in English and Japanese, some
#                                     values quoted because they hold commas
#   merge-rows.py check OUT.pdf ROWS.csv
#                                     exits non-zero unless every page of OUT.pdf (read with
#                                     qpdf --json) has its row's values in its 23 fields and
#                                     the check boxes show the state they were given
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
TITLES = ["order_no", "order_date", "customer", "company", "department", "contact", "postal_code", "phone",
          "address1", "address2", "email", "reference", "item1", "qty1", "item2", "qty2", "amount",
          "delivery_date", "notes", "sales_rep", "express", "receipt", "payment"]


def email(name):
    return re.sub(r"[^a-z.]", "", name.lower().replace(" ", ".")) + "@example.com"


def quoted_amount(yen):
    # A thousands separator makes the value quoted, as spreadsheets write it.
    return '"{:,}"'.format(yen) if yen >= 1000 else str(yen)


def row(number, rng):
    customer = rng.choice(JAPANESE_NAMES + ENGLISH_NAMES)
    contact = rng.choice(ENGLISH_NAMES)
    return [
        "ORD-%07d" % number,
        "2026-12-%02d" % (1 + number % 28),
        customer,
        rng.choice(COMPANIES),
        rng.choice(DEPARTMENTS),
        contact,
        "%03d-%04d" % (rng.randrange(100, 999), rng.randrange(10000)),
        "0%d-%04d-%04d" % (rng.choice([3, 6, 52, 90]), rng.randrange(10000), rng.randrange(10000)),
        rng.choice(ADDRESSES),
        rng.choice(BUILDINGS),
        email(contact),
        "PO-2026-%05d" % rng.randrange(100000),
        rng.choice(ITEMS),
        str(rng.randrange(1, 50)),
        rng.choice(ITEMS),
        str(rng.randrange(1, 20)),
        quoted_amount(rng.randrange(300, 250000)),
        "2027-01-%02d" % rng.randrange(4, 29),
        rng.choice(NOTES),
        rng.choice(REPRESENTATIVES),
        rng.choice(["Yes", "Off"]),
        rng.choice(["Yes", "Off"]),
        rng.choice(PAYMENTS),
    ]


def write(count, path):
    rng = random.Random(20261214)
    lines = [",".join(TITLES)]
    lines.extend(",".join(row(number, rng)) for number in range(1, count + 1))
    with open(path, "wb") as out:
        out.write(("\r\n".join(lines) + "\r\n").encode("cp932"))


def expected_rows(path):
    with open(path, "rb") as data:
        lines = data.read().decode("cp932").split("\r\n")
    rows = []
    for line in lines[1:]:
        if line:
            values = re.findall(r'"[^"]*"|[^,]+', line)
            rows.append(dict(zip(TITLES, (value.strip('"') for value in values))))
    return rows


def check(pdf, path):
    rows = expected_rows(path)
    form = json.loads(subprocess.run(["qpdf", "--json", "--json-key=acroform", pdf], check=True,
                                     capture_output=True).stdout)["acroform"]
    seen = {}
    for field in form["fields"]:
        name = re.sub(r"[-+]\d+$", "", field["fullname"])
        page = field["pageposfrom1"]
        value = field["value"] or ""
        if field["fieldtype"] == "/Btn":
            state = field["annotation"].get("appearancestate") or ""
            value = value.lstrip("/") + " " + state.lstrip("/")
        elif value.startswith("u:"):
            value = value[2:]
        seen[(page, name)] = value
    wrong = []
    for page, values in enumerate(rows, 1):
        for name in TITLES:
            want = values[name]
            if name in ("express", "receipt"):
                want = want + " " + want
            got = seen.get((page, name))
            if got != want:
                wrong.append("page %d, field %s: %r, not %r" % (page, name, got, want))
    for line in wrong[:10]:
        print("merge-rows.py: " + line, file=sys.stderr)
    return 1 if wrong else 0


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "write":
        write(int(sys.argv[2]), sys.argv[3])
        return 0
    if len(sys.argv) == 4 and sys.argv[1] == "check":
        return check(sys.argv[2], sys.argv[3])
    print("usage: merge-rows.py write N ROWS.csv | check OUT.pdf ROWS.csv", file=sys.stderr)
    return 2


sys.exit(main())
