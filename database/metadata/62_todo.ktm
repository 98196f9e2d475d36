# 待办业务: the purchase orders that still wait to be verified, oldest first;
# opened from the menu page floating inside it.

defaults:
  order_type_number: 236
  company_number: 1

fm_order_type:
  order_type_name: 待办业务
  top_height: 2
  left_width: 2
  right_width: 2
  bottom_height: 2
  form_width: 600
  form_height: 360

fm_order_table:
  table_number: 1
  table_name: im_order_head
  table_formula_name: list
  table_save_mode_number: 0
  select_sql: |
    select head.order_number, head.order_id, head.order_date, v.vendor_name, head.main_item_value_er
    from im_order_head as head
    left join dd_vendor as v on v.vendor_number = head.vendor_number
    where head.order_type_number = 201
      and (head.f_verify is null or head.f_verify = 0)
      and (head.f_delete is null or head.f_delete = 0) [search_condition]
    order by head.order_date, head.order_number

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
  component_name: btn_close
  component_type_number: 23
  parent_component_number: 1
  component_index: 2
  caption_name: 关闭
  procedure_number: 4
  align_type_number: 4
fm_order_com:
  component_number: 4
  component_name: grid_list
  component_type_number: 4
  table_number: 1
  align_type_number: 5
  style_str: Indicator;ShowFooter
fm_order_com:
  component_number: 5
  component_name: col_order_id
  component_type_number: 47
  parent_component_number: 4
  component_index: 1
  field_name: order_id
  caption_name: 采购单号
  component_width: 120
  style_str: footercount
fm_order_com:
  component_number: 6
  component_name: col_order_date
  component_type_number: 43
  parent_component_number: 4
  component_index: 2
  field_name: order_date
  caption_name: 日期
  component_width: 100
  f_unable: 1
fm_order_com:
  component_number: 7
  component_name: col_vendor_name
  component_type_number: 47
  parent_component_number: 4
  component_index: 3
  field_name: vendor_name
  caption_name: 供应商
  component_width: 140
fm_order_com:
  component_number: 8
  component_name: col_amount
  component_type_number: 45
  parent_component_number: 4
  component_index: 4
  field_name: main_item_value_er
  caption_name: 金额
  component_width: 100
  edit_format: ",0.00;-,0.00"
  style_str: footersum
  f_unable: 1

ss_order_type_company:
  f_purview: 0
