# 按供应商查询采购订单: the purchase orders of one vendor from a date on. The
# filter window 302 asks for both first; its table arrives here as "filter".

defaults:
  order_type_number: 303
  company_number: 1

fm_order_type:
  order_type_name: 按供应商查询采购订单
  filter_order_type_number: 302
  top_height: 2
  left_width: 2
  right_width: 2
  bottom_height: 2

fm_order_table:
  table_number: 1
  table_name: im_order_head
  table_formula_name: list
  table_save_mode_number: 0
  f_purview_list_self: 1
  filter_formula: |
    if XFieldAsInt('filter', 'vendor_number') > 0 then
      XSetSqlCondition('[search_condition]', ' and a.vendor_number=' + XFieldAsString('filter', 'vendor_number'));
    if XFieldAsString('filter', 'date_from') <> '' then
      XSetSqlCondition('[search_condition]', ' and a.order_date>=''' + XFieldAsString('filter', 'date_from', 0, true) + '''');
    result := 1;
  select_sql: |
    select a.order_number, a.order_id, a.order_date, v.vendor_name, a.main_item_value_er, a.remark
    from im_order_head as a
    left join dd_vendor as v on v.vendor_number = a.vendor_number
    left join dd_employee as operator on operator.employee_number = a.operator_number
    where a.order_type_number = 201 [search_condition]
    order by a.order_date desc, a.order_number desc

fm_order_com:
  component_number: 1
  component_name: grid_list
  component_type_number: 4
  table_number: 1
  align_type_number: 5
  style_str: Indicator;ShowFooter
fm_order_com:
  component_number: 2
  component_name: col_order_id
  component_type_number: 47
  parent_component_number: 1
  table_number: 1
  component_index: 1
  field_name: order_id
  caption_name: 单号
  component_width: 120
  style_str: footercount
fm_order_com:
  component_number: 3
  component_name: col_order_date
  component_type_number: 43
  parent_component_number: 1
  table_number: 1
  component_index: 2
  field_name: order_date
  caption_name: 日期
  component_width: 100
  f_unable: 1
fm_order_com:
  component_number: 4
  component_name: col_vendor_name
  component_type_number: 47
  parent_component_number: 1
  table_number: 1
  component_index: 3
  field_name: vendor_name
  caption_name: 供应商
  component_width: 140
fm_order_com:
  component_number: 5
  component_name: col_amount
  component_type_number: 45
  parent_component_number: 1
  table_number: 1
  component_index: 4
  field_name: main_item_value_er
  caption_name: 金额
  component_width: 100
  edit_format: ",0.00;-,0.00"
  style_str: footersum
  f_unable: 1

ss_order_type_company:
  f_purview: 1

pv_order_type:
  role_number: 1
  f_view: 1
