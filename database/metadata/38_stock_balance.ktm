# 库存余额: what each warehouse holds of each material, one row per balance
# that is not zero, in the stock unit; the footer sums the quantities shown.

defaults:
  order_type_number: 311
  company_number: 1

fm_order_type:
  order_type_name: 库存余额
  top_height: 2
  left_width: 2
  right_width: 2
  bottom_height: 2

fm_order_table:
  table_number: 1
  table_name: im_warehouse_stock
  table_formula_name: list
  table_save_mode_number: 0
  select_sql: |
    select s.warehouse_number, p.party_name, s.material_number, m.material_id, m.material_name,
           m.material_1, u.unit_name, s.quantity
    from im_warehouse_stock as s
    left join dd_party as p on p.party_number = s.warehouse_number
    left join dd_material_master as m on m.material_number = s.material_number
    left join dd_unit as u on u.unit_number = m.unit_number
    where s.quantity <> 0 [search_condition]
    order by s.warehouse_number, m.material_id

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
  component_name: col_party_name
  component_type_number: 47
  parent_component_number: 5
  component_index: 1
  field_name: party_name
  caption_name: 仓库
  component_width: 100
fm_order_com:
  component_number: 7
  component_name: col_material_id
  component_type_number: 47
  parent_component_number: 5
  component_index: 2
  field_name: material_id
  caption_name: 物料编码
  component_width: 90
  style_str: footercount
fm_order_com:
  component_number: 8
  component_name: col_material_name
  component_type_number: 47
  parent_component_number: 5
  component_index: 3
  field_name: material_name
  caption_name: 物料名称
  component_width: 160
fm_order_com:
  component_number: 9
  component_name: col_material_1
  component_type_number: 47
  parent_component_number: 5
  component_index: 4
  field_name: material_1
  caption_name: 规格
  component_width: 100
fm_order_com:
  component_number: 10
  component_name: col_unit_name
  component_type_number: 47
  parent_component_number: 5
  component_index: 5
  field_name: unit_name
  caption_name: 单位
  component_width: 50
fm_order_com:
  component_number: 11
  component_name: col_quantity
  component_type_number: 45
  parent_component_number: 5
  component_index: 6
  field_name: quantity
  caption_name: 数量
  component_width: 90
  edit_format: ",0.00;-,0.00"
  style_str: footersum
  f_unable: 1

ss_order_type_company:
  f_purview: 1

pv_order_type:
  role_number: 1
  f_view: 1
