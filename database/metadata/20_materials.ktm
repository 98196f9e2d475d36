# 物料资料: one material edited in a vertical grid.

defaults:
  order_type_number: 101
  company_number: 1

fm_order_type:
  order_type_name: 物料资料
  master_field_name: material_number
  caption_field_name: material_name
  top_height: 4
  left_width: 4
  right_width: 4
  bottom_height: 4
  form_width: 560
  form_height: 420
  f_close_check_mod: 1

fm_order_table:
  table_number: 1
  table_name: dd_material_master
  table_formula_name: material
  table_save_mode_number: 1
  select_sql: " select a.* from dd_material_master as a where 1=1 [search_condition]"
fm_order_table:
  table_number: 2
  table_name: dd_unit
  table_formula_name: unit
  table_save_mode_number: 0
  select_sql: " select unit_number, unit_name from dd_unit where 1=1 [search_condition] order by unit_number"

fm_order_com:
  component_number: 1
  component_name: bar_main
  component_type_number: 15
  caption_name: 工具栏
fm_order_com:
  component_number: 2
  component_name: btn_new
  component_type_number: 23
  parent_component_number: 1
  component_index: 1
  caption_name: 新增
  procedure_number: 12
fm_order_com:
  component_number: 3
  component_name: btn_save
  component_type_number: 23
  parent_component_number: 1
  component_index: 2
  caption_name: 保存
  procedure_number: 5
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
  component_name: grid_material
  component_type_number: 6
  table_number: 1
  align_type_number: 5
  caption_width: 90
  style_str: PanelBackGround
fm_order_com:
  component_number: 6
  component_name: row_basic
  component_type_number: 22
  parent_component_number: 5
  component_index: 1
  caption_name: 基本信息
fm_order_com:
  component_number: 7
  component_name: row_material_id
  component_type_number: 53
  parent_component_number: 5
  component_index: 2
  field_name: material_id
  caption_name: 编码
  style_str: 非空
  save_check_str: 非空;不能重复
fm_order_com:
  component_number: 8
  component_name: row_material_name
  component_type_number: 53
  parent_component_number: 5
  component_index: 3
  field_name: material_name
  caption_name: 名称
  style_str: 非空
  save_check_str: 非空
fm_order_com:
  component_number: 9
  component_name: row_material_1
  component_type_number: 53
  parent_component_number: 5
  component_index: 4
  field_name: material_1
  caption_name: 规格
fm_order_com:
  component_number: 10
  component_name: row_unit
  component_type_number: 32
  parent_component_number: 5
  component_index: 5
  field_name: unit_number
  key_field_name: unit_number
  value_field_name: unit_name
  lookup_table_number: 2
  caption_name: 单位
fm_order_com:
  component_number: 11
  component_name: row_unit_price
  component_type_number: 28
  parent_component_number: 5
  component_index: 6
  field_name: unit_price
  caption_name: 参考单价
  edit_format: ",0.0000;-,0.0000"
fm_order_com:
  component_number: 12
  component_name: row_remark
  component_type_number: 53
  parent_component_number: 5
  component_index: 7
  field_name: remark
  caption_name: 备注

ss_order_type_company:
  f_purview: 0
  f_verify: 0
  f_monitor: 0
