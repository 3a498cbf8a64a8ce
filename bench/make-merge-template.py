#!/usr/bin/python3
# Writes the merge benchmark's form: a one-page A4 order form with 20 text fields, two
# check boxes and a combo box, labels in Helvetica and the Japanese CID font
# HeiseiKakuGo-W5, a JPEG logo, ruled boxes and small print.
# Usage: /usr/bin/python3 bench/make-merge-template.py LOGO.jpg OUT.pdf
import sys

from reportlab import rl_config
from reportlab.lib.pagesizes import A4
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.cidfonts import UnicodeCIDFont
from reportlab.pdfgen import canvas

JAPANESE = "HeiseiKakuGo-W5"

# The text fields in page order: name, Japanese label, English label, width in columns (1 or 2).
TEXT_FIELDS = [
    ("order_no", "注文番号", "Order No.", 1),
    ("order_date", "注文日", "Order date", 1),
    ("customer", "お客様名", "Customer", 1),
    ("company", "会社名", "Company", 1),
    ("department", "部署", "Department", 1),
    ("contact", "ご担当者", "Contact person", 1),
    ("postal_code", "郵便番号", "Postal code", 1),
    ("phone", "電話番号", "Phone", 1),
    ("address1", "住所", "Address", 2),
    ("address2", "建物名", "Building", 2),
    ("email", "メール", "E-mail", 1),
    ("reference", "お客様参照番号", "Your reference", 1),
    ("item1", "品名 1", "Item 1", 1),
    ("qty1", "数量 1", "Quantity 1", 1),
    ("item2", "品名 2", "Item 2", 1),
    ("qty2", "数量 2", "Quantity 2", 1),
    ("amount", "合計金額 (円)", "Total (JPY)", 1),
    ("delivery_date", "納品希望日", "Delivery date", 1),
    ("notes", "備考", "Notes", 2),
    ("sales_rep", "弊社担当", "Sales representative", 2),
]
CHECK_BOXES = [
    ("express", "速達", "Express delivery"),
    ("receipt", "領収書要", "Receipt required"),
]
PAYMENT_OPTIONS = ["Bank transfer", "Credit card", "Cash on delivery", "Monthly invoice"]

SMALL_PRINT = [
    ("ご注文内容に誤りがある場合は、お手数ですが納品日の三営業日前までにご連絡ください。",
     "Please tell us of any error in this order at least three business days before delivery."),
    ("価格はすべて税込です。送料は一回のご注文につき全国一律です。",
     "All prices include consumption tax. Shipping is one flat rate per order across Japan."),
    ("お客様の個人情報は、ご注文の処理とお届けのためにのみ使用いたします。",
     "Your personal data is used only to process and deliver this order."),
    ("返品は商品到着後八日以内、未開封のものに限りお受けいたします。",
     "Returns are accepted within eight days of arrival, for unopened goods only."),
    ("お支払いが期日までに確認できない場合、出荷を保留させていただくことがあります。",
     "Shipment may be held when payment has not been received by the due date."),
]

LEFT = 40
RIGHT = 555
COLUMN = (RIGHT - LEFT) / 2
ROW_HEIGHT = 40
FIELD_HEIGHT = 18


def header(c, logo):
    c.drawImage(logo, LEFT, 768, width=96, height=48)
    c.setFont(JAPANESE, 20)
    c.drawString(150, 796, "ご注文書")
    c.setFont("Helvetica-Bold", 13)
    c.drawString(150, 778, "ORDER FORM")
    c.setFont("Helvetica", 7)
    for i, line in enumerate(["Morrin Office Supplies Co., Ltd.", "2-14-7 Kanda Jimbocho, Chiyoda-ku",
                              "Tokyo 101-0051, Japan", "Tel 03-5555-0142  Fax 03-5555-0143",
                              "orders@morrin-supplies.example"]):
        c.drawRightString(RIGHT, 808 - 9 * i, line)
    c.setFont(JAPANESE, 7)
    c.drawRightString(RIGHT, 758, "モリン事務用品株式会社　東京都千代田区神田神保町2-14-7")
    c.setLineWidth(1.5)
    c.line(LEFT, 750, RIGHT, 750)


def label(c, x, y, japanese, english):
    c.setFont(JAPANESE, 8)
    c.drawString(x + 4, y + FIELD_HEIGHT + 6, japanese)
    c.setFont("Helvetica", 6.5)
    c.drawString(x + 6 + pdfmetrics.stringWidth(japanese, JAPANESE, 8), y + FIELD_HEIGHT + 6, english)


