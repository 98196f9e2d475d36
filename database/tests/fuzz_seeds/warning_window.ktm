# 预警: purchase orders older than thirty days that are still not verified.
# The menu page prepares this window at start for roles with f_show_warning;
# its load formula reports how many there are and asks to be shown when any.

defaults:
  order_type_number: 756
  company_number: 1

fm_order_type:
  order_type_name: 预警
  top_height: 2
  left_width: 2
  right_width: 2
  bottom_height: 2
  form_width: 600
  form_height: 360
  formula_after_load_data: |
    XSetValue('form', 'main_warning_count', XRecordCount('list'));
    XSetValue('form', 'main_warning_show_today', XRecordCount('list') > 0);
    result := 1;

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
      and (head.f_delete is null or head.f_delete = 0)
      and head.order_date < getdate() - 30 [search_condition]
    order by head.order_date, head.order_number

fm_order_com:
  component_number: 1
  component_name: bar_main
  component_type_number: 15
  caption_name: 工具栏
fm_order_com:
  component_number: 2
  component_name: btn_close
  component_type_number: 23
  parent_component_number: 1
  component_index: 1
  caption_name: 关闭
