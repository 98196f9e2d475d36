# 个人设置: the signed-in employee's own record; name and number are shown,
# the telephone numbers can be changed. The password is changed at sign-in.

defaults:
  order_type_number: 235
  company_number: 1

fm_order_type:
  order_type_name: 个人设置
  master_field_name: employee_number
  top_height: 4
  left_width: 4
  right_width: 4
  bottom_height: 4
  form_width: 420
  form_height: 240
  f_close_check_mod: 1

fm_order_table:
  table_number: 1
  table_name: dd_employee
  table_formula_name: employee
  table_save_mode_number: 5
  select_sql: |
    select a.*, 0 as update_flag, a.employee_number as update_index from dd_employee as a
    where a.employee_number = [employee_number] [search_condition]

fm_order_com:
  component_number: 1
  component_name: bar_main
  component_type_number: 15
  caption_name: 工具栏
fm_order_com:
  component_number: 2
  component_name: btn_save
  component_type_number: 23
  parent_component_number: 1
  component_index: 1
  caption_name: 保存
  procedure_number: 5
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
  component_name: grid_employee
  component_type_number: 6
  table_number: 1
  align_type_number: 5
  caption_width: 80
  style_str: PanelBackGround
fm_order_com:
  component_number: 5
  component_name: row_employee_id
  component_type_number: 53
  parent_component_number: 4
  component_index: 1
  field_name: employee_id
  caption_name: 工号
  f_unable: 1
fm_order_com:
  component_number: 6
  component_name: row_employee_name
  component_type_number: 53
  parent_component_number: 4
  component_index: 2
  field_name: employee_name
  caption_name: 姓名
  f_unable: 1
fm_order_com:
  component_number: 7
  component_name: row_mobile
  component_type_number: 53
  parent_component_number: 4
  component_index: 3
  field_name: mobile
  caption_name: 手机
fm_order_com:
  component_number: 8
  component_name: row_phone
  component_type_number: 53
  parent_component_number: 4
  component_index: 4
  field_name: phone
  caption_name: 电话

ss_order_type_company:
  f_purview: 0
