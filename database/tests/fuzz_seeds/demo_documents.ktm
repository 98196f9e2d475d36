# One purchase order of the demonstration company.

im_order_head:
  order_number: 1
  order_type_number: 201
  order_id: PO-2024-0001
  order_date: 2024-06-03 00:00:00
  vendor_number: 1
  tax_rate: 13
  main_item_count: 3
  main_item_value_er: 68.5
  remark: 首批五金件
  operator_number: 1
  operate_datetime: 2024-06-03 09:30:00
  verify_class_number: 0
  f_verify: 0
  f_delete: 0

defaults:
  order_number: 1
  order_type_number: 201
  order_date: 2024-06-03 00:00:00
  f_delete: 0
  operator_number: 1

im_order_item:
  item_number: 1
  item_index: 1
  material_number: 1
  order_quantity: 100
  order_unit_number: 1
  unit_number: 1
  order_factor1: 1
  order_factor2: 1
  quantity: 100
  unit_price: 0.35
  total_value_er: 35
im_order_item:
  item_number: 2
  item_index: 2
  material_number: 2
  order_quantity: 200
  order_unit_number: 1
  unit_number: 1
  order_factor1: 1
  order_factor2: 1
  quantity: 200
  unit_price: 0.08
  total_value_er: 16
im_order_item:
  item_number: 3
  item_index: 3
  material_number: 4
  order_quantity: 2
  order_unit_number: 3
  unit_number: 3
  order_factor1: 1
  order_factor2: 1
  quantity: 2
  unit_price: 8.75
  total_value_er: 17.5
