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
  fr3_number: 2
  fr3_name: 采购入库单
  fr3_file: file:reports/goods_receipt.fr3
  modify_number: 1
  modify_datetime: 2026-01-01 00:00:00
ss_fr3:
  fr3_number: 3
  fr3_name: 销售出库单
  fr3_file: file:reports/sales_issue.fr3
  modify_number: 1
  modify_datetime: 2026-01-01 00:00:00
ss_fr3:
  fr3_number: 4
  fr3_name: 销售订单
  fr3_file: file:reports/sales_order.fr3
  modify_number: 1
  modify_datetime: 2026-01-01 00:00:00
ss_fr3:
  fr3_number: 5
  fr3_name: 调拨单
  fr3_file: file:reports/transfer.fr3
  modify_number: 1
  modify_datetime: 2026-01-01 00:00:00

ss_fr3_order:
  order_type_number: 201
  fr3_number: 1
  show_name: 采购订单
  show_index: 1
  operate_datetime: 2026-01-01 00:00:00
ss_fr3_order:
  order_type_number: 211
  fr3_number: 2
  show_name: 采购入库单
  show_index: 1
  operate_datetime: 2026-01-01 00:00:00
ss_fr3_order:
  order_type_number: 221
  fr3_number: 3
  show_name: 销售出库单
  show_index: 1
  operate_datetime: 2026-01-01 00:00:00
ss_fr3_order:
  order_type_number: 202
  fr3_number: 4
  show_name: 销售订单
  show_index: 1
  operate_datetime: 2026-01-01 00:00:00
ss_fr3_order:
  order_type_number: 231
  fr3_number: 5
  show_name: 调拨单
  show_index: 1
  operate_datetime: 2026-01-01 00:00:00

# The purchasing manager prints purchase orders and receipts, and designs none.
pv_fr3:
  order_type_number: 201
  fr3_number: 1
  role_number: 2
  f_view: 1
  f_design: 0
pv_fr3:
  order_type_number: 211
  fr3_number: 2
  role_number: 2
  f_view: 1
  f_design: 0
