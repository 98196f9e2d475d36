# Print templates of the documents: the company head, the document's head
# fields, its lines with units and warehouses, the totals with the amount in
# capital numerals and the signature lines. The files are the templates as
# the designer stores them; each document type offers its one template.

ss_fr3:
  fr3_number: 1
  fr3_name: 采购订单
  fr3_file: file:reports/purchase_order.fr3
  modify_number: 1
  modify_datetime: 2026-01-01 00:00:00
ss_fr3:
