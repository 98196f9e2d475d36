# 采购订单查询条件: the filter window asked before 按供应商查询采购订单 (303)
# opens. Its one row holds the chosen vendor and the first order date;
# 确定 passes it on, 取消 closes it.

defaults:
  order_type_number: 302
  company_number: 1

fm_order_type:
  order_type_name: 采购订单查询条件
  form_width: 460
  form_height: 170
  top_height: 6
  left_width: 6
  right_width: 6
  bottom_height: 6
  formula_after_load_data: |
    XAppend('filter');
    XPost('filter');
    result := 1;

fm_order_table:
  table_number: 1
  table_name: field_template
  table_formula_name: filter
  table_save_mode_number: 0
  select_sql: |
    select x.col_int as vendor_number, x.col_datetime as date_from
    from field_template as x where 1=0 [search_condition]
fm_order_table:
  table_number: 2
  table_name: dd_vendor
  table_formula_name: vendor
  table_save_mode_number: 0
  select_sql: " select vendor_number, vendor_id, vendor_name from dd_vendor where 1=1 [search_condition] order by vendor_id"

fm_order_com:
  component_number: 1
  component_name: grid_filter
  component_type_number: 6
  table_number: 1
  align_type_number: 5
  caption_width: 80
  style_str: PanelBackGround
fm_order_com:
  component_number: 2
  component_name: row_vendor
  component_type_number: 32
  parent_component_number: 1
  table_number: 1
  component_index: 1
  field_name: vendor_number
  key_field_name: vendor_number
  value_field_name: vendor_name
  lookup_table_number: 2
  caption_name: 供应商
fm_order_com:
  component_number: 3
  component_name: row_date_from
  component_type_number: 26
  parent_component_number: 1
  table_number: 1
  component_index: 2
  field_name: date_from
  caption_name: 起始日期
fm_order_com:
  component_number: 4
  component_name: panel_buttons
  component_type_number: 1
  align_type_number: 2
  component_height: 40
fm_order_com:
  component_number: 5
  component_name: btn_ok
  component_type_number: 14
  parent_component_number: 4
  caption_name: 确定
  procedure_number: 14
  component_left: 250
  component_top: 6
  component_width: 90
  component_height: 28
fm_order_com:
  component_number: 6
  component_name: btn_cancel
  component_type_number: 14
  parent_component_number: 4
  caption_name: 取消
  procedure_number: 4
  component_left: 350
  component_top: 6
  component_width: 90
  component_height: 28
