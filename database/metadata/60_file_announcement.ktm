# 文件公告: one announced file, opened from the menu page's "文件公告"
# column at the clicked picture. Read only.

defaults:
  order_type_number: 267
  company_number: 1

fm_order_type:
  order_type_name: 文件公告
  master_field_name: file_number
  caption_field_name: file_name
  top_height: 4
  left_width: 4
  right_width: 4
  bottom_height: 4
  form_width: 460
  form_height: 260

fm_order_table:
  table_number: 1
  table_name: dd_file
  table_formula_name: file
  table_save_mode_number: 1
  select_sql: |
    select a.*, c.file_class_name from dd_file as a
    left join dd_file_class as c on c.file_class_number = a.file_class_number
    where 1=1 [search_condition]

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
  procedure_number: 4
  align_type_number: 4
fm_order_com:
  component_number: 3
  component_name: grid_file
  component_type_number: 6
  table_number: 1
  align_type_number: 5
  caption_width: 80
  style_str: PanelBackGround
fm_order_com:
  component_number: 4
  component_name: row_file_name
  component_type_number: 53
  parent_component_number: 3
  component_index: 1
  field_name: file_name
  caption_name: 文件
  f_unable: 1
fm_order_com:
  component_number: 5
  component_name: row_file_remark
  component_type_number: 53
  parent_component_number: 3
  component_index: 2
  field_name: file_remark
  caption_name: 说明
  f_unable: 1
fm_order_com:
  component_number: 6
  component_name: row_file_class
  component_type_number: 53
  parent_component_number: 3
  component_index: 3
  field_name: file_class_name
  caption_name: 分类
  f_unable: 1
fm_order_com:
  component_number: 7
  component_name: row_operate_datetime
  component_type_number: 27
  parent_component_number: 3
  component_index: 4
  field_name: operate_datetime
  caption_name: 发布时间
  f_unable: 1
fm_order_com:
  component_number: 8
  component_name: row_main_show_end_date
  component_type_number: 26
  parent_component_number: 3
  component_index: 5
  field_name: main_show_end_date
  caption_name: 公告截止
  f_unable: 1

ss_order_type_company:
  f_purview: 0