def text_fields(c, top):
    form = c.acroForm
    column = 0
    y = top
    for name, japanese, english, span in TEXT_FIELDS:
        if span == 2 and column == 1:
            column, y = 0, y - ROW_HEIGHT
        x = LEFT + column * COLUMN
        width = COLUMN * span - 8
        label(c, x, y, japanese, english)
        form.textfield(name=name, x=x + 4, y=y, width=width, height=FIELD_HEIGHT,
                       fontName="Helvetica", fontSize=9, borderWidth=0.5, borderColor=None,
                       fillColor=None, maxlen=0)
        column += span
        if column >= 2:
            column, y = 0, y - ROW_HEIGHT
    return y


def options(c, y):
    form = c.acroForm
    c.setLineWidth(0.5)
    c.rect(LEFT, y - 8, RIGHT - LEFT, 36)
    x = LEFT + 8
    for name, japanese, english in CHECK_BOXES:
        form.checkbox(name=name, x=x, y=y, size=12, buttonStyle="check", borderWidth=0.5)
        c.setFont(JAPANESE, 8)
        c.drawString(x + 16, y + 6, japanese)
        c.setFont("Helvetica", 6.5)
        c.drawString(x + 16, y - 2, english)
        x += 110
    c.setFont(JAPANESE, 8)
    c.drawString(x + 10, y + 6, "お支払方法")
    c.setFont("Helvetica", 6.5)
    c.drawString(x + 10, y - 2, "Payment")
    form.choice(name="payment", value=PAYMENT_OPTIONS[0], options=PAYMENT_OPTIONS,
                x=x + 60, y=y - 3, width=150, height=FIELD_HEIGHT, fontName="Helvetica", fontSize=9,
                borderWidth=0.5, fieldFlags="combo")


def boxes(c, top, bottom):
    c.setLineWidth(0.5)
    c.setStrokeGray(0.6)
    c.rect(LEFT, bottom, RIGHT - LEFT, top - bottom)
    c.line(LEFT + COLUMN, bottom, LEFT + COLUMN, top)
    y = top - ROW_HEIGHT
    while y > bottom:
        c.line(LEFT, y, RIGHT, y)
        y -= ROW_HEIGHT
    c.setStrokeGray(0)


def signature_boxes(c, y):
    c.setLineWidth(0.5)
    titles = [("受付", "Received"), ("確認", "Checked"), ("承認", "Approved"), ("出荷", "Shipped")]
    width = 60
    x = RIGHT - width * len(titles)
    for japanese, english in titles:
        c.rect(x, y, width, 16)
        c.rect(x, y - 44, width, 44)
        c.setFont(JAPANESE, 7)
        c.drawCentredString(x + width / 2, y + 5, japanese + " " + english)
        x += width
    c.setFont(JAPANESE, 8)
    c.drawString(LEFT, y + 4, "社内使用欄")
    c.setFont("Helvetica", 6.5)
    c.drawString(LEFT, y - 6, "For office use only. Do not write in the boxes on the right.")


def small_print(c, y):
    c.setLineWidth(0.3)
    c.line(LEFT, y + 12, RIGHT, y + 12)
    for japanese, english in SMALL_PRINT:
        c.setFont(JAPANESE, 6)
        c.drawString(LEFT, y, "※ " + japanese)
        c.setFont("Helvetica", 5.5)
        c.drawString(LEFT + 8, y - 7, english)
        y -= 17
    c.setFont("Helvetica", 5.5)
    c.drawRightString(RIGHT, 24, "Form MO-ORD-07 (rev. 2026-04)   1/1")


def main():
    logo, out = sys.argv[1:3]
    rl_config.useA85 = 0  # the JPEG logo goes in as it is, binary
    pdfmetrics.registerFont(UnicodeCIDFont(JAPANESE))
    c = canvas.Canvas(out, pagesize=A4, pageCompression=1)
    c.setTitle("Order form")
    c.setAuthor("Morrin Office Supplies")
    header(c, logo)
    top = 730
    bottom = text_fields(c, top - ROW_HEIGHT + 8) + ROW_HEIGHT - 8
    boxes(c, top, bottom)
    options(c, bottom - 34)
    signature_boxes(c, bottom - 80)
    small_print(c, bottom - 150)
    c.showPage()
    c.save()


main()
