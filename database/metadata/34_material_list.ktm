# 物料选择: the materials as a read-only list to pick one from. The `…`
# button of a material column opens it as a key search: a double click
# passes the material of the row back to the line and closes the list.

defaults:
  order_type_number: 304
  company_number: 1

fm_order_type:
  order_type_name: 物料选择
  top_height: 2
  left_width: 2
  right_width: 2
  bottom_height: 2
  form_width: 560
  form_height: 400

fm_order_table:
  table_number: 1
  table_name: dd_material_master
  table_formula_name: list
  table_save_mode_number: 0
  select_sql: |
    select a.material_number, a.material_id, a.material_name, a.material_1, u.unit_name
    from dd_material_master as a
    left join dd_unit as u on u.unit_number = a.unit_number
    where 1=1 [search_condition]
    order by a.material_id

fm_order_com:
  component_number: 1
  component_name: bar_main
  component_type_number: 15
  caption_name: 工具栏
fm_order_com:
  component_number: 2
  component_name: btn_pick
  component_type_number: 23
  parent_component_number: 1
  component_index: 1
  caption_name: 选取
  procedure_number: 14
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
  style_str: Indicator
  dblclick_component_number: 2
fm_order_com:
  component_number: 5
  component_name: col_material_id
  component_type_number: 47
  parent_component_number: 4
  component_index: 1
  field_name: material_id
  caption_name: 物料编码
  component_width: 90
fm_order_com:
  component_number: 6
  component_name: col_material_name
  component_type_number: 47
  parent_component_number: 4
  component_index: 2
  field_name: material_name
  caption_name: 物料名称
  component_width: 160
fm_order_com:
  component_number: 7
  component_name: col_material_1
  component_type_number: 47
  parent_component_number: 4
  component_index: 3
  field_name: material_1
  caption_name: 规格
  component_width: 120
fm_order_com:
  component_number: 8
  component_name: col_unit_name
  component_type_number: 47
  parent_component_number: 4
  component_index: 4
  field_name: unit_name
  caption_name: 单位
  component_width: 60
