# 先进先出明细: the FIFO matches, one row per part of an issue line that a
# receipt line supplied: which issue took how much of which receipt, and the
# receipt's price that values it. Transfers take no part in FIFO costing and
# do not appear.

defaults:
  order_type_number: 312
  company_number: 1

fm_order_type:
  order_type_name: 先进先出明细
  top_height: 2
  left_width: 2
  right_width: 2
  bottom_height: 2

fm_order_table:
  table_number: 1
  table_name: im_fifo
  table_formula_name: list
  table_save_mode_number: 0
  select_sql: |
    select f.material_number, m.material_id, m.material_name,
           f.issue_date, f.issue_order_number, ih.order_id as issue_order_id, f.issue_item_number,
           f.receipt_date, f.receipt_order_number, rh.order_id as receipt_order_id, f.receipt_item_number,
           f.quantity, ri.unit_price, f.quantity * ri.unit_price as cost_amount
    from im_fifo as f
    left join dd_material_master as m on m.material_number = f.material_number
    left join im_order_head as ih on ih.order_number = f.issue_order_number
    left join im_order_head as rh on rh.order_number = f.receipt_order_number
    left join im_order_item as ri on ri.order_number = f.receipt_order_number and ri.item_number = f.receipt_item_number
    where 1=1 [search_condition]
    order by m.material_id, f.issue_date, f.issue_order_number, f.issue_item_number,
             f.receipt_date, f.receipt_order_number, f.receipt_item_number

fm_order_com:
  component_number: 1
  component_name: bar_main
  component_type_number: 15
  caption_name: 工具栏
fm_order_com:
  component_number: 2
  component_name: btn_reload
  component_type_number: 23
  parent_component_number: 1
  component_index: 1
  caption_name: 刷新
  procedure_number: 7
fm_order_com:
  component_number: 3
  component_name: btn_export
  component_type_number: 23
  parent_component_number: 1
  component_index: 2
  caption_name: 导出
  procedure_number: 6
fm_order_com:
  component_number: 4
  component_name: btn_close
  component_type_number: 23
  parent_component_number: 1
  component_index: 3
  caption_name: 关闭
  procedure_number: 4
  align_type_number: 4
fm_order_com:
  component_number: 5
  component_name: grid_list
  component_type_number: 4
  table_number: 1
  align_type_number: 5
  style_str: Indicator;ShowFooter;GroupByBox
fm_order_com:
  component_number: 6
  component_name: col_material_id
  component_type_number: 47
  parent_component_number: 5
  component_index: 1
  field_name: material_id
  caption_name: 物料编码
  component_width: 90
  style_str: footercount
fm_order_com:
  component_number: 7
  component_name: col_material_name
  component_type_number: 47
  parent_component_number: 5
  component_index: 2
  field_name: material_name
  caption_name: 物料名称
  component_width: 140
fm_order_com:
  component_number: 8
  component_name: col_issue_date
  component_type_number: 43
  parent_component_number: 5
  component_index: 3
  field_name: issue_date
  caption_name: 出库日期
  component_width: 100
  f_unable: 1
fm_order_com:
  component_number: 9
  component_name: col_issue_order_id
  component_type_number: 47
  parent_component_number: 5
  component_index: 4
  field_name: issue_order_id
  caption_name: 出库单号
  component_width: 120
fm_order_com:
  component_number: 10
  component_name: col_issue_item_number
  component_type_number: 47
  parent_component_number: 5
  component_index: 5
  field_name: issue_item_number
  caption_name: 出库行
  component_width: 64
fm_order_com:
  component_number: 11
  component_name: col_receipt_date
  component_type_number: 43
  parent_component_number: 5
  component_index: 6
  field_name: receipt_date
  caption_name: 入库日期
  component_width: 100
  f_unable: 1
fm_order_com:
  component_number: 12
  component_name: col_receipt_order_id
  component_type_number: 47
  parent_component_number: 5
  component_index: 7
  field_name: receipt_order_id
  caption_name: 入库单号
  component_width: 120
fm_order_com:
  component_number: 13
  component_name: col_receipt_item_number
  component_type_number: 47
  parent_component_number: 5
  component_index: 8
  field_name: receipt_item_number
  caption_name: 入库行
  component_width: 64
fm_order_com:
  component_number: 14
  component_name: col_quantity
  component_type_number: 45
  parent_component_number: 5
  component_index: 9
  field_name: quantity
  caption_name: 数量
  component_width: 90
  edit_format: ",0.00;-,0.00"
  style_str: footersum
  f_unable: 1
fm_order_com:
  component_number: 15
  component_name: col_unit_price
  component_type_number: 45
  parent_component_number: 5
  component_index: 10
  field_name: unit_price
  caption_name: 入库单价
  component_width: 90
  edit_format: ",0.0000;-,0.0000"
  f_unable: 1
fm_order_com:
  component_number: 16
  component_name: col_cost_amount
  component_type_number: 45
  parent_component_number: 5
  component_index: 11
  field_name: cost_amount
  caption_name: 成本金额
  component_width: 100
  edit_format: ",0.00;-,0.00"
  style_str: footersum
  f_unable: 1

ss_order_type_company:
  f_purview: 1

pv_order_type:
  role_number: 1
  f_view: 1
